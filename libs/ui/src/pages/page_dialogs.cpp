// The page dialogs: Split document (how to cut the document, with the count of files it
// gives), Replace Pages (which pages, from which page of the picked file), Extract pages
// (the name and two choices) and Rotate Pages (the angle, the pages and two filters).

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "folium/ui/shared/dialog_parts.hpp"
#include "folium/ui/shared/dialog_registry.hpp"
#include "folium/organize/combine.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/shared/dialog_services.hpp"
#include "folium/ui/pages/page_choice.hpp"
#include "folium/ui/pages/page_dialogs.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "look/gui_names.hpp"
#include "pages/text_combo.hpp"

namespace folium_ui::dialogs {

using folium_engine::PageOrientation;
using folium_engine::PageParity;
using i18n::fmt;
using i18n::t;

// ---- What the dialogs work out ----

std::uint64_t megabytes_to_bytes(double mb) {
  // The test is negated so that NaN, which fails every comparison, gives 0 just as zero and
  // negative sizes do.
  if (!(mb > 0)) return 0;
  // A megabyte counts as 1024 * 1024 bytes here: 0.05 MB is 52428.8 bytes, which the cast below
  // cuts to 52428.
  const double bytes = mb * 1048576.0;
  // As a double this literal rounds to 2^64. Casting a double that large to a 64-bit integer is
  // undefined, so such sizes, infinity included, become the largest value instead.
  if (bytes >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(bytes);
}

// Turns the draft into a plan and a file count without touching the document. The two results are
// independent: a size split has a plan but no count, and a split that would give fewer than two
// files has a count but no plan. Page numbers in selected and bookmark_starts are zero-based.
SplitPreview split_preview(const SplitDraft& draft, std::size_t page_count,
                           const std::vector<std::uint64_t>& selected,
                           const std::vector<std::uint64_t>& bookmark_starts) {
  using Rule = folium_organize::import::SplitRule;
  SplitPreview out;
  SplitPlan plan;
  plan.mode = draft.mode;
  // The rule stays unset in FileSize mode alone, and that case returns inside the switch. Any new
  // mode must set the rule or return as well, because it is dereferenced below.
  std::optional<Rule> rule;
  switch (draft.mode) {
    case SplitMode::PagesPerFile:
      // A draft of 0 pages per file is raised to 1, and the plan and the rule take the same raised
      // number, so the preview counts what split_active will later cut.
      plan.every = std::max<std::uint32_t>(draft.pages_per_file, 1);
      rule = Rule::every_n(static_cast<std::size_t>(plan.every));
      break;
    case SplitMode::BeforeSelected:
      // The plan keeps its own copy of the pages, so the later split doesn't depend on the
      // selection staying as it was when the dialog worked it out.
      plan.before = selected;
      rule = Rule::at_pages({selected.begin(), selected.end()});
      break;
    case SplitMode::FileSize:
      // How many files a size limit gives isn't worked out here, so the count stays empty and
      // split_summary falls back to its general sentence.
      plan.max_bytes = megabytes_to_bytes(draft.max_mb);
      out.plan = std::move(plan);
      return out;
    case SplitMode::Bookmarks:
      // The plan for bookmarks carries the mode and no pages: split_active reads the bookmarks
      // from the document again.
      rule = Rule::at_pages({bookmark_starts.begin(), bookmark_starts.end()});
      break;
  }
  out.files = folium_organize::import::split_ranges(page_count, *rule).size();
  // The count is stored before this test, so the summary can still say that one file would come
  // out while no plan is offered.
  if (*out.files >= 2) out.plan = std::move(plan);
  return out;
}

// Picks the sentence by what is known: no count or the size mode gives the general one, exactly 1
// the singular one, and any other count, 0 included, the plural one.
std::string split_summary(SplitMode mode, std::size_t page_count, std::optional<std::size_t> files) {
  const std::string n = std::to_string(page_count);
  if (mode == SplitMode::FileSize || !files)
    return fmt(t("Each file holds as many of the {n} pages as fit."), {{"n", n}});
  if (*files == 1) return fmt(t("Creates 1 file from {n} pages."), {{"n", n}});
  return fmt(t("Creates {f} files from {n} pages."), {{"f", std::to_string(*files)}, {"n", n}});
}

// Gives zero-based page indexes. Range 1 hands back page_set as it came, range 2 converts the
// typed one-based numbers, and any other value means the whole document. Parity and orientation
// are not applied here but by the caller.
std::vector<std::size_t> rotate_candidates(const RotateDraft& draft, std::size_t page_count,
                                           const std::vector<std::size_t>& page_set) {
  std::vector<std::size_t> pages;
  switch (draft.range) {
    case 1:
      return page_set;
    case 2: {
      // Raising 0 to 1 keeps p - 1 below from wrapping round, and the upper end is held to the
      // document. With 5 pages, 2 to 9 gives indexes 1, 2, 3 and 4; a start above the end gives an
      // empty list.
      const std::uint64_t from = std::max<std::uint64_t>(draft.from, 1);
      const std::uint64_t to = std::min<std::uint64_t>(draft.to, page_count);
      for (std::uint64_t p = from; p <= to; ++p) pages.push_back(static_cast<std::size_t>(p - 1));
      return pages;
    }
    default:
      for (std::size_t p = 0; p < page_count; ++p) pages.push_back(p);
      return pages;
  }
}

// Null when no document is active, so a caller must test the result before reading the pages.
const folium_engine::Document* front_document(const Host& host) {
  const auto id = host.services.documents.active();
  return id ? host.services.documents.document(*id) : nullptr;
}

namespace {

constexpr float kFieldRow = 30;
constexpr float kRadioIndent = 24;

// The pages chosen in the active document's view; none on the home tab.
std::vector<std::uint64_t> selected_pages(Host& host) {
  const auto id = host.services.documents.active();
  return id ? host.services.documents.pages_chosen(*id) : std::vector<std::uint64_t>{};
}

// Clamps in 64 bits before narrowing, so that a number too large for an int lands on hi and
// doesn't turn negative. lo must not be negative, since it is cast to unsigned. std::clamp needs
// its bounds in order, hence the max: with lo 1 and hi 0 the result is 1.
int clamp_count(std::uint64_t value, int lo, int hi) {
  return static_cast<int>(std::clamp<std::uint64_t>(value, static_cast<std::uint64_t>(lo),
                                                    static_cast<std::uint64_t>(std::max(lo, hi))));
}

// An empty document still gives 1, so that the fields have a valid range of 1 to 1; the upper end
// is there because the number fields edit an int.
int page_field_limit(std::size_t pages) {
  return static_cast<int>(
      std::clamp<std::size_t>(pages, 1, static_cast<std::size_t>(std::numeric_limits<int>::max())));
}

// The highest page number a dialog's page fields take over the front document (one without a
// document).
int front_page_limit(Host& host) {
  const folium_engine::Document* doc = front_document(host);
  return page_field_limit(doc ? doc->info.pages.size() : 1);
}

// A radio row that can be greyed out; true when a click chose it.
bool choice_radio(Ui& ui, const char* salt, float x, float& y, bool checked, bool enabled,
               const std::string& label) {
  Ui row = ui.child(salt, ui.rect());
  const auto r = widgets::toggle(row, {x, y}, enabled, widgets::RadioButton{checked, label},
                                 std::uint8_t{3});
  // y is moved below the row with a gap of 4, so calls in sequence stack the radios with no layout
  // code at the caller.
  y = r.rect.y1 + 4;
  // Clicks on a greyed or already chosen radio report false. The draft is not changed here: the
  // caller sets its own value when this is true.
  return r.clicked && enabled && !checked;
}

// One piece of text in a row, centred on the row's height; gives its right edge.
float row_text_at(Ui& ui, const char* salt, float x, float y, const std::string& text,
                theme::Color color) {
  auto& ctx = ui.ctx();
  const auto font = body_font(ctx);
  // The height is measured on a fixed sample with a tall letter and a descender, not on the text
  // itself, so that all texts in a row share one baseline whatever letters they hold.
  const float line = theme::text_size(ctx, font, "Ag").y;
  Ui cell = ui.child(widgets::Salt("row-text", salt).c_str(), ui.rect());
  return widgets::wrapped_text(cell, {x, y + (kFieldRow - line) / 2}, text, font, color, false).rect.x1;
}

// A horizontal row of pieces that wraps to a new line when the next would pass the
// dialog's right edge.
struct RowFlow {
  Ui& ui;
  // Where wrapped lines begin again. It is kept apart from x because the first line may start
  // further right, as it does after the "From" radio in Rotate Pages.
  float left;
  float x;
  float y;
  float gap = 12;
  void place(float width) {
    // A piece already at the left edge stays there even if it is too wide, since moving it down
    // would leave an empty line and gain no room.
    if (x > left && x + width > ui.rect().x1) {
      x = left;
      y += kFieldRow + 6;
    }
  }
  void text(const char* salt, const std::string& text, theme::Color color) {
    // The width is measured and the wrap decided before drawing, because place may change the x
    // and y that the next line draws at.
    place(widgets::text_width(ui.ctx(), text, body_font(ui.ctx())));
    x = row_text_at(ui, salt, x, y, text, color) + gap;
  }
  bool number(const char* salt, std::string_view label, int& value, int lo, int hi,
              bool enabled = true, float width = 80) {
    place(width);
    Ui cell = ui.child(salt, ui.rect());
    cell.set_enabled(enabled);
    const bool changed =
        widgets::number_field(cell, Rect{x, y, x + width, y + kFieldRow}, label, value, lo, hi, "")
            .changed;
    x += width + gap;
    return changed;
  }
  // Gives the bottom of the line now being filled. Read it after the last piece, or a wrap that
  // comes later is missed and the next row overlaps this one.
  float bottom() const { return y + kFieldRow; }
};

}  // namespace

// ---- Split document ----

float draw_split(Ui& ui, Host& host, DialogOutcome& outcome) {
  // The frame runs in a fixed order: the old plan is cleared, the radios and fields change the
  // draft, the plan is worked out from the result, and the footer comes last. Moving the footer up
  // would have it drawn while the plan is still cleared.
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  Column col{ui, ui.rect().y0};
  col.title(t("Split document"));
  const folium_engine::Document* doc = front_document(host);
  // Unlike the other dialogs here, a missing draft doesn't close this one: the title and the
  // footer are still drawn, without the choices.
  SplitDraft* kept = host.draft<SplitDraft>("Split");
  // Without a document there is nothing to split, whatever an earlier frame worked out.
  if (kept != nullptr) kept->plan.reset();
  if (doc != nullptr && kept != nullptr) {
    SplitDraft& draft = *kept;
    const std::size_t count = doc->info.pages.size();
    std::vector<std::uint64_t> selected;
    // Pages are zero-based. Cutting before page 0 divides nothing, and an index past the end has
    // no page in this document, so neither may enable the "selected" choice or reach the plan.
    for (std::uint64_t p : selected_pages(host))
      if (p != 0 && p < count) selected.push_back(p);
    // std::unique drops only neighbouring duplicates, so the sort has to come first: 7, 3, 3
    // becomes 3, 7.
    std::ranges::sort(selected);
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    std::vector<std::uint64_t> starts;
    for (const auto& b : folium_engine::bookmark_splits(*doc)) starts.push_back(b.page);
    // When the last usable page is deselected, this mode would be left chosen behind a greyed
    // radio with nothing to cut at, so the draft goes back to pages per file.
    if (selected.empty() && draft.mode == SplitMode::BeforeSelected)
      draft.mode = SplitMode::PagesPerFile;

    const float x = col.x();
    // A row under a radio, indented, greyed out while its radio is not chosen; gives the
    // left edge of its field.
    const auto dependent = [&](const char* salt, const char* label, SplitMode mode) {
      return row_text_at(ui, salt, x + kRadioIndent, col.y, std::string(t(label)),
                       draft.mode == mode ? tokens.text : tokens.text_muted) +
             12;
    };

    if (choice_radio(ui, "split-pages", x, col.y, draft.mode == SplitMode::PagesPerFile, true,
                  std::string(t("Number of pages"))))
      draft.mode = SplitMode::PagesPerFile;
    {
      const float fx =
          dependent("split-pages-row", i18n::en("Pages per file"), SplitMode::PagesPerFile);
      Ui cell = ui.child("split-pages-field", ui.rect());
      // The field is drawn in every mode and merely disabled, which keeps the rows in place when
      // the choice changes. As the radio above has already been handled, a click on it enables the
      // field in the same frame.
      cell.set_enabled(draft.mode == SplitMode::PagesPerFile);
      // The widget edits an int, so the draft's number goes through a local copy. It is written
      // back on every frame, edited or not, which also pulls an outdated number into range: 50
      // pages per file becomes 10 in a document of 10 pages.
      int n = clamp_count(draft.pages_per_file, 1, page_field_limit(count));
      (void)widgets::number_field(cell, Rect{fx, col.y, fx + 90, col.y + kFieldRow},
                                  t("Pages per file"), n, 1, page_field_limit(count), "");
      draft.pages_per_file = static_cast<std::uint32_t>(n);
      col.space(kFieldRow + 6);
    }
    if (choice_radio(ui, "split-size", x, col.y, draft.mode == SplitMode::FileSize, true,
                  std::string(t("File size"))))
      draft.mode = SplitMode::FileSize;
    {
      const float fx = dependent("split-size-row", i18n::en("At most"), SplitMode::FileSize);
      Ui cell = ui.child("split-size-field", ui.rect());
      cell.set_enabled(draft.mode == SplitMode::FileSize);
      (void)widgets::drag_value(cell, Rect{fx, col.y, fx + 120, col.y + kFieldRow}, t("At most"),
                                draft.max_mb, 0.05, 2000.0, 0.1, 2, t(" MB"));
      col.space(kFieldRow + 6);
    }
    if (choice_radio(ui, "split-bookmarks", x, col.y, draft.mode == SplitMode::Bookmarks,
                  !starts.empty(),
                  fmt(t("Top-level bookmarks ({n})"), {{"n", std::to_string(starts.size())}})))
      draft.mode = SplitMode::Bookmarks;
    if (choice_radio(ui, "split-selected", x, col.y, draft.mode == SplitMode::BeforeSelected,
                  !selected.empty(),
                  std::string(t("Before each selected page (select pages in Organize)"))))
      draft.mode = SplitMode::BeforeSelected;

    // Worked out after all radios and fields, so that the summary and the plan already follow a
    // click made in this frame.
    const SplitPreview preview = split_preview(draft, count, selected, starts);
    col.space(8);
    col.text(split_summary(draft.mode, count, preview.files), body_font(ctx), tokens.text);
    // Assigned even when empty, so a draft that would give one file leaves no plan behind.
    draft.plan = preview.plan;
  }
  // The result is the height used, from the top of the dialog to the bottom of the footer.
  return dialog_footer(ui, col.y, host, outcome) - ui.rect().y0;
}

// ---- Replace Pages ----

float draw_replace_pages(Ui& ui, Host& host, DialogOutcome& outcome) {
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  Column col{ui, ui.rect().y0};
  // This is the page count of the document being changed. draft.count, used further down, is that
  // of the picked file; the two limit different fields.
  const int count = front_page_limit(host);
  ReplaceDraft* slot = host.draft_or_close<ReplaceDraft>("ReplacePages", outcome);
  if (slot == nullptr) return 0;
  ReplaceDraft& draft = *slot;
  col.title(t("Replace Pages"));
  // The end is clamped first because it is then the upper limit of the start. In a document of 10
  // pages, 12 to 15 becomes 10 to 10. With the start at or below the end, the subtraction for n
  // can't wrap.
  draft.to = static_cast<std::uint64_t>(clamp_count(draft.to, 1, count));
  draft.from = static_cast<std::uint64_t>(clamp_count(draft.from, 1, static_cast<int>(draft.to)));
  // Taken before the fields are drawn, so an edit made below counts from the next frame on, once
  // the clamps above have put both ends in order again.
  const std::uint64_t n = draft.to - draft.from + 1;

  RowFlow first{ui, col.x(), col.x(), col.y};
  first.text("original", std::string(t("Original: replace pages")), tokens.text);
  {
    int from = static_cast<int>(draft.from);
    if (first.number("replace-from", t("Original: replace pages"), from, 1, count))
      draft.from = static_cast<std::uint64_t>(from);
  }
  first.text("to", std::string(t("to")), tokens.text);
  {
    int to = static_cast<int>(draft.to);
    if (first.number("replace-to", t("to"), to, 1, count)) draft.to = static_cast<std::uint64_t>(to);
  }
  first.text("of-original", fmt(t("of {name}"), {{"name", std::to_string(count)}}),
             tokens.text_muted);
  col.y = first.bottom() + 8;

  // The last start that leaves n pages in the picked file: with 12 pages and n = 3 it is 10, for
  // pages 10 to 12. When the file is too short the answer is 1, since the subtraction on unsigned
  // numbers would wrap.
  const std::uint64_t highest = draft.count >= n ? draft.count - n + 1 : 1;
  const int highest_start = clamp_count(highest, 1, std::numeric_limits<int>::max());
  draft.start = static_cast<std::uint64_t>(clamp_count(draft.start, 1, highest_start));
  RowFlow second{ui, col.x(), col.x(), col.y};
  const std::string replacement = fmt(t("Replacement: pages of {name}"), {{"name", draft.name}});
  second.text("replacement", replacement, tokens.text);
  {
    int start = static_cast<int>(draft.start);
    if (second.number("replace-start", replacement, start, 1, highest_start))
      draft.start = static_cast<std::uint64_t>(start);
  }
  // The end of the replacement range is not a field. It follows from the start and n, so both
  // ranges keep the same length: start 4 with n = 3 shows "to 6".
  second.text("to-n", fmt(t("to {n}"), {{"n", std::to_string(draft.start + n - 1)}}), tokens.text);
  second.text("of-replacement", fmt(t("of {name}"), {{"name", std::to_string(draft.count)}}),
              tokens.text_muted);
  col.y = second.bottom();

  // Picks the hint below and is handed on with the OK button. replace_with_draft tests the same
  // bound again before it edits anything.
  const bool possible = n <= draft.count;
  col.space(6);
  col.text(possible ? t("Only the page content changes: links, comments, form fields and "
                        "bookmarks on the original pages stay.")
                    : t("The replacement file doesn't have that many pages."),
           small_font(ctx), tokens.text_muted);
  col.space(10);
  return col.confirm_or_cancel(outcome, Stage::WhileOpen,
                               [](StepContext& c) { c.services.replace_pages(); },
                               {t("OK"), true, 8, possible});
}

// ---- Extract pages ----

float draw_extract(Ui& ui, Host& host, DialogOutcome& outcome) {
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  Column col{ui, ui.rect().y0};
  // Starts at 1 and is kept at 1 or more below, so an empty selection reads as one page.
  std::size_t pages = 1;
  if (host.services.documents.active()) {
    std::vector<std::uint64_t> selected = selected_pages(host);
    // Sorted so that std::unique can remove repeats; a page listed twice counts once in the text.
    std::ranges::sort(selected);
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    pages = std::max<std::size_t>(selected.size(), 1);
  }
  ExtractDraft* kept = host.draft_or_close<ExtractDraft>("Extract", outcome);
  if (kept == nullptr) return 0;
  ExtractDraft& draft = *kept;
  col.title(t("Extract pages"));
  col.text(pages == 1 ? std::string(t("1 page selected."))
                      : fmt(t("{n} pages selected."), {{"n", std::to_string(pages)}}),
           body_font(ctx), tokens.text);
  col.space(4);
  {
    const float fx =
        row_text_at(ui, "file-name", col.x(), col.y, std::string(t("File name")), tokens.text) + 12;
    Ui cell = ui.child("extract-name", ui.rect());
    (void)widgets::text_field(cell, Rect{fx, col.y, fx + 240, col.y + kFieldRow}, t("File name"),
                              draft.name, 200);
    col.space(kFieldRow + 8);
  }
  {
    Ui a = ui.child("extract-delete", ui.rect());
    // The check box is given a pointer into the draft, so the result is needed just for its
    // rectangle, which places the next box.
    const auto r = widgets::toggle(
        a, {col.x(), col.y}, true,
        widgets::CheckBox{&draft.delete_after, std::string(t("Delete pages after extracting"))});
    col.y = r.rect.y1 + 4;
    Ui b = ui.child("extract-separate", ui.rect());
    const auto s = widgets::toggle(
        b, {col.x(), col.y}, true,
        widgets::CheckBox{&draft.separate, std::string(t("Extract pages as separate files"))});
    col.y = s.rect.y1;
  }
  col.space(12);
  // The name and both check boxes stay in the draft, which is where extract_selection reads them.
  return col.confirm_or_cancel(outcome, Stage::WhileOpen,
                               [](StepContext& c) { c.services.extract_selection(); },
                               {t("Extract"), true});
}

// ---- Rotate Pages ----

float draw_rotate_pages(Ui& ui, Host& host, DialogOutcome& outcome) {
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  Column col{ui, ui.rect().y0};
  const int count = front_page_limit(host);
  RotateDraft* kept = host.draft_or_close<RotateDraft>("RotatePages", outcome);
  if (kept == nullptr) return 0;
  RotateDraft& draft = *kept;
  col.title(t("Rotate Pages"));

  // The grid "rotate-pages": the labels' column as wide as its widest label.
  Ui grid = ui.child("rotate-pages", ui.rect());
  constexpr std::array<const char*, 3> kLabels{i18n::en("Direction:"), i18n::en("Pages:"),
                                                i18n::en("Rotate:")};
  // Measured on the translated texts, because the longest label may differ from one language to
  // the next.
  float label_width = 0;
  for (const char* l : kLabels)
    label_width = std::max(label_width, widgets::text_width(ctx, t(l), body_font(ctx)));
  // The shared left edge of all the controls, so that the lists, radios and fields line up in one
  // column.
  const float cx = col.x() + label_width + 12;

  // Draws the list at the current row and then moves col.y past it. The label beside it must
  // therefore be drawn before this is called, or it lands one row too low.
  const auto combo_row = [&](const char* salt, const std::string& label,
                             const std::vector<std::string>& texts, std::size_t chosen,
                             const std::function<void(std::size_t)>& choose) {
    page_parts::text_combo(grid, salt, {cx, col.y}, 200, label, texts, chosen, choose);
    col.space(kFieldRow + 8);
  };

  {
    (void)row_text_at(grid, "direction", col.x(), col.y, std::string(t("Direction:")), tokens.text);
    // The order must match the texts below, as the index picked in the list is used directly in
    // this array. Angles count clockwise, so a quarter turn counterclockwise is 270.
    constexpr std::array<std::int64_t, 3> kAngles{90, 270, 180};
    const std::vector<std::string> texts{std::string(t("Clockwise 90 degrees")),
                                         std::string(t("Counterclockwise 90 degrees")),
                                         std::string(t("180 degrees"))};
    const std::size_t chosen = draft.angle == 270 ? 1 : draft.angle == 180 ? 2 : 0;
    combo_row("rotate-direction", std::string(t("Direction:")), texts, chosen,
              [&](std::size_t i) { draft.angle = kAngles[i]; });
  }
  {
    (void)row_text_at(grid, "pages", col.x(), col.y, std::string(t("Pages:")), tokens.text);
    // The three choices stack on their own y, and col.y catches up once the last row is finished
    // and its height is known.
    float y = col.y;
    if (choice_radio(grid, "rotate-all", cx, y, draft.range == 0, true, std::string(t("All"))))
      draft.range = 0;
    if (choice_radio(grid, "rotate-selection", cx, y, draft.range == 1, true,
                  std::string(t("Selection"))))
      draft.range = 1;
    // This radio doesn't go through choice_radio because the fields beside it need the right edge
    // of its label, which that function doesn't return.
    Ui from_row = grid.child("rotate-from-row", grid.rect());
    const auto r = widgets::toggle(from_row, {cx, y + 3}, true,
                                   widgets::RadioButton{draft.range == 2, std::string(t("From"))},
                                   std::uint8_t{3});
    if (r.clicked) draft.range = 2;
    // The first line starts after the radio's label, while wrapped lines go back to cx under the
    // radios.
    RowFlow flow{grid, cx, r.rect.x1 + 8, y};
    // Both ends are clamped to the document and written back even while the range is not chosen,
    // so the fields can't show a page that doesn't exist.
    int from = clamp_count(draft.from, 1, count);
    int to = clamp_count(draft.to, 1, count);
    (void)flow.number("rotate-from", t("From"), from, 1, count, draft.range == 2);
    draft.from = static_cast<std::uint64_t>(from);
    flow.text("to", std::string(t("to")), tokens.text);
    (void)flow.number("rotate-to", t("to"), to, 1, count, draft.range == 2);
    draft.to = static_cast<std::uint64_t>(to);
    flow.text("of", fmt(t("of {name}"), {{"name", std::to_string(count)}}), tokens.text_muted);
    col.y = flow.bottom() + 8;
  }
  {
    (void)row_text_at(grid, "rotate", col.x(), col.y, std::string(t("Rotate:")), tokens.text);
    // The stored value is used as a number to find the chosen entry, so this array must follow the
    // numeric order of the enum. The remainder keeps an unexpected value inside the three entries.
    constexpr std::array<PageParity, 3> kParities{PageParity::All, PageParity::Even,
                                                  PageParity::Odd};
    std::vector<std::string> texts;
    for (PageParity p : kParities) texts.emplace_back(choice_label(p));
    combo_row("rotate-parity", std::string(t("Rotate:")), texts,
              static_cast<std::size_t>(draft.parity) % 3,
              [&](std::size_t i) { draft.parity = kParities[i]; });
  }
  {
    // The same rule holds here: array order and enum order must agree. The index also reads
    // texts[chosen] for the label, so it has to stay below 3.
    constexpr std::array<PageOrientation, 3> kOrientations{
        PageOrientation::Any, PageOrientation::Landscape, PageOrientation::Portrait};
    std::vector<std::string> texts;
    for (PageOrientation o : kOrientations) texts.emplace_back(choice_label(o));
    const std::size_t chosen = static_cast<std::size_t>(draft.orientation) % 3;
    // The row has no label of its own: the list is named by what it shows.
    combo_row("rotate-orientation", texts[chosen], texts, chosen,
              [&](std::size_t i) { draft.orientation = kOrientations[i]; });
  }
  // Done after the fields, so that an end typed below the start is raised to it: 8 to 5 becomes 8
  // to 8, and rotate_candidates gives one page where it would have given none.
  draft.to = std::max(draft.to, draft.from);
  col.space(4);
  return col.confirm_or_cancel(outcome, Stage::WhileOpen,
                               [](StepContext& c) { c.services.rotate_pages(); }, {t("OK"), true});
}

}  // namespace folium_ui::dialogs
