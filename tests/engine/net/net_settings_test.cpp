// Where the reachability probe aims: a public default that content can change.

#include "engine/net/net_settings.h"

#include <gtest/gtest.h>

#include "engine/scene/template.h"

namespace engine {
namespace {

// Compares with the shared constant rather than a literal, so the default host can change without
// touching this test as long as it stays a dotted name.
TEST(ReachabilitySettingsTest, DefaultsToAPublicHostAndTheWebPort) {
  ReachabilitySettings settings;
  EXPECT_EQ(settings.probeHost, kDefaultProbeHost);
  EXPECT_FALSE(settings.probeHost.empty());
  EXPECT_NE(settings.probeHost.find('.'), std::string::npos) << "a public host name";
  EXPECT_EQ(settings.probePort, 80);
}

// The reader fills an existing object in place and matches fields by their JSON names, so renaming
// a field breaks content that sets it.
TEST(ReachabilitySettingsTest, ContentCanNameAnotherHostAndPort) {
  ReachabilitySettings settings;
  auto read = ReadFieldsFromJson(R"({"probeHost": "example.org", "probePort": 443})", settings);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(settings.probeHost, "example.org");
  EXPECT_EQ(settings.probePort, 443);
}

}  // namespace
}  // namespace engine
