// Saving tabs: Save and Save As roads, the names Save As suggests, the refusals, a saved
// file that qpdf accepts, and files written into a folder.

#include <gtest/gtest.h>

#include "folium/ui/app/family_entries.hpp"
#include "folium/engine/edit.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/saving.hpp"
#include "folium/ui/documents/closing_flow.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/documents/file_watch.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/documents/pickers.hpp"
#include "folium/ui/shared/atomic_write.hpp"
#include "folium/ui/documents/family.hpp"
#include "i18n_test_support.hpp"

namespace {

using folium_ui::FileDialogRequest;
using folium_ui::FoliumApp;
namespace pk = folium_ui::pickers;
namespace fs = std::filesystem;

// Runs a whole application whose dialogs are answered from `answer`, with each question noted in
// `asked`. A dialog's answer is not acted on when save_view returns: it waits until the test calls
// take_file_dialog_results, which leaves room to act in between. `dir` is declared before `app`,
// so the folder outlives the application using it.
struct Saving : ::testing::Test {
  folium_testing::TempDir dir;
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  std::vector<std::pair<pk::AskKind, FileDialogRequest>> asked;
  std::vector<std::string> answer;

  void SetUp() override {
    file_dialogs_of(*app).pickers.show = [this](pk::AskKind kind, const FileDialogRequest& request) {
      asked.emplace_back(kind, request);
      // `answer` is not used up: the same paths answer later dialogs until a test changes them. An
      // empty list stands for a cancelled dialog.
      return answer.empty() ? pk::DialogAnswer{}
                            : pk::DialogAnswer{pk::DialogAnswer::State::Paths, answer};
    };
    // Running the body on the calling thread means that `asked` and `answer` need no lock, and
    // that the question is already noted when the asking call returns.
    file_dialogs_of(*app).pickers.start =
        [](std::function<void()> body) -> std::expected<void, folium_engine::jobs::JobsError> {
      body();
      return {};
    };
  }
  // The fault hook lives outside the application object, so a fault left set would make the writes
  // of the next test fail too.
  void TearDown() override { folium_ui::editing::detail::set_fault(nullptr); }
  std::string write(const std::string& name, const std::string& body) {
    folium_testing::write_file(dir / name, body);
    return (dir / name).string();
  }
  // Goes through the opener as the program does and returns the document of the last tab, which is
  // where a newly opened file is expected.
  folium_engine::DocId open_path(const std::string& path) {
    opener_of(*app).open_path(path);
    EXPECT_FALSE(app->tabs.empty());
    return app->tabs.back()->view.doc;
  }
  // Opens a document that has a name but no path, so a plain Save has nowhere to write and must
  // ask.
  folium_engine::DocId open_bytes(const std::string& name) {
    const std::string s = folium_testing::blank_pdf(2);
    EXPECT_TRUE(opener_of(*app).open_bytes_with_focus(name, std::nullopt, {s.begin(), s.end()}, true));
    return app->tabs.back()->view.doc;
  }
};

TEST(SuggestedName, XmlAndPdfEndingsGiveWayToPdf) {
  // Endings wholly in upper or lower case are replaced, while mixed case counts as part of the
  // name: "A.PDF" becomes "A.pdf", but "Notes.Pdf" becomes "Notes.Pdf.pdf".
  const std::pair<const char*, const char*> cases[] = {
      {"Invoice.XML", "Invoice.pdf"}, {"report.pdf", "report.pdf"}, {"scan", "scan.pdf"},
      {"Notes.Pdf", "Notes.Pdf.pdf"}, {"nota.Xml", "nota.Xml.pdf"}, {"A.PDF", "A.pdf"},
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(folium_ui::saving::suggested_name(name), want);
}

TEST_F(Saving, SaveWritesAnIncrementalUpdateThatQpdfAccepts) {
  const std::string original = folium_testing::blank_pdf(2);
  const std::string path = write("report.pdf", original);
  const auto id = open_path(path);
  ASSERT_TRUE(app->apply_edit(folium_engine::Edit::RotatePages{{0}, 90}));
  ASSERT_TRUE(app->has_unsaved_work(0));
  // The last argument picks the road: false saves to the document's own path, true asks for a
  // name. This document has a path, so no dialog may appear.
  ASSERT_TRUE(folium_ui::saving::save_view(*app, 0, false));
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(app->notice.text, "Saved report.pdf");
  EXPECT_FALSE(app->has_unsaved_work(0));
  const std::string saved = folium_testing::read_file(path);
  EXPECT_GT(saved.size(), original.size());
  // An incremental update only appends, so the old file must be an exact prefix of the new one.
  EXPECT_EQ(saved.substr(0, original.size()), original);
  // The stamp kept for the document must be that of the file just written; the one from opening
  // would no longer match what is on disk.
  EXPECT_EQ(document_files_of(*app).known().at(id.value), *folium_ui::file_watch::Stamp::at(path));
  // Only the target and no temporary file in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  FOLIUM_REQUIRE_TOOL("qpdf");
  const auto check = folium_testing::run_tool({"qpdf", "--check", path});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  // The edit went to page index 0, and object 3 is where the rotation is looked for, so this shows
  // that another reader finds the change, not just a valid file.
  const auto page = folium_testing::run_tool({"qpdf", "--show-object=3", path});
  EXPECT_NE(page.out.find("/Rotate 90"), std::string::npos) << page.out;
}

TEST_F(Saving, AnUnchangedDocumentLeavesItsFileAloneButSaveAsWritesTheCopy) {
  const std::string original = folium_testing::blank_pdf(2);
  const std::string path = write("same.pdf", original);
  // Two days back is far enough that even a rewrite with identical bytes would show as a changed
  // time.
  const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(48);
  fs::last_write_time(path, long_ago);
  open_path(path);
  ASSERT_TRUE(folium_ui::saving::save_view(*app, 0, false));
  EXPECT_EQ(app->notice.text, "Saved same.pdf");
  EXPECT_EQ(fs::last_write_time(path), long_ago);
  EXPECT_EQ(folium_testing::read_file(path), original);
  // Another name is a new file, written even though nothing changed.
  answer = {(dir / "copy.pdf").string()};
  (void)folium_ui::saving::save_view(*app, 0, true);
  // The chosen name is acted on here, not in save_view, so the copy can be expected only after
  // this call.
  file_dialogs_of(*app).take_file_dialog_results();
  EXPECT_TRUE(fs::exists(dir / "copy.pdf"));
  EXPECT_EQ(fs::last_write_time(path), long_ago);
}

TEST_F(Saving, FlatteningWithoutMarksSavesWithoutARepaint) {
  const std::string path = write("marks.pdf", folium_testing::blank_pdf(2));
  open_path(path);
  // With the option on, a save would flatten marks first; this document has none, so only the
  // rotation may stand in the undo list.
  app->prefs.flatten_fill_sign = true;
  ASSERT_TRUE(app->apply_edit(folium_engine::Edit::RotatePages{{0}, 90}));
  ASSERT_TRUE(folium_ui::saving::save_view(*app, 0, false)) << app->notice.text.value_or("");
  EXPECT_EQ(app->notice.text, "Saved marks.pdf");
  // No empty flattening step was made.
  for (const auto& step : app->session.get(app->tabs[0]->view.doc)->editor->undo)
    EXPECT_NE(step.label.text(), "Flatten Fill & Sign");
}

TEST_F(Saving, PathlessMailCacheAndXmlDocumentsAskForAName) {
  const auto id = open_bytes("Invoice.XML");
  // False means only that nothing is saved yet: the question has been asked and its answer is
  // still waiting.
  EXPECT_FALSE(folium_ui::saving::save_view(*app, 0, false));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first, pk::AskKind::SaveFile);
  EXPECT_EQ(asked[0].second.file_name, "Invoice.pdf");
  EXPECT_EQ(asked[0].second.filters, (decltype(asked[0].second.filters){{"PDF", {"pdf"}}}));
  EXPECT_TRUE(asked[0].second.title.empty());
  file_dialogs_of(*app).take_file_dialog_results();  // cancelled: nothing happens
  EXPECT_FALSE(app->notice.text);

  // The folder names imitate a mail program's attachment cache. A document opened from there does
  // have a path, yet plain Save must ask for a name and not write back into the cache.
  fs::create_directories(dir / "INetCache" / "Content.Outlook" / "X1");
  const auto mail =
      open_path(write("INetCache/Content.Outlook/X1/scan.pdf", folium_testing::blank_pdf(2)));
  (void)mail;
  answer = {(dir / "kept.pdf").string()};
  // Index 1 is the mail document, since the pathless invoice still holds tab 0.
  EXPECT_FALSE(folium_ui::saving::save_view(*app, 1, false));
  // Only the file name is suggested, without the cache folders in front of it.
  EXPECT_EQ(asked.back().second.file_name, "scan.pdf");
  file_dialogs_of(*app).take_file_dialog_results();
  EXPECT_EQ(app->notice.text, "Saved kept.pdf");
  EXPECT_TRUE(fs::exists(dir / "kept.pdf"));
  // The document moves to the chosen file: its path no longer points into the cache.
  EXPECT_EQ(app->session.get(app->tabs[1]->view.doc)->path, (dir / "kept.pdf").string());

  // Save As answered with an XML name writes nothing.
  answer = {(dir / "a.xml").string()};
  app->active_tab = 0;
  EXPECT_FALSE(folium_ui::saving::save_view(*app, 0, true));
  file_dialogs_of(*app).take_file_dialog_results();
  EXPECT_EQ(app->notice.text,
            "Em hipótese alguma o sistema salva sobre um arquivo XML. Por favor, escolha um nome "
            "com extensão .pdf.");
  EXPECT_FALSE(fs::exists(dir / "a.xml"));
  // The refusal must not cost the user the document, which stays open.
  EXPECT_TRUE(app->session.get(id) != nullptr);
}

TEST_F(Saving, ADocumentClosedWhileItsDialogIsOpenIsNotSaved) {
  open_bytes("draft.pdf");
  answer = {(dir / "draft.pdf").string()};
  // The dialog has been answered with a usable path by the time this returns, but the answer is
  // still waiting. Closing the tab before it is taken gives the order under test.
  folium_ui::saving::save_view(*app, 0, true);
  closing_of(*app).close_tab(0);
  file_dialogs_of(*app).take_file_dialog_results();
  EXPECT_EQ(app->notice.text, "The document was closed before it could be saved.");
  // A path had been chosen, so only the check for a closed document keeps this file from
  // appearing.
  EXPECT_FALSE(fs::exists(dir / "draft.pdf"));
}

TEST_F(Saving, AFailedWriteLeavesTheFileAndTheDocument) {
  const std::string original = folium_testing::blank_pdf(2);
  const std::string path = write("report.pdf", original);
  open_path(path);
  ASSERT_TRUE(app->apply_edit(folium_engine::Edit::RotatePages{{0}, 90}));
  // The hook is asked at named steps of a write: 0 lets the step go on, an errno value makes it
  // fail with that error.
  folium_ui::editing::detail::set_fault(
      [](std::string_view step) { return step == "sync" ? ENOSPC : 0; });
  EXPECT_FALSE(folium_ui::saving::save_view(*app, 0, false));
  EXPECT_EQ(app->notice.text, "Couldn't save " + path + ": " + std::strerror(ENOSPC));
  // The old bytes must survive a failure as late as the sync, which rules out writing the new
  // content straight over the target.
  EXPECT_EQ(folium_testing::read_file(path), original);
  // The edit still counts as unsaved, so closing cannot treat it as stored and the user can try
  // again.
  EXPECT_TRUE(app->has_unsaved_work(0));
}

// A save's failure is said in the user's language to its end, the system's reason too, as
// an open's is.
TEST_F(Saving, AFailedWriteIsToldInTheUsersLanguage) {
  const std::string path = write("relatorio.pdf", folium_testing::blank_pdf(1));
  open_path(path);
  ASSERT_TRUE(app->apply_edit(folium_engine::Edit::RotatePages{{0}, 90}));
  // Set after the opening and the edit, so that only the save messages below depend on the
  // language.
  i18n_test::LanguageScope portuguese("pt-br");
  struct Case {
    int fault;
    const char* reason;
  };
  // Only the first reason is pinned word for word; for the two with a null reason it is enough
  // that the system's own text is absent. The three can share one document because a failed save
  // leaves it unsaved and the next attempt writes again.
  for (const Case c : {Case{ENOSPC, "N\u00e3o h\u00e1 espa\u00e7o livre no dispositivo"},
                       Case{EROFS, nullptr}, Case{ENOENT, nullptr}}) {
    SCOPED_TRACE(c.fault);
    folium_ui::editing::detail::set_fault(
        [fault = c.fault](std::string_view step) { return step == "sync" ? fault : 0; });
    EXPECT_FALSE(folium_ui::saving::save_view(*app, 0, false));
    const std::string notice = app->notice.text.value_or("");
    EXPECT_TRUE(notice.starts_with("N\u00e3o foi poss\u00edvel salvar " + path + ": ")) << notice;
    // strerror gives the C library's wording, which must not slip into the translated sentence.
    EXPECT_EQ(notice.find(std::strerror(c.fault)), std::string::npos) << notice;
    if (c.reason) {
      EXPECT_TRUE(notice.ends_with(c.reason)) << notice;
    }
  }
}

TEST_F(Saving, FilesIntoAFolderStopAtTheFirstFailure) {
  std::vector<folium_ui::closing::OutFile> files{{"one.txt", folium_testing::buffer_of("1")},
                                                 {"two.txt", folium_testing::buffer_of("2")},
                                                 {"three.txt", folium_testing::buffer_of("3")}};
  int writes = 0;
  // The counter moves only on "write" steps, because && stops earlier for the others. The first
  // file gets 0 and goes through, the second gets EIO, and the third is never begun.
  folium_ui::editing::detail::set_fault(
      [&writes](std::string_view step) { return step == "write" && ++writes == 2 ? EIO : 0; });
  folium_ui::saving::write_files_then(*app, files, dir.path().string());
  EXPECT_EQ(app->notice.text,
            "Couldn't write " + (dir / "two.txt").string() + ": " + std::strerror(EIO));
  // Files written before the failure stay; there is no rollback. The failed one leaves nothing
  // under its name.
  EXPECT_TRUE(fs::exists(dir / "one.txt"));
  EXPECT_FALSE(fs::exists(dir / "two.txt"));
  EXPECT_FALSE(fs::exists(dir / "three.txt"));
  // Cleared in mid-test because the writes below must succeed.
  folium_ui::editing::detail::set_fault(nullptr);

  answer = {(dir / "out").string()};
  fs::create_directory(dir / "out");
  // Unlike write_files_then, which is given its folder, this asks for one first and writes when
  // the answer is taken.
  folium_ui::saving::write_files(*app, files, "Export pages");
  EXPECT_EQ(asked.back().first, pk::AskKind::PickFolder);
  EXPECT_EQ(asked.back().second.title, "Export pages");
  file_dialogs_of(*app).take_file_dialog_results();
  EXPECT_EQ(app->notice.text, "Wrote 3 files to " + (dir / "out").string());
  EXPECT_EQ(folium_testing::read_file(dir / "out" / "three.txt"), "3");
  // one.txt is already in this folder from the export above, so this also writes over an existing
  // file, and the message uses the singular for one file.
  folium_ui::saving::write_files_then(*app, {files[0]}, (dir / "out").string());
  EXPECT_EQ(app->notice.text, "Wrote 1 file to " + (dir / "out").string());
  // A name that would leave the folder is refused.
  folium_ui::saving::write_files_then(*app, {{"../escape.txt", folium_testing::buffer_of("x")}},
                                      (dir / "out").string());
  // From "out", the name "../escape.txt" would land one level up, so that is where its absence is
  // checked.
  EXPECT_FALSE(fs::exists(dir / "escape.txt"));
}

}  // namespace
