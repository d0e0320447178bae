#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/world.h"

namespace engine {

// Our social network library, one per world. App events need it initialised first.
// Initialisation answers through the request's completion handler on a later frame, at the
// start of that frame on the main thread, once per request; the handler asks IsInitialised()
// to learn whether it worked.
class Social final : public WorldSystem {
 public:
  using Handler = std::function<void()>;

  explicit Social(World& world) : WorldSystem(world) {}
  [[nodiscard]] static Social& Of(World& world) { return world.GetSystem<Social>(); }

  [[nodiscard]] bool IsInitialised() const { return _initialised; }
  // Asks for initialisation; onDone runs once for this request, on a later frame.
  void Initialise(Handler onDone);
  // Reports an activation of the app (written to the analytics outbox). Before the library is
  // initialised it is refused with a warning.
  void ActivateApp();

  [[nodiscard]] int InitialiseRequests() const { return _requests; }
  [[nodiscard]] int Activations() const { return _activations; }

  // Test hooks. The next `count` initialisations fail.
  void FailInitialisations(int count) { _failuresLeft = count; }
  // Answers inside Initialise itself, as a library that is already up may do.
  void AnswerAtOnce(bool atOnce) { _answerAtOnce = atOnce; }

  void OnPhase(FramePhase phase) override;

 private:
  struct Request {
    Handler onDone;
    int64_t frame;  // the frame it was made in; answered on a later one
  };
  void Answer(Handler& onDone);

  std::vector<Request> _pending;
  int _requests = 0;
  int _activations = 0;
  int _failuresLeft = 0;
  bool _initialised = false;
  bool _answerAtOnce = false;
};

}  // namespace engine
