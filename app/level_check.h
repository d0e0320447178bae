#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class Node;
}  // namespace engine

namespace washer {

// The exit status of --check-level when the level loads but has problems (0 when it has none),
// and when the file is no usable level at all (missing, unreadable, not loading, no
// LevelSettings): the status --level refuses such a file with.
inline constexpr int kLevelProblemsExitStatus = 1;
inline constexpr int kUnusableLevelExitStatus = 2;

// One thing wrong with a level: where in its file, and what.
struct LevelProblem {
  std::string pointer;  // a JSON pointer into the level file ("" for the whole file)
  std::string message;
  bool unusable = false;  // the file does not load as a level; then it is the only problem
};

// The level budget: the most a level may hold, in all (the props' parts counted), so that no
// level asks the frame for unbounded work: nodes, and bodies of the two physics worlds (each
// rigid body, and each collider that no rigid body carries).
inline constexpr size_t kMaxLevelNodes = 1000;
inline constexpr size_t kMaxLevelBodies = 200;

// The rules a level must follow to be loaded at all, checked on the loaded tree: no
// LevelController inside it (it plays the level list, or the --level file, so the level would
// be built inside itself without end), within the budget, every collider within the range a
// template places nodes in (engine::kMaxPosition of the origin). The first rule broken, at its
// pointer in the file (text); none when the root holds no LevelSettings, so it is no level.
std::optional<LevelProblem> CheckLevelRules(const engine::Node& root, std::string_view text);

// Makes every template load run CheckLevelRules: the levels of the level list, a --level file
// and a checked file are refused alike when they break one.
void InstallLevelRules();

// Where the machine stands when a level starts, and the sphere its vacuum searches from there.
struct MachineStart {
  engine::Vec3 position{0.0f};
  engine::Vec3 vacuumCentre{0.0f};
  float vacuumRadius = 0.0f;  // 0 when the machine has no vacuum: nothing is in reach
  int obstacleLayer = 11;     // the layer of the props the vacuum swallows
};

// Loads the level file and lists everything wrong with it: a load error (JSON, fields,
// references, ranges, CheckLevelRules, as the loader words them) alone, marked unusable; else the
// level's own rules, read from the loaded tree: a LevelSettings on the root naming a kill zone, an
// end marker right of the machine's start, a clothes parent holding maxClothes clothes and a finish
// area; four or more ascending thresholds; a finish area with a palette, a three-point curve and
// four or more bands sized by the unitClothHeight rule; no prop in the vacuum's reach at the start
// (the vacuum works on the start screen, so such a prop is swallowed, thrown out and costs clothes
// before the first tap). Needs the asset folder set, for the templates the level uses.
std::vector<LevelProblem> CheckLevel(const std::string& path, const MachineStart& start);

// The machine's start in the Game scene (WashingMachine's position plus its Machine child's)
// and its vacuum's sphere there, from the machine template's ClothDetector; position 0 and no
// vacuum when the scene does not say.
MachineStart ReadMachineStart();

// Checks the file against ReadMachineStart() and prints each problem as "file: /json/pointer:
// message" on stderr; the exit status for --check-level (0, kLevelProblemsExitStatus or
// kUnusableLevelExitStatus).
int RunLevelCheck(const std::string& path);

}  // namespace washer
