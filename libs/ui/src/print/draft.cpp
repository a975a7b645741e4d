// The Print dialog's draft turned into the printing library's settings and the back end's
// job, and the small texts the dialog shows.

#include "folium/ui/print/draft.hpp"

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <utility>
#include <variant>

#include "folium/print/error.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/regional.hpp"

namespace folium_ui::print_ui {

namespace {

namespace fp = folium_print;

// Page numbers in the draft count from zero, while the pages in an OutOfRange error count from
// one. Subset and reverse go along in each of the four choices, so odd/even or reversed printing
// also applies to a single page or a selection.
std::expected<fp::range::Pages, fp::PrintError> chosen_pages(const PrintDraft& d,
                                                             std::uint64_t count,
                                                             const std::vector<std::string>& labels) {
  switch (d.page_choice) {
    case PageChoice::All:
      return fp::range::select_pages(count, std::nullopt, labels, d.subset, d.reverse);
    case PageChoice::Range:
      return fp::range::select_pages(count, d.range_text, labels, d.subset, d.reverse);
    case PageChoice::Current:
      // With 5 pages, a current_page of 5 is refused here and reported as page 6 of 5. This can
      // arise because the dialog keeps the page from its opening while the count comes in fresh
      // with each call.
      if (d.current_page >= count)
        return std::unexpected(fp::PrintError{fp::PrintError::OutOfRange{d.current_page + 1, count}});
      return fp::range::narrow({d.current_page}, d.subset, d.reverse);
    case PageChoice::Selected:
      // One page past the end refuses the whole selection; the remaining pages are not printed
      // without it.
      for (const std::uint64_t p : d.selected_pages)
        if (p >= count) return std::unexpected(fp::PrintError{fp::PrintError::OutOfRange{p + 1, count}});
      return fp::range::narrow(d.selected_pages, d.subset, d.reverse);
  }
  // Reached when page_choice holds none of the four values above; it gives an error rather than an
  // empty job.
  return std::unexpected(fp::PrintError{fp::PrintError::NoPages{}});
}

fp::Layout layout_of(const PrintDraft& d) {
  switch (d.layout_tab) {
    case LayoutTab::Size:
      return fp::Layout{fp::Layout::Single{d.size_mode, d.custom_percent}};
    case LayoutTab::Poster:
      return fp::Layout{fp::Layout::Poster{d.cut_marks, d.tile_percent, d.overlap}};
    case LayoutTab::Multiple: {
      // multiple(2) is there to put the Multiple alternative into the variant, without which
      // std::get would throw. Its grid of two is overwritten below.
      fp::Layout grid = fp::Layout::multiple(2);
      auto& m = std::get<fp::Layout::Multiple>(grid.mode);
      // Columns are the square root rounded up and rows what they still need, so that a
      // count the dialog does not offer (5) keeps the wide grid of its neighbours (6).
      // Past the layout's cell limit the grid is refused anyway; the cap keeps the count small.
      const std::uint64_t n = std::clamp<std::uint64_t>(d.pages_per_sheet, 1, fp::MAX_CELLS + 1);
      // For n = 5 the loop stops at c = 3, since 2 * 2 is too few, and the rows become (5 + 2) / 3
      // = 2, a grid of 3 by 2. For n = 2 it gives 2 columns and 1 row.
      std::uint64_t c = 1;
      while (c * c < n) ++c;
      m.columns = c;
      m.rows = std::max<std::uint64_t>(1, (n + c - 1) / c);
      m.order = d.page_order;
      m.border = d.page_border;
      m.auto_rotate = d.auto_rotate;
      return grid;
    }
    case LayoutTab::Booklet:
      return fp::Layout{fp::Layout::Booklet{d.booklet_subset, d.binding}};
  }
  return fp::Layout{};
}

}  // namespace

std::expected<fp::Settings, i18n::Text> PrintDraft::settings(
    std::uint64_t page_count, const std::vector<std::string>& labels) const {
  // Tested before the pages are chosen, so this message wins when the page range is wrong as well.
  // Both conditions on the layout matter: page_order keeps its value while another tab is showing
  // and must not block printing there.
  if (layout_tab == LayoutTab::Multiple && page_order == fp::PageOrder::CutAndStack &&
      two_sided != loom_print::Duplex::Off)
    return std::unexpected(i18n::Text(kCutAndStackTwoSided));
  auto pages = chosen_pages(*this, page_count, labels);
  if (!pages) return std::unexpected(i18n::Text::of(pages.error()));
  fp::Settings s;
  s.pages = std::move(*pages);
  s.layout = layout_of(*this);
  // An index past the table picks its last paper instead of reading beyond the end.
  const fp::Paper& p = fp::PAPERS[std::min(paper, fp::PAPERS.size() - 1)];
  s.paper = {p.short_side, p.long_side};
  s.orientation = orientation;
  s.content = content;
  return s;
}

// Carries what the spooler needs beside the PDF. Page choice, layout, paper and orientation are
// absent because settings() has already put them into the document being sent.
loom_print::Job PrintDraft::job(std::string title) const {
  loom_print::Job j;
  j.title = std::move(title);
  j.printer = printer.value_or(std::string());
  // Zero copies are sent as one.
  j.copies = copies == 0 ? 1 : copies;
  j.collate = collate;
  j.duplex = two_sided;
  j.scaling = loom_print::Scaling::Exact;
  j.grayscale = grayscale;
  // The driver's values go along when the options were read for this very printer. After a switch
  // from printer A to B, A's values stay in the draft but are left out of B's job.
  if (printer && driver_options && driver_options->first == *printer)
    for (const auto& [name, value] : driver_settings) j.driver_settings.emplace_back(name, value);
  return j;
}

std::string printer_label(std::string_view name) {
  // The literal is split because \x takes in every hex digit that follows, and the b of browser is
  // one. The length 8 counts the control byte and the seven letters.
  if (name == std::string_view("\x01" "browser", 8)) return std::string(i18n::t("Browser's print dialog"));
  return std::string(name);
}

// Width and height come in points, 72 to the inch. A page of 612 by 792 reads 8.50 × 11.00 in
// inches and 215.9 × 279.4 in millimetres, before decimals::shown has its turn at the text.
std::string size_text(double width, double height, units::Unit unit) {
  double factor = 1.0 / 72;
  int decimals = 2;
  const char* abbreviation = "in";
  switch (unit) {
    case units::Unit::Inches:
      break;
    case units::Unit::Millimetres:
      factor = 25.4 / 72;
      decimals = 1;
      abbreviation = "mm";
      break;
    case units::Unit::Centimetres:
      factor = 2.54 / 72;
      abbreviation = "cm";
      break;
    case units::Unit::Points:
      factor = 1;
      decimals = 1;
      abbreviation = "pt";
      break;
  }
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.*f \u00d7 %.*f %s", decimals, width * factor, decimals,
                height * factor, abbreviation);
  return folium_ui::decimals::shown(buf);
}

std::shared_ptr<const PrinterSource> system_printers() {
  return std::make_shared<const PrinterSource>([] { return loom_print::printers(); });
}

// The first printer marked as default wins, then the first of the list. An empty list gives
// nullopt, which print_now() takes as the wish to save a PDF.
std::optional<std::string> default_printer(const std::vector<loom_print::Printer>& printers) {
  for (const auto& p : printers)
    if (p.is_default) return p.name;
  if (!printers.empty()) return printers.front().name;
  return std::nullopt;
}

// Starts from a fresh PrintDraft, so a field not copied here falls back to its default at each
// opening; printer_chosen and show_properties do so. A new field that should outlast the dialog
// has to be added to this list.
PrintDraft reopened(const PrintDraft& previous, Opening opening) {
  PrintDraft d;
  d.range_text = previous.range_text;
  d.preferences_error = previous.preferences_error;
  d.copies = previous.copies;
  d.collate = previous.collate;
  d.grayscale = previous.grayscale;
  d.two_sided = previous.two_sided;
  d.subset = previous.subset;
  d.reverse = previous.reverse;
  d.content = previous.content;
  d.layout_tab = previous.layout_tab;
  d.size_mode = previous.size_mode;
  d.custom_percent = previous.custom_percent;
  d.tile_percent = previous.tile_percent;
  d.overlap = previous.overlap;
  d.cut_marks = previous.cut_marks;
  d.pages_per_sheet = previous.pages_per_sheet;
  d.page_order = previous.page_order;
  d.page_border = previous.page_border;
  d.auto_rotate = previous.auto_rotate;
  d.booklet_subset = previous.booklet_subset;
  d.binding = previous.binding;
  d.orientation = previous.orientation;
  // The driver's choices stay with the printer they were read for.
  d.driver_options = previous.driver_options;
  d.driver_settings = previous.driver_settings;

  // Has to come before the next line, which moves the list away.
  d.printer = default_printer(opening.printers);
  d.printers = std::move(opening.printers);
  d.printers_loading = opening.printers_loading;
  d.paper = opening.paper;
  d.current_page = opening.current_page;
  d.units = opening.units;
  d.selected_pages = std::move(opening.selected_pages);
  // Puts the pages in ascending order, in whatever order they were selected.
  std::sort(d.selected_pages.begin(), d.selected_pages.end());
  // A selection made in the view takes precedence over the previous choice. Without one, a
  // remembered Selected would have no pages to print and becomes All; Range and Current are kept.
  if (!d.selected_pages.empty())
    d.page_choice = PageChoice::Selected;
  else
    d.page_choice =
        previous.page_choice == PageChoice::Selected ? PageChoice::All : previous.page_choice;
  return d;
}

std::size_t paper_for(std::optional<std::pair<double, double>> page_size) {
  if (!page_size) return kDefaultPaper;
  return folium_print::matching_paper(page_size->first, page_size->second).value_or(kDefaultPaper);
}

std::string print_file_name(std::string_view document_name) {
  // Repeated endings go too: report.pdf.pdf becomes "report (print).pdf".
  std::string_view stem = document_name;
  while (stem.ends_with(".pdf")) stem.remove_suffix(4);
  while (stem.ends_with(".PDF")) stem.remove_suffix(4);
  return std::string(stem) + " (print).pdf";
}

}  // namespace folium_ui::print_ui
