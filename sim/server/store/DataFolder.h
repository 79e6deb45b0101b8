#pragma once

#include <string>

namespace zv::sim::store {

// The path of the file in the server's own data folder, made first when
// missing: the folder is the owner's alone (0700, tightened when it was
// looser). Throws StoreError when the folder can't be made or is no folder.
std::string privateDatabasePath(const std::string& folder, const std::string& fileName);

}  // namespace zv::sim::store
