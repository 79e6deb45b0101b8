#pragma once

#include <string>

namespace zv {

// The address of the maker's API server, ending in "/". Read from the
// environment variable ZV_API_BASE_URL, else the user default
// "zv_api_base_url", else kDefaultAPIBaseAddress; setAPIBaseAddress() (tests,
// the desktop host) overrides them until reset. A missing trailing "/" is added.
inline constexpr const char* kDefaultAPIBaseAddress = "https://api.zelvane.example/";
inline constexpr const char* kAPIBaseAddressDefaultsKey = "zv_api_base_url";
std::string apiBaseAddress();
void setAPIBaseAddress(const std::string& address);

}  // namespace zv
