#pragma once
// The accessibility checker: its rules and what it finds for each.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "folium/a11y/error.hpp"
#include "folium/cos/document.hpp"

namespace folium_a11y {

// The accessibility rules, in the checker's numbering.
enum class Rule : std::uint8_t {
  AccessibilityPermissionFlag,
  ImageOnlyPdf,
  TaggedPdf,
  LogicalReadingOrder,
  PrimaryLanguage,
  Title,
  Bookmarks,
  ColorContrast,
  TaggedContent,
  TaggedAnnotations,
  TabOrder,
  CharacterEncoding,
  TaggedMultimedia,
  ScreenFlicker,
  Scripts,
  TimedResponses,
  NavigationLinks,
  TaggedFormFields,
  FieldDescriptions,
  FiguresAlternateText,
  NestedAlternateText,
  AssociatedWithContent,
  HidesAnnotation,
  OtherElementsAlternateText,
  Rows,
  ThAndTd,
  Headers,
  Regularity,
  Summary,
  ListItems,
  LblAndLBody,
  AppropriateNesting,
};
inline constexpr std::size_t RULE_COUNT = 32;
// The rule's name as messages show it, such as "Tagged PDF".
std::string_view rule_name(Rule rule);

// What the checker is asked to look at.
struct Options {
  bool contrast = true;
  friend bool operator==(const Options&, const Options&) = default;
};

// The outcome of one rule.
struct Finding {
  Rule rule = Rule::TaggedPdf;
  bool passed = false;
  std::string detail;
  friend bool operator==(const Finding&, const Finding&) = default;
};

// The outcome of every rule for the document. Not built yet: refuses with "the
// accessibility check is not built yet".
std::expected<std::vector<Finding>, A11yError> check(const folium_cos::document::Document& store,
                                                     const Options& options);

}  // namespace folium_a11y
