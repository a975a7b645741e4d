// Running commands: the lookup, the enablement messages, the actions of the file, view
// and window commands, the fault guard, and running by id with modes and tools.

#include <gtest/gtest.h>

#include <atomic>

#include <set>
#include <stdexcept>

#include "../documents/scripted_pickers.hpp"
#include "folium/engine/catalog.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/app/families.hpp"
#include "folium/ui/app/modes.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/pickers.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/quick_tool.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/panels/panels.hpp"
#include "folium/ui/canvas/tools.hpp"
#include "folium/ui/chrome/family.hpp"
#include "folium/ui/home/family.hpp"
#include "folium/ui/updates/updates.hpp"

namespace {

using folium_ui::FoliumApp;
using Kind = folium_engine::commands::Enablement::Kind;

std::unique_ptr<FoliumApp> with_document(int pages = 2) {
  auto app = FoliumApp::create();
  // EXPECT is used because gtest's fatal ASSERT macros need a function returning void. After a
  // failed open the caller still gets an app, but one without the document tab.
  EXPECT_TRUE(opener_of(*app).open_bytes_with_focus("doc.pdf", std::nullopt,
                                                 folium_testing::blank_pdf_bytes(pages), true));
  return app;
}

TEST(Execute, EveryIdReachesExactlyOneArm) {
  const auto app = FoliumApp::create();
  const folium_ui::CommandRegistry& registry = folium_ui::command_registry(*app);
  std::set<std::string_view> ids;
  for (const auto& spec : folium_ui::commands::table()) {
    ids.insert(spec.id);
    // Comparing two bools for inequality is an exclusive or: an id with both an action and a
    // not-built mark fails, and so does an id with neither.
    EXPECT_NE(registry.has_action(spec.id), registry.is_not_built(spec.id)) << spec.id;
  }
  // Counted through a set, so an id listed twice in the table would lower the number. Adding or
  // removing a command means changing this count.
  EXPECT_EQ(ids.size(), 188u);
  // The update check and the space audit are reached from the window.
  EXPECT_TRUE(registry.has_action("help.check_updates"));
  EXPECT_TRUE(registry.has_action("optimize.audit"));
}

// "Check for updates…" sits in the Help menu, opens the update dialog and starts the check
// on the jobs service; the "Audit space usage" tool measures the document and shows the table.
TEST(Execute, TheUpdateCheckAndTheSpaceAuditAreReachedFromTheWindow) {
  const auto app = with_document(2);
  const auto* spec = folium_ui::commands::command("help.check_updates");
  ASSERT_NE(spec, nullptr);
  EXPECT_EQ(spec->menu, std::optional<std::string_view>("Help"));
  // Atomic because the check is run by the jobs service and may call the source from another
  // thread.
  std::atomic<int> calls = 0;
  // Replacing the source before the command runs keeps the check away from the real one; it
  // answers with a fixed release instead.
  folium_ui::update_check_of(*app).update_source = std::make_shared<const folium_ui::updates::Source>(
      [&]() -> folium_ui::updates::CheckResult {
        ++calls;
        return folium_ui::updates::Release{"v1.0.0", "page"};
      });
  ASSERT_TRUE(app->execute("help.check_updates"));
  EXPECT_TRUE(folium_ui::update_check_of(*app).show_updates);
  // The test does not wait for the job, so it accepts any state but Idle: the check may still be
  // running or already have its answer.
  EXPECT_FALSE(std::holds_alternative<folium_ui::updates::Idle>(folium_ui::update_check_of(*app).updates));
  ASSERT_TRUE(app->execute("optimize.audit"));
  ASSERT_TRUE(app->dialog);
  EXPECT_EQ(app->dialog->kind, folium_ui::DialogId{"AuditSpace"});
}

// The families register exactly the table's ids: each once, none the table lacks.
TEST(CommandRegistry, TheFamiliesRegisterEveryTableIdOnce) {
  const auto app = FoliumApp::create();
  const folium_ui::CommandRegistry& registry = folium_ui::command_registry(*app);
  // A repeated id is recorded rather than thrown, so an empty list here is what proves that no two
  // families claim the same id.
  EXPECT_EQ(registry.duplicates(), std::vector<std::string>{});
  std::set<std::string_view> ids;
  for (const auto& spec : folium_ui::commands::table()) {
    ids.insert(spec.id);
    EXPECT_TRUE(registry.has_action(spec.id) || registry.is_not_built(spec.id)) << spec.id;
  }
  // The loop has found each table id in the registry. Equal sizes then leave no room for a
  // registered id that the table lacks.
  EXPECT_EQ(registry.size(), ids.size());
}

TEST(CommandRegistry, ASecondRegistrationOfAnIdIsCaughtAndTheFirstStays) {
  folium_ui::CommandRegistry registry;
  int ran = 0;
  // Actions and not-built marks share one set of ids, and the first entry wins whichever kind it
  // is. Of the five calls here, the second, fourth and fifth repeat an id.
  registry.add("a.first", [&ran](folium_ui::canvas::DocView*) { ++ran; });
  registry.not_built("a.first");
  registry.not_built("a.second");
  registry.add("a.second", [](folium_ui::canvas::DocView*) {});
  registry.add("a.first", [](folium_ui::canvas::DocView*) {});
  // Repeats are listed in the order they were made, one entry per repeat, which is why "a.first"
  // appears twice.
  EXPECT_EQ(registry.duplicates(), (std::vector<std::string>{"a.first", "a.second", "a.first"}));
  EXPECT_EQ(registry.size(), 2u);
  EXPECT_TRUE(registry.is_not_built("a.second"));
  EXPECT_FALSE(registry.has_action("a.second"));
  ASSERT_TRUE(registry.has_action("a.first"));
  (*registry.action("a.first"))(nullptr);
  // Only the first action counts its runs, so 1 shows that neither the not-built mark nor the
  // later empty action replaced it.
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(registry.has_action("a.unknown"));
  EXPECT_FALSE(registry.is_not_built("a.unknown"));
}

// Every tool of the quick bar is chosen by its command's own action, so none is registered
// as not built; running one chooses it as pressing its button does.
TEST(CommandRegistry, EveryQuickBarToolIsChosenByItsOwnAction) {
  using folium_ui::canvas::CommentTool;
  using folium_ui::canvas::FillTool;
  auto app = with_document();
  const folium_ui::CommandRegistry& registry = folium_ui::command_registry(*app);
  // The loop walks the enum's numeric values from 0 to Eraser. It relies on Eraser being the last
  // value and on there being no gaps; a tool added after it would go unchecked.
  for (auto t = std::uint8_t{0}; t <= static_cast<std::uint8_t>(CommentTool::Eraser); ++t) {
    const auto id = folium_ui::canvas::tool_info(static_cast<CommentTool>(t)).command;
    EXPECT_TRUE(registry.has_action(id)) << id;
  }
  // The same holds here: Initials has to stay the last fill tool for the loop to reach them all.
  for (auto t = std::uint8_t{0}; t <= static_cast<std::uint8_t>(FillTool::Initials); ++t) {
    const auto id = folium_ui::canvas::tool_info(static_cast<FillTool>(t)).command;
    EXPECT_TRUE(registry.has_action(id)) << id;
  }
  for (const auto& [id, tool] : {std::pair{"comment.square", CommentTool::Square},
                                 std::pair{"comment.highlight", CommentTool::Highlight},
                                 std::pair{"comment.eraser", CommentTool::Eraser}}) {
    SCOPED_TRACE(id);
    app->notice.text.reset();
    EXPECT_TRUE(app->execute(id));
    EXPECT_EQ(tools_of(*app).quick_tool, folium_ui::canvas::QuickTool::of(tool));
    // The prefix "comment." is 8 characters long, so "comment.square" leaves "square", the name
    // under which the tool is stored.
    EXPECT_EQ(tools_of(*app).comment_tool, std::string(id).substr(8));
    EXPECT_EQ(app->notice.text, std::nullopt);
  }
  EXPECT_TRUE(app->execute("sign.fill.check"));
  EXPECT_EQ(tools_of(*app).quick_tool, folium_ui::canvas::QuickTool::of(FillTool::Check));
  // The loop above left the eraser as the comment tool. Choosing a fill tool must clear it, so
  // that the two kinds are not active together.
  EXPECT_EQ(tools_of(*app).comment_tool, std::nullopt);
}

TEST(Execute, OnTheHomeTabOnlyTheAlwaysCommandsRun) {
  std::size_t ran = 0;
  for (const auto& spec : folium_ui::commands::table()) {
    // A new app for each command, since a command that runs may open a tab or leave a notice that
    // would change the next answer.
    auto app = FoliumApp::create();
    const bool result = app->execute(spec.id);
    if (spec.enablement.kind == Kind::Always) {
      EXPECT_TRUE(result) << spec.id;
      ++ran;
      continue;
    }
    EXPECT_FALSE(result) << spec.id;
    // Undo and revert share one message because both need something to undo. Redo has its own, and
    // the remaining refused commands all ask for a document.
    const std::string expected = spec.id == "edit.undo" || spec.id == "file.revert"
                                     ? "Nothing to undo"
                                 : spec.id == "edit.redo" ? "Nothing to redo"
                                                          : "Open a document first";
    EXPECT_EQ(app->notice.text, expected) << spec.id;
  }
  // Guards against a command slipping into or out of the Always kind, which the loop alone would
  // accept.
  EXPECT_EQ(ran, 30u);
}

TEST(Execute, RefusalsOnADocumentTabNameTheirReason) {
  const std::pair<std::string_view, std::string> rows[] = {
      {"view.layout.cover", "Switch to two-page view first to show the cover page"},
      {"edit.undo", "Nothing to undo"},
      {"edit.redo", "Nothing to redo"},
  };
  for (const auto& [id, message] : rows) {
    auto app = with_document();
    EXPECT_FALSE(app->execute(id)) << id;
    EXPECT_EQ(app->notice.text, message) << id;
  }
  // One command of each document kind, on a plain one-page document.
  const std::vector<std::pair<Kind, std::string>> kinds{
      {Kind::Fill, "This document has no form fields you can fill in"},
      {Kind::ModifyComments, "This document has no comments to flatten"},
      {Kind::ModifyFields, "This document has no form fields to flatten"},
      {Kind::Redactions, "There are no redaction marks (mark text, areas or pages first)"},
      {Kind::Encrypted, "This document isn't password-protected"},
      {Kind::Restricted, "This document has no restrictions to lift"},
  };
  // The first table entry of each kind stands for the whole kind. The ASSERT below stops the test
  // before `spec` is dereferenced if a kind has no command left.
  for (const auto& [kind, message] : kinds) {
    const auto spec =
        std::find_if(folium_ui::commands::table().begin(), folium_ui::commands::table().end(),
                     [&](const auto& s) { return s.enablement.kind == kind; });
    ASSERT_NE(spec, folium_ui::commands::table().end());
    auto app = with_document(1);
    EXPECT_FALSE(app->execute(spec->id)) << spec->id;
    EXPECT_EQ(app->notice.text, message) << spec->id;
  }
  for (const auto& spec : folium_ui::commands::table()) {
    // The middle of this message differs from one kind of mark to another, so every Mark command
    // is run and just the fixed start and end are compared.
    if (spec.enablement.kind != Kind::Mark) continue;
    auto app = with_document(1);
    EXPECT_FALSE(app->execute(spec.id));
    ASSERT_TRUE(app->notice.text);
    EXPECT_TRUE(app->notice.text->starts_with("This document has no ")) << *app->notice.text;
    EXPECT_TRUE(app->notice.text->ends_with(" to change"));
  }
}

TEST(Execute, FileAndViewActions) {
  auto app = FoliumApp::create();
  // Ids are matched exactly: a trailing space or a capital letter makes them unknown. An unknown
  // id returns false and sets no notice.
  EXPECT_FALSE(app->execute("file.open "));
  EXPECT_FALSE(app->execute("File.open"));
  EXPECT_FALSE(app->notice.text);
  EXPECT_TRUE(app->execute("file.open_recent"));
  EXPECT_EQ(app->notice.text, "No recent files");
  // No dialog can be shown here: the broker's worker answers that it failed.
  file_dialogs_of(*app).pickers.show = [](folium_ui::pickers::AskKind,
                                       const folium_ui::FileDialogRequest&) {
    return folium_ui::pickers::DialogAnswer{folium_ui::pickers::DialogAnswer::State::Failed, {}};
  };
  file_dialogs_of(*app).pickers.start = scripted_pickers::in_place();
  EXPECT_TRUE(app->execute("file.open"));
  // No frame runs in this test, so the picker's answer has to be collected by hand before the
  // notice can be read.
  file_dialogs_of(*app).take_file_dialog_results();
  EXPECT_EQ(app->notice.text, "Couldn't show the file picker. Please try again.");
  // A failed picker does not withdraw the request for a document.
  EXPECT_TRUE(app->document_requested);
  const auto tabs = app->tabs.size();
  EXPECT_TRUE(app->execute("create.blank"));
  EXPECT_EQ(app->tabs.size(), tabs + 1);
  EXPECT_TRUE(app->execute("print.dialog"));
  EXPECT_EQ(app->dialog, folium_ui::Dialog{folium_ui::DialogId{"Print"}});
  EXPECT_NE(app->notice.text, "`print.dialog` is not built yet");
  app->dialog.reset();

  // "view.theme" flips between light and dark, never to following the system.
  app->prefs.theme = folium_ui::Theme::System;
  // Three runs cover the step away from System and then a flip in each direction, so a cycle of
  // three themes would be caught.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(app->execute("view.theme"));
    EXPECT_NE(app->prefs.theme, folium_ui::Theme::System);
  }

  app = with_document();
  // Bound after `app` is replaced, because the assignment destroys the earlier app together with
  // its tabs.
  auto& view = app->tabs[0]->view;
  EXPECT_TRUE(app->execute("view.layout.two_up"));
  EXPECT_EQ(view.layout, folium_ui::canvas::PageLayout::TwoUp);
  EXPECT_EQ(view.scrolling.scroll_target, std::optional<std::uint64_t>(0));
  // Cleared by hand so that the second run can show its own effect: choosing the layout already in
  // use asks for no scrolling.
  view.scrolling.scroll_target.reset();
  EXPECT_TRUE(app->execute("view.layout.two_up"));
  EXPECT_FALSE(view.scrolling.scroll_target);
  // This works because two-page view is on by now. In single-page view the same command is
  // refused, as the refusal test shows.
  EXPECT_TRUE(app->execute("view.layout.cover"));
  EXPECT_TRUE(view.first_page_alone);
  // One command sets three things at once: single layout, no continuous scrolling and page fit.
  // Here it also has to undo the two-page view chosen above.
  EXPECT_TRUE(app->execute("view.fit_one_page"));
  EXPECT_EQ(view.layout, folium_ui::canvas::PageLayout::Single);
  EXPECT_FALSE(view.continuous);
  EXPECT_EQ(view.fit, folium_ui::canvas::Fit::Page);
  EXPECT_TRUE(app->execute("file.properties"));
  EXPECT_EQ(app->dialog->text(), "Properties(Description)");
  EXPECT_TRUE(app->execute("edit.advanced_search"));
  EXPECT_TRUE(view.find && view.find->in_panel && view.find->focus);
  EXPECT_EQ(dock_of(*app).state().right,
            std::optional(folium_ui::RightPanel(folium_ui::RightPanel::Search)));
  EXPECT_TRUE(app->execute("view.full_screen"));
  EXPECT_TRUE(chrome_of(*app).state().full_screen);
}

// Pages of the given sizes (points), each page its own MediaBox.
std::unique_ptr<FoliumApp> with_sizes(const std::vector<std::pair<int, int>>& sizes) {
  // The second entry is a placeholder for the page tree, which can be written only when the page
  // references are known. It must exist already so that the pages are numbered from 3.
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  for (const auto& [w, h] : sizes) {
    // An object's number is its index plus 1, so size() + 1 is the number of the page about to be
    // added: with two entries present the first page becomes "3 0 R".
    kids += std::to_string(objects.size() + 1) + " 0 R ";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(w) + " " +
                      std::to_string(h) + "] >>");
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(sizes.size()) + " >>";
  auto app = FoliumApp::create();
  EXPECT_TRUE(opener_of(*app).open_bytes_with_focus(
      "sizes.pdf", std::nullopt, folium_testing::bytes_of(folium_testing::write_pdf(objects)),
      true));
  return app;
}

const folium_engine::Document& document_of(const FoliumApp& app) {
  // Looked up again on each call. Callers need an open document in the first tab, since neither
  // step is checked.
  return *app.session.get(app.tabs[0]->view.doc);
}

std::vector<int> rotations(const FoliumApp& app) {
  std::vector<int> out;
  for (const auto& page : document_of(app).info.pages) out.push_back(page.rotation);
  return out;
}

TEST(PageCommands, RotateTurnsTheSelectionElseTheCurrentPageInOneStep) {
  struct Row {
    std::string_view id;
    std::vector<std::uint64_t> selected;
    std::uint64_t current;
    std::vector<int> turned;
  };
  const Row rows[] = {
      {"page.rotate", {5, 2}, 0, {0, 0, 90, 0, 0, 90}},
      {"page.rotate", {}, 3, {0, 0, 0, 90, 0, 0}},
      {"page.rotate_ccw", {1}, 4, {0, 270, 0, 0, 0, 0}},
  };
  // The first row selects {5, 2} out of order with page 0 current: pages 2 and 5 turn and page 0
  // does not. In the third, a turn to the left from 0 is stored as 270, not -90.
  for (const Row& row : rows) {
    auto app = with_document(6);
    app->tabs[0]->view.selected_pages = row.selected;
    app->tabs[0]->view.page = row.current;
    EXPECT_TRUE(app->execute(row.id)) << row.id;
    // The streamed text is evaluated only when the check fails, and then the notice is set, so the
    // dereference is sound.
    EXPECT_FALSE(app->notice.text) << *app->notice.text;
    EXPECT_EQ(rotations(*app), row.turned) << row.id;
    // Turning two selected pages must still be a single undo step.
    EXPECT_EQ(document_of(*app).editor->undo.size(), 1u) << row.id;
  }
}

TEST(PageCommands, BlankPageGoesAfterTheLastListedPageWithItsSize) {
  auto app = with_sizes({{612, 792}, {300, 400}, {612, 792}, {420, 595}, {612, 792}});
  // The last selected page is index 3, sized 420 by 595, so the blank page lands at index 4 with
  // that size. Its neighbours differ in size, which shows which page was copied.
  app->tabs[0]->view.selected_pages = {0, 3};
  EXPECT_TRUE(app->execute("page.insert_blank"));
  const auto& pages = document_of(*app).info.pages;
  ASSERT_EQ(pages.size(), 6u);
  EXPECT_EQ(pages[4].size, (std::array<float, 2>{420, 595}));
  EXPECT_EQ(app->tabs[0]->view.page_count, 6u);
  EXPECT_EQ(app->tabs[0]->view.selected_pages, std::vector<std::uint64_t>{4});
  // Without a selection the current page is the one copied and followed.
  app->tabs[0]->view.selected_pages.clear();
  // Page 1 is 300 by 400, so the new page is expected at index 2 with the same size.
  app->tabs[0]->view.page = 1;
  EXPECT_TRUE(app->execute("page.insert_blank"));
  ASSERT_EQ(document_of(*app).info.pages.size(), 7u);
  EXPECT_EQ(document_of(*app).info.pages[2].size, (std::array<float, 2>{300, 400}));
}

// A new bookmark taking the rename over while a name is being typed keeps the typed name
// (trimmed), as a click elsewhere would; the new bookmark is then the one being renamed.
TEST(PageCommands, ANameBeingTypedIsKeptWhenANewBookmarkTakesTheRenameOver) {
  auto app = with_document(3);
  app->tabs[0]->view.page = 1;
  EXPECT_TRUE(app->execute("bookmark.add"));
  ASSERT_TRUE(inspector_of(*app).renaming);
  inspector_of(*app).renaming->text = "  Chapter one ";
  // Adding the second bookmark ends the open rename of the first, which stores the typed text
  // without its outer blanks: "  Chapter one " becomes "Chapter one".
  EXPECT_TRUE(app->execute("bookmark.add"));
  // Nothing typed but blanks: the second bookmark keeps its name.
  ASSERT_TRUE(inspector_of(*app).renaming);
  inspector_of(*app).renaming->text = "   ";
  EXPECT_TRUE(app->execute("bookmark.add"));
  const auto& outline = document_of(*app).info.outline;
  ASSERT_EQ(outline.size(), 3u);
  EXPECT_EQ(outline[0].title, "Chapter one");
  EXPECT_EQ(outline[1].title, "Untitled");
  EXPECT_EQ(outline[2].title, "Untitled");
  // The path {2} is the third top-level bookmark, so the rename has moved on to the newest one and
  // starts from its default title.
  EXPECT_EQ(inspector_of(*app).renaming, (folium_ui::panels::Renaming{{2}, "Untitled"}));
}

TEST(PageCommands, DeleteOrganizeAndBookmarksRunInsteadOfWaiting) {
  auto app = with_document(3);
  for (std::string_view id : {"page.organize", "bookmark.add", "bookmark.from_structure",
                              "page.rotate", "page.rotate_ccw", "page.delete",
                              "page.insert_blank", "page.duplicate", "edit.undo", "edit.redo"})
    EXPECT_FALSE(folium_ui::command_registry(*app).is_not_built(id)) << id;
  app->tabs[0]->view.page = 1;
  EXPECT_TRUE(app->execute("page.delete"));
  EXPECT_EQ(document_of(*app).info.pages.size(), 2u);
  EXPECT_EQ(app->tabs[0]->view.page_count, 2u);
  // Every page selected: the session refuses and says why.
  app->tabs[0]->view.selected_pages = {0, 1};
  // The command returns true although no page goes: true means that it was allowed to run, while
  // the refused edit is reported through the notice.
  EXPECT_TRUE(app->execute("page.delete"));
  EXPECT_EQ(app->notice.text, "Delete pages failed: a document must keep at least one page");
  EXPECT_EQ(document_of(*app).info.pages.size(), 2u);

  // The copies of the selection come after its last page.
  app->notice.text.reset();
  // Selected in reverse order on purpose. Two copies are added to the two remaining pages, and the
  // view's own page count has to follow to 4.
  app->tabs[0]->view.selected_pages = {1, 0};
  EXPECT_TRUE(app->execute("page.duplicate"));
  EXPECT_FALSE(app->notice.text);
  EXPECT_EQ(document_of(*app).info.pages.size(), 4u);
  EXPECT_EQ(app->tabs[0]->view.page_count, 4u);

  EXPECT_TRUE(app->execute("page.organize"));
  EXPECT_TRUE(app->tabs[0]->view.organize_grid);
  // The second run closes the grid again, so the command is a toggle.
  EXPECT_TRUE(app->execute("page.organize"));
  EXPECT_FALSE(app->tabs[0]->view.organize_grid);

  app->notice.text.reset();
  app->tabs[0]->view.page = 1;
  EXPECT_TRUE(app->execute("bookmark.add"));
  EXPECT_FALSE(app->notice.text);
  const auto& outline = document_of(*app).info.outline;
  ASSERT_EQ(outline.size(), 1u);
  EXPECT_EQ(outline[0].title, "Untitled");
  // The bookmark points at the view's current page, set to index 1 just above.
  EXPECT_EQ(outline[0].page, std::optional<std::size_t>(1));
  EXPECT_EQ(inspector_of(*app).renaming, (folium_ui::panels::Renaming{{0}, "Untitled"}));
  EXPECT_EQ(dock_of(*app).state().right,
            std::optional(folium_ui::RightPanel(folium_ui::RightPanel::Bookmarks)));
  // Without tagged headings the Bookmarks tab is still shown, the refusal names the edit
  // and nothing changes.
  app->choose_right_panel(folium_ui::RightPanel::Pages);
  // The Pages panel was chosen first, so finding Bookmarks on the right afterwards shows that the
  // command switches panels even when its edit is refused.
  EXPECT_TRUE(app->execute("bookmark.from_structure"));
  EXPECT_EQ(app->notice.text,
            "New bookmarks from structure failed: this document has no tagged headings to make "
            "bookmarks from");
  EXPECT_EQ(dock_of(*app).state().right,
            std::optional(folium_ui::RightPanel(folium_ui::RightPanel::Bookmarks)));
  EXPECT_EQ(document_of(*app).info.outline.size(), 1u);
}

TEST(Execute, AFaultInAnActionIsReportedOnceAndTheNextCommandRuns) {
  auto app = FoliumApp::create();
  // The list needs an entry, or the command would stop at "No recent files". The .xml name sends
  // it through the replaceable `open_xml_path`, where the test can throw.
  home_of(*app).recent().push_back({"r.xml", "/tmp/r.xml", 1, 1});
  app->seams.open_xml_path = [](const std::string&) { throw std::runtime_error("boom"); };
  // A fault still counts as a run command: execute catches the exception, reports it and returns
  // true.
  EXPECT_TRUE(app->execute("file.open_recent"));
  EXPECT_EQ(app->notice.text,
            "That didn't work: an internal error stopped it (boom). Your documents are unchanged.");
  // An int is not a std::exception and carries no message, so this covers the catch-all path,
  // which reports "unknown error".
  app->seams.open_xml_path = [](const std::string&) { throw 7; };
  EXPECT_TRUE(app->execute("file.open_recent"));
  EXPECT_EQ(app->notice.text,
            "That didn't work: an internal error stopped it (unknown error). "
            "Your documents are unchanged.");
  // Shows that the guard leaves the app usable: the next command runs normally and empties the
  // list.
  EXPECT_TRUE(app->execute("file.clear_recent"));
  EXPECT_TRUE(home_of(*app).recent().empty());
}

TEST(RunCommand, IdsOutsideTheTableSayWhy) {
  auto app = FoliumApp::create();
  app->run_command("x");
  EXPECT_EQ(app->notice.text, "x is not available yet");
  // These limit the message checks to the first tool of each status, though the loop still runs
  // every tool that has no command.
  bool planned = false, optional = false;
  for (const auto& group : folium_engine::catalog::TOOL_GROUPS)
    for (const auto& section : group.sections)
      for (const auto& tool : section.tools) {
        // Tools with a command in the table take the ordinary path and would run for real here.
        if (folium_ui::commands::command(tool.command)) continue;
        app->run_command(tool.command);
        using S = folium_engine::catalog::ToolStatus::Kind;
        if (tool.status.kind == S::Planned && !planned) {
          planned = true;
          // Said with the row's name, not a backticked id.
          EXPECT_EQ(app->notice.text, std::string(tool.label) + " ships in milestone " +
                                           std::string(tool.status.milestone));
        }
        if (tool.status.kind == S::Optional && !optional) {
          optional = true;
          EXPECT_EQ(app->notice.text,
                    std::string(tool.label) + " needs an AI provider (off by default)");
        }
      }
  // Without these two checks the test would pass unnoticed if the catalogue held no tool of that
  // status, since the comparisons in the loop would never be reached.
  EXPECT_TRUE(planned);
  EXPECT_TRUE(optional);
  // Not a catalogue tool: no file is asked for.
  app->run_command("file.properties");
  EXPECT_EQ(app->notice.text, "Open a document first");
  EXPECT_FALSE(app->document_requested);
}

TEST(RunCommand, ACatalogueToolOnTheHomeTabAsksForAFileThenRuns) {
  auto app = FoliumApp::create();
  // Confirms that the id used below is still in the table, so that a renamed command fails here
  // and not later as a wrong layout.
  const auto spec =
      std::find_if(folium_ui::commands::table().begin(), folium_ui::commands::table().end(),
                   [](const auto& s) { return s.id == "view.layout.two_up"; });
  ASSERT_NE(spec, folium_ui::commands::table().end());
  folium_testing::TempDir dir;
  const auto bytes = folium_testing::blank_pdf_bytes(2);
  folium_testing::write_file(dir / "p.pdf", std::string(bytes.begin(), bytes.end()));
  // Starts where a picked file comes back: the path is opened in a new tab first, and the command
  // then runs on that document. Two pages give the two-page layout something to show.
  app->run_on_picked((dir / "p.pdf").string(), "view.layout.two_up");
  ASSERT_EQ(app->tabs.size(), 1u);
  EXPECT_EQ(app->tabs[0]->view.layout, folium_ui::canvas::PageLayout::TwoUp);
}

TEST(Modes, ReadHidesTheInspectorAndEditBringsItBack) {
  auto app = with_document();
  // Set by hand so that there is an open panel to hide. Read mode has to remember which one it
  // was, because Edit mode brings back Comments and not some default.
  dock_of(*app).state().right = folium_ui::RightPanel::Comments;
  folium_ui::modes::switch_mode(*app, folium_ui::Mode::Read, true);
  EXPECT_FALSE(dock_of(*app).state().right);
  folium_ui::modes::switch_mode(*app, folium_ui::Mode::Edit, true);
  EXPECT_EQ(dock_of(*app).state().right,
            std::optional(folium_ui::RightPanel(folium_ui::RightPanel::Comments)));
  EXPECT_TRUE(dock_of(*app).state().tools_panel_visible);
  EXPECT_EQ(dock_of(*app).state().left_panel.text(), "Tool(\"edit\")");

  folium_ui::modes::select_tool(*app, "organize");
  EXPECT_TRUE(app->tabs[0]->view.organize_grid);
  // Choosing another tool must close the grid that the organize tool opened.
  folium_ui::modes::select_tool(*app, "edit");
  EXPECT_FALSE(app->tabs[0]->view.organize_grid);
  EXPECT_TRUE(app->execute("view.read_mode"));
  EXPECT_EQ(app->mode, folium_ui::Mode::Read);
  EXPECT_TRUE(app->execute("view.read_mode"));
  // The mode before reading was Edit, yet leaving through the command ends in All: the toggle does
  // not return to the earlier mode.
  EXPECT_EQ(app->mode, folium_ui::Mode::All);
}

}  // namespace

namespace {

// "Clear form" puts every field back to its default as one undo step.
TEST(Execute, ClearFormResetsTheFields) {
  // Object 4 is both field and widget. Its value "typed" differs from its default "start", so a
  // reset can be told apart from a form that was left alone or merely emptied.
  const std::string pdf = folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>",
       "<< /T (name) /FT /Tx /V (typed) /DV (start) /Subtype /Widget /Rect [72 700 272 720] >>"});
  auto app = FoliumApp::create();
  ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("form.pdf", std::nullopt,
                                                 folium_testing::bytes_of(pdf), true));
  ASSERT_TRUE(app->execute("form.clear"));
  const auto& doc = app->session.documents().front();
  ASSERT_TRUE(doc.fields);
  EXPECT_EQ(doc.fields->front().value, std::vector<std::string>{"start"});
  // Clearing goes through the editor's history as one step, so a single undo can bring the typed
  // values back.
  EXPECT_EQ(doc.editor->undo.size(), 1u);
  // The notice may be unset after a successful run, so an empty string stands in for the
  // comparison.
  EXPECT_NE(app->notice.text.value_or(""), "`form.clear` is not built yet");
}

}  // namespace
