#pragma once

#include <cstdint>

#include "framework/service_initializer.h"

namespace game {

// The analytics start-up, one of boot's loadable services: it initialises the analytics
// library and the social library, and reports itself loaded once the social library says it is
// initialised. A failed social initialisation is asked again on the next frame, for as long as
// it takes; boot waits meanwhile. It stays alive after boot (until InitScene goes).
class AnalyticsSdkInit final : public Plinth::ServiceInitializer {
 public:
  void StartLoad(engine::Component& caller) override;
  [[nodiscard]] bool IsLoaded() const override { return _socialSdkReady; }

  void Update() override;

 private:
  void RequestSocialInit();
  // The social library's completion handler.
  void InitCallback();

  bool _socialSdkReady = false;
  // The frame a failed initialisation was answered in; the retry is made on a later one.
  // -1: no retry due.
  int64_t _failedInFrame = -1;
};

}  // namespace game
