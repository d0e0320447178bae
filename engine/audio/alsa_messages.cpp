#include "engine/audio/detail/alsa_messages.h"

#include <dlfcn.h>
#include <fmt/format.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/core/log.h"

namespace engine {
namespace {

// The library's own types, declared here so that building needs no ALSA headers.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);
// While probing, the library silences itself with a handler of the moment on its own thread;
// its default handler defers to that one, and so must ours.
using AlsaLocalHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, va_list arguments);
using SetAlsaLocalHandler = AlsaLocalHandler (*)(AlsaLocalHandler handler);

SetAlsaLocalHandler g_setLocal = nullptr;  // set once, before our handler is installed

// The library calls this with a printf format, so it has to take C's variable arguments.
extern "C" void ToTheLog(const char* file, int line, const char* function, int error,
                         const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  if (g_setLocal) {
    AlsaLocalHandler local = g_setLocal(nullptr);
    g_setLocal(local);
    if (local) {
      local(file, line, function, error, format, arguments);
      va_end(arguments);
      return;
    }
  }
  char text[512];
  std::vsnprintf(text, sizeof text, format ? format : "", arguments);
  va_end(arguments);
  Log::Record(AlsaMessageLine(file, line, function, error, text));
}

}  // namespace

std::string AlsaMessageLine(const char* file, int line, const char* function, int error,
                            const std::string& text) {
  std::string out = fmt::format("ALSA lib {}:{}:({}) {}", file ? file : "?", line,
                                function ? function : "?", text);
  if (error != 0) out += fmt::format(": {}", std::strerror(error < 0 ? -error : error));
  return out;
}

bool RouteAlsaMessagesToLog() {
  static std::once_flag once;
  static bool routed = false;
  std::call_once(once, [] {
#ifdef __EMSCRIPTEN__
    // The browser has no ALSA, and its build cannot load a library at run time at all.
    return;
#endif
    // Kept open for good: closing it could unload the library and its handler with it.
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) return;
    g_setLocal = reinterpret_cast<SetAlsaLocalHandler>(dlsym(library, "snd_lib_error_set_local"));
    auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(library, "snd_lib_error_set_handler"));
    routed = set && set(&ToTheLog) == 0;
  });
  return routed;
}

}  // namespace engine
