#pragma once
// The accessibility checker: its 32 rules in seven categories, what a check finds for each,
// and the check itself over one document.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/obj_ref.hpp"
#include "folium/feature/kinds.hpp"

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

// Where a rule belongs, in the order the report and the options list them.
enum class Category : std::uint8_t {
  Document,
  PageContent,
  Forms,
  AlternateText,
  Tables,
  Lists,
  Headings,
};
inline constexpr std::size_t CATEGORY_COUNT = 7;

// A rule's verdict.
enum class Status : std::uint8_t {
  Passed,
  Failed,
  Manual,
  Skipped,
};
inline constexpr std::array<Status, 4> kStatuses{Status::Passed, Status::Failed, Status::Manual,
                                                 Status::Skipped};

// Whether `text` is a language tag as BCP 47 writes one ("en", "pt-BR", "zh-Hant-TW",
// "x-klingon"): subtags of 1 to 8 ASCII letters and digits joined by single hyphens, the
// first of 2 or 3 letters, or "x" or "i" followed by more. What the document language and a
// tag's language must be.
bool language_tag(std::string_view text);

// The title the document's XMP packet holds (dc:title, its default language first),
// trimmed; none when the catalog has no readable packet, the packet declares a DOCTYPE, or
// the title is blank.
std::optional<std::string> xmp_title(const folium_cos::document::Document& doc);

// The rule's name as messages show it, such as "Tagged PDF".
std::string_view rule_name(Rule rule);
// What the rule asks of the document, and why and how to mend it (English, translated when
// shown).
std::string_view rule_description(Rule rule);
std::string_view rule_explanation(Rule rule);
Category rule_category(Rule rule);
std::string_view category_name(Category category);
// "Passed", "Failed", "Manual", "Skipped": the debug name, also the report's style class.
std::string_view status_name(Status status);
// The word a reader sees: "Needs manual check" for Manual, else the debug name.
std::string_view status_word(Status status);

// A placeholder's whole text with braces ("{n}") and the value that fills it.
using FindingArg = std::pair<std::string_view, std::string>;

// `templ` with each "{...}" placeholder replaced by the value of the first argument whose key
// equals it byte for byte; a placeholder without one, and a "{" without "}", stay as written.
// Values are not scanned again.
std::string say(std::string_view templ, const std::vector<FindingArg>& args);

// One problem a rule found.
struct Finding {
  std::optional<std::size_t> page;  // 0-based; none for the whole document
  std::optional<std::array<double, 4>> rect;  // x0 < x1, y0 < y1, user space of that page
  std::string message;                        // English, filled in
  std::vector<FindingArg> args;
  std::string_view template_;  // untranslated, static
  std::optional<folium_cos::object::ObjRef> element;

  // The message in the reader's language: the template translated, a "{what}" argument
  // translated into it, then filled.
  std::string said(folium_feature::Translate translate) const;
  // A finding whose template holds "{what}" standing for a second translatable sentence.
  static Finding nested(std::optional<std::size_t> page, std::string_view templ,
                        std::string_view what, std::vector<FindingArg> args);
  friend bool operator==(const Finding&, const Finding&) = default;
};

struct RuleResult {
  std::vector<Finding> findings;
  Status status = Status::Skipped;
  Rule rule = Rule::AccessibilityPermissionFlag;
  friend bool operator==(const RuleResult&, const RuleResult&) = default;
};

struct Report {
  std::vector<RuleResult> results;
  // The 0-based pages the check read, in the order read, and how many the document has.
  std::vector<std::size_t> pages;
  std::size_t page_count = 0;

  std::size_t count(Status status) const;
  // The first result for `rule`, or nothing.
  const RuleResult* result(Rule rule) const;
  friend bool operator==(const Report&, const Report&) = default;
};

// Which pages the report covers, in the reader's language: "All {n} pages", "Page {p} of
// {n}", "Pages {from}–{to} of {n}", "Pages {list} of {n}" or "No pages".
std::string checked_pages(const Report& report, folium_feature::Translate translate);
// Where a finding is, when the rule knows: "page {p}" (unless its text names the page),
// "tag {ref}", both, or nothing.
std::string finding_place(const Finding& finding, folium_feature::Translate translate);

// Every rule but colour contrast, which only an eye can judge.
std::set<Rule> default_rules();

// What a check covers; a default one covers every page and the default rules.
struct Options {
  // 0-based pages to check; none means every page, an empty list none at all.
  std::optional<std::vector<std::size_t>> pages;
  std::set<Rule> rules = default_rules();

  static Options defaults() { return {}; }
  friend bool operator==(const Options&, const Options&) = default;
};

// Each stream a check reads is decoded within this many bytes; a longer one counts as empty.
inline constexpr std::size_t kMaxCheckedStream = std::size_t{1} << 30;
// A rule lists this many findings, then one saying how many more there were.
inline constexpr std::size_t kKeptFindings = 200;

// Runs the enabled rules over the document: always 32 results in rule order, a rule not
// enabled being Skipped. Only reads the document; anything unreadable counts as absent.
Report check(const folium_cos::document::Document& store, const Options& options);

}  // namespace folium_a11y
