// Event<Args...>: order, firing over a snapshot, and which subscriber Remove takes away.

#include "engine/core/event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

using Lines = std::vector<std::string>;

Lines* gHeard = nullptr;  // where the free functions below report

void Rinse(int load) {
  gHeard->push_back("rinse " + std::to_string(load));
}
void Spin(int load) {
  gHeard->push_back("spin " + std::to_string(load));
}

class Listener {
 public:
  explicit Listener(std::string name) : _name(std::move(name)) {}
  void OnWash(int load) { gHeard->push_back(_name + " washes " + std::to_string(load)); }
  void OnDry(int load) { gHeard->push_back(_name + " dries " + std::to_string(load)); }

 private:
  std::string _name;
};

class EventTest : public ::testing::Test {
 protected:
  EventTest() { gHeard = &heard; }
  ~EventTest() override { gHeard = nullptr; }

  Lines Fire(int load) {
    heard.clear();
    event.Fire(load);
    return heard;
  }

  Lines heard;
  Event<int> event;
};

TEST_F(EventTest, SubscribersRunInSubscriptionOrder) {
  Listener cat("cat");
  event.Add(&Spin);
  event.Add([this](int load) { heard.push_back("lambda " + std::to_string(load)); });
  event.Add(&cat, &Listener::OnWash);
  event.Add(Rinse);
  EXPECT_EQ(Fire(3), (Lines{"spin 3", "lambda 3", "cat washes 3", "rinse 3"}));
  EXPECT_EQ(event.Count(), 4u);
}

TEST_F(EventTest, EventWithoutSubscribersDoesNothing) {
  EXPECT_TRUE(event.Empty());
  EXPECT_TRUE(Fire(1).empty());
  event.Add(&Spin);
  event.Remove(&Spin);
  EXPECT_TRUE(event.Empty());
  EXPECT_TRUE(Fire(1).empty());
  event.Add(&Spin);
  event.Clear();
  EXPECT_TRUE(Fire(1).empty());
}

TEST_F(EventTest, CapturelessLambdaIsAPlainHandler) {
  static int lastLoad = 0;
  Subscription subscription = event.Add([](int load) { lastLoad = load; });
  event(7);
  EXPECT_EQ(lastLoad, 7);
  EXPECT_TRUE(event.Remove(subscription));
  EXPECT_TRUE(event.Empty());
}

TEST_F(EventTest, HandlerAddedDuringAFiringRunsFromTheNextFiring) {
  bool added = false;
  event.Add([&](int) {
    heard.push_back("first");
    if (!added) {
      added = true;
      event.Add([&](int) { heard.push_back("late"); });
    }
  });
  EXPECT_EQ(Fire(1), (Lines{"first"}));
  EXPECT_EQ(Fire(1), (Lines{"first", "late"}));
}

TEST_F(EventTest, HandlerRemovedDuringAFiringStillRunsInThatFiring) {
  Subscription second;
  event.Add([&](int) {
    heard.push_back("first");
    event.Remove(second);
  });
  second = event.Add([&](int) { heard.push_back("second"); });
  EXPECT_EQ(Fire(1), (Lines{"first", "second"}));
  EXPECT_EQ(Fire(1), (Lines{"first"}));
}

TEST_F(EventTest, HandlerCanRemoveItselfOrClearTheEventMidFiring) {
  Subscription self;
  self = event.Add([&](int) {
    heard.push_back("once");
    event.Remove(self);
  });
  event.Add([&](int) {
    heard.push_back("clearer");
    event.Clear();
  });
  event.Add([&](int) { heard.push_back("last"); });
  EXPECT_EQ(Fire(1), (Lines{"once", "clearer", "last"}));
  EXPECT_TRUE(Fire(1).empty());
}

TEST_F(EventTest, RemovingAFreeFunctionTakesItsMostRecentSubscription) {
  Subscription firstSpin = event.Add(&Spin);
  event.Add([this](int) { heard.push_back("between"); });
  event.Add(&Spin);
  event.Add(&Rinse);
  EXPECT_TRUE(event.Remove(&Spin));
  EXPECT_EQ(Fire(2), (Lines{"spin 2", "between", "rinse 2"}));
  EXPECT_TRUE(event.Remove(firstSpin)) << "the first one is still there";
  EXPECT_FALSE(event.Remove(&Spin));
  EXPECT_EQ(Fire(2), (Lines{"between", "rinse 2"}));
}

TEST_F(EventTest, RemovingAMemberTakesTheSameObjectAndMethodOnly) {
  Listener cat("cat");
  Listener dog("dog");
  event.Add(&cat, &Listener::OnWash);
  event.Add(&dog, &Listener::OnWash);
  event.Add(&cat, &Listener::OnDry);
  event.Add(&cat, &Listener::OnWash);
  EXPECT_TRUE(event.Remove(&cat, &Listener::OnWash));
  EXPECT_EQ(Fire(1), (Lines{"cat washes 1", "dog washes 1", "cat dries 1"}));
  EXPECT_TRUE(event.Remove(&cat, &Listener::OnWash));
  EXPECT_FALSE(event.Remove(&cat, &Listener::OnWash));
  EXPECT_EQ(Fire(1), (Lines{"dog washes 1", "cat dries 1"}));
}

TEST_F(EventTest, RemovingBySubscriptionTakesExactlyThatOne) {
  Subscription a = event.Add(&Spin);
  Subscription b = event.Add(&Spin);
  EXPECT_NE(a, b);
  EXPECT_TRUE(event.Remove(a));
  EXPECT_FALSE(event.Remove(a));
  EXPECT_EQ(Fire(4), (Lines{"spin 4"}));
  EXPECT_TRUE(event.Remove(b));
  EXPECT_FALSE(event.Remove(Subscription{}));
}

TEST_F(EventTest, LambdasAreNotRemovedByFunctionOrMember) {
  Listener cat("cat");
  event.Add([this](int) { heard.push_back("lambda"); });
  EXPECT_FALSE(event.Remove(&Spin));
  EXPECT_FALSE(event.Remove(&cat, &Listener::OnWash));
  EXPECT_EQ(Fire(1), (Lines{"lambda"}));
}

TEST(EventArgumentsTest, EventsCarrySeveralArgumentsAndReferences) {
  Event<const std::string&, int&> event;
  event.Add([](const std::string& name, int& total) { total += static_cast<int>(name.size()); });
  event.Add([](const std::string&, int& total) { total *= 2; });
  int total = 1;
  event.Fire("sock", total);
  EXPECT_EQ(total, 10);
}

}  // namespace
}  // namespace engine
