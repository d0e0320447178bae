#pragma once

#include <string>

namespace engine {

// ALSA's library writes every step of a failed device search to standard error ("ALSA lib
// confmisc.c:855:(parse_card) cannot find card '0'" and seven more on a machine without a
// sound card), before the audio system can say in one line that the game plays without sound.
// This hands those messages to the log file instead (Log::Record), by giving the library an
// error handler of ours. The library is loaded for the purpose and kept loaded, so the handler
// holds for the process whichever audio backend later opens it. Does nothing where the library
// is not installed; returns whether the handler is in place. Safe to call more than once.
bool RouteAlsaMessagesToLog();

// One of the library's messages as its own handler prints it: "ALSA lib FILE:LINE:(FUNCTION)
// TEXT", then ": " and the error's description when there is one.
[[nodiscard]] std::string AlsaMessageLine(const char* file, int line, const char* function,
                                          int error, const std::string& text);

}  // namespace engine
