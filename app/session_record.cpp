/*
 * Carries a played session between memory and a JSON file. While a session runs, SessionRecorder
 * gathers input through a listener on the feed, and AfterStep adds the frame count, viewport
 * changes and ended attempts; Finish notes where the machine stands, after which WriteSession can
 * store the lot. ReadSession goes the other way: it parses the text and hands it to Reader, which
 * checks the values and fills a SessionRecord or returns the first problem found. TakeProgress and
 * InstallProgress move the three progress values between the current prefs store and the record.
 * The names, keys and order of elements used for writing have to match those Reader looks for.
 */
#include "app/session_record.h"

#include <fmt/format.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/command_line.h"
#include "engine/core/world.h"
#include "engine/input/input_feed.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/prefs/memory_prefs_store.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render_system.h"
#include "engine/scene/asset_name.h"
#include "game/flow/game_controller.h"
#include "game/machine/washing_machine_controller.h"

namespace washer {
namespace {

using Json = nlohmann::json;
using Kind = engine::InputAction::Kind;

// Session compares both of these with what the file holds, so changing either one makes files
// written before the change unreadable.
constexpr const char* kFormat = "washer-session";
constexpr int kVersion = 1;

// Files hold the names and not the enum's numbers, so reordering Kind does not change what a
// stored session means.
struct KindName {
  Kind kind;
  const char* name;
};
// ToJson and Entry both search this table. A kind with no row here would be written without its
// name, and Entry would then reject the line on reading.
constexpr KindName kKinds[] = {{Kind::Press, "press"},
                               {Kind::Release, "release"},
                               {Kind::Move, "move"},
                               {Kind::KeyPress, "key-press"},
                               {Kind::KeyRelease, "key-release"},
                               {Kind::TouchDown, "touch-down"},
                               {Kind::TouchMove, "touch-move"},
                               {Kind::TouchUp, "touch-up"}};

// For key actions, the action's code is an index into this list: code 4 is written as "Space" and
// read back as 4. Reordering the list changes which code a stored name gives.
constexpr const char* kKeys[] = {"UpArrow", "DownArrow", "LeftArrow", "RightArrow", "Space"};

// Key entries hold a key name in their third element and end there; the other kinds hold a number
// and perhaps a position.
bool IsKey(Kind kind) {
  return kind == Kind::KeyPress || kind == Kind::KeyRelease;
}

// Floats as hex text, so a position read back is the very number written.
std::string Exact(float value) {
  // Hexadecimal floating point writes the binary value without decimal rounding: 1.5 becomes
  // "0x1.8p+0".
  return fmt::format("{:a}", value);
}

// Takes a plain JSON number too, so a position can be typed in by hand; text goes through strtof,
// which reads the hex form Exact writes.
bool ReadExact(const Json& json, float& value) {
  if (json.is_number()) {
    value = json.get<float>();
    return true;
  }
  if (!json.is_string()) return false;
  const std::string text = json.get<std::string>();
  char* end = nullptr;
  value = std::strtof(text.c_str(), &end);
  // The whole text has to be used up, and at least one character of it: "1.5x" stops at the x and
  // fails, and an empty string leaves end at the start and fails.
  return end && *end == '\0' && end != text.c_str();
}

}  // namespace

// Session reads attempts back by these same keys, so a key renamed here has to be renamed there;
// otherwise the value is taken as absent and keeps its default.
nlohmann::json AttemptJson(const AttemptResult& result) {
  return Json{{"attempt", result.attempt}, {"level", result.levelNumber},
              {"file", result.levelFile},  {"outcome", result.outcome},
              {"clothes", result.clothes}, {"multiplier", result.multiplier},
              {"gems", result.gems},       {"frames", result.frames}};
}

namespace {

// Builds the array Entry reads. A press in frame 12 with code 0 at (1.5, 2) gives [12, "press", 0,
// "0x1.8p+0", "0x1p+1"]; the space key going down in that frame gives [12, "key-press", "Space"].
Json ToJson(const engine::ScriptedInputFeed::Entry& entry) {
  const engine::InputAction& action = entry.action;
  Json item = Json::array({entry.frame});
  for (const KindName& kind : kKinds) {
    if (kind.kind == action.kind) item.push_back(kind.name);
  }
  if (IsKey(action.kind)) {
    item.push_back(kKeys[action.code]);
    return item;
  }
  item.push_back(action.code);
  if (action.hasPosition) {
    item.push_back(Exact(action.position.x));
    item.push_back(Exact(action.position.y));
  }
  return item;
}

// Reading: every problem names the pointer of the value that caused it.
class Reader {
 public:
  explicit Reader(std::string file) : _file(std::move(file)) {}

  // Pointers are JSON pointers into the session, so a bad kind in the fourth input is reported as
  // file, then /input/3/1, then the message.
  engine::Error Fail(const std::string& pointer, const std::string& message) const {
    return engine::Error{fmt::format("{}: {}: {}", _file, pointer, message)};
  }

  // A whole number from least to most (by default, any the type holds).
  template <class T>
  engine::Result<T> Number(const Json& json, const std::string& pointer,
                           int64_t least = std::numeric_limits<T>::min(),
                           int64_t most = std::numeric_limits<T>::max()) const {
    // The bounds travel as int64_t, so a type whose limits do not fit there, such as uint64_t,
    // must not be used.
    static_assert(sizeof(T) <= 4 || std::is_same_v<T, int64_t>);
    if (!json.is_number_integer()) return Fail(pointer, "expected a whole number");
    const bool inRange = json.is_number_unsigned()
                             ? json.get<uint64_t>() <= static_cast<uint64_t>(most)
                             : json.get<int64_t>() >= least && json.get<int64_t>() <= most;
    if (!inRange) {
      return Fail(pointer, fmt::format("expected a whole number from {} to {}, got {}", least, most,
                                       json.dump()));
    }
    return static_cast<T>(json.get<int64_t>());
  }

  // "key": a string, when there is one.
  engine::Result<void> Text(const Json& object, const char* key, std::string& value,
                            const std::string& pointer) const {
    // An absent key is no error: value keeps what the caller put in it. The check also has to
    // precede the lookup, because operator[] on a const object may not be given a missing key.
    if (!object.contains(key)) return {};
    if (!object[key].is_string()) return Fail(pointer + "/" + key, "expected a string");
    value = object[key].get<std::string>();
    return {};
  }

  // "key": a whole number in the type's range, when there is one.
  template <class T>
  engine::Result<void> Whole(const Json& object, const char* key, T& value,
                             const std::string& pointer) const {
    if (!object.contains(key)) return {};
    auto read = Number<T>(object[key], pointer + "/" + key);
    // Result<T> and Result<void> are different types, so the error is wrapped anew to pass it on.
    if (!read) return engine::Error{read.error()};
    value = read.value();
    return {};
  }

  engine::Result<engine::ScriptedInputFeed::Entry> Entry(const Json& json,
                                                         const std::string& pointer) const {
    // Three elements are the least an entry can have, which is what a key entry has. Checking this
    // first lets the code below index 0 to 2 freely.
    if (!json.is_array() || json.size() < 3 || !json[0].is_number_integer() ||
        !json[1].is_string()) {
      return Fail(pointer, "expected [frame, kind, code, ...]");
    }
    engine::ScriptedInputFeed::Entry entry;
    entry.frame = json[0].get<int64_t>();
    if (entry.frame < 1) return Fail(pointer + "/0", "frames count from 1");
    const std::string kind = json[1].get<std::string>();
    bool known = false;
    for (const KindName& k : kKinds) {
      if (kind == k.name) {
        entry.action.kind = k.kind;
        known = true;
      }
    }
    if (!known)
      return Fail(pointer + "/1", fmt::format("unknown input kind {}", engine::Quote(kind)));
    if (IsKey(entry.action.kind)) {
      const std::string key = json[2].is_string() ? json[2].get<std::string>() : "";
      for (size_t i = 0; i < std::size(kKeys); ++i) {
        if (key == kKeys[i]) entry.action.code = static_cast<int64_t>(i);
      }
      // The loop leaves code alone when no name matches, so looking the name up again through code
      // tells a match from a miss.
      if (key.empty() || kKeys[entry.action.code] != key) {
        return Fail(pointer + "/2", "unknown key");
      }
      entry.action.hasPosition = false;
      return entry;
    }
    if (!json[2].is_number_integer()) return Fail(pointer + "/2", "expected a whole number");
    entry.action.code = json[2].get<int64_t>();
    // A position needs both coordinates, at indexes 3 and 4; a shorter entry is read as an action
    // without one.
    entry.action.hasPosition = json.size() >= 5;
    if (entry.action.hasPosition && (!ReadExact(json[3], entry.action.position.x) ||
                                     !ReadExact(json[4], entry.action.position.y))) {
      return Fail(pointer + "/3", "expected a position as two numbers");
    }
    return entry;
  }

  // Format, version, seed, input and frames are required; the other parts may be missing and then
  // keep the defaults of SessionRecord. Json's value() throws when a key holds another type, such
  // as a number for "format", and ReadSession catches that.
  engine::Result<SessionRecord> Session(const Json& json) const {
    if (!json.is_object()) return Fail("", "expected a session object");
    if (json.value("format", "") != kFormat) {
      return Fail("/format", fmt::format("not a session file (expected \"{}\")", kFormat));
    }
    if (json.value("version", 0) != kVersion) {
      return Fail("/version", fmt::format("version {} is the only one read", kVersion));
    }
    SessionRecord record;
    // The step is compared with a small tolerance and not stored: it can only confirm the rate
    // sessions are played at.
    if (json.contains("step") &&
        (!json["step"].is_number() || std::abs(json["step"].get<double>() - 1.0 / 60.0) > 1e-9)) {
      return Fail("/step", "sessions are played at 1/60 s a frame");
    }
    if (!json.contains("seed")) return Fail("/seed", "missing");
    auto seed = Number<unsigned>(json["seed"], "/seed");
    if (!seed) return engine::Error{seed.error()};
    record.seed = seed.value();
    if (json.contains("level")) {
      // The level is named in messages: a name that does not print as it stands is no file name.
      if (!json["level"].is_string() ||
          engine::Printable(json["level"].get_ref<const std::string&>(), SIZE_MAX) !=
              json["level"].get_ref<const std::string&>()) {
        return Fail("/level", "expected a file name or \"\"");
      }
      record.level = json["level"].get<std::string>();
    }
    if (json.contains("progress")) {
      const Json& progress = json["progress"];
      if (!progress.is_object()) return Fail("/progress", "expected an object");
      // Each key is paired with the address of its field in record, so the loop below writes
      // straight into it and skips keys the file lacks.
      const std::pair<const char*, int32_t*> keys[] = {{"LevelNumber", &record.levelNumber},
                                                       {"GemsCount", &record.gemsCount},
                                                       {"PrefabIndex", &record.prefabIndex}};
      for (const auto& [key, value] : keys) {
        if (!progress.contains(key)) continue;
        auto read = Number<int32_t>(progress[key], std::string("/progress/") + key);
        if (!read) return engine::Error{read.error()};
        *value = read.value();
      }
    }
    if (json.contains("viewport")) {
      const Json& list = json["viewport"];
      if (!list.is_array()) return Fail("/viewport", "expected a list");
      for (size_t i = 0; i < list.size(); ++i) {
        const Json& item = list[i];
        if (!item.is_array() || item.size() != 3 || !item[0].is_number_integer() ||
            !item[1].is_number_integer() || !item[2].is_number_integer()) {
          return Fail(fmt::format("/viewport/{}", i), "expected [frame, width, height]");
        }
        // The drawing size a window can have: a larger one would make the replay draw for
        // nothing at any cost.
        const std::string at = fmt::format("/viewport/{}", i);
        auto frame = Number<int64_t>(item[0], at + "/0", 1, kMaxFrames);
        if (!frame) return engine::Error{frame.error()};
        auto width = Number<int>(item[1], at + "/1", kMinWindowWidth, kMaxWindowSide);
        if (!width) return engine::Error{width.error()};
        auto height = Number<int>(item[2], at + "/2", kMinWindowHeight, kMaxWindowSide);
        if (!height) return engine::Error{height.error()};
        record.viewports.push_back({frame.value(), width.value(), height.value()});
      }
    }
    if (!json.contains("input") || !json["input"].is_array()) {
      return Fail("/input", "expected the list of input changes");
    }
    for (size_t i = 0; i < json["input"].size(); ++i) {
      auto entry = Entry(json["input"][i], fmt::format("/input/{}", i));
      if (!entry) return engine::Error{entry.error()};
      record.input.push_back(entry.value());
    }
    if (!json.contains("frames")) return Fail("/frames", "missing");
    // As many as --frames takes: a session is played to its end.
    auto frames = Number<int64_t>(json["frames"], "/frames", 0, kMaxFrames);
    if (!frames) return engine::Error{frames.error()};
    record.frames = frames.value();
    if (json.contains("attempts")) {
      const Json& list = json["attempts"];
      if (!list.is_array()) return Fail("/attempts", "expected a list");
      // Tells a file with an empty list from one with no list. WriteSession puts the list in even
      // when it is empty, so files it wrote come back with this set.
      record.hasAttempts = true;
      for (size_t i = 0; i < list.size(); ++i) {
        const Json& item = list[i];
        const std::string at = fmt::format("/attempts/{}", i);
        if (!item.is_object()) return Fail(at, "expected an attempt");
        AttemptResult result;
        // Each step runs only if the one before it succeeded, so the error returned is that of the
        // first bad key.
        engine::Result<void> read = Whole(item, "attempt", result.attempt, at);
        if (read) read = Whole(item, "level", result.levelNumber, at);
        if (read) read = Text(item, "file", result.levelFile, at);
        if (read) read = Text(item, "outcome", result.outcome, at);
        if (read) read = Whole(item, "clothes", result.clothes, at);
        if (read) read = Whole(item, "multiplier", result.multiplier, at);
        if (read) read = Whole(item, "gems", result.gems, at);
        if (read) read = Whole(item, "frames", result.frames, at);
        if (!read) return engine::Error{read.error()};
        record.attempts.push_back(result);
      }
    }
    if (json.contains("machine")) {
      const Json& at = json["machine"];
      if (!at.is_array() || at.size() != 2 || !ReadExact(at[0], record.machine.x) ||
          !ReadExact(at[1], record.machine.y)) {
        return Fail("/machine", "expected [x, y]");
      }
      record.hasMachine = true;
    }
    return record;
  }

 private:
  std::string _file;
};

}  // namespace

// Parse and type errors from the JSON library are turned into an Error here, so callers get them
// as a result and not as an exception.
engine::Result<SessionRecord> ReadSession(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    return engine::Error{fmt::format("no such session file: {}", path.string())};
  }
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  if (!file || file.bad()) return engine::Error{fmt::format("cannot read {}", path.string())};
  Json json;
  try {
    json = Json::parse(text.str());
  } catch (const Json::exception& error) {
    // The library's message says the line and column; it quotes the text it stopped at.
    return engine::Error{
        fmt::format("{}: malformed JSON: {}", path.string(), engine::Printable(error.what(), 300))};
  }
  // Parsing succeeded, but a value of an unexpected type can still make the library throw inside
  // Session; no pointer is known then, so its place in the message stays empty.
  try {
    return Reader(path.string()).Session(json);
  } catch (const Json::exception& error) {
    return engine::Error{fmt::format("{}: : {}", path.string(), error.what())};
  }
}

engine::Result<void> WriteSession(const SessionRecord& record, const std::filesystem::path& path) {
  Json json{{"format", kFormat},
            {"version", kVersion},
            {"step", 1.0 / 60.0},
            {"seed", record.seed},
            {"level", record.level},
            {"progress",
             {{"LevelNumber", record.levelNumber},
              {"GemsCount", record.gemsCount},
              {"PrefabIndex", record.prefabIndex}}},
            {"viewport", Json::array()},
            {"input", Json::array()},
            {"frames", record.frames},
            {"attempts", Json::array()}};
  for (const SessionRecord::Viewport& v : record.viewports) {
    json["viewport"].push_back(Json::array({v.frame, v.width, v.height}));
  }
  for (const auto& entry : record.input) json["input"].push_back(ToJson(entry));
  for (const AttemptResult& result : record.attempts)
    json["attempts"].push_back(AttemptJson(result));
  // Left out when no machine position was taken, which Session reads back as hasMachine unset.
  if (record.hasMachine) {
    json["machine"] = Json::array({Exact(record.machine.x), Exact(record.machine.y)});
  }

  // The text goes to a neighbouring file first and is renamed over the target once complete, so a
  // failed write leaves an earlier session at path as it was.
  std::filesystem::path temporary = path;
  temporary += ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << json.dump(1) << '\n';
    // Output is buffered, so a full disk may show only on flushing; the stream is tested after
    // that. The enclosing block then closes the file before it is renamed.
    out.flush();
    if (!out) return engine::Error{fmt::format("cannot write {}", temporary.string())};
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) return engine::Error{fmt::format("cannot write {}: {}", path.string(), ec.message())};
  return {};
}

// A replay starts from these values, so they have to be taken before play can change them. A store
// without the keys gives level 1, no gems and prefab 0.
void TakeProgress(SessionRecord& record) {
  const engine::PrefsStore& prefs = engine::Prefs();
  record.levelNumber = prefs.GetInt("LevelNumber", 1);
  record.gemsCount = prefs.GetInt("GemsCount", 0);
  record.prefabIndex = prefs.GetInt("PrefabIndex", 0);
}

// Replaces the current prefs store with one in memory holding just these three values, so it has
// to run before the game reads its progress.
void InstallProgress(const SessionRecord& record) {
  auto store = std::make_unique<engine::MemoryPrefsStore>();
  store->SetInt("LevelNumber", record.levelNumber);
  store->SetInt("GemsCount", record.gemsCount);
  store->SetInt("PrefabIndex", record.prefabIndex);
  engine::SetPrefsStore(std::move(store));
}

// Keeps references to both arguments, so the record and the feed have to outlive the recorder.
// Actions are appended in the order the feed reports them.
SessionRecorder::SessionRecorder(SessionRecord& record, engine::InputFeed& feed)
    : _record(record), _feed(feed) {
  _feed.SetActionListener([this](int64_t frame, const engine::InputAction& action) {
    _record.input.push_back({frame, action});
  });
}

SessionRecorder::~SessionRecorder() {
  // The listener holds this, so it has to be taken off before the recorder is gone.
  _feed.SetActionListener({});
}

// Meant to follow each step: frames is overwritten with the latest count, and ended is empty
// unless an attempt finished.
void SessionRecorder::AfterStep(engine::World& world, const std::optional<AttemptResult>& ended) {
  _record.frames = world.GetTime().FrameCount();
  const engine::RenderSystem& render = engine::RenderSystem::Of(world);
  const int width = render.ViewportWidth();
  const int height = render.ViewportHeight();
  // Notes a size only when it differs from the last one noted, and the first call notes one in any
  // case. Sizes A, A, B, B, A over five frames leave three entries.
  if (_record.viewports.empty() || _record.viewports.back().width != width ||
      _record.viewports.back().height != height) {
    _record.viewports.push_back({_record.frames, width, height});
  }
  if (ended) _record.attempts.push_back(*ended);
}

// Call it while the machine still exists, before writing the session; without a machine,
// hasMachine is false and the position stays as it was.
void SessionRecorder::Finish(engine::World& world) {
  _record.hasMachine = MachinePosition(world, _record.machine);
}

// Returns false, leaving position untouched, when there is no game, no machine or no body on it.
bool MachinePosition(engine::World& world, engine::Vec2& position) {
  (void)world;
  game::GameController* game = game::GameController::Instance();
  game::WashingMachineController* machine = game ? game->WashingMachine() : nullptr;
  if (!machine || !machine->machineRigidbody) return false;
  position = machine->machineRigidbody->Position();
  return true;
}

}  // namespace washer
