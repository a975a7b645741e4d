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

struct Read {
  model::Template form;
  std::vector<std::string> warnings;  // for the user, in reading order
};

// The template of the packets text, with the warnings of reading it. Refused (the template
// kind) when the text nests too deep, is not well-formed XML, holds no template element or
// the template has no root subform; nothing else fails.
std::expected<Read, XfaError> parse(std::string_view text);

// A measurement in points: a number and a unit of pt, mm, cm, in, px or pc (none: points),
// clamped to -100000 to 100000; nothing when unreadable.
std::optional<double> measure(std::string_view text);

}  // namespace folium_xfa::parse
