// The rules' names; the checker itself is not written yet.

#include "folium/a11y/check.hpp"

#include <array>

namespace folium_a11y {

std::string_view rule_name(Rule rule) {
  static constexpr std::array<std::string_view, RULE_COUNT> NAMES{
      "Accessibility permission flag",
      "Image-only PDF",
      "Tagged PDF",
      "Logical Reading Order",
      "Primary language",
      "Title",
      "Bookmarks",
      "Color contrast",
      "Tagged content",
      "Tagged annotations",
      "Tab order",
      "Character encoding",
      "Tagged multimedia",
      "Screen flicker",
      "Scripts",
      "Timed responses",
      "Navigation links",
      "Tagged form fields",
      "Field descriptions",
      "Figures alternate text",
      "Nested alternate text",
      "Associated with content",
      "Hides annotation",
      "Other elements alternate text",
      "Rows",
      "TH and TD",
      "Headers",
      "Regularity",
      "Summary",
      "List items",
      "Lbl and LBody",
      "Appropriate nesting",
  };
  const auto i = static_cast<std::size_t>(rule);
  return i < NAMES.size() ? NAMES[i] : std::string_view("Unknown rule");
}

std::expected<std::vector<Finding>, A11yError> check(const folium_cos::document::Document&,
                                                     const Options&) {
  return std::unexpected(A11yError::not_built("the accessibility check"));
}

}  // namespace folium_a11y
