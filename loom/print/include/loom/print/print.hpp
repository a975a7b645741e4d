#pragma once
// The printers of the system and the jobs sent to them, through the CUPS spooler. A job
// carries a finished, print-ready PDF whose pages are the sheets; laying pages out on
// sheets is the printing library's (folium_print).

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "loom/print/error.hpp"

namespace loom_print {

// One printer the system offers.
struct Printer {
  std::string name;
  bool is_default = false;
  std::optional<bool> two_sided;  // absent when the printer does not say
  friend bool operator==(const Printer&, const Printer&) = default;
};

// How the sheets of a job are printed on both sides.
enum class Duplex : std::uint8_t { Off, LongEdge, ShortEdge };
// Exact prints each sheet at its physical size; ShrinkToFit fits it into the printable
// area, never enlarging.
enum class Scaling : std::uint8_t { Exact = 0, ShrinkToFit = 1 };

// A sheet's width and height in points.
using SheetSize = std::pair<double, double>;

// One print job.
struct Job {
  std::string printer;  // empty: the system's default printer
  std::string title;    // the job's name in the queue
  std::uint32_t copies = 1;
  bool collate = true;
  std::optional<Duplex> duplex;  // absent leaves the driver's own setting
  bool grayscale = false;
  Scaling scaling = Scaling::Exact;
  // Values chosen for the driver's own options, by option name.
  std::vector<std::pair<std::string, std::string>> driver_settings;
  // The PDF's sheets in order, checked against the printer's paper before anything is
  // sent; their count is the one reported.
  std::vector<SheetSize> sheets;
  friend bool operator==(const Job&, const Job&) = default;
};

// One option of a printer's driver with its choices, for the printer-properties panel.
struct PrinterOption {
  std::string name;
  std::string label;
  std::vector<std::string> choices;
  std::string default_choice;
  friend bool operator==(const PrinterOption&, const PrinterOption&) = default;
};

// The paper a printer reports: its sizes in points, whether it takes custom sizes, and
// its default.
struct Media {
  std::vector<SheetSize> sizes;
  bool custom = false;
  std::optional<SheetSize> default_size;
  friend bool operator==(const Media&, const Media&) = default;
};

// The longest sheet side a job may have: 128 inches.
inline constexpr double MAX_SHEET_POINTS = 128 * 72;
// How far a paper may differ from a sheet and still be its paper: 1/100 inch.
inline constexpr double MEDIA_TOLERANCE_POINTS = 0.72;
inline constexpr std::uint32_t MAX_COPIES = 32767;
// How long the spooler may keep a job waiting on a connection before it gives up.
inline constexpr int SPOOLER_TIMEOUT_MS = 30000;

// The printers the spooler offers; empty when no spooler answers.
std::vector<Printer> printers();

// Sends the print-ready PDF to the job's printer, streaming it to the spooler (no copy
// touches the disk). Gives the number of sheets spooled, or the refusal.
std::expected<std::size_t, Error> submit(const Job& job, std::span<const std::uint8_t> pdf);

// The driver options of the named printer (quality, paper source and type, output bin)
// for the properties panel.
std::expected<std::vector<PrinterOption>, Error> open_printer_preferences(std::string_view name);

// ---- The pure rules, kept apart so that they are tested without a spooler ----

// A listing of one printer a line: an optional "*" before the default printer's name,
// then a tab and "1" or "2" for one- or two-sided. Only the first "*" is the default.
std::vector<Printer> parse_windows_printers(std::string_view text);

// The sheets against the printer's paper: every side finite, positive and at most 128
// inches; at exact size each sheet needs a paper within 1/100 inch either way round (or
// custom sizes); shrinking to fit without such a paper needs a default paper. A printer
// that reports no paper at all is not checked against it.
std::expected<void, Error> check_sheets(std::span<const SheetSize> sheets, const Media& media,
                                        Scaling scaling);

// The job's settings as spooler options, in order: copies (within 1..32767), the copies'
// collation, the sides only when a duplex is given, monochrome for grayscale, the
// scaling, then the driver settings.
std::vector<std::pair<std::string, std::string>> job_options(const Job& job);

}  // namespace loom_print
