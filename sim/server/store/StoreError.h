#pragma once

#include <stdexcept>
#include <string>

namespace zv::sim::store {

// A failure of the server's database (it could not be opened, a statement
// failed). The request that met it is rolled back and answered with an error.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace zv::sim::store
