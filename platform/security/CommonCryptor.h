#pragma once

#include <cstddef>
#include <cstdint>

// Block ciphers with the platform's one-shot call.
using CCCryptorStatus = int32_t;
inline constexpr CCCryptorStatus kCCSuccess = 0;
inline constexpr CCCryptorStatus kCCParamError = -4300;
inline constexpr CCCryptorStatus kCCBufferTooSmall = -4301;
inline constexpr CCCryptorStatus kCCDecodeError = -4304;
inline constexpr CCCryptorStatus kCCKeySizeError = -4306;

enum CCOperation : uint32_t { kCCEncrypt = 0, kCCDecrypt = 1 };
enum CCAlgorithm : uint32_t { kCCAlgorithmAES128 = 0, kCCAlgorithmAES = 0, kCCAlgorithmDES = 1, kCCAlgorithm3DES = 2 };
enum CCOptions : uint32_t { kCCOptionPKCS7Padding = 1, kCCOptionECBMode = 2 };

inline constexpr size_t kCCBlockSizeAES128 = 16;
inline constexpr size_t kCCBlockSize3DES = 8;
inline constexpr size_t kCCKeySizeAES128 = 16;
inline constexpr size_t kCCKeySizeAES192 = 24;
inline constexpr size_t kCCKeySizeAES256 = 32;
inline constexpr size_t kCCKeySize3DES = 24;

// CBC unless kCCOptionECBMode; a null iv means a block of zeros. The iv is
// read for exactly one block, so it must be that long.
CCCryptorStatus CCCrypt(CCOperation op, CCAlgorithm algorithm, uint32_t options, const void* key, size_t keyLength,
                        const void* iv, const void* dataIn, size_t dataInLength, void* dataOut,
                        size_t dataOutAvailable, size_t* dataOutMoved);
