// The back end's pure rules: the printer listing, the sheet checks and the job's options.

#include <algorithm>
#include <cmath>

#include "loom/print/print.hpp"

namespace loom_print {
namespace {

// Both sides must agree in the same orientation: a 792 by 612 sheet matches 612 by 792 paper
// through the second test. The 1e-9 keeps a difference of exactly 0.72 from failing through
// rounding.
bool within(const SheetSize& sheet, const SheetSize& paper) {
  const auto close = [](double a, double b) {
    return std::abs(a - b) <= MEDIA_TOLERANCE_POINTS + 1e-9;
  };
  return (close(sheet.first, paper.first) && close(sheet.second, paper.second)) ||
         (close(sheet.first, paper.second) && close(sheet.second, paper.first));
}

// The limit itself is allowed: 9216 points pass. NaN, infinity, zero and negative sides fail.
bool side_ok(double v) { return std::isfinite(v) && v > 0 && v <= MAX_SHEET_POINTS; }

}  // namespace

// For example "*Office\t2\r\n" gives Office, the default, two-sided.
std::vector<Printer> parse_windows_printers(std::string_view text) {
  std::vector<Printer> out;
  std::size_t at = 0;
  while (at < text.size()) {
    // A last line without a newline ends at the end of the text; `at` then passes the size and the
    // loop stops.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    // A second carriage return is dropped too, for lines ending in "\r\r\n".
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty()) continue;
    Printer p;
    std::string_view name = line;
    // Only a final "1" or "2" after the last tab is split off. Anything else stays part of the
    // name, and `two_sided` stays absent.
    if (const std::size_t tab = line.rfind('\t'); tab != std::string_view::npos) {
      const std::string_view sides = line.substr(tab + 1);
      if (sides == "1" || sides == "2") {
        p.two_sided = sides == "2";
        name = line.substr(0, tab);
      }
    }
    if (name.starts_with('*')) {
      p.is_default = true;
      name.remove_prefix(1);
    }
    p.name = std::string(name);
    out.push_back(std::move(p));
  }
  bool seen = false;
  for (Printer& p : out) {
    if (p.is_default && seen) p.is_default = false;
    seen = seen || p.is_default;
  }
  return out;
}

std::expected<void, Error> check_sheets(std::span<const SheetSize> sheets, const Media& media,
                                        Scaling scaling) {
  // All sides are checked before any paper, so a bad size is reported first, even for a printer
  // that reports no paper.
  for (const SheetSize& sheet : sheets)
    if (!side_ok(sheet.first) || !side_ok(sheet.second))
      return std::unexpected(Error(Error::Kind::BadSheetSize));
  if (media.sizes.empty()) return {};
  for (const SheetSize& sheet : sheets) {
    const bool matched = std::any_of(media.sizes.begin(), media.sizes.end(),
                                     [&](const SheetSize& paper) { return within(sheet, paper); });
    if (matched) continue;
    // Custom sizes help only at exact scale; shrinking an unmatched sheet needs the default paper
    // even when the printer takes custom sizes.
    if (scaling == Scaling::ShrinkToFit) {
      if (!media.default_size)
        return std::unexpected(Error(Error::Kind::NoShrinkPaper));
    } else if (!media.custom) {
      return std::unexpected(Error(Error::Kind::NoMatchingPaper));
    }
  }
  return {};
}

std::vector<std::pair<std::string, std::string>> job_options(const Job& job) {
  std::vector<std::pair<std::string, std::string>> out;
  // Out-of-range counts are adjusted, not refused: 0 becomes 1 and 40000 becomes 32767.
  const std::uint32_t copies = std::clamp<std::uint32_t>(job.copies, 1, MAX_COPIES);
  out.emplace_back("copies", std::to_string(copies));
  out.emplace_back("multiple-document-handling", job.collate
                                                     ? "separate-documents-collated-copies"
                                                     : "separate-documents-uncollated-copies");
  if (job.duplex) {
    switch (*job.duplex) {
      case Duplex::Off:
        out.emplace_back("sides", "one-sided");
        break;
      case Duplex::LongEdge:
        out.emplace_back("sides", "two-sided-long-edge");
        break;
      case Duplex::ShortEdge:
        out.emplace_back("sides", "two-sided-short-edge");
        break;
    }
  }
  if (job.grayscale) out.emplace_back("print-color-mode", "monochrome");
  out.emplace_back("print-scaling", job.scaling == Scaling::Exact ? "none" : "fit");
  // Added as they are, so a name already in the list can appear twice; the order matters to
  // whoever applies them.
  for (const auto& setting : job.driver_settings) out.push_back(setting);
  return out;
}

}  // namespace loom_print
