// The printing family built from stand-in services alone, without a window or an
// application: its command opens the Print dialog on the active document, the printer
// listing runs as a job a later poll takes in, and printing without a printer saves the
// print-ready PDF where the save dialog answered.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "../held_jobs.hpp"
#include "folium/engine/jobs.hpp"
#include "folium/engine/session.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app/preferences.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/dialogs/drafts.hpp"
#include "folium/ui/print/family.hpp"

namespace {

using namespace folium_ui;
using folium_engine::DocId;

// A document of `count` US Letter pages.
std::vector<std::uint8_t> letter_pages(int count) {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
  std::string kids;
  for (int i = 0; i < count; ++i) kids += std::to_string(3 + i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
  for (int i = 0; i < count; ++i)
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  const std::string pdf = folium_testing::write_pdf(objects);
  return {pdf.begin(), pdf.end()};
}

// The services the printing family asks for, each recording what it was asked; one
// document is open when a test opens it, shown by one view.
struct FakeServices final : services::Documents,
                            services::Notices,
                            services::Jobs,
                            services::Dialogs,
                            services::Prefs,
                            services::Workspace {
  // Documents
  std::optional<DocId> active() const override { return shown; }
  canvas::DocView* view(DocId id) override {
    return shown == id ? &the_view : nullptr;
  }
  const folium_engine::Document* document(DocId id) const override { return session_.get(id); }
  const folium_engine::Session& session() const override { return session_; }
  bool apply(folium_engine::Edit, Refusal) override { return false; }
  bool set_hide_comments(DocId, bool) override { return false; }
  void open_created(std::string, folium_cos::bytes::Buffer, i18n::Text) override {}
  // What printing never asks for.
  std::expected<folium_js::Outcome, folium_engine::EditError> run_script(
      DocId, const std::string&, const std::optional<std::string>&) override {
    return std::unexpected(folium_engine::EditError::no_such_document());
  }
  std::expected<std::size_t, folium_engine::EditError> apply_ocr(
      DocId, const std::vector<folium_engine::ocr::OcrPage>&) override {
    return std::unexpected(folium_engine::EditError::no_such_document());
  }
  void refresh_views(DocId) override {}
  void show_progress(ProgressText) override {}
  void end_progress(std::string_view) override {}
  void repaint_after(double) override {}
  void pick_files(pickers::PickPurpose, bool) override {}
  void ask_open_url(std::string_view, LinkSource) override {}
  void choose_page_tool(PageTool) override {}
  PageTool page_tool() const override { return PageTool{}; }
  void show_left_dock() override {}
  void run_command(std::string_view) override {}
  bool commit_typing() override {
    ++commits;
    return true;
  }
  // Notices: the English text or template told.
  using Notices::notify;
  void notify(i18n::Text text) override { notices.emplace_back(text.english()); }
  // Jobs
  folium_engine::jobs::Jobs& jobs() override { return jobs_; }
  // Dialogs
  void open(Dialog::Kind kind) override { dialog = kind; }
  void close() override { dialog.reset(); }
  bool is_open(Dialog::Kind kind) const override { return dialog == kind; }
  bool ask_and_read(const pickers::DialogRequest&, std::optional<DocId>, std::uint64_t,
                    ReadThen) override {
    return false;
  }
  bool ask_path(pickers::AskKind kind, const pickers::DialogRequest& request,
                std::function<void(std::string path)> then) override {
    if (kind != pickers::AskKind::SaveFile) return false;
    asked_name = request.file_name;
    answer = std::move(then);
    return true;
  }
  // Prefs
  const Preferences& preferences() const override { return prefs; }
  // Workspace
  void show_panel(RightPanel) override {}
  void select_tool(std::string_view) override {}
  void arm(const canvas::QuickTool&) override {}
  const canvas::QuickTool* armed() const override { return nullptr; }
  void choose_select() override {}

  services::Services all() { return {*this, *this, *this, *this, *this, *this}; }

  // Opens a document of `count` pages and shows it at `page`.
  void show(int count, std::uint64_t page) {
    auto id = session_.open("Report.pdf", std::nullopt,
                            folium_cos::bytes::make_buffer(letter_pages(count)), std::nullopt);
    ASSERT_TRUE(id.has_value());
    shown = *id;
    the_view.doc = *id;
    the_view.page = page;
  }

  folium_engine::Session session_;
  folium_engine::jobs::Jobs jobs_{1};
  Preferences prefs;
  std::optional<DocId> shown;
  canvas::DocView the_view;
  int commits = 0;
  std::vector<std::string> notices;
  std::optional<Dialog::Kind> dialog;
  std::optional<std::string> asked_name;
  std::function<void(std::string)> answer;
};

struct PrintFamilyAlone : ::testing::Test {
  FakeServices fake;
  services::Services services = fake.all();
  dialogs::DraftStore drafts;
  PrintFamily printing{services, drafts};
};

TEST_F(PrintFamilyAlone, ItsCommandOpensTheDialogOnTheActiveDocumentOnly) {
  ASSERT_FALSE(PrintFamily::entries().empty());
  EXPECT_FALSE(printing.run("print.nothing"));

  EXPECT_TRUE(printing.run("print.dialog"));
  EXPECT_FALSE(fake.dialog) << "no document, no dialog";

  fake.show(3, 2);
  fake.prefs.units = units::Unit::Millimetres;
  EXPECT_TRUE(printing.run("print.dialog"));
  EXPECT_EQ(fake.dialog, Dialog::Print);
  EXPECT_EQ(printing.draft().current_page, 2u);
  EXPECT_EQ(printing.draft().units, units::Unit::Millimetres);
  EXPECT_EQ(&printing.draft(), drafts.get<print_ui::PrintDraft>(Dialog::Print))
      << "the draft is the dialog's, kept in the dialogs' store";
}

TEST_F(PrintFamilyAlone, TheListingIsAJobALaterPollTakesIn) {
  folium_ui::testing::HeldJobs held(fake.jobs_);
  fake.show(1, 0);
  printing.set_source(std::make_shared<const print_ui::PrinterSource>(
      [] { return std::vector<loom_print::Printer>{{"Lab", false, {}}, {"Office", true, {}}}; }));
  printing.open();
  EXPECT_TRUE(printing.draft().printers_loading);
  printing.poll();
  EXPECT_TRUE(printing.draft().printers_loading) << "the poll does not wait for the job";
  held.run_all();
  printing.poll();
  EXPECT_FALSE(printing.draft().printers_loading);
  EXPECT_EQ(printing.draft().printers.size(), 2u);
  EXPECT_EQ(printing.draft().printer, "Office") << "the default printer is chosen";
}

TEST_F(PrintFamilyAlone, PrintingWithoutAPrinterSavesThePrintReadyCopyWhereTheUserSaid) {
  fake.show(2, 0);
  printing.open();
  ASSERT_FALSE(printing.draft().printer);
  ASSERT_TRUE(printing.print_now());
  EXPECT_EQ(fake.commits, 1) << "typing in a field goes in before the copy is made";
  ASSERT_TRUE(fake.answer);
  EXPECT_EQ(fake.asked_name, print_ui::print_file_name("Report.pdf"));

  const std::filesystem::path dir = ::testing::TempDir();
  const std::string path = (dir / "print-family-copy.pdf").string();
  fake.answer(path);
  ASSERT_FALSE(fake.notices.empty());
  EXPECT_EQ(fake.notices.back(), "Saved the print-ready PDF to {path}");
  std::ifstream in(path, std::ios::binary);
  const std::string saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_TRUE(saved.starts_with("%PDF-"));
  std::filesystem::remove(path);

  // A place that cannot be written is told, and nothing is left there.
  fake.answer((dir / "no-such-folder" / "copy.pdf").string());
  EXPECT_EQ(fake.notices.back(), "Could not save: {e}");
  EXPECT_FALSE(std::filesystem::exists(dir / "no-such-folder"));
}

}  // namespace
