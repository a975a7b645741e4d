// The back end's pure rules: the printer listing, the sheets against the printer's paper,
// the job's spooler options, and names the preferences refuse before asking anyone.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "loom/print/print.hpp"

namespace loom_print {
namespace {

// Each line is an optional star for the default printer, the name, and a last tab followed by
// exactly 1 (one side) or 2 (both sides). Any other ending stays in the name and leaves the sides
// unknown, so the row ending in a tab and 3 comes back whole.
TEST(PrinterListing, ParsesNamesDefaultsAndSides) {
  struct Row {
    const char* text;
    std::vector<Printer> printers;
  };
  // Carriage returns before a newline are dropped, even two in a row, and blank lines give no
  // printer. A line of just a tab and 2 still gives one, with an empty name.
  const std::vector<Row> rows{
      {"Office", {{"Office", false, std::nullopt}}},
      {"*Office\t2", {{"Office", true, true}}},
      {"Desk\t1", {{"Desk", false, false}}},
      {"*A\t1\n*B\t2\nC", {{"A", true, false}, {"B", false, true}, {"C", false, std::nullopt}}},
      {"Lab\t1\r\nHall\t2\r\n", {{"Lab", false, false}, {"Hall", false, true}}},
      {"Lab\r\r\n", {{"Lab", false, std::nullopt}}},
      {"\n\r\n\nOne\n\n", {{"One", false, std::nullopt}}},
      {"Two\ttabs\t3", {{"Two\ttabs\t3", false, std::nullopt}}},
      {"Wide\t12", {{"Wide\t12", false, std::nullopt}}},
      {"Name\twith\ttab\t2", {{"Name\twith\ttab", false, true}}},
      {"\t2", {{"", false, true}}},
      {"", {}},
  };
  for (const auto& r : rows) EXPECT_EQ(parse_windows_printers(r.text), r.printers) << r.text;
}

TEST(SheetCheck, SizesPaperAndScaling) {
  const Media office{{{612, 792}, {595.28, 841.89}}, false, SheetSize{595.28, 841.89}};
  const Media no_default{{{612, 792}}, false, std::nullopt};
  const Media custom{{{612, 792}}, true, std::nullopt};
  // NaN answers false to every ordering comparison, so a bare test for too small or too large
  // would let it through.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::string invalid = "the PDF sheet dimensions are invalid or exceed 128 inches";
  const std::string no_paper =
      "the printer cannot use the PDF sheet size; select matching paper and try again";
  const std::string no_fallback = "the printer has no default paper for shrink-to-fit";
  struct Row {
    std::vector<SheetSize> sheets;
    Media media;
    Scaling scaling;
    std::string message;  // empty: accepted
  };
  // The limit is 128 x 72 = 9216 points, itself accepted. A hundredth of an inch is 0.72 points:
  // 595.9 and 842.5 lie 0.62 and 0.61 over A4 and pass, while 843 lies 1.16 - 0.05 = 1.11 over and
  // fails. Turned sheets match too, and in the last row a bad second sheet is enough for a
  // refusal.
  const std::vector<Row> rows{
      {{{612, 792}, {792, 612}}, office, Scaling::Exact, ""},
      {{{595.9, 842.5}}, office, Scaling::Exact, ""},  // within 1/100 inch
      {{{595.28, 843}}, office, Scaling::Exact, no_paper},
      {{{300, 300}}, office, Scaling::ShrinkToFit, ""},
      {{{300, 300}}, no_default, Scaling::ShrinkToFit, no_fallback},
      {{{300, 300}}, custom, Scaling::Exact, ""},
      {{{300, 300}}, Media{}, Scaling::Exact, ""},  // a printer that names no paper
      {{{9216, 9216}}, custom, Scaling::Exact, ""},
      {{{9216.1, 100}}, custom, Scaling::Exact, invalid},
      {{{0, 100}}, custom, Scaling::Exact, invalid},
      {{{-5, 100}}, custom, Scaling::Exact, invalid},
      {{{nan, 100}}, custom, Scaling::Exact, invalid},
      {{{612, 792}, {100, std::numeric_limits<double>::infinity()}},
       office,
       Scaling::Exact,
       invalid},
  };
  for (const auto& r : rows) {
    const auto checked = check_sheets(r.sheets, r.media, r.scaling);
    EXPECT_EQ(checked ? std::string() : checked.error().message(), r.message)
        << r.sheets.front().first << " x " << r.sheets.front().second;
  }
}

TEST(JobOptions, CopiesSidesColourScalingAndDriverSettings) {
  using Options = std::vector<std::pair<std::string, std::string>>;
  // An untouched Job sends no sides option at all, whereas Duplex::Off in `none` sends one-sided
  // explicitly.
  Job plain;
  Job most;
  // Copies are held to 1 through 32767: 40000 comes out as 32767, and the 0 in `none` as 1.
  most.copies = 40000;
  most.collate = false;
  most.duplex = Duplex::ShortEdge;
  most.grayscale = true;
  most.scaling = Scaling::ShrinkToFit;
  most.driver_settings = {{"media-source", "manual"}};
  Job none;
  none.copies = 0;
  none.duplex = Duplex::Off;
  Job long_edge;
  long_edge.duplex = Duplex::LongEdge;
  const std::vector<std::pair<Job, Options>> rows{
      {plain,
       {{"copies", "1"},
        {"multiple-document-handling", "separate-documents-collated-copies"},
        {"print-scaling", "none"}}},
      {most,
       {{"copies", "32767"},
        {"multiple-document-handling", "separate-documents-uncollated-copies"},
        {"sides", "two-sided-short-edge"},
        {"print-color-mode", "monochrome"},
        {"print-scaling", "fit"},
        {"media-source", "manual"}}},
      {none,
       {{"copies", "1"},
        {"multiple-document-handling", "separate-documents-collated-copies"},
        {"sides", "one-sided"},
        {"print-scaling", "none"}}},
      {long_edge,
       {{"copies", "1"},
        {"multiple-document-handling", "separate-documents-collated-copies"},
        {"sides", "two-sided-long-edge"},
        {"print-scaling", "none"}}},
  };
  // Vectors of pairs compare element by element, so the order of the options counts as well, with
  // driver settings last.
  for (const auto& [job, options] : rows) EXPECT_EQ(job_options(job), options);
}

TEST(PrinterPreferences, RefusesWhatIsNotAPrinterName) {
  for (const char* name : {"", "a\"b", "\""}) {
    const auto opened = open_printer_preferences(name);
    // The error is read only once the result is known to hold one.
    ASSERT_FALSE(opened) << name;
    EXPECT_EQ(opened.error().message(), "not a printer name");
  }
}

}  // namespace
}  // namespace loom_print
