// Host-name lookups, on loopback names and names that cannot exist.

#include "engine/net/host_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace engine {
namespace {

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

TEST(HostLookupTest, LocalhostResolvesToTheLoopbackAddress) {
  auto addresses = ResolveHost("localhost");
  ASSERT_TRUE(addresses.ok()) << addresses.error();
  ASSERT_FALSE(addresses.value().empty());
  EXPECT_TRUE(Contains(addresses.value(), "127.0.0.1") || Contains(addresses.value(), "::1"));
  std::vector<std::string> unique = addresses.value();
  std::sort(unique.begin(), unique.end());
  EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end()) << "each address once";
}

TEST(HostLookupTest, AddressTextResolvesToItselfInItsUsualForm) {
  const std::pair<const char*, const char*> cases[] = {
      {"127.0.0.1", "127.0.0.1"},
      {"::1", "::1"},
      {"0:0:0:0:0:0:0:1", "::1"},
  };
  for (const auto& [text, expected] : cases) {
    auto addresses = ResolveHost(text);
    ASSERT_TRUE(addresses.ok()) << text << ": " << addresses.error();
    EXPECT_EQ(addresses.value(), std::vector<std::string>{expected}) << text;
  }
}

TEST(HostLookupTest, UnknownHostIsAnErrorNamingIt) {
  auto addresses = ResolveHost("no-such-host.invalid");
  ASSERT_FALSE(addresses.ok());
  EXPECT_EQ(addresses.error().rfind("Cannot resolve host \"no-such-host.invalid\": ", 0), 0u)
      << addresses.error();
  EXPECT_GT(addresses.error().size(),
            std::string("Cannot resolve host \"no-such-host.invalid\": ").size())
      << "the cause follows the name";
}

TEST(HostLookupTest, EmptyNameIsAnError) {
  auto addresses = ResolveHost("");
  ASSERT_FALSE(addresses.ok());
  EXPECT_EQ(addresses.error(), "Cannot resolve an empty host name");
}

}  // namespace
}  // namespace engine
