// Start-up settings applied before the game boots.

#include "app/startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/sdk/analytics.h"
#include "framework/plinth_settings.h"

namespace washer {
namespace {

// The settings asset's switch turns analytics off for the session, and on again.
TEST(StartupTest, TheSettingsAnalyticsSwitchIsApplied) {
  unsetenv(std::string(engine::Analytics::kSwitchVariable).c_str());
  auto settings = std::make_shared<Plinth::PlinthSettings>();
  Plinth::PlinthSettings::SetInstance(settings);
  for (bool enabled : {false, true}) {
    SCOPED_TRACE(enabled);
    settings->analyticsEnabled = enabled;
    ApplyAnalyticsSetting();
    EXPECT_EQ(engine::Analytics::Enabled(), enabled);
  }
  Plinth::PlinthSettings::SetInstance(nullptr);
  engine::Analytics::SetEnabled(true);
}

}  // namespace
}  // namespace washer
