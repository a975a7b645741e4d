// The list of the findings' sentences is the list the catalogues are checked against: a
// handful of documents that break every rule between them say exactly the listed sentences,
// no more (a sentence missing from the list would reach the reader untranslated) and no
// fewer (a listed sentence nothing says is a stale entry).

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "check_fixture.hpp"
#include "folium/a11y/check.hpp"
#include "folium/a11y/finding_texts.hpp"
#include "folium/testing/tools.hpp"

namespace {

using check_fixture::Pdf;
using folium_a11y::Finding;
using folium_a11y::Options;
using folium_a11y::Report;

std::string el(const std::string& type, const std::string& k = "", const std::string& extra = "") {
  return "<< /S /" + type + (k.empty() ? "" : " /K " + k) + " " + extra + " >>";
}

// Untagged, untitled and without a language: text in fonts that map nothing to Unicode,
// annotations of a named and of no subtype, a field without a tooltip, no tab order.
Pdf untagged_forms() {
  Pdf pdf;
  const std::string symbolic = " /FontDescriptor << /Flags 4 >> >>";
  const int named = pdf.add("<< /Type /Font /Subtype /TrueType /BaseFont /Wing" + symbolic);
  const int unnamed = pdf.add("<< /Type /Font /Subtype /TrueType" + symbolic);
  const int link = pdf.add("<< /Subtype /Link /Rect [10 20 30 40] >>");
  const int bare = pdf.add("<< /Rect [0 0 5 5] >>");
  const int field = pdf.add("<< /Subtype /Widget /FT /Tx /T (name) /Rect [50 50 150 70] >>");
  pdf.page("BT /A 12 Tf (a) Tj /B 12 Tf (b) Tj ET",
           "/Resources << /Font << /A " + Pdf::ref(named) + " /B " + Pdf::ref(unnamed) +
               " >> >> /Annots [" + Pdf::ref(link) + " " + Pdf::ref(bare) + " " +
               Pdf::ref(field) + "]");
  return pdf;
}

// Pictures of pages and no text.
Pdf images_only() {
  Pdf pdf;
  const int image = pdf.add(check_fixture::stream(
      "x", "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
           "/BitsPerComponent 8"));
  pdf.page("q 10 0 0 10 0 0 cm /Im Do Q",
           "/Resources << /XObject << /Im " + Pdf::ref(image) + " >> >>");
  return pdf;
}

// Tagged, with more than 200 pages painting outside their tags (the first twice) and no
// bookmarks.
Pdf many_untagged_pages() {
  Pdf pdf;
  pdf.tag();
  pdf.page("0 0 m 1 1 l S 0 0 m 2 2 l S");
  for (int i = 0; i < 210; ++i) pdf.page("0 0 m 1 1 l S");
  return pdf;
}

// A document language that is no language tag.
Pdf bad_language() {
  Pdf pdf;
  pdf.catalog_extra = "/Lang (english!!)";
  pdf.page("");
  return pdf;
}

// A tag tree that breaks every structure rule.
Pdf bad_tree() {
  Pdf pdf;
  const int page = pdf.page("/P << /MCID 0 >> BDC BT (a) Tj ET EMC");
  const int link = pdf.add("<< /Subtype /Link /Rect [0 0 5 5] >>");
  const std::string on_page = "/Pg " + Pdf::ref(page);
  const std::string cell = el("TD", "0");
  const std::vector<std::string> kids = {
      el("Figure", "0", on_page),
      el("Figure", "0"),
      el("Sect", el("Figure", "0", "/Alt (inner)"), "/Alt (outer)"),
      el("Formula", "0"),
      el("Table", "[" + el("TR", "[" + cell + " " + cell + "]") + " " + el("TR", cell) + "]"),
      el("TR", cell),
      el("TD", "0"),
      el("LI", "0"),
      el("Lbl", "0"),
      el("H3", "0"),
      el("H1", "0"),
      el("H3", "0"),
      el("Sect", el("P"), "/Alt (nothing below)"),
      el("Sect", "<< /Type /OBJR /Obj " + Pdf::ref(link) + " >>", "/Alt (over a link)"),
  };
  std::string k;
  for (const auto& kid : kids) k += kid + " ";
  pdf.tag("/K [" + k + "]");
  return pdf;
}

void gather(const Report& report, std::set<std::string>& said) {
  for (const auto& result : report.results)
    for (const Finding& f : result.findings) {
      said.insert(std::string(f.template_));
      EXPECT_EQ(f.said([](std::string_view english) { return english; }), f.message)
          << f.template_;
      for (const auto& [key, value] : f.args)
        if (key == "{what}") said.insert(value);
    }
}

TEST(FindingTexts, TheListHoldsEverySentenceTheRulesSayAndNothingElse) {
  if (!folium_testing::have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  Options every;
  for (std::size_t i = 0; i < folium_a11y::RULE_COUNT; ++i)
    every.rules.insert(static_cast<folium_a11y::Rule>(i));
  std::set<std::string> said;
  for (const Pdf& pdf :
       {untagged_forms(), images_only(), many_untagged_pages(), bad_tree(), bad_language()})
    gather(folium_a11y::check(pdf.open(), every), said);
  // Only an encrypted file can refuse screen readers.
  const std::string locked = folium_testing::qpdf_rewrite(
      images_only().text(),
      {"--allow-weak-crypto", "--encrypt", "", "owner", "128", "--accessibility=n", "--"});
  ASSERT_FALSE(locked.empty());
  auto doc = folium_cos::document::Document::open(
      folium_cos::bytes::make_buffer(folium_testing::bytes_of(locked)));
  ASSERT_TRUE(doc) << doc.error().message();
  gather(folium_a11y::check(*doc, every), said);

  std::set<std::string> listed;
  for (std::string_view text : folium_a11y::finding_text::kAll) {
    EXPECT_TRUE(listed.insert(std::string(text)).second) << "listed twice: " << text;
  }
  for (const auto& text : said) EXPECT_TRUE(listed.contains(text)) << "not listed: " << text;
  for (const auto& text : listed) EXPECT_TRUE(said.contains(text)) << "never said: " << text;
}

}  // namespace
