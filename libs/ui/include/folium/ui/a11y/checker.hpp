#pragma once
// The accessibility checker's family: the checker options (kept for the window, never in
// the settings), the rules skipped from the panel, the last check's report with the one
// before it for comparison, and the operations behind "a11y.check", "a11y.report" and the
// options dialog. The check runs on the UI thread inside the frame that asks for it; the
// application owns one.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "folium/a11y/check.hpp"
#include "folium/engine/doc_id.hpp"
#include "folium/ui/a11y/alt_text.hpp"
#include "folium/ui/a11y/tags_ui.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/i18n/text.hpp"

namespace folium_ui::a11y_ui {

using folium_a11y::Rule;
struct A11yAction;

// What the next check covers, edited in the options dialog.
struct CheckerOptions {
  std::set<Rule> rules = folium_a11y::default_rules();
  bool all_pages = true;
  std::size_t page_from = 1;  // 1-based, used when all_pages is off
  std::size_t page_to = 1;
  bool create_report = false;
  bool show_options = true;
  std::uint8_t category = 0;  // the category the dialog lists
  friend bool operator==(const CheckerOptions&, const CheckerOptions&) = default;
};

// The results of the checks made in this window.
struct A11yState {
  std::optional<std::pair<folium_engine::DocId, folium_a11y::Report>> report;
  std::optional<std::pair<folium_engine::DocId, folium_a11y::Report>> previous;
  std::optional<folium_a11y::Options> checked_with;
  // What the Accessibility tab shows open, kept across checks and documents: changed only
  // by the tab's own clicks.
  std::set<folium_a11y::Category> collapsed;
  std::set<Rule> expanded;
  std::uint8_t explained = kNoRule;  // a rule's value, or kNoRule
  static constexpr std::uint8_t kNoRule = 255;
};

// The check's options: every page, or the 0-based pages from page_from to the larger of the
// two numbers (a range backwards checks page_from alone).
folium_a11y::Options check_options(const CheckerOptions& options);
// The range brought within 1 .. page count (1 when there are none): the end first, then the
// start within 1 .. end.
void clamp_pages(CheckerOptions& options, std::size_t page_count);
// "Minutes Accessibility Report.html" for Minutes.pdf: every trailing ".pdf", then every
// trailing ".PDF", taken off.
std::string report_name(std::string_view document_name);
// Year-month-day with two-digit month and day.
std::string date_text(std::int64_t year, std::uint32_t month, std::uint32_t day);
// What a check's counts tell the user.
i18n::Text summary(std::size_t failed, std::size_t manual, std::size_t skipped);

}  // namespace folium_ui::a11y_ui

namespace folium_ui {

class Accessibility : services::Uses<services::Documents, services::Notices, services::Dialogs, services::Workspace> {
 public:
  explicit Accessibility(services::Services& services) : Uses(services) {}
  Accessibility(const Accessibility&) = delete;
  Accessibility& operator=(const Accessibility&) = delete;

  // "a11y.check": the options dialog, or the check at once when the dialog is turned off.
  void check_command();
  // The check of the active document with the options; its result is kept and told.
  void run_accessibility_check();
  // The kept report of the active document (checked first when there is none) offered for
  // saving as an HTML page.
  void show_accessibility_report();
  // Moves the view of `doc` to `page` (0-based).
  void a11y_show_on_page(folium_engine::DocId doc, std::size_t page);
  // Selects the finding's element in the Tags tab and shows that tab, unless the tag being
  // edited there has unsaved changes (a notice says so); then shows the finding's page.
  void show_tag(folium_engine::DocId id, folium_cos::object::ObjRef element,
                std::optional<std::size_t> page);
  // What the Accessibility tab asked for, carried out after its frame on the active document.
  void carry_out(const a11y_ui::A11yAction& action);

  // The Tags tab for `doc`, over its listing kept for the document's state.
  tags_ui::TabOut tags_tab(panels::Column& col, const theme::Tokens& tokens,
                           folium_engine::DocId doc);

  float options_body(loom_ui::gui::Ui& ui, dialogs::DialogOutcome& outcome);
  void bind_dialogs(dialogs::DialogBindings& bindings);

  // "a11y.alt_text": the figures of the active document walked in the Set Alternate Text
  // dialog, from the first, with their texts as listed.
  void start_alt_text();
  float alt_body(loom_ui::gui::Ui& ui, dialogs::DialogOutcome& outcome);
  // Save & Close: the walk's changes applied as one undo step; the draft emptied.
  void apply_alt_text();

  a11y_ui::CheckerOptions options;
  // `options` holds the page range of the active document (every page until the user
  // chooses some); the other documents' ranges wait here.
  struct PageRange {
    bool all_pages = true;
    std::size_t from = 1;
    std::size_t to = 1;
  };
  std::map<folium_engine::DocId, PageRange> page_ranges;
  std::optional<folium_engine::DocId> range_doc;
  // Puts the range of `doc` into `options`, the range there kept for its own document.
  void use_range_of(folium_engine::DocId doc);
  std::set<folium_a11y::Rule> skipped_rules;
  a11y_ui::A11yState state;
  tags_ui::State tags;
  a11y_ui::AltDraft alt;

 private:
  std::size_t page_count() const;
  void update_alt_preview(loom_ui::gui::Context& ctx);
  void drop_alt_preview();
  // The context the preview's texture lives in, once the dialog has been drawn.
  loom_ui::gui::Context* ctx_ = nullptr;
};

}  // namespace folium_ui
