// The command-table menus drawn in a test menu bar, with the shared availability rule,
// the shortcut texts and the command tips.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "folium/ui/app/family_entries.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/engine/edit.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include <tuple>
#include "folium/engine/session.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/i18n/command_labels.hpp"
#include "folium/ui/chrome/menus.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "ui_harness.hpp"
#include "folium/ui/home/family.hpp"

namespace folium_ui {
namespace {

using folium_ui::commands::Shortcut;

// A menu bar of one open menu: the menu's entries in a column under the bar; a click on
// an entry closes it for the rest of the test.
struct MenuBar {
  testing::Harness h{{900, 700}};
  // Moves on by 0.1 before each frame, so the first draw runs at 1.1 and time never goes back
  // between draws.
  double now = 1;
  // Only draw clears this, and nothing sets it again, so a test that wants the menu after a click
  // makes a new MenuBar.
  bool open = true;

  // Runs one frame. The other methods read the nodes that the last frame left in the registry, so
  // a draw has to come before items, item or click.
  void draw(FoliumApp& app, std::string_view menu) {
    testing::frame(h, now += 0.1, [&](testing::Ui& root) {
      if (!open) return;
      auto column = root.child("menu", {10, 30, 290, 690});
      commands::MenuArea area(column);
      commands::registry_menu(app, area, menu);
      // Asked after the entries are drawn, because a queued click is met while they are being
      // drawn.
      if (area.closed()) open = false;
    });
  }
  // Copies the nodes out in registry order, so a test can keep them across a later draw. The tests
  // index this list as the order of the command table.
  std::vector<WidgetNode> items() {
    std::vector<WidgetNode> out;
    for (const auto& n : h.ctx().registry().last_frame())
      if (n.role == Role::MenuItem) out.push_back(n);
    return out;
  }
  // Empty when the last frame has no menu item with this label; RecentSubmenu uses that to show
  // that a disabled submenu did not unfold.
  std::optional<WidgetNode> item(std::string_view label) {
    return h.ctx().registry().find(Role::MenuItem, label);
  }
  // Finds the entry in the last frame, queues a click on its id and draws once more so that the
  // click is taken. A missing label fails the test but returns only from this helper, not from the
  // calling test.
  void click(FoliumApp& app, std::string_view menu, std::string_view label) {
    auto node = item(label);
    ASSERT_TRUE(node) << label;
    h.ctx().registry().queue(Action{node->id, ActionKind::Click, {}});
    draw(app, menu);
  }
};

TEST(Menus, GroupsHoldTheirEntriesInTableOrderAndCaseMatters) {
  auto app = FoliumApp::create();
  // The counts are written out by hand, so a command added to or taken from one of these menus
  // changes its number here. The lower-case "file" row expects no entries, since menu names are
  // matched exactly.
  const std::pair<std::string_view, std::size_t> groups[] = {
      {"File", 29}, {"Edit", 8}, {"View", 9}, {"Pages", 16}, {"Help", 3}, {"file", 0}};
  home_of(*app).recent().push_back({"a.pdf", "/tmp/a.pdf", 1, 1});
  for (const auto& [menu, count] : groups) {
    MenuBar bar;
    bar.draw(*app, menu);
    EXPECT_EQ(bar.items().size(), count) << menu;
  }
  MenuBar bar;
  bar.draw(*app, "Help");
  const auto items = bar.items();
  // Stops the test before the indexing below could run past the end.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].label, "Keyboard shortcuts");
  EXPECT_EQ(items[1].label, "Check for updates\u2026");
  // Registry order alone does not prove the layout, so the top edges must also increase strictly
  // from entry to entry.
  EXPECT_LT(items[0].bounds.y0, items[1].bounds.y0);
  EXPECT_LT(items[1].bounds.y0, items[2].bounds.y0);
}

TEST(Menus, HomeTabEnablesOnlyAlwaysEntries) {
  auto app = FoliumApp::create();
  // Open Recent is drawn disabled while the list is empty, so one file goes in to keep that case
  // out of the comparison with the table.
  home_of(*app).recent().push_back({"a.pdf", "/tmp/a.pdf", 1, 1});
  for (std::string_view menu : {"File", "Edit", "View", "Pages", "Help"}) {
    MenuBar bar;
    bar.draw(*app, menu);
    std::size_t i = 0;
    for (const auto& spec : folium_ui::commands::table()) {
      // Commands of other menus, or of none, are skipped without advancing i, so i counts
      // positions within this menu alone. The third "Edit" command in the table is compared with
      // items[2].
      if (!spec.menu || *spec.menu != menu) continue;
      const auto items = bar.items();
      ASSERT_LT(i, items.size());
      // The drawn flag and can_run are both held against the table's kind, so the menu and the
      // shared rule cannot drift apart unnoticed.
      const bool always = spec.enablement.kind == folium_engine::commands::Enablement::Kind::Always;
      EXPECT_EQ(items[i].flags.disabled, !always) << spec.id;
      EXPECT_EQ(commands::can_run(*app, spec), always) << spec.id;
      ++i;
    }
  }
  MenuBar bar;
  bar.draw(*app, "File");
  EXPECT_TRUE(bar.item("Save")->flags.disabled);
  MenuBar edit;
  edit.draw(*app, "Edit");
  ASSERT_TRUE(edit.item("Find…"));
  EXPECT_TRUE(edit.item("Find…")->flags.disabled);
}

TEST(Menus, UndoNamesTheEditAndCombineHistoriesDecideInFront) {
  auto app = FoliumApp::create();
  ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("doc.pdf", std::nullopt,
                                                 folium_testing::blank_pdf_bytes(2), true));
  MenuBar before;
  before.draw(*app, "Edit");
  EXPECT_EQ(before.items()[0].label, "Undo");
  EXPECT_TRUE(before.items()[0].flags.disabled);
  // A page rotation makes an undo step.
  auto applied =
      app->session.apply(app->tabs[0]->view.doc, folium_engine::Edit::RotatePages{{0}, 90});
  // The message is read only on failure, when the result holds an error.
  ASSERT_TRUE(applied) << applied.error().message();
  MenuBar after;
  after.draw(*app, "Edit");
  const auto first = after.items()[0];
  const auto* doc = app->session.get(app->tabs[0]->view.doc);
  ASSERT_TRUE(doc && doc->editor && !doc->editor->undo.empty());
  // The newest step is at the back of the history. Its label is read from there instead of being
  // spelled out, so the test holds whatever the step is called.
  const std::string step = doc->editor->undo.back().label.text();
  EXPECT_FALSE(step.empty());
  EXPECT_EQ(first.label, "Undo " + step);
  EXPECT_FALSE(first.flags.disabled);

  auto combine = FoliumApp::create();
  // This second app has no document open. With the Combine tab open and showing, its own history
  // has to answer for undo and redo.
  combine_of(*combine).tab.open = combine_of(*combine).tab.showing = true;
  // One empty step is enough to enable undo and revert. Nothing is put on the redo side and
  // nothing is there to save, so those two stay disabled.
  combine_of(*combine).tab.undo.emplace_back();
  // Only the first element names std::pair; the others are converted to the type deduced from it.
  for (auto [id, enabled] : {std::pair{"edit.undo", true},
                             {"file.revert", true},
                             {"edit.redo", false},
                             {"file.save", false}})
    EXPECT_EQ(commands::can_run(*combine, *folium_ui::commands::command(id)), enabled) << id;
  MenuBar edit;
  edit.draw(*combine, "Edit");
  // Found under plain "Undo" although a step exists, while the document case above shows the name
  // of its step.
  EXPECT_FALSE(edit.item("Undo")->flags.disabled);
  EXPECT_TRUE(edit.item("Redo")->flags.disabled);
}

TEST(Menus, UndoAndRedoInTheEditMenuStepTheHistory) {
  auto app = FoliumApp::create();
  ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("doc.pdf", std::nullopt,
                                                 folium_testing::blank_pdf_bytes(2), true));
  ASSERT_TRUE(app->apply_edit(folium_engine::Edit::RotatePages{{1}, 90}));
  // Looks the document up anew on each call, so every check sees the page as the last undo or redo
  // left it. Page index 1 is the second page, the one rotated above.
  const auto rotation = [&] {
    return app->session.get(app->tabs[0]->view.doc)->info.pages[1].rotation;
  };
  ASSERT_EQ(rotation(), 90);
  MenuBar undo;
  undo.draw(*app, "Edit");
  // The label includes the name of the step, so it is taken from the first entry instead of being
  // written here.
  undo.click(*app, "Edit", undo.items()[0].label);
  EXPECT_EQ(rotation(), 0);
  EXPECT_EQ(app->notice.text, "Undid Rotate page");
  // The click closed the first menu for good, so redo needs a menu of its own.
  MenuBar redo;
  redo.draw(*app, "Edit");
  // Redo is the second entry of the Edit menu, right after Undo.
  redo.click(*app, "Edit", redo.items()[1].label);
  EXPECT_EQ(rotation(), 90);
  EXPECT_EQ(app->notice.text, "Redid Rotate page");
}

TEST(Menus, CoverPageNeedsTwoPagesSideBySide) {
  auto app = FoliumApp::create();
  ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("doc.pdf", std::nullopt,
                                                 folium_testing::blank_pdf_bytes(2), true));
  const auto& cover = *folium_ui::commands::command("view.layout.cover");
  // The layout is set straight on the view, so it is the only thing that differs between the two
  // halves of the test.
  app->tabs[0]->view.layout = canvas::PageLayout::Single;
  EXPECT_FALSE(commands::can_run(*app, cover));
  // Running the command by id obeys the same rule as the menu: a command that is not available is
  // refused and reported as false.
  EXPECT_FALSE(app->execute("view.layout.cover"));
  app->tabs[0]->view.layout = canvas::PageLayout::TwoUp;
  EXPECT_TRUE(commands::can_run(*app, cover));
}

TEST(Menus, ClickingAnEntryRunsItAndClosesTheMenu) {
  auto app = FoliumApp::create();
  MenuBar bar;
  bar.draw(*app, "Help");
  bar.click(*app, "Help", "About Folium");
  // The dialog has to exist before its kind can be read.
  ASSERT_TRUE(app->dialog);
  EXPECT_EQ(app->dialog->kind, DialogId{"About"});
  EXPECT_FALSE(bar.open);
}

TEST(Menus, RecentSubmenu) {
  auto app = FoliumApp::create();
  {
    MenuBar bar;
    bar.draw(*app, "File");
    auto recent = bar.item("Open Recent");
    ASSERT_TRUE(recent);
    EXPECT_TRUE(recent->flags.disabled);
    // Queued by hand because the entry is disabled: the click must have no effect, and the
    // submenu's last entry must not appear.
    bar.h.ctx().registry().queue(Action{recent->id, ActionKind::Click, {}});
    bar.draw(*app, "File");
    EXPECT_FALSE(bar.item("Clear Recent Files"));
  }
  // Pushed in the order c, b, a, so the check on names below can tell list order from alphabetical
  // order.
  for (std::string name : {"c", "b", "a"})
    home_of(*app).recent().push_back({name + ".pdf", "/nowhere/" + name + ".pdf", 1, 10});
  MenuBar bar;
  bar.draw(*app, "File");
  auto entry = bar.item("Open Recent");
  ASSERT_TRUE(entry);
  EXPECT_FALSE(entry->flags.disabled);
  bar.h.ctx().registry().queue(Action{entry->id, ActionKind::Click, {}});
  bar.draw(*app, "File");
  // The draw before this one takes the click; the submenu's rows are read from this one.
  bar.draw(*app, "File");
  std::vector<std::string> names;
  // True while the item just seen was a file. The first item after the files must then be Clear
  // Recent Files, and the flag drops so that the rest of the File menu goes unchecked: c.pdf,
  // b.pdf, a.pdf, Clear Recent Files, then anything.
  bool after_files = false;
  for (const auto& n : bar.items()) {
    if (n.label.ends_with(".pdf")) {
      names.push_back(n.label);
      EXPECT_EQ(n.value, "/nowhere/" + n.label);  // the hover text
      after_files = true;
    } else if (after_files) {
      EXPECT_EQ(n.label, "Clear Recent Files");
      after_files = false;
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"c.pdf", "b.pdf", "a.pdf"}));
  bar.click(*app, "File", "Clear Recent Files");
  EXPECT_TRUE(home_of(*app).recent().empty());
  EXPECT_FALSE(bar.open);
  // A fresh menu shows that clearing the list disables the submenu entry again.
  MenuBar next;
  next.draw(*app, "File");
  EXPECT_TRUE(next.item("Open Recent")->flags.disabled);
}

TEST(Menus, ChoosingAnOpenRecentFileSwitchesTabsAndAnotherCaseOpens) {
  const auto dir = std::filesystem::temp_directory_path() / "quire-menus-recent";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "Doc.pdf").string();
  {
    const auto bytes = folium_testing::blank_pdf_bytes(2);
    // The stream is a temporary that is flushed and closed at the end of this statement, so the
    // file is complete before open_path reads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  auto app = FoliumApp::create();
  opener_of(*app).open_path(path);
  ASSERT_EQ(app->tabs.size(), 1u);
  // With no active tab, a later active_tab of 0 can only come from choosing the recent file.
  app->active_tab.reset();
  const std::string other_case = (dir / "doc.PDF").string();
  // Replaces the whole list with two entries whose paths differ only in letter case. The first is
  // the path of the open tab, the second is not.
  home_of(*app).recent() = {{"Doc.pdf", path, 2, 1}, {"doc.PDF", other_case, 2, 1}};
  std::filesystem::remove(path);  // a read would now fail

  MenuBar bar;
  bar.draw(*app, "File");
  bar.click(*app, "File", "Open Recent");
  // The submenu has to be unfolded in the last frame before click can find a file in it. Clicking
  // Open Recent itself leaves the menu open.
  bar.draw(*app, "File");
  bar.click(*app, "File", "Doc.pdf");
  EXPECT_EQ(app->active_tab, std::optional<std::size_t>(0));
  EXPECT_EQ(app->tabs.size(), 1u);
  // No notice means that the file, gone by now, was not read again: the existing tab was brought
  // forward.
  EXPECT_FALSE(app->notice.text) << *app->notice.text;

  MenuBar again;
  again.draw(*app, "File");
  again.click(*app, "File", "Open Recent");
  again.draw(*app, "File");
  again.click(*app, "File", "doc.PDF");
  EXPECT_TRUE(app->notice.text);  // open_path read the disk and reported the missing file
  std::filesystem::remove_all(dir);
}

TEST(Menus, SeventeenEntriesShowShortcuts) {
  auto app = FoliumApp::create();
  std::vector<std::string> with;
  // Only commands with both a menu and a shortcut count, and they are gathered in table order, so
  // moving a command in the table changes the expected list as well.
  for (const auto& spec : folium_ui::commands::table())
    if (spec.menu && spec.shortcut) with.emplace_back(spec.id);
  EXPECT_EQ(with, (std::vector<std::string>{
                      "file.open", "file.save", "file.save_as", "file.close", "file.close_all",
                      "file.properties", "print.dialog", "edit.undo", "edit.redo",
                      "view.full_screen", "view.read_mode", "app.preferences", "edit.find",
                      "edit.advanced_search", "view.palette", "view.focus_page_input",
                      "bookmark.add"}));
  testing::Harness h;
  EXPECT_EQ(
      commands::shortcut_label(h.ctx(), *folium_ui::commands::command("view.read_mode")->shortcut),
      "Ctrl+H");
}

TEST(Labels, ShortcutTexts) {
  testing::Harness h;
  // The first flag after the key prints Ctrl and the second Shift. The third leaves no trace in
  // the text: H with the first and third set still reads "Ctrl+H".
  const std::pair<Shortcut, std::string_view> rows[] = {
      {{"S", true, false, false}, "Ctrl+S"},     {{"S", true, true, false}, "Ctrl+Shift+S"},
      {{"H", true, false, true}, "Ctrl+H"},      {{",", true, false, false}, "Ctrl+,"},
      {{"3", false, false, false}, "3"},         {{"Z", false, true, false}, "Shift+Z"},
      {{"Space", false, false, false}, "Space"},
  };
  for (const auto& [shortcut, text] : rows)
    EXPECT_EQ(commands::shortcut_label(h.ctx(), shortcut), text);

  // The current language is shared by all tests in the process. The checks up to the reset are
  // EXPECTs, which do not return early, so English is always restored at the end.
  i18n::set_current(*i18n::Lang::from_code("de"));
  EXPECT_EQ(commands::shortcut_label(h.ctx(), {"S", true, true, false}), "Strg+Umschalt+S");
  EXPECT_EQ(commands::shortcut_label(h.ctx(), {"3", true, false, false}), "Strg+3");
  EXPECT_EQ(commands::shortcut_label(h.ctx(), {"Space", false, false, false}), "Leertaste");
  i18n::set_current(i18n::Lang::english());
}

TEST(Labels, CommandTips) {
  testing::Harness h;
  // Each row is template, command id and expected tip. An unknown id and a command without a
  // shortcut both fill {key} with nothing, giving "Save ()", and a template without {key} comes
  // back as it is.
  const std::tuple<std::string_view, std::string_view, std::string_view> rows[] = {
      {"Open a PDF ({key})", "file.open", "Open a PDF (Ctrl+O)"},
      {"Save ({key})", "file.save", "Save (Ctrl+S)"},
      {"Print ({key})", "print.dialog", "Print (Ctrl+P)"},
      {"Document properties ({key})", "file.properties", "Document properties (Ctrl+D)"},
      {"New bookmark ({key})", "bookmark.add", "New bookmark (Ctrl+B)"},
      {"Save ({key})", "no.such.id", "Save ()"},
      {"Save ({key})", "help.about", "Save ()"},
      {"Save", "file.save", "Save"},
  };
  for (const auto& [templ, id, want] : rows)
    EXPECT_EQ(commands::command_tip(h.ctx(), templ, id), want);
}

}  // namespace
}  // namespace folium_ui
