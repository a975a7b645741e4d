// The checker's vocabulary: the rule table, statuses, the template filler and the report's
// counts.

#include "folium/a11y/check.hpp"

#include <algorithm>

namespace folium_a11y {
namespace {

// Keeps each rule's wording and category in one table and turns the results of a check into the
// text a reader sees. Lookups by rule go through row, so a value outside the table gives a
// fallback instead of a read past the end. Findings hold their English template and arguments
// apart: the display functions translate the fixed template first and fill it with say afterwards,
// because a sentence already filled with numbers would no longer match a catalogue entry. Nothing
// here changes shared state.
struct RuleRow {
  Category category;
  std::string_view name;
  std::string_view description;
  std::string_view explanation;
};

using C = Category;
// The position is the key: row turns the Rule into an index, so entries must stand in enum order.
// TaggedPdf has the value 2 and reads the third entry. Swapped entries would still compile and
// show the wrong texts, and a row too few would leave an empty one at the end.
constexpr std::array<RuleRow, RULE_COUNT> kRules{{
    {C::Document, "Accessibility permission flag", "Accessibility permission flag is set",
     "Security settings must allow assistive technology to read the content (\"Enable text "
     "access for screen reader devices\"). Change the document's security to allow it."},
    {C::Document, "Image-only PDF", "Document is not image-only PDF",
     "Pages that are only pictures of text can't be read aloud or searched. Recognize text (OCR) "
     "to add a text layer."},
    {C::Document, "Tagged PDF", "Document is tagged PDF",
     "Tags give the document a logical structure that assistive technology follows. Tag the "
     "document (Automatically tag PDF)."},
    {C::Document, "Logical Reading Order", "Document structure provides a logical reading order",
     "Check that the tags read in the order a sighted reader would. Use the Reading Order tool or "
     "the Tags panel to correct it."},
    {C::Document, "Primary language", "Text language is specified",
     "Screen readers choose their voice from the document's language. Set it in Document "
     "Properties > Advanced > Language."},
    {C::Document, "Title", "Document title is showing in title bar",
     "The window should show a meaningful title rather than the file name. Set a title and "
     "Initial View > Show: Document Title."},
    {C::Document, "Bookmarks", "Bookmarks are present in large documents",
     "Documents of more than 20 pages need bookmarks for navigation. Add bookmarks for the main "
     "sections."},
    {C::Document, "Color contrast", "Document has appropriate color contrast",
     "Text must contrast enough with its background for people with low vision. Check the "
     "colours by eye or with a contrast tool."},
    {C::PageContent, "Tagged content", "All page content is tagged",
     "Everything on a page must be tagged or marked as an artifact (decoration, headers, "
     "footers). Tag the untagged content."},
    {C::PageContent, "Tagged annotations", "All annotations are tagged",
     "Comments, links and fields must be in the tag tree to be announced. Tag the annotations."},
    {C::PageContent, "Tab order", "Tab order is consistent with structure order",
     "Pages with links, comments or fields should tab in structure order. The fix sets each "
     "page's tab order to Use Document Structure."},
    {C::PageContent, "Character encoding", "Reliable character encoding is provided",
     "Fonts must map their characters to Unicode so text can be read and copied. Fix the fonts "
     "or recreate the PDF."},
    {C::PageContent, "Tagged multimedia", "All multimedia objects are tagged",
     "Video, sound and rich media must be tagged to be announced. Tag the multimedia "
     "annotations."},
    {C::PageContent, "Screen flicker", "Page will not cause screen flicker",
     "Animation that flashes can cause seizures. Check scripts and media for flicker."},
    {C::PageContent, "Scripts", "No inaccessible scripts",
     "Scripted content must be usable with a keyboard and assistive technology. Check the "
     "document's scripts."},
    {C::PageContent, "Timed responses", "Page does not require timed responses",
     "People may need more time to respond. Check that nothing has a time limit."},
    {C::PageContent, "Navigation links", "Navigation links are not repetitive",
     "Repeated navigation links should be skippable. Check links that appear on every page."},
    {C::Forms, "Tagged form fields", "All form fields are tagged",
     "Form fields must be in the tag tree (Form tags) to be announced. Tag the form fields."},
    {C::Forms, "Field descriptions", "All form fields have description",
     "Each field needs a tooltip that says what to enter. Add one in Field Properties > General "
     "> Tooltip."},
    {C::AlternateText, "Figures alternate text", "Figures require alternate text",
     "Pictures need alternate text that describes them, or must be marked decorative. Add "
     "alternate text to each figure."},
    {C::AlternateText, "Nested alternate text", "Alternate text that will never be read",
     "Alternate text inside an element that already has alternate text is never read. Remove the "
     "inner alternate text."},
    {C::AlternateText, "Associated with content",
     "Alternate text must be associated with some content",
     "Alternate text on an element without page content is never reached. Remove it or attach "
     "the element to content."},
    {C::AlternateText, "Hides annotation", "Alternate text should not hide annotation",
     "Alternate text on an element that contains a link or field hides that annotation from "
     "assistive technology. Move the alternate text."},
    {C::AlternateText, "Other elements alternate text",
     "Other elements that require alternate text",
     "Formulas and similar non-text elements need alternate text. Add alternate text to them."},
    {C::Tables, "Rows", "TR must be a child of Table, THead, TBody, or TFoot",
     "Table rows belong directly in a table or its head, body or foot. Fix the table's tags."},
    {C::Tables, "TH and TD", "TH and TD must be children of TR",
     "Table cells belong in a row. Fix the table's tags."},
    {C::Tables, "Headers", "Tables should have headers",
     "Header cells (TH) tell listeners what each column or row holds. Mark the header cells."},
    {C::Tables, "Regularity",
     "Tables must contain the same number of columns in each row and rows in each column",
     "Irregular tables confuse cell navigation. Give every row the same number of cells "
     "(counting spans)."},
    {C::Tables, "Summary", "Tables must have a summary",
     "A summary describes the table's purpose and layout. Add a Summary attribute to each "
     "table."},
    {C::Lists, "List items", "LI must be a child of L",
     "List items belong in a list. Fix the list's tags."},
    {C::Lists, "Lbl and LBody", "Lbl and LBody must be children of LI",
     "List labels and bodies belong in a list item. Fix the list's tags."},
    {C::Headings, "Appropriate nesting", "Appropriate nesting",
     "Heading levels shouldn't skip (an H1 followed by an H3). Retag the headings."},
}};

// Indexed by the Category value, so the order must match that enum.
constexpr std::array<std::string_view, CATEGORY_COUNT> kCategories{
    "Document", "Page Content", "Forms", "Alternate Text", "Tables", "Lists", "Headings"};

// Null for a value outside the table, which a cast from a number can produce. Otherwise the
// pointer is into static data and stays valid.
const RuleRow* row(Rule rule) {
  const auto i = static_cast<std::size_t>(rule);
  return i < kRules.size() ? &kRules[i] : nullptr;
}

}  // namespace

// Tests the shape alone and looks nothing up, so a well-formed but unassigned tag such as "qq-ZZ"
// passes.
bool language_tag(std::string_view text) {
  // Plain ASCII ranges keep the answer independent of the locale, and a byte above 127 matches
  // neither test, whether char is signed or not.
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t count = 0;
  bool private_first = false;
  std::size_t start = 0;
  while (true) {
    // Without another hyphen find gives npos, which min turns into the end of the text, making the
    // rest the last subtag. "pt-BR" yields 0 to 2, then 3 to 5.
    const std::size_t end = std::min(text.find('-', start), text.size());
    const std::string_view subtag = text.substr(start, end - start);
    // The empty case covers empty text and a leading, doubled or trailing hyphen: after "en-"
    // start is 3, the text's size, and the subtag there is empty.
    if (subtag.empty() || subtag.size() > 8) return false;
    if (!std::ranges::all_of(subtag, [&](char c) { return letter(c) || digit(c); })) return false;
    // Only the first subtag is held to letters and length; later ones may be digits, as in
    // "es-419".
    if (count == 0) {
      private_first = subtag.size() == 1 && (subtag == "x" || subtag == "X" || subtag == "i" ||
                                             subtag == "I");
      const bool language = subtag.size() >= 2 && subtag.size() <= 3 && std::ranges::all_of(subtag, letter);
      if (!language && !private_first) return false;
    }
    ++count;
    if (end == text.size()) break;
    start = end + 1;
  }
  // "x" and "i" only introduce what follows.
  return !private_first || count > 1;
}

std::string checked_pages(const Report& report, folium_feature::Translate translate) {
  const std::string n = std::to_string(report.page_count);
  const auto filled = [&](std::string_view templ, std::vector<FindingArg> args) {
    // Every template filled here may use "{n}", so callers pass only their other arguments.
    args.emplace_back("{n}", n);
    return say(translate(templ), args);
  };
  // Works on a copy, since the report keeps its pages in the order they were read.
  std::vector<std::size_t> pages = report.pages;
  // Sorting must come first: unique drops only neighbouring duplicates, and the range test below
  // needs the lowest page in front and the highest at the back.
  std::ranges::sort(pages);
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  // Must precede the uses of front, back and pages[0], which need at least one page.
  if (pages.empty()) return std::string(translate("No pages"));
  const bool whole = pages.size() == report.page_count;
  // A document of one page falls through to the next line and reads "Page 1 of 1".
  if (whole && pages.size() > 1) return filled("All {n} pages", {});
  if (pages.size() == 1) return filled("Page {p} of {n}", {{"{p}", std::to_string(pages[0] + 1)}});
  // Sorted distinct pages are consecutive exactly when their span equals their count. Pages 2, 3,
  // 4 span 3 and give "Pages 3–5"; pages 2 and 4 span 3 but number 2, so they are listed as "3,
  // 5".
  if (pages.back() - pages.front() + 1 == pages.size())
    return filled("Pages {from}\u2013{to} of {n}", {{"{from}", std::to_string(pages.front() + 1)},
                                                     {"{to}", std::to_string(pages.back() + 1)}});
  std::string list;
  for (const std::size_t p : pages) list += (list.empty() ? "" : ", ") + std::to_string(p + 1);
  return filled("Pages {list} of {n}", {{"{list}", list}});
}

std::string finding_place(const Finding& finding, folium_feature::Translate translate) {
  std::string out;
  // A text that names its page already says where it is.
  const bool page_said = std::ranges::any_of(
      finding.args, [](const FindingArg& arg) { return arg.first == "{p}"; });
  if (finding.page && !page_said)
    out = say(translate("page {p}"), {{"{p}", std::to_string(*finding.page + 1)}});
  if (finding.element) {
    if (!out.empty()) out += ", ";
    // Object number, generation and R, the way a PDF writes an indirect reference, such as "12 0
    // R".
    out += say(translate("tag {ref}"),
               {{"{ref}", std::to_string(finding.element->num) + " " +
                              std::to_string(finding.element->gen) + " R"}});
  }
  return out;
}

std::string_view rule_name(Rule rule) {
  const RuleRow* r = row(rule);
  return r ? r->name : std::string_view("Unknown rule");
}
std::string_view rule_description(Rule rule) {
  const RuleRow* r = row(rule);
  return r ? r->description : std::string_view();
}
std::string_view rule_explanation(Rule rule) {
  const RuleRow* r = row(rule);
  return r ? r->explanation : std::string_view();
}
Category rule_category(Rule rule) {
  const RuleRow* r = row(rule);
  return r ? r->category : Category::Document;
}

std::string_view category_name(Category category) {
  const auto i = static_cast<std::size_t>(category);
  return i < kCategories.size() ? kCategories[i] : std::string_view();
}

std::string_view status_name(Status status) {
  switch (status) {
    case Status::Passed: return "Passed";
    case Status::Failed: return "Failed";
    case Status::Manual: return "Manual";
    case Status::Skipped: return "Skipped";
  }
  // Reached only by a value that is none of the enumerators.
  return "";
}

std::string_view status_word(Status status) {
  return status == Status::Manual ? std::string_view("Needs manual check") : status_name(status);
}

std::set<Rule> default_rules() {
  std::set<Rule> rules;
  // Walks the enum by number, so it relies on the rules being numbered from 0 without gaps. A rule
  // added together with RULE_COUNT is on by default.
  for (std::size_t i = 0; i < RULE_COUNT; ++i)
    if (static_cast<Rule>(i) != Rule::ColorContrast) rules.insert(static_cast<Rule>(i));
  return rules;
}

// One pass from left to right, copying literal text and then a value. "Page {p}: {n} items" with 3
// and 2 becomes "Page 3: 2 items".
std::string say(std::string_view templ, const std::vector<FindingArg>& args) {
  std::string out;
  out.reserve(templ.size());
  std::size_t at = 0;
  while (at < templ.size()) {
    const std::size_t open = templ.find('{', at);
    if (open == std::string_view::npos) break;
    const std::size_t close = templ.find('}', open);
    // Leaves at where it was, so the text before the unclosed brace and the brace itself are
    // copied by the final append.
    if (close == std::string_view::npos) break;
    out.append(templ.substr(at, open - at));
    // The key includes both braces, so an argument named "n" without them would never match.
    const std::string_view key = templ.substr(open, close - open + 1);
    const auto found =
        std::ranges::find_if(args, [&](const FindingArg& a) { return a.first == key; });
    if (found != args.end())
      out.append(found->second);
    else
      out.append(key);
    at = close + 1;
  }
  // Copies what follows the last placeholder, or the whole template when it has none.
  out.append(templ.substr(std::min(at, templ.size())));
  return out;
}

namespace {

// The search advances by the length of what, so that must not be empty; both callers pass
// "{what}". Inserted text is skipped over and not searched again.
std::string replace_all(std::string_view text, std::string_view what, std::string_view with) {
  std::string out;
  std::size_t at = 0;
  while (true) {
    const std::size_t next = text.find(what, at);
    if (next == std::string_view::npos) break;
    out.append(text.substr(at, next - at));
    out.append(with);
    at = next + what.size();
  }
  out.append(text.substr(at));
  return out;
}

}  // namespace

std::string Finding::said(folium_feature::Translate translate) const {
  std::string text(translate(template_));
  const auto what =
      std::ranges::find_if(args, [](const FindingArg& a) { return a.first == "{what}"; });
  // The inner sentence goes in before say runs, because say does not scan the values it inserts.
  // For "{ty} element: {what}" with "H{n} follows an H{d}", this order lets the same arguments
  // fill n and d too.
  if (what != args.end()) text = replace_all(text, "{what}", translate(what->second));
  return say(text, args);
}

// The finding keeps a view of templ, so that text must outlive it, as the static templates do. The
// inner sentence is copied. Rect and element stay unset for the caller to fill.
Finding Finding::nested(std::optional<std::size_t> page, std::string_view templ,
                        std::string_view what, std::vector<FindingArg> args) {
  Finding f;
  f.page = page;
  // Built before args is moved away below, and with the inner sentence already in place so that
  // its own placeholders are filled.
  f.message = say(replace_all(templ, "{what}", what), args);
  // Stored in English and unfilled, since said looks up its translation by that text.
  args.emplace_back("{what}", std::string(what));
  f.args = std::move(args);
  f.template_ = templ;
  return f;
}

// Counts rules, not findings: a failed rule with 50 findings adds one.
std::size_t Report::count(Status status) const {
  return static_cast<std::size_t>(
      std::ranges::count_if(results, [&](const RuleResult& r) { return r.status == status; }));
}

// The pointer is into results, so it lasts only while the report lives and that vector is not
// changed.
const RuleResult* Report::result(Rule rule) const {
  const auto found = std::ranges::find_if(results, [&](const RuleResult& r) { return r.rule == rule; });
  return found == results.end() ? nullptr : &*found;
}

}  // namespace folium_a11y
