#pragma once

#include <string>
#include <vector>

namespace washer {

// The exit status of --check-level when the level has problems (0 when it has none).
inline constexpr int kLevelProblemsExitStatus = 1;

// One thing wrong with a level: where in its file, and what.
struct LevelProblem {
  std::string pointer;  // a JSON pointer into the level file ("" for the whole file)
  std::string message;
};

// Loads the level file and lists everything wrong with it: load errors (JSON, fields, references,
// as the loader words them), then the level's own rules, read from the loaded tree: a
// LevelSettings on the root naming a kill zone, an end marker right of machineStartX, a clothes
// parent holding maxClothes clothes and a finish area; four or more ascending thresholds; a
// finish area with a palette, a three-point curve and four or more bands sized by the
// unitClothHeight rule. Needs the asset folder set, for the templates the level uses.
std::vector<LevelProblem> CheckLevel(const std::string& path, float machineStartX);

// The machine's start x in the Game scene (WashingMachine's x plus its Machine child's), or
// 0 when the scene does not say.
float MachineStartX();

// Checks the file and prints each problem as "file: /json/pointer: message" on stderr; the
// exit status for --check-level.
int RunLevelCheck(const std::string& path);

}  // namespace washer
