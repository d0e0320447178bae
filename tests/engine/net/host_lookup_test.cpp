// Host-name lookups, on loopback names and names that cannot exist.

#include "engine/net/host_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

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

// Names no resolver is asked about: they cannot be host names.
TEST(HostLookupTest, ANameThatCannotBeAHostIsAnErrorNamingItWithoutALookup) {
  const std::string longLabel(64, 'a');
  const std::string longName = std::string(63, 'b') + "." + std::string(63, 'c') + "." +
                               std::string(63, 'd') + "." + std::string(63, 'e');
  const std::pair<std::string, const char*> cases[] = {
      {longLabel + ".invalid", "a label is longer than 63 characters"},
      {"no..such.host", "the name has an empty label"},
      {".invalid", "the name has an empty label"},
      {longName, "the name is longer than 253 characters"},
  };
  for (const auto& [name, why] : cases) {
    auto addresses = ResolveHost(name);
    ASSERT_FALSE(addresses.ok()) << name;
    EXPECT_EQ(addresses.error(), "Cannot resolve host \"" + name + "\": " + why);
  }
}

// A real lookup of a name that does not exist reaches the resolver, so it runs only where the
// tests have a network of their own (the test command's namespace, loopback only).
TEST(HostLookupTest, UnknownHostIsAnErrorNamingIt) {
  if (!std::getenv("WASHER_NET_ISOLATED")) GTEST_SKIP() << "needs the isolated test network";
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
