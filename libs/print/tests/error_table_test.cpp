// The printing error's table: every kind has its template and a sample of each fills it;
// what the user typed is quoted as data.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "folium/print/error.hpp"
#include "folium/testing/error_table.hpp"

namespace folium_print {
namespace {

#pragma GCC diagnostic error "-Wswitch"
std::optional<PrintError> print_sample(PrintErrorKind kind) {
  using K = PrintErrorKind;
  switch (kind) {
    case K::NoPages: return PrintError::NoPages{};
    case K::OutOfRange: return PrintError::OutOfRange{9, 2};
    case K::NotAPage: return PrintError::NotAPage{"x"};
    case K::ScaleNotPositive:
    case K::PagesPerSheet:
    case K::GridDoesNotFit:
    case K::PageSize:
    case K::PageSizeNotScalable:
    case K::TileScale:
    case K::OverlapTooLarge:
    case K::TooManySheets:
    case K::PaperSize: return PrintError::Layout{kind};
    case K::Spool: return PrintError::Spool{loom_print::Error(loom_print::Error::Kind::NoDefaultPrinter)};
    case K::Cos: return PrintError::Cos{folium_cos::CosError::not_pdf()};
  }
  // The cases above all return, so this is reached only by a value that is no enumerator.
  return std::nullopt;
}

TEST(PrintErrorTable, EveryKindHasATemplateItsValuesFill) {
  folium_testing::expect_error_table<PrintError>(print_sample);
}

TEST(PrintErrorTable, TypedTextIsQuotedAsDataAndBounded) {
  // The braces and the percent sign must come out as typed, not be filled in as a placeholder.
  EXPECT_EQ(PrintError(PrintError::NotAPage{"{n} %d"}).message(),
            "\"{n} %d\" is not a page number or label");
  // Of 400 digits 200 remain, with the ellipsis inside the closing quote.
  const std::string said = PrintError(PrintError::NotAPage{std::string(400, '7')}).message();
  EXPECT_EQ(said, "\"" + std::string(200, '7') + "\u2026\" is not a page number or label");
}

// A stand-in catalogue: upper case for what it is asked to translate, placeholders kept.
std::string_view shouting(std::string_view text) {
  // The returned view points into this buffer, so the next call on the same thread overwrites it.
  static thread_local std::string out;
  out.assign(text);
  bool in_placeholder = false;
  for (auto& c : out) {
    // The flag is set before the case change, which keeps a name such as {printer} intact for
    // later filling.
    if (c == '{') in_placeholder = true;
    if (c == '}') in_placeholder = false;
    if (!in_placeholder && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

TEST(PrintErrorTable, TheSpoolersSystemReasonIsTranslatedAndAnythingElseIsData) {
  using loom_print::Error;
  // The same words appear in three of the cases; they are expected in upper case just where
  // ECONNREFUSED is stored with them and the kind is NoSpooler.
  const std::string refused = std::strerror(ECONNREFUSED);
  struct Case {
    const char* what;
    Error error;
    std::string said;
  } cases[] = {
      {"the system's words for the number kept beside them",
       Error(Error::Kind::NoSpooler, refused, ECONNREFUSED), "CONNECTION REFUSED"},
      {"the same words with no number", Error(Error::Kind::NoSpooler, refused), refused},
      {"other words than the system's for the number",
       Error(Error::Kind::NoSpooler, "no answer", ECONNREFUSED), "no answer"},
      {"a printer's name", Error(Error::Kind::PrinterUnavailable, refused), refused},
  };
  for (const auto& c : cases) {
    const PrintError error(PrintError::Spool{c.error});
    // Without a catalogue the wrapped error's own message comes through unchanged.
    EXPECT_EQ(error.message(), c.error.message()) << c.what;
    const std::string shown = folium_feature::say(error, &shouting);
    EXPECT_TRUE(shown.ends_with(c.said)) << c.what << ": " << shown;
  }
}

}  // namespace
}  // namespace folium_print
