// Finishes driven headless through the game's own scene on the "finish_line" fixture.
#include "game/finish/victory_zone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/physics3d/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/template.h"
#include "engine/sdk/analytics.h"
#include "finish_test_support.h"
#include "game/finish/multipliers_controller.h"
#include "game/flow/game_controller.h"
#include "game/machine/washing_machine_controller.h"
#include "game/ui/ui_controller.h"

namespace game::test {
namespace {

// The same colours as the hex strings that the palette tests write into the zone.
const engine::Color kRed{1, 0, 0, 1};
const engine::Color kGreen{0, 1, 0, 1};
const engine::Color kBlue{0, 0, 1, 1};

// The renderer sits on the cloth's first child, and material() is the renderer's own one, unlike
// sharedMaterial().
engine::Color ClothColor(const engine::Ref<engine::Node>& cloth) {
  return cloth->Child(0)->GetComponent<engine::MeshRenderer>()->material()->GetColor();
}

// A band counts as lit only with both the emission keyword on and a white emission colour; one
// without the other is dark.
bool Lit(const std::shared_ptr<engine::Material>& band) {
  return band->IsKeywordEnabled(engine::Material::kEmissionKeyword) &&
         band->GetColor(engine::Material::kEmissionColor) == engine::Color::White();
}

class VictoryZoneTest : public FinishTest {
 protected:
  const std::vector<std::shared_ptr<engine::Material>>& Bands() const {
    return FinishNode().GetComponent<MultipliersController>()->MultipliersMaterials();
  }
  // Writes the fields into the live zone of the current level, so it must follow OpenFinishLine,
  // which brings in a new one, and precede ReachFinish, which uses them.
  void SetZone(const std::string& json) {
    auto read = engine::ReadFieldsFromJson(json, Zone(), "zone");
    ASSERT_TRUE(read.ok()) << read.error();
  }
};

TEST_F(VictoryZoneTest, TheRewardPaysTheMultipleOfClothesAndGems) {
  struct Case {
    int storedBefore, clothes, gems;
    // achieved is clothes x multiplier, panel is (clothes + gems) x multiplier, and the balance is
    // the stored gems plus the panel. For 8 clothes and 3 gems at x2: 16, 22 and 97 + 22 = 119.
    int multiplier, achieved, balanceAfter, panel;
  };
  // maxClothes 24: 12 clothes are half of it (x3), 8 a third (x2).
  for (const Case& c : {Case{0, 12, 5, 3, 36, 51, 51}, Case{97, 8, 3, 2, 16, 119, 22}}) {
    SCOPED_TRACE(c.clothes);
    StoreProgress(1, c.storedBefore, 0);
    OpenFinishLine();
    Carry(c.clothes, c.gems);
    // The picked-up gems are already in the balance here, so the finish must add only the rest: in
    // the first case 46 of the 51.
    ASSERT_EQ(Progress().GemsCount(), c.storedBefore + c.gems);
    ReachFinish();
    EXPECT_EQ(Zone().Multiplier(), c.multiplier);
    EXPECT_EQ(Zone().AchievedGems(), c.achieved);
    EXPECT_EQ(Progress().GemsCount(), c.balanceAfter);
    RunToWin();
    EXPECT_EQ(Hud().Earned(), c.panel);
    // Paid once, on entering the zone: opening the panel must leave the balance as it was.
    EXPECT_EQ(Progress().GemsCount(), c.balanceAfter);
  }
}

TEST_F(VictoryZoneTest, TheLevelIsReportedBeforeItIsRaised) {
  StoreProgress(4, 0, 0);
  OpenFinishLine();
  // Drops the events sent while the level opened, leaving those of this attempt.
  engine::Analytics::ClearRecord();
  ReachFinish();
  EXPECT_FALSE(GameController::CanPlay);
  EXPECT_EQ(Progress().LevelNumber(), 5);
  // Both the log and the analytics event name level 4, although the stored number is already 5 by
  // now.
  EXPECT_TRUE(_log.Contains(engine::LogLevel::Info, "Win on level: 4"));
  std::vector<std::vector<std::string>> completed;
  for (const engine::AnalyticsEvent& event : engine::Analytics::Events()) {
    if (event.status == engine::ProgressionStatus::Complete) completed.push_back(event.levels);
  }
  EXPECT_EQ(completed, (std::vector<std::vector<std::string>>{{"level_4"}}));
}

TEST_F(VictoryZoneTest, WithoutClothesThePanelPaysTheGemsAlone) {
  OpenFinishLine();
  Carry(0, 2);
  ReachFinish();
  EXPECT_TRUE(Zone().CleanClothes().empty());
  // No clothes still give x1 and not x0, so the two gems are paid in full.
  EXPECT_EQ(Zone().Multiplier(), 1);
  RunToWin();
  EXPECT_EQ(Hud().Earned(), 2);
  EXPECT_EQ(Progress().GemsCount(), 2);
}

TEST_F(VictoryZoneTest, OnlyTheBandReachedFlashesTwiceAndIsLitWhenThePanelOpens) {
  struct Case {
    int clothes;
    int multiplier;
  };
  // Of 24 clothes, 1 stays at x1, 6 are a quarter and reach x2, and all 24 reach x5.
  for (const Case& c : {Case{1, 1}, Case{6, 2}, Case{24, 5}}) {
    SCOPED_TRACE(c.multiplier);
    OpenFinishLine();
    Carry(c.clothes, 0);
    ReachFinish();
    ASSERT_EQ(Zone().Multiplier(), c.multiplier);
    std::vector<int> flashes(Bands().size(), 0);
    std::vector<bool> wasLit(Bands().size(), false);
    bool litAtPanel = false;
    while (!Hud().WinScreenEnabled()) {
      Step();
      for (size_t band = 0; band < Bands().size(); ++band) {
        const bool lit = Lit(Bands()[band]);
        // Counts changes from dark to lit, so a flash lasting several frames counts once.
        if (lit && !wasLit[band]) ++flashes[band];
        wasLit[band] = lit;
      }
      // Sampled on the very frame the panel appears. x1 has no band of its own, so there
      // litAtPanel stays false.
      if (Hud().WinScreenEnabled() && c.multiplier >= 2)
        litAtPanel = Lit(Bands()[c.multiplier - 2]);
      ASSERT_LT(_world->GetTime().Elapsed(), 30.0f);
    }
    for (size_t band = 0; band < Bands().size(); ++band) {
      // Band 0 is x2, so x5 is band 3; for x1 the index would be -1, which matches none, and every
      // band must stay dark.
      const bool reached = static_cast<int>(band) == c.multiplier - 2;
      EXPECT_EQ(flashes[band], reached ? 2 : 0) << "band x" << band + 2;
    }
    EXPECT_EQ(litAtPanel, c.multiplier >= 2);
  }
}

TEST_F(VictoryZoneTest, PaletteColoursDoNotRepeatWithinACycle) {
  OpenFinishLine();
  SetZone(R"({"_colors": ["#FF0000FF", "#00FF00FF", "#0000FFFF"]})");
  // Seven clothes over three colours make two full cycles and the first cloth of a third.
  Carry(7, 0);
  ReachFinish();
  const auto& clothes = Zone().CleanClothes();
  ASSERT_EQ(clothes.size(), 7u);
  std::vector<engine::Color> colors;
  for (const auto& cloth : clothes) colors.push_back(ClothColor(cloth));
  // The colour standing last in the palette ends the first cycle, and every cycle after
  // ends on the colour that ended the one before.
  EXPECT_EQ(colors[2], kBlue);
  EXPECT_EQ(colors[5], kBlue);
  for (int cycle : {0, 3}) {
    std::set<std::vector<float>> seen;
    for (int i = cycle; i < cycle + 3; ++i) seen.insert({colors[i].r, colors[i].g, colors[i].b});
    EXPECT_EQ(seen.size(), 3u) << "cycle from " << cycle;
  }
  // Blue is kept for the end of the cycle, so the seventh cloth can only be red or green; which of
  // them is left open.
  EXPECT_TRUE(colors[6] == kRed || colors[6] == kGreen);
  // Each cloth's renderer has its own material: the template's shared one stays white.
  EXPECT_EQ(
      clothes[0]->Child(0)->GetComponent<engine::MeshRenderer>()->sharedMaterial()->GetColor(),
      engine::Color::White());
}

TEST_F(VictoryZoneTest, AOneColourPaletteColoursEveryCloth) {
  OpenFinishLine();
  SetZone(R"({"_colors": ["#00FF00FF"]})");
  Carry(4, 0);
  ReachFinish();
  for (const auto& cloth : Zone().CleanClothes()) {
    EXPECT_EQ(ClothColor(cloth), kGreen);
  }
}

TEST_F(VictoryZoneTest, AnEmptyPaletteGivesWhiteClothesAndOneWarning) {
  OpenFinishLine();
  SetZone(R"({"_colors": []})");
  Carry(3, 0);
  ReachFinish();
  ASSERT_EQ(Zone().CleanClothes().size(), 3u);
  for (const auto& cloth : Zone().CleanClothes()) {
    EXPECT_EQ(ClothColor(cloth), engine::Color::White());
  }
  // One warning for the whole finish, not one for each of the three clothes.
  EXPECT_EQ(LinesWith("has an empty palette"), 1u);
  EXPECT_TRUE(_log.ContainsSubstring(engine::LogLevel::Warning, "'Finish'"));
  RunToWin();
}

TEST_F(VictoryZoneTest, TheTopOfTheCurveRisesHalfAUnitPerCloth) {
  for (float drop : {0.2f, 0.0f}) {
    SCOPED_TRACE(drop);
    OpenFinishLine();
    SetZone(R"({"dropDuration": )" + std::to_string(drop) + "}");
    Carry(5, 0);
    // The points are noted before the finish, because each cloth thrown moves them.
    const engine::Vec3 top = Zone().CurvePoint(2)->Position();
    const engine::Vec3 middle = Zone().CurvePoint(1)->Position();
    const engine::Vec3 near = Zone().CurvePoint(0)->Position();
    ReachFinish();
    std::vector<float> risesPerFrame;
    float last = top.y;
    while (!Hud().WinScreenEnabled()) {
      Step();
      const float y = Zone().CurvePoint(2)->Position().y;
      // An exact comparison is enough: the point stands still between raises, so any difference is
      // a raise.
      if (y != last) risesPerFrame.push_back(y - last);
      last = y;
      ASSERT_LT(_world->GetTime().Elapsed(), 30.0f);
    }
    ASSERT_EQ(risesPerFrame.size(), 5u);  // one raise per cloth, never two in one frame
    for (float rise : risesPerFrame) {
      EXPECT_NEAR(rise, 0.5f, 1e-5f);
    }
    // The middle point rises as much as the top, 5 x 0.5 = 2.5, the near one only a tenth of that,
    // 0.25.
    EXPECT_NEAR(Zone().CurvePoint(1)->Position().y, middle.y + 2.5f, 1e-4f);
    EXPECT_NEAR(Zone().CurvePoint(0)->Position().y, near.y + 0.25f, 1e-4f);
    // By the time the panel opens each cloth must be active and at full size, even with no drop
    // time.
    for (const auto& cloth : Zone().CleanClothes()) {
      EXPECT_TRUE(cloth->ActiveSelf());
      EXPECT_NEAR(cloth->LocalScale().x, 1.0f, 1e-4f);
    }
  }
}

TEST_F(VictoryZoneTest, WithNoDropTimeTheClothesLeaveOnePerFrame) {
  OpenFinishLine();
  SetZone(R"({"dropDuration": 0})");
  Carry(4, 0);
  ReachFinish();
  std::vector<int> risingFrames;
  float last = Zone().CurvePoint(2)->Position().y;
  for (int frame = 0; !Hud().WinScreenEnabled(); ++frame) {
    Step();
    const float y = Zone().CurvePoint(2)->Position().y;
    if (y != last) risingFrames.push_back(frame);
    last = y;
    ASSERT_LT(frame, 1800);
  }
  ASSERT_EQ(risingFrames.size(), 4u);
  // Four raises in four different frames with 3 between first and last leave no gap: the frames
  // are consecutive.
  EXPECT_EQ(risingFrames.back() - risingFrames.front(), 3) << "one cloth per frame";
}

TEST_F(VictoryZoneTest, OnlyTheFirstEntryOfThePlayerFinishes) {
  OpenFinishLine();
  engine::Node& stray = _world->CreateNode("StrayCloth");
  auto& strayCollider = stray.AddComponent<engine::BoxCollider>();
  engine::Node& second = _world->CreateNode("SecondBody");
  second.SetTag("Player");
  auto& secondCollider = second.AddComponent<engine::BoxCollider>();
  Step();

  // Starts the level directly instead of through ReachFinish, so that the stray collider can be
  // tried before the machine arrives.
  StartLevel();
  Zone().OnTriggerEnter(strayCollider);  // a thrown-out cloth or a prop is no finish
  EXPECT_FALSE(Zone().Finished());
  EXPECT_TRUE(GameController::CanPlay);
  EXPECT_EQ(Progress().LevelNumber(), 1);

  for (int frame = 0; frame < 180 && !Zone().Finished(); ++frame) Step();
  ASSERT_TRUE(Zone().Finished());
  // This body does carry the Player tag, so the tag check alone would let it in; it is the
  // finished state that has to turn it away.
  Zone().OnTriggerEnter(secondCollider);  // the machine's second collider, or a later entry
  Zone().OnTriggerEnter(strayCollider);
  RunToWin();
  // A second finish would log another win and raise the number to 3.
  EXPECT_EQ(LinesWith("Win on level"), 1u);
  EXPECT_EQ(Progress().LevelNumber(), 2);
}

TEST_F(VictoryZoneTest, AMachineThatLostOnTheWayInFinishesNothing) {
  OpenFinishLine();
  Carry(4, 1);
  StartLevel();
  Game().Lose();  // emptied by a saw in mid-air: the machine flies on into the finish area
  // Two seconds give the machine time to fly in; the zone must ignore it because play is already
  // over.
  StepSeconds(2.0f);
  EXPECT_FALSE(Zone().Finished());
  EXPECT_EQ(Progress().LevelNumber(), 1);
  EXPECT_EQ(LinesWith("Win on level"), 0u);
  EXPECT_TRUE(Hud().LoseScreenEnabled());
  EXPECT_FALSE(Hud().WinScreenEnabled());
}

TEST_F(VictoryZoneTest, TooFewBandsSkipTheFlashWithOneWarningAndTheLevelStillEnds) {
  OpenFinishLine({"finish_one_band"});
  Carry(24, 1);
  ReachFinish();
  // x5 needs band 3, but this level has only band 0. The missing band costs the flash alone: the
  // panel still opens and pays (24 + 1) x 5 = 125.
  ASSERT_EQ(Zone().Multiplier(), 5);
  ASSERT_EQ(Bands().size(), 1u);
  RunToWin();
  EXPECT_FALSE(Lit(Bands()[0]));
  EXPECT_EQ(LinesWith("has no band for x5"), 1u);
  EXPECT_EQ(Hud().Earned(), 5 * 25);
}

TEST_F(VictoryZoneTest, ResetZonePutsTheCurveBackAndRemovesTheClothes) {
  OpenFinishLine();
  Carry(3, 0);
  // Three clothes lift this point by 1.5, which the reset has to take back in full.
  const engine::Vec3 top = Zone().CurvePoint(2)->Position();
  ReachFinish();
  RunToWin();
  Zone().ResetZone();
  // The children are counted a step after the reset, not in the same frame.
  Step();
  EXPECT_TRUE(Zone().CleanClothes().empty());
  EXPECT_EQ(FinishNode().Find("CleanClothes")->ChildCount(), 0u);
  EXPECT_NEAR(Zone().CurvePoint(2)->Position().y, top.y, 1e-5f);
}

}  // namespace
}  // namespace game::test
