// The same taps on the same level give the same attempt, bit for bit.
#include <cstring>
#include <vector>

#include "engine/physics2d/rigidbody2d.h"
#include "game/flow/game_controller.h"
#include "game/machine/cloth_detector.h"
#include "game/machine/washing_machine_controller.h"
#include "game/ui/ui_controller.h"
#include "tests/game/support/game_test.h"

namespace game::test {
namespace {

// One run: the machine's position and rotation after every step, and how the attempt stood at the
// end.
struct Attempt {
  std::vector<engine::Vec2> positions;
  std::vector<float> rotations;
  bool won = false;
  bool lost = false;
  int clothes = 0;
  int gems = 0;
};

class DeterminismTest : public GameTest {
 protected:
  // Each run gets a new world, so nothing left by the first can steer the second.
  Attempt Play(const std::vector<std::string>& levels) {
    NewWorld();
    OpenGame(levels);
    StartLevel();
    Attempt run;
    // Twenty seconds at 60 steps a second, with a tap every 48 frames: 1200 / 48 = 25 taps. Each
    // is queued before the step that is to read it.
    for (int frame = 1; frame <= 60 * 20; ++frame) {
      if (frame % 48 == 0) SpaceNextFrame();
      Step();
      run.positions.push_back(Body().Position());
      run.rotations.push_back(Body().Rotation());
    }
    run.won = Hud().WinScreenEnabled();
    run.lost = Hud().LoseScreenEnabled();
    run.clothes = Hud().ClothCollected();
    run.gems = Hud().GemsCollected();
    return run;
  }
};

TEST_F(DeterminismTest, TheSameTapsGiveBitIdenticalMachinePositionsAndOutcome) {
  const std::vector<std::string> levels{"levels/level_02"};
  const Attempt first = Play(levels);
  const Attempt second = Play(levels);
  ASSERT_EQ(first.positions.size(), second.positions.size());
  // Compares bytes, so even 0.0 against -0.0 would fail. The sizes are asserted equal first, since
  // memcmp reads the first run's length from both.
  EXPECT_EQ(std::memcmp(first.positions.data(), second.positions.data(),
                        first.positions.size() * sizeof(engine::Vec2)),
            0);
  EXPECT_EQ(std::memcmp(first.rotations.data(), second.rotations.data(),
                        first.rotations.size() * sizeof(float)),
            0);
  EXPECT_EQ(first.won, second.won);
  EXPECT_EQ(first.lost, second.lost);
  EXPECT_EQ(first.clothes, second.clothes);
  EXPECT_EQ(first.gems, second.gems);
  // Two machines that never moved would match as well; this rules that out.
  EXPECT_GT(first.positions.back().x, 10.0f);  // the run went somewhere
}

}  // namespace
}  // namespace game::test
