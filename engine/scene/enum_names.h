/*
 * Lets enumerations be stored by member name and read back. ENGINE_ENUM generates a function
 * beside the enum that pairs the stringised member list with the matching values, position by
 * position, and builds the table once. EnumMembersOf finds that function by argument-dependent
 * lookup, and EnumName and EnumFromName search its table from the front.
 */
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace engine {

// One named member of an enumeration, as stored in content and preferences.
struct EnumMember {
  // A view into the string literal made by ENGINE_ENUM, so nothing has to own or free the text.
  std::string_view name;
  // Widened to long long so that enums with different underlying types share one table format.
  long long value;
};

// ENGINE_ENUM(SceneName, InitScene, Game) right after an enum declares its
// member names (found by argument-dependent lookup, so any namespace works).
template <class E>
concept HasEnumNames = requires(E* tag) {
  { EngineEnumMembers(tag) } -> std::convertible_to<std::span<const EnumMember>>;
};

template <class E>
std::span<const EnumMember> EnumMembersOf() {
  // The null pointer only selects the overload for E; the generated function leaves its parameter
  // unnamed and does not read it.
  return EngineEnumMembers(static_cast<E*>(nullptr));
}

// The member's name, or an empty view for a value with no name.
template <class E>
std::string_view EnumName(E value) {
  // When two members share a value, the one listed first gives the name.
  for (const EnumMember& member : EnumMembersOf<E>()) {
    if (member.value == static_cast<long long>(value)) return member.name;
  }
  return {};
}

// The member with exactly this name (case-sensitive).
template <class E>
std::optional<E> EnumFromName(std::string_view name) {
  for (const EnumMember& member : EnumMembersOf<E>()) {
    if (member.name == name) return static_cast<E>(member.value);
  }
  return std::nullopt;
}

namespace detail {

// Splits "A, B, C" (the stringised member list) into names.
template <size_t N>
constexpr std::array<std::string_view, N> SplitEnumNames(std::string_view text) {
  // "InitScene, Game" is cut at the comma into "InitScene" and " Game", and the leading space of
  // the second is then dropped. Places with no text left stay empty.
  std::array<std::string_view, N> names{};
  size_t index = 0;
  while (!text.empty() && index < N) {
    size_t comma = text.find(',');
    std::string_view part = text.substr(0, comma);
    while (!part.empty() && (part.front() == ' ' || part.front() == '\n')) part.remove_prefix(1);
    // Cuts trailing white space; without any, end is npos and substr keeps the whole part.
    size_t end = part.find_first_of(" \n");
    names[index++] = part.substr(0, end);
    // The last part needs its own case: npos + 1 wraps to 0, which would start the same text
    // again.
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
  }
  return names;
}

}  // namespace detail
}  // namespace engine

// Puts E:: before each member, one macro per list length because a macro cannot expand itself:
// PREFIX_3(E, A, B, C) becomes E::A, E::B, E::C.
#define ENGINE_ENUM_PREFIX_1(E, a) E::a
#define ENGINE_ENUM_PREFIX_2(E, a, ...) E::a, ENGINE_ENUM_PREFIX_1(E, __VA_ARGS__)
#define ENGINE_ENUM_PREFIX_3(E, a, ...) E::a, ENGINE_ENUM_PREFIX_2(E, __VA_ARGS__)
#define ENGINE_ENUM_PREFIX_4(E, a, ...) E::a, ENGINE_ENUM_PREFIX_3(E, __VA_ARGS__)
#define ENGINE_ENUM_PREFIX_5(E, a, ...) E::a, ENGINE_ENUM_PREFIX_4(E, __VA_ARGS__)
#define ENGINE_ENUM_PREFIX_6(E, a, ...) E::a, ENGINE_ENUM_PREFIX_5(E, __VA_ARGS__)
#define ENGINE_ENUM_PREFIX_7(E, a, ...) E::a, ENGINE_ENUM_PREFIX_6(E, __VA_ARGS__)
#define ENGINE_ENUM_PREFIX_8(E, a, ...) E::a, ENGINE_ENUM_PREFIX_7(E, __VA_ARGS__)
#define ENGINE_ENUM_PREFIX_9(E, a, ...) E::a, ENGINE_ENUM_PREFIX_8(E, __VA_ARGS__)
#define ENGINE_ENUM_PREFIX_10(E, a, ...) E::a, ENGINE_ENUM_PREFIX_9(E, __VA_ARGS__)
#define ENGINE_ENUM_PREFIX_11(E, a, ...) E::a, ENGINE_ENUM_PREFIX_10(E, __VA_ARGS__)
#define ENGINE_ENUM_PREFIX_12(E, a, ...) E::a, ENGINE_ENUM_PREFIX_11(E, __VA_ARGS__)
#define ENGINE_ENUM_PREFIX_13(E, a, ...) E::a, ENGINE_ENUM_PREFIX_12(E, __VA_ARGS__)
#define ENGINE_ENUM_PREFIX_14(E, a, ...) E::a, ENGINE_ENUM_PREFIX_13(E, __VA_ARGS__)
#define ENGINE_ENUM_PREFIX_15(E, a, ...) E::a, ENGINE_ENUM_PREFIX_14(E, __VA_ARGS__)
#define ENGINE_ENUM_PREFIX_16(E, a, ...) E::a, ENGINE_ENUM_PREFIX_15(E, __VA_ARGS__)
// The members push the descending numbers to the right, and whatever lands in the seventeenth
// place is the count. Two members take _1 and _2, 16 to 3 fill _3 to _16, and N is 2. A longer
// limit needs more numbers, more parameters and more PREFIX macros together.
#define ENGINE_ENUM_COUNT(...) \
  ENGINE_ENUM_COUNT_(__VA_ARGS__, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1)
#define ENGINE_ENUM_COUNT_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, \
                           N, ...)                                                                \
  N
// The extra step expands ENGINE_ENUM_COUNT to its number first; pasting directly with ## would
// join the unexpanded macro name.
#define ENGINE_ENUM_CAT(a, b) ENGINE_ENUM_CAT_(a, b)
#define ENGINE_ENUM_CAT_(a, b) a##b

// Declares the member names of enumeration E (up to 16 members), e.g.
//   enum class SceneName { InitScene = 0, Game = 1 };
//   ENGINE_ENUM(SceneName, InitScene, Game)
#define ENGINE_ENUM(E, ...)                                                                    \
  [[maybe_unused]] inline std::span<const ::engine::EnumMember> EngineEnumMembers(E*) {        \
    static constexpr size_t kCount = ENGINE_ENUM_COUNT(__VA_ARGS__);                           \
    static constexpr auto kNames = ::engine::detail::SplitEnumNames<kCount>(#__VA_ARGS__);     \
    static constexpr E kValues[] = {                                                           \
        ENGINE_ENUM_CAT(ENGINE_ENUM_PREFIX_, ENGINE_ENUM_COUNT(__VA_ARGS__))(E, __VA_ARGS__)}; \
    static const auto kMembers = [] {                                                          \
      std::array<::engine::EnumMember, kCount> members{};                                      \
      for (size_t i = 0; i < kCount; ++i) {                                                    \
        members[i] = {kNames[i], static_cast<long long>(kValues[i])};                          \
      }                                                                                        \
      return members;                                                                          \
    }();                                                                                       \
    return kMembers;                                                                           \
  }
