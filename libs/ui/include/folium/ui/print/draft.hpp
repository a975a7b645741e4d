#pragma once
// The Print dialog's draft: every choice of the dialog, kept for the whole run and carried
// from one opening to the next, and the two conversions that turn it into the printing
// library's settings and the print back end's job. Also the label a printer shows, the
// size text of the dialog and the printer-list hook that start-up installs.

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/print/error.hpp"
#include "folium/print/layout.hpp"
#include "folium/print/range.hpp"
#include "folium/ui/i18n/text.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/display_prefs.hpp"
#include "loom/print/print.hpp"

namespace folium_ui::print_ui {

enum class PageChoice : std::uint8_t { All = 0, Current = 1, Range = 2, Selected = 3 };
enum class LayoutTab : std::uint8_t { Size = 0, Poster = 1, Multiple = 2, Booklet = 3 };

// The paper the dialog starts on when nothing better is known: A4.
inline constexpr std::size_t kDefaultPaper = 4;

// Where two names were used for one field, one is kept: `printers_loading`, `two_sided`,
// `layout_tab`, `preview_sheet`, `custom_percent`, `tile_percent`, `page_border`,
// `page_order`, `subset` and `units`.
struct PrintDraft {
  // Printer and copies.
  std::vector<loom_print::Printer> printers;
  bool printers_loading = false;
  bool printer_chosen = false;
  std::optional<std::string> printer;  // none: "Save as PDF"
  std::uint32_t copies = 1;
  bool collate = true;
  loom_print::Duplex two_sided = loom_print::Duplex::Off;
  bool grayscale = false;
  // The driver's own options, read for the printer named first.
  std::optional<std::pair<std::string, std::vector<loom_print::PrinterOption>>> driver_options;
  std::map<std::string, std::string> driver_settings;
  bool show_properties = false;
  std::optional<folium_print::PrintError> preferences_error;

  // Pages to print.
  PageChoice page_choice = PageChoice::All;
  std::string range_text;
  std::vector<std::uint64_t> selected_pages;
  std::uint64_t current_page = 0;
  folium_print::PageSubset subset = folium_print::PageSubset::All;
  bool reverse = false;
  folium_print::Content content = folium_print::Content::DocumentAndMarkups;

  // Page sizing and handling.
  LayoutTab layout_tab = LayoutTab::Size;
  folium_print::SizeMode size_mode = folium_print::SizeMode::Fit;
  double custom_percent = 100;
  std::uint64_t pages_per_sheet = 2;
  folium_print::PageOrder page_order = folium_print::PageOrder::Horizontal;
  bool page_border = false;
  bool auto_rotate = true;
  folium_print::BookletSubset booklet_subset = folium_print::BookletSubset::Both;
  folium_print::Binding binding = folium_print::Binding::Left;
  double tile_percent = 200;
  double overlap = 18;
  bool cut_marks = true;
  folium_print::Orientation orientation = folium_print::Orientation::Auto;
  std::size_t paper = kDefaultPaper;
  units::Unit units = units::Unit::Inches;
  std::uint64_t preview_sheet = 0;

  // The printing library's settings for a document of `page_count` pages with these page
  // labels (one a page, empty where none), or the message: translated for page errors,
  // English for the dialog's own check. The draft is not changed.
  std::expected<folium_print::Settings, i18n::Text> settings(
      std::uint64_t page_count, const std::vector<std::string>& labels) const;
  // The back end's job titled `title`; the driver settings go only to the printer they
  // were read for.
  loom_print::Job job(std::string title) const;

  friend bool operator==(const PrintDraft&, const PrintDraft&) = default;
};

// The message of the one combination the layout cannot print.
inline constexpr std::string_view kCutAndStackTwoSided =
    i18n::en("Cut and stack needs Two-sided: Off. Print single-sided sheets.");

// The shown name of a printer: the browser's print dialog under its own name, any other
// printer as it is named.
std::string printer_label(std::string_view name);

// "8.50 × 11.00 in": a width and height in points shown in a unit, with the unit's
// decimals and abbreviation.
std::string size_text(double width, double height, units::Unit unit);

// The printer-list hook start-up installs: asks the spooler, from any thread.
using PrinterSource = std::function<std::vector<loom_print::Printer>()>;
std::shared_ptr<const PrinterSource> system_printers();

// The printer a list offers first: its first default, else its first printer, else none.
std::optional<std::string> default_printer(const std::vector<loom_print::Printer>& printers);

// The draft of a new opening: `previous` keeps the choices that carry over; the rest is
// set afresh from what the opening found.
struct Opening {
  std::vector<loom_print::Printer> printers;
  bool printers_loading = false;
  std::size_t paper = kDefaultPaper;
  std::uint64_t current_page = 0;
  std::vector<std::uint64_t> selected_pages;
  units::Unit units = units::Unit::Inches;
};
PrintDraft reopened(const PrintDraft& previous, Opening opening);

// The paper for a current page of that size: the matching one, else A4.
std::size_t paper_for(std::optional<std::pair<double, double>> page_size);

// The suggested file name of the print-ready copy of `document_name`.
std::string print_file_name(std::string_view document_name);

}  // namespace folium_ui::print_ui
