/*
 * Asks fontconfig for the file of a font family and remembers each answer for the life of the
 * process, misses included. One lock covers both the cache and the lookup behind it, so fontconfig
 * is entered from here by one thread at a time.
 */
#include "engine/ui/font_lookup.h"

#if WASHER_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif
#include <strings.h>

#include <cstdlib>
#include <map>
#include <mutex>

namespace engine {
namespace {

#if WASHER_FONTCONFIG
std::filesystem::path Match(const std::string& pattern, const std::string& family) {
  // fontconfig's own state is released once the lookups are done, at exit.
  static const bool initialised = [] {
    if (FcInit() != FcTrue) return false;
    std::atexit(FcFini);
    return true;
  }();
  if (!initialised) return {};
  FcPattern* query = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
  if (!query) return {};
  FcConfigSubstitute(nullptr, query, FcMatchPattern);
  FcDefaultSubstitute(query);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, query, &result);
  FcPatternDestroy(query);
  if (!match) return {};
  std::filesystem::path file;
  FcChar8* matchedFamily = nullptr;
  FcChar8* matchedFile = nullptr;
  // Both strings point into match, so the path is copied out before that pattern is destroyed.
  // Only the first family name listed is compared, ignoring case.
  if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
      FcPatternGetString(match, FC_FILE, 0, &matchedFile) == FcResultMatch &&
      ::strcasecmp(reinterpret_cast<const char*>(matchedFamily), family.c_str()) == 0) {
    file = reinterpret_cast<const char*>(matchedFile);
  }
  FcPatternDestroy(match);
  return file;
}
#else
// A build without fontconfig (the browser's) has no system fonts: the shipped font is used.
std::filesystem::path Match(const std::string& /*pattern*/, const std::string& /*family*/) {
  return {};
}
#endif

}  // namespace

std::filesystem::path FindInstalledFont(const std::string& pattern, const std::string& family) {
  static std::mutex mutex;
  static std::map<std::string, std::filesystem::path> found;
  std::lock_guard lock(mutex);
  // The line break keeps pattern and family apart in the key. An empty path is stored too, so a
  // family installed later is not found until a restart.
  auto [entry, added] = found.try_emplace(pattern + '\n' + family);
  if (added) entry->second = Match(pattern, family);
  return entry->second;
}

}  // namespace engine
