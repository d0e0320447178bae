// The analytics start-up: what it asks of the analytics and social libraries, the retry of a
// failed social initialisation on a later frame, and when it reports itself loaded.

#include "game/analytics/analytics_sdk_init.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/world.h"
#include "engine/sdk/analytics.h"
#include "engine/sdk/social.h"
#include "tests/support/temp_folder.h"

namespace game {
namespace {

using engine::LogLevel;

constexpr const char* kFailed =
    "AnalyticsSdkInit: social SDK failed to initialise; initialising it again";
constexpr const char* kRequested = "AnalyticsSdkInit: social SDK initialisation requested";

// Start adds the service and asks it to load; Step then runs the frames in which the social
// library answers and a failed request is repeated. The tests compare the library's counters for
// requests and activations with the log and with IsLoaded.
class AnalyticsSdkInitTest : public ::testing::Test {
 protected:
  AnalyticsSdkInitTest() {
    engine::Analytics::ClearRecord();
    engine::Analytics::SetOutboxPath(_folder / "outbox.jsonl");
  }
  ~AnalyticsSdkInitTest() override { engine::Analytics::SetOutboxPath({}); }

  AnalyticsSdkInit& Start() {
    engine::Node& node = _world.CreateNode("AnalyticsSdkInit");
    auto& service = node.AddComponent<AnalyticsSdkInit>();
    // The load is given a component on a different node, so the service's own node can be
    // destroyed without taking that one along.
    service.StartLoad(_world.CreateNode("Boot").AddComponent<engine::Component>());
    return service;
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) _world.Step(1.0f / 60.0f);
  }

  engine::test::TempFolder _folder;
  engine::LogCapture _log;
  engine::World _world;
  // The reference comes from _world, so it has to be declared after it: members are initialised in
  // the order of their declaration.
  engine::Social& _social = engine::Social::Of(_world);
};

// Two failures and one success make three requests, two error lines and one activation.
TEST_F(AnalyticsSdkInitTest, ASocialLibraryFailingTwiceIsAskedThreeTimesAndActivatedOnce) {
  _social.FailInitialisations(2);
  AnalyticsSdkInit& service = Start();
  EXPECT_TRUE(engine::Analytics::IsInitialised());
  EXPECT_TRUE(_log.Contains(LogLevel::Info, "AnalyticsSdkInit: analytics SDK initialised"));
  EXPECT_TRUE(_log.Contains(LogLevel::Info, kRequested)) << "written when the request is made";

  int framesUntilLoaded = 0;
  // The limit of 50 frames ends the loop if the service does not load, and the ASSERT below then
  // reports it.
  while (!service.IsLoaded() && framesUntilLoaded < 50) {
    EXPECT_EQ(_social.Activations(), 0) << "not before the success";
    Step();
    ++framesUntilLoaded;
  }
  ASSERT_TRUE(service.IsLoaded());
  EXPECT_EQ(_log.Count(LogLevel::Error), 2u);
  EXPECT_TRUE(_log.Contains(LogLevel::Error, kFailed));
  EXPECT_EQ(_social.InitialiseRequests(), 3);
  EXPECT_EQ(_social.Activations(), 1);
  Step(5);
  EXPECT_EQ(_social.InitialiseRequests(), 3) << "no request once loaded";
  EXPECT_EQ(_social.Activations(), 1);
}

TEST_F(AnalyticsSdkInitTest, AnAlreadyInitialisedSocialLibraryMeansLoadedAtOnce) {
  _social.Initialise({});
  // The answer to the test's own request arrives in a later frame, so one is run before the
  // service starts.
  Step();
  ASSERT_TRUE(_social.IsInitialised());
  AnalyticsSdkInit& service = Start();
  EXPECT_TRUE(service.IsLoaded());
  EXPECT_EQ(_social.InitialiseRequests(), 1) << "only the test's own";
  EXPECT_FALSE(_log.Contains(LogLevel::Info, kRequested));
  EXPECT_TRUE(engine::Analytics::IsInitialised());
}

// A library that answers inside the request: asking again from the handler would recurse, and
// with a library that keeps failing it would never let the frame end.
TEST_F(AnalyticsSdkInitTest, ARetryIsNeverMadeFromInsideTheHandler) {
  _social.AnswerAtOnce(true);
  _social.FailInitialisations(100);
  AnalyticsSdkInit& service = Start();
  EXPECT_EQ(_social.InitialiseRequests(), 1) << "one request in the frame of the failure";
  EXPECT_FALSE(service.IsLoaded());
  // Request 1 was made in Start, so frame n brings the count to n + 1. The first 100 requests
  // fail, and request 101, made in frame 100, succeeds and loads the service at once.
  for (int frame = 1; frame <= 100; ++frame) {
    Step();
    ASSERT_EQ(_social.InitialiseRequests(), frame + 1) << "one request per frame";
  }
  EXPECT_TRUE(service.IsLoaded());
  EXPECT_EQ(_log.Count(LogLevel::Error), 100u);
  EXPECT_EQ(_social.Activations(), 1);
}

TEST_F(AnalyticsSdkInitTest, AnAnswerAfterTheServiceIsGoneIsIgnored) {
  AnalyticsSdkInit& service = Start();
  // The request is still unanswered when the node goes. The two frames after it let the answer
  // arrive, and it must cause neither an activation nor an error line.
  _world.DestroyImmediate(service.GetNode());
  Step(2);
  EXPECT_EQ(_social.Activations(), 0);
  EXPECT_EQ(_log.Count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace game
