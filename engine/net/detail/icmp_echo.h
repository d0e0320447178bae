#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace engine::detail {

// The ICMP echo messages a ping sends and waits for, as the payload of an
// unprivileged datagram socket (no IP header; the system fills in the
// identifier, and for IPv6 the checksum).

// The Internet checksum (RFC 1071): ones' complement of the ones' complement sum of 16-bit words.
uint16_t InternetChecksum(std::span<const uint8_t> bytes);

std::vector<uint8_t> EchoRequest(bool ipv6, uint16_t sequence, std::span<const uint8_t> payload);

// Whether a received message is the echo reply to our request with this sequence number.
bool IsEchoReply(bool ipv6, std::span<const uint8_t> message, uint16_t sequence);

}  // namespace engine::detail
