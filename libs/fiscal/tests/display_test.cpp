// How dates, tax identifiers, postal codes and decimals are written for the reader, and
// the XML laid out with indentation for the code view.

#include <gtest/gtest.h>

#include <string>

#include "folium/fiscal/display.hpp"
#include "folium/fiscal/xml_tree.hpp"

namespace {

namespace display = folium_fiscal::display;

// Each row carries a pointer to the formatter it exercises, so one loop drives six functions; the
// CNPJ and CPF rows share `tax_id_text`. Blanks around the input are dropped first (" 2024-12-10 "
// gives "10/12/2024"), and input without the expected shape comes back as written. `time_text` is
// the exception: without both a date and a time it gives an empty string, so "14:31:02" alone
// yields "".
TEST(FiscalDisplay, EachRuleFormatsWhatHasItsShapeAndKeepsTheRest) {
  using Rule = std::string (*)(std::string_view);
  // The last character matters to the tax rows: "12ABC34501DE35" is grouped because it ends in two
  // digits, while "12ABC34501DEXY" has the same length and stays whole.
  const struct {
    const char* rule_name;
    Rule rule;
    std::string written;
    std::string shown;
  } cases[] = {
      {"date", display::date_text, "2024-12-10T14:31:02-03:00", "10/12/2024"},
      {"date", display::date_text, " 2024-12-10 ", "10/12/2024"},
      {"date", display::date_text, "2024-12-10 14:31", "10/12/2024"},
      {"date", display::date_text, "10/12/2024", "10/12/2024"},
      {"date", display::date_text, "2024-1-5", "2024-1-5"},
      {"date", display::date_text, "2024-12-10X", "2024-12-10X"},
      {"date", display::date_text, "", ""},
      {"time", display::time_text, "2024-12-10T14:31:02-03:00", "14:31:02"},
      {"time", display::time_text, "2024-12-10T09:05", "09:05"},
      {"time", display::time_text, "2024-12-10", ""},
      {"time", display::time_text, "14:31:02", ""},
      {"date and time", display::date_time_text, "2024-12-10T14:31:02-03:00", "10/12/2024 14:31:02"},
      {"date and time", display::date_time_text, "2024-12-10", "10/12/2024"},
      {"date and time", display::date_time_text, "ontem", "ontem"},
      {"CNPJ", display::tax_id_text, "11222333000181", "11.222.333/0001-81"},
      {"CNPJ", display::tax_id_text, " 11222333000181\n", "11.222.333/0001-81"},
      {"CNPJ", display::tax_id_text, "12ABC34501DE35", "12.ABC.345/01DE-35"},
      {"CNPJ", display::tax_id_text, "12ABC34501DEXY", "12ABC34501DEXY"},
      {"CNPJ", display::tax_id_text, "11.222.333/0001-81", "11.222.333/0001-81"},
      {"CPF", display::tax_id_text, "12345678909", "123.456.789-09"},
      {"CPF", display::tax_id_text, "1234567890", "1234567890"},
      {"CPF", display::tax_id_text, "", ""},
      {"CEP", display::postal_code_text, "01310200", "01310-200"},
      {"CEP", display::postal_code_text, "1310200", "1310200"},
      {"CEP", display::postal_code_text, "01310-200", "01310-200"},
      {"decimal", display::decimal_comma, "114.00", "114,00"},
      {"decimal", display::decimal_comma, "2.5000", "2,5000"},
      {"decimal", display::decimal_comma, " 3 ", "3"},
      {"decimal", display::decimal_comma, "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.rule(c.written), c.shown) << c.rule_name << " of \"" << c.written << "\"";
}

// Nesting adds two spaces per level, and an element holding only text stays on one line with its
// tags. Whitespace between elements in the input is discarded rather than kept beside the new
// layout, and no newline follows the last tag.
TEST(FiscalDisplay, TheCodeIsIndentedByNesting) {
  const struct {
    const char* what;
    std::string text;
    // `std::nullopt` stands for refused input, which keeps a refusal distinct from an empty
    // layout.
    std::optional<std::string> laid_out;
  } cases[] = {
      {"one line of nested elements",
       "<?xml version=\"1.0\"?><a><b x=\"1\"><c>texto</c></b><!--n--></a>",
       "<?xml version=\"1.0\"?>\n<a>\n  <b x=\"1\">\n    <c>texto</c>\n  </b>\n  <!--n-->\n</a>"},
      {"an old layout is replaced", "<a>\n\t\t<b>1</b>\n</a>\n", "<a>\n  <b>1</b>\n</a>"},
      {"references stay escaped", "<a>x &amp; y &lt; z</a>", "<a>x &amp; y &lt; z</a>"},
      {"no declaration is added", "<a/>", "<a />"},
      {"text that is not XML", "<a><b></a>", std::nullopt},
      {"a document type declaration", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", std::nullopt},
  };
  // The result is compared without being dereferenced, so an unexpected refusal fails its own row
  // and the loop goes on.
  for (const auto& c : cases) EXPECT_EQ(folium_fiscal::indented_xml(c.text), c.laid_out) << c.what;
}

}  // namespace
