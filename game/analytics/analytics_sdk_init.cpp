#include "game/analytics/analytics_sdk_init.h"

#include "engine/core/log.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/sdk/analytics.h"
#include "engine/sdk/social.h"

ENGINE_REGISTER_COMPONENT(game::AnalyticsSdkInit)

namespace game {

void AnalyticsSdkInit::StartLoad(engine::Component& /*caller*/) {
  engine::Analytics::Initialise();
  engine::Log::Record("AnalyticsSdkInit: analytics SDK initialised");
  if (engine::Social::Of(GetWorld()).IsInitialised()) {
    _socialSdkReady = true;
    return;
  }
  RequestSocialInit();
}

void AnalyticsSdkInit::RequestSocialInit() {
  _failedInFrame = -1;
  // The handler may come after this component is gone (InitScene replaced): it checks first.
  engine::Social::Of(GetWorld()).Initialise([self = engine::Ref<AnalyticsSdkInit>(this)] {
    if (AnalyticsSdkInit* live = self.Get()) live->InitCallback();
  });
  engine::Log::Record("AnalyticsSdkInit: social SDK initialisation requested");
}

void AnalyticsSdkInit::InitCallback() {
  engine::Social& social = engine::Social::Of(GetWorld());
  if (social.IsInitialised()) {
    if (_socialSdkReady) return;
    _socialSdkReady = true;
    social.ActivateApp();
    engine::Log::Record("AnalyticsSdkInit: social SDK initialised");
    return;
  }
  engine::Log::Error("AnalyticsSdkInit: social SDK failed to initialise; initialising it again");
  // Asking again from inside the handler would recurse with a library that answers at once, and
  // keep a frame busy for good with one that always fails: the request waits for Update.
  _failedInFrame = GetTime().FrameCount();
}

void AnalyticsSdkInit::Update() {
  if (_socialSdkReady || _failedInFrame < 0) return;
  if (GetTime().FrameCount() > _failedInFrame) RequestSocialInit();
}

}  // namespace game
