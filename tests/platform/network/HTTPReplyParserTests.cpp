// The reply reader on bytes alone, fed whole and fed one byte at a time: a
// reply reads the same however the network cuts it up.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "platform/network/detail/HTTPReplyParser.h"

using zv::detail::HTTPReplyParser;
using Failure = HTTPReplyParser::Failure;

namespace {

// Compresses in one call. To zlib, windowBits of 15 means the largest window with a zlib wrapper,
// which is what HTTP calls deflate, and adding 16 asks for a gzip wrapper instead.
std::string compressed(const std::string& text, int windowBits) {
  // Zero-filled so that zlib finds null allocator pointers and uses its own allocator.
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can write
  // everything and no loop is needed. The unused rest is cut off through total_out.
  std::string out(deflateBound(&z, text.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

struct Result {
  bool whole = false;
  Failure failure = Failure::none;
  int status = 0;
  std::string body;
};

// Runs one reply through a new parser and collects what it passes on. The default cap is 1 << 20,
// or 1048576 bytes, and head says that the reply answers a HEAD request.
Result parse(const std::string& bytes, bool oneByteAtATime, uint64_t cap = 1 << 20, bool head = false) {
  HTTPReplyParser parser(head, cap);
  Result result;
  // Called with decoded pieces of the body, as many times as the parser likes, so it appends.
  // Returning true tells the parser to carry on.
  auto sink = [&](const uint8_t* b, size_t n) {
    result.body.append(reinterpret_cast<const char*>(b), n);
    return true;
  };
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  if (oneByteAtATime) {
    // Feeding happens in the condition, so the loop body is empty and the loop ends at the first
    // feed that returns false.
    for (size_t i = 0; i < bytes.size() && parser.feed(data + i, 1, sink); ++i) {
    }
  } else {
    parser.feed(data, bytes.size(), sink);
  }
  // Stands for the connection closing. A body without a length or chunks is complete only now,
  // while a reply cut short turns into a failure. It is skipped once the parser has settled on a
  // result.
  if (!parser.failed() && !parser.complete()) parser.finish(sink);
  result.whole = parser.complete();
  result.failure = parser.failure();
  result.status = parser.statusCode();
  return result;
}

TEST(HTTPReplyParser, ReadsWhatIsWholeAndRefusesWhatIsNot) {
  const std::string body = R"({"code":"01","desc":"ok"})";
  const std::string gz = compressed(body, 15 + 16);
  const std::string zl = compressed(body, 15);
  // A gzip member ends in eight bytes, four of checksum and four of length, so size - 6 is the
  // third checksum byte. The compressed data stays intact, and only comparing the checksum can
  // reveal the change.
  std::string flipped = gz;
  flipped[flipped.size() - 6] ^= 1;  // the checksum no longer matches
  // Content-Length counts the bytes sent, so the gzip cases pass the compressed string here and
  // not the body.
  const auto length = [](const std::string& s) { return std::to_string(s.size()); };
  struct Case {
    const char* name;
    std::string bytes;
    Failure failure;  // none: whole, with the body
    std::string body;
  };
  // In the chunked case sizes are hexadecimal: 5 covers {"cod and 014 is 20, together the 25 bytes
  // of the body. Cases with neither a length nor chunks end through finish. The gzip cut to 12
  // bytes declares exactly 12, so its framing is right and the fault is badEncoding, not cutBody.
  const std::vector<Case> cases = {
      {"length-framed", "HTTP/1.1 200 OK\r\nContent-Length: " + length(body) + "\r\n\r\n" + body, Failure::none, body},
      {"chunked with an extension and trailers",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=y\r\n{\"cod\r\n" +
           std::to_string(0) + "14\r\n" + body.substr(5) + "\r\n0\r\nX-Trailer: 1\r\n\r\n",
       Failure::none, body},
      {"until the connection closes", "HTTP/1.0 200 OK\r\n\r\n" + body, Failure::none, body},
      {"gzip", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " + length(gz) + "\r\n\r\n" + gz,
       Failure::none, body},
      {"deflate", "HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\n\r\n" + zl, Failure::none, body},
      {"two gzip members", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + gz + gz, Failure::none, body + body},
      {"an interim 100 first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 204 No Content\r\n\r\n", Failure::none, ""},
      {"LF line ends", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", Failure::none, "ok"},
      {"not HTTP", "<html>hello</html>", Failure::badHead, ""},
      {"a folded header", "HTTP/1.1 200 OK\r\nX: a\r\n b\r\n\r\n", Failure::badHead, ""},
      {"a head without end", "HTTP/1.1 200 OK\r\nX: " + std::string(70000, 'a'), Failure::badHead, ""},
      {"nothing at all", "", Failure::cutBody, ""},
      {"cut in the head", "HTTP/1.1 200 OK\r\nContent-Le", Failure::cutBody, ""},
      {"Content-Length longer than the body", "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n" + body, Failure::cutBody,
       ""},
      {"Content-Length shorter than the body",
       "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\n" + body, Failure::badFraming, ""},
      {"more bytes after a reply that keeps the connection",
       "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n" + body, Failure::badFraming, ""},
      {"two Content-Lengths that disagree", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nok",
       Failure::badFraming, ""},
      {"a signed Content-Length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", Failure::badFraming, ""},
      {"a chunk-size line that is not hex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n",
       Failure::badFraming, ""},
      {"a chunk longer than its size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n0\r\n\r\n",
       Failure::badFraming, ""},
      {"chunks cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nabc", Failure::cutBody, ""},
      {"chunks without the last one", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n",
       Failure::cutBody, ""},
      {"an unknown transfer coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", Failure::badFraming,
       ""},
      {"gzip cut short",
       "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 12\r\n\r\n" + gz.substr(0, 12),
       Failure::badEncoding, ""},
      {"gzip with a wrong checksum",
       "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " + length(flipped) + "\r\n\r\n" + flipped,
       Failure::badEncoding, ""},
      {"gzip that is no gzip", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + body, Failure::badEncoding, ""},
      {"an unknown content coding", "HTTP/1.1 200 OK\r\nContent-Encoding: br\r\n\r\nxx", Failure::badEncoding, ""},
  };
  for (const auto& c : cases) {
    // Both ways of feeding share one expectation, so a parser that needs a line or chunk header in
    // one piece fails the second round.
    for (bool bytewise : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (bytewise ? ", byte by byte" : ""));
      const Result result = parse(c.bytes, bytewise);
      EXPECT_EQ(result.failure, c.failure);
      EXPECT_EQ(result.whole, c.failure == Failure::none);
      // The body is compared only for whole replies. A reply that fails late may already have
      // passed some bytes to the sink, as with chunks that lack the last one.
      if (c.failure == Failure::none) {
        EXPECT_EQ(result.body, c.body);
      }
    }
  }
}

// The cap has to count decoded bytes: 4 << 20 is 4194304 bytes, four times the cap, yet it travels
// as less than 10000.
TEST(HTTPReplyParser, CapsTheBodyAsItIsDecoded) {
  const std::string big(4 << 20, 'a');
  const std::string bomb = compressed(big, 15 + 16);
  // Checks the premise: the compressed form is far below the cap, so counting received bytes would
  // not stop it.
  ASSERT_LT(bomb.size(), 10000u);
  const Result unpacked =
      parse("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + bomb, false, 1 << 20);
  EXPECT_EQ(unpacked.failure, Failure::tooLarge);
  EXPECT_LE(unpacked.body.size(), 1u << 20) << "nothing past the cap reaches the sink";
  // A declared length over the cap is refused before any byte of it.
  const Result declared = parse("HTTP/1.1 200 OK\r\nContent-Length: 2000000\r\n\r\nab", false, 1 << 20);
  // 2000000 is more than 1048576, so the header alone is enough to refuse the reply.
  EXPECT_EQ(declared.failure, Failure::tooLarge);
  EXPECT_TRUE(declared.body.empty());
}

// Three reasons for having no body: the request was HEAD, the status is 304, or the declared
// length is 0.
TEST(HTTPReplyParser, RepliesWithoutABodyEndAtTheirHead) {
  // The 99 describes what a GET would have returned. Without the head flag the parser would wait
  // for those bytes and report the reply as cut short.
  EXPECT_TRUE(parse("HTTP/1.1 200 OK\r\nContent-Length: 99\r\n\r\n", false, 1 << 20, true).whole) << "HEAD";
  EXPECT_TRUE(parse("HTTP/1.1 304 Not Modified\r\n\r\n", false).whole);
  // A redirect is an ordinary reply to the parser, which reports the status and does not follow
  // the Location.
  const Result redirect = parse("HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 0\r\n\r\n", false);
  EXPECT_TRUE(redirect.whole);
  EXPECT_EQ(redirect.status, 302);
}

}  // namespace
