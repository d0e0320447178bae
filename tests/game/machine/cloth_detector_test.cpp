// The vacuum: what it swallows, in which order, and how clothes are thrown out again.
#include "game/machine/cloth_detector.h"

#include "engine/core/node.h"
#include "engine/physics3d/collider.h"
#include "engine/physics3d/rigidbody.h"
#include "game/flow/game_controller.h"
#include "game/machine/props.h"
#include "game/machine/washing_machine_controller.h"
#include "game/ui/ui_controller.h"
#include "tests/game/support/game_test.h"

namespace game::test {
namespace {

// Checks what the machine's vacuum swallows and how held clothes leave it. Clothes in reach are
// taken as soon as the level opens, without a start, and join the end of a list that drops take
// from, so the newest goes first. A drop throws one cloth at once and the rest at intervals over
// later frames, and the attempt is lost if the list runs empty before the demand is met. Tests
// therefore step by set times and compare the held names, the HUD count and the log.
class ClothDetectorTest : public GameTest {
 protected:
  std::vector<std::string> HeldNames() const {
    std::vector<std::string> names;
    // A held Ref whose node was destroyed shows as "gone", so a stale entry fails the comparison
    // instead of being dereferenced.
    for (const auto& cloth : Vacuum().Clothes()) names.push_back(cloth ? cloth->Name() : "gone");
    return names;
  }
};

TEST_F(ClothDetectorTest, ClothesInReachAreSwallowedBeforeTheStartOldestFirst) {
  OpenGame({"wardrobe"});
  EXPECT_EQ(HeldNames(), (std::vector<std::string>{"C1", "C2", "C3", "C4", "C5"}));
  EXPECT_EQ(Hud().ClothCollected(), 5);
  EXPECT_FALSE(GameController::CanPlay);
  StepSeconds(0.8f);  // at the end of its path a cloth is hidden but still held
  EXPECT_FALSE(Vacuum().Clothes().back()->ActiveSelf());
  EXPECT_EQ(Vacuum().Clothes().back()->Parent(), Machine().Follower());
}

// An obstacle ends the intake for its frame: "First" and the books are taken, and "Second" has to
// wait for the next one. Swallowing switches the collider off, so the colliders show what was
// taken.
TEST_F(ClothDetectorTest, AFrameFindingClothObstacleClothTakesTheFirstTwoOnly) {
  OpenGame({"rummage"});
  engine::Node& books = *Machine().Follower()->Find("Books");
  EXPECT_EQ(HeldNames(), std::vector<std::string>{"First"});
  EXPECT_FALSE(books.GetComponent<engine::Collider>()->Enabled());
  EXPECT_TRUE(LevelNode("More/Second").GetComponent<engine::Collider>()->Enabled());
  Step();
  EXPECT_EQ(HeldNames(), (std::vector<std::string>{"First", "Second"}));
}

TEST_F(ClothDetectorTest, ASwallowedPropIsThrownOutAndCostsItsDamage) {
  OpenGame({"rummage"});
  engine::Ref<engine::Node> books = *Machine().Follower()->Find("Books");
  StepSeconds(1.2f);
  EXPECT_EQ(books->GetComponent<engine::Rigidbody>(), nullptr);
  StepSeconds(0.1f);  // 1.25 s: thrown out
  ASSERT_NE(books->GetComponent<engine::Rigidbody>(), nullptr);
  EXPECT_EQ(books->Parent(), Machine().Follower());
  EXPECT_EQ(Vacuum().Clothes().size(), 2u);
  StepSeconds(0.15f);  // 1.35 s: one cloth demanded
  // The damage takes the newest cloth, so "Second" goes and "First" stays.
  EXPECT_EQ(HeldNames(), std::vector<std::string>{"First"});
  EXPECT_EQ(Hud().ClothCollected(), 1);
}

TEST_F(ClothDetectorTest, DropTakesTheNewestClothesOneTenthOfASecondApart) {
  OpenGame({"wardrobe"});
  Vacuum().DropClothes(3);
  EXPECT_EQ(Vacuum().Clothes().size(), 4u);  // the first at once
  // Six frames of 1/60 second make one interval of 0.1 seconds, so the count goes from 5 to 4, 3
  // and 2.
  Step(6);
  EXPECT_EQ(Vacuum().Clothes().size(), 3u);
  Step(6);
  EXPECT_EQ(HeldNames(), (std::vector<std::string>{"C1", "C2"}));
  StepSeconds(0.5f);
  EXPECT_EQ(Vacuum().Clothes().size(), 2u);
  EXPECT_EQ(LinesWith("Lose on level"), 0u);
  EXPECT_EQ(Hud().ClothCollected(), 2);

  Vacuum().DropClothes(3);  // two held: both go, then the attempt is lost
  // The two clothes go at 0 and 0.1 seconds; the third demand, at 0.2 seconds, finds nothing and
  // loses.
  StepSeconds(0.3f);
  EXPECT_TRUE(Vacuum().Clothes().empty());
  EXPECT_EQ(LinesWith("Lose on level"), 1u);
  EXPECT_EQ(Hud().ClothCollected(), 0);
}

TEST_F(ClothDetectorTest, DroppingNothingDoesNothing) {
  OpenGame({"wardrobe"});
  // A demand of zero must also skip the cloth that a drop otherwise throws at once.
  Vacuum().DropClothes(0);
  StepSeconds(0.3f);
  EXPECT_EQ(Vacuum().Clothes().size(), 5u);
}

TEST_F(ClothDetectorTest, TwoDropsRunningDryLoseTheAttemptOnce) {
  OpenGame({"wardrobe"});
  StartLevel();
  // Together the drops demand 8 of 5 clothes. The calls leave 3, the next interval leaves 1, and
  // at 0.2 seconds one drop gets the last cloth while the other finds none.
  Vacuum().DropClothes(4);
  Vacuum().DropClothes(4);
  StepSeconds(1.0f);
  EXPECT_EQ(LinesWith("Lose on level"), 1u);
  EXPECT_TRUE(Hud().LoseScreenEnabled());
}

TEST_F(ClothDetectorTest, AThrownClothIsShownShrinksAndIsGoneThreeSecondsLater) {
  OpenGame({"wardrobe"});
  StepSeconds(1.0f);  // every cloth hidden in the drum
  engine::Ref<engine::Node> cloth = Vacuum().Clothes().back();
  Vacuum().DropClothes(1);
  EXPECT_TRUE(cloth->ActiveSelf());
  EXPECT_FLOAT_EQ(cloth->LocalScale().x, 0.85f);
  EXPECT_NE(cloth->GetComponent<engine::Rigidbody>(), nullptr);
  // For about a second the thrown cloth shrinks while still attached to the machine, then it is
  // released. Its three seconds run from that release, so it still exists at 3.9 seconds and is
  // gone by 4.2.
  StepSeconds(0.9f);
  EXPECT_EQ(cloth->Parent(), Machine().Follower());
  StepSeconds(0.2f);
  EXPECT_EQ(cloth->Parent(), nullptr);
  EXPECT_NEAR(cloth->LocalScale().x, 0.25f, 1e-4f);
  StepSeconds(2.8f);
  EXPECT_TRUE(cloth);
  StepSeconds(0.3f);
  EXPECT_FALSE(cloth);
}

TEST_F(ClothDetectorTest, ResetDestroysEveryHeldCloth) {
  OpenGame({"wardrobe"});
  // The Refs are copied because the reset empties the detector's own list.
  std::vector<engine::Ref<engine::Node>> held = Vacuum().Clothes();
  Vacuum().ResetDetector();
  EXPECT_TRUE(Vacuum().Clothes().empty());
  Step();
  for (const auto& cloth : held) EXPECT_FALSE(cloth);
}

TEST_F(ClothDetectorTest, ARestartGivesTheNewMachineItsOwnEmptyVacuum) {
  OpenGame({"wardrobe"});
  StartLevel();
  engine::Ref<ClothDetector> old = &Vacuum();
  Vacuum().DropClothes(2);
  Game().Restart();
  // The addresses are compared before the step that destroys the old detector.
  EXPECT_NE(&Vacuum(), old.Get());
  Step();
  EXPECT_FALSE(old);
  // The fresh level's clothes are in reach of the fresh machine again.
  EXPECT_EQ(Vacuum().Clothes().size(), 5u);
  StepSeconds(0.5f);
  EXPECT_EQ(Vacuum().Clothes().size(), 5u);  // the old drop died with its machine
}

TEST_F(ClothDetectorTest, APropTakenInGoesWithTheAttemptAtARestart) {
  // On its way in, turning back in the drum, thrown out: at each moment a restart leaves
  // nothing of it under the follower (which outlives the machine) or anywhere else.
  OpenGame({"lone_books"});
  StartLevel();
  for (const float at : {0.3f, 0.9f, 1.4f, 0.3f}) {
    Game().Restart();  // the start screen's fresh machine swallows the fresh books at once
    Step();
    engine::Ref<engine::Node> books = Machine().Follower()->Find("Books");
    ASSERT_TRUE(books) << at;
    Game().StartLevel();
    StepSeconds(at);
    Game().Restart();
    Step();
    EXPECT_FALSE(books) << "taken in " << at << " s before the restart";
    size_t copies = 0;
    for (engine::Node* root : _world->Roots()) {
      copies += root->GetComponentsInChildren<Books>(true).size();
    }
    EXPECT_EQ(copies, 1u) << "only the fresh level's, after a restart " << at << " s in";
  }
}

TEST_F(ClothDetectorTest, APropWhoseVacuumIsGoneIsNotLeftInTheDrum) {
  for (const float at : {0.3f, 0.9f}) {
    NewWorld();
    OpenGame({"lone_books"});
    engine::Ref<engine::Node> books = Machine().Follower()->Find("Books");
    ASSERT_TRUE(books);
    StepSeconds(at);
    Machine().ResetWashingMachineState(Game().MachineStartPos());  // no reset of the vacuum
    StepSeconds(1.0f);
    EXPECT_FALSE(books) << "taken in " << at << " s before its machine went";
  }
}

}  // namespace
}  // namespace game::test
