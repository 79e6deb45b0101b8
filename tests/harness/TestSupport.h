#pragma once

#include <filesystem>

namespace zv::test {

// The data folder of the running test case (Documents, Caches and the user
// defaults live below it); every case gets a new, empty one.
std::filesystem::path dataFolder();
void setDataFolder(const std::filesystem::path& folder);

}  // namespace zv::test
