#pragma once

// How a float tween's update hands on its value. Private to engine/tween (the makers in
// tweens.h build it from the caller's lambda).

#include <functional>
#include <new>
#include <type_traits>

namespace engine::detail {

// The setter of a float tween, called in place from the update loop: a plain function and
// the bytes of the callable. A small, trivially copyable lambda (a pointer and no more, say) is
// held here itself; anything else is reached through a pointer to it kept in the cold part.
struct FloatSetter {
  void (*call)(void* state, float value) = nullptr;
  alignas(8) unsigned char state[8] = {};

  explicit operator bool() const { return call != nullptr; }
  void operator()(float value) { call(state, value); }

  template <class F>
  static constexpr bool kHeldInPlace =
      sizeof(F) <= sizeof(state) && alignof(F) <= 8 &&
      std::is_trivially_copyable_v<F>&& std::is_trivially_destructible_v<F>&& std::is_invocable_v<
          F&, float>;
  // A setter that holds f itself.
  template <class F>
  requires kHeldInPlace<F>
  static FloatSetter InPlace(F f) {
    FloatSetter setter;
    new (setter.state) F(f);
    setter.call = [](void* held, float value) { (*std::launder(static_cast<F*>(held)))(value); };
    return setter;
  }
  // A setter that calls a std::function kept elsewhere (which must outlive it).
  static FloatSetter Calling(std::function<void(float)>* function) {
    FloatSetter setter;
    if (!function || !*function) return setter;
    new (setter.state) std::function<void(float)>*(function);
    setter.call = [](void* held, float value) {
      (**std::launder(static_cast<std::function<void(float)>**>(held)))(value);
    };
    return setter;
  }
};

}  // namespace engine::detail
