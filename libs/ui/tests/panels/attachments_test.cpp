// The inspector's Attachments tab and the application's attachment actions: the details
// line, the rows' buttons, saving the exact bytes through the file dialog broker, opening
// an embedded PDF in a new tab, and the refusals (write errors, too large, a second dialog).

#include <gtest/gtest.h>

#include <expected>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "folium/cos/object.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/panels/attachments.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/pickers.hpp"
#include "folium/ui/shared/atomic_write.hpp"
#include "folium/ui/panels/panels.hpp"
#include "panel_screen.hpp"
#include "ui_harness.hpp"
#include "folium/ui/panels/dock.hpp"
#include "held_jobs.hpp"
#include "held_reads.hpp"

namespace folium_ui::panels {
namespace attachments_tab_test {

namespace gui = loom_ui::gui;
using folium_render::inspect::Attachment;
using folium_render::inspect::AttachmentSource;
using folium_render::inspect::DocInfo;

std::string stream(const std::string& dict, const std::string& data) {
  return folium_testing::stream_object(data, dict + " ");
}

const std::string kFirst = "first notes\n";
const std::string kSecond = "the second file of the same name\n";

// One page labelled "i" holding an external file's comment; the name tree holds two files
// named notes.txt, an embedded PDF whose name ends in capitals and 4096 compressed zeros.
std::vector<std::uint8_t> attachments_pdf() {
  const std::string inner = folium_testing::blank_pdf(2);
  const auto packed = folium_cos::object::Stream::flate({}, std::string(4096, '\0')).data;
  const auto slice = packed.slice();
  const std::string zeros(slice.begin(), slice.end());
  const std::string text = folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [0 << /S /r >>] >> /Names << "
       "/EmbeddedFiles << /Names [(a) 4 0 R (b) 6 0 R (c) 8 0 R (d) 12 0 R] >> >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [10 0 R] >>",
       "<< /Type /Filespec /F (notes.txt) /EF << /F 5 0 R >> /Desc (first) >>",
       stream("/Type /EmbeddedFile", kFirst),
       "<< /Type /Filespec /F (notes.txt) /EF << /F 7 0 R >> >>",
       stream("/Type /EmbeddedFile", kSecond),
       "<< /Type /Filespec /F (Report.PDF) /EF << /F 9 0 R >> >>",
       stream("/Type /EmbeddedFile", inner),
       "<< /Type /Annot /Subtype /FileAttachment /Rect [10 10 30 30] /FS 11 0 R >>",
       "<< /Type /Filespec /F (elsewhere.doc) >>",
       "<< /Type /Filespec /F (zeros.bin) /EF << /F 13 0 R >> >>",
       stream("/Type /EmbeddedFile /Filter /FlateDecode", zeros)});
  return {text.begin(), text.end()};
}

std::unique_ptr<FoliumApp> with_attachments() {
  return app_showing(RightPanel::Attachments, "files.pdf", attachments_pdf());
}

const std::vector<Attachment>& listed(FoliumApp& app) {
  return app.session.get(app.tabs[0]->view.doc)->info.attachments;
}

// The place in the summary's list of the `nth` attachment named `name`.
std::size_t place_of(FoliumApp& app, std::string_view name, int nth = 0) {
  const auto& list = listed(app);
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].name == name && nth-- == 0) return i;
  ADD_FAILURE() << "no " << name;
  return list.size();
}

// A dialog broker that answers at once with `paths` and counts the dialogs it showed.
struct Dialogs {
  std::vector<std::string> paths;
  std::vector<FileDialogRequest> asked;
  bool hold = false;  // the dialog stays open: nothing is delivered
  void install(FoliumApp& app) {
    file_dialogs_of(app).pickers.show = [this](pickers::AskKind kind,
                                            const FileDialogRequest& request) {
      EXPECT_EQ(kind, pickers::AskKind::SaveFile);
      asked.push_back(request);
      return pickers::DialogAnswer{pickers::DialogAnswer::State::Paths, paths};
    };
    file_dialogs_of(app).pickers.start =
        [this](std::function<void()> body) -> std::expected<void, folium_engine::jobs::JobsError> {
      if (!hold) body();
      return {};
    };
  }
};

using Screen = PanelScreen;

TEST(AttachmentsTab, SizesDetailsAndWhichFilesOpen) {
  for (auto [bytes, text] : {std::pair<std::uint64_t, const char*>{1, "1 byte"},
                             {1023, "1023 bytes"},
                             {1024, "1.0 KB"},
                             {1048575, "1024.0 KB"},
                             {1048576, "1.0 MB"}})
    EXPECT_EQ(attachment_size(bytes), text) << bytes;

  for (auto [name, opens] : {std::pair<const char*, bool>{"a.pdf", true},
                             {"REPORT.PDF", true},
                             {"x.Pdf", true},
                             {"a.pdf.zip", false},
                             {"pdf", false},
                             {"README", false}})
    EXPECT_EQ(opens_as_document(name), opens) << name;

  DocInfo info;
  info.pages.resize(2);
  info.pages[0].label = "i";
  info.pages[1].label = "ii";
  Attachment plain{std::nullopt, "plain.txt", std::nullopt, {AttachmentSource::Named{"k"}}};
  EXPECT_EQ(attachment_details(plain, info), "");
  Attachment on_page{std::nullopt, "c.bin", std::nullopt, {AttachmentSource::Annotation{0, 0}}};
  EXPECT_EQ(attachment_details(on_page, info), "on page i");
  Attachment lost{std::nullopt, "c.bin", std::nullopt, {AttachmentSource::Annotation{7, 0}}};
  EXPECT_EQ(attachment_details(lost, info), "on page ?");
  Attachment full{2048, "c.bin", "Quarterly", {AttachmentSource::Annotation{1, 3}}};
  EXPECT_EQ(attachment_details(full, info),
            "2.0 KB  \xC2\xB7  on page ii  \xC2\xB7  Quarterly");
}

TEST(AttachmentsTab, SuggestedNamesStayInTheChosenFolder) {
  const std::string long_name = std::string(254, 'a') + "\xC3\xA9" + ".txt";  // é across 255
  for (auto [name, expected] :
       {std::pair<std::string, std::string>{"report.pdf", "report.pdf"},
        {"../../.bashrc", ".bashrc"},
        {"/etc/passwd", "passwd"},
        {"C:\\Windows\\win.ini", "win.ini"},
        {"dir/..", "attachment"},
        {"..", "attachment"},
        {".", "attachment"},
        {"", "attachment"},
        {"folder/", "attachment"},
        {std::string("a\0b\nc.txt", 9), "abc.txt"},
        {long_name, std::string(254, 'a')}})
    EXPECT_EQ(suggested_file_name(name), expected) << name;
}

TEST(AttachmentsTab, RowsListEveryFileWithItsButtons) {
  auto app = app_showing(RightPanel::Attachments, "doc.pdf", folium_testing::blank_pdf_bytes(1));
  Screen s;
  s.settle(*app);
  EXPECT_EQ(s.all(Role::Label, "This document has no attachments.").size(), 1u);

  app = with_attachments();
  ASSERT_EQ(listed(*app).size(), 5u);
  s.settle(*app);
  // Two files of one name are two rows; the comment's external file reads its page only.
  EXPECT_EQ(s.all(Role::Label, "notes.txt").size(), 2u);
  EXPECT_EQ(s.all(Role::Label, "12 bytes  \xC2\xB7  first").size(), 1u);
  EXPECT_EQ(s.all(Role::Label, "on page i").size(), 1u);
  EXPECT_EQ(s.all(Role::Button, "Save attachment\xE2\x80\xA6").size(), 5u);
  EXPECT_EQ(s.all(Role::Button, "Open in a new tab").size(), 1u);
  EXPECT_EQ(s.all(Role::Label, "5").size(), 1u);  // the header's count
}

// A file opened on a job shows its page first: the Comments and Attachments tabs say they are
// being read until the summary's comments and attachments come in, then list them.
TEST(AttachmentsTab, TheTabsSayTheyAreBeingReadUntilTheCommentsAndAttachmentsComeIn) {
  folium_testing::TempDir dir;
  const auto bytes = attachments_pdf();
  folium_testing::write_file(dir / "files.pdf", std::string(bytes.begin(), bytes.end()));
  auto app = FoliumApp::create();
  std::vector<std::function<void()>> held;
  folium_ui::testing::hold_jobs(app->jobs, held);
  // The comments and attachments are held until the test lets them go.
  folium_ui::testing::HeldReads reads(app->session, [](const folium_engine::ReadAsk& ask) {
    return ask.kind == folium_engine::ReadKind::Parts && !ask.ended;
  });
  opener_of(*app).open_on_jobs = true;
  opener_of(*app).open_path_later((dir / "files.pdf").string());
  ASSERT_EQ(held.size(), 1u);
  held[0]();
  opener_of(*app).take_opened();
  ASSERT_EQ(app->tabs.size(), 1u);
  folium_engine::Document& doc = *app->session.get_mut(app->tabs[0]->view.doc);
  ASSERT_TRUE(doc.later_parts.pending());

  Screen s;
  const std::pair<RightPanel, const char*> reading[] = {
      {RightPanel::Attachments, "Reading the attachments\u2026"},
      {RightPanel::Comments, "Reading the comments\u2026"}};
  for (const auto& [tab, sentence] : reading) {
    dock_of(*app).state().right = tab;
    s.settle(*app);
    EXPECT_EQ(s.all(Role::Label, sentence).size(), 1u) << sentence;
    EXPECT_TRUE(s.all(Role::Label, "notes.txt").empty());
    EXPECT_TRUE(s.all(Role::Label, "No comments yet.").empty());
  }

  reads.release();
  while (!app->session.settle_reads(doc)) std::this_thread::yield();
  ASSERT_EQ(listed(*app).size(), 5u);
  for (const auto& [tab, sentence] : reading) {
    dock_of(*app).state().right = tab;
    s.settle(*app);
    EXPECT_TRUE(s.all(Role::Label, sentence).empty()) << sentence;
  }
  EXPECT_EQ(doc.info.annotations.size(), 1u);
  dock_of(*app).state().right = RightPanel::Attachments;
  s.settle(*app);
  EXPECT_EQ(s.all(Role::Label, "notes.txt").size(), 2u);
  EXPECT_EQ(s.all(Role::Label, "on page i").size(), 1u);
}

TEST(AttachmentActions, SavingWritesTheChosenFilesExactBytes) {
  folium_testing::TempDir dir;
  auto app = with_attachments();
  Dialogs dialogs;
  dialogs.paths = {(dir / "out.txt").string(), (dir / "ignored.txt").string()};
  dialogs.install(*app);
  Screen s;
  s.settle(*app);
  // The second of the two notes.txt rows (rows follow the list): the request carries its
  // place.
  std::vector<gui::WidgetNode> saves = s.all(Role::Button, "Save attachment\xE2\x80\xA6");
  ASSERT_EQ(saves.size(), 5u);
  std::ranges::sort(saves, {}, [](const gui::WidgetNode& n) { return n.bounds.y0; });
  s.click(*app, saves[place_of(*app, "notes.txt", 1)]);
  ASSERT_EQ(dialogs.asked.size(), 1u);
  EXPECT_EQ(dialogs.asked[0].file_name, "notes.txt");
  EXPECT_EQ(dialogs.asked[0].title, "");
  EXPECT_TRUE(dialogs.asked[0].filters.empty());
  file_dialogs_of(*app).take_file_dialog_results();
  EXPECT_EQ(folium_testing::read_file(dir / "out.txt"), kSecond);
  EXPECT_FALSE(std::filesystem::exists(dir / "ignored.txt"));
  EXPECT_EQ(app->notice.text, "Saved " + (dir / "out.txt").string());

  // Saving over an existing file that cannot be written leaves it and no partial file.
  folium_testing::write_file(dir / "keep.txt", "kept");
  dialogs.paths = {(dir / "keep.txt").string()};
  editing::detail::set_fault([](std::string_view step) { return step == "write" ? ENOSPC : 0; });
  panels::attachment_action(folium_ui::services_of(*app), app->tabs[0]->view.doc, place_of(*app, "notes.txt"), false);
  file_dialogs_of(*app).take_file_dialog_results();
  editing::detail::set_fault(nullptr);
  ASSERT_TRUE(app->notice.text);
  EXPECT_TRUE(app->notice.text->starts_with("Couldn't save: ")) << *app->notice.text;
  EXPECT_EQ(folium_testing::read_file(dir / "keep.txt"), "kept");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 2u);  // out.txt and keep.txt

  // Cancelling writes and shows nothing; a position past the list does nothing.
  app->notice.text.reset();
  dialogs.paths.clear();
  panels::attachment_action(folium_ui::services_of(*app), app->tabs[0]->view.doc, place_of(*app, "notes.txt"), false);
  file_dialogs_of(*app).take_file_dialog_results();
  panels::attachment_action(folium_ui::services_of(*app), app->tabs[0]->view.doc, 99, false);
  EXPECT_FALSE(app->notice.text);
  EXPECT_EQ(dialogs.asked.size(), 3u);
}

TEST(AttachmentActions, AnEmbeddedPdfOpensAsTheActiveTab) {
  auto app = with_attachments();
  Screen s;
  s.settle(*app);
  const auto open = s.all(Role::Button, "Open in a new tab");
  ASSERT_EQ(open.size(), 1u);
  s.click(*app, open[0]);
  ASSERT_EQ(app->tabs.size(), 2u);
  EXPECT_EQ(app->active_tab, 1u);
  const auto* opened = app->session.get(app->tabs[1]->view.doc);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->name, "Report.PDF");
  EXPECT_EQ(opened->info.pages.size(), 2u);
  EXPECT_TRUE(app->document_requested);
}

TEST(AttachmentActions, RefusalsAreMessages) {
  auto app = with_attachments();
  Dialogs dialogs;
  dialogs.hold = true;
  dialogs.install(*app);
  // One dialog at a time: the second ask is refused with the broker's message.
  panels::attachment_action(folium_ui::services_of(*app), app->tabs[0]->view.doc, place_of(*app, "notes.txt"), false);
  EXPECT_FALSE(app->notice.text);
  panels::attachment_action(folium_ui::services_of(*app), app->tabs[0]->view.doc, place_of(*app, "notes.txt", 1), false);
  EXPECT_EQ(app->notice.text, "Another file dialog is still open. Finish with it first.");

  // The external file has nothing to read.
  panels::attachment_action(folium_ui::services_of(*app), app->tabs[0]->view.doc, place_of(*app, "elsewhere.doc"), true);
  ASSERT_TRUE(app->notice.text);
  EXPECT_TRUE(app->notice.text->starts_with("Couldn't read elsewhere.doc: "))
      << *app->notice.text;

  // Too large, declared or read.
  const folium_engine::Document& doc = *app->session.get(app->tabs[0]->view.doc);
  const Attachment& second = listed(*app)[place_of(*app, "notes.txt", 1)];
  Attachment declared = second;
  declared.size = kAttachmentLimit + 1;
  EXPECT_EQ(read_attachment(doc, declared),
            std::unexpected(AttachmentError::too_large()));
  EXPECT_EQ(read_attachment(doc, second, 16),
            std::unexpected(AttachmentError::too_large()));
  auto fits = read_attachment(doc, second, kSecond.size());
  ASSERT_TRUE(fits) << fits.error().message();
  EXPECT_EQ(std::string(fits->begin(), fits->end()), kSecond);
  // The zeros are small as stored and only grow past the limit while decoded.
  const Attachment& zeros = listed(*app)[place_of(*app, "zeros.bin")];
  ASSERT_LT(*zeros.size, 1024u);
  EXPECT_EQ(read_attachment(doc, zeros, 1024),
            std::unexpected(AttachmentError::too_large()));
  EXPECT_EQ(read_attachment(doc, zeros, 4096).value_or(std::vector<std::uint8_t>{}).size(),
            4096u);
}

}  // namespace attachments_tab_test
}  // namespace folium_ui::panels
