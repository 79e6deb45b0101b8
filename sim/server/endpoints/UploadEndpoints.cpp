// Pictures and files the riders upload: the avatar, the photos of a post or
// of a problem report, and the vehicle's black-box file. All of them are
// filed under the session's user, whatever "uid" the form names.
#include "sim/server/EndpointRegistry.h"
#include "sim/server/Pictures.h"

namespace zv::sim {

namespace {

constexpr size_t kMaxPicture = 5 * 1024 * 1024;
constexpr size_t kMaxPhotos = 9;

std::string extensionOf(const std::vector<uint8_t>& bytes) {
  if (bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P') return "png";
  if (bytes.size() >= 6 && bytes[0] == 'G' && bytes[1] == 'I') return "gif";
  return "jpg";
}

EndpointReply avatar(EndpointContext& c) {
  const auto files = c.request.fileParts();
  if (files.empty()) return EndpointReply::withCode("01");
  const auto& bytes = files.front()->data;
  if (!endpoint::pictureSize(bytes)) return EndpointReply::withCode("02");
  if (bytes.size() > kMaxPicture) return EndpointReply::withCode("03");
  const std::string avatar = c.baseAddress + "uploads/" + c.state.uploads.keep(bytes, extensionOf(bytes), c.user->uid);
  c.state.accounts.setAvatar(c.user->uid, avatar, 1);
  return EndpointReply::withCode("04", {{"avatar", avatar}});
}

// One entry per file part, in order, under "Filedata0", "Filedata1", ...:
// the photo as sent and a thumbnail of it, with the photo's size.
EndpointReply photos(EndpointContext& c) {
  const auto files = c.request.fileParts();
  if (files.size() > kMaxPhotos) return EndpointReply::withCode("03");
  nlohmann::json data = nlohmann::json::object();
  FiledReport filed{c.request.action, c.user->uid, c.request.fields(), {}, {}, {}};
  for (size_t i = 0; i < files.size(); ++i) {
    const auto& bytes = files[i]->data;
    const auto size = endpoint::pictureSize(bytes);
    if (!size || bytes.size() > kMaxPicture) return EndpointReply::withCode("02");
    const auto thumbnail = pictures::thumbnailOf(bytes);
    if (!thumbnail) return EndpointReply::withCode("02");
    const std::string url = c.baseAddress + "uploads/" + c.state.uploads.keep(bytes, extensionOf(bytes), c.user->uid);
    const std::string thumb = c.baseAddress + "uploads/" + c.state.uploads.keep(*thumbnail, "jpg", c.user->uid);
    data["Filedata" + std::to_string(i)] = {{"img", url},
                                            {"thumb_img", thumb},
                                            {"height", std::to_string(size->second)},
                                            {"width", std::to_string(size->first)}};
    filed.fileNames.push_back(files[i]->fileName.value_or(""));
    filed.fileSizes.push_back(bytes.size());
  }
  c.state.reports.add(filed);
  return EndpointReply::withCode("01", std::move(data));
}

EndpointReply blackBox(EndpointContext& c) {
  for (const char* name : {"uid", "wnumber", "problem", "username", "nationality", "phcity", "cos", "eimi", "mac"}) {
    if (!c.request.field(name)) return EndpointReply::withCode("03");
  }
  // The problem may be left empty: the file says what happened.
  if (c.anyMissing({"wnumber"})) return EndpointReply::withCode("03");
  const auto files = c.request.fileParts();
  if (files.empty() || files.front()->name != "Filedata") return EndpointReply::withCode("04");
  const auto& bytes = files.front()->data;
  if (bytes.empty()) return EndpointReply::withCode("05");
  // Kept under a name of the server's own, never the one the client gave.
  const std::string stored = c.state.uploads.keep(bytes, "csv", c.user->uid);
  c.state.reports.add({c.request.action, c.user->uid, c.request.fields(), {files.front()->fileName.value_or("")},
                      {files.front()->size()}, {stored}});
  return EndpointReply::withCode("01");
}

}  // namespace

void registerUploadEndpoints(EndpointRegistry& registry) {
  registry.add("Avatar/avatar", EndpointAccess::session, avatar);
  registry.add("Circle/upload_new", EndpointAccess::session, photos);
  registry.add("Bug/upload", EndpointAccess::session, photos);
  registry.add("BlackBox/add_csv", EndpointAccess::session, blackBox);
}

}  // namespace zv::sim
