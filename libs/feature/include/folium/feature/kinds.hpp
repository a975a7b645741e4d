#pragma once
// The shape every library's error takes, so that one function can say any of them in the
// user's language:
//
//   enum class PrintErrorKind : std::uint8_t { NoPages, OutOfRange };
//   inline constexpr folium_feature::Templates<PrintErrorKind, 2> kPrintTemplates{{
//       {PrintErrorKind::NoPages, "there are no pages to print"},
//       {PrintErrorKind::OutOfRange, "page {n} is out of range (1–{count})"},
//   }};
//   class PrintError {
//    public:
//     using Kind = PrintErrorKind;
//     static constexpr const auto& templates = kPrintTemplates;
//     Kind kind() const;
//     // The named values that fill the kind's template; a wrapped error of a lower
//     // library is said through the same `translate` and passed as one value.
//     folium_feature::Args args(folium_feature::Translate translate) const;
//     std::string message() const { return folium_feature::say(*this); }
//   };
//   static_assert(folium_feature::in_kind_order(kPrintTemplates));
//
// An error value is its kind and its small arguments, never a finished sentence: the
// English words are written once, in the table, in kind order. `message()` fills the
// English template (logs, probes and tests read it); the screens fill the translated
// template with the same arguments. Nobody compares or rebuilds the words elsewhere.
//
// A value taken from the document or the user (a field name, a font name, a file name) is
// data: it passes through `data`, which bounds it, and it is never looked up in a
// catalogue or scanned for placeholders.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/feature/fill.hpp"

namespace folium_feature {

// One row of a library's table: a kind and its English template.
template <class Kind>
struct Template {
  Kind kind;
  std::string_view text;
};

template <class Kind, std::size_t N>
using Templates = std::array<Template<Kind>, N>;

// True when row i holds kind i: the table is in the enum's order, one row per kind.
template <class Kind, std::size_t N>
constexpr bool in_kind_order(const Templates<Kind, N>& table) {
  for (std::size_t i = 0; i < N; ++i)
    if (static_cast<std::size_t>(table[i].kind) != i) return false;
  return true;
}

// The English template of `kind`, or an empty view for a kind past the table.
template <class Kind, std::size_t N>
constexpr std::string_view template_of(const Templates<Kind, N>& table, Kind kind) {
  const auto at = static_cast<std::size_t>(kind);
  return at < N ? table[at].text : std::string_view();
}

// One named value of an error: the placeholder's name without braces, and its text.
struct Arg {
  std::string_view name;
  std::string value;
};
using Args = std::vector<Arg>;

// Gives a template's translation; `english` gives the template itself.
using Translate = std::string_view (*)(std::string_view);
inline std::string_view english(std::string_view text) { return text; }

// The longest value taken from a document that a message shows, in characters: a notice
// of one line, whatever a file holds.
inline constexpr std::size_t kDataLimit = 200;

// `text` as a message shows a value taken from a document: at most `kDataLimit` characters
// (whole UTF-8 sequences), cut with "…".
inline std::string data(std::string_view text) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars == kDataLimit) return std::string(text.substr(0, i)) + "\u2026";
    ++chars;
  }
  return std::string(text);
}

inline std::string number(std::uint64_t n) { return std::to_string(n); }

// How `say` reads an error: through its members `templates`, `kind()` and
// `args(translate)` (folium/feature/error_base.hpp gives the first two and the rest of the
// shape).
template <class E>
struct Shape;

template <class E>
requires requires(const E& error, Translate translate) {
  E::templates.size();
  error.kind();
  error.args(translate);
}
struct Shape<E> {
  static constexpr const auto& templates = E::templates;
  static typename E::Kind kind(const E& error) { return error.kind(); }
  static Args args(const E& error, Translate translate) { return error.args(translate); }
};

// An error of the shape above.
template <class E>
concept Shaped = requires(const E& error, Translate translate) {
  typename E::Kind;
  { Shape<E>::templates.size() } -> std::convertible_to<std::size_t>;
  { Shape<E>::kind(error) } -> std::same_as<typename E::Kind>;
  { Shape<E>::args(error, translate) } -> std::same_as<Args>;
};

// The error's template through `translate`, filled with its arguments.
template <Shaped E>
std::string say(const E& error, Translate translate = english) {
  const Args args = Shape<E>::args(error, translate);
  std::vector<Named> named;
  named.reserve(args.size());
  for (const auto& arg : args) named.emplace_back(arg.name, arg.value);
  return fill(translate(template_of(Shape<E>::templates, Shape<E>::kind(error))), named);
}

// A wrapped error of a lower library said through the same `translate`, as the one value
// that stands for it, or nothing when the error holds none.
template <Shaped E>
std::string said(const std::optional<E>& error, Translate translate) {
  return error ? say(*error, translate) : std::string();
}

// A wrapped error said as `said` does, else the lower layer's own words `detail` shown as
// data: a detail is one or the other, as the layer below refused by kind or in words.
template <Shaped E>
std::string said_or_data(const std::optional<E>& error, Translate translate,
                         std::string_view detail) {
  return error ? say(*error, translate) : data(detail);
}

}  // namespace folium_feature
