#pragma once

#include <string>

#include "engine/core/component.h"
#include "framework/single_instance.h"

namespace game {

// Reports the game's progression to the analytics service: "game_start" when the first manager
// of a scene is created, and one progression event per level start, completion and failure,
// each with the level string "level_N". Every send writes an information line first unless the
// logs are hidden for where the game runs; the event itself always goes out. A second manager
// removes only its own component and sends nothing.
class AnalyticsManager final : public engine::Component,
                               public Plinth::SingleComponentInstance<AnalyticsManager> {
 public:
  bool HideLogsInEditor = false;  // no log lines when the game runs inside an editing tool
  bool HideLogsOnDevice = false;  // no log lines everywhere else

  void SendGameStartEvent();
  void SendLevelStartEvent(int level);
  void SendLevelCompleteEvent(int level);
  void SendLevelFailEvent(int level);

  // This program has no editor of its own; a tool that hosts the game sets this so that
  // HideLogsInEditor applies instead of HideLogsOnDevice.
  static void SetRunningInEditor(bool inEditor);
  [[nodiscard]] static bool RunningInEditor();

  void Awake() override;
  void Reflect(engine::Fields& f) override;

 private:
  void LogSend(const std::string& what) const;
};

}  // namespace game
