// The time service: scale and pause sequences and their events.

#include "framework/time_manager.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework_test_support.h"

namespace Plinth {
namespace {

using Names = std::vector<std::string>;

// Checks how TimeManager keeps the engine's time scale, the pause flag and the remembered scale in
// step. Create makes the service at a given engine scale and logs its events as text. The tests
// then set scale and pause in different orders and compare three things: the scale the engine
// really runs at, the scale kept for resuming, and the event list.
class TimeManagerTest : public test::FrameworkTest {
 protected:
  // The engine scale has to be set before the component is added, because the service reads it on
  // creation. The listeners come afterwards, so the log holds just what a test itself causes.
  ITimeManager& Create(float engineScale) {
    _world->GetTime().SetScale(engineScale);
    _node = &_world->CreateNode("TimeManager");
    ITimeManager& time = _node->AddComponent<TimeManager>();
    time.OnPauseEvent().Add(
        [this](bool paused) { _events.push_back(fmt::format("pause {}", paused)); });
    time.OnTimescaleChangedEvent().Add(
        [this](float scale) { _events.push_back(fmt::format("scale {}", scale)); });
    return time;
  }
  // Reads the world's own time, so a test sees what was really applied and not what the service
  // remembers.
  [[nodiscard]] float EngineScale() const { return _world->GetTime().Scale(); }

  engine::Node* _node = nullptr;
  Names _events;
};

TEST_F(TimeManagerTest, CreationTakesTheEngineScale) {
  ITimeManager& time = Create(1.0f);
  EXPECT_FLOAT_EQ(time.LastTimeScale(), 1.0f);
  EXPECT_FALSE(time.IsPaused());
  EXPECT_TRUE(_node->SurvivesSceneLoad());
  EXPECT_EQ(TimeManager::Instance(), &time);
}

// The scale found at creation is also the one remembered, so resuming restores 0. Time moves again
// only once a new scale is set.
TEST_F(TimeManagerTest, CreatedAtScaleZeroItIsPausedAndResumingKeepsZero) {
  ITimeManager& time = Create(0.0f);
  EXPECT_TRUE(time.IsPaused());
  EXPECT_FLOAT_EQ(time.LastTimeScale(), 0.0f);
  time.SetIsPaused(false);
  EXPECT_FLOAT_EQ(EngineScale(), 0.0f);
  time.SetTimescale(1.0f);
  EXPECT_FLOAT_EQ(EngineScale(), 1.0f);
}

// While paused, Timescale gives the applied 0 and LastTimeScale the remembered 0.5. Pausing and
// resuming change the engine's scale without a scale event.
TEST_F(TimeManagerTest, PauseRemembersTheLastScaleAndResumeRestoresIt) {
  ITimeManager& time = Create(1.0f);
  time.SetTimescale(0.5f);
  EXPECT_FLOAT_EQ(EngineScale(), 0.5f);
  time.SetIsPaused(true);
  EXPECT_FLOAT_EQ(EngineScale(), 0.0f);
  EXPECT_FLOAT_EQ(time.Timescale(), 0.0f);
  EXPECT_FLOAT_EQ(time.LastTimeScale(), 0.5f);
  time.SetIsPaused(false);
  EXPECT_FLOAT_EQ(EngineScale(), 0.5f);
  EXPECT_EQ(_events, (Names{"scale 0.5", "pause true", "pause false"}));
}

// Setting 2 during the pause replaces the remembered 1 and fires at once, but the engine stays at
// 0 until the pause ends.
TEST_F(TimeManagerTest, AScaleSetWhilePausedIsAnnouncedButWaitsForTheResume) {
  ITimeManager& time = Create(1.0f);
  time.SetIsPaused(true);
  time.SetTimescale(2.0f);
  EXPECT_FLOAT_EQ(EngineScale(), 0.0f);
  EXPECT_FLOAT_EQ(time.LastTimeScale(), 2.0f);
  time.SetIsPaused(false);
  EXPECT_FLOAT_EQ(EngineScale(), 2.0f);
  EXPECT_EQ(_events, (Names{"pause true", "scale 2", "pause false"}));
}

// Pausing again is not skipped as a repeat. The second call brings the engine's scale back from 3
// to 0 and fires a second event.
TEST_F(TimeManagerTest, EveryPauseAssignmentSetsTheScaleAndFiresAgain) {
  ITimeManager& time = Create(1.0f);
  time.SetIsPaused(true);
  _world->GetTime().SetScale(3.0f);  // someone else touched the engine's scale
  time.SetIsPaused(true);
  EXPECT_FLOAT_EQ(EngineScale(), 0.0f);
  EXPECT_EQ(_events, (Names{"pause true", "pause true"}));
}

// Steps still run during the pause, but the scaled clock does not advance.
TEST_F(TimeManagerTest, PausedScaledTimeStops) {
  ITimeManager& time = Create(1.0f);
  Step();
  const float before = _world->GetTime().Elapsed();
  time.SetIsPaused(true);
  Step(3);
  EXPECT_FLOAT_EQ(_world->GetTime().Elapsed(), before);
}

// The scale is set to 0.25 first, so a duplicate that wrote its own starting values would be
// noticed in the remembered scale or in the engine's.
TEST_F(TimeManagerTest, ASecondTimeServiceIsDestroyedAtOnceAndTheFirstKeepsItsState) {
  ITimeManager& time = Create(1.0f);
  time.SetTimescale(0.25f);
  engine::Node& second = _world->CreateNode("Second");
  engine::Ref<engine::Node> secondRef(second);
  second.AddComponent<TimeManager>();
  EXPECT_TRUE(secondRef.Expired());  // without waiting for the end of a frame
  EXPECT_EQ(TimeManager::Instance(), &time);
  EXPECT_FLOAT_EQ(time.LastTimeScale(), 0.25f);
  EXPECT_FLOAT_EQ(EngineScale(), 0.25f);
}

}  // namespace
}  // namespace Plinth
