// XMP properties found by text search, the entities, PDF dates and the packet written.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "folium/preflight/xmp.hpp"
#include "folium/testing/cos_documents.hpp"

namespace {

namespace xmp = folium_preflight::xmp;
using Maybe = std::optional<std::string>;

TEST(Xmp, EntitiesRoundTripAndTheApostropheStays) {
  // The apostrophe stays as it is, although unescape also reads &apos;.
  EXPECT_EQ(xmp::esc("Tom & <Jerry> \"x\" 'y'"), "Tom &amp; &lt;Jerry&gt; &quot;x&quot; 'y'");
  EXPECT_EQ(xmp::unescape(xmp::esc("a&b<c>d")), "a&b<c>d");
  // Text is unescaped once only: "&amp;lt;" becomes "&lt;" and not "<". Numeric references such as
  // &#38; are left as written.
  EXPECT_EQ(xmp::unescape("&amp;lt; &apos; &#38;"), "&lt; ' &#38;");
}

// The forms are an attribute, a simple element and an element holding rdf:li items, of which the
// first is taken whatever its language. An attribute's value keeps its spaces, " 2 ", while
// element text is trimmed to "2". A value without its closing quote or tag gives nothing.
TEST(Xmp, PropertiesAreFoundInTheirThreeForms) {
  const std::vector<std::tuple<std::string, std::string, Maybe>> rows{
      {"<x pdfaid:part=\" 2 \"/>", "pdfaid:part", " 2 "},
      {"<x pdfaid:part=' 3'/>", "pdfaid:part", " 3"},
      {"<pdfaid:part> 2 </pdfaid:part>", "pdfaid:part", "2"},
      {"<pdfaid:part>2", "pdfaid:part", std::nullopt},
      {"<x pdfaid:part=\"2", "pdfaid:part", std::nullopt},
      {"<pdfaid:part a=\"1\">2</pdfaid:part>", "pdfaid:part", std::nullopt},
      {"<pdfa:part>2</pdfa:part>", "pdfaid:part", std::nullopt},
      {"<dc:title><rdf:Alt><rdf:li xml:lang=\"de\"> Titel </rdf:li><rdf:li xml:lang=\"en\">Title"
       "</rdf:li></rdf:Alt></dc:title>",
       "dc:title", "Titel"},
      {"<dc:title><rdf:Alt><rdf:li>A &amp; B</rdf:li></rdf:Alt></dc:title>", "dc:title", "A & B"},
      {"<dc:title><rdf:li xml:lang</dc:title>", "dc:title", std::nullopt},
  };
  for (const auto& [text, name, want] : rows) EXPECT_EQ(xmp::value(text, name), want) << text;
}

// Missing parts take their lowest value and a missing zone is read as UTC, so D:2024 becomes
// 2024-01-01T00:00:00Z. An offset without minutes gets ":00". Fewer than four digits of year give
// nothing, and month and day aren't checked for range.
TEST(Xmp, PdfDatesBecomeIso8601) {
  const std::vector<std::pair<std::string, Maybe>> rows{
      {"D:20240131", "2024-01-31T00:00:00Z"},
      {"D:2024", "2024-01-01T00:00:00Z"},
      {"D:20240131120509-05'00'", "2024-01-31T12:05:09-05:00"},
      {"D:20240131120509+05", "2024-01-31T12:05:09+05:00"},
      {"20240131120509Z", "2024-01-31T12:05:09Z"},
      {" D:D:20241340", "2024-13-40T00:00:00Z"},
      {"D:202", std::nullopt},
      {"D:", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [date, want] : rows) EXPECT_EQ(xmp::iso_date(date), want) << date;
}

// The smallest file that carries an information dictionary: `info` is written as object 3, the
// number the trailer's /Info names, so it must stay third in the list.
std::string info_pdf(const std::string& info) {
  return folium_testing::write_pdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                    "<< /Type /Pages /Kids [] /Count 0 >>", info},
                                   1, "/Info 3 0 R");
}

TEST(Xmp, PacketCarriesTheDocumentInformation) {
  auto doc = folium_testing::open_text(info_pdf(
      "<< /Title (R&D <plans>) /Author (Ann) /CreationDate (D:2024) /ModDate (soon) /Subject () >>"));
  EXPECT_EQ(xmp::info(doc, "Title"), "R&D <plans>");
  // An empty string counts as absent, the same as a missing key, so no empty property is written
  // for it.
  EXPECT_EQ(xmp::info(doc, "Subject"), std::nullopt);
  EXPECT_EQ(xmp::info(doc, "Missing"), std::nullopt);
  const std::string packet = xmp::packet(doc, 3);
  EXPECT_TRUE(packet.starts_with("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"));
  EXPECT_TRUE(packet.ends_with("\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>"));
  // The fixed text has 13 line breaks and each property adds one. Title, Author and CreationDate
  // make three; the empty Subject and the unreadable ModDate add none.
  EXPECT_EQ(std::count(packet.begin(), packet.end(), '\n'), 13 + 3);  // three property lines
  EXPECT_NE(packet.find("   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">R&amp;D &lt;plans&gt;"
                        "</rdf:li></rdf:Alt></dc:title>\n"),
            std::string::npos);
  // The creation date is followed directly by the end of the description, so nothing was written
  // for the ModDate "soon".
  EXPECT_NE(packet.find("   <xmp:CreateDate>2024-01-01T00:00:00Z</xmp:CreateDate>\n  </rdf:Description>"),
            std::string::npos);
  EXPECT_EQ(packet.find("ModifyDate"), std::string::npos);
  EXPECT_EQ(packet.find("dc:description"), std::string::npos);
  EXPECT_EQ(xmp::value(packet, "pdfaid:part"), "3");
  EXPECT_EQ(xmp::value(packet, "pdfaid:conformance"), "B");
  // Read back through the same search, the escaped title gives the original text again.
  EXPECT_EQ(xmp::value(packet, "dc:title"), "R&D <plans>");

  auto untitled = folium_testing::open_text(info_pdf("<< /Title () >>"));
  // An empty title leaves out the element altogether, while the identification below is still
  // written.
  EXPECT_EQ(xmp::packet(untitled, 2).find("dc:title"), std::string::npos);
  EXPECT_EQ(xmp::value(xmp::packet(untitled, 2), "pdfaid:part"), "2");
}

// The document's own packet is corrected, not replaced: its other schemas stay, pdfaid is set
// once, each Info entry is written as its XMP equivalent (the title trimmed), and a packet
// that can't be edited gives nothing.
TEST(Xmp, TheFilesOwnPacketIsKeptAndCorrected) {
  auto doc = folium_testing::open_text(info_pdf(
      "<< /Title ( Report ) /Keywords (a; b) /ModDate (D:20240102030405+01'00') >>"));
  const std::string own =
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF><rdf:Description rdf:about=\"\" "
      "xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\" pdfaid:part=\"1\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">"
      "<pdf:Keywords>old</pdf:Keywords><xmpMM:DocumentID>uuid:9</xmpMM:DocumentID>"
      "<pdfaExtension:schemas>kept</pdfaExtension:schemas></rdf:Description></rdf:RDF></x:xmpmeta>";
  const auto packet = xmp::identified(doc, own, 2);
  // ASSERT, because the lines below dereference the packet.
  ASSERT_TRUE(packet);
  EXPECT_EQ(xmp::value(*packet, "pdfaid:part"), "2");
  // The old part was an attribute. Left beside the new value, it would make the packet declare two
  // parts.
  EXPECT_EQ(packet->find("pdfaid:part=\"1\""), std::string::npos);
  EXPECT_EQ(xmp::value(*packet, "pdfaid:conformance"), "B");
  EXPECT_EQ(xmp::value(*packet, "dc:title"), "Report");
  // Looks at the raw text, since value() trims what it reads and would hide a title written with
  // its spaces.
  EXPECT_NE(packet->find("<rdf:li xml:lang=\"x-default\">Report</rdf:li>"), std::string::npos);
  EXPECT_EQ(xmp::value(*packet, "pdf:Keywords"), "a; b");
  // The zone +01'00' is kept as +01:00; the time isn't converted to UTC.
  EXPECT_EQ(xmp::value(*packet, "xmp:ModifyDate"), "2024-01-02T03:04:05+01:00");
  EXPECT_NE(packet->find("<xmpMM:DocumentID>uuid:9</xmpMM:DocumentID>"), std::string::npos);
  EXPECT_NE(packet->find("<pdfaExtension:schemas>kept</pdfaExtension:schemas>"), std::string::npos);
  // The file's packet didn't declare the dc prefix, so the title added to it needs the declaration
  // too.
  EXPECT_NE(packet->find("xmlns:dc=\"http://purl.org/dc/elements/1.1/\""), std::string::npos);
  // This packet has no description to put the properties in.
  EXPECT_EQ(xmp::identified(doc, "<x:xmpmeta/>", 2), std::nullopt);
}

}  // namespace
