/*
 * Sends the game's progression events to engine::Analytics and records a log line for them. A Send
 * method calls LogSend first, which may drop the line, and then sends the event regardless. One
 * process-wide editor flag picks which of the two hide settings applies.
 */
#include "game/analytics/analytics_manager.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "engine/sdk/analytics.h"

ENGINE_REGISTER_COMPONENT(game::AnalyticsManager)

namespace game {
namespace {

// Built on first use and held outside the component, so a hosting tool can set it before a manager
// exists.
bool& InEditor() {
  static bool inEditor = false;
  return inEditor;
}

// Log line and event both take their level text from here, so they agree: 7 gives "level_7" in
// both.
std::string LevelString(int level) {
  return fmt::format("level_{}", level);
}

void SendProgression(engine::ProgressionStatus status, int level) {
  engine::Analytics::ProgressionEvent(status, LevelString(level));
}

}  // namespace

void AnalyticsManager::Reflect(engine::Fields& f) {
  f("HideLogsInEditor", HideLogsInEditor);
  f("HideLogsOnDevice", HideLogsOnDevice);
}

void AnalyticsManager::Awake() {
  if (!ClaimInstance()) return;
  SendGameStartEvent();
}

void AnalyticsManager::SetRunningInEditor(bool inEditor) {
  InEditor() = inEditor;
}

bool AnalyticsManager::RunningInEditor() {
  return InEditor();
}

void AnalyticsManager::LogSend(const std::string& what) const {
  // Just one setting counts at a time: inside an editor, HideLogsOnDevice has no effect.
  const bool hidden = RunningInEditor() ? HideLogsInEditor : HideLogsOnDevice;
  // The log file's, not the console's: a player has no use for a line per event.
  if (!hidden) engine::Log::Record(fmt::format("***AnalyticsManager: Send event - \"{}\"", what));
}

void AnalyticsManager::SendGameStartEvent() {
  LogSend("GameStart");
  engine::Analytics::CustomEvent("game_start");
}

void AnalyticsManager::SendLevelStartEvent(int level) {
  LogSend("LevelStart:" + LevelString(level));
  SendProgression(engine::ProgressionStatus::Start, level);
}

void AnalyticsManager::SendLevelCompleteEvent(int level) {
  LogSend("LevelComplete:" + LevelString(level));
  SendProgression(engine::ProgressionStatus::Complete, level);
}

void AnalyticsManager::SendLevelFailEvent(int level) {
  LogSend("LevelFail:" + LevelString(level));
  SendProgression(engine::ProgressionStatus::Fail, level);
}

}  // namespace game
