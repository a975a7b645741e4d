// The session's form data: exporting a document's values in each format, importing a data
// file as an undoable edit, and merging data files into one table.

#include <gtest/gtest.h>

#include "folium/engine/data_files.hpp"
#include "folium/engine/edit.hpp"
#include "helpers.hpp"

namespace folium_engine::test {
namespace {

using folium_xfdf::Format;

// A document's form data exported from a snapshot taken now.
std::expected<Buffer, EditError> exported(const Session& s, DocId id, Format format,
                                          bool with_comments, bool with_fields) {
  auto doc = s.snapshot(id);
  // A failed snapshot is handed back as the export's own error, which is how an unknown document
  // id reaches the tests as a message.
  if (!doc) return std::unexpected(doc.error());
  return export_data(*doc, format, with_comments, with_fields);
}

// The strings are objects 1 to 5 in order, which is what references such as 4 0 R count on.
// name_value is spliced into the Name field's dictionary, so the default leaves that field without
// a value. Agree has no value in either case and is expected to export as Off.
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
    auto bytes = exported(s, id, format, true, true);
    ASSERT_TRUE(bytes) << bytes.error().message();
    EXPECT_EQ(text_of(*bytes), want);
  }
  // The name given to open_ok is expected inside both files, as the reference to the form they
  // belong to.
  auto xfdf = exported(s, id, Format::Xfdf, false, true);
  ASSERT_TRUE(xfdf);
  EXPECT_NE(text_of(*xfdf).find("<f href=\"form.pdf\"/>"), std::string::npos);
  auto fdf = exported(s, id, Format::Fdf, false, true);
  ASSERT_TRUE(fdf);
  EXPECT_NE(text_of(*fdf).find("/F (form.pdf)"), std::string::npos);
  // The value is expected in the XML although with_fields is false here.
  EXPECT_NE(text_of(*exported(s, id, Format::Xml, false, false)).find("<Name>Ann</Name>"),
            std::string::npos);
  EXPECT_EQ(exported(s, id, Format::Xdp, false, true).error().message(),
            "XDP holds XFA form data; this document is not an XFA form (use .xml, .csv or .txt)");
  // The session has opened one document, so this id belongs to none. The error comes from the
  // snapshot, before an export is tried.
  EXPECT_EQ(exported(s, DocId{id.value + 99}, Format::Csv, false, true).error().message(),
            "no such document");
}

TEST(XfdfSession, ImportIsOneUndoableEdit) {
  Session s;
  const DocId id = open_ok(s, small_form());
  const std::string data = "Name,Agree\nBo,Yes\n";
  ASSERT_TRUE(s.apply(id, Edit::ImportData{"data.csv", buffer_of(data)}));
  EXPECT_EQ(text_of(*exported(s, id, Format::Csv, false, true)), "Name,Agree\nBo,Yes\n");
  // The header names a column that no field has, so the edit as a whole is refused.
  auto nothing = s.apply(id, Edit::ImportData{"other.csv", buffer_of("Nobody\nx\n")});
  ASSERT_FALSE(nothing);
  EXPECT_EQ(nothing.error().message(), "nothing in the file matches this document");
  // This one undo has to take back the first import, both fields at once. It would not if the
  // refused import had left a step of its own.
  ASSERT_TRUE(s.undo(id));
  EXPECT_EQ(text_of(*exported(s, id, Format::Csv, false, true)), "Name,Agree\n,Off\n");
}

// A, B, Total (the standard sum) and Total2 (a script's sum), with the totals of A = 5 and
// B = 12 stored; A and B default to 4 and 6.
std::string totals_form() {
  // The fields are their own widgets and share one rectangle, since these tests look at values and
  // not at the layout.
  const std::string widget = " /Subtype /Widget /Rect [10 10 100 30]";
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 6 0 R 7 0 R]"
       " /CO [6 0 R 7 0 R] /DA (/Helv 0 Tf 0 g) >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R 6 0 R 7 0 R] >>",
       "<< /T (A) /FT /Tx /V (5) /DV (4)" + widget + " >>",
       "<< /T (B) /FT /Tx /V (12) /DV (6)" + widget + " >>",
       "<< /T (Total) /FT /Tx /V (17)" + widget +
           " /AA << /C << /S /JavaScript /JS (AFSimple_Calculate\\(\"SUM\", new Array "
           "\\(\"A\", \"B\"\\)\\);) >> >> >>",
       "<< /T (Total2) /FT /Tx /V (17)" + widget +
           " /AA << /C << /S /JavaScript /JS (event.value = this.getField\\(\"A\"\\).value + "
           "this.getField\\(\"B\"\\).value;) >> >> >>"});
}

// Every way values come in runs the calculations once they are in, the scripted one too,
// so that no total is left computed from the values before.
TEST(XfdfSession, CalculatedFieldsFollowEveryResetAndImport) {
  const std::string xfdf =
      "<?xml version=\"1.0\"?><xfdf xmlns=\"http://ns.adobe.com/xfdf/\"><fields>"
      "<field name=\"A\"><value>1</value></field><field name=\"B\"><value>2</value></field>"
      "</fields></xfdf>";
  struct Case {
    const char* name;
    Edit edit;
    const char* values;  // A,B,Total,Total2 after the edit
  };
  // The stored values are A = 5 and B = 12. Typing 8 into A gives 8 + 12 = 20, a full reset gives
  // the defaults 4 + 6 = 10, and resetting B alone gives 5 + 6 = 11. Both totals have to agree in
  // each row, because one is the standard sum and the other a script.
  const Case cases[] = {
      {"typing", Edit::SetFieldValue{"A", folium_forms::FieldValue::text("8")}, "8,12,20,20"},
      {"clear form", Edit::ResetForm{}, "4,6,10,10"},
      {"clear one field", Edit::ResetForm{std::vector<std::string>{"B"}}, "5,6,11,11"},
      {"XFDF import", Edit::ImportData{"in.xfdf", buffer_of(xfdf)}, "1,2,3,3"},
      {"CSV import", Edit::ImportData{"in.csv", buffer_of("A,B\n7,3\n")}, "7,3,10,10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new session for each case, so that it starts from the stored 5, 12 and 17 and not from the
    // edit before.
    Session s;
    const DocId id = open_ok(s, totals_form(), "totals.pdf");
    auto applied = s.apply(id, c.edit);
    ASSERT_TRUE(applied) << applied.error().message();
    EXPECT_EQ(text_of(*exported(s, id, Format::Csv, false, true)),
              std::string("A,B,Total,Total2\n") + c.values + "\n");
    // The saved file holds the same totals.
    auto saved = s.save_bytes(id);
    ASSERT_TRUE(saved);
    // Opening the saved bytes as a second document makes the check read what was written, not what
    // the session still holds in memory.
    const DocId again = open_ok(s, text_of(*saved), "saved.pdf");
    EXPECT_EQ(text_of(*exported(s, again, Format::Csv, false, true)),
              std::string("A,B,Total,Total2\n") + c.values + "\n");
  }
}

TEST(XfdfSession, MergesFilesOrNamesTheOneThatCannotBeRead) {
  const std::string xfdf =
      "<xfdf xmlns=\"http://ns.adobe.com/xfdf/\"><fields><field name=\"Name\"><value>Ann</value>"
      "</field><field name=\"Colour\"><value>Red</value><value>Blue</value></field></fields></xfdf>";
  // Columns stand in the order they are first met: Name and Colour from the first file, then Agree
  // from the second. Colour's two values are joined as Red, Blue and quoted because of the comma.
  // A field that a file lacks leaves an empty cell, as Agree does for Ann and Colour for Bo.
  auto table = merge_data_files({{"a.xfdf", xfdf}, {"b.pdf", small_form("/V (Bo)")}});
  ASSERT_TRUE(table) << table.error().message();
  EXPECT_EQ(*table, "Name,Colour,Agree\nAnn,\"Red, Blue\",\nBo,,Off\n");
  // No files is not an error: the table is then an empty header line.
  EXPECT_EQ(merge_data_files({}).value(), "\n");
  // One unreadable file refuses the whole merge, even though the first file is good, and the
  // message starts with that file's name. CSV is refused here although a session can import it.
  const auto refused = merge_data_files({{"a.xfdf", xfdf}, {"c.csv", "Name\nAnn\n"}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), EditError::Kind::Data);
  EXPECT_EQ(refused.error().message(), "c.csv: this file isn't XFDF, FDF, XML or text form data");
}

}  // namespace
}  // namespace folium_engine::test
