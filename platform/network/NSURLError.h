#pragma once

#include <cstdint>

// Error codes of the URL loading system, as the platform numbers them.
inline constexpr const char* NSURLErrorDomain = "NSURLErrorDomain";
inline constexpr const char* NSURLErrorFailingURLStringErrorKey = "NSErrorFailingURLStringKey";

inline constexpr int64_t NSURLErrorUnknown = -1;
inline constexpr int64_t NSURLErrorCancelled = -999;
inline constexpr int64_t NSURLErrorBadURL = -1000;
inline constexpr int64_t NSURLErrorTimedOut = -1001;
inline constexpr int64_t NSURLErrorUnsupportedURL = -1002;
inline constexpr int64_t NSURLErrorCannotFindHost = -1003;
inline constexpr int64_t NSURLErrorCannotConnectToHost = -1004;
inline constexpr int64_t NSURLErrorNetworkConnectionLost = -1005;
inline constexpr int64_t NSURLErrorNotConnectedToInternet = -1009;
inline constexpr int64_t NSURLErrorBadServerResponse = -1011;
inline constexpr int64_t NSURLErrorCannotDecodeContentData = -1016;
inline constexpr int64_t NSURLErrorCannotParseResponse = -1017;
inline constexpr int64_t NSURLErrorAppTransportSecurityRequiresSecureConnection = -1022;
inline constexpr int64_t NSURLErrorDataLengthExceedsMaximum = -1103;
inline constexpr int64_t NSURLErrorSecureConnectionFailed = -1200;
inline constexpr int64_t NSURLErrorServerCertificateUntrusted = -1202;
inline constexpr int64_t NSURLErrorCannotCreateFile = -3000;
inline constexpr int64_t NSURLErrorCannotWriteToFile = -3003;

// The response serializers' own errors (unacceptable status or content type,
// undecodable body); the reply's status code goes in the user info.
inline constexpr const char* AFURLResponseSerializationErrorDomain = "com.alamofire.error.serialization.response";
inline constexpr const char* AFNetworkingOperationFailingURLResponseErrorKey = "statusCode";
