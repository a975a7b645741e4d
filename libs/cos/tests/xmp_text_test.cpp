// XMP properties edited as text (the rest of the packet kept), and every write keeping the
// packet's modification date equal to the document information's.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "folium/cos/writer.hpp"
#include "folium/cos/xmp_text.hpp"
#include "folium/testing/cos_documents.hpp"
#include "folium/testing/pdf_writer.hpp"

namespace {

namespace xmp_text = folium_cos::xmp_text;
// Passed to with_property next to the prefixed name. It is written out as an xmlns:xmp declaration
// only where the first description has none of its own; a description that already binds xmp, even
// to "u", keeps that binding.
constexpr std::string_view kXmp = "http://ns.adobe.com/xap/1.0/";

TEST(XmpText, SetsOnePropertyAndKeepsTheRest) {
  struct Row {
    std::string name;
    std::string packet;
    // Empty where with_property must hand back no packet at all rather than one left unchanged.
    std::optional<std::string> want;
  };
  // In each edited row the new element lands directly behind the first description's start tag,
  // after a newline. Old values go wherever they stand, as an attribute or an element, and also in
  // a later description: the fourth row writes into the first description and empties the second.
  // A self-closing description has to be opened to hold the element, and its closing tag then gets
  // a line of its own.
  const std::vector<Row> rows{
      {"an element replaced",
       "<rdf:RDF><rdf:Description xmlns:xmp=\"u\"><xmp:ModifyDate>old</xmp:ModifyDate>"
       "<ext:Kept>k</ext:Kept></rdf:Description></rdf:RDF>",
       "<rdf:RDF><rdf:Description xmlns:xmp=\"u\">\n<xmp:ModifyDate>new</xmp:ModifyDate>"
       "<ext:Kept>k</ext:Kept></rdf:Description></rdf:RDF>"},
      {"an attribute taken out, the element added",
       "<rdf:Description xmlns:xmp=\"u\" xmp:ModifyDate='old' a=\"b\">x</rdf:Description>",
       "<rdf:Description xmlns:xmp=\"u\" a=\"b\">\n<xmp:ModifyDate>new</xmp:ModifyDate>x</rdf:Description>"},
      {"a self-closing description opened, its namespace declared",
       "<rdf:Description rdf:about=\"\"/>",
       "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
       "<xmp:ModifyDate>new</xmp:ModifyDate>\n</rdf:Description>"},
      {"a namespace declared only further on is declared again",
       "<rdf:Description a=\"1\"></rdf:Description><rdf:Description xmlns:xmp=\"u\">"
       "<xmp:ModifyDate>old</xmp:ModifyDate></rdf:Description>",
       "<rdf:Description a=\"1\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
       "<xmp:ModifyDate>new</xmp:ModifyDate></rdf:Description><rdf:Description xmlns:xmp=\"u\">"
       "</rdf:Description>"},
      {"a longer name with the same start stays",
       "<rdf:Description xmlns:xmp=\"u\"><xmp:ModifyDateX>1</xmp:ModifyDateX></rdf:Description>",
       "<rdf:Description xmlns:xmp=\"u\">\n<xmp:ModifyDate>new</xmp:ModifyDate>"
       "<xmp:ModifyDateX>1</xmp:ModifyDateX></rdf:Description>"},
      {"no description", "<x:xmpmeta/>", std::nullopt},
      {"a document type", "<!DOCTYPE x [<!ENTITY a \"b\">]><rdf:Description/>", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The whole packet is compared, so a stray space left by a removed attribute or a lost newline
    // fails the row too.
    EXPECT_EQ(xmp_text::with_property(row.packet, "xmp:ModifyDate", kXmp, "new"), row.want);
  }
}

TEST(XmpText, PdfDatesAsIso) {
  EXPECT_EQ(xmp_text::iso_date("D:20240131120000+05'00'"), "2024-01-31T12:00:00+05:00");
  // Parts the date leaves out take their lowest value, month and day 01 and the time 00:00:00, and
  // a date without an offset is given as Z.
  EXPECT_EQ(xmp_text::iso_date("D:2024"), "2024-01-01T00:00:00Z");
  // Two digits do not make a year, so there is no date to give.
  EXPECT_EQ(xmp_text::iso_date("D:20"), std::nullopt);
}

// Both writers stamp the same date into the document information and the packet.
TEST(XmpText, EveryWriteKeepsTheTwoModificationDatesEqual) {
  // The old date sits in an attribute, so a write has to remove that and add an element; dc:format
  // stands for content no write may touch.
  const std::string packet =
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF><rdf:Description rdf:about=\"\" "
      "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:ModifyDate=\"2001-01-01T00:00:00Z\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:format>application/pdf</dc:format>"
      "</rdf:Description></rdf:RDF></x:xmpmeta>";
  // Object 5 is in the file both times, but the second time the trailer does not name it. Each
  // writer must then supply an /Info of its own, as the end of the loop reads one either way.
  for (const bool with_info : {true, false}) {
    SCOPED_TRACE(with_info);
    const auto doc = folium_testing::open_text(folium_testing::write_pdf(
        {"<< /Type /Catalog /Pages 2 0 R /Metadata 4 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9] >>",
         folium_testing::stream_object(packet, "/Type /Metadata /Subtype /XML "),
         "<< /Title (T) /ModDate (D:20010101000000Z) >>"},
        1, with_info ? "/Info 5 0 R" : ""));
    folium_cos::writer::WriteOptions options;
    // A fixed time keeps the test off the clock: 1700000000 seconds after the epoch is 2023-11-14
    // 22:13:20 UTC, the date looked for in the packet below.
    options.mod_date = folium_cos::writer::pdf_date(1700000000);
    const auto full = folium_cos::writer::write_full(doc, options);
    const auto incremental = folium_cos::writer::write_incremental(doc, options);
    ASSERT_TRUE(full && incremental);
    for (const auto* written : {&*full, &*incremental}) {
      const auto reopened =
          folium_testing::open_text(std::string(written->begin(), written->end()));
      // The packet is reached through the reopened catalog, not as object 4, so the test does not
      // depend on the numbers a writer gives out.
      const auto root = reopened.get(reopened.root()->num);
      const auto meta = reopened.get(root->as_dict()->reference("Metadata")->num);
      const auto data = meta->as_stream()->decoded();
      ASSERT_TRUE(data);
      const std::string text(data->begin(), data->end());
      EXPECT_NE(text.find("<xmp:ModifyDate>2023-11-14T22:13:20Z</xmp:ModifyDate>"), std::string::npos)
          << text;
      // The ISO spelling of the old date must be gone; were the attribute kept beside the new
      // element, the packet would hold two dates.
      EXPECT_EQ(text.find("2001-01-01"), std::string::npos);
      EXPECT_NE(text.find("<dc:format>application/pdf</dc:format>"), std::string::npos);
      const auto info = reopened.get(reopened.trailer.get("Info")->as_ref()->num);
      // The packet was checked against the ISO form of this same option, so equality here ties the
      // two dates together.
      EXPECT_EQ(info->as_dict()->get("ModDate")->as_string()->to_text(), *options.mod_date);
    }
  }
}

}  // namespace
