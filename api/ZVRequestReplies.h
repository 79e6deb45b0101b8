#pragma once

// Reply handling shared by the request areas (not for callers).
#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "api/ZVHttpAdaptor.h"
#include "api/ZVHttpRequest.h"
#include "api/ZVReplyCodeTable.h"

namespace zv::api {

// The envelope's code: "code" as a digit text or an integer; nullopt when the
// reply is no object or its code is neither.
std::optional<int64_t> envelopeCode(const nlohmann::json& reply);
// A reply envelope: a JSON object with such a code.
bool isEnvelope(const nlohmann::json& reply);

// Forwards a transport failure; with `spinner` the HUD goes down first.
ZVHttpRequest::Failure forwardFailure(ZVHttpRequest::Failure failure, bool spinner);
// A transport failure shows the network-error alert (ZVHttpRequest::showError),
// then reaches `then` when given.
ZVHttpRequest::Failure showingError(ZVHttpRequest::Failure then = nullptr);

// The reply mapped into the model, to the success block (when given)
// whatever its code.
template <class Model>
ZVHttpAdaptor::Success mappedReply(ZVHttpRequest::ModelSuccess<Model> success) {
  return [success](const NSData&, const std::shared_ptr<ZVBaseModel>&, const nlohmann::json& reply) {
    if (!success) return;
    auto model = zv::ModelMapper::objectWithKeyValues<Model>(reply);
    success(model ? model : std::make_shared<Model>());
  };
}

using Accepted = std::function<void(const NSData& data, const std::shared_ptr<ZVBaseModel>& model,
                                    const nlohmann::json& reply)>;
// The reply block of a request whose code the table tests: `accepted` runs
// for an accepted code, the table shows its message otherwise. With
// `spinner`, a code refused without a message takes the spinner down, and
// a reply that is no envelope at all (not JSON, no code) replaces it with the
// network-error text, so nothing is left turning.
ZVHttpAdaptor::Success checkedReply(const ZVReplyCodeTable& table, bool spinner, Accepted accepted);

// A spinner request got a reply it cannot use: the HUD shows the
// network-error text instead of turning on.
void showUnusableReply();

}  // namespace zv::api
