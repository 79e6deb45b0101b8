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

// The address of the maker's user-centre host, which serves the members'
// avatars, ending in "/". Read from ZV_UCENTER_BASE_URL, else the user default
// "zv_ucenter_base_url", else the API base address (one host serves both).
inline constexpr const char* kUserCentreAddressDefaultsKey = "zv_ucenter_base_url";
std::string userCentreAddress();

}  // namespace zv
