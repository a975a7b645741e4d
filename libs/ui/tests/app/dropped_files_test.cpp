// Files dropped on the window: paths open as documents or, ending in .xml in any case, in
// the fiscal XML viewer; a name and bytes from another program open the same way; each
// failure is told and the next file is still handled.

#include <gtest/gtest.h>

#include <filesystem>

#include "../i18n_test_support.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app/frame.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/shared/file_reading.hpp"
#include "folium/ui/fiscal/viewer.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "canvas/app_fixture.hpp"

namespace dropped_files_test {

using folium_ui::DroppedFile;
using folium_ui::FoliumApp;
using folium_ui::files::ReadFailure;
using Bytes = std::vector<std::uint8_t>;

// A PDF with the binary comment line writers put after the header: not UTF-8.
std::string binary_pdf() {
  std::string pdf = folium_testing::blank_pdf();
  // The comment goes in right after the first line break, so the header stays the first line. Its
  // bytes are not valid UTF-8, as 0xE2 needs a continuation byte and 0xE3 is not one. That is what
  // sends scan.xml to the document opener below.
  pdf.insert(pdf.find('\n') + 1, "%\xe2\xe3\xcf\xd3\n");
  return pdf;
}

DroppedFile path_drop(const std::filesystem::path& path) { return {path.string(), {}, nullptr}; }

// The reader keeps its own copy of the bytes, so the drop does not depend on the text it was made
// from and can be read more than once.
DroppedFile bytes_drop(std::optional<std::string> name, std::string_view bytes) {
  Bytes held(bytes.begin(), bytes.end());
  return {std::nullopt, std::move(name),
          [held] { return std::expected<Bytes, ReadFailure>(held); }};
}

struct Drops : ::testing::Test {
  folium_testing::TempDir dir;
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  // The notices are translated through one current language shared by the whole process, so it is
  // set for each test.
  void SetUp() override { folium_ui::i18n::set_current(folium_ui::i18n::Lang::english()); }
  // Follows the path of a real drop: the files are queued on the app, then taken. The queue must
  // be empty afterwards even when a file failed, or the next call would handle it again.
  void drop(std::vector<DroppedFile> files) {
    app->dropped_files = std::move(files);
    app->take_dropped_files();
    EXPECT_TRUE(app->dropped_files.empty());
  }
  std::string tab_name(std::size_t i) const {
    return app->session.get(app->tabs.at(i)->view.doc)->name;
  }
};

TEST_F(Drops, DisplayNamesAndReading) {
  // The name comes from the last part of the path; "/tmp/a/" has none, so the given name is used.
  // With neither, or with an empty name, it is "dropped.pdf". A byte that is not UTF-8 turns into
  // U+FFFD, so the name can be shown.
  struct Row {
    DroppedFile file;
    std::string name;
  } rows[] = {
      {path_drop("/tmp/a/report.pdf"), "report.pdf"},
      {{"/tmp/a/", "given.pdf", nullptr}, "given.pdf"},
      {bytes_drop("clip.pdf", "x"), "clip.pdf"},
      {bytes_drop(std::nullopt, "x"), "dropped.pdf"},
      {bytes_drop("", "x"), "dropped.pdf"},
      {bytes_drop("bad\xff.pdf", "x"), "bad\uFFFD.pdf"},
  };
  for (const auto& row : rows) EXPECT_EQ(row.file.display_name(), row.name);
  // With neither a path nor a reader there is nothing to read, and that is a failure rather than
  // an empty file.
  EXPECT_FALSE(DroppedFile{}.read());
  EXPECT_EQ(bytes_drop("a", "xy").read(), (Bytes{'x', 'y'}));
}

TEST_F(Drops, EachKindOfDropOpensWhereItBelongs) {
  // The upper-case ending checks that the case of the extension does not matter. The tab keeps the
  // case of the name itself: "NOTA — Relatório.pdf".
  folium_testing::write_file(dir / "NOTA.XML",
                             "<?xml version=\"1.0\"?><nota><item>1</item></nota>");
  folium_testing::write_file(dir / "plain.pdf", folium_testing::blank_pdf(2));
  std::filesystem::create_directory(dir / "folder");
  struct Row {
    const char* what;
    DroppedFile file;
    bool opens_tab;
    bool xml_viewer;
    std::string tab_or_notice;
  } rows[] = {
      {"an upper-case .XML path opens in the viewer", path_drop(dir / "NOTA.XML"), true, true,
       "NOTA — Relatório.pdf"},
      {"a PDF path opens as it is", path_drop(dir / "plain.pdf"), true, false, "plain.pdf"},
      {"a folder goes to the path opening, which cannot read it", path_drop(dir / "folder"), false,
       false, "Couldn't read folder: not a regular file"},
      {"UTF-8 bytes named .xml open in the viewer",
       bytes_drop("nota.xml", "<?xml version=\"1.0\"?><nota/>"), true, true,
       "nota — Relatório.pdf"},
      {"bytes named .xml that are not UTF-8 open as a document",
       bytes_drop("scan.xml", binary_pdf()), true, false, "scan.xml"},
      {"bytes without a name open as dropped.pdf", bytes_drop(std::nullopt, binary_pdf()), true,
       false, "dropped.pdf"},
      {"bytes that are no document are refused", bytes_drop("junk.pdf", "junk"), false, false,
       "Couldn't open junk.pdf: "},
  };
  for (const auto& row : rows) {
    // A new app for each row keeps the tabs, the viewer and the notice of one drop out of the
    // next.
    app = FoliumApp::create();
    drop({row.file});
    EXPECT_EQ(app->tabs.size(), row.opens_tab ? 1u : 0u) << row.what;
    EXPECT_EQ(fiscal_of(*app).viewer_open, row.xml_viewer) << row.what;
    if (row.opens_tab && !app->tabs.empty())
      EXPECT_EQ(tab_name(0), row.tab_or_notice) << row.what;
    else
      EXPECT_TRUE(app->notice.text.value_or("").starts_with(row.tab_or_notice))
          << row.what << ": " << app->notice.text.value_or("");
  }
}

TEST_F(Drops, OneFileThatFailsDoesNotStopTheNext) {
  folium_testing::write_file(dir / "good.pdf", folium_testing::blank_pdf());
  DroppedFile failing{std::nullopt, std::string("clip.pdf"),
                      [] { return std::expected<Bytes, ReadFailure>(std::unexpected(ReadFailure::reason("gone"))); }};
  // The failures come before the files that open, so stopping at the first one would leave no tab
  // at all. The two tabs follow the order of the drop, and the last file opened is the active one.
  // Opening good.pdf and second.pdf afterwards does not clear the notice.
  drop({path_drop(dir / "missing.pdf"), failing, path_drop(dir / "good.pdf"),
        bytes_drop("second.pdf", folium_testing::blank_pdf())});
  ASSERT_EQ(app->tabs.size(), 2u);
  EXPECT_EQ(tab_name(0), "good.pdf");
  EXPECT_EQ(tab_name(1), "second.pdf");
  EXPECT_EQ(app->active_tab, 1u);
  // The last failure's message stays.
  EXPECT_EQ(app->notice.text, "Couldn't read clip.pdf: gone");
}

TEST_F(Drops, FailuresAreToldInTheUsersLanguage) {
  i18n_test::EnglishAfter english;
  folium_ui::i18n::set_current(folium_ui::i18n::Lang::from_pref("pt-br"));
  drop({path_drop(dir / "missing.pdf")});
  // The reason after the colon is translated too, not only the sentence around it.
  EXPECT_EQ(app->notice.text, "Não foi possível ler missing.pdf: Arquivo ou pasta inexistente");
  drop({bytes_drop("junk.pdf", "junk")});
  EXPECT_TRUE(app->notice.text.value_or("").starts_with("Não foi possível abrir junk.pdf: "))
      << app->notice.text.value_or("");
}

TEST(DropsInTheFrame, TheFrameTakesTheWindowsDrops) {
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "next.pdf", folium_testing::blank_pdf(3));
  folium_ui::testing::BlankPageApp a;
  a.frame();
  a.app->dropped_files.push_back(path_drop(dir / "next.pdf"));
  // The test never calls take_dropped_files itself: one frame after the file is queued has to be
  // enough to empty the queue and open the document.
  a.frame();
  EXPECT_TRUE(a.app->dropped_files.empty());
  ASSERT_EQ(a.app->tabs.size(), 2u);
  EXPECT_EQ(a.app->active_tab, 1u);
  // The three pages show that the new tab holds next.pdf.
  EXPECT_EQ(a.app->session.get(a.app->tabs[1]->view.doc)->info.pages.size(), 3u);
}

}  // namespace dropped_files_test
