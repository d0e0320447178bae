#pragma once

#include <string>

#include "engine/core/node.h"
#include "game/finish/victory_zone.h"
#include "tests/game/support/game_test.h"

namespace game::test {

// The game on the "finish_line" fixture: the machine stands just before its finish area, so
// the first jump carries it in. Clothes and gems are handed to the HUD as the vacuum and the
// gems would hand them.
class FinishTest : public GameTest {
 protected:
  void OpenFinishLine(std::vector<std::string> levels = {"finish_line"});
  // What the machine carries into the finish: clothes counted by the HUD, gems picked up.
  void Carry(int clothes, int gems);
  // Starts the attempt and steps until the machine is in the finish area.
  void ReachFinish();
  // Steps until the win screen is up (at most the given seconds).
  void RunToWin(float seconds = 20.0f);

  [[nodiscard]] VictoryZone& Zone() const;
  [[nodiscard]] engine::Node& FinishNode() const;
};

}  // namespace game::test
