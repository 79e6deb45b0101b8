#pragma once

#include <string>

namespace zv::detail {

// Root folder of the app's resources (pictures, string tables, data files).
std::string resourceDirectory();

}  // namespace zv::detail
