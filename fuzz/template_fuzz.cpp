// Template and scene files: any text is parsed to a template or refused with a load error, and
// a parsed template copies.

#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/scene/template.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    engine::SetAssetDirectory(WASHER_ASSET_DIR);  // nested templates come from the game's content
    engine::Log::SetConsoleEnabled(false);
    return true;
  }();
  (void)ready;
  engine::Templates::ClearCache();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = engine::Template::Parse(text, "fuzz.json");
  if (parsed) {
    auto copy = engine::CloneTree(parsed.value()->Prototype());
    if (!copy) __builtin_trap();  // every type of a parsed template is registered
  } else if (parsed.error().rfind("fuzz.json: ", 0) != 0) {
    __builtin_trap();  // an error that does not name its file
  }
  return 0;
}
