#pragma once
// Reading the form template out of the packets text into the model.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/xfa/error.hpp"
#include "folium/xfa/model.hpp"

namespace folium_xfa::parse {

// The deepest element nesting a template text may have, and the most XML nodes it may hold.
inline constexpr std::size_t kMaxTemplateDepth = 1024;
inline constexpr std::size_t kMaxTemplateNodes = 2000000;
// Model nodes nested deeper than this below the root subform are left out.
inline constexpr std::size_t kMaxNodeDepth = 64;

// The warning of a form whose datasets packet is not well-formed: the form is read with no
// data rather than refused whole.
inline constexpr std::string_view kDamagedDataWarning =
    "the form's saved data is damaged and was not loaded";

struct Read {
  model::Template form;
  std::vector<std::string> warnings;  // for the user, in reading order
};

// The template of the packets text, with the warnings of reading it. Refused (the template
// kind) when the text nests too deep, is not well-formed XML, holds no template element or
// the template has no root subform; nothing else fails. A text that is not well-formed only
// because of its datasets packet is read without it, with `kDamagedDataWarning`.
std::expected<Read, XfaError> parse(std::string_view text);

// A measurement in points: a number and a unit of pt, mm, cm, in, px or pc (none: points),
// clamped to -100000 to 100000; nothing when unreadable.
std::optional<double> measure(std::string_view text);

}  // namespace folium_xfa::parse
