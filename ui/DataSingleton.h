#pragma once

#include <memory>
#include <string>

class LoadingCell;
class UITableView;

// The one provider of the community feeds' load-more row.
class DataSingleton {
 public:
  // The shared instance, made on first use.
  static std::shared_ptr<DataSingleton> Instance();
  // The first call makes the shared instance and returns it; every later call
  // returns null, so no second instance exists.
  static std::shared_ptr<DataSingleton> allocWithZone();

  // The table's reusable load-more row (a new one when none is free), set to
  // "nothing more" (loadOverString, no spinner) when isLoadOver, else to
  // "loading" (loadingString, the spinner turning while isLoading).
  std::shared_ptr<LoadingCell> getLoadMoreCell(UITableView* tableView, bool isLoadOver,
                                               const std::string& loadOverString, const std::string& loadingString,
                                               bool isLoading);

 private:
  struct Token {};

 public:
  explicit DataSingleton(Token) {}
};
