/*
 * Picks the UI font file, then turns its characters into blocks of one shared atlas as text asks
 * for them. A face is opened per file and size, a glyph is rendered and packed on first use, and
 * the rows touched are gathered in a dirty range that Texture uploads. When a block does not fit,
 * the atlas is only marked full; BeginFrame then clears the blocks, so it has to run before a
 * frame's glyphs are fetched.
 */
#include "engine/ui/glyph_atlas.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/render/render_backend.h"
#include "engine/ui/font_lookup.h"

namespace engine {
namespace {

constexpr int kPadding = 1;
// The block sits at the atlas origin; WhiteUv points 1.5 texels in, so the texels around that
// point are white as well.
constexpr int kWhiteBlock = 4;

std::optional<std::filesystem::path>& DefaultOverride() {
  static std::optional<std::filesystem::path> path;
  return path;
}

bool EnsureTtf() {
  if (TTF_WasInit() > 0) return true;
  if (TTF_Init() == 0) return true;
  Log::Error(fmt::format("Cannot start the font renderer: {}", TTF_GetError()));
  return false;
}

}  // namespace

class GlyphAtlas::Face {
 public:
  TTF_Font* font = nullptr;
  // DejaVu at the same size, for characters the face lacks (symbols); opened on first need.
  TTF_Font* fallback = nullptr;
  // Set before the fallback is opened, so a missing fallback is looked up once per face, not once
  // per character.
  bool fallbackTried = false;
  int pixelSize = 0;
  FontMetrics metrics;
  std::unordered_map<char32_t, Glyph> glyphs;
};

void Fonts::SetDefaultPath(std::filesystem::path path) {
  if (path.empty()) {
    DefaultOverride().reset();
  } else {
    DefaultOverride() = std::move(path);
  }
}

std::filesystem::path Fonts::DefaultPath() {
  if (DefaultOverride()) return *DefaultOverride();
  // A variable set to nothing counts as unset.
  if (const char* env = std::getenv("WASHER_FONT"); env && *env) return env;
  if (auto installed = FindInstalledFont("Quicksand:bold", "Quicksand"); !installed.empty()) {
    return installed;
  }
  return kShippedPath;
}

std::filesystem::path Fonts::SymbolFallbackPath() {
  return FindInstalledFont("DejaVu Sans", "DejaVu Sans");
}

std::filesystem::path Fonts::Resolve(const std::string& font) {
  std::filesystem::path path = font.empty() ? DefaultPath() : std::filesystem::path(font);
  return path.is_relative() ? AssetDirectory() / path : path;
}

Result<void> Fonts::CheckDefault() {
  std::filesystem::path path = Resolve("");
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    return Error{
        fmt::format("UI font not found: {} (install fonts-quicksand, or set WASHER_FONT to a "
                    ".ttf file)",
                    path.string())};
  }
  if (!EnsureTtf())
    return Error{fmt::format("UI font {} cannot be read: {}", path.string(), TTF_GetError())};
  // The size does not matter here: the font is opened only to prove that it can be read.
  TTF_Font* font = TTF_OpenFont(path.string().c_str(), 16);
  if (!font)
    return Error{fmt::format("UI font {} cannot be read: {}", path.string(), TTF_GetError())};
  TTF_CloseFont(font);
  return {};
}

namespace {

// The alpha of an ARGB surface into the atlas image, whose rows are kSize apart.
void CopyCoverage(SDL_Surface& pixels, uint8_t* target) {
  SDL_LockSurface(&pixels);
  for (int row = 0; row < pixels.h; ++row) {
    // pitch counts bytes and may exceed the row's pixels, so the row is found on a byte pointer
    // before the cast.
    const auto* rowPixels = reinterpret_cast<const uint32_t*>(
        static_cast<const uint8_t*>(pixels.pixels) + static_cast<ptrdiff_t>(row) * pixels.pitch);
    uint8_t* line = target + static_cast<ptrdiff_t>(row) * GlyphAtlas::kSize;
    for (int column = 0; column < pixels.w; ++column)
      line[column] = static_cast<uint8_t>(rowPixels[column] >> 24);
  }
  SDL_UnlockSurface(&pixels);
}

}  // namespace

GlyphAtlas::GlyphAtlas() {
  Reset();
}

GlyphAtlas::~GlyphAtlas() {
  for (auto& [key, face] : _faces) {
    if (face->font) TTF_CloseFont(face->font);
    if (face->fallback) TTF_CloseFont(face->fallback);
  }
  if (auto backend = _backend.lock(); backend && _texture) backend->DestroyTexture(_texture);
}

// Empties the atlas but keeps the faces open. Glyph references handed out earlier, and their
// texture coordinates, are void after this. With no image held, only the placement starts over.
void GlyphAtlas::Reset() {
  if (!_texels.empty()) {
    std::fill(_texels.begin(), _texels.end(), uint8_t{0});
    for (int y = 0; y < kWhiteBlock; ++y) {
      std::fill_n(_texels.begin() + static_cast<ptrdiff_t>(y) * kSize, kWhiteBlock, uint8_t{255});
    }
  }
  for (auto& [key, face] : _faces) face->glyphs.clear();
  // Packing resumes right of the white block, at x = 5; the row height starts at 4 so that the
  // next row clears the block.
  _cursorX = kWhiteBlock + kPadding;
  _cursorY = 0;
  _rowHeight = kWhiteBlock;
  _dirtyLow = 0;
  _dirtyHigh = kSize;
  _full = false;
}

GlyphAtlas::Face* GlyphAtlas::GetFace(const std::filesystem::path& path, int pixelSize) {
  // Clamped before the key is built, so sizes 600 and 512 share one face.
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  auto key = std::make_pair(path.string(), pixelSize);
  if (auto found = _faces.find(key); found != _faces.end()) return found->second.get();
  // Failure is remembered by path alone, so the error is logged once whatever sizes are asked for.
  if (std::find(_failedPaths.begin(), _failedPaths.end(), key.first) != _failedPaths.end())
    return nullptr;
  TTF_Font* font = EnsureTtf() ? TTF_OpenFont(key.first.c_str(), pixelSize) : nullptr;
  if (!font) {
    Log::Error(fmt::format("Cannot open the font {}: {}", key.first, TTF_GetError()));
    _failedPaths.push_back(key.first);
    return nullptr;
  }
  auto face = std::make_unique<Face>();
  face->font = font;
  face->pixelSize = pixelSize;
  // The symbol font itself needs no fallback, which would be the same file again.
  face->fallbackTried = key.first == Fonts::SymbolFallbackPath().string();
  face->metrics = {TTF_FontHeight(font), TTF_FontLineSkip(font)};
  Face* made = face.get();
  _faces.emplace(std::move(key), std::move(face));
  return made;
}

const FontMetrics& GlyphAtlas::Metrics(const Face& face) const {
  return face.metrics;
}

int GlyphAtlas::Kerning(Face& face, char32_t previous, char32_t next) {
  return TTF_GetFontKerningSizeGlyphs32(face.font, previous, next);
}

// Packs blocks left to right in rows, each as tall as its tallest block. After a reset a 20 by 30
// block lands at (5, 0) and moves the cursor to x = 26; once a block no longer fits the width, the
// next row starts at y = 31 if none was taller. Returns false, with x and y untouched, when there
// is no room.
bool GlyphAtlas::Place(int width, int height, int& x, int& y) {
  if (width + kPadding > kSize || height + kPadding > kSize) return false;
  if (_cursorX + width + kPadding > kSize) {
    _cursorX = 0;
    _cursorY += _rowHeight + kPadding;
    _rowHeight = 0;
  }
  if (_cursorY + height + kPadding > kSize) return false;
  x = _cursorX;
  y = _cursorY;
  _cursorX += width + kPadding;
  _rowHeight = std::max(_rowHeight, height);
  return true;
}

// The reference stays good while other glyphs are added, since unordered_map does not move its
// elements, but not past Reset.
const Glyph& GlyphAtlas::GetGlyph(Face& face, char32_t character) {
  if (auto found = face.glyphs.find(character); found != face.glyphs.end()) return found->second;
  Glyph glyph;
  bool blank = character == U' ' || character == U'\t' || character == U'\n';
  TTF_Font* source = face.font;
  if (!blank && !TTF_GlyphIsProvided32(face.font, character)) {
    if (!face.fallbackTried) {
      face.fallbackTried = true;
      auto fallback = Fonts::SymbolFallbackPath();
      if (!fallback.empty()) face.fallback = TTF_OpenFont(fallback.c_str(), face.pixelSize);
    }
    if (face.fallback && TTF_GlyphIsProvided32(face.fallback, character)) source = face.fallback;
  }
  int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
  if (TTF_GlyphMetrics32(source, character, &minX, &maxX, &minY, &maxY, &advance) == 0) {
    glyph.advance = advance;
  }
  // Rendered in white, so only the alpha channel carries the shape.
  SDL_Surface* surface =
      blank ? nullptr : TTF_RenderGlyph32_Blended(source, character, SDL_Color{255, 255, 255, 255});
  SDL_Surface* pixels =
      surface ? SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
  int x = 0;
  int y = 0;
  if (pixels && Place(pixels->w, pixels->h, x, y)) {
    if (!_texels.empty())
      CopyCoverage(*pixels, _texels.data() + static_cast<ptrdiff_t>(y) * kSize + x);
    glyph.width = pixels->w;
    glyph.height = pixels->h;
    glyph.uvMin = Vec2(static_cast<float>(x), static_cast<float>(y)) / static_cast<float>(kSize);
    glyph.uvMax = Vec2(static_cast<float>(x + pixels->w), static_cast<float>(y + pixels->h)) /
                  static_cast<float>(kSize);
    _dirtyLow = std::min(_dirtyLow, y);
    _dirtyHigh = std::max(_dirtyHigh, y + pixels->h);
  } else if (pixels) {
    _full = true;  // emptied at the next frame; this character stays blank until then
  }
  if (pixels) SDL_FreeSurface(pixels);
  if (surface) SDL_FreeSurface(surface);
  // Stored even when nothing was rendered, so a failing character is not tried again before the
  // next reset.
  return face.glyphs.emplace(character, glyph).first->second;
}

void GlyphAtlas::BeginFrame() {
  if (_full) Reset();
}

uint32_t GlyphAtlas::Texture(const std::shared_ptr<RenderBackend>& backend) {
  // Also true when the former backend is gone: the expired pointer locks to null.
  if (_backend.lock() != backend) {
    if (auto old = _backend.lock(); old && _texture) old->DestroyTexture(_texture);
    _backend = backend;
    _texture = backend->CreateTexture(kSize, kSize);
    if (_texels.empty() && backend->KeepsTextures()) {
      // The glyphs placed so far have no image: they are made again as they are next used.
      _texels.assign(static_cast<size_t>(kSize) * kSize, 0);
      Reset();
    }
    // A new texture holds none of the atlas yet, so every row is due.
    _dirtyLow = 0;
    _dirtyHigh = kSize;
  }
  if (_texels.empty()) {
    _dirtyLow = kSize;
    _dirtyHigh = 0;
  } else if (_dirtyLow < _dirtyHigh) {
    // Whole rows are sent, so the source is one unbroken run of lines kSize wide.
    backend->UpdateTexture(_texture, 0, _dirtyLow, kSize, _dirtyHigh - _dirtyLow,
                           _texels.data() + static_cast<ptrdiff_t>(_dirtyLow) * kSize);
    _dirtyLow = kSize;
    _dirtyHigh = 0;
  }
  return _texture;
}

}  // namespace engine
