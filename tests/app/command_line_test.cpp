// The command line: every option either works or is refused with exit status 2 and a message
// saying why.

#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/paths.h"

namespace washer {
namespace {

// A macro, not a constant, so that the compiler can join it with the file name beside it into one
// literal. The closing slash belongs to it: used alone, it names the folder itself.
#define LEVELS WASHER_TEST_DIR "/fixtures/levels/"
#define SESSIONS WASHER_TEST_DIR "/fixtures/sessions/"

// One command line and what has to come of it. As message is compared as a prefix, an empty one
// matches whatever was printed.
struct Case {
  std::vector<std::string> arguments;  // after the program's name
  int status;
  std::string message;  // the start of what is printed; empty: the options are used
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// It makes a failing row show its arguments instead of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) {
  for (const std::string& argument : c.arguments) *out << argument << ' ';
}

// These two strings stand above kCases because the table copies them while it is initialised, and
// objects at namespace scope in one source file are initialised in order of definition.
const std::string kFramesRange = "--frames: expected a whole number of frames from 1 to 100000000";
const std::string kWindowSize =
    "--window: expected WIDTHxHEIGHT in window points, from 180x320 to 16384x16384";

// Ranges are tested on both sides of their limits: 1 and 100000000 frames pass, 0 and 100000001 do
// not; 180x320 passes, 179x320 and 1920x319 do not. A row has to satisfy the other rules to reach
// the one it tests, which is why the unknown player "lucky" comes with --headless and --autoplay.
// A message may stop early where the rest does not matter, as in the row for the malformed level,
// which ends after the JSON library's error number.
const Case kCases[] = {
    {{}, 0, ""},
    {{"--help"}, 0, "washer: tap to fling"},
    {{"--version"}, 0, "washer "},
    {{"--frames", "1"}, 0, ""},
    {{"--frames", "100000000"}, 0, ""},
    {{"--frames", "0"}, 2, kFramesRange},
    {{"--frames", "-5"}, 2, kFramesRange},
    {{"--frames", "100000001"}, 2, kFramesRange},
    {{"--frames", "1.5"}, 2, kFramesRange},
    {{"--frames", "1e999"}, 2, kFramesRange},
    {{"--frames", "ten"}, 2, kFramesRange},
    {{"--frames"}, 2, "--frames: 1 required"},
    {{"--autoplay", "-1"}, 2, "--autoplay: expected a whole number of attempts from 1 to 1000000"},
    {{"--autoplay", "0"}, 2, "--autoplay: expected a whole number of attempts from 1 to 1000000"},
    {{"--autoplay", "10"}, 2, "--autoplay: the bot plays --headless"},
    {{"--headless", "--autoplay", "10"}, 0, ""},
    {{"--headless", "--autoplay", "10", "--census"}, 0, ""},
    {{"--headless", "--autoplay", "10", "--player", "reactive"}, 0, ""},
    {{"--headless", "--autoplay", "10", "--player", "lucky"},
     2,
     "--player: no player model lucky; the models are perfect, eager, steady, hesitant, "
     "reactive"},
    {{"--headless", "--player", "steady"},
     2,
     "--player: picks who plays the --autoplay attempts; give --autoplay"},
    {{"--headless", "--census"},
     2,
     "--census: counts what the bot's attempts leave behind; give --autoplay"},
    {{"--headless", "--autoplay", "3", "--record", "/no/such/folder/s.json"},
     2,
     "--record: the folder /no/such/folder does not exist"},
    {{"--headless", "--autoplay", "3", "--record", WASHER_TEST_DIR},
     2,
     "--record: " WASHER_TEST_DIR " is a folder; give the name of a file"},
    {{"--headless", "--autoplay", "3", "--record", WASHER_TEST_DIR "/"},
     2,
     "--record: " WASHER_TEST_DIR "/ is a folder; give the name of a file"},
    {{"--record", "."}, 2, "--record: . is a folder; give the name of a file"},
    {{"--screenshot", WASHER_TEST_DIR}, 2, "--screenshot: " WASHER_TEST_DIR " is a folder"},
    {{"--screenshot-window", WASHER_TEST_DIR},
     2,
     "--screenshot-window: " WASHER_TEST_DIR " is a folder"},
    {{"--scene", "Game", "--record", "s.json"},
     2,
     "--record: records the game as it boots; not with --scene"},
    {{"--headless", "--record", "s.json"},
     2,
     "--record: records the window's play, or --headless --autoplay"},
    {{"--replay", SESSIONS "malformed.json"}, 2, "--replay: a session is played back --headless"},
    {{"--headless", "--replay", SESSIONS "absent.json"},
     2,
     "--replay: no such session file: " SESSIONS "absent.json"},
    {{"--headless", "--replay", SESSIONS "malformed.json"},
     2,
     "--replay: " SESSIONS "malformed.json: malformed JSON: [json.exception.parse_error.101] parse "
     "error at line 2, column 1: syntax error while parsing object key"},
    // What a session says is bounded as the command line bounds it.
    {{"--headless", "--replay", SESSIONS "frames_huge.json"},
     2,
     "--replay: " SESSIONS
     "frames_huge.json: /frames: expected a whole number from 0 to 100000000, "
     "got 2147483648"},
    {{"--headless", "--replay", SESSIONS "viewport_huge.json"},
     2,
     "--replay: " SESSIONS "viewport_huge.json: /viewport/1/1: expected a whole number from 180 to "
     "16384, got 100000"},
    {{"--headless", "--replay", SESSIONS "progress_overflow.json"},
     2,
     "--replay: " SESSIONS "progress_overflow.json: /progress/LevelNumber: expected a whole number "
     "from -2147483648 to 2147483647, got 4294967296"},
    {{"--headless", "--replay", SESSIONS "level_unprintable.json"},
     2,
     "--replay: " SESSIONS "level_unprintable.json: /level: expected a file name or \"\""},
    {{"--headless", "--replay", SESSIONS "attempt_wrong_type.json"},
     2,
     "--replay: " SESSIONS "attempt_wrong_type.json: /attempts/0/clothes: expected a whole number"},
    {{"--headless", "--replay", SESSIONS "not_a_session.json"},
     2,
     "--replay: " SESSIONS "not_a_session.json: /format: not a session file"},
    {{"--headless", "--replay", SESSIONS "bad_input.json"},
     2,
     "--replay: " SESSIONS "bad_input.json: /input/1/1: unknown input kind \"jump\""},
    {{"--headless", "--replay", SESSIONS "bad_input.json", "--autoplay", "2"},
     2,
     "--replay: plays a recorded session alone"},
    {{"--screenshot", "/no/such/folder/shot.png"},
     2,
     "--screenshot: the folder /no/such/folder does not exist"},
    {{"--screenshot", WASHER_TEST_DIR "/shot.png"}, 0, ""},
    {{"--screenshot", "shot.png"}, 0, ""},
    {{"--headless", "--screenshot", "shot.png"},
     2,
     "--screenshot: a screenshot needs the window; it cannot be taken --headless"},
    {{"--screenshot-window", "/no/such/folder/shot.png"},
     2,
     "--screenshot-window: the folder /no/such/folder does not exist"},
    {{"--headless", "--screenshot-window", "shot.png"},
     2,
     "--screenshot-window: a screenshot needs the window; it cannot be taken --headless"},
    {{"--window", "1920x1080"}, 0, ""},
    {{"--window", "180x320"}, 0, ""},
    {{"--window", "16384x16384", "--screenshot-window", "shot.png"}, 0, ""},
    {{"--window", "179x320"}, 2, kWindowSize},
    {{"--window", "1920x319"}, 2, kWindowSize},
    {{"--window", "16385x1080"}, 2, kWindowSize},
    {{"--window", "1920"}, 2, kWindowSize},
    {{"--window", "1920x"}, 2, kWindowSize},
    {{"--window", "x1080"}, 2, kWindowSize},
    {{"--window", "1920x1080x3"}, 2, kWindowSize},
    {{"--window", "-1920x1080"}, 2, kWindowSize},
    {{"--window", "1920X1080"}, 2, kWindowSize},
    {{"--window", "99999999999x1080"}, 2, kWindowSize},
    {{"--headless", "--window", "1920x1080"},
     2,
     "--window: sets the window; there is none --headless"},
    {{"--fullscreen"}, 0, ""},
    {{"--headless", "--fullscreen"}, 2, "--fullscreen: sets the window; there is none --headless"},
    {{"--fullscreen", "--window", "1920x1080"},
     2,
     "--fullscreen: takes the display's size; not with --window"},
    {{"--assets", "/no/such/folder"}, 2, "--assets: Directory does not exist: /no/such/folder"},
    {{"--seed", "many"}, 2, "Could not convert: --seed = many"},
    {{"--fast"}, 2, "The following argument was not expected: --fast"},
    {{"--level", LEVELS "good.json"}, 0, ""},
    {{"--level", LEVELS "no_settings.json"},
     2,
     "--level: " LEVELS "no_settings.json: the root node has no LevelSettings, so it is no level"},
    {{"--level", LEVELS "absent.json"}, 2, "--level: no such file: " LEVELS "absent.json"},
    {{"--level", LEVELS}, 2, "--level: no such file: " LEVELS},
    {{"--level", LEVELS "malformed.json"},
     2,
     "--level: " LEVELS "malformed.json: malformed JSON: [json.exception.parse_error.101]"},
    {{"--level", LEVELS "overflow.json"},
     2,
     "--level: " LEVELS
     "overflow.json: /children/0/position/1: the number 1e999 is beyond the range of a double"},
    {{"--level", LEVELS "unknown_key.json"},
     2,
     "--level: " LEVELS "unknown_key.json: /children/0/colour: unknown key \"colour\""},
};

// Has no state of its own; it only gives the table's rows a suite to run in.
class CommandLineTest : public ::testing::TestWithParam<Case> {};

// Takes a row through both stages a command line has to pass: reading the arguments, then checking
// the content they name. The second stage runs only when the first produced options, so a row does
// not say which of the two refused it.
TEST_P(CommandLineTest, WorksOrIsRefusedWithStatusTwoAndTheReason) {
  // The asset directory is shared by the whole process, and AssetFolderTest leaves a different one
  // behind. Setting it here for each row keeps the results independent of the order in which tests
  // run.
  engine::SetAssetDirectory(WASHER_TEST_DIR "/fixtures");
  // The program's name takes the first place, as in argv; the rows leave it out.
  std::vector<std::string> arguments{"washer"};
  arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  CommandLine line = ReadCommandLine(arguments);
  // Copies, so that a refusal by the content check can replace them while line keeps what the
  // first stage reported. The last expectation needs that untouched state.
  int status = line.exitStatus;
  std::string message = line.message;
  if (line.options) {
    // The result tests false when the content is refused, and then error() holds the reason.
    if (auto checked = CheckContentOptions(*line.options); !checked) {
      status = kUsageExitStatus;
      message = checked.error();
    }
  }
  EXPECT_EQ(status, GetParam().status);
  // Only as many characters as the row gives are compared: "washer " checks the first 7 of the
  // version text. A message shorter than that is taken whole by substr and simply fails to match.
  // The full message is added because the comparison shows no more than its start.
  EXPECT_EQ(message.substr(0, GetParam().message.size()), GetParam().message) << message;
  // Options are present exactly when the first stage has nothing to print and no error. For --help
  // the status is 0 but there is a message, so there are no options. A line refused only by the
  // content check still has its options here, which is why this looks at line and not at the
  // copies above.
  EXPECT_EQ(line.options.has_value(), line.exitStatus == 0 && line.message.empty());
}

// The rows are named by their index in the table, so a row inserted in the middle renumbers those
// after it. Add rows at the end where test names are used as filters.
INSTANTIATE_TEST_SUITE_P(Options, CommandLineTest, ::testing::ValuesIn(kCases));

// Only the reading stage runs here, so the scene and level names are compared as given and
// CheckContentOptions never looks at them. The folder for --assets has to exist all the same,
// since a missing one is refused while reading or checking.
TEST(CommandLineValuesTest, EveryAcceptedOptionReachesTheOptions) {
  CommandLine line =
      ReadCommandLine({"washer", "--headless", "--frames", "7", "--data-dir", "/tmp/d", "--assets",
                       WASHER_TEST_DIR, "--scene", "Showcase", "--level", "levels/good.json",
                       "--seed", "42", "--mute", "--reset-progress"});
  // Stops the test before the empty optional would be dereferenced, and prints why the line was
  // refused.
  ASSERT_TRUE(line.options) << line.message;
  const Options& options = *line.options;
  EXPECT_TRUE(options.headless);
  EXPECT_EQ(options.frames, 7);
  EXPECT_EQ(options.dataDir, "/tmp/d");
  EXPECT_EQ(options.assetDir, WASHER_TEST_DIR);
  EXPECT_EQ(options.scene, "Showcase");
  EXPECT_EQ(options.level, "levels/good.json");
  // The suffix makes the literal unsigned, which keeps the comparison from mixing signed and
  // unsigned values.
  EXPECT_EQ(options.seed, 42u);
  EXPECT_TRUE(options.mute);
  EXPECT_TRUE(options.resetProgress);
}

// Both lines carry --headless and --autoplay because the table shows each being required: --player
// needs --autoplay, and --autoplay needs --headless.
TEST(CommandLineValuesTest, ThePlayerModelReachesTheOptionsAndTheBotIsTheDefault) {
  CommandLine bot = ReadCommandLine({"washer", "--headless", "--autoplay", "2"});
  ASSERT_TRUE(bot.options) << bot.message;
  EXPECT_EQ(bot.options->player, "perfect");
  CommandLine tapper =
      ReadCommandLine({"washer", "--headless", "--autoplay", "2", "--player", "hesitant"});
  ASSERT_TRUE(tapper.options) << tapper.message;
  EXPECT_EQ(tapper.options->player, "hesitant");
}

// There is no --headless here, as the window size and both kinds of screenshot are refused with
// it. The two screenshot options are given different file names so that a mix-up between them
// would show.
TEST(CommandLineValuesTest, TheWindowsSizeAndScreenshotsReachTheOptions) {
  CommandLine line = ReadCommandLine(
      {"washer", "--window", "1920x1080", "--screenshot", "f.png", "--screenshot-window", "w.png"});
  ASSERT_TRUE(line.options) << line.message;
  EXPECT_EQ(line.options->windowWidth, 1920);
  EXPECT_EQ(line.options->windowHeight, 1080);
  EXPECT_FALSE(line.options->fullscreen);
  EXPECT_EQ(line.options->screenshot, "f.png");
  EXPECT_EQ(line.options->windowScreenshot, "w.png");
  // A separate line is needed because --fullscreen and --window exclude each other. The assignment
  // replaces the whole earlier result, so no size from the first line is left over.
  line = ReadCommandLine({"washer", "--fullscreen"});
  ASSERT_TRUE(line.options) << line.message;
  EXPECT_TRUE(line.options->fullscreen);
  // A width of 0 stands for no size having been asked for.
  EXPECT_EQ(line.options->windowWidth, 0) << "the default window";
}

// The fixtures folder exists but holds no game content, so this tests a different refusal from the
// one for a missing directory.
TEST(AssetFolderTest, AFolderWithoutContentIsRefusedNamingItAndHowToGiveAnother) {
  engine::SetAssetDirectory(WASHER_TEST_DIR "/fixtures");
  auto refused = CheckAssetFolder();
  // Put back before the first assertion: a failing ASSERT returns from the test at once and would
  // leave the fixtures folder set for the tests after it. The result was already taken above, so
  // the change does not affect it.
  engine::SetAssetDirectory(WASHER_ASSET_DIR);
  ASSERT_FALSE(refused.ok());
  // Searches for the phrase instead of comparing the whole text, so the wording around it may
  // change as long as the folder is still named.
  EXPECT_NE(refused.error().find("no game content in " WASHER_TEST_DIR "/fixtures"),
            std::string::npos)
      << refused.error();
  // The message has to offer both ways of naming another folder, so each is looked for separately.
  EXPECT_NE(refused.error().find("--assets"), std::string::npos);
  EXPECT_NE(refused.error().find("WASHER_ASSETS"), std::string::npos);
  // The counterpart: the same check accepts the game's own folder, which shows that the refusal
  // came from the folder and that the directory was put back.
  EXPECT_TRUE(CheckAssetFolder().ok());
}

}  // namespace
}  // namespace washer
