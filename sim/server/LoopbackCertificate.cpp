/*
 * Makes a fresh EC key and a certificate signed with that same key, and returns both as PEM text.
 * The certificate is filled in completely before it is signed, then both are written through a
 * memory BIO. If creating the objects, adding an extension or signing fails, the result is
 * nullopt, and the OpenSSL objects are freed on either path.
 */
#include "sim/server/LoopbackCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace zv::sim {

namespace {

template <typename Write>
std::string pem(Write write) {
  BIO* bio = BIO_new(BIO_s_mem());
  write(bio);
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  // The data belongs to the BIO, so it is copied before BIO_free releases it.
  std::string out(data, static_cast<size_t>(size));
  BIO_free(bio);
  return out;
}

bool addExtension(X509* certificate, int id, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // Subject and issuer are the same certificate, as it signs itself.
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, id, value);
  if (!extension) return false;
  const bool added = X509_add_ext(certificate, extension, -1) == 1;
  // X509_add_ext stores a copy, so this one is freed whether or not adding worked.
  X509_EXTENSION_free(extension);
  return added;
}

}  // namespace

std::optional<LoopbackCertificate> LoopbackCertificate::make() {
  EVP_PKEY* key = EVP_EC_gen("prime256v1");
  X509* certificate = X509_new();
  std::optional<LoopbackCertificate> result;
  if (key && certificate) {
    // The field counts from zero: 2 means X.509 version 3, which extensions require.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    // Starting a minute in the past tolerates a small clock difference; the end is 24 hours from
    // now.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(certificate, name);
    // Both extensions go in before signing, because the signature covers them.
    const bool named = addExtension(certificate, NID_subject_alt_name, "IP:127.0.0.1,IP:::1,DNS:localhost") &&
                       addExtension(certificate, NID_basic_constraints, "critical,CA:FALSE");
    // X509_sign returns the signature's length, and 0 on failure.
    if (named && X509_sign(certificate, key, EVP_sha256()) > 0) {
      LoopbackCertificate made;
      made.keyPem = pem([&](BIO* bio) { PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr); });
      made.certificatePem = pem([&](BIO* bio) { PEM_write_bio_X509(bio, certificate); });
      result = std::move(made);
    }
  }
  // Both calls accept null, and the certificate holds its own reference to the key.
  X509_free(certificate);
  EVP_PKEY_free(key);
  return result;
}

}  // namespace zv::sim
