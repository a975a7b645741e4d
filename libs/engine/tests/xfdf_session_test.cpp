// The session's form data: exporting a document's values in each format, importing a data
// file as an undoable edit, and merging data files into one table.

#include <gtest/gtest.h>

#include "folium/engine/data_files.hpp"
#include "helpers.hpp"

namespace folium_engine::test {
namespace {

using folium_xfdf::Format;

std::string small_form(const std::string& name_value = "") {
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R] >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R] >>",
       "<< /T (Name) /FT /Tx " + name_value + " /Subtype /Widget /Rect [10 10 100 30] >>",
       "<< /T (Agree) /FT /Btn /Subtype /Widget /Rect [10 40 20 50] >>"});
}

TEST(XfdfSession, ExportsEachFormatAndRefusesXdpOfAnAcroForm) {
  Session s;
  const DocId id = open_ok(s, small_form("/V (Ann)"), "form.pdf");
  const std::vector<std::pair<Format, std::string>> cases = {
      {Format::Csv, "Name,Agree\nAnn,Off\n"},
      {Format::Text, "Name\tAgree\nAnn\tOff\n"},
  };
  for (const auto& [format, want] : cases) {
    auto bytes = s.export_data(id, format, true, true);
    ASSERT_TRUE(bytes) << bytes.error().message();
    EXPECT_EQ(text_of(*bytes), want);
  }
  auto xfdf = s.export_data(id, Format::Xfdf, false, true);
  ASSERT_TRUE(xfdf);
  EXPECT_NE(text_of(*xfdf).find("<f href=\"form.pdf\"/>"), std::string::npos);
  auto fdf = s.export_data(id, Format::Fdf, false, true);
  ASSERT_TRUE(fdf);
  EXPECT_NE(text_of(*fdf).find("/F (form.pdf)"), std::string::npos);
  EXPECT_NE(text_of(*s.export_data(id, Format::Xml, false, false)).find("<Name>Ann</Name>"),
            std::string::npos);
  EXPECT_EQ(s.export_data(id, Format::Xdp, false, true).error().message(),
            "XDP holds XFA form data; this document is not an XFA form (use .xml, .csv or .txt)");
  EXPECT_EQ(s.export_data(DocId{id.value + 99}, Format::Csv, false, true).error().message(),
            "no such document");
}

TEST(XfdfSession, ImportIsOneUndoableEdit) {
  Session s;
  const DocId id = open_ok(s, small_form());
  const std::string data = "Name,Agree\nBo,Yes\n";
  ASSERT_TRUE(s.apply(id, Edit::ImportData{"data.csv", buffer_of(data)}));
  EXPECT_EQ(text_of(*s.export_data(id, Format::Csv, false, true)), "Name,Agree\nBo,Yes\n");
  auto nothing = s.apply(id, Edit::ImportData{"other.csv", buffer_of("Nobody\nx\n")});
  ASSERT_FALSE(nothing);
  EXPECT_EQ(nothing.error().message(), "nothing in the file matches this document");
  ASSERT_TRUE(s.undo(id));
  EXPECT_EQ(text_of(*s.export_data(id, Format::Csv, false, true)), "Name,Agree\n,Off\n");
}

TEST(XfdfSession, MergesFilesOrNamesTheOneThatCannotBeRead) {
  const std::string xfdf =
      "<xfdf xmlns=\"http://ns.adobe.com/xfdf/\"><fields><field name=\"Name\"><value>Ann</value>"
      "</field><field name=\"Colour\"><value>Red</value><value>Blue</value></field></fields></xfdf>";
  auto table = merge_data_files({{"a.xfdf", xfdf}, {"b.pdf", small_form("/V (Bo)")}});
  ASSERT_TRUE(table) << table.error();
  EXPECT_EQ(*table, "Name,Colour,Agree\nAnn,\"Red, Blue\",\nBo,,Off\n");
  EXPECT_EQ(merge_data_files({}).value(), "\n");
  EXPECT_EQ(merge_data_files({{"a.xfdf", xfdf}, {"c.csv", "Name\nAnn\n"}}).error(),
            "c.csv: this file isn't XFDF, FDF, XML or text form data");
}

}  // namespace
}  // namespace folium_engine::test
