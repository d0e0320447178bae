/*
 * Gives framework tests a known starting point by clearing process-wide state before and after
 * each one. It also supplies fixture paths, templates parsed from text, settings that probe
 * localhost, and fixed-length frames.
 */
#include "framework_test_support.h"

#include "engine/core/paths.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/resources.h"
#include "framework/initializer.h"

namespace Plinth::test {

std::string FixtureDir(std::string_view name) {
  return std::string(WASHER_TEST_DIR) + "/fixtures/" + std::string(name);
}

void ProbeLoopbackOnly(PlinthSettings& settings) {
  settings.reachability.probeHost = "localhost";
}

engine::TemplateRef MakeTemplate(std::string_view name, std::string_view json) {
  auto parsed = engine::Template::Parse(json, std::string(name), std::string(name));
  // A bad template fails the test but lets it run on with a null template; ASSERT cannot be used
  // in a function that returns a value.
  EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error());
  return engine::TemplateRef(std::string(name), parsed.ok() ? parsed.value() : nullptr);
}

namespace {

void ResetProcessState() {
  Initializer::ResetForTests();
  PlinthSettings::SetInstance(nullptr);
  engine::Resources::ClearCache();
  engine::Templates::ClearCache();
  engine::SetPrefsStore(nullptr);
}

}  // namespace

FrameworkTest::FrameworkTest() {
  engine::SetAssetDirectory(FixtureDir("boot"));
  ResetProcessState();
}

FrameworkTest::~FrameworkTest() {
  // Members are destroyed after this body, so the world is reset by hand to go before the settings
  // and caches.
  _world.reset();
  ResetProcessState();
}

PlinthSettings& FrameworkTest::UseSettings() {
  auto settings = std::make_shared<PlinthSettings>();
  ProbeLoopbackOnly(*settings);
  PlinthSettings::SetInstance(settings);
  return *settings;
}

void FrameworkTest::Step(int frames) {
  for (int i = 0; i < frames; ++i) _world->Step(1.0f / 60.0f);
}

std::vector<std::string> FrameworkTest::RootNames() const {
  std::vector<std::string> names;
  for (engine::Node* root : _world->Roots()) names.push_back(root->Name());
  return names;
}

}  // namespace Plinth::test
