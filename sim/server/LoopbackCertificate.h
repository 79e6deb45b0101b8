#pragma once

#include <optional>
#include <string>

namespace zv::sim {

// A throwaway key and self-signed certificate for this machine's loopback
// server (subject names 127.0.0.1, ::1 and localhost), as PEM texts. No
// client trusts it unless told to: a test that needs TLS to succeed hands
// the certificate to its client, one that shows the checks refuses it.
struct LoopbackCertificate {
  std::string keyPem;
  std::string certificatePem;

  static std::optional<LoopbackCertificate> make();
};

}  // namespace zv::sim
