/*
 * Queues initialisation requests with the frame they were made in and answers them at the start of
 * a later one. A request made in frame 7 is answered in frame 8 at the earliest; with
 * _answerAtOnce set, Initialise answers it before returning.
 */
#include "engine/sdk/social.h"

#include <exception>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/sdk/analytics.h"
#include "engine/sdk/outbox.h"

namespace engine {

void Social::Initialise(Handler onDone) {
  ++_requests;
  if (_answerAtOnce) {
    Answer(onDone);
    return;
  }
  _pending.push_back({std::move(onDone), GetWorld().GetTime().FrameCount()});
}

void Social::ActivateApp() {
  if (!_initialised) {
    Log::Warning("Social: app activation refused: the library is not initialised");
    return;
  }
  ++_activations;
  Analytics::WriteToOutbox(OutboxRecord("app_activated"));
}

void Social::OnPhase(FramePhase phase) {
  if (phase != FramePhase::FrameStart || _pending.empty()) return;
  const int64_t frame = GetWorld().GetTime().FrameCount();
  // Requests that handlers make now wait for a later frame.
  std::vector<Request> due;
  std::vector<Request> later;
  for (Request& request : _pending) {
    (request.frame < frame ? due : later).push_back(std::move(request));
  }
  // The queue is settled before any handler runs, because a handler may call Initialise and so add
  // to it.
  _pending = std::move(later);
  for (Request& request : due) Answer(request.onDone);
}

void Social::Answer(Handler& onDone) {
  // A failed attempt still calls the handler, and leaves an earlier success standing.
  if (_failuresLeft > 0) {
    --_failuresLeft;
  } else {
    _initialised = true;
  }
  if (!onDone) return;
  try {
    onDone();
  } catch (const std::exception& error) {
    Log::Error(std::string("Social: an initialisation handler failed: ") + error.what());
  }
}

}  // namespace engine
