#include "engine/tween/detail/tween_text.h"

#include <cctype>
#include <limits>

namespace engine::detail {
namespace {

struct Tag {
  size_t end = 0;  // index of '>'
  size_t nameStart = 0;
  size_t nameLength = 0;
  bool closing = false;
};

// A tag starting at text[at] == '<': <name>, <name=value> or </name>.
bool ReadTag(const std::string& text, size_t at, Tag& tag) {
  if (at >= text.size() || text[at] != '<') return false;
  size_t i = at + 1;
  tag.closing = i < text.size() && text[i] == '/';
  if (tag.closing) ++i;
  tag.nameStart = i;
  while (i < text.size() &&
         (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '-' || text[i] == '_'))
    ++i;
  tag.nameLength = i - tag.nameStart;
  if (tag.nameLength == 0 || !std::isalpha(static_cast<unsigned char>(text[tag.nameStart])))
    return false;
  while (i < text.size() && text[i] != '>' && text[i] != '<') ++i;
  if (i >= text.size() || text[i] != '>') return false;
  tag.end = i;
  return true;
}

// Bytes of the UTF-8 character starting with this byte.
size_t CharBytes(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xe) return 3;
  if ((lead >> 3) == 0x1e) return 4;
  return 1;
}

// The tags opened in the part typed so far, innermost last, to close where typing stops.
class OpenTags {
 public:
  void Track(const std::string& text, const Tag& tag) {
    if (!tag.closing) {
      if (_depth < kMax) _tags[_depth++] = tag;
      return;
    }
    // Close the innermost open tag of that name (and anything opened inside it).
    for (int d = _depth - 1; d >= 0; --d) {
      if (text.compare(_tags[d].nameStart, _tags[d].nameLength, text, tag.nameStart,
                       tag.nameLength) == 0) {
        _depth = d;
        return;
      }
    }
  }

  void CloseAll(std::string& out, const std::string& text) {
    while (_depth > 0) {
      const Tag& last = _tags[--_depth];
      out.append("</");
      out.append(text, last.nameStart, last.nameLength);
      out.push_back('>');
    }
  }

 private:
  static constexpr int kMax = 16;
  Tag _tags[kMax];
  int _depth = 0;
};

// A walk over the visible characters of a text (tags are not seen): where it stopped and how
// many it passed.
struct VisibleWalk {
  size_t end = 0;
  int visible = 0;
};

VisibleWalk WalkVisible(const std::string& text, bool richText, int most) {
  VisibleWalk walk;
  Tag tag;
  while (walk.end < text.size() && walk.visible < most) {
    if (richText && ReadTag(text, walk.end, tag)) {
      walk.end = tag.end + 1;
      continue;
    }
    walk.end += CharBytes(static_cast<unsigned char>(text[walk.end]));
    ++walk.visible;
  }
  return walk;
}

// The index just past the first `count` visible characters of `text`.
size_t SkipVisible(const std::string& text, int count, bool richText) {
  return WalkVisible(text, richText, count).end;
}

}  // namespace

void FormatCounter(std::string& out, int64_t value, bool thousands) {
  char digits[32];
  int count = 0;
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    if (thousands && count > 0 && count % 4 == 3) digits[count++] = ',';
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  out.clear();
  if (value < 0) out.push_back('-');
  while (count > 0) out.push_back(digits[--count]);
}

int VisibleLength(const std::string& text, bool richText) {
  return WalkVisible(text, richText, std::numeric_limits<int>::max()).visible;
}

void ComposeTyping(std::string& out, const std::string& endText, const std::string& oldText,
                   int visible, bool richText) {
  OpenTags open;
  out.clear();
  int shown = 0;
  Tag tag;
  for (size_t i = 0; i < endText.size() && shown < visible;) {
    if (richText && ReadTag(endText, i, tag)) {
      out.append(endText, i, tag.end + 1 - i);
      open.Track(endText, tag);
      i = tag.end + 1;
      continue;
    }
    size_t bytes = CharBytes(static_cast<unsigned char>(endText[i]));
    out.append(endText, i, bytes);
    i += bytes;
    ++shown;
  }
  open.CloseAll(out, endText);
  // The old text shows behind, past as many characters as were revealed.
  size_t rest = SkipVisible(oldText, shown, richText);
  if (rest < oldText.size()) out.append(oldText, rest, std::string::npos);
}

}  // namespace engine::detail
