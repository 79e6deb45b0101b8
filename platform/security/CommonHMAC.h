#pragma once

#include <cstddef>

enum CCHmacAlgorithm { kCCHmacAlgSHA1, kCCHmacAlgMD5, kCCHmacAlgSHA256 };

// Writes the HMAC of data under key to macOut (as long as the algorithm's digest).
void CCHmac(CCHmacAlgorithm algorithm, const void* key, size_t keyLength, const void* data, size_t dataLength,
            void* macOut);
