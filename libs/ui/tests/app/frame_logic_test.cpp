// The per-frame logic without a window: the interface factor, worker results (update
// check, printers, print tasks, export progress), the dialog generation, queued commands,
// tab activity, the close request, the autosave clock and paths from later starts.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "folium/ui/app/family_entries.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/closing_flow.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/app/frame.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/ui_scale.hpp"
#include "folium/ui/updates/updates.hpp"
#include "folium/ui/documents/recovery_service.hpp"
#include "folium/ui/export/family.hpp"
#include "folium/ui/print/family.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/look/fonts.hpp"
#include "../held_jobs.hpp"
#include "loom/ui/gui/harness.hpp"
#include "folium/ui/chrome/family.hpp"
#include "folium/ui/documents/family.hpp"
#include "folium/ui/home/family.hpp"
#include "screen_names.hpp"

namespace {

using namespace screen_test_names;

// The harness stands in for the window and the clock is driven by hand: logic() draws at `now` and
// then moves it on, and a test that needs a later moment assigns `now` itself. Since members are
// destroyed in reverse order, the app goes before the harness it was run in.
struct Frames : ::testing::Test {
  Harness h;
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  double now = 1;
  // The notices below are read in English; every frame sets the app's language, and the
  // next suite must not inherit it.
  Frames() { app->prefs.language = "en"; }
  ~Frames() override { folium_ui::i18n::set_current(folium_ui::i18n::Lang::english()); }
  // Runs one frame of app->logic without app->ui, so nothing is drawn. The clock steps 16 ms after
  // the frame, which means that on return `now` is already the time of the next frame, not of the
  // one that just ran.
  void logic() {
    h.frame(now, [&](loom_ui::gui::Ui& ui) { app->logic(ui.ctx()); });
    now += 0.016;
  }
  // Opens d0.pdf, d1.pdf and so on from memory, with no path, and leaves the last one in front. A
  // failed ASSERT only returns from this helper; the calling test goes on, so an index into
  // app->tabs relies on the opening having worked.
  void open(int count) {
    for (int i = 0; i < count; ++i)
      ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("d" + std::to_string(i) + ".pdf", std::nullopt,
                                                     folium_testing::blank_pdf_bytes(), true));
  }
};

// Without a chosen percentage the zoom itself is the factor, but only from 0.5 to 3.0 with both
// ends included; 0.49, 3.5 and NaN fall back to 1. A chosen percentage wins over the zoom and is
// divided by the pixels per point: 1.25 / 2 = 0.625. A divisor that is NaN, zero or negative is
// ignored, which leaves 1.25.
TEST(FrameRules, InterfaceFactor) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Row {
    std::optional<float> percent;
    float zoom;
    float ppp;
    float want;
  };
  const Row rows[] = {
      {std::nullopt, 3.5f, 1, 1.0f},  {std::nullopt, 0.5f, 1, 0.5f}, {std::nullopt, 3.0f, 1, 3.0f},
      {std::nullopt, 0.49f, 1, 1.0f}, {std::nullopt, nan, 1, 1.0f},  {1.25f, 1, 2, 0.625f},
      {1.25f, 1, nan, 1.25f},         {1.25f, 1, 0, 1.25f},          {1.25f, 1, -2, 1.25f},
      {1.25f, 3.5f, 1, 1.25f},
  };
  // In a failure message -1 stands for a row without a percentage.
  for (const auto& r : rows)
    EXPECT_FLOAT_EQ(folium_ui::ui_scale::wanted_factor({r.percent}, r.zoom, r.ppp), r.want)
        << (r.percent ? *r.percent : -1) << " " << r.zoom << " " << r.ppp;
}

// The first printer flagged as default wins, so B is taken although C carries the flag too. With
// no flag at all the first in the list is used, and an empty list gives no printer.
TEST(FrameRules, ChosenPrinter) {
  const std::vector<loom_print::Printer> list{{"A", false, {}}, {"B", true, {}}, {"C", true, {}}};
  using folium_ui::print_ui::default_printer;
  EXPECT_EQ(default_printer(list), "B");
  EXPECT_EQ(default_printer({{"A", false, {}}}), "A");
  EXPECT_EQ(default_printer({}), std::nullopt);
}

// The same range rule seen through a whole frame: 3.5 is out of range and gives 1, while 2.0 is
// taken as it is. One frame is enough for a changed zoom to arrive.
TEST_F(Frames, TheZoomFactorReachesTheInterfaceSize) {
  chrome_of(*app).state().interface_zoom = 3.5f;
  logic();
  EXPECT_EQ(chrome_of(*app).state().ui_scale_sync, 1.0f);
  chrome_of(*app).state().interface_zoom = 2.0f;
  logic();
  EXPECT_EQ(chrome_of(*app).state().ui_scale_sync, 2.0f);
}

// An open channel without a result means the worker is still busy, so the state stays Checking.
// Once the sender is closed with nothing sent, no answer can come any more, and the next frame has
// to end the check with an error instead of waiting forever.
TEST_F(Frames, AnUpdateCheckWhoseWorkerDiedFinishesWithItsSentence) {
  auto channel = std::make_shared<folium_ui::updates::Channel>();
  update_check_of(*app).updates = folium_ui::updates::Checking{channel};
  logic();
  EXPECT_TRUE(std::holds_alternative<folium_ui::updates::Checking>(update_check_of(*app).updates));
  channel->close_sender();
  logic();
  const auto* done = std::get_if<folium_ui::updates::Done>(&update_check_of(*app).updates);
  ASSERT_NE(done, nullptr);
  ASSERT_FALSE(done->result);
  EXPECT_EQ(done->result.error().message(), "the update check stopped unexpectedly");
}

TEST_F(Frames, FinishedPrintTasksReportAndRunningOnesStay) {
  struct Row {
    std::optional<folium_ui::PrintResult> result;  // none: the job broke
    std::string notice;
  };
  // No sheet count is given for 0, the singular is used for 1 and the plural from there on. A
  // spooler error is shown in its own words, without the printer's name.
  const Row rows[] = {
      {folium_ui::PrintResult(0), "Sent to Office"},
      {folium_ui::PrintResult(1), "Sent to Office: 1 sheet spooled"},
      {folium_ui::PrintResult(7), "Sent to Office: 7 sheets spooled"},
      {folium_ui::PrintResult(std::unexpected(folium_print::PrintError::Spool{
           loom_print::Error(loom_print::Error::Kind::SpoolerSaid, "out of paper")})),
       "out of paper"},
      {std::nullopt, "the print job stopped unexpectedly"},
  };
  // Each row gets a new app, so a notice or task from the row before can't satisfy the checks. The
  // harness is shared, which is why its clock has to keep rising across the rows.
  for (const auto& row : rows) {
    auto a = FoliumApp::create();
    a->prefs.language = "en";
    folium_ui::testing::HeldJobs held(a->jobs);
    auto running = held.running<folium_ui::PrintResult>();
    auto done = row.result ? held.ended_with(*row.result)
                           : held.ended_without<folium_ui::PrintResult>();
    auto& tasks = folium_ui::printing_of(*a).tasks();
    // The unfinished job stands in front of the finished one, so the frame must pass over Lab,
    // report Office and remove just that entry.
    tasks.jobs = {{"Lab", std::move(running)}, {"Office", std::move(done)}};
    h.frame(now += 0.02, [&](loom_ui::gui::Ui& ui) { a->logic(ui.ctx()); });
    EXPECT_EQ(a->notice.text, row.notice);
    ASSERT_EQ(tasks.jobs.size(), 1u);
    EXPECT_EQ(tasks.jobs[0].printer, "Lab");
  }
}

TEST_F(Frames, APrinterListReplacesTheStoredOneAndAGoneWorkerKeepsIt) {
  using Printers = std::vector<loom_print::Printer>;
  folium_ui::testing::HeldJobs held(app->jobs);
  auto& draft = folium_ui::print_ui::draft_of(*app);
  auto& request = folium_ui::printing_of(*app).tasks().printer_list;
  draft.printers = {{"Old", true, {}}};
  draft.printers_loading = true;
  // The job is held back, so the first frame finds the request pending and must leave it valid.
  // Only after run_all can a frame take the list, clear the loading flag and select the default
  // printer, B.
  request = *app->jobs.submit("printers", [](const folium_engine::jobs::Token&) {
    return Printers{{"A", false, {}}, {"B", true, {}}};
  });
  logic();
  EXPECT_TRUE(request.valid());
  held.run_all();
  logic();
  EXPECT_FALSE(request.valid());
  EXPECT_FALSE(draft.printers_loading);
  EXPECT_EQ(draft.printer, "B");
  EXPECT_EQ(draft.printers.size(), 2u);

  // A job that ended without a result must not empty the list. The two printers from before stay,
  // and so does the user's own choice, even though "Mine" is not among them.
  request = held.ended_without<Printers>();
  draft.printer = "Mine";
  draft.printer_chosen = true;
  logic();
  EXPECT_EQ(draft.printers.size(), 2u);
  EXPECT_EQ(draft.printer, "Mine");
}

// The progress holds the items done, the total and an optional final message. A total of 1 shows
// no notice; 1 of 3 does. The test changes the shared slot between frames, as an export would
// while it runs.
TEST_F(Frames, ExportProgressShowsOnlyForSeveralItemsThenTheFinalMessage) {
  auto slot = std::make_shared<folium_ui::ExportSlot>();
  folium_ui::export_of(*app).progress() = slot;
  logic();  // an empty slot shows nothing
  EXPECT_FALSE(app->notice.text);
  slot->value = folium_ui::ExportProgress{0, 1, std::nullopt};
  logic();
  EXPECT_FALSE(app->notice.text);
  slot->value = folium_ui::ExportProgress{1, 3, std::nullopt};
  logic();
  EXPECT_EQ(app->notice.text, "Exporting\u2026 1 of 3");
  app->prefs.language = "pt-br";  // a notice with values speaks the user's language too
  logic();
  EXPECT_EQ(app->notice.text, "Exportando\u2026 1 de 3");
  app->prefs.language = "en";
  // The progress keeps showing without input.
  EXPECT_LE(h.ctx().repaint_deadline(), now + 0.2);
  // The final message takes the place of the count, and the same frame lets go of the slot, so the
  // finished export isn't reported again. The test's own pointer keeps the slot alive until then.
  slot->value->final_message = "Exported 3 pages to /tmp/x";
  logic();
  EXPECT_EQ(app->notice.text, "Exported 3 pages to /tmp/x");
  EXPECT_FALSE(folium_ui::export_of(*app).progress());
}

// The generation rises when the dialog differs from the one in the frame before. Repeating
// Properties/Description stays at 1, another page of the same dialog makes 2, and closing counts
// as a change too, giving 4. Starting with no dialog is no change.
TEST_F(Frames, TheDialogGenerationCountsChanges) {
  using folium_ui::Dialog;
  const std::pair<std::optional<Dialog>, std::uint64_t> steps[] = {
      {std::nullopt, 0},
      {Dialog::on_page("Properties", "Description"), 1},
      {Dialog::on_page("Properties", "Description"), 1},
      {Dialog::on_page("Properties", "Security"), 2},
      {Dialog{"About"}, 3},
      {std::nullopt, 4},
  };
  for (const auto& [dialog, generation] : steps) {
    app->dialog = dialog;
    logic();
    EXPECT_EQ(app->dialog_host.generation, generation);
  }
}

// A queued command carries the document it was meant for. With B in front, the command for A
// changes neither tab and is dropped instead of waiting for A to return. The one for B switches
// its continuous view off, which shows that the command does run when the documents match.
TEST_F(Frames, AQueuedCommandRunsOnlyForTheTabItWasMeantFor) {
  open(2);
  const auto a = app->tabs[0]->view.doc;
  const auto b = app->tabs[1]->view.doc;
  app->active_tab = 1;  // the user switched from A to B
  app->queued_commands = {{"view.continuous", a}};
  logic();
  EXPECT_TRUE(app->tabs[0]->view.continuous);
  EXPECT_TRUE(app->tabs[1]->view.continuous);
  EXPECT_TRUE(app->queued_commands.empty());
  app->queued_commands = {{"view.continuous", b}};
  logic();
  EXPECT_FALSE(app->tabs[1]->view.continuous);
  // An application command waits for no document tab.
  app->queued_commands = {{"view.palette", std::nullopt}};
  logic();
  EXPECT_FALSE(chrome_of(*app).state().palette_open);
  app->active_tab.reset();
  app->queued_commands = {{"view.palette", std::nullopt}};
  logic();
  EXPECT_TRUE(chrome_of(*app).state().palette_open);
}

TEST_F(Frames, OnlyTheTabInFrontStaysActiveAndKeepsItsAutoScroll) {
  open(2);
  // Both views start out scrolling, so it is the frame that stops the one behind. The second tab
  // is in front because open() focuses the last document.
  for (auto& v : views_of(app->tabs)) v.autoscrolling = true;
  logic();
  EXPECT_TRUE(app->tabs[0]->view.inactive);
  EXPECT_FALSE(app->tabs[0]->view.autoscrolling);
  EXPECT_FALSE(app->tabs[1]->view.inactive);
  EXPECT_TRUE(app->tabs[1]->view.autoscrolling);
  chrome_of(*app).state().palette_open = true;  // something modal
  logic();
  EXPECT_TRUE(app->tabs[1]->view.inactive);
  EXPECT_FALSE(app->tabs[1]->view.autoscrolling);
}

// The blank documents have no changes, so there is nothing to ask about. The frame that sees the
// request also clears it; otherwise the third frame would call close_window again.
TEST_F(Frames, ACloseRequestWithoutUnsavedWorkClosesInThatFrame) {
  open(2);
  int closed = 0;
  closing_of(*app).close_window = [&] { ++closed; };
  logic();
  EXPECT_EQ(closed, 0);
  closing_of(*app).close_requested = true;
  logic();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(closing_of(*app).pending_close);
  EXPECT_FALSE(closing_of(*app).close_requested);
  logic();
  EXPECT_EQ(closed, 1);
}

TEST_F(Frames, AutosaveRunsOnTheInputClockEverySixtySeconds) {
  // A store in a folder that is never created: no document, so nothing is written.
  document_files_of(*app).recovery().store = folium_ui::recovery::RecoveryStore("/nonexistent-recovery");
  // Each pair is the frame's time and the autosave time expected after it, counted from 0. At
  // 119.0 only 59 seconds have passed since 60.0, so nothing runs. At 125.5 the stamp becomes
  // 125.5 and not 120, so the next interval starts from the actual run.
  const std::pair<double, double> steps[] = {
      {59.9, 0}, {60.0, 60.0}, {119.0, 60.0}, {125.5, 125.5}};
  for (const auto& [at, last] : steps) {
    h.frame(at, [&](loom_ui::gui::Ui& ui) { app->logic(ui.ctx()); });
    EXPECT_DOUBLE_EQ(document_files_of(*app).recovery().last_autosave_at, last) << at;
  }
}

TEST_F(Frames, AnIdleWindowWakesForTheCopyOfItsLastChange) {
  open(1);
  document_files_of(*app).recovery().store = folium_ui::recovery::RecoveryStore("/nonexistent-recovery");
  auto* doc = app->session.get_mut(app->tabs[0]->view.doc);
  for (int i = 0; i < 3; ++i) logic();
  // An edit is imitated by hand: the document is marked as modified and its generation moves on,
  // so that it no longer matches the last autosaved one.
  doc->modified = true;
  ++doc->generation;
  // The last autosave time is still 0, so the copy is due at 60. A frame at 20 must ask for a
  // repaint at exactly that moment, or an idle window would sleep past it.
  now = 20;
  logic();
  // The window has nothing else to draw: the next frame is the copy's.
  EXPECT_DOUBLE_EQ(h.ctx().repaint_deadline(), 60.0);
  now = 60;
  logic();
  EXPECT_DOUBLE_EQ(document_files_of(*app).recovery().last_autosave_at, 60.0);
  EXPECT_EQ(doc->autosaved_generation, doc->generation);
}

TEST_F(Frames, PathsFromLaterStartsOpenInOrder) {
  folium_testing::TempDir dir;
  const auto bytes = folium_testing::blank_pdf_bytes();
  const std::string text(bytes.begin(), bytes.end());
  folium_testing::write_file(dir / "a.pdf", text);
  folium_testing::write_file(dir / "b.pdf", text);
  int calls = 0;
  // The inbox gives one list of arguments for each later start, here two starts with one path
  // each. It is asked once per frame, hence two calls after two frames. As b.pdf opens last, it
  // leads the recent files and gives the title.
  app->shell.instance_inbox = [&] {
    ++calls;
    return calls == 1 ? std::vector<std::vector<std::string>>{{(dir / "a.pdf").string()},
                                                              {(dir / "b.pdf").string()}}
                      : std::vector<std::vector<std::string>>{};
  };
  logic();
  logic();
  EXPECT_EQ(calls, 2);
  ASSERT_EQ(app->tabs.size(), 2u);
  EXPECT_EQ(home_of(*app).recent().front().name, "b.pdf");
  EXPECT_EQ(app->window_title(), "b.pdf \u2014 Quire");
}

TEST_F(Frames, AFaultWhileOpeningAHandedOverPathIsReportedAndTheNextOneOpens) {
  folium_testing::TempDir dir;
  const auto bytes = folium_testing::blank_pdf_bytes();
  folium_testing::write_file(dir / "a.pdf", std::string(bytes.begin(), bytes.end()));
  // The seam throws for r.xml, which is why that file needn't exist. The exception must be caught
  // per path: its text ends up in the notice, and a.pdf from the same start still opens in the
  // same frame.
  app->seams.open_xml_path = [](const std::string&) { throw std::runtime_error("boom"); };
  app->shell.instance_inbox = [&, calls = 0]() mutable {
    return ++calls == 1 ? std::vector<std::vector<std::string>>{{(dir / "r.xml").string(),
                                                                 (dir / "a.pdf").string()}}
                        : std::vector<std::vector<std::string>>{};
  };
  logic();
  EXPECT_EQ(app->notice.text, "That didn't work: an internal error stopped it (boom).");
  EXPECT_EQ(app->tabs.size(), 1u);
}

// Seven frames send four titles, because a title goes out only when it differs from the last one.
// The title needs app->ui as well as the logic, so this test draws full frames instead of using
// logic().
TEST_F(Frames, TheTitleFollowsTheActiveTabAndTheViewsStartEachFrameEmpty) {
  std::vector<std::string> titles;
  const auto draw = [&] {
    folium_ui::theme::prepare_fonts(h.ctx(), 1.0f);
    h.frame(now, [&](loom_ui::gui::Ui& ui) {
      app->shell.set_window_title = [&](const std::string& t) { titles.push_back(t); };
      app->logic(ui.ctx());
      app->ui(ui.ctx());
    });
    now += 0.016;
  };
  draw();
  EXPECT_TRUE(titles.empty());  // the first frame draws nothing
  draw();
  draw();
  EXPECT_EQ(titles, (std::vector<std::string>{"Quire"}));
  open(1);
  // Page 0 is put into both lists by hand, so finding them empty afterwards shows that the frame
  // cleared what was left from before.
  app->tabs[0]->view.render.drawn_pages = {0};
  app->tabs[0]->view.render.pages_wanted = {0};
  draw();
  EXPECT_EQ(titles.back(), "d0.pdf — Quire");
  EXPECT_TRUE(app->tabs[0]->view.render.drawn_pages.empty());
  EXPECT_TRUE(app->tabs[0]->view.render.pages_wanted.empty());
  ASSERT_TRUE(app->execute("page.combine"));
  draw();
  EXPECT_EQ(titles.back(), std::string(folium_ui::i18n::t("Combine files")) + " — Quire");
  // With the combine tab no longer showing, the title falls back to the plain name and not to
  // d0.pdf.
  combine_of(*app).tab.showing = false;
  draw();
  EXPECT_EQ(titles.back(), "Quire");
  EXPECT_EQ(titles.size(), 4u);
}

TEST(DisplayNames, BytesThatAreNotUtf8BecomeReplacementCharacters) {
  // An invalid byte becomes one U+FFFD (ef bf bd) of its own: two for the overlong form, three for
  // the surrogate, four for the value above U+10FFFF. A sequence that is merely cut short gives a
  // single one for all its bytes, so e2 82 becomes one. The literals with "b" are split because a
  // hex escape would otherwise swallow the b as another digit.
  const std::pair<std::string_view, std::string_view> rows[] = {
      {"plain.pdf", "plain.pdf"},
      {"caf\xc3\xa9.pdf", "caf\xc3\xa9.pdf"},
      {"a\xff"
       "b",
       "a\xef\xbf\xbd"
       "b"},
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                  // overlong
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // surrogate
      {"x\xe2\x82", "x\xef\xbf\xbd"},                            // cut short
      {"\xf0\x9f\x93\x84", "\xf0\x9f\x93\x84"},
      {"\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
  };
  for (const auto& [in, want] : rows) EXPECT_EQ(folium_ui::files::valid_utf8(in), want) << in;
  EXPECT_EQ(folium_ui::files::display_name("/tmp/r\xe9sum\xe9.pdf", "x"),
            "r\xef\xbf\xbdsum\xef\xbf\xbd.pdf");
}

// Only the displayed name is cleaned. The recent entry keeps the path's raw bytes, since a path
// with replacement characters would name a different file. The test needs a file system that
// accepts such bytes in names, as Linux ones usually do.
TEST_F(Frames, AFileNameThatIsNotUtf8OpensUnderACleanName) {
  folium_testing::TempDir dir;
  const auto bytes = folium_testing::blank_pdf_bytes();
  const std::string path = (dir / "r\xe9sum\xe9.pdf").string();
  folium_testing::write_file(path, std::string(bytes.begin(), bytes.end()));
  opener_of(*app).open_path(path);
  ASSERT_EQ(app->tabs.size(), 1u);
  EXPECT_EQ(app->window_title(), "r\xef\xbf\xbdsum\xef\xbf\xbd.pdf \u2014 Quire");
  EXPECT_EQ(home_of(*app).recent().front().path, path);
}

}  // namespace
