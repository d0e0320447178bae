// The ICMP echo messages a ping sends and recognises.

#include "engine/net/detail/icmp_echo.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine::detail {
namespace {

// Traced through the sum: 0x0001 + 0xf203 + 0xf4f5 + 0xf6f7 = 0x2ddf0. Folding the carry back in
// gives 0xddf0 + 2 = 0xddf2, and its complement is 0x220d.
TEST(IcmpEchoTest, ChecksumMatchesTheWorkedExampleOfRfc1071) {
  const std::vector<uint8_t> bytes = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
  EXPECT_EQ(InternetChecksum(bytes), 0x220d);
}

// The sum works on big-endian 16-bit words, so a lone 0x12 counts as 0x1200, not 0x0012.
TEST(IcmpEchoTest, ChecksumPadsAnOddLastByteWithZero) {
  EXPECT_EQ(InternetChecksum(std::vector<uint8_t>{0x12}),
            InternetChecksum(std::vector<uint8_t>{0x12, 0x00}));
}

// The 11 bytes are the 8-byte header plus "abc". Bytes 6 and 7 hold the sequence, high byte first,
// and the odd length also brings the checksum's padding into play.
TEST(IcmpEchoTest, Ipv4RequestCarriesTypeSequencePayloadAndAValidChecksum) {
  const std::vector<uint8_t> payload = {'a', 'b', 'c'};
  std::vector<uint8_t> request = EchoRequest(false, 0x0102, payload);
  ASSERT_EQ(request.size(), 11u);
  EXPECT_EQ(request[0], 8);
  EXPECT_EQ(request[1], 0);
  EXPECT_EQ(request[6], 0x01);
  EXPECT_EQ(request[7], 0x02);
  EXPECT_EQ(std::vector<uint8_t>(request.begin() + 8, request.end()), payload);
  EXPECT_EQ(InternetChecksum(request), 0) << "a message with its checksum in place sums to zero";
}

// An ICMPv6 checksum also covers the IP addresses, which EchoRequest is not given, so bytes 2 and
// 3 stay zero.
TEST(IcmpEchoTest, Ipv6RequestLeavesTheChecksumToTheSystem) {
  std::vector<uint8_t> request = EchoRequest(true, 7, {});
  ASSERT_EQ(request.size(), 8u);
  EXPECT_EQ(request[0], 128);
  EXPECT_EQ(request[2], 0);
  EXPECT_EQ(request[3], 0);
}

struct ReplyCase {
  const char* name;
  bool ipv6;
  std::vector<uint8_t> message;
  bool isReply;
};

TEST(IcmpEchoTest, RecognisesOnlyTheReplyToItsOwnSequence) {
  // Each message differs from a valid reply in one respect at most: type in byte 0, code in byte
  // 1, sequence in bytes 6 and 7, or length. The "short" case has 7 bytes, one less than the
  // header.
  const ReplyCase cases[] = {
      {"v4 reply", false, {0, 0, 0, 0, 0, 0, 0, 5, 'x'}, true},
      {"v4 reply without payload", false, {0, 0, 0, 0, 0, 0, 0, 5}, true},
      {"v4 other sequence", false, {0, 0, 0, 0, 0, 0, 0, 6}, false},
      {"v4 request echoed back", false, {8, 0, 0, 0, 0, 0, 0, 5}, false},
      {"v4 unreachable", false, {3, 1, 0, 0, 0, 0, 0, 5}, false},
      {"v4 nonzero code", false, {0, 1, 0, 0, 0, 0, 0, 5}, false},
      {"short", false, {0, 0, 0, 0, 0, 0, 0}, false},
      {"v6 reply", true, {129, 0, 0, 0, 0, 0, 0, 5}, true},
      {"v4 reply read as v6", true, {0, 0, 0, 0, 0, 0, 0, 5}, false},
  };
  for (const ReplyCase& c : cases) {
    EXPECT_EQ(IsEchoReply(c.ipv6, c.message, 5), c.isReply) << c.name;
  }
}

}  // namespace
}  // namespace engine::detail
