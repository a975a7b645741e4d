// The print standard read from information and XMP, compared, escaped and written.

#include <gtest/gtest.h>

#include "combine_fixtures.hpp"
#include "folium/organize/info.hpp"
#include "folium/organize/pdfx.hpp"

namespace folium_organize::test {
namespace {

using pdfx::PrintStandard;

// One page; object 6 the XMP packet when `xmp` is given, the information last.
Document standard_doc(const std::string& info_body, const std::string& xmp = "") {
  std::vector<std::string> more;
  std::string catalog;
  // An empty string means no packet at all, not an empty one.
  if (!xmp.empty()) {
    // The first extra body becomes object 6, the number the catalog entry below relies on. The
    // information is appended afterwards and so does not shift it.
    more.push_back(stream_body(xmp, "/Type /Metadata /Subtype /XML"));
    catalog = "/Metadata 6 0 R";
  }
  return with_info_object(word_objects({"x"}, catalog, more), info_body);
}

TEST(PrintStandardOf, ReadsInformationFirstAndXmpForWhatItLacks) {
  // Each value falls back to XMP separately. Maybe counts as missing, Trapped is accepted as a
  // name or a string, and surrounding blanks are trimmed from both sources. In XMP a value may be
  // an attribute in either kind of quotes or an element.
  const struct {
    const char* what;
    std::string info;
    std::string xmp;
    std::optional<std::string> version;
    std::optional<std::string> trapped;
  } cases[] = {
      {"version only in XMP, apostrophes", "<< >>",
       "<rdf:Description pdfxid:GTS_PDFXVersion='PDF/X-3:2003'/>", "PDF/X-3:2003", std::nullopt},
      {"Maybe gives way to XMP", "<< /Trapped /Maybe >>", "<pdf:Trapped> True </pdf:Trapped>",
       std::nullopt, "True"},
      {"Maybe without XMP", "<< /Trapped /Maybe >>", "", std::nullopt, std::nullopt},
      {"information wins", "<< /GTS_PDFXVersion ( PDF/X-4 ) /Trapped (Unknown) >>",
       "<x pdfxid:GTS_PDFXVersion=\"PDF/X-1a\" pdf:Trapped=\"True\"/>", "PDF/X-4", "Unknown"},
  };
  for (const auto& c : cases) {
    const auto standard = PrintStandard::of(standard_doc(c.info, c.xmp));
    EXPECT_EQ(standard.version, c.version) << c.what;
    EXPECT_EQ(standard.trapped, c.trapped) << c.what;
    EXPECT_EQ(standard.has_xmp, !c.xmp.empty()) << c.what;
  }
}

TEST(PrintStandardOf, AVersionFoundInXmpIsWrittenIntoTheNewInformation) {
  const auto standard =
      PrintStandard::of(standard_doc("<< >>", "<d pdfxid:GTS_PDFXVersion='PDF/X-3:2003'/>"));
  Document target = Document::new_empty();
  // A null source is accepted because this standard holds no output intents to copy.
  ASSERT_TRUE(pdfx::carry(target, nullptr, standard, {}));
  EXPECT_EQ(info(target, "GTS_PDFXVersion"), "PDF/X-3:2003");
}

TEST(PrintStandardSameAs, DiffersOnTrappedAlone) {
  const auto a = PrintStandard::of(standard_doc("<< /GTS_PDFXVersion (X) /Trapped /True >>"));
  const auto b = PrintStandard::of(standard_doc("<< /GTS_PDFXVersion (X) >>"));
  EXPECT_FALSE(a.same_as(b));
  EXPECT_TRUE(a.same_as(a));
}

TEST(PrintStandardCarry, RefusesIntentsWithoutTheirSource) {
  PrintStandard standard;
  // Even an empty array counts as intents being present, so the missing source is refused.
  standard.output_intents = Object(folium_cos::object::Array{});
  Document target = Document::new_empty();
  auto done = pdfx::carry(target, nullptr, standard, {});
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().message(), "the output intents' source document was not kept");
}

TEST(PdfxText, EscapesForXmlAndUnescapesTheNamedEntities) {
  // The form feed is dropped and apostrophes are left as they are.
  EXPECT_EQ(pdfx::esc("Smith\f & Sons <\"it's\">"), "Smith &amp; Sons &lt;&quot;it's&quot;&gt;");
  // DEL and U+0085, here the bytes C2 85, are dropped. The literal is split so that the b is not
  // read as part of the hex escape.
  EXPECT_EQ(pdfx::esc("a\x7f\xc2\x85" "b"), "ab");
  // Unescaping makes a single pass, so &amp;lt; ends as &lt; and not as <. Numeric references are
  // left alone.
  EXPECT_EQ(pdfx::unescape("&amp;lt; &lt; &apos; &#38;"), "&lt; < ' &#38;");
  EXPECT_EQ(pdfx::xmp_value("<p:x>&amp;amp;</p:x>", "p:x"), "&amp;");
  // A blank element and an attribute without its closing quote both give no value.
  EXPECT_EQ(pdfx::xmp_value("<p:x>  </p:x>", "p:x"), std::nullopt);
  EXPECT_EQ(pdfx::xmp_value("p:x=\"open", "p:x"), std::nullopt);
}

TEST(PdfxPacket, LeavesABlankTitleOutAndEndsWithoutALineFeed) {
  Document target = Document::new_empty();
  ASSERT_TRUE(set_info_entry(target, "Title", Object(folium_cos::object::PdfString::text("   "))));
  PrintStandard standard;
  standard.trapped = "False";
  // The version written comes from the third argument; the standard's own version is unset here.
  const std::string packet = pdfx::packet(target, standard, "PDF/X-1a");
  EXPECT_EQ(packet.find("dc:title"), std::string::npos);
  EXPECT_TRUE(packet.ends_with("<?xpacket end=\"w\"?>"));
  EXPECT_NE(packet.find("   <pdf:Trapped>False</pdf:Trapped>\n   <pdfxid:GTS_PDFXVersion>PDF/X-1a<"),
            std::string::npos);
}

}  // namespace
}  // namespace folium_organize::test
