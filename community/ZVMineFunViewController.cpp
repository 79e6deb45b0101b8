/*
 * Starts a refresh as soon as the view has loaded and folds successful pages into the inherited
 * post list, replacing it on a reload and extending it on append.
 */
#include "community/ZVMineFunViewController.h"

#include "community/ZVPostRecord.h"

void ZVMineFunViewController::viewDidLoad() {
  ZVPostFeedVC::viewDidLoad();
  beginRefreshing();
}

void ZVMineFunViewController::handlePage(const nlohmann::json& reply, bool append, bool) {
  if (ZVPostRecord::text(reply, "code") == "01") {
    ++page_;
    // Despite the name, true keeps paging open and false ends it.
    isLoadOver_ = true;
    const auto data = reply.find("data");
    const bool listed = data != reply.end() && data->is_array();
    if (!append) {
      dataArray_ = listed ? *data : nlohmann::json::array();
    } else if (listed) {
      tempMutArray_ = *data;
      for (const auto& post : tempMutArray_) dataArray_.push_back(post);
    } else {
      isLoadOver_ = false;
    }
  }
  reloadAndEndRefreshing();
  if (ZVPostRecord::integer(reply, "page") == 0) isLoadOver_ = false;
}
