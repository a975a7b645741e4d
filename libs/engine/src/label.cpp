/*
 * Makes texts from a template and an optional argument, which is kept so that `said` can put it
 * into another template.
 */
#include "folium/engine/label.hpp"

#include <utility>

namespace folium_engine {

Label Label::of(std::string_view text) { return Label(std::string(text), std::nullopt, text); }

Label Label::with(std::string_view tmpl, std::string argument) {
  Label label(std::string(), std::move(argument), tmpl);
  label.text_ = label.said(tmpl);
  return label;
}

// Replaces the first '{' through the first '}' with the argument: "Page {n}" with "3" gives "Page
// 3". Without an argument or an ordered pair of braces the template comes back unchanged.
std::string Label::said(std::string_view tmpl) const {
  if (!argument_) return std::string(tmpl);
  const auto open = tmpl.find('{');
  const auto close = tmpl.find('}');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open)
    return std::string(tmpl);
  std::string out;
  out.reserve(tmpl.size() + argument_->size());
  out.append(tmpl.substr(0, open));
  out.append(*argument_);
  out.append(tmpl.substr(close + 1));
  return out;
}

Label plural(std::string_view singular, std::string_view plural, std::uint64_t count) {
  return Label::of(count == 1 ? singular : plural);
}

}  // namespace folium_engine
