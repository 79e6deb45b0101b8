#pragma once

#include <cstdint>

// Message digests with the platform's calls: each writes its digest to md and returns md.
using CC_LONG = uint32_t;
inline constexpr int CC_MD5_DIGEST_LENGTH = 16;
inline constexpr int CC_SHA1_DIGEST_LENGTH = 20;
inline constexpr int CC_SHA256_DIGEST_LENGTH = 32;

unsigned char* CC_MD5(const void* data, CC_LONG length, unsigned char* md);
unsigned char* CC_SHA1(const void* data, CC_LONG length, unsigned char* md);
unsigned char* CC_SHA256(const void* data, CC_LONG length, unsigned char* md);

// Incremental MD5, for files read in chunks.
struct CC_MD5_CTX {
  void* state = nullptr;
};
int CC_MD5_Init(CC_MD5_CTX* context);
int CC_MD5_Update(CC_MD5_CTX* context, const void* data, CC_LONG length);
int CC_MD5_Final(unsigned char* md, CC_MD5_CTX* context);  // also releases the context
