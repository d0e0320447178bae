#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/result.h"

namespace engine {

class RenderBackend;

// Where the UI finds its font: the path set here, else $WASHER_FONT, else the
// bold rounded Quicksand installed on the system (found through fontconfig),
// else the copy shipped with the content. A relative path is taken under the
// asset folder.
class Fonts {
 public:
  static constexpr const char* kShippedPath = "fonts/Quicksand-Bold.ttf";
  // For characters the UI font lacks (symbols): DejaVu Sans through fontconfig, "" without it.
  [[nodiscard]] static std::filesystem::path SymbolFallbackPath();
  // An empty path goes back to the environment and the installed fonts.
  static void SetDefaultPath(std::filesystem::path path);
  [[nodiscard]] static std::filesystem::path DefaultPath();
  // The file a label's "font" names ("" is the default font).
  [[nodiscard]] static std::filesystem::path Resolve(const std::string& font);
  // Whether the default font opens; the error names the file and how to set another.
  static Result<void> CheckDefault();
};

// One rasterised character: its block in the atlas, and how far the pen moves.
struct Glyph {
  Vec2 uvMin{0.0f};
  Vec2 uvMax{0.0f};
  int width = 0;  // pixels of the block; 0 for blanks
  int height = 0;
  int advance = 0;
};

struct FontMetrics {
  int height = 0;    // ascent to descent
  int lineSkip = 0;  // from one baseline to the next
};

// Characters rasterised through SDL_ttf into one single-channel texture
// that also holds a white block, so images and text draw from one texture.
// The image of the texture is kept only once a backend that shows textures
// asks for it: for one that draws nothing (headless) glyphs are placed, and
// their blocks and advances known, without a megabyte of texels behind them.
class GlyphAtlas {
 public:
  // Faces are rasterised at most this many pixels high; larger labels scale up.
  static constexpr int kMaxPixelSize = 512;

  static constexpr int kSize = 1024;

  GlyphAtlas();
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  class Face;
  // A font file at a pixel size, opened on first use; nullptr (and one error
  // naming the file) when it cannot be opened.
  Face* GetFace(const std::filesystem::path& path, int pixelSize);
  [[nodiscard]] const FontMetrics& Metrics(const Face& face) const;
  // The glyph of a character (rasterised on first use).
  const Glyph& GetGlyph(Face& face, char32_t character);
  // Extra advance between two characters of one face.
  int Kerning(Face& face, char32_t previous, char32_t next);

  [[nodiscard]] Vec2 WhiteUv() const { return {1.5f / kSize, 1.5f / kSize}; }
  // Starts a frame: a full atlas is emptied here, between frames.
  void BeginFrame();
  // The texture on this backend, with every new glyph uploaded.
  uint32_t Texture(const std::shared_ptr<RenderBackend>& backend);
  // Bytes held for the texture's image (none until a backend that shows textures asked).
  [[nodiscard]] size_t ImageBytes() const { return _texels.capacity(); }

 private:
  bool Place(int width, int height, int& x, int& y);
  void Reset();

  std::vector<uint8_t> _texels;  // empty while no backend shows the texture
  std::map<std::pair<std::string, int>, std::unique_ptr<Face>> _faces;
  std::vector<std::string> _failedPaths;
  std::weak_ptr<RenderBackend> _backend;  // the texture dies with its backend
  uint32_t _texture = 0;
  int _cursorX = 0;
  int _cursorY = 0;
  int _rowHeight = 0;
  int _dirtyLow = kSize;
  int _dirtyHigh = 0;
  bool _full = false;
};

}  // namespace engine
