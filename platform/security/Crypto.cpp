// Digests, HMAC and ciphers over OpenSSL's libcrypto.
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/security/CommonCryptor.h"
#include "platform/security/CommonDigest.h"
#include "platform/security/CommonHMAC.h"

namespace {

// Hashes the data in one libcrypto call and backs the three one-shot digests below. md needs room
// for the whole digest of the chosen type; null comes back when libcrypto reports failure.
unsigned char* digest(const EVP_MD* type, const void* data, CC_LONG length, unsigned char* md) {
  unsigned int size = 0;
  if (!EVP_Digest(data, length, md, &size, type, nullptr)) return nullptr;
  return md;
}

}  // namespace

unsigned char* CC_MD5(const void* data, CC_LONG length, unsigned char* md) { return digest(EVP_md5(), data, length, md); }
unsigned char* CC_SHA1(const void* data, CC_LONG length, unsigned char* md) { return digest(EVP_sha1(), data, length, md); }
unsigned char* CC_SHA256(const void* data, CC_LONG length, unsigned char* md) {
  return digest(EVP_sha256(), data, length, md);
}

int CC_MD5_Init(CC_MD5_CTX* context) {
  auto* state = EVP_MD_CTX_new();
  // Freeing accepts null, so one branch serves both a failed allocation and a failed start. The
  // context takes ownership only after both succeed, and CC_MD5_Final gives it up.
  if (!state || !EVP_DigestInit_ex(state, EVP_md5(), nullptr)) {
    EVP_MD_CTX_free(state);
    return 0;
  }
  context->state = state;
  return 1;
}

int CC_MD5_Update(CC_MD5_CTX* context, const void* data, CC_LONG length) {
  return context->state && EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(context->state), data, length) ? 1 : 0;
}

int CC_MD5_Final(unsigned char* md, CC_MD5_CTX* context) {
  auto* state = static_cast<EVP_MD_CTX*>(context->state);
  // Cleared before the state is freed, so a later Update or a second Final finds null and returns
  // 0 instead of touching freed memory.
  context->state = nullptr;
  if (!state) return 0;
  unsigned int size = 0;
  const int ok = EVP_DigestFinal_ex(state, md, &size);
  EVP_MD_CTX_free(state);
  return ok ? 1 : 0;
}

void CCHmac(CCHmacAlgorithm algorithm, const void* key, size_t keyLength, const void* data, size_t dataLength,
            void* macOut) {
  const EVP_MD* type = algorithm == kCCHmacAlgSHA1 ? EVP_sha1() : algorithm == kCCHmacAlgMD5 ? EVP_md5() : EVP_sha256();
  unsigned int size = 0;
  // A null key tells libcrypto's HMAC setup to keep an earlier key, so an empty key still needs a
  // real address. With a keyLength of 0 the byte is never read.
  static const unsigned char kEmpty = 0;
  HMAC(type, key ? key : &kEmpty, static_cast<int>(keyLength), static_cast<const unsigned char*>(data), dataLength,
       static_cast<unsigned char*>(macOut), &size);
}

CCCryptorStatus CCCrypt(CCOperation op, CCAlgorithm algorithm, uint32_t options, const void* key, size_t keyLength,
                        const void* iv, const void* dataIn, size_t dataInLength, void* dataOut,
                        size_t dataOutAvailable, size_t* dataOutMoved) {
  // Set first, so that every early return reports zero bytes.
  if (dataOutMoved) *dataOutMoved = 0;
  if (!key || (!dataIn && dataInLength) || !dataOut) return kCCParamError;
  const bool ecb = options & kCCOptionECBMode;
  const EVP_CIPHER* cipher = nullptr;
  size_t block = 0;
  if (algorithm == kCCAlgorithmAES) {
    block = kCCBlockSizeAES128;
    // The key length picks the AES variant; a length that matches none leaves cipher null, which
    // becomes kCCKeySizeError below.
    if (keyLength == kCCKeySizeAES128) cipher = ecb ? EVP_aes_128_ecb() : EVP_aes_128_cbc();
    if (keyLength == kCCKeySizeAES192) cipher = ecb ? EVP_aes_192_ecb() : EVP_aes_192_cbc();
    if (keyLength == kCCKeySizeAES256) cipher = ecb ? EVP_aes_256_ecb() : EVP_aes_256_cbc();
  } else if (algorithm == kCCAlgorithm3DES) {
    block = kCCBlockSize3DES;
    if (keyLength == kCCKeySize3DES) cipher = ecb ? EVP_des_ede3_ecb() : EVP_des_ede3_cbc();
  } else {
    return kCCParamError;
  }
  if (!cipher) return kCCKeySizeError;
  const bool padding = options & kCCOptionPKCS7Padding;
  if (!padding && dataInLength % block) return kCCParamError;
  // Padding always adds 1 to block bytes, so with AES 16 bytes of input need 32 and empty input
  // needs 16. Decrypting asks for room for the whole input, even though removing the padding makes
  // the result shorter.
  const size_t needed = op == kCCEncrypt && padding ? (dataInLength / block + 1) * block : dataInLength;
  if (dataOutAvailable < needed) return kCCBufferTooSmall;

  // Long enough for either cipher: AES reads all 16 bytes, 3DES the first 8.
  unsigned char zeroIv[16] = {};
  const unsigned char* ivBytes = iv ? static_cast<const unsigned char*>(iv) : zeroIv;
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  if (!context ||
      !EVP_CipherInit_ex(context.get(), cipher, nullptr, static_cast<const unsigned char*>(key), ecb ? nullptr : ivBytes,
                         op == kCCEncrypt ? 1 : 0)) {
    return kCCParamError;
  }
  // libcrypto pads by default, so this must be switched off explicitly for unpadded data, and only
  // once the cipher is set.
  EVP_CIPHER_CTX_set_padding(context.get(), padding ? 1 : 0);
  // libcrypto may write a block beyond the input while it works: give it room of its own.
  std::vector<unsigned char> out(dataInLength + 2 * block);
  int written = 0, finalWritten = 0;
  if (!EVP_CipherUpdate(context.get(), out.data(), &written, static_cast<const unsigned char*>(dataIn),
                        static_cast<int>(dataInLength))) {
    return kCCDecodeError;
  }
  // Encrypting writes the padded last block here; decrypting checks and strips the padding. For 32
  // bytes of AES holding 20, the update gives 16 and this gives 4.
  if (!EVP_CipherFinal_ex(context.get(), out.data() + written, &finalWritten)) return kCCDecodeError;
  const size_t total = static_cast<size_t>(written + finalWritten);
  if (total > dataOutAvailable) return kCCBufferTooSmall;
  // Copied only after every step succeeded, so a failure leaves dataOut as it was.
  std::memcpy(dataOut, out.data(), total);
  if (dataOutMoved) *dataOutMoved = total;
  return kCCSuccess;
}
