// Haptics: the switch, the client from the settings, every kind's pulse, and the button.

#include "engine/sdk/haptics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/template.h"
#include "engine/ui/button.h"
#include "framework/haptics/haptics.h"
#include "framework/plinth_settings.h"

namespace Plinth {

// Hears the kinds it is asked for.
class RecordingTapticClient final : public TapticClient {
 public:
  // The list is static because the service builds its client from a template, so a test has no
  // client object of its own to ask. It therefore outlasts a test, and the fixture has to clear
  // it.
  static std::vector<TapticType>& Calls() {
    static std::vector<TapticType> calls;
    return calls;
  }
  // The list is empty, yet the service still passes calls to this client in the tests below.
  [[nodiscard]] std::vector<DevicePlatform> AvailablePlatforms() const override { return {}; }
  void Call(TapticType tapticType) override { Calls().push_back(tapticType); }
};

}  // namespace Plinth

// Registration lets template text name this type. The macro stands outside the namespace and takes
// the qualified name, while the templates use the short one.
ENGINE_REGISTER_COMPONENT(Plinth::RecordingTapticClient)

namespace Plinth {
namespace {

engine::TemplateRef ClientTemplate(std::string_view type) {
  // The first raw string ends with the opening quote of the type name and the second begins with
  // its closing quote. The type "A" gives {"components": [{"type": "A"}]}.
  std::string json = std::string(R"({"components": [{"type": ")") + std::string(type) + R"("}]})";
  auto parsed = engine::Template::Parse(json, "client", "client");
  EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error());
  return engine::TemplateRef("client", parsed.ok() ? parsed.value() : nullptr);
}

class HapticsTest : public ::testing::Test {
 protected:
  HapticsTest() : _settings(std::make_shared<PlinthSettings>()) {
    PlinthSettings::SetInstance(_settings);
    // Pulses and recorded calls are held outside the fixture, so those left by an earlier test
    // would spoil the counts here.
    engine::Haptics::ClearRecord();
    RecordingTapticClient::Calls().clear();
  }
  ~HapticsTest() override {
    // Takes the world and its service down while the settings are still in place.
    _world.reset();
    PlinthSettings::SetInstance(nullptr);
  }

  // Sets the switch and the client before it adds the component, because tests use the service at
  // once without stepping a frame. An empty name leaves the client reference empty.
  TapticManager& CreateService(std::string_view client = "VibrationLibraryTapticClient") {
    _settings->tapticEnabled = true;
    _settings->tapticClient = client.empty() ? engine::TemplateRef() : ClientTemplate(client);
    return _world->CreateNode("TapticManager").AddComponent<TapticManager>();
  }

  engine::LogCapture _log;
  std::shared_ptr<PlinthSettings> _settings;
  std::unique_ptr<engine::World> _world = std::make_unique<engine::World>();
};

TEST_F(HapticsTest, EveryKindReachesTheLibraryAsItsOwnPulse) {
  // The two enums name some kinds differently, for example NotificationError and Failure, so each
  // pair is written out rather than matched by name.
  const std::pair<TapticType, engine::HapticKind> table[] = {
      {TapticType::ImpactLight, engine::HapticKind::LightImpact},
      {TapticType::ImpactMedium, engine::HapticKind::MediumImpact},
      {TapticType::ImpactHeavy, engine::HapticKind::HeavyImpact},
      {TapticType::NotificationSuccess, engine::HapticKind::Success},
      {TapticType::NotificationWarning, engine::HapticKind::Warning},
      {TapticType::NotificationError, engine::HapticKind::Failure},
      {TapticType::Selection, engine::HapticKind::Selection},
      {TapticType::Soft, engine::HapticKind::SoftImpact},
  };
  TapticManager& service = CreateService();
  for (const auto& [type, kind] : table) {
    SCOPED_TRACE(std::string(engine::EnumName(type)));
    // Clears the pulse of the previous row, so the size of 1 expected below counts this row's call
    // alone.
    engine::Haptics::ClearRecord();
    // Checks the mapping by itself first; the call that follows checks the whole way from the
    // service to the recorded pulse.
    EXPECT_EQ(VibrationLibraryTapticClient::LibraryKind(type), kind);
    service.Call(type);
    // Must stop the test on failure, since the next line takes the first element.
    ASSERT_EQ(engine::Haptics::Pulses().size(), 1u);
    const engine::HapticPulse& pulse = engine::Haptics::Pulses()[0];
    // A pulse is compared by strength and length, so the expected values come from the library's
    // pattern for the kind and are not repeated here.
    const engine::HapticPattern pattern = engine::PatternOf(kind);
    EXPECT_EQ(pulse.strength, pattern.strength);
    EXPECT_EQ(pulse.seconds, pattern.seconds);
    EXPECT_EQ(pulse.controller, engine::Haptics::kFirstController);
  }
}

TEST_F(HapticsTest, AValueOutsideTheEightKindsPlaysNoPulse) {
  TapticManager& service = CreateService();
  // The casts make values just past either end of the eight kinds. They are dropped without a
  // pulse and without a log line.
  service.Call(static_cast<TapticType>(8));
  service.Call(static_cast<TapticType>(-1));
  EXPECT_EQ(engine::Haptics::PulseCount(), 0u);
  EXPECT_EQ(_log.Lines().size(), 0u);
}

TEST_F(HapticsTest, TheVibrationClientServesAndroidThenIos) {
  VibrationLibraryTapticClient client;
  // Comparing vectors makes the order part of the check: Android comes first, then iOS.
  EXPECT_EQ(client.AvailablePlatforms(),
            (std::vector<DevicePlatform>{DevicePlatform::Android, DevicePlatform::IOS}));
}

TEST_F(HapticsTest, TheServiceCallsTheClientTheSettingsName) {
  TapticManager& service = CreateService("RecordingTapticClient");
  EXPECT_EQ(TapticManager::Instance(), &service);
  EXPECT_TRUE(service.GetNode().SurvivesSceneLoad());
  service.Call(TapticType::ImpactHeavy);
  service.Call(TapticType::Selection);
  // The recording client stands in for the library, so this shows that the types arrive unchanged
  // and in the order of the calls.
  EXPECT_EQ(RecordingTapticClient::Calls(),
            (std::vector<TapticType>{TapticType::ImpactHeavy, TapticType::Selection}));
}

TEST_F(HapticsTest, WithoutAClientACallDoesNothing) {
  // The empty name means no client was asked for, which is a valid setup and logs nothing. A
  // template that is named but holds no client is logged as an error instead.
  TapticManager& service = CreateService("");
  EXPECT_EQ(service.Client(), nullptr);
  service.Call(TapticType::ImpactLight);
  EXPECT_EQ(engine::Haptics::PulseCount(), 0u);
  EXPECT_TRUE(_log.Lines().empty());
}

TEST_F(HapticsTest, ClearingTheSwitchLaterSilencesTheService) {
  TapticManager& service = CreateService("RecordingTapticClient");
  // The service already exists with its client, so the switch has to be read at each call. Turning
  // it back on makes the same service work again, with one call recorded in total.
  _settings->tapticEnabled = false;
  service.Call(TapticType::ImpactLight);
  EXPECT_TRUE(RecordingTapticClient::Calls().empty());
  _settings->tapticEnabled = true;
  service.Call(TapticType::ImpactLight);
  EXPECT_EQ(RecordingTapticClient::Calls().size(), 1u);
}

TEST_F(HapticsTest, WithHapticsSwitchedOffThereIsNoServiceAndAButtonClickIsQuiet) {
  // The fixture creates no service by itself. This check guards the test's premise, as a service
  // left from elsewhere would make the silence below mean nothing.
  ASSERT_EQ(TapticManager::Instance(), nullptr);
  auto& button = _world->CreateNode("Button").AddComponent<TapticButton>();
  button.OnPointerClick();
  EXPECT_EQ(engine::Haptics::PulseCount(), 0u);
  EXPECT_TRUE(_log.Lines().empty());
}

TEST_F(HapticsTest, AButtonWithoutDataPlaysASelectionPulseOnEachClick) {
  CreateService("RecordingTapticClient");
  // The buttons are given no link to the service; they have to find it themselves when clicked.
  auto& plain = _world->CreateNode("Plain").AddComponent<TapticButton>();
  auto& heavy = _world->CreateNode("Heavy").AddComponent<TapticButton>();
  heavy.SetType(TapticType::ImpactHeavy);
  plain.OnPointerClick();
  heavy.OnPointerClick();
  // A second click on the plain button after the heavy one shows that each button keeps its own
  // type.
  plain.OnPointerClick();
  EXPECT_EQ(RecordingTapticClient::Calls(),
            (std::vector<TapticType>{TapticType::Selection, TapticType::ImpactHeavy,
                                     TapticType::Selection}));
}

TEST_F(HapticsTest, AButtonTypeIsSceneData) {
  auto parsed = engine::Template::Parse(
      R"({"components": [{"type": "TapticButton", "fields": {"tapticType": "NotificationWarning"}}]})",
      "button");
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  engine::Node& node = engine::Instantiate(*_world, *parsed.value());
  // The scene text holds the enumerator's name, not its number, so renaming an enumerator would
  // break stored scenes.
  EXPECT_EQ(node.GetComponent<TapticButton>()->Type(), TapticType::NotificationWarning);
}

TEST_F(HapticsTest, ASecondServiceRemovesItsOwnNodeAndTheFirstStaysRegistered) {
  TapticManager& first = CreateService("RecordingTapticClient");
  engine::Node& second = _world->CreateNode("Second");
  engine::Ref<engine::Node> secondRef(second);
  second.AddComponent<TapticManager>();
  // The extra node is switched off as soon as the component is added, but it is checked as gone
  // only after a frame.
  EXPECT_FALSE(second.ActiveSelf());
  _world->Step(1.0f / 60.0f);
  EXPECT_TRUE(secondRef.Expired());
  EXPECT_EQ(TapticManager::Instance(), &first);
}

TEST_F(HapticsTest, AClientTemplateWithoutAClientIsReported) {
  _settings->tapticEnabled = true;
  auto parsed = engine::Template::Parse(R"({"name": "Empty"})", "empty", "empty");
  ASSERT_TRUE(parsed.ok());
  // The reference is not empty and its template parses, yet it has no component to act as client.
  // The service stays without one and logs an error naming the template.
  _settings->tapticClient = engine::TemplateRef("empty", parsed.value());
  TapticManager& service = _world->CreateNode("TapticManager").AddComponent<TapticManager>();
  EXPECT_EQ(service.Client(), nullptr);
  EXPECT_TRUE(_log.ContainsSubstring(engine::LogLevel::Error, "\"empty\" has no TapticClient"));
}

TEST_F(HapticsTest, AClickOfTheUiButtonOnTheSameNodePulsesWhileTheButtonIsEnabled) {
  CreateService("RecordingTapticClient");
  engine::Node& node = _world->CreateNode("Button");
  auto& click = node.AddComponent<engine::Button>();
  auto& button = node.AddComponent<TapticButton>();
  // No frame has been stepped, so the haptic button must already be listening to the UI button
  // that was on the node before it.
  click.Click();
  button.SetEnabled(false);
  // This click reaches a disabled haptic button and must add nothing, which leaves the single
  // Selection from the first click.
  click.Click();
  EXPECT_EQ(RecordingTapticClient::Calls(), std::vector<TapticType>{TapticType::Selection});
}

TEST_F(HapticsTest, AUiButtonAddedAfterTheHapticButtonIsHeardFromTheFirstFrame) {
  CreateService("RecordingTapticClient");
  engine::Node& node = _world->CreateNode("Button");
  node.AddComponent<TapticButton>();
  auto& click = node.AddComponent<engine::Button>();
  // When the haptic button was added there was no UI button to listen to. The step gives it a
  // frame in which to find the one added later.
  _world->Step(1.0f / 60.0f);
  click.Click();
  EXPECT_EQ(RecordingTapticClient::Calls(), std::vector<TapticType>{TapticType::Selection});
}

}  // namespace
}  // namespace Plinth
