// The check itself: the document rules from the catalog, trailer and security; the page
// rules from one scan of the checked pages; the structure rules from one walk of the tag
// tree; figure boxes as highlights; and each rule's list capped with a line for the rest.

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "folium/cos/resolved.hpp"
#include "folium/cos/catalog.hpp"
#include "check_parts.hpp"
#include "folium/a11y/alt.hpp"
#include "folium/a11y/finding_texts.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/cos/xmp_text.hpp"
#include "folium/crypt/security_handler.hpp"

namespace folium_a11y {
namespace {

namespace text = finding_text;
using Rect = std::array<double, 4>;

using folium_cos::document::resolved_dict;

bool marked(const Document& doc, const Dict& catalog) {
  const auto info = doc.dict(catalog.get("MarkInfo"));
  const Object* value = info ? info->get("Marked") : nullptr;
  // Comparing the optional with true makes a value that is not a boolean count as not marked.
  return value && value->as_bool() == true;
}

bool shows_title(const Document& doc, const Dict& catalog) {
  const auto prefs = doc.dict(catalog.get("ViewerPreferences"));
  const Object* show = prefs ? prefs->get("DisplayDocTitle") : nullptr;
  return show && doc.resolve(*show)->as_bool() == true;
}

bool has_bookmarks(const Document& doc, const Dict& catalog) {
  const auto outlines = doc.dict(catalog.get("Outlines"));
  // An Outlines dictionary without First has no entries, so it does not count as bookmarks.
  return outlines && outlines->contains("First");
}

// Judges one rule of the document group and returns its findings, none meaning it passed.
// TaggedPdf and Title each make two independent tests and can return two findings.
std::vector<Finding> document_rule(const Document& doc, Rule rule, const Dict& catalog,
                                   const content::Scan& scan, std::size_t page_count) {
  std::vector<Finding> out;
  const auto add = [&](std::string_view text) {
    auto one = content::doc_finding(text);
    out.push_back(std::move(one.front()));
  };
  switch (rule) {
    case Rule::AccessibilityPermissionFlag:
      // 0x200 is the permission bit for extracting content for accessibility. A document without
      // security has no restrictions and passes.
      if (doc.security && (doc.security->permissions() & 0x200) == 0)
        add(text::kNoScreenReaders);
      break;
    case Rule::ImageOnlyPdf:
      // Both flags are needed: a document that shows neither text nor images passes. They come
      // from the scan, so only the selected pages have a say.
      if (!scan.shows_text && scan.shows_images)
        add(text::kImagesOnly);
      break;
    case Rule::TaggedPdf:
      if (!catalog.contains("StructTreeRoot")) add(text::kNoTags);
      if (!marked(doc, catalog)) add(text::kNotMarked);
      break;
    case Rule::PrimaryLanguage: {
      const auto lang = content::text_of(doc, catalog, "Lang");
      if (!lang) {
        add(text::kNoLanguage);
      } else if (!language_tag(*lang)) {
        Finding f;
        f.template_ = text::kBadLanguage;
        f.args = {{"{}", *lang}};
        f.message = say(f.template_, f.args);
        out.push_back(std::move(f));
      }
      break;
    }
    case Rule::Title: {
      // A title kept only in the XMP packet (as PDF 2.0 files keep it) is a title.
      const Dict info = resolved_dict(doc, doc.trailer.get("Info"));
      if (!content::text_of(doc, info, "Title") && !xmp_title(doc)) add(text::kNoTitle);
      if (!shows_title(doc, catalog)) add(text::kTitleNotShown);
      break;
    }
    case Rule::Bookmarks:
      // The count is that of the whole document, even when fewer pages are checked. At 20 pages
      // bookmarks are not asked for; at 21 they are.
      if (page_count > 20 && !has_bookmarks(doc, catalog)) {
        Finding f;
        f.template_ = text::kNoBookmarks;
        f.args = {{"{n}", std::to_string(page_count)}};
        f.message = say(f.template_, f.args);
        out.push_back(std::move(f));
      }
      break;
    default: break;
  }
  return out;
}

// These rules get the Manual status and no findings; `check` reads this before it picks a group
// for the rule.
bool manual(Rule rule) {
  switch (rule) {
    case Rule::LogicalReadingOrder:
    case Rule::ColorContrast:
    case Rule::ScreenFlicker:
    case Rule::Scripts:
    case Rule::TimedResponses:
    case Rule::NavigationLinks: return true;
    default: return false;
  }
}

// Compares positions in the enum, so the alternate-text rules must stay next to each other, with
// these two at the ends.
bool alt_rule(Rule rule) {
  const auto i = static_cast<std::size_t>(rule);
  return i >= static_cast<std::size_t>(Rule::FiguresAlternateText) &&
         i <= static_cast<std::size_t>(Rule::OtherElementsAlternateText);
}

using FigureMap = std::unordered_map<ObjRef, std::pair<std::size_t, Rect>>;

// Maps each figure element to its page and box, for use as a highlight. Figures lacking either are
// left out, and their findings keep the rectangle they had.
FigureMap figure_map(const Document& doc) {
  FigureMap map;
  for (const alt::Figure& f : alt::figures(doc)) {
    if (!f.page || !f.bbox) continue;
    const Rect r{f.bbox->x0, f.bbox->y0, f.bbox->x1, f.bbox->y1};
    if (!(std::isfinite(r[0]) && std::isfinite(r[1]) && std::isfinite(r[2]) && std::isfinite(r[3])))
      continue;
    // Only boxes with a positive width and height are kept; reversed corners are not swapped here,
    // unlike in `annotation_rect`.
    if (!(r[0] < r[2] && r[1] < r[3])) continue;
    map.insert_or_assign(f.id, std::pair{*f.page, r});
  }
  return map;
}

// `total` can be larger than the list, because the structure walk counts all offenders but keeps
// only the first ones. With a limit of 200 and a total of 350, 200 findings stay and one line for
// the other 150 follows.
void cap(std::vector<Finding>& findings, std::size_t total) {
  if (total <= kKeptFindings) return;
  if (findings.size() > kKeptFindings) findings.resize(kKeptFindings);
  Finding more;
  more.template_ = text::kMore;
  more.args = {{"{n}", std::to_string(total - kKeptFindings)}};
  more.message = say(more.template_, more.args);
  findings.push_back(std::move(more));
}

// The selected pages' content, scanned once for every rule that reads it.
content::Scan scan_pages(const Document& doc, const folium_model::PageList& pages,
                         const std::vector<std::size_t>& selected) {
  // One scan serves all pages, so the text and image flags and the limits on forms add up across
  // them.
  content::Scan scan;
  for (std::size_t index : selected) {
    // The index is not tested here; `check` has already dropped those beyond the last page.
    const auto& page = pages[index].dict;
    const Object* res = page.get("Resources");
    Dict resources;
    if (res)
      if (const auto resolved = doc.resolve(*res); const Dict* d = resolved->as_dict()) resources = *d;
    const auto bytes = content::page_bytes(doc, page);
    // A new walk for each page starts with no forms open.
    content::Walk walk{doc, scan, index, {}};
    walk.content(bytes, resources, false, 0);
  }
  return scan;
}

}  // namespace

// Any step that fails gives no title rather than an error, and the Title rule then relies on the
// Info dictionary alone.
std::optional<std::string> xmp_title(const Document& doc) {
  const Dict catalog = folium_cos::document::catalog_dict(doc).value_or(Dict{});
  const Object* metadata = catalog.get("Metadata");
  if (!metadata) return std::nullopt;
  const auto resolved = doc.resolve(*metadata);
  const auto* stream = resolved->as_stream();
  if (!stream) return std::nullopt;
  // A metadata packet is a few kilobytes; one past 16 MiB is not read.
  constexpr std::size_t kMaxPacket = std::size_t{16} << 20;
  const auto data = stream->decoded_within(kMaxPacket);
  if (!data) return std::nullopt;
  // The packet is a view into `data`, which must outlive it; the title is copied into a string of
  // its own on return.
  const std::string_view packet(reinterpret_cast<const char*>(data->data()), data->size());
  // No document type is read: its entities could stand for anything.
  if (packet.find("<!DOCTYPE") != std::string_view::npos) return std::nullopt;
  const auto text = folium_cos::xmp_text::property(packet, "dc:title");
  if (!text) return std::nullopt;
  const std::string_view kept = folium_cos::utf8::trim_white_space(*text);
  if (kept.empty()) return std::nullopt;
  return std::string(kept);
}

// Reads the content and the tag tree once each, then goes through the rules in enum order and
// hands them the stored results. Each rule gets a result, even when skipped or manual, so a
// result's position equals its rule's number.
Report check(const Document& doc, const Options& options) {
  const auto list = folium_model::page_list(doc);
  const folium_model::PageList empty_list;
  // Without a readable page list the check goes on with zero pages, and the document rules still
  // run.
  const folium_model::PageList& pages = list ? *list : empty_list;
  const std::size_t n = pages.size();
  std::vector<std::size_t> selected;
  if (!options.pages) {
    for (std::size_t i = 0; i < n; ++i) selected.push_back(i);
  } else {
    for (std::size_t i : *options.pages)
      if (i < n) selected.push_back(i);
  }
  const bool tagged = structure::struct_root(doc) != nullptr;
  const content::Scan scan = scan_pages(doc, pages, selected);
  auto walked = structure::run(doc, options);
  const Dict catalog = folium_cos::document::catalog_dict(doc).value_or(Dict{});
  // Built at the first alternate-text finding that names an element, then shared by the later
  // rules; a check without such findings never collects the figures.
  std::optional<FigureMap> figures;

  Report report;
  report.pages = selected;
  report.page_count = n;
  report.results.reserve(RULE_COUNT);
  for (std::size_t i = 0; i < RULE_COUNT; ++i) {
    const auto rule = static_cast<Rule>(i);
    RuleResult result;
    result.rule = rule;
    if (!options.rules.contains(rule)) {
      result.status = Status::Skipped;
      report.results.push_back(std::move(result));
      continue;
    }
    if (manual(rule)) {
      result.status = Status::Manual;
      report.results.push_back(std::move(result));
      continue;
    }
    std::size_t total = 0;
    // The group is chosen by position in the enum: document rules come before TaggedContent, page
    // rules before FiguresAlternateText, structure rules after. A new rule has to be placed inside
    // its own group.
    if (i < static_cast<std::size_t>(Rule::TaggedContent)) {
      result.findings = document_rule(doc, rule, catalog, scan, n);
      total = result.findings.size();
    } else if (i < static_cast<std::size_t>(Rule::FiguresAlternateText)) {
      result.findings = content::page_rule(doc, rule, pages, selected, scan, tagged);
      total = result.findings.size();
    } else {
      for (auto& [r, pair] : walked)
        if (r == rule) {
          result.findings = std::move(pair.first);
          total = pair.second;
        }
    }
    if (alt_rule(rule) &&
        std::ranges::any_of(result.findings, [](const Finding& f) { return f.element.has_value(); })) {
      if (!figures) figures = figure_map(doc);
      for (Finding& f : result.findings) {
        if (!f.element || !f.page) continue;
        const auto found = figures->find(*f.element);
        // The box is used only when the figure lies on the finding's own page; otherwise it would
        // highlight a spot on the wrong one.
        if (found != figures->end() && found->second.first == *f.page) f.rect = found->second.second;
      }
    }
    // Comes after the highlights and before the status. The added line stands for more failures
    // and never empties the list, so the status is the same as without the cap.
    cap(result.findings, total);
    result.status = result.findings.empty() ? Status::Passed : Status::Failed;
    report.results.push_back(std::move(result));
  }
  return report;
}

}  // namespace folium_a11y
