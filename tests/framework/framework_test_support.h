#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/template.h"
#include "framework/plinth_settings.h"

namespace Plinth::test {

// The folder of this test program's content, under fixtures/.
std::string FixtureDir(std::string_view name);

// Points the reachability probe at this machine, so no test reaches out to the internet.
void ProbeLoopbackOnly(PlinthSettings& settings);

// A parsed template made from JSON text, as a settings reference.
engine::TemplateRef MakeTemplate(std::string_view name, std::string_view json);

// Every test starts with no boot done, no settings held, empty caches, an empty in-memory
// preferences store, a quiet log and the boot fixtures as content.
class FrameworkTest : public ::testing::Test {
 protected:
  FrameworkTest();
  ~FrameworkTest() override;

  // Fresh settings held as the instance, for the test to fill in (probing loopback only).
  PlinthSettings& UseSettings();
  // Steps n frames of 1/60 s.
  void Step(int frames = 1);
  // The names of the root nodes, in order.
  [[nodiscard]] std::vector<std::string> RootNames() const;

  engine::LogCapture _log;
  std::unique_ptr<engine::World> _world = std::make_unique<engine::World>();
};

}  // namespace Plinth::test
