// The back end's error: each kind's sentence with its value in its slot, a value that looks
// like a slot left as it is, and what makes two errors equal.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "loom/print/error.hpp"

namespace loom_print {
namespace {

using Kind = Error::Kind;

// The sentences are written out here and not taken from `TEMPLATES`, so a change of wording has to
// be made in both places. SpoolerSaid's template is nothing but its slot, so the spooler's text
// must come out alone.
TEST(PrintBackEndError, EachKindWithItsMessage) {
  struct Row {
    Error error;
    const char* message;
  };
  const std::vector<Row> rows{
      {Error(Kind::NoSpooler, "Connection refused"),
       "the print spooler is not available: Connection refused"},
      {Error(Kind::NoDefaultPrinter), "there is no default printer"},
      {Error(Kind::PrinterUnavailable, "Office"), "the printer is not available: Office"},
      {Error(Kind::JobRefused), "the print job was refused"},
      {Error(Kind::SpoolerSaid, "Destination \"Lab\" is not accepting jobs."),
       "Destination \"Lab\" is not accepting jobs."},
      {Error(Kind::NotAPrinterName), "not a printer name"},
      {Error(Kind::NoPreferences, "no answer"),
       "the printer's preferences could not be opened: no answer"},
      {Error(Kind::BadSheetSize), "the PDF sheet dimensions are invalid or exceed 128 inches"},
      {Error(Kind::NoShrinkPaper), "the printer has no default paper for shrink-to-fit"},
      {Error(Kind::NoMatchingPaper),
       "the printer cannot use the PDF sheet size; select matching paper and try again"},
      // A quoted value is never read for slots itself.
      {Error(Kind::PrinterUnavailable, "{printer}"), "the printer is not available: {printer}"},
      {Error(Kind::NoSpooler, "{reason} {reason}"),
       "the print spooler is not available: {reason} {reason}"},
  };
  for (const auto& row : rows) EXPECT_EQ(row.error.message(), row.message);
}

TEST(PrintBackEndError, OneTemplatePerKindWithItsSlot) {
  std::set<Kind> seen;
  for (const auto& t : Error::TEMPLATES) {
    // `insert` reports false for a kind already seen, which catches a second row for it.
    EXPECT_TRUE(seen.insert(t.kind).second) << t.english;
    // Compares addresses, since `template_of` falls back to the first row for a kind it cannot
    // find; this shows that each row is reached as itself.
    EXPECT_EQ(&Error::template_of(t.kind), &t);
    // A brace without a slot name would be printed as it stands, and a slot name without its brace
    // would lose the value.
    const bool has_slot = t.english.find('{') != std::string_view::npos;
    EXPECT_EQ(has_slot, !t.slot.empty()) << t.english;
    if (has_slot) {
      EXPECT_NE(t.english.find("{" + std::string(t.slot) + "}"), std::string_view::npos)
          << t.english;
    }
  }
  // NoMatchingPaper is the last kind, with value 9, so ten rows are expected. A kind added after
  // it must take its place here, or its missing row goes unnoticed.
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(Kind::NoMatchingPaper) + 1);
}

TEST(PrintBackEndError, EqualOnlyInKindAndValue) {
  EXPECT_EQ(Error(Kind::PrinterUnavailable, "A"), Error(Kind::PrinterUnavailable, "A"));
  EXPECT_NE(Error(Kind::PrinterUnavailable, "A"), Error(Kind::PrinterUnavailable, "B"));
  // The same value under two kinds still makes different errors.
  EXPECT_NE(Error(Kind::NoSpooler, "x"), Error(Kind::NoPreferences, "x"));
}

TEST(PrintBackEndError, KeepsTheSystemsNumberBesideItsWords) {
  const Error refused(Kind::NoSpooler, std::strerror(ECONNREFUSED), ECONNREFUSED);
  EXPECT_EQ(refused.code(), ECONNREFUSED);
  EXPECT_EQ(refused.message(), "the print spooler is not available: " + std::string(std::strerror(ECONNREFUSED)));
  // Words that are not the system's leave the number at 0.
  EXPECT_EQ(Error(Kind::NoSpooler, "no answer").code(), 0);
  // Kind and text are the same here and only the number differs, so the number takes part in
  // equality although `message()` does not show it.
  EXPECT_NE(refused, Error(Kind::NoSpooler, std::strerror(ECONNREFUSED)));
}

}  // namespace
}  // namespace loom_print
