// Where the game keeps its data and finds its content.

#include "engine/core/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace engine {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : _name(name) {
    if (const char* old = std::getenv(name)) _old = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (_old) {
      ::setenv(_name, _old->c_str(), 1);
    } else {
      ::unsetenv(_name);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* _name;
  std::optional<std::string> _old;
};

TEST(PathsTest, DataDirectoryFollowsXdgThenHome) {
  ScopedEnv home("HOME", "/home/player");
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/data/xdg");
    EXPECT_EQ(DataDirectory(), std::filesystem::path("/data/xdg/washer"));
  }
  {
    ScopedEnv xdg("XDG_DATA_HOME", "");
    EXPECT_EQ(DataDirectory(), std::filesystem::path("/home/player/.local/share/washer"));
  }
}

// The overrides below cannot be undone, so they come after the tests of the defaults.
TEST(PathsTest, ExplicitDataDirectoryWins) {
  ScopedEnv xdg("XDG_DATA_HOME", "/data/xdg");
  SetDataDirectory("/tmp/washer-data");
  EXPECT_EQ(DataDirectory(), std::filesystem::path("/tmp/washer-data"));
}

TEST(PathsTest, AssetDirectoryIsFoundFromTheProgramAndCanBeOverridden) {
  {
    ScopedEnv env("WASHER_ASSETS", nullptr);
    // No folder of the build machine is kept in the program: the content is found from the
    // program's own folder, where the build links the source tree's content.
    ASSERT_FALSE(ExecutableDirectory().empty());
    EXPECT_EQ(AssetDirectory(), (ExecutableDirectory() / "../share/washer").lexically_normal());
    EXPECT_TRUE(std::filesystem::equivalent(AssetDirectory(), WASHER_ASSET_DIR));
    ScopedEnv set("WASHER_ASSETS", "/opt/washer/assets");
    EXPECT_EQ(AssetDirectory(), std::filesystem::path("/opt/washer/assets"));
  }
  SetAssetDirectory("/elsewhere");
  EXPECT_EQ(AssetDirectory(), std::filesystem::path("/elsewhere"));
}

}  // namespace
}  // namespace engine
