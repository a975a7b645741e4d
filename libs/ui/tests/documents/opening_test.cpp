// Opening documents into the application: paths, bytes, passwords, conversion, the
// recent list, the change-watch stamp and the initial view.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "folium/engine/edit.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/testing/xfa_forms.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/family_entries.hpp"
#include "folium/ui/app/create.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/app/frame.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/documents/start_opens.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/file_watch.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/scripts/script_console.hpp"
#include "folium/ui/documents/convert_folder.hpp"
#include "folium/ui/documents/pickers.hpp"
#include "folium/ui/shared/image_import.hpp"
#include "i18n_test_support.hpp"
#include "folium/ui/dialog_drafts.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/documents/family.hpp"
#include "held_jobs.hpp"
#include "held_reads.hpp"
#include "folium/ui/canvas/document_area.hpp"
#include "folium/ui/home/family.hpp"

namespace {

using folium_ui::FoliumApp;
using folium_ui::InitialView;
namespace fs = std::filesystem;

// The image files waiting for the create-from-images dialog, none while none wait.
folium_ui::create_ui::ImageImport* images(FoliumApp& app) {
  return folium_ui::dialogs::draft<folium_ui::create_ui::ImageImport>(
      app, folium_ui::DialogId{"CreateImages"});
}

using folium_testing::bytes_of;

struct Opening : ::testing::Test {
  folium_testing::TempDir dir;
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  std::string write(const std::string& name, const std::string& body) {
    folium_testing::write_file(dir / name, body);
    return (dir / name).string();
  }
};

TEST_F(Opening, XmlExtensionGoesToTheXmlViewerOnly) {
  std::vector<std::string> xml;
  app->seams.open_xml_path = [&](const std::string& p) { xml.push_back(p); };
  opener_of(*app).open_path(write("report.XML", "<x/>"));
  EXPECT_EQ(xml.size(), 1u);
  opener_of(*app).open_path(write("report.xml.pdf", folium_testing::blank_pdf()));
  opener_of(*app).open_path(write(".xml", folium_testing::blank_pdf()));
  EXPECT_EQ(xml.size(), 1u);
  EXPECT_EQ(app->tabs.size(), 2u);
  EXPECT_TRUE(folium_ui::is_xml_path("a/b.xMl"));
  EXPECT_FALSE(folium_ui::is_xml_path("a/b.xmll"));
  EXPECT_FALSE(folium_ui::is_xml_path(".."));
}

TEST_F(Opening, APathTwiceActivatesItsTabWithOneRecentEntryAndStamps) {
  const std::string path = write("tiny.pdf", folium_testing::blank_pdf(2));
  opener_of(*app).open_path(path);
  opener_of(*app).open_path(write("other.pdf", folium_testing::blank_pdf()));
  ASSERT_EQ(app->tabs.size(), 2u);
  EXPECT_EQ(app->active_tab, std::optional<std::size_t>(1));
  // The same file again, by its path or another spelling of it: its tab comes forward.
  opener_of(*app).open_path(path);
  EXPECT_EQ(app->active_tab, std::optional<std::size_t>(0));
  app->active_tab = 1;
  opener_of(*app).open_path(dir.path().string() + "/./tiny.pdf");
  ASSERT_EQ(app->tabs.size(), 2u);
  EXPECT_EQ(app->active_tab, std::optional<std::size_t>(0));
  ASSERT_EQ(home_of(*app).recent().size(), 2u);
  EXPECT_EQ(home_of(*app).recent()[1], (folium_ui::RecentFile{
                                "tiny.pdf", path, 2,
                                static_cast<std::uint64_t>(folium_testing::blank_pdf(2).size())}));
  EXPECT_TRUE(app->document_requested);
  EXPECT_EQ(app->window_title(), "tiny.pdf — Quire");
  // Each tab opened from a path has its stamp, taken from the file.
  ASSERT_EQ(document_files_of(*app).known().size(), 2u);
  const auto stamp = folium_ui::file_watch::Stamp::at(path);
  ASSERT_TRUE(stamp);
  EXPECT_EQ(document_files_of(*app).known().at(app->tabs[0]->view.doc.value), *stamp);
  EXPECT_EQ(stamp->size, folium_testing::blank_pdf(2).size());
  EXPECT_GT(stamp->modified_ns, 0);
  EXPECT_FALSE(folium_ui::file_watch::Stamp::at(dir.path().string()));
  // Switching to the open path does not add a tab.
  app->active_tab = 1;
  opener_of(*app).open_recent(path);
  EXPECT_EQ(app->tabs.size(), 2u);
  EXPECT_EQ(app->active_tab, std::optional<std::size_t>(0));
}

TEST_F(Opening, RecentListKeepsTheTwelveNewest) {
  for (int i = 0; i < 13; ++i)
    opener_of(*app).open_path(write("f" + std::to_string(i) + ".pdf", folium_testing::blank_pdf()));
  ASSERT_EQ(home_of(*app).recent().size(), 12u);
  EXPECT_EQ(home_of(*app).recent().front().name, "f12.pdf");
  EXPECT_EQ(home_of(*app).recent().back().name, "f1.pdf");
}

TEST_F(Opening, PasswordProtectedFileGivesAPrompt) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  const std::string plain = write("plain.pdf", folium_testing::blank_pdf());
  const std::string locked = (dir / "locked.pdf").string();
  auto r =
      folium_testing::run_tool({"qpdf", "--encrypt", "user", "owner", "256", "--", plain, locked});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  opener_of(*app).open_path(locked);
  EXPECT_TRUE(app->tabs.empty());
  EXPECT_TRUE(home_of(*app).recent().empty());
  EXPECT_FALSE(app->notice.text);
  ASSERT_TRUE(document_files_of(*app).passwords().password_prompt);
  EXPECT_EQ(document_files_of(*app).passwords().password_prompt->name, "locked.pdf");
  EXPECT_EQ(document_files_of(*app).passwords().password_prompt->path, std::optional<std::string>(locked));
  EXPECT_FALSE(document_files_of(*app).passwords().password_prompt->error);

  auto bytes = document_files_of(*app).passwords().password_prompt->bytes;
  ASSERT_TRUE(opener_of(*app).try_open("locked.pdf", locked, bytes, std::string("nope"), true));
  ASSERT_TRUE(document_files_of(*app).passwords().password_prompt);
  EXPECT_EQ(document_files_of(*app).passwords().password_prompt->error,
            std::optional<std::string>("Incorrect password. Try again."));
  EXPECT_TRUE(app->tabs.empty());

  ASSERT_TRUE(opener_of(*app).try_open("locked.pdf", locked, bytes, std::string("user"), true));
  EXPECT_FALSE(document_files_of(*app).passwords().password_prompt);
  EXPECT_EQ(app->tabs.size(), 1u);
  EXPECT_EQ(home_of(*app).recent().size(), 1u);
}

// A dynamic form opened after its password prompt shows its placeholder page and is laid out
// by the layout job, as a form opened on a job is, instead of on the frame. A row its button
// adds is written at once as one undo step, and laid out by the same job: while that job has
// not run the window goes on with the rows laid out before and the band shows the progress;
// once it has, the new row is there, the undo step still the press's. Cancel undoes a press.
TEST_F(Opening, AFormAfterItsPasswordAndTheRowsItsButtonAddsAreLaidOutByTheLayoutJob) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  std::vector<std::function<void()>> held;
  folium_ui::testing::hold_jobs(app->jobs, held);
  opener_of(*app).open_on_jobs = true;
  app->session.relayout_later = true;
  const std::string form = folium_testing::letter_form_pdf(
      "<field name=\"add\" w=\"1in\" h=\"20pt\"><ui><button/></ui><caption><value><text>add</text>"
      "</value></caption><event activity=\"click\"><script contentType=\"application/x-formcalc\">"
      "table._Row1.addInstance(1)</script></event></field>"
      "<subform name=\"table\" layout=\"tb\"><subform name=\"Row1\" layout=\"tb\">"
      "<occur min=\"1\" max=\"-1\"/><field name=\"item\" w=\"2in\" h=\"20pt\"><ui><textEdit/></ui>"
      "</field></subform></subform>",
      "<table><Row1><item>first</item></Row1></table>");
  const std::string locked = write("locked.pdf", folium_testing::qpdf_encrypt(form, "user", "owner"));
  opener_of(*app).open_path(locked);
  ASSERT_TRUE(document_files_of(*app).passwords().password_prompt);
  document_files_of(*app).passwords().submit_password(std::string("user"));
  EXPECT_FALSE(document_files_of(*app).passwords().password_prompt);
  ASSERT_EQ(app->tabs.size(), 1u);
  const folium_engine::DocId id = app->tabs[0]->view.doc;
  const auto items = [&] {
    std::size_t n = 0;
    for (const auto& f : *app->session.get(id)->fields)
      if (f.name.find("item") != std::string::npos) ++n;
    return n;
  };
  EXPECT_TRUE(app->session.get(id)->layout_owed) << "the placeholder is shown";
  ASSERT_EQ(held.size(), 1u) << "the layout is a job";
  EXPECT_TRUE(opener_of(*app).laying_out(id));
  held[0]();
  opener_of(*app).take_opened();
  EXPECT_FALSE(app->session.get(id)->layout_owed);
  EXPECT_FALSE(opener_of(*app).laying_out(id));
  ASSERT_EQ(items(), 1u);

  script_console_of(*app).run_button(id, "add", "");
  const folium_engine::Document* doc = app->session.get(id);
  ASSERT_EQ(doc->editor->undo.size(), 1u) << "the press is one step at once";
  EXPECT_TRUE(doc->relayout_owed);
  EXPECT_EQ(items(), 1u) << "the rows laid out before, until the job has run";
  // A save waits for the layout: the file would hold the old pages over the new data.
  EXPECT_TRUE(app->execute("file.save"));
  EXPECT_EQ(app->queued_commands,
            (std::vector<folium_ui::QueuedCommand>{{"file.save", id}}));
  app->run_queued(std::exchange(app->queued_commands, {}));
  EXPECT_EQ(app->queued_commands.size(), 1u) << "still waiting";
  EXPECT_TRUE(doc->modified);
  opener_of(*app).take_opened();
  ASSERT_EQ(held.size(), 2u) << "the layout after the press is a job";
  EXPECT_EQ(opener_of(*app).laying_out(id), std::optional<std::string>("Laying out the form: page 1"));
  EXPECT_TRUE(opener_of(*app).any_laying_out());
  opener_of(*app).take_opened();
  EXPECT_EQ(held.size(), 2u) << "one job for one owed layout";
  held[1]();
  opener_of(*app).take_opened();
  EXPECT_FALSE(doc->relayout_owed);
  EXPECT_FALSE(opener_of(*app).any_laying_out());
  EXPECT_EQ(items(), 2u) << "the new row is laid out";
  app->run_queued(std::exchange(app->queued_commands, {}));
  EXPECT_TRUE(app->queued_commands.empty()) << "the save runs once the layout is in";
  EXPECT_EQ(doc->editor->undo.size(), 1u);
  EXPECT_EQ(app->tabs[0]->view.doc, id);

  // The band's Cancel stops the layout of another press: the press is undone, and the notice
  // says why.
  script_console_of(*app).run_button(id, "add", "");
  opener_of(*app).take_opened();
  ASSERT_EQ(held.size(), 3u);
  opener_of(*app).cancel_layout(id);
  held[2]();
  opener_of(*app).take_opened();
  EXPECT_FALSE(opener_of(*app).any_laying_out());
  EXPECT_EQ(app->notice.text,
            "This dynamic XFA form could not be laid out: the layout was stopped");
  EXPECT_EQ(items(), 2u);
  EXPECT_EQ(doc->editor->undo.size(), 1u);
  EXPECT_TRUE(doc->editor->redo.empty());
}

TEST_F(Opening, ImagesAndTextAreConvertedIntoUnsavedTabs) {
  app->seams.source_kind = [](std::string_view, const std::vector<std::uint8_t>&) {
    return folium_ui::SourceKind::Image;
  };
  std::vector<std::string> converted;
  app->seams.convert_to_pdf = [&](const std::string& name, const folium_cos::bytes::Buffer&) {
    converted.push_back(name);
    return std::expected<folium_cos::bytes::Buffer, folium_ui::OpenFailure>(
        folium_testing::buffer_of(folium_testing::blank_pdf()));
  };
  for (const std::string name : {"scan.png", "scan"}) {
    opener_of(*app).open_path(write(name, "not really an image"));
    ASSERT_FALSE(app->tabs.empty());
    const auto* doc = app->session.get(app->tabs.back()->view.doc);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->name, "scan.pdf");
    EXPECT_FALSE(doc->path);
    EXPECT_TRUE(doc->modified);
  }
  EXPECT_EQ(converted, (std::vector<std::string>{"scan.png", "scan"}));
  EXPECT_TRUE(home_of(*app).recent().empty());
}

// The application's own hooks: an image or text file opens as the PDF made of it.
TEST_F(Opening, TheInstalledHooksOpenTextAndPicturesAsPdfs) {
  opener_of(*app).open_path(write("notes.txt", "first line\nsecond line\n"));
  ASSERT_EQ(app->tabs.size(), 1u);
  const auto* doc = app->session.get(app->tabs.back()->view.doc);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->name, "notes.pdf");
  EXPECT_TRUE(doc->modified);
  // A file that is neither is tried as a PDF and refused as one.
  opener_of(*app).open_path(write("README", "plain words"));
  EXPECT_EQ(app->tabs.size(), 1u);
  EXPECT_TRUE(app->notice.text.value_or("").starts_with("Couldn't open README"))
      << app->notice.text.value_or("");
}

// A new blank page is on the paper of the interface language: A4 for a Brazilian user,
// US Letter in English.
TEST_F(Opening, ABlankPageOnTheLanguagesPaper) {
  for (const auto& [code, size] : {std::pair{"pt-br", std::array<double, 2>{595, 842}},
                                   std::pair{"en", std::array<double, 2>{612, 792}}}) {
    SCOPED_TRACE(code);
    i18n_test::LanguageScope language(code);
    opener_of(*app).create_blank();
    const auto* blank = app->session.get(app->tabs.back()->view.doc);
    ASSERT_NE(blank, nullptr);
    ASSERT_EQ(blank->info.pages.size(), 1u);
    EXPECT_EQ(blank->info.pages[0].size[0], size[0]);
    EXPECT_EQ(blank->info.pages[0].size[1], size[1]);
  }
}

TEST_F(Opening, BlankAndClipboardDocuments) {
  opener_of(*app).create_blank();
  ASSERT_EQ(app->tabs.size(), 1u);
  const auto* blank = app->session.get(app->tabs.back()->view.doc);
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->name, "Untitled.pdf");
  EXPECT_TRUE(blank->modified);
  EXPECT_FALSE(blank->path);
  ASSERT_EQ(blank->info.pages.size(), 1u);

  std::string clipboard = "  \n\t ";
  app->shell.paste_text = [&] { return clipboard; };
  opener_of(*app).create_from_clipboard();
  EXPECT_EQ(app->notice.text.value_or(""), "The clipboard has no image or text");
  EXPECT_EQ(app->tabs.size(), 1u);
  clipboard = "\n\nhello\n";
  opener_of(*app).create_from_clipboard();
  ASSERT_EQ(app->tabs.size(), 2u);
  EXPECT_EQ(app->session.get(app->tabs.back()->view.doc)->name, "Clipboard.pdf");
  // An image wins over text.
  opener_of(*app).paste_image = [] {
    return std::optional(folium_ui::create_ui::ClipContent::Image{1, 1, {255, 0, 0, 255}});
  };
  opener_of(*app).create_from_clipboard();
  ASSERT_EQ(app->tabs.size(), 3u);

  using Clip = folium_ui::create_ui::ClipContent;
  struct Row {
    Clip::Image image;
    std::string error;
  } rows[] = {{{0, 10, {}}, "the clipboard image is empty or malformed"},
              {{2, 1, {1, 2, 3, 4, 5, 6, 7}}, "the clipboard image is empty or malformed"},
              {{std::size_t{1} << 33, 1, {}}, "number too large to fit in target type"}};
  for (auto& row : rows)
    EXPECT_EQ(opener_of(*app).create_from_clip(Clip{row.image}).transform(&folium_ui::OpenFailure::message),
              std::optional<std::string>(row.error));
  EXPECT_EQ(opener_of(*app).create_from_clip(Clip{Clip::Text{"\xE4\xB8\xAD"}})
                .transform(&folium_ui::OpenFailure::message)
                .value_or("")
                .find("can't draw"),
            std::string("the standard fonts ").size());
}

TEST_F(Opening, ImageImportNamesAndResolution) {
  using folium_ui::create_ui::ImageFile;
  const auto names = [](std::vector<std::string> list) {
    std::vector<ImageFile> files;
    for (auto& n : list) files.emplace_back(n, std::vector<std::uint8_t>{});
    return folium_ui::create_ui::created_name(files);
  };
  EXPECT_EQ(names({"holiday.photo.jpeg"}), "holiday.photo.pdf");
  EXPECT_EQ(names({"scan"}), "scan.pdf");
  EXPECT_EQ(names({".png"}), ".pdf");
  EXPECT_EQ(names({"a.png", "b.png"}), "Images.pdf");

  opener_of(*app).begin_image_import({});
  EXPECT_FALSE(images(*app));
  EXPECT_FALSE(app->dialog);
  const std::string png(
      "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\x02\x58\0\0\x01\x2C\x08\x00\0\0\0", 29);
  const auto first = write("a.png", png);
  const auto refused =
      opener_of(*app).begin_image_import_paths({first, (dir / "missing.png").string()});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->shown().rfind("Couldn't read ", 0), 0u);
  EXPECT_FALSE(images(*app));
  EXPECT_EQ(opener_of(*app).begin_image_import_paths({}), std::nullopt);
  EXPECT_FALSE(images(*app));
  EXPECT_EQ(opener_of(*app).begin_image_import_paths({first}), std::nullopt);
  ASSERT_TRUE(images(*app));
  EXPECT_EQ(images(*app)->files.size(), 1u);
  EXPECT_EQ(images(*app)->files[0].first, "a.png");
  EXPECT_EQ(images(*app)->dpi, 300);
  ASSERT_TRUE(app->dialog);
  EXPECT_EQ(app->dialog->kind, folium_ui::DialogId{"CreateImages"});
  using Choice = folium_ui::create_ui::ResolutionChoice;
  auto import = *images(*app);
  EXPECT_EQ(folium_ui::create_ui::resolution(import), std::nullopt);
  import.choice = Choice::OnePointPerPixel;
  EXPECT_EQ(folium_ui::create_ui::resolution(import), 72.0);
  import.choice = Choice::Custom;
  import.dpi = 150;
  EXPECT_EQ(folium_ui::create_ui::resolution(import), 150.0);
}

TEST_F(Opening, ConvertToFolderNames) {
  using folium_ui::create_ui::unused_output_name;
  write("report.pdf", "x");
  EXPECT_EQ(unused_output_name(dir.path().string(), "Scan", {}), "Scan.pdf");
  EXPECT_EQ(unused_output_name(dir.path().string(), "scan", {"scan.pdf"}), "scan (2).pdf");
  EXPECT_EQ(unused_output_name(dir.path().string(), "report", {}), "report (2).pdf");
  EXPECT_EQ(unused_output_name(dir.path().string(), "report.final", {}), "report.final.pdf");
}

// The whole road: the folder is asked for, each picked file is converted and written under
// a name unused in the folder and in this run, and what was left out is named.
TEST_F(Opening, ConvertingIntoAFolderWritesEachFileUnderAnUnusedName) {
  namespace pk = folium_ui::pickers;
  const fs::path out = dir / "out";
  fs::create_directory(out);
  folium_testing::write_file(out / "report.pdf", "kept");
  std::vector<std::string> titles;
  file_dialogs_of(*app).pickers.show = [&](pk::AskKind kind,
                                        const folium_ui::FileDialogRequest& request) {
    EXPECT_EQ(kind, pk::AskKind::PickFolder);
    titles.push_back(request.title);
    return pk::DialogAnswer{pk::DialogAnswer::State::Paths, {out.string()}};
  };
  file_dialogs_of(*app).pickers.start =
      [](std::function<void()> body) -> std::expected<void, folium_engine::jobs::JobsError> {
    body();
    return {};
  };
  opener_of(*app).convert_to_folder(
      {write("Scan.TXT", "first"), write("scan.txt", "second"), write("report.txt", "third"),
             write("report.final.txt", "fourth"), write("two.pdf", folium_testing::blank_pdf(2)),
             (dir / "gone.txt").string()});
  file_dialogs_of(*app).take_file_dialog_results();
  EXPECT_EQ(titles, (std::vector<std::string>{"Choose a folder for the exported files"}));
  // The last message replaces the count of written files in the one notification slot.
  ASSERT_TRUE(app->notice.text);
  EXPECT_TRUE(app->notice.text->starts_with("Left out: two.pdf (already a PDF), gone.txt ("))
      << *app->notice.text;
  EXPECT_EQ(folium_testing::read_file(out / "report.pdf"), "kept");
  for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
           {"Scan.pdf", "first"}, {"scan (2).pdf", "second"}, {"report (2).pdf", "third"},
           {"report.final.pdf", "fourth"}}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(out / name));
    if (!folium_testing::have_tool("pdftotext")) continue;
    const auto shown = folium_testing::run_tool({"pdftotext", (out / name).string(), "-"});
    EXPECT_NE(shown.out.find(text), std::string::npos) << shown.out << shown.err;
  }
  EXPECT_FALSE(fs::exists(out / "two.pdf"));
  EXPECT_FALSE(fs::exists(out / "gone.pdf"));
  // Only written files: the count is the notification.
  app->notice.text.reset();
  opener_of(*app).convert_to_folder({write("notes.txt", "n")});
  file_dialogs_of(*app).take_file_dialog_results();
  EXPECT_EQ(app->notice.text, "Wrote 1 files to " + out.string());
}

TEST_F(Opening, CreatingOnePdfCombinesThePickedFilesInOrder) {
  const auto create_pdf_from_files = [this](const std::vector<std::string>& paths) {
    opener_of(*app).create_pdf_from_files(paths);
  };
  const std::string two = write("two.pdf", folium_testing::blank_pdf(2));
  const std::string notes = write("notes.txt", "some notes");
  const std::string odd = write("odd.heic", "\x01\x02 not a picture");
  create_pdf_from_files({two, odd, notes});
  ASSERT_EQ(app->tabs.size(), 1u);
  EXPECT_EQ(app->notice.text, "Created a PDF from 2 files; left out: odd.heic");
  EXPECT_TRUE(app->tabs[0]->view.organize_grid);
  const auto* doc = app->session.get(app->tabs[0]->view.doc);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->display_name(), "Combined.pdf");
  EXPECT_EQ(doc->info.pages.size(), 3u);
  ASSERT_EQ(doc->info.outline.size(), 2u);
  EXPECT_EQ(doc->info.outline[0].title, "two");
  EXPECT_EQ(doc->info.outline[1].title, "notes");
  EXPECT_EQ(doc->info.outline[1].page, std::optional<std::size_t>(2));

  create_pdf_from_files({two});
  EXPECT_EQ(app->notice.text, "Created a PDF from 1 files");
  create_pdf_from_files({odd});
  EXPECT_EQ(app->notice.text,
            "None of those files can be made into a PDF; use PDFs, images or .txt files");
  create_pdf_from_files({two, (dir / "gone.pdf").string()});
  EXPECT_EQ(app->notice.text, "Couldn't read gone.pdf: No such file or directory");
  EXPECT_EQ(app->tabs.size(), 2u);
  app->notice.text.reset();
  create_pdf_from_files({});
  EXPECT_FALSE(app->notice.text);
}

TEST_F(Opening, UnreadableFilesAndBytesBecomeTheNotification) {
  opener_of(*app).open_path(write("notes.bin", "just some notes"));
  ASSERT_TRUE(app->notice.text);
  EXPECT_TRUE(
      app->notice.text->starts_with("Couldn't open notes.bin: the file is not a readable PDF: "))
      << *app->notice.text;
  opener_of(*app).open_path((dir / "a.pdf").string());
  EXPECT_EQ(app->notice.text, "Couldn't read a.pdf: No such file or directory");
  opener_of(*app).open_path(dir.path().string() + "/");
  // A FIFO with no writer must not hold the frame.
  const std::string fifo = (dir / "pipe.pdf").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  opener_of(*app).open_path(fifo);
  EXPECT_EQ(app->notice.text, "Couldn't read pipe.pdf: not a regular file");
  opener_of(*app).open_path("/dev/null");
  EXPECT_EQ(app->notice.text, "Couldn't read null: not a regular file");
  EXPECT_TRUE(app->tabs.empty());
  EXPECT_TRUE(home_of(*app).recent().empty());
}

TEST_F(Opening, TheInitialViewShapesTheNewTab) {
  InitialView initial;
  app->seams.initial_view = [&](const folium_engine::Document&) { return initial; };
  // Three files, as one file already open only activates its tab.
  std::string path = write("three.pdf", folium_testing::blank_pdf(3));

  initial.zoom = InitialView::ZoomKind::FitH;
  document_area_of(*app).view_defaults().zoom_kind = 1;
  opener_of(*app).open_path(path);
  EXPECT_EQ(app->tabs.back()->view.fit, folium_ui::canvas::Fit::Width);

  initial.zoom = InitialView::ZoomKind::Percent;
  initial.percent = 150;
  initial.page = 3;  // past the end: ignored
  path = write("three-b.pdf", folium_testing::blank_pdf(3));
  opener_of(*app).open_path(path);
  EXPECT_FALSE(app->tabs.back()->view.fit);
  EXPECT_FLOAT_EQ(app->tabs.back()->view.zoom, 1.5f);
  EXPECT_EQ(app->tabs.back()->view.page, 0u);

  initial = {};
  initial.layout = InitialView::Layout::TwoColumnRight;
  initial.page = 2;
  initial.page_mode = InitialView::PageMode::Thumbnails;
  path = write("three-c.pdf", folium_testing::blank_pdf(3));
  opener_of(*app).open_path(path);
  const auto& v = app->tabs.back()->view;
  EXPECT_EQ(v.layout, folium_ui::canvas::PageLayout::TwoUp);
  EXPECT_TRUE(v.continuous);
  EXPECT_TRUE(v.first_page_alone);
  EXPECT_EQ(v.page, 2u);
  EXPECT_EQ(dock_of(*app).state().right, std::optional<folium_ui::RightPanel>(folium_ui::RightPanel::Pages));
}

TEST_F(Opening, WithoutFocusTheTabModeAndPanelStay) {
  opener_of(*app).open_path(write("a.pdf", folium_testing::blank_pdf()));
  app->prefs.default_mode = folium_ui::Mode::Edit;
  app->mode = folium_ui::Mode::Sign;
  dock_of(*app).state().right.reset();
  ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("b.pdf", std::nullopt,
                                                 bytes_of(folium_testing::blank_pdf()), false));
  EXPECT_EQ(app->tabs.size(), 2u);
  EXPECT_EQ(app->active_tab, std::optional<std::size_t>(0));
  EXPECT_EQ(app->mode, folium_ui::Mode::Sign);
  EXPECT_FALSE(dock_of(*app).state().right);
  // With focus the default mode comes back.
  ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("c.pdf", std::nullopt,
                                                 bytes_of(folium_testing::blank_pdf()), true));
  EXPECT_EQ(app->active_tab, std::optional<std::size_t>(2));
  EXPECT_EQ(app->mode, folium_ui::Mode::Edit);
}

TEST_F(Opening, ALargeFileIsReadIntoMappedBytesThatItsChangesOnDiskLeaveAlone) {
  const std::string content(std::size_t{3} << 20, ' ');
  const std::string pdf = folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
       folium_testing::stream_object(content)});
  const std::string path = write("large.pdf", pdf);
  opener_of(*app).open_path(path);
  ASSERT_EQ(app->tabs.size(), 1u);
  const auto* doc = app->session.get(app->tabs.back()->view.doc);
  ASSERT_TRUE(doc);
  EXPECT_TRUE(doc->bytes->mapped());
  EXPECT_TRUE(*doc->bytes == bytes_of(pdf));
  // Another program cuts the file short and writes a different one in its place.
  folium_testing::write_file(path, folium_testing::blank_pdf(3));
  EXPECT_TRUE(*doc->bytes == bytes_of(pdf));
  EXPECT_EQ(doc->info.pages.size(), 1u);
}

TEST(FileStem, WhatTheUserTypedBecomesASafeStem) {
  const std::pair<std::string, std::string> rows[] = {
      {"  con.txt  ", "_con.txt"},
      {"a/b:c.PDF", "a_b_c"},
      {" . . ", ""},
      {"LPT9", "_LPT9"},
      {"COM0", "COM0"},
      {"report.pdf", "report"},
      {".pdf", ""},
      {"a\x01\xc2\x85z", "a__z"},
      {"x...", "x"},
      {std::string(199, 'a') + "\xc3\xa9", std::string(199, 'a')},
  };
  for (const auto& [in, out] : rows)
    EXPECT_EQ(folium_ui::files::file_stem_from_user(in), out) << in;
  const auto [name, bytes] = folium_ui::files::read_named("/");
  EXPECT_EQ(name, "file.pdf");
  EXPECT_FALSE(bytes);
}

// Files opened on jobs come in, in the order asked, in the first look after their jobs ran,
// whatever order the jobs ended in; until then the window shows their names and no tab.
TEST_F(Opening, FilesOpenedOnJobsComeInOrderOnceTheirJobsHaveRun) {
  std::vector<std::function<void()>> held;
  folium_ui::testing::hold_jobs(app->jobs, held);
  // Without the switch the file opens at once.
  opener_of(*app).open_path_later(write("now.pdf", folium_testing::blank_pdf(1)));
  ASSERT_EQ(app->tabs.size(), 1u);
  EXPECT_TRUE(held.empty());
  EXPECT_TRUE(opener_of(*app).opening().empty());

  opener_of(*app).open_on_jobs = true;
  const std::string pdf = write("long.pdf", folium_testing::blank_pdf(3));
  const std::string gone = (dir / "gone.pdf").string();
  const std::string text = write("notes.txt", "A line of notes.\n");
  for (const auto& path : {pdf, gone, text, pdf}) opener_of(*app).open_path_later(path);
  ASSERT_EQ(held.size(), 3u);  // the same file is asked for once
  EXPECT_EQ(opener_of(*app).opening(),
            (std::vector<std::string>{"long.pdf", "gone.pdf", "notes.txt"}));
  opener_of(*app).take_opened();
  EXPECT_EQ(app->tabs.size(), 1u);

  // The second file's job ending first changes nothing until the first one's has.
  held[1]();
  opener_of(*app).take_opened();
  EXPECT_EQ(app->tabs.size(), 1u);
  EXPECT_FALSE(app->notice.text);
  held[0]();
  opener_of(*app).take_opened();
  ASSERT_EQ(app->tabs.size(), 2u);
  const auto* doc = app->session.get(app->tabs[1]->view.doc);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->name, "long.pdf");
  EXPECT_EQ(doc->path, std::optional<std::string>(pdf));
  EXPECT_EQ(doc->info.pages.size(), 3u);
  EXPECT_EQ(app->active_tab, std::optional<std::size_t>(1));
  EXPECT_EQ(home_of(*app).recent().front().path, pdf);
  EXPECT_EQ(document_files_of(*app).known().at(doc->id.value), *folium_ui::file_watch::Stamp::at(pdf));
  EXPECT_EQ(app->notice.text, "Couldn't read gone.pdf: " + std::string(std::strerror(ENOENT)));
  EXPECT_EQ(opener_of(*app).opening(), std::vector<std::string>{"notes.txt"});

  // A text file is converted once its bytes are in, as an open of the path converts it.
  held[2]();
  opener_of(*app).take_opened();
  EXPECT_TRUE(opener_of(*app).opening().empty());
  ASSERT_EQ(app->tabs.size(), 3u);
  EXPECT_EQ(app->session.get(app->tabs[2]->view.doc)->name, "notes.pdf");

  // A file a tab shows already is switched to at once.
  app->active_tab = 2;
  opener_of(*app).open_path_later(pdf);
  EXPECT_EQ(held.size(), 3u);
  EXPECT_EQ(app->active_tab, std::optional<std::size_t>(1));
}

// A file opened on a job comes in before its page reads (fields, links, signatures): the
// edits and commands left for it wait for them where they are, and the frame takes them in.
TEST_F(Opening, AFileOpenedOnAJobComesInBeforeItsPageReadsAndWhatNeedsThemWaits) {
  std::vector<std::function<void()>> held;
  folium_ui::testing::hold_jobs(app->jobs, held);
  // The links are held until the test lets them go.
  folium_ui::testing::HeldReads reads(app->session, [](const folium_engine::ReadAsk& ask) {
    return ask.kind == folium_engine::ReadKind::Links;
  });
  opener_of(*app).open_on_jobs = true;
  opener_of(*app).open_path_later(write("read.pdf", folium_testing::blank_pdf(3)));
  ASSERT_EQ(held.size(), 1u);
  held[0]();
  opener_of(*app).take_opened();
  ASSERT_EQ(app->tabs.size(), 1u);
  auto& view = app->tabs[0]->view;
  folium_engine::Document* doc = app->session.get_mut(view.doc);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->info.pages.size(), 3u);
  EXPECT_TRUE(doc->later_reads.pending());
  EXPECT_TRUE(app->session.any_reads_pending());

  // An edit and a command left for the document wait, untouched.
  view.queued_edit = folium_engine::Edit::RotatePages{{0}, 90};
  EXPECT_TRUE(app->process_pending_edits());
  EXPECT_TRUE(view.queued_edit.has_value());
  EXPECT_EQ(doc->generation, 0u);
  app->run_queued({{"page.rotate", view.doc}});
  EXPECT_EQ(app->queued_commands,
            (std::vector<folium_ui::QueuedCommand>{{"page.rotate", view.doc}}));
  EXPECT_EQ(doc->generation, 0u);
  // So does a command clicked in a menu, behind the one queued before it; viewing runs at once.
  EXPECT_TRUE(app->execute("view.layout.two_up"));
  EXPECT_NE(view.layout, folium_ui::canvas::PageLayout::Single);
  EXPECT_TRUE(app->execute("page.rotate_ccw"));
  EXPECT_EQ(app->queued_commands,
            (std::vector<folium_ui::QueuedCommand>{{"page.rotate", view.doc},
                                                   {"page.rotate_ccw", view.doc}}));
  EXPECT_EQ(doc->generation, 0u);

  // Once the reads are in, the edit goes in.
  reads.release();
  while (!app->session.settle_reads(*doc)) std::this_thread::yield();
  EXPECT_FALSE(app->session.any_reads_pending());
  ASSERT_TRUE(doc->fields && doc->signatures);
  EXPECT_TRUE(app->process_pending_edits());
  EXPECT_FALSE(view.queued_edit.has_value());
  EXPECT_GT(doc->generation, 0u);

  // Closing does not wait for them.
  opener_of(*app).open_path_later(write("closed.pdf", folium_testing::blank_pdf(2)));
  ASSERT_EQ(held.size(), 2u);
  held[1]();
  opener_of(*app).take_opened();
  ASSERT_EQ(app->tabs.size(), 2u);
  const folium_engine::DocId closed = app->tabs[1]->view.doc;
  ASSERT_TRUE(app->session.get(closed)->later_reads.pending());
  app->run_queued({{"file.close", closed}});
  EXPECT_EQ(app->tabs.size(), 1u);
  EXPECT_EQ(app->session.get(closed), nullptr);
  // Only the commands held for the first document are still queued.
  ASSERT_EQ(app->queued_commands.size(), 2u);
  EXPECT_EQ(app->queued_commands.front().target, std::optional(app->tabs[0]->view.doc));
}

// Counts the session's reads of links: one for each document whose page reads are made.
std::shared_ptr<std::atomic<int>> count_links_reads(folium_engine::Session& session) {
  auto links_read = std::make_shared<std::atomic<int>>(0);
  session.faults.read_gate =
      [links_read](const folium_engine::ReadAsk& ask) -> std::optional<folium_render::OpenError> {
    if (ask.kind == folium_engine::ReadKind::Links) ++*links_read;
    return std::nullopt;
  };
  return links_read;
}

// Takes the document's page reads in as they arrive, giving up after a minute.
void settle_within_a_minute(folium_engine::Session& session, folium_engine::Document& doc) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!session.settle_reads(doc) && std::chrono::steady_clock::now() < give_up)
    std::this_thread::yield();
}

// With the reads held for the first page, a file opened on a job comes in with its page reads
// and summary's parts not yet begun; they begin once a page of it is on the screen (or could
// not be drawn), not while its view shows none.
TEST_F(Opening, ReadsHeldForTheFirstPageBeginOnceOneOfItsPagesIsShown) {
  std::vector<std::function<void()>> held;
  folium_ui::testing::hold_jobs(app->jobs, held);
  const auto links_read = count_links_reads(app->session);
  opener_of(*app).open_on_jobs = true;
  struct Case {
    const char* name;
    bool hold;
    std::function<void(folium_ui::canvas::DocView&)> show;
  };
  const Case cases[] = {
      {"a page's image", true,
       [](folium_ui::canvas::DocView& v) { v.render.textures[1] = folium_ui::canvas::PageTex{}; }},
      {"a page that could not be drawn", true,
       [](folium_ui::canvas::DocView& v) { v.render.render_errors[1] = "broken"; }},
      {"nothing held", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    opener_of(*app).hold_later_reads = c.hold;
    *links_read = 0;
    const std::size_t job = held.size();
    opener_of(*app).open_path_later(write(std::string(c.name) + ".pdf", folium_testing::blank_pdf(3)));
    ASSERT_EQ(held.size(), job + 1);
    held[job]();
    opener_of(*app).take_opened();
    auto& view = app->tabs.back()->view;
    folium_engine::Document* doc = app->session.get_mut(view.doc);
    ASSERT_NE(doc, nullptr);
    if (!c.hold) {
      EXPECT_EQ(doc->later_start, nullptr);
      app->session.await_reads(*doc);
      EXPECT_EQ(links_read->load(), 1);
      continue;
    }
    ASSERT_NE(doc->later_start, nullptr);
    const auto start = doc->later_start;
    // Shown nowhere yet, then laid out without a picture: the reads stay held.
    opener_of(*app).release_later_reads();
    view.render.visible = {1};
    opener_of(*app).release_later_reads();
    EXPECT_FALSE(start->released());
    EXPECT_FALSE(app->session.settle_reads(*doc));
    // What another view shows does not count for this one.
    if (app->tabs.size() > 1) app->tabs.front()->view.render.textures[0] = folium_ui::canvas::PageTex{};
    opener_of(*app).release_later_reads();
    EXPECT_FALSE(start->released());
    EXPECT_EQ(links_read->load(), 0);
    c.show(view);
    opener_of(*app).release_later_reads();
    EXPECT_TRUE(start->released());
    EXPECT_EQ(doc->later_start, nullptr);
    settle_within_a_minute(app->session, *doc);
    EXPECT_FALSE(doc->reads_pending());
    ASSERT_TRUE(doc->fields && doc->signatures);
    EXPECT_EQ(links_read->load(), 1);
  }
}

// While the window opens its files on jobs, the bytes it opens itself for a tab (bytes read
// or dropped, an attachment; a file made from others; a report or a copy; a revision) open as
// those files do: their page reads are held for the tab's first page on the screen, neither
// the open nor a look-up of the document takes them in, and once a page of the tab is shown
// they come in.
TEST_F(Opening, BytesOpenedForATabHoldTheirReadsAsTheWindowsFilesDo) {
  const auto links_read = count_links_reads(app->session);
  opener_of(*app).open_on_jobs = true;
  opener_of(*app).hold_later_reads = true;
  const std::string pdf = folium_testing::blank_pdf(3);
  struct Case {
    const char* name;
    std::function<void()> open;
  };
  const Case cases[] = {
      {"bytes read or dropped",
       [&] {
         ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("dropped.pdf", std::nullopt,
                                                           {pdf.begin(), pdf.end()}, true));
       }},
      {"a file made from others",
       [&] {
         opener_of(*app).open_created("Combined.pdf", folium_testing::buffer_of(pdf),
                                      folium_ui::i18n::Text::quoting("made"));
       }},
      {"a report or a copy",
       [&] {
         ASSERT_TRUE(folium_ui::services_of(*app).documents.open_bytes_as_tab(
             "Compare Report.pdf", folium_testing::buffer_of(pdf), std::nullopt));
       }},
      {"a revision of an open document",
       [&] {
         ASSERT_TRUE(folium_ui::services_of(*app).documents.open_revision_as_tab(
             app->tabs.back()->view.doc, 1));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *links_read = 0;
    const std::size_t tabs = app->tabs.size();
    c.open();
    ASSERT_EQ(app->tabs.size(), tabs + 1);
    auto& view = app->tabs.back()->view;
    folium_engine::Document* doc = app->session.get_mut(view.doc);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->later_reads.pending());
    ASSERT_NE(doc->later_start, nullptr);
    const auto start = doc->later_start;
    opener_of(*app).release_later_reads();
    EXPECT_FALSE(start->released());
    EXPECT_EQ(links_read->load(), 0);
    view.render.visible = {0};
    view.render.textures[0] = folium_ui::canvas::PageTex{};
    opener_of(*app).release_later_reads();
    EXPECT_TRUE(start->released());
    settle_within_a_minute(app->session, *doc);
    EXPECT_FALSE(doc->reads_pending());
    ASSERT_TRUE(doc->fields && doc->signatures);
    EXPECT_EQ(links_read->load(), 1);
  }
}

// The command line's files opened on jobs: the state comes back before they are open, and
// the options wait for them.
TEST_F(Opening, TheStartsFilesOpenOnJobsAndTheOptionsWaitForThem) {
  std::vector<std::function<void()>> held;
  folium_ui::CreateInput in;
  in.created = std::make_shared<std::atomic<bool>>(false);
  in.paths = {write("a.pdf", folium_testing::blank_pdf(3))};
  in.options = {{"zoom", "150"}, {"page", "2"}};
  in.open_later = true;
  in.prepare = [&](FoliumApp& a) {
    folium_ui::testing::hold_jobs(a.jobs, held);
  };
  auto started = folium_ui::create_app(std::move(in));
  ASSERT_TRUE(started);
  FoliumApp& a = **started;
  EXPECT_TRUE(a.tabs.empty());
  EXPECT_EQ(opener_of(a).opening(), std::vector<std::string>{"a.pdf"});
  ASSERT_EQ(held.size(), 1u);
  held[0]();
  opener_of(a).take_opened();
  ASSERT_EQ(a.tabs.size(), 1u);
  EXPECT_EQ(a.tabs[0]->view.zoom, 1.5f);
  EXPECT_EQ(a.tabs[0]->view.page, 1u);
  EXPECT_TRUE(opener_of(a).options_after_open.empty());
}

// The command line's files begun before the application exists: the opener takes them in
// the order asked whatever order their reads end in, a missing file is told as the opener
// tells it, the options wait for all of them, and nothing is read or opened twice.
TEST_F(Opening, TheStartsFilesBegunBeforeTheApplicationComeInOrder) {
  std::vector<std::function<void()>> early;
  std::vector<std::function<void()>> again;
  const auto hold = [](std::vector<std::function<void()>>& into) {
    return [&into](std::function<void()> task) -> folium_engine::jobs::Started {
      into.push_back(std::move(task));
      return {};
    };
  };
  const std::string first = write("first.pdf", folium_testing::blank_pdf(3));
  const std::string gone = (dir / "gone.pdf").string();
  const std::string second = write("second.pdf", folium_testing::blank_pdf(2));
  const std::vector<std::string> paths{first, gone, second, first};
  auto start = std::make_shared<folium_ui::StartOpens>(paths, std::nullopt, hold(early));
  ASSERT_EQ(early.size(), 3u);  // the file named twice is begun once
  EXPECT_EQ(start->waiting(), (std::vector<std::string>{first, gone, second}));

  folium_ui::CreateInput in;
  in.created = std::make_shared<std::atomic<bool>>(false);
  in.paths = paths;
  in.options = {{"language", "en"}, {"page", "2"}};
  in.open_later = true;
  in.start_opens = start;
  in.prepare = [&](FoliumApp& a) { a.jobs.set_starter(hold(again)); };
  auto made = folium_ui::create_app(std::move(in));
  ASSERT_TRUE(made);
  FoliumApp& a = **made;
  EXPECT_TRUE(again.empty());
  EXPECT_TRUE(start->waiting().empty());
  EXPECT_TRUE(a.tabs.empty());
  EXPECT_TRUE(a.document_requested);
  EXPECT_EQ(opener_of(a).opening(),
            (std::vector<std::string>{"first.pdf", "gone.pdf", "second.pdf"}));

  // The later files ending first change nothing until the first one has.
  early[2]();
  early[1]();
  opener_of(a).take_opened();
  EXPECT_TRUE(a.tabs.empty());
  EXPECT_FALSE(a.notice.text);
  EXPECT_FALSE(opener_of(a).options_after_open.empty());
  early[0]();
  opener_of(a).take_opened();
  ASSERT_EQ(a.tabs.size(), 2u);
  const auto* doc = a.session.get(a.tabs[0]->view.doc);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->path, std::optional<std::string>(first));
  EXPECT_EQ(doc->info.pages.size(), 3u);
  EXPECT_EQ(document_files_of(a).known().at(doc->id.value), *folium_ui::file_watch::Stamp::at(first));
  EXPECT_EQ(a.session.get(a.tabs[1]->view.doc)->path, std::optional<std::string>(second));
  EXPECT_EQ(a.notice.text, "Couldn't read gone.pdf: " + std::string(std::strerror(ENOENT)));
  EXPECT_EQ(home_of(a).recent().front().path, second);
  EXPECT_TRUE(opener_of(a).opening().empty());
  EXPECT_TRUE(opener_of(a).options_after_open.empty());
  EXPECT_EQ(a.tabs[*a.active_tab]->view.page, 1u);

  // What was begun serves the start only: the same file asked for again later is read again.
  a.tabs.clear();
  opener_of(a).open_path_later(first);
  EXPECT_EQ(again.size(), 1u);
}

// An open begun before the application is taken over only when the application's session
// reads the same settings from its stored ones; otherwise the file is opened again with the
// application's.
TEST_F(Opening, AFileBegunAtTheStartIsTakenOnlyWithTheSessionsOwnSettings) {
  struct Row {
    std::optional<std::string> start_settings;
    std::optional<std::string> app_settings;
    bool taken;
  };
  const Row rows[] = {
      {std::nullopt, std::nullopt, true},
      {R"({"javascript":false})", R"({"javascript":false})", true},
      {R"({"javascript":false})", std::nullopt, false},
      {std::nullopt, R"({"javascript":false})", false},
      {R"({"javascript":false,"trusted":[]})", R"({"trusted":[],"javascript":false})", true},
      {"not settings at all", std::nullopt, true},
  };
  const std::string path = write("one.pdf", folium_testing::blank_pdf(1));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.start_settings.value_or("-") + " / " + row.app_settings.value_or("-"));
    std::vector<std::function<void()>> early;
    std::vector<std::function<void()>> again;
    auto start = std::make_shared<folium_ui::StartOpens>(
        std::vector<std::string>{path}, row.start_settings,
        [&](std::function<void()> task) -> folium_engine::jobs::Started {
          early.push_back(std::move(task));
          return {};
        });
    folium_ui::CreateInput in;
    in.created = std::make_shared<std::atomic<bool>>(false);
    in.paths = {path};
    in.open_later = true;
    in.start_opens = start;
    if (row.app_settings)
      in.stored = [text = *row.app_settings](std::string_view key) {
        return key == "folium" ? std::optional<std::string>(text) : std::nullopt;
      };
    in.prepare = [&](FoliumApp& a) {
      folium_ui::testing::hold_jobs(a.jobs, again);
    };
    auto made = folium_ui::create_app(std::move(in));
    ASSERT_TRUE(made);
    FoliumApp& a = **made;
    ASSERT_EQ(early.size(), 1u);
    EXPECT_EQ(again.size(), row.taken ? 0u : 1u);
    early[0]();
    opener_of(a).take_opened();
    EXPECT_EQ(a.tabs.size(), row.taken ? 1u : 0u);
    if (!row.taken) {
      again[0]();
      opener_of(a).take_opened();
      EXPECT_EQ(a.tabs.size(), 1u);
    }
    EXPECT_TRUE(opener_of(a).opening().empty());
  }
}

}  // namespace
