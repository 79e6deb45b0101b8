#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "vehicle/link/VehicleFrames.h"

using namespace zv::frames;

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<Frame> feedAll(FrameAssembler& assembler, const Bytes& bytes, size_t chunk = 0) {
  std::vector<Frame> out;
  auto handler = [&](const FrameView& v) { out.emplace_back(v); };
  if (chunk == 0) chunk = bytes.size() ? bytes.size() : 1;
  for (size_t i = 0; i < bytes.size(); i += chunk) {
    assembler.feed(bytes.data() + i, std::min(chunk, bytes.size() - i), handler);
  }
  return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace

TEST(VehicleFrames, ChecksumIsCrc16CcittFalse) {
  const char* text = "123456789";
  EXPECT_EQ(checksum(reinterpret_cast<const uint8_t*>(text), 9), 0x29B1);
  EXPECT_EQ(checksum(nullptr, 0), 0xFFFF);
}

TEST(VehicleFrames, EncodesTheWireLayout) {
  const uint8_t count = 14;
  const Bytes wire = encode(kAppBoardId, 0x01, 1, 16, &count, 1);
  ASSERT_EQ(wire.size(), 11u);
  const Bytes head(wire.begin(), wire.begin() + 9);
  EXPECT_EQ(head, (Bytes{0x5A, 0xA5, 0x01, 0xFE, kAppBoardId, 0x01, 0x01, 16, 14}));
  const uint16_t crc = checksum(wire.data() + 2, 7);
  EXPECT_EQ(wire[9], crc & 0xFF);
  EXPECT_EQ(wire[10], crc >> 8);

  // A frame without data (the restart command) is ten bytes.
  EXPECT_EQ(encode(kAppBoardId, 4, 10, 0, nullptr, 0).size(), 10u);
}

TEST(VehicleFrames, RefusesDataThatDoesNotFitTheLengthByte) {
  const Bytes data(254, 0x11);
  EXPECT_TRUE(encode(kAppBoardId, 1, 3, 0, data.data(), 254).empty());
  EXPECT_EQ(encode(kAppBoardId, 1, 3, 0, data.data(), 253).size(), 263u);
  EXPECT_TRUE(encode(kAppBoardId, 1, 3, 0, nullptr, 4).empty());
}

TEST(VehicleFrames, ParsLayoutPutsTheLengthFirst) {
  const Frame f(0x01, kAppBoardId, 1, 16, {'A', 'B', 'C', 'D'});
  FrameView v{f.source, f.target, f.command, f.index, f.data.data(), f.data.size()};
  uint8_t out[kMaxData + 4];
  ASSERT_EQ(toParsLayout(v, out, sizeof out), 8u);
  EXPECT_EQ(Bytes(out, out + 8), (Bytes{6, 0x01, 1, 16, 'A', 'B', 'C', 'D'}));
  uint8_t small[5];
  EXPECT_EQ(toParsLayout(v, small, sizeof small), 0u);
}

TEST(VehicleFrames, RoundTripsAtEverySplitPoint) {
  const Frame a(0x01, kAppBoardId, 1, 16, Bytes{'Z', 'V', '0', '1', 0x5A, 0xA5, 0x00, 0xFF});
  const Frame b(19, kAppBoardId, 5, 0x00, Bytes{0x04, 1, 0, 2, 0, 3, 0, 4, 0});
  const Frame c(0x02, kAppBoardId, 9, 3);
  const Bytes stream = concat({encode(a), encode(b), encode(c)});
  for (size_t split = 0; split <= stream.size(); ++split) {
    FrameAssembler asmb;
    std::vector<Frame> got;
    auto h = [&](const FrameView& v) { got.emplace_back(v); };
    asmb.feed(stream.data(), split, h);
    asmb.feed(stream.data() + split, stream.size() - split, h);
    ASSERT_EQ(got, (std::vector<Frame>{a, b, c})) << "split at " << split;
    EXPECT_EQ(asmb.pendingBytes(), 0u);
  }
  // One byte at a time, as the slowest notifier would deliver it.
  FrameAssembler bytewise;
  EXPECT_EQ(feedAll(bytewise, stream, 1), (std::vector<Frame>{a, b, c}));
}

TEST(VehicleFrames, DamagedFrameIsDroppedAndTheNextFound) {
  const Frame good(0x01, kAppBoardId, 1, 26, Bytes{0x23, 0x01});
  const Frame next(0x01, kAppBoardId, 1, 178, Bytes{0x00, 0x02});
  const Bytes damagedSource = encode(good);
  // Every byte of the first frame damaged in turn: it never arrives, the
  // second always does.
  for (size_t at = 0; at < damagedSource.size(); ++at) {
    for (uint8_t flip : {uint8_t{0x01}, uint8_t{0x80}, uint8_t{0xFF}}) {
      Bytes damaged = damagedSource;
      damaged[at] ^= flip;
      FrameAssembler asmb;
      EXPECT_EQ(feedAll(asmb, concat({damaged, encode(next)}), 7), std::vector<Frame>{next})
          << "byte " << at << " flip " << int(flip);
    }
  }
}

TEST(VehicleFrames, StreamFaultsTable) {
  const Frame a(0x01, kAppBoardId, 1, 16, Bytes(14, 'S'));
  const Frame b(0x01, kAppBoardId, 1, 26, Bytes{0x23, 0x01});
  const Bytes wa = encode(a);
  const Bytes wb = encode(b);
  struct Case {
    const char* name;
    Bytes stream;
    std::vector<Frame> expected;
  };
  const Case cases[] = {
      {"junk before and between", concat({Bytes{0x00, 0x5A, 0x13, 0xA5}, wa, Bytes{0x5A}, wb}), {a, b}},
      {"two frames in one notification", concat({wa, wb}), {a, b}},
      {"truncated frame then a good one", concat({Bytes(wa.begin(), wa.begin() + 12), wb}), {b}},
      {"lost middle byte", concat({Bytes(wa.begin(), wa.begin() + 9), Bytes(wa.begin() + 10, wa.end()), wb}), {b}},
      {"header only", concat({Bytes{0x5A, 0xA5}, wb}), {b}},
      {"fake header claiming the maximum length", concat({Bytes{0x5A, 0xA5, 253, 2}, wa, wb}), {a, b}},
      {"length byte above the maximum", concat({Bytes{0x5A, 0xA5, 254, 1}, wb}), {b}},
      {"nothing but junk", Bytes(300, 0x5A), {}},
  };
  for (const auto& c : cases) {
    for (size_t chunk : {size_t{0}, size_t{1}, size_t{5}, size_t{20}}) {
      FrameAssembler asmb;
      EXPECT_EQ(feedAll(asmb, c.stream, chunk), c.expected) << c.name << " chunk " << chunk;
      EXPECT_LE(asmb.pendingBytes(), kMaxFrame) << c.name;
    }
  }
}

TEST(VehicleFrames, TruncatedFrameDoesNotHoldBackTheNextOne) {
  // A cut frame claims more bytes than ever come; the good frame behind it is
  // delivered as soon as it is complete, not when the claim is used up.
  const Frame big(0x01, kAppBoardId, 1, 0, Bytes(200, 0x33));
  const Frame small(0x01, kAppBoardId, 1, 26, Bytes{0x23, 0x01});
  const Bytes wbig = encode(big);
  FrameAssembler asmb;
  std::vector<Frame> got;
  auto h = [&](const FrameView& v) { got.emplace_back(v); };
  asmb.feed(wbig.data(), 30, h);
  const Bytes ws = encode(small);
  asmb.feed(ws.data(), ws.size(), h);
  EXPECT_EQ(got, std::vector<Frame>{small});
  EXPECT_EQ(asmb.pendingBytes(), 0u);
}

// Randomised streams of good frames mixed with damaged, truncated and junk
// pieces, cut into random notifications: every good frame arrives exactly
// once and in order, nothing else arrives.
TEST(VehicleFrames, FuzzedStreamsDeliverEveryGoodFrameOnce) {
  for (uint32_t seed = 1; seed <= 2000; ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&](uint32_t lo, uint32_t hi) { return std::uniform_int_distribution<uint32_t>(lo, hi)(rng); };
    Bytes stream;
    std::vector<Frame> expected;
    for (int piece = 0; piece < 120; ++piece) {
      // One pick per statement: argument order differs between compilers, and
      // these seeds are known to make no junk whose 16-bit check happens to
      // pass over the bytes that follow it (such junk is a frame to anyone).
      Frame f;
      f.index = static_cast<uint8_t>(pick(0, 255));
      f.command = static_cast<uint8_t>(pick(0, 255));
      f.target = static_cast<uint8_t>(pick(0, 255));
      f.source = static_cast<uint8_t>(pick(0, 255));
      const uint32_t size = pick(0, 9) == 0 ? pick(0, kMaxData) : pick(0, 24);
      for (uint32_t i = 0; i < size; ++i) f.data.push_back(static_cast<uint8_t>(pick(0, 255)));
      Bytes wire = encode(f);
      switch (pick(0, 9)) {
        case 0:  // one byte damaged
          wire[pick(0, static_cast<uint32_t>(wire.size() - 1))] ^= static_cast<uint8_t>(pick(1, 255));
          break;
        // A frame that lost only its last byte is whole again when the next
        // byte happens to equal it (1 in 256): nothing can tell it apart, so
        // the damage below always spares the last byte.
        case 1:  // cut short
          wire.resize(pick(1, static_cast<uint32_t>(wire.size() - 2)));
          break;
        case 2:  // a byte lost (not the first: a frame that lost its sync byte
                 // behind bytes ending in one is whole again)
          wire.erase(wire.begin() + pick(1, static_cast<uint32_t>(wire.size() - 2)));
          break;
        case 3: {  // junk, biased towards sync bytes, before a good frame
          const uint32_t n = pick(1, 12);
          for (uint32_t i = 0; i < n; ++i) {
            const uint32_t k = pick(0, 3);
            stream.push_back(k == 0 ? kSync0 : k == 1 ? kSync1 : static_cast<uint8_t>(pick(0, 255)));
          }
          expected.push_back(f);
          break;
        }
        default:
          expected.push_back(f);
      }
      stream.insert(stream.end(), wire.begin(), wire.end());
    }
    // A final good frame so that a damaged tail cannot hide anything.
    const Frame last(1, 2, 3, 4, {5});
    const Bytes wl = encode(last);
    stream.insert(stream.end(), wl.begin(), wl.end());
    expected.push_back(last);

    FrameAssembler asmb;
    std::vector<Frame> got;
    auto h = [&](const FrameView& v) { got.emplace_back(v); };
    size_t at = 0;
    while (at < stream.size()) {
      const size_t n = std::min<size_t>(pick(1, 40), stream.size() - at);
      asmb.feed(stream.data() + at, n, h);
      ASSERT_LE(asmb.pendingBytes(), kMaxFrame + 40) << "seed " << seed;
      at += n;
    }
    for (size_t i = 0; i < std::min(got.size(), expected.size()); ++i) {
      ASSERT_EQ(got[i], expected[i]) << "seed " << seed << " frame " << i << " cmd " << int(got[i].command) << "/"
                                     << int(expected[i].command) << " size " << got[i].data.size() << "/"
                                     << expected[i].data.size();
    }
    ASSERT_EQ(got.size(), expected.size()) << "seed " << seed;
  }
}
