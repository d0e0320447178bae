#include "engine/net/detail/icmp_echo.h"

namespace engine::detail {
namespace {

constexpr uint8_t kEchoRequestV4 = 8;
constexpr uint8_t kEchoReplyV4 = 0;
constexpr uint8_t kEchoRequestV6 = 128;
constexpr uint8_t kEchoReplyV6 = 129;
constexpr size_t kHeaderSize = 8;

}  // namespace

uint16_t InternetChecksum(std::span<const uint8_t> bytes) {
  uint32_t sum = 0;
  size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) sum += static_cast<uint32_t>(bytes[i] << 8 | bytes[i + 1]);
  if (i < bytes.size()) sum += static_cast<uint32_t>(bytes[i] << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

std::vector<uint8_t> EchoRequest(bool ipv6, uint16_t sequence, std::span<const uint8_t> payload) {
  std::vector<uint8_t> message;
  message.reserve(kHeaderSize + payload.size());
  const uint8_t header[kHeaderSize] = {
      ipv6 ? kEchoRequestV6 : kEchoRequestV4, 0, 0, 0, 0, 0, static_cast<uint8_t>(sequence >> 8),
      static_cast<uint8_t>(sequence)};
  for (uint8_t byte : header) message.push_back(byte);
  for (uint8_t byte : payload) message.push_back(byte);
  if (!ipv6) {
    uint16_t checksum = InternetChecksum(message);
    message[2] = static_cast<uint8_t>(checksum >> 8);
    message[3] = static_cast<uint8_t>(checksum);
  }
  return message;
}

bool IsEchoReply(bool ipv6, std::span<const uint8_t> message, uint16_t sequence) {
  if (message.size() < kHeaderSize) return false;
  uint8_t expected = ipv6 ? kEchoReplyV6 : kEchoReplyV4;
  uint16_t received = static_cast<uint16_t>(message[6] << 8 | message[7]);
  return message[0] == expected && message[1] == 0 && received == sequence;
}

}  // namespace engine::detail
