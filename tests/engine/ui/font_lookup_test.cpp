// Fonts are found through fontconfig by family, with the content's own copy when the system has
// none (the installed game's run without system fonts is in tests/install).

#include "engine/ui/font_lookup.h"

#include <gtest/gtest.h>

#include "engine/ui/glyph_atlas.h"

namespace engine {
namespace {

TEST(FontLookupTest, AnInstalledFamilyIsFoundAndAMissingOneIsNotSubstituted) {
  std::filesystem::path dejavu = FindInstalledFont("DejaVu Sans", "DejaVu Sans");
  EXPECT_EQ(dejavu.filename(), "DejaVuSans.ttf") << "fonts-dejavu-core is installed by setup";
  EXPECT_TRUE(std::filesystem::is_regular_file(dejavu));
  // fontconfig answers every query with its closest font; another family is no answer.
  EXPECT_EQ(FindInstalledFont("No Such Family Here:bold", "No Such Family Here"), "");
  EXPECT_EQ(FindInstalledFont("dejavu sans", "DejaVu Sans"), dejavu)
      << "families match in any case";
}

TEST(FontLookupTest, TheShippedFontIsInTheContentAndOpens) {
  EXPECT_TRUE(std::filesystem::is_regular_file(Fonts::Resolve(Fonts::kShippedPath)));
  Fonts::SetDefaultPath(Fonts::kShippedPath);
  auto checked = Fonts::CheckDefault();
  Fonts::SetDefaultPath({});
  EXPECT_TRUE(checked.ok()) << checked.error();
  EXPECT_EQ(Fonts::SymbolFallbackPath().filename(), "DejaVuSans.ttf");
}

}  // namespace
}  // namespace engine
