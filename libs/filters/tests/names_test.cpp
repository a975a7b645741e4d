// Filter names: full names, abbreviations, the leading slash and unknown names.

#include <gtest/gtest.h>

#include <folium/filters/filters.hpp>

namespace {

using folium_filters::Filter;
using K = Filter::Kind;
using namespace std::literals;

// Each row pairs a spelling with the kind it must select and the long name that both full_name and
// display_name must give back, so "Fl" reads back as "FlateDecode" and the abbreviation is not
// kept. The rows with a slash show that a leading one is dropped before the lookup. other_name
// stays empty for a recognised filter.
TEST(FilterNames, FromNameRecognisesFullNamesAndAbbreviations) {
  struct Row {
    std::string_view name;
    K kind;
    const char* full;
  };
  const Row rows[] = {
      {"FlateDecode", K::Flate, "FlateDecode"},
      {"Fl", K::Flate, "FlateDecode"},
      {"/Fl", K::Flate, "FlateDecode"},
      {"LZWDecode", K::Lzw, "LZWDecode"},
      {"LZW", K::Lzw, "LZWDecode"},
      {"ASCIIHexDecode", K::AsciiHex, "ASCIIHexDecode"},
      {"AHx", K::AsciiHex, "ASCIIHexDecode"},
      {"ASCII85Decode", K::Ascii85, "ASCII85Decode"},
      {"/A85", K::Ascii85, "ASCII85Decode"},
      {"RunLengthDecode", K::RunLength, "RunLengthDecode"},
      {"RL", K::RunLength, "RunLengthDecode"},
      {"DCTDecode", K::Dct, "DCTDecode"},
      {"DCT", K::Dct, "DCTDecode"},
      {"JPXDecode", K::Jpx, "JPXDecode"},
      {"JBIG2Decode", K::Jbig2, "JBIG2Decode"},
      {"CCITTFaxDecode", K::CcittFax, "CCITTFaxDecode"},
      {"CCF", K::CcittFax, "CCITTFaxDecode"},
      {"/Crypt", K::Crypt, "Crypt"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const Filter f = Filter::from_name(r.name);
    EXPECT_EQ(f.kind(), r.kind);
    EXPECT_EQ(f.full_name(), r.full);
    EXPECT_EQ(f.display_name(), r.full);
    EXPECT_TRUE(f.other_name().empty());
  }
}

// An unmatched name still gives a Filter, of kind Other, that keeps its text but cannot be
// decoded. Bytes that are not valid UTF-8 become U+FFFD (EF BF BD): the cut-off sequence E2 82
// before "Z" gives one mark, the three bytes of a surrogate give three.
TEST(FilterNames, UnknownNamesKeepTheirTextAsOther) {
  struct Row {
    std::string_view name;
    std::string text;
  };
  const Row rows[] = {
      {"flatedecode", "flatedecode"},  // names are case-sensitive
      {"JPX", "JPX"},                  // JPXDecode has no abbreviation
      {"Crypt ", "Crypt "},
      {"//Fl", "/Fl"},  // only one slash is dropped
      {"/", ""},
      {"", ""},
      {"Z\xC3\xBCrich", "Z\xC3\xBCrich"},
      {"\xFF", "\xEF\xBF\xBD"},
      {"Foo\xC3", "Foo\xEF\xBF\xBD"},
      {"A\xE2\x82Z", "A\xEF\xBF\xBDZ"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate is not UTF-8
      {"x\0y"sv, "x\0y"s},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    const Filter f = Filter::from_name(r.name);
    EXPECT_EQ(f.kind(), K::Other);
    EXPECT_EQ(f.other_name(), r.text);
    EXPECT_EQ(f.full_name(), r.text);
    EXPECT_FALSE(f.decodable());
  }
  // Equality of two Other filters compares the text as well as the kind.
  EXPECT_EQ(Filter::from_name("Foo"), Filter::other("Foo"));
  EXPECT_NE(Filter::from_name("Foo"), Filter::other("Bar"));
}

}  // namespace
