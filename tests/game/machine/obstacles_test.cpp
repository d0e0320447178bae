// Saws, spikes, the kill volume and the props' own reactions.
#include "game/machine/obstacles.h"

#include "engine/core/node.h"
#include "engine/fx/animator.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/physics3d/collider.h"
#include "engine/physics3d/collision.h"
#include "engine/physics3d/joint.h"
#include "engine/physics3d/rigidbody.h"
#include "game/flow/game_controller.h"
#include "game/machine/cloth_detector.h"
#include "game/machine/props.h"
#include "game/machine/washing_machine_controller.h"
#include "game/ui/ui_controller.h"
#include "tests/game/support/game_test.h"

namespace game::test {
namespace {

// Checks what hurts the machine or ends an attempt, and how swallowed props behave once they
// react. Some tests let the physics bring about the contact, while others hand an obstacle a
// made-up touch or call React directly to fix the moment it happens. Throwing back is seen in the
// body's velocity and in CanMove, and losing in the log. Most effects are delayed, so the tests
// step to just before and just after the expected time, and CanPlay decides whether a saw or
// spikes may demand clothes.
class ObstaclesTest : public GameTest {
 protected:
  // What the physics tells an obstacle when the machine's "Player" collider touches it.
  engine::Collision TouchByMachine() const {
    engine::Node& player = *Machine().machine->Find("Player");
    engine::Collision touch;
    // Only the collider and the rigidbody are filled in; the other fields of the collision keep
    // their defaults.
    touch.collider = player.GetComponent<engine::Collider>();
    touch.rigidbody = player.GetComponent<engine::Rigidbody>();
    return touch;
  }
};

TEST_F(ObstaclesTest, ASawTakingMoreClothesThanHeldThrowsBackAndLoses) {
  OpenGame({"saw_ahead"});
  ASSERT_EQ(Vacuum().Clothes().size(), 1u);
  StartLevel();
  bool thrownBack = false;
  // The loop ends in the frame the machine is locked, so the throw's velocity is read before later
  // frames change it.
  for (int frame = 0; frame < 60 && !thrownBack; ++frame) {
    Step();
    thrownBack = !Machine().CanMove();
  }
  ASSERT_TRUE(thrownBack);
  EXPECT_FLOAT_EQ(Body().Velocity().x, -10.0f);
  EXPECT_FLOAT_EQ(Body().Velocity().y, 7.0f);
  EXPECT_TRUE(Vacuum().Clothes().empty());
  // The saw demands two clothes and one is held. The first goes at once, and the second demand,
  // 0.1 seconds later, finds nothing and loses.
  StepSeconds(0.15f);
  EXPECT_EQ(LinesWith("Lose on level"), 1u);
}

TEST_F(ObstaclesTest, TouchedAgainDuringTheLockASawThrowsAndTakesAgain) {
  OpenGame({"wardrobe"});
  StartLevel();
  auto& saw = *LevelNode("Saw/Moving").GetComponent<CircularSaw>();
  saw.OnCollisionEnter(TouchByMachine());
  // Long enough for both clothes of the first touch to go, 5 to 3, yet short enough for the lock
  // to be still on.
  StepSeconds(0.3f);
  EXPECT_EQ(Vacuum().Clothes().size(), 3u);
  ASSERT_FALSE(Machine().CanMove());
  // Clearing the velocity proves that the values below come from the second touch and not from the
  // first.
  Body().SetVelocity({0.0f, 0.0f});
  saw.OnCollisionEnter(TouchByMachine());
  EXPECT_FLOAT_EQ(Body().Velocity().x, -10.0f);
  EXPECT_FLOAT_EQ(Body().Velocity().y, 7.0f);
  StepSeconds(0.3f);
  EXPECT_EQ(Vacuum().Clothes().size(), 1u);
}

TEST_F(ObstaclesTest, AfterTheAttemptASawStillThrowsButTakesNothing) {
  OpenGame({"props"});
  auto& spikes = *LevelNode("Spikes").GetComponent<Spikes>();
  // The level was never started, so CanPlay is off. The machine holds nothing here, which means
  // that any demand for clothes would show up as a loss.
  spikes.OnCollisionEnter(TouchByMachine());
  EXPECT_FLOAT_EQ(Body().Velocity().y, 20.0f);
  EXPECT_FALSE(Machine().CanMove());
  StepSeconds(0.3f);
  EXPECT_EQ(LinesWith("Lose on level"), 0u);  // CanPlay is off: no clothes demanded
}

TEST_F(ObstaclesTest, TheKillVolumeLosesWithTheMachineAndSwitchesOffAnythingElse) {
  OpenGame({"props"});
  StartLevel();
  engine::Node& junk = _world->CreateNode("Junk");
  junk.SetPosition({5.0f, -20.0f, 0.0f});
  // The junk gets a body and a collider so that the physics can report it to the kill volume just
  // as it does the machine.
  junk.AddComponent<engine::Rigidbody>();
  junk.AddComponent<engine::SphereCollider>();
  Machine().machine->SetPosition({0.0f, -20.0f, 0.0f});
  Step(2);
  EXPECT_FALSE(junk.ActiveSelf());
  EXPECT_EQ(LinesWith("Lose on level"), 1u);
  EXPECT_TRUE(Hud().LoseScreenEnabled());
}

TEST_F(ObstaclesTest, TheKillVolumeAfterADropAlreadyLostLosesNoMore) {
  OpenGame({"props"});
  StartLevel();
  Vacuum().DropClothes(1);  // nothing held: lost at once
  // Moving the machine into the volume after the loss gives the volume its chance to log a second
  // one.
  Machine().machine->SetPosition({0.0f, -20.0f, 0.0f});
  Step(3);
  EXPECT_EQ(LinesWith("Lose on level"), 1u);
}

TEST_F(ObstaclesTest, ADropRunningDryAfterTheFinishWasEnteredLosesNothing) {
  OpenGame({"props"});
  StartLevel();
  GameController::CanPlay = false;  // what the finish does as the machine enters it
  Vacuum().DropClothes(2);
  StepSeconds(0.3f);
  EXPECT_EQ(LinesWith("Lose on level"), 0u);
  EXPECT_FALSE(Hud().LoseScreenEnabled());
}

TEST_F(ObstaclesTest, APropsDelayedDropRunningDryInTheFinishLosesNothing) {
  OpenGame({"lone_books"});  // the books are swallowed at once; the machine holds nothing
  StartLevel();
  // Five frames are about 0.08 seconds, well before the books' cost falls due at 1.35 seconds.
  Step(5);
  GameController::CanPlay = false;  // the machine enters the finish before the books cost
  // This runs past the 1.35 seconds, so the demand is made with nothing held while CanPlay is off.
  StepSeconds(1.5f);
  EXPECT_EQ(LinesWith("Lose on level"), 0u);
  EXPECT_FALSE(Hud().LoseScreenEnabled());
}

TEST_F(ObstaclesTest, BooksHoldTogetherTwoSecondsThenFallApartAndGoAtTwelve) {
  OpenGame({"props"});
  // Held as a Ref, the node can still be asked about after it has been destroyed.
  engine::Ref<engine::Node> books = LevelNode("Books");
  books->GetComponent<Books>()->React();
  auto stack = books->GetComponentsInChildren<engine::Rigidbody>();
  ASSERT_EQ(stack.size(), 3u);
  // All times count from React: the books are still kinematic at 1.9 seconds and free at 2.1, then
  // still there at 11.9 and gone by 12.2.
  StepSeconds(1.9f);
  for (auto* book : stack) EXPECT_TRUE(book->IsKinematic());
  StepSeconds(0.2f);
  for (auto* book : stack) {
    EXPECT_FALSE(book->IsKinematic());
    EXPECT_TRUE(book->UseGravity());
  }
  StepSeconds(9.8f);
  EXPECT_TRUE(books);
  StepSeconds(0.3f);
  EXPECT_FALSE(books);
}

TEST_F(ObstaclesTest, ACatStopsAnimatingGoesLimpAfterItsDelayAndIsGoneAtTen) {
  OpenGame({"props"});
  engine::Ref<engine::Node> cat = LevelNode("Cat");
  auto* ragDoll = cat->GetComponent<RagDollMode>();
  auto bones = cat->Find("Bones")->GetComponentsInChildren<engine::Rigidbody>();
  ASSERT_FALSE(bones.empty());
  for (auto* bone : bones) EXPECT_TRUE(bone->IsKinematic());  // stiff from the start
  cat->GetComponent<Cat>()->React();
  EXPECT_FALSE(cat->Find("Bones")->GetComponent<engine::Animator>()->Enabled());
  // The delay is bracketed at 1.9 and 2.1 seconds. The later steps add up to 9.9 seconds, when the
  // cat still exists, and 10.2, when it is gone.
  StepSeconds(1.9f);
  EXPECT_FALSE(ragDoll->IsOn());
  StepSeconds(0.2f);
  EXPECT_TRUE(ragDoll->IsOn());
  for (auto* bone : bones) EXPECT_FALSE(bone->IsKinematic());
  StepSeconds(1.0f);  // limp, yet held together at the neck and the tail
  auto joints = cat->GetComponentsInChildren<engine::Joint>();
  ASSERT_EQ(joints.size(), 2u);
  for (auto* joint : joints) EXPECT_TRUE(joint->IsHolding());
  const engine::Vec3 torso = cat->Find("Bones/Torso")->Position();
  // A head close to the torso after a second of falling shows that the joints really hold the
  // parts together and do not merely report it.
  EXPECT_LT(glm::length(cat->Find("Bones/Head")->Position() - torso), 0.8f);
  StepSeconds(6.8f);
  EXPECT_TRUE(cat);
  StepSeconds(0.3f);
  EXPECT_FALSE(cat);
}

TEST_F(ObstaclesTest, ALampIsGoneFiveSecondsAfterItsReaction) {
  OpenGame({"props"});
  engine::Ref<engine::Node> lamp = LevelNode("Lamp");
  lamp->GetComponent<Lamp>()->React();
  // The two checks fall at 4.9 and 5.1 seconds after React, on either side of the five.
  StepSeconds(4.9f);
  EXPECT_TRUE(lamp);
  StepSeconds(0.2f);
  EXPECT_FALSE(lamp);
}

}  // namespace
}  // namespace game::test
