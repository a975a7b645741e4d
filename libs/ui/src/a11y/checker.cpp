// The accessibility check as the window runs it: the options made into the check's, the
// report kept with the one before it when the same options checked the same document, the
// notice, the inspector's Accessibility tab, and the report saved as an HTML page.

#include "folium/ui/a11y/checker.hpp"

#include <algorithm>
#include <cstdio>

#include "folium/a11y/report.hpp"
#include "folium/engine/dates.hpp"
#include "folium/engine/document.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/shared/right_panel.hpp"

namespace folium_ui::a11y_ui {

// Leaves pages unset for a check of the whole document; otherwise it lists page indices from 0,
// made from the form's numbers from 1.
folium_a11y::Options check_options(const CheckerOptions& options) {
  folium_a11y::Options out;
  out.rules = options.rules;
  if (options.all_pages) return out;
  std::vector<std::size_t> pages;
  const std::size_t first = options.page_from == 0 ? 0 : options.page_from - 1;
  // A range with its end before its start checks the start page alone: from 4 to 2 gives last = 4
  // and the single index 3.
  const std::size_t last = std::max(options.page_from, options.page_to);
  // Pages 3 to 5 give the indices 2, 3 and 4. Written as p + 1 <= last so that a last of 0 ends
  // the loop at once instead of wrapping.
  for (std::size_t p = first; p + 1 <= last; ++p) pages.push_back(p);
  out.pages = std::move(pages);
  return out;
}

void clamp_pages(CheckerOptions& options, std::size_t page_count) {
  const std::size_t n = std::max<std::size_t>(page_count, 1);
  // The end is settled first because the start is then held to it: 12 to 20 in a document of 10
  // pages becomes 10 to 10. A 0 at either end becomes 1.
  options.page_to = options.page_to == 0 ? 1 : std::min(options.page_to, n);
  options.page_from = options.page_from == 0 ? 1 : std::min(options.page_from, options.page_to);
}

std::string report_name(std::string_view document_name) {
  // Repeated endings all go, so "a.pdf.pdf" becomes "a". Only the all-lower and all-upper forms
  // are known; "a.Pdf" keeps its ending.
  std::string name(document_name);
  while (name.ends_with(".pdf")) name.resize(name.size() - 4);
  while (name.ends_with(".PDF")) name.resize(name.size() - 4);
  return name + " Accessibility Report.html";
}

std::string date_text(std::int64_t year, std::uint32_t month, std::uint32_t day) {
  char out[40];
  std::snprintf(out, sizeof out, "%lld-%02u-%02u", static_cast<long long>(year), month, day);
  return out;
}

i18n::Text summary(std::size_t failed, std::size_t manual, std::size_t skipped) {
  // Only the most pressing count is told: problems first, then manual checks, then skipped rules.
  // 0 failed, 3 manual and 5 skipped reads "Needs manual check: 3".
  if (failed == 1)
    return i18n::en(
        "The checker found 1 problem which may prevent the document from being fully "
        "accessible.");
  if (failed > 1)
    return i18n::Text::filled(
        "The checker found {n} problems which may prevent the document from being fully "
        "accessible.",
        {{"n", std::to_string(failed)}});
  if (manual > 0)
    return i18n::Text::already_translated(std::string(i18n::t("Needs manual check")) + ": " +
                                          std::to_string(manual));
  return i18n::Text::already_translated(std::string(i18n::t("Skipped")) + ": " +
                                        std::to_string(skipped));
}

}  // namespace folium_ui::a11y_ui

namespace folium_ui {

using folium_a11y::Status;

std::size_t Accessibility::page_count() const {
  const auto id = documents_.active();
  const folium_engine::Document* doc = id ? documents_.document(*id) : nullptr;
  // Without an open document it answers 1, so a page range still has a valid end.
  return doc ? doc->info.pages.size() : 1;
}

void Accessibility::use_range_of(folium_engine::DocId doc) {
  if (range_doc == doc) return;
  // The first document checked takes the range as it stands (every page, unless set).
  if (!range_doc) {
    range_doc = doc;
    return;
  }
  // The options hold one range at a time, so the old document's range is stored before the new one
  // overwrites it.
  page_ranges[*range_doc] = {options.all_pages, options.page_from, options.page_to};
  const auto kept = page_ranges.find(doc);
  // A document not checked before starts with every page. page_count() reads the active document,
  // so `doc` must be the active one, as it is when run_accessibility_check calls this.
  const PageRange range = kept != page_ranges.end() ? kept->second : PageRange{true, 1, page_count()};
  options.all_pages = range.all_pages;
  options.page_from = range.from;
  options.page_to = range.to;
  range_doc = doc;
}

void Accessibility::check_command() {
  if (options.show_options)
    dialogs_.open("AccessibilityOptions");
  else
    run_accessibility_check();
}

void Accessibility::run_accessibility_check() {
  const auto id = documents_.active();
  if (!id) return;
  const folium_engine::Document* doc = documents_.document(*id);
  if (!doc) return;
  // A range chosen for another document never narrows this one's check.
  use_range_of(*id);
  // Built after the range was switched, and compared whole with the options of the last check
  // further down.
  const folium_a11y::Options wanted = a11y_ui::check_options(options);
  auto report = doc->accessibility_check(wanted);
  if (!report) {
    notices_.notify("This document can't be checked: it couldn't be read for editing");
    return;
  }
  // Rules the user skips are still checked, then marked here and their findings dropped. This has
  // to come before the counts, or the notice would include them.
  for (auto& result : report->results) {
    if (!skipped_rules.contains(result.rule)) continue;
    result.status = Status::Skipped;
    result.findings.clear();
  }
  // The old report is kept for comparison only if it is of this document and was made with equal
  // options; otherwise the differences would not come from the document's changes.
  const bool same = state.checked_with && *state.checked_with == wanted && state.report &&
                    state.report->first == *id;
  state.previous = same ? std::move(state.report) : std::nullopt;
  state.checked_with = wanted;
  // Counted before the report is moved into the state, which leaves `report` without its results.
  const std::size_t failed = report->count(Status::Failed);
  const std::size_t manual = report->count(Status::Manual);
  const std::size_t skipped = report->count(Status::Skipped);
  state.report.emplace(*id, std::move(*report));
  workspace_.show_panel(RightPanel::Accessibility);
  notices_.notify(a11y_ui::summary(failed, manual, skipped));
  // show_accessibility_report finds the report just stored for this document, so it does not start
  // another check.
  if (options.create_report) show_accessibility_report();
}

void Accessibility::show_accessibility_report() {
  const auto id = documents_.active();
  if (!id) return;
  if (!state.report || state.report->first != *id) {
    // With create_report on, the check below would call back into this method and the report would
    // be saved twice. It is off for that one call and then put back.
    const bool keep = options.create_report;
    options.create_report = false;
    run_accessibility_check();
    options.create_report = keep;
    // The check may have ended without a report, having told the user why; there is nothing to
    // save then.
    if (!state.report || state.report->first != *id) return;
  }
  const folium_engine::Document* doc = documents_.document(*id);
  if (!doc) return;
  const auto day = folium_engine::dates::today(documents_.session().clock);
  const std::string page = folium_a11y::report::report_html(
      state.report->second, doc->name, a11y_ui::date_text(day.year, day.month, day.day),
      i18n::current().code(), &i18n::t);
  closing::OutFile file;
  file.name = a11y_ui::report_name(doc->name);
  file.contents = folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(page.begin(), page.end()));
  std::vector<closing::OutFile> files;
  files.push_back(std::move(file));
  (void)dialogs_.save_files(std::move(files), std::string(i18n::t("Save the accessibility report")));
}

void Accessibility::a11y_show_on_page(folium_engine::DocId doc, std::size_t page) {
  if (canvas::DocView* view = documents_.view(doc)) view->go_to_page(page);
}

}  // namespace folium_ui
