// The form-data error's table: every kind has its template and a sample of each fills it;
// the reader's diagnostic of a file is shown as data.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "folium/testing/error_table.hpp"
#include "folium/xfdf/error.hpp"
#include "folium/xfdf/xml.hpp"

namespace folium_xfdf {
namespace {

#pragma GCC diagnostic error "-Wswitch"
// Builds one error of the given kind for the table check. The switch has no default label on
// purpose: with -Wswitch raised to an error above, a kind added to the enum stops the build until
// it gets a sample here.
std::optional<DataError> data_sample(DataError::Kind kind) {
  using K = DataError::Kind;
  switch (kind) {
    case K::NotFormData: return DataError::not_form_data();
    case K::Unreadable: return DataError::unreadable("no document element");
    case K::NothingMatches: return DataError::nothing_matches();
    case K::Cos: return DataError::cos(folium_cos::CosError::read_only());
    case K::FdfUnopened: return DataError::fdf_unopened(folium_cos::CosError::not_pdf());
    case K::NoRoot: return DataError::no_root();
    case K::FieldsTooDeep: return DataError::fields_too_deep(64);
    case K::XmlTooDeep: return DataError::xml_too_deep(5000, 1024);
  }
  // Control gets here only for a number that is no enumerator, since each case returns. The empty
  // optional then means there is no sample.
  return std::nullopt;
}

// The same scheme for the XML reader's errors. Kinds that carry no value share of(kind); the
// others go through their own factory, so that their templates have something to fill in.
std::optional<xml::XmlError> xml_sample(xml::XmlErrorKind kind) {
  using K = xml::XmlErrorKind;
  switch (kind) {
    case K::Doctype:
    case K::NoElement: return xml::XmlError::of(kind);
    case K::TooDeep: return xml::XmlError::too_deep(5000);
    case K::TooManyNodes: return xml::XmlError::too_many_nodes(2000000);
    case K::Malformed: return xml::XmlError::malformed("Start-end tags mismatch", 17);
  }
  return std::nullopt;
}

TEST(DataErrorTable, TheXmlReadersRefusalsHaveTemplatesAndItsWordsAreData) {
  folium_testing::expect_error_table<xml::XmlError>(xml_sample);
  struct Case {
    std::string_view text;
    std::string said;
  };
  // Offsets count bytes from zero. In the second text <a> takes bytes 0 to 2, <b> takes 3 to 5 and
  // the closing tag starts at 6, so the mismatch is reported at 8, where the name in </a> begins.
  for (const Case& c : {
           Case{"<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
                "the file can't be read: document type declarations are not accepted"},
           Case{"<a><b></a>", "the file can't be read: Start-end tags mismatch at byte 8"},
           Case{"", "the file can't be read: No document element found at byte 0"},
       }) {
    const auto tree = xml::parse(c.text);
    ASSERT_FALSE(tree) << c.text;
    EXPECT_EQ(DataError::unreadable(tree.error()).message(), c.said) << c.text;
  }
  // The second argument lowers the node limit to 2, which the three elements a, b and c exceed.
  // The message quotes the limit passed in.
  const auto crowded = xml::parse("<a><b/><c/></a>", 2);
  ASSERT_FALSE(crowded);
  EXPECT_EQ(DataError::unreadable(crowded.error()).message(),
            "the file can't be read: more than 2 XML nodes");
  // The parser's words are shown as they are, through the same translation as the template.
  const auto marked = [](std::string_view text) -> std::string_view {
    // Translates just this one template and hands back other text unchanged, so the brackets in
    // the result prove that the template was looked up.
    return text == "{error} at byte {offset}" ? "<{error}@{offset}>" : text;
  };
  // The diagnostic itself contains {offset}. It has to come out untouched while the template's own
  // {offset} becomes 3; filling the result a second time would turn both into 3.
  EXPECT_EQ(folium_feature::say(DataError::unreadable(xml::XmlError::malformed("{offset} %s", 3)), marked),
            "the file can't be read: <{offset} %s@3>");
}

TEST(DataErrorTable, EveryKindHasATemplateItsValuesFill) {
  folium_testing::expect_error_table<DataError>(data_sample);
  EXPECT_EQ(DataError::fdf_unopened(folium_cos::CosError::not_pdf()).message(),
            "the file can't be read: not a PDF file (no %PDF- header)");
  // The reader's diagnostic is shown as it is, bounded.
  EXPECT_EQ(DataError::unreadable("{reason} %s").message(), "the file can't be read: {reason} %s");
  // Of the 250 characters 200 are kept, and a single ellipsis character marks the cut.
  EXPECT_EQ(DataError::unreadable(std::string(250, 'x')).message(),
            "the file can't be read: " + std::string(200, 'x') + "\u2026");
}

}  // namespace
}  // namespace folium_xfdf
