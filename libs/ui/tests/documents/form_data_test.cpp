// The form-data dialogs: the proposed names and formats, export, import and merge through
// the file-dialog broker answered from the test, and every notice they leave.

#include <gtest/gtest.h>

#include "folium/engine/edit.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/data_files.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/pickers.hpp"
#include "folium/ui/documents/form_data.hpp"
#include "scripted_app.hpp"

namespace {

using folium_xfdf::Format;
namespace pk = folium_ui::pickers;

// A text field Name holding Ann and, on the page, a note "hello".
std::vector<std::uint8_t> noted_form() {
  // The strings become objects 1 to 5 in this order, and the references count on it: 2 0 R is the
  // page tree, 4 0 R the field, 5 0 R the note. The field is listed both in /Fields and in the
  // page's /Annots. A string inserted before the others shifts the numbers and breaks the
  // references.
  const auto text = folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R] >>",
      "<< /T (Name) /FT /Tx /V (Ann) /Subtype /Widget /P 3 0 R /Rect [10 10 110 30] >>",
      "<< /Type /Annot /Subtype /Text /Rect [100 700 120 720] /NM (n1) /Contents (hello) /F 4 >>",
  });
  return {text.begin(), text.end()};
}

// The base supplies the application, the folder, the queued answers, the list of dialogs asked for
// and notice(). A test queues its answers, executes a command and then takes the results, in that
// order.
struct FormData : scripted_pickers::AppTest {
  // Each call queues the answer for one dialog. A command that asks twice needs two calls, in the
  // order its dialogs appear.
  void answer(std::vector<std::string> paths) { answers.push_back(scripted_pickers::paths(std::move(paths))); }
  void open(const std::string& name, std::vector<std::uint8_t> bytes = noted_form()) {
    // The document has no path and takes the focus, so the commands that follow act on it. A
    // failed ASSERT leaves only this helper, not the calling test.
    ASSERT_TRUE(opener_of(*app).open_bytes_with_focus(name, std::nullopt, std::move(bytes), true));
  }
  // Runs the command with the dialog answering `paths`, then the frame's delivery.
  void run(std::string_view id, std::vector<std::string> paths) {
    // The answer has to be queued before the command runs, because the command asks for its dialog
    // at once. There is one delivery here, so a command whose first result opens a second dialog
    // needs a further take_file_dialog_results().
    answer(std::move(paths));
    app->execute(id);
    file_dialogs_of(*app).take_file_dialog_results();
  }
  std::string path(std::string_view name) const { return (dir / name).string(); }
};

TEST(FormDataNames, ProposedNamesAndChosenFormats) {
  using folium_ui::form_data::default_name;
  // A trailing .pdf or .PDF is removed repeatedly, so "Report.pdf.pdf" and "a.PDF.pdf" lose both
  // endings. The mixed-case "Scan.Pdf" matches neither spelling and keeps its ending. Passing true
  // proposes .xml in place of .xfdf.
  EXPECT_EQ(default_name("Report.pdf.pdf", false), "Report.xfdf");
  EXPECT_EQ(default_name("Scan.Pdf", false), "Scan.Pdf.xfdf");
  EXPECT_EQ(default_name("Form.PDF", true), "Form.xml");
  EXPECT_EQ(default_name("a.PDF.pdf", false), "a.xfdf");
  // The ending is matched without regard to case, as .TAB and .Fdf show. A missing or unknown
  // ending falls back to XFDF, and the dot in the folder a.b does not count as one.
  const std::vector<std::pair<std::string, Format>> cases = {
      {"/d/data", Format::Xfdf},     {"/d/.xfdf", Format::Xfdf}, {"/d/data.json", Format::Xfdf},
      {"/d/data.TAB", Format::Text}, {"/d/a.b/data", Format::Xfdf}, {"/d/x.Fdf", Format::Fdf},
      {"/d/x.csv", Format::Csv}};
  for (const auto& [p, want] : cases) EXPECT_EQ(folium_ui::form_data::format_of(p), want) << p;
}

TEST_F(FormData, ExportsAskWithTheirTitlesFiltersAndNames) {
  open("Report.pdf.pdf");
  run("comment.export", {path("notes")});
  // This check is fatal because the next lines index asked[0].
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first, pk::AskKind::SaveFile);
  EXPECT_EQ(asked[0].second.title, "Export comments");
  EXPECT_EQ(asked[0].second.file_name, "Report.xfdf");
  ASSERT_EQ(asked[0].second.filters.size(), 2u);
  EXPECT_EQ(asked[0].second.filters[1].first, "FDF");
  // The picked name has no ending. The file is written under exactly that name, and its content is
  // XFDF, the fallback format.
  EXPECT_EQ(notice(), "Exported to " + path("notes"));
  const auto notes = folium_testing::read_file(path("notes"));
  EXPECT_NE(notes.find("<contents>hello</contents>"), std::string::npos) << notes;
  // The form does hold the field Name, so this shows that a comment export leaves field values
  // out.
  EXPECT_EQ(notes.find("<fields>"), std::string::npos);

  run("form.export_data", {path("data.csv")});
  // The list of dialogs grows over the whole test, so the second command's dialog is at index 1.
  EXPECT_EQ(asked[1].second.title, "Export form data");
  std::vector<std::string> labels;
  for (const auto& f : asked[1].second.filters) labels.push_back(f.first);
  EXPECT_EQ(labels, (std::vector<std::string>{"XFDF", "FDF", "XML", "CSV", "Text"}));
  // CSV is a header row of field names followed by a row of values.
  EXPECT_EQ(folium_testing::read_file(path("data.csv")), "Name\nAnn\n");

  run("form.export_data", {path("data.xdp")});
  // The refusal comes after the path is chosen but before anything is written, so no file is left
  // behind.
  EXPECT_EQ(notice(), "XDP holds XFA form data; this document is not an XFA form (use .xml, .csv or .txt)");
  EXPECT_FALSE(std::filesystem::exists(path("data.xdp")));

  run("form.export_data", {(dir / "missing" / "data.xfdf").string()});
  EXPECT_TRUE(notice().starts_with("Couldn't write " + (dir / "missing" / "data.xfdf").string() + ": "))
      << notice();
}

TEST_F(FormData, ImportBringsValuesAndNotesAsOneEdit) {
  // The target starts without comments, so any comment found in a later export must have come from
  // an import.
  open("target.pdf", folium_testing::blank_pdf_bytes());
  folium_testing::write_file(path("in.xfdf"),
                             "<xfdf><annots><text page=\"0\" rect=\"1,1,20,20\"><contents>from file</contents>"
                             "</text></annots></xfdf>");
  run("comment.import", {path("in.xfdf")});
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first, pk::AskKind::OpenFile);
  EXPECT_EQ(asked[0].second.title, "Import data");
  ASSERT_EQ(asked[0].second.filters.size(), 1u);
  EXPECT_EQ(asked[0].second.filters[0].first, "Comment and form data");
  EXPECT_EQ(asked[0].second.filters[0].second,
            (std::vector<std::string>{"xfdf", "fdf", "xml", "xdp", "csv", "txt"}));
  // The id stays the same through the imports, while export_now takes a new snapshot on each call
  // and so sees the document as it is at that moment.
  const auto id = app->tabs[0]->view.doc;
  const auto export_now = [&] {
    return folium_engine::export_data(*app->session.snapshot(id), Format::Xfdf, true, false);
  };
  auto exported = export_now();
  // The result wraps a pointer to the bytes, hence the two dereferences below. It must be checked
  // before it is used.
  ASSERT_TRUE(exported);
  EXPECT_NE(std::string((*exported)->begin(), (*exported)->end()).find("<contents>from file</contents>"),
            std::string::npos);

  // Form data import takes the file's comments into a document without fields as well.
  folium_testing::write_file(path("second.xfdf"),
                             "<xfdf><annots><text page=\"0\" rect=\"1,1,20,20\" name=\"n2\"><contents>second"
                             "</contents></text></annots></xfdf>");
  run("form.import_data", {path("second.xfdf")});
  ASSERT_EQ(asked.size(), 2u) << notice();
  exported = export_now();
  ASSERT_TRUE(exported);
  EXPECT_NE(std::string((*exported)->begin(), (*exported)->end()).find("<contents>second</contents>"),
            std::string::npos);

  run("comment.import", {path("nothing.xfdf")});
  EXPECT_TRUE(notice().starts_with("Couldn't read " + path("nothing.xfdf") + ": ")) << notice();
  // This file can be read but brings neither fields nor comments, so the import itself fails. That
  // notice gives the bare file name, while the read failure above gives the full path.
  folium_testing::write_file(path("empty.xfdf"), "<xfdf><fields/></xfdf>");
  run("comment.import", {path("empty.xfdf")});
  EXPECT_EQ(notice(), "Import empty.xfdf failed: nothing in the file matches this document");
}

TEST_F(FormData, AnImportPickedWhileTheDocumentChangedDoesNothing) {
  open("target.pdf", folium_testing::blank_pdf_bytes());
  folium_testing::write_file(path("in.xfdf"), "<xfdf><annots><text page=\"0\" rect=\"1,1,2,2\"/></annots></xfdf>");
  answer({path("in.xfdf")});
  app->execute("comment.import");
  // The edit falls between the choice of the file and the delivery of the result. run() does both
  // in one go and would leave no room for it, so the steps are written out here.
  ASSERT_TRUE(app->apply_edit(folium_engine::Edit{folium_engine::Edit::InsertBlankPage{1, 612, 792}}));
  file_dialogs_of(*app).take_file_dialog_results();
  EXPECT_EQ(notice(), "The document changed while you were choosing a file, so nothing was changed.");
}

TEST_F(FormData, MergeReadsEveryFileThenAsksWhereToSave) {
  // Both files hold the same field N with different values, so the merged sheet needs one column
  // and two rows. No document is open, as merging works on files alone.
  folium_testing::write_file(path("a.xfdf"), "<xfdf><fields><field name=\"N\"><value>1</value></field></fields></xfdf>");
  folium_testing::write_file(path("b.xfdf"), "<xfdf><fields><field name=\"N\"><value>2</value></field></fields></xfdf>");
  // The missing file stands between two readable ones, and that single failure ends the merge
  // before the save dialog.
  run("form.merge_data", {path("a.xfdf"), path("gone.xfdf"), path("b.xfdf")});
  ASSERT_EQ(asked.size(), 1u) << "no save dialog after a read failure";
  EXPECT_EQ(asked[0].first, pk::AskKind::OpenFiles);
  EXPECT_EQ(asked[0].second.title, "Select data files to merge");
  EXPECT_EQ(asked[0].second.filters[0].first, "Form data and PDF forms");
  EXPECT_TRUE(notice().starts_with("Couldn't read gone.xfdf: ")) << notice();

  // The first answer goes to the open dialog and the second to the save dialog that follows it.
  answer({path("a.xfdf"), path("b.xfdf")});
  answer({path("report.csv")});
  app->execute("form.merge_data");
  // This delivery reads the files and asks where to save; the one further down writes the sheet.
  // The earlier failed merge left one entry in asked, so the save dialog is at index 2.
  file_dialogs_of(*app).take_file_dialog_results();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[2].second.title, "Save the spreadsheet");
  EXPECT_EQ(asked[2].second.file_name, "report.csv");
  file_dialogs_of(*app).take_file_dialog_results();
  EXPECT_EQ(notice(), "Merged 2 files into " + path("report.csv"));
  // The header appears once, then one row for each file in the order picked.
  EXPECT_EQ(folium_testing::read_file(path("report.csv")), "N\n1\n2\n");

  answer({path("a.xfdf")});
  answer({path("one.csv")});
  app->execute("form.merge_data");
  file_dialogs_of(*app).take_file_dialog_results();
  file_dialogs_of(*app).take_file_dialog_results();
  EXPECT_EQ(notice(), "Merged 1 file into " + path("one.csv"));

  // CSV is what a merge writes but not what it reads. Only one answer is queued, since the refusal
  // comes before any save dialog.
  folium_testing::write_file(path("c.csv"), "N\n3\n");
  run("form.merge_data", {path("c.csv")});
  EXPECT_EQ(notice(), "c.csv: this file isn't XFDF, FDF, XML or text form data");
}

TEST_F(FormData, EachCommandWaitsForAnOpenFileDialog) {
  open("doc.pdf");
  for (const char* id : {"form.export_data", "comment.export", "form.import_data", "comment.import", "form.merge_data"}) {
    // Setting the flag by hand has the effect of a dialog that is still open. The notice is
    // cleared each time so that the message cannot be left over from the previous command.
    file_dialogs_of(*app).pickers.busy->store(true);
    app->notice.text.reset();
    app->execute(id);
    EXPECT_EQ(notice(), "Another file dialog is still open. Finish with it first.") << id;
  }
  // None of the commands got as far as showing a dialog.
  EXPECT_TRUE(asked.empty());
}

}  // namespace
