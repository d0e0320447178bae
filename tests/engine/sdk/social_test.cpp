// The social library: initialisation answered on a later frame once per request, the failure
// hook, a library that answers at once, and app activations.

#include "engine/sdk/social.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/log.h"
#include "engine/sdk/analytics.h"
#include "engine/sdk/outbox.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

// The outbox path is shared by the whole process, so it is pointed into the temporary folder for
// each test and cleared afterwards. The destructor's body runs before the members go, so the path
// is cleared while _folder still exists.
class SocialTest : public ::testing::Test {
 protected:
  SocialTest() { Analytics::SetOutboxPath(_folder / "outbox.jsonl"); }
  ~SocialTest() override { Analytics::SetOutboxPath({}); }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) _world.Step(1.0f / 60.0f);
  }

  test::TempFolder _folder;
  LogCapture _log;
  World _world;
  // Must stay below _world: members are initialised in order of declaration, and this one is
  // looked up from the world.
  Social& _social = Social::Of(_world);
};

TEST_F(SocialTest, InitialisationIsAnsweredOnceOnTheNextFrame) {
  std::vector<int64_t> answeredIn;
  _social.Initialise([&] {
    EXPECT_TRUE(_social.IsInitialised());
    answeredIn.push_back(_world.GetTime().FrameCount());
  });
  EXPECT_FALSE(_social.IsInitialised());
  EXPECT_TRUE(answeredIn.empty()) << "never inside the request";
  Step(3);
  // One entry, from frame 1: the request was answered by the first step, and the two further steps
  // did not answer it again.
  EXPECT_EQ(answeredIn, std::vector<int64_t>{1});
  EXPECT_EQ(_social.InitialiseRequests(), 1);
}

TEST_F(SocialTest, FailuresComeFirstAndARequestMadeInAHandlerWaitsForALaterFrame) {
  _social.FailInitialisations(2);
  std::vector<std::pair<int64_t, bool>> answers;
  // A named std::function, because a lambda cannot refer to itself. It is captured by reference
  // and so has to outlive the steps.
  std::function<void()> handler = [&] {
    answers.emplace_back(_world.GetTime().FrameCount(), _social.IsInitialised());
    if (!_social.IsInitialised()) _social.Initialise(handler);
  };
  _social.Initialise(handler);
  Step(5);
  EXPECT_EQ(answers, (std::vector<std::pair<int64_t, bool>>{{1, false}, {2, false}, {3, true}}));
  EXPECT_EQ(_social.InitialiseRequests(), 3);
}

TEST_F(SocialTest, AnsweringAtOnceRunsTheHandlerInsideTheRequest) {
  _social.AnswerAtOnce(true);
  int answers = 0;
  _social.Initialise([&] { ++answers; });
  EXPECT_EQ(answers, 1);
  EXPECT_TRUE(_social.IsInitialised());
}

TEST_F(SocialTest, AppActivationsCountOnlyOnceInitialised) {
  // Too early: this logs a warning and is not counted. The single record found at the end shows
  // that it wrote nothing to the outbox either.
  _social.ActivateApp();
  EXPECT_EQ(_social.Activations(), 0);
  EXPECT_EQ(_log.Count(LogLevel::Warning), 1u);
  _social.Initialise({});
  Step();
  _social.ActivateApp();
  EXPECT_EQ(_social.Activations(), 1);
  Outbox::Contents contents = Outbox::Read(_folder / "outbox.jsonl");
  ASSERT_EQ(contents.records.size(), 1u);
  EXPECT_EQ(contents.records[0]["kind"], "app_activated");
}

TEST_F(SocialTest, EachWorldHasItsOwnLibrary) {
  _social.Initialise({});
  Step();
  World other;
  EXPECT_TRUE(Social::Of(_world).IsInitialised());
  EXPECT_FALSE(Social::Of(other).IsInitialised());
}

}  // namespace
}  // namespace engine
