/*
 * Turns the argument strings into an Options value, or into an exit status with the text to print.
 * Values are judged alone by validators while CLI11 parses; combinations are judged afterwards in
 * ReadCommandLine, because options may come in any order. The second half reads content:
 * CheckContentOptions leads to CheckLevelFile and from there to LoadLevelFile, which installs the
 * level rules before it parses. Those functions use the templates a level names, so the asset
 * folder must be set before they run, while ReadCommandLine needs no game content. ReloadLevelFile
 * shares the same loading path for restarts.
 */
#include "app/command_line.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>

#include "app/level_check.h"
#include "app/player_models.h"
#include "app/session_record.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/content_schema.h"
#include "engine/scene/template.h"
#include "framework/boot_profile.h"
#include "framework/plinth_settings.h"

namespace washer {
namespace {

// A whole number from 1 to `most`, or the reason it is not.
CLI::Validator WholeNumber(std::string what, long long most) {
  // CLI11 takes an empty string from a validator as acceptance and anything else as the reason for
  // refusal.
  return CLI::Validator(
      [what, most](std::string& text) -> std::string {
        long long value = 0;
        const char* end = text.data() + text.size();
        auto [stop, problem] = std::from_chars(text.data(), end, value);
        // from_chars stops at the first character that is no digit, so "60fps" reads 60 but leaves
        // `stop` short of `end` and is refused. Empty text and numbers too large for a long long
        // come back as a `problem`.
        if (problem != std::errc{} || stop != end || value < 1 || value > most) {
          return fmt::format("expected a whole number of {} from 1 to {}", what, most);
        }
        return {};
      },
      "1.." + std::to_string(most));
}

// A file to be written at the end of the run: the folder it goes into must be there already,
// and it must not be a folder itself, or the run would be played only to fail at the end.
CLI::Validator FolderExists() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        // A bare name such as "shot.png" has an empty parent path, which means the current folder,
        // so only a non-empty folder is looked up.
        std::filesystem::path folder = std::filesystem::path(text).parent_path();
        // With an error_code the lookups report a failure as "not a folder" where the other
        // overload would throw out of the parser.
        std::error_code ec;
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
          return fmt::format("the folder {} does not exist", folder.string());
        }
        if (std::filesystem::is_directory(text, ec)) {
          return fmt::format("{} is a folder; give the name of a file", text);
        }
        return {};
      },
      "FILE");
}

// "WIDTHxHEIGHT" in window points, each side in range.
std::optional<std::pair<int, int>> ReadWindowSize(const std::string& text) {
  // Splits at the first 'x' only. "800x600x2" leaves "600x2" for the height, which is refused
  // there because the digits end before the text does.
  const size_t by = text.find('x');
  if (by == std::string::npos) return std::nullopt;
  // One side of the size. The lower limit differs between width and height while the upper one is
  // shared; signs like "+800", spaces and an empty side give nullopt.
  auto side = [](std::string_view digits, int least) -> std::optional<int> {
    int value = 0;
    const char* end = digits.data() + digits.size();
    auto [stop, problem] = std::from_chars(digits.data(), end, value);
    if (digits.empty() || problem != std::errc{} || stop != end || value < least ||
        value > kMaxWindowSide) {
      return std::nullopt;
    }
    return value;
  };
  // The view lets both sides be cut out without copying; it points into `text`, which outlives
  // this call.
  const std::string_view all(text);
  auto width = side(all.substr(0, by), kMinWindowWidth);
  auto height = side(all.substr(by + 1), kMinWindowHeight);
  if (!width || !height) return std::nullopt;
  return std::pair{*width, *height};
}

// Puts the window's size in the options; what is wrong with the window's options, if anything.
std::optional<std::string> TakeWindowOptions(const std::string& windowSize, Options& options) {
  // Without --window the text is empty, ReadWindowSize gives nullopt and the options keep the
  // sizes they started with. A text that was given has already passed the option's validator.
  if (auto size = ReadWindowSize(windowSize)) {
    options.windowWidth = size->first;
    options.windowHeight = size->second;
  }
  if ((!windowSize.empty() || options.fullscreen) && options.headless) {
    // When --fullscreen and --window are both given with --headless, the message names
    // --fullscreen.
    return fmt::format("{}: sets the window; there is none --headless",
                       options.fullscreen ? "--fullscreen" : "--window");
  }
  if (!windowSize.empty() && options.fullscreen) {
    return "--fullscreen: takes the display's size; not with --window";
  }
  if (!options.screenshot.empty() && options.headless) {
    return "--screenshot: a screenshot needs the window; it cannot be taken --headless";
  }
  if (!options.windowScreenshot.empty() && options.headless) {
    return "--screenshot-window: a screenshot needs the window; it cannot be taken --headless";
  }
  return std::nullopt;
}

}  // namespace

// The options are bound by reference, so parsing writes straight into `options`. Nothing is
// returned from it until the parse and the combination checks have passed; a refusal carries no
// Options at all.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
  Options options;
  CLI::App cli{"washer: tap to fling a washing machine through the level", "washer"};
  cli.set_version_flag("--version", fmt::format("washer {}", WASHER_VERSION),
                       "Print the version and exit");
  cli.add_flag("--headless", options.headless, "Run without a window at a fixed frame step");
  cli.add_option("--frames", options.frames, "Frames to run headless, or before a screenshot")
      ->check(WholeNumber("frames", kMaxFrames));
  cli.add_option("--data-dir", options.dataDir, "Folder for progress, preferences and the log");
  cli.add_option("--assets", options.assetDir, "Folder of the game's content")
      ->check(CLI::ExistingDirectory);
  cli.add_option("--scene", options.scene, "Open this scene instead of booting the game");
  cli.add_option("--screenshot", options.screenshot,
                 "Write a PNG of the game's frame (not the bars) after --frames frames")
      ->check(FolderExists());
  cli.add_option("--screenshot-window", options.windowScreenshot,
                 "Write a PNG of the whole window, bars included, after --frames frames")
      ->check(FolderExists());
  cli.add_option("--replay", options.replay, "Play a recorded session (with --headless)");
  cli.add_option("--record", options.record,
                 "Write the session played (the window, or --autoplay) to this file for --replay")
      ->check(FolderExists());
  cli.add_option("--level", options.level, "Play this level file instead of the level list");
  cli.add_option(
      "--check-level", options.checkLevel,
      "Check a level file, print its problems and exit (1 when it has any, 2 when it is no "
      "usable level)");
  cli.add_flag("--schema", options.schema,
               "Print the JSON Schema of the template, scene and level files (for an editor) and "
               "exit");
  cli.add_option("--autoplay", options.autoplay, "A bot plays N attempts (with --headless)")
      ->check(WholeNumber("attempts", kMaxAutoplayAttempts));
  // The handle is kept because the value alone cannot tell whether --player was given: "perfect"
  // is also the default. Its count() is asked after the parse.
  CLI::Option* player =
      cli.add_option("--player", options.player,
                     "With --autoplay: who plays, the look-ahead bot (perfect, the default) or a "
                     "human-like model, seeded by --seed")
          ->check(CLI::Validator(
              [](std::string& text) -> std::string {
                // The names come from PlayerModelNames both for the test and for the message, so a
                // model added there is accepted and listed here without a change.
                const std::vector<std::string>& models = PlayerModelNames();
                if (std::find(models.begin(), models.end(), text) != models.end()) return {};
                return fmt::format("no player model {}; the models are {}", text,
                                   fmt::join(models, ", "));
              },
              "MODEL"));
  cli.add_flag("--census", options.census,
               "With --autoplay: at every start screen, nodes, tweens, routines and pooled copies "
               "must be back to that level's first count (exit 1 when not)");
  cli.add_option("--seed", options.seed, "Seed of the random generator");
  cli.add_flag("--mute", options.mute, "No sound");
  // This flag stores nothing in the options: parsing it calls Enable at once, even if a
  // combination check refuses the command line later.
  cli.add_flag_callback("--profile-boot", Plinth::BootProfile::Enable, "Print the boot's phases");
  cli.add_flag("--reset-progress", options.resetProgress, "Forget stored progress before starting");
  cli.add_option(
         "--tap", options.taps,
         "A tap at the centre of the game's frame at this frame, in place of the pointer (for "
         "screenshots of play); may be given more than once")
      ->check(WholeNumber("frames", kMaxFrames));
  // CLI11 keeps a reference to this string, so it has to stay alive until the parse is over.
  std::string windowSize;
  cli.add_option("--window", windowSize,
                 "The window's size in points, WIDTHxHEIGHT (the game keeps its portrait frame "
                 "in it, with bars beside)")
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            // Only tests the text; TakeWindowOptions reads the two numbers again once the parse is
            // done.
            if (ReadWindowSize(text)) return {};
            return fmt::format("expected WIDTHxHEIGHT in window points, from {}x{} to {}x{}",
                               kMinWindowWidth, kMinWindowHeight, kMaxWindowSide, kMaxWindowSide);
          },
          "WIDTHxHEIGHT"));
  cli.add_flag("--fullscreen", options.fullscreen,
               "Fill the display (the game keeps its portrait frame, with bars beside)");

  // CLI11's parse of a vector takes the arguments last first. {"washer", "--seed", "7"} becomes
  // {"7", "--seed", "washer"}, and dropping the back element removes the program's name. The empty
  // test guards pop_back against a list without even that name.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  if (!reversed.empty()) reversed.pop_back();  // the program's name
  try {
    // Help and version requests arrive as exceptions derived from ParseError. They have to be
    // caught before it, or --help would end with the usage status instead of 0.
    cli.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    return {std::nullopt, 0, cli.help()};
  } catch (const CLI::CallForVersion& version) {
    return {std::nullopt, 0, fmt::format("{}\n", version.what())};
  } catch (const CLI::ParseError& error) {
    return {std::nullopt, kUsageExitStatus, error.what()};
  }

  auto refuse = [](std::string message) {
    return CommandLine{std::nullopt, kUsageExitStatus, std::move(message)};
  };
  // From here on the combinations are checked, and the first one that fails decides the message.
  if (options.census && !options.autoplay) {
    return refuse("--census: counts what the bot's attempts leave behind; give --autoplay");
  }
  // Asks whether the option was given, not what it holds, so "--player perfect" without --autoplay
  // is refused as well.
  if (player->count() > 0 && !options.autoplay) {
    return refuse("--player: picks who plays the --autoplay attempts; give --autoplay");
  }
  if (!options.replay.empty() && !options.headless) {
    return refuse("--replay: a session is played back --headless");
  }
  if (options.autoplay && !options.headless) {
    return refuse("--autoplay: the bot plays --headless");
  }
  if (!options.replay.empty() && (options.autoplay || !options.record.empty())) {
    return refuse("--replay: plays a recorded session alone (no --autoplay, no --record)");
  }
  // Headless play has a player to record only when the bot plays: "--headless --autoplay 5
  // --record run" passes, "--headless --record run" does not.
  if (!options.record.empty() && options.headless && !options.autoplay) {
    return refuse("--record: records the window's play, or --headless --autoplay");
  }
  if (!options.record.empty() && !options.scene.empty()) {
    return refuse("--record: records the game as it boots; not with --scene");
  }
  if (!options.replay.empty() && !options.level.empty()) {
    return refuse("--replay: the session names its own level; --level is not taken with it");
  }
  if (!options.taps.empty() && options.headless) {
    return refuse("--tap: scripted taps go to the window; headless play takes --replay");
  }
  // Besides checking, this call copies the window size into the options, so it must come before
  // they are moved out below.
  if (auto problem = TakeWindowOptions(windowSize, options)) return refuse(*problem);
  return {std::move(options), 0, {}};
}

// Loads the level only for its error; the template that was read is dropped again.
engine::Result<void> CheckLevelFile(const std::string& path) {
  auto level = LoadLevelFile(path);
  if (!level) return engine::Error{level.error()};
  return {};
}

engine::Result<std::shared_ptr<const engine::Template>> LoadLevelFile(const std::string& path) {
  // The rules have to be in place before Parse runs below, since they are handed to the template
  // loader and not called from here.
  InstallLevelRules();
  std::error_code ec;
  // Also turns away a folder, which some platforms would let an ifstream open.
  if (!std::filesystem::is_regular_file(path, ec)) {
    return engine::Error{fmt::format("--level: no such file: {}", path)};
  }
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  // A file that did not open or failed while being read ends here. An empty file does not:
  // inserting nothing sets the fail bit of `text`, not of `file`, so Parse gets to judge it.
  if (!file || file.bad()) return engine::Error{fmt::format("--level: cannot read {}", path)};
  auto level = engine::Template::Parse(text.str(), path);
  if (!level) return engine::Error{fmt::format("--level: {}", level.error())};
  const engine::Node& root = level.value()->Prototype();
  // Any template can parse, so a level is told by its root: one of the root's own components must
  // be registered as LevelSettings. Components further down do not count.
  for (size_t i = 0; i < root.ComponentCount(); ++i) {
    const engine::ComponentType* type = engine::ComponentRegistry::Find(*root.ComponentAt(i));
    if (type && type->name == "LevelSettings") return level.value();
  }
  return engine::Error{
      fmt::format("--level: {}: the root node has no LevelSettings, so it is no level", path)};
}

engine::TemplateRef ReloadLevelFile(const engine::TemplateRef& level) {
  // Forgetting comes before loading, so that the files are read again and an edit shows up. A
  // reference that holds no template has nothing to forget.
  if (const engine::Template* loaded = level.Get()) engine::Templates::Forget(*loaded);
  auto reloaded = LoadLevelFile(level.Name());
  if (!reloaded) {
    engine::Log::Error(fmt::format("{}; playing it as it was", reloaded.error()));
    // Hands the caller's own reference back, so a half-finished edit does not stop the restart.
    return level;
  }
  return engine::TemplateRef(level.Name(), reloaded.value());
}

std::string GameContentSchema() {
  // The settings are not a component type, so they are handed in by name with a function that
  // reflects them. A freshly made object is enough, because it is needed only to visit its fields.
  return engine::ContentSchema({{"PlinthSettings", [](engine::Fields& fields) {
                                   Plinth::PlinthSettings settings;
                                   settings.Reflect(fields);
                                 }}});
}

engine::Result<void> CheckAssetFolder() {
  std::filesystem::path folder = engine::AssetDirectory();
  std::error_code error;
  // Only the scenes folder is looked for; a folder that cannot be read counts as missing.
  if (std::filesystem::is_directory(folder / "scenes", error)) return {};
  return engine::Error{fmt::format(
      "no game content in {} (it has no scenes/ folder): give --assets DIR or set WASHER_ASSETS, "
      "or install the game so that its content is in share/washer beside its bin/",
      folder.string())};
}

engine::Result<void> CheckContentOptions(const Options& options) {
  // --level and --replay cannot both be set here, because ReadCommandLine refuses the pair; the
  // order of the two tests therefore decides nothing.
  if (!options.level.empty()) return CheckLevelFile(options.level);
  if (!options.replay.empty()) {
    auto session = ReadSession(options.replay);
    if (!session) return engine::Error{fmt::format("--replay: {}", session.error())};
    // A session that names no level leaves nothing more to check once it has been read.
    if (!session.value().level.empty()) {
      if (auto level = CheckLevelFile(session.value().level); !level) return level;
    }
  }
  return {};
}

}  // namespace washer
