// The combine tab's page drawn without a window: the blocker texts, the toolbar's tools and
// their reasons, the list's headings (sort, move, reset, widths), rows and cells, the Pages
// field's undo step and its Delete key, the footer, the empty state, the unlock prompt's
// texts and its secret field, and the skip prompt; all read and pressed through the
// widget registry.

#include "folium/ui/combine/page.hpp"

#include <gtest/gtest.h>

#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/documents/pickers.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/home/folders.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/icons.hpp"
#include "combine/page_screen.hpp"
#include "ui_harness.hpp"

namespace folium_ui::combine_ui {
namespace {

using loom_ui::gui::ActionKind;

// Builds a file as if already assessed: id and source agree and each page has a size. The bytes
// are a run of 'x' and no PDF, so the state comes from the fields alone. Two files made with the
// same size have equal contents.
CombineFile plain_file(std::uint64_t id, std::string name, std::uint64_t pages = 12,
                       std::size_t bytes = 1023) {
  CombineFile f;
  f.name = std::move(name);
  f.id = f.source = id;
  f.page_count = pages;
  f.bytes = folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(bytes, 'x'));
  f.sizes = std::make_shared<const std::vector<std::pair<float, float>>>(pages, std::pair{612.f, 792.f});
  return f;
}

// The page with its files as the list.
struct Page : testing::CombineScreen {
  Page() : CombineScreen(true) {}
  void add(CombineFile f) {
    // Keeps next_id above every id added here, in whatever order they come, so that an id drawn
    // later can't collide with one of these.
    combine_of(*app).tab.next_id = std::max(combine_of(*app).tab.next_id, f.id + 1);
    combine_of(*app).files.push_back(std::move(f));
  }
  bool has(Role role, std::string_view label) const { return node(role, label).has_value(); }
  // Finds the widget by role and label, as a user would name it, and passes draw() along so that
  // the helper can run frames for the action to take effect.
  void act(Role role, std::string_view label, ActionKind kind = ActionKind::Click, std::string value = {}) {
    testing::act_on_widget(h, role, label, kind, std::move(value), [&] { draw(); });
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& f : combine_of(*app).files) out.push_back(f.name);
    return out;
  }
};

TEST(CombinePage, TheBlockerSaysWhyCombineWaits) {
  struct Row {
    std::string what;
    // Fills the list for one case; a want without a value means that nothing holds Combine back.
    std::function<void(std::vector<CombineFile>&)> make;
    std::optional<std::string> want;
  };
  const Row rows[] = {
      {"two parts of one source",
       [](auto& v) {
         v.push_back(plain_file(0, "a.pdf"));
         v.push_back(plain_file(1, "a.pdf"));
         // Both rows now share source 0. The blocker counts sources and not rows, so two parts of
         // one file aren't yet two files.
         v[1].source = 0;
       },
       "Add at least two files"},
      {"one readable, one unreadable",
       [](auto& v) {
         v.push_back(plain_file(0, "a.pdf"));
         v.push_back(plain_file(1, "b.pdf"));
         // With only one readable file left, leaving this one out would not help, so the message
         // names it instead of asking for more files.
         v[1].problem = "Can't be read: broken";
       },
       "b.pdf can't be combined: Can't be read: broken"},
      {"two readable, one unreadable",
       [](auto& v) {
         v.push_back(plain_file(0, "a.pdf"));
         v.push_back(plain_file(1, "b.pdf"));
         v.push_back(plain_file(2, "c.pdf"));
         // Two readable files are enough to go on, so an unreadable third doesn't block; the skip
         // prompt deals with it when Combine is pressed.
         v[2].problem = "Can't be read: broken";
       },
       std::nullopt},
      {"the second locked",
       [](auto& v) {
         v.push_back(plain_file(0, "a.pdf"));
         v.push_back(plain_file(1, "b.pdf"));
         v.push_back(plain_file(2, "c.pdf"));
         v[1].problem = "Password-protected";
         // A lock blocks even with two readable files beside it, unlike the unreadable file in the
         // case before.
         v[1].lock = Lock::NeedsPassword;
       },
       "b.pdf can't be combined: Password-protected"},
      {"page 9 of a 3-page file",
       [](auto& v) {
         v.push_back(plain_file(0, "a.pdf", 3));
         v.push_back(plain_file(1, "b.pdf", 3));
         // The message joins the file's name with the text of the failed range check.
         v[0].range = "9";
       },
       "Check the pages of a.pdf: page 9 is out of range (1\u20133)"},
  };
  // This test opens no screen, whose constructor would otherwise set the language, so it has to do
  // so before any message is built.
  i18n::set_current(i18n::Lang::english());
  for (const Row& row : rows) {
    std::vector<CombineFile> files;
    row.make(files);
    EXPECT_EQ(combine_blocker(files), row.want) << row.what;
  }
}

TEST(CombinePage, EqualFilesAreFlaggedButPartsAreNot) {
  std::vector<CombineFile> files{plain_file(0, "a.pdf"), plain_file(1, "a.pdf"), plain_file(2, "b.pdf"),
                                 plain_file(3, "b.pdf")};
  files[3].source = 2;  // a part of b.pdf
  // All four files hold the same bytes, yet b.pdf isn't flagged as a copy of a.pdf, because the
  // names differ. The two b.pdf rows share a source and are parts of one file, so they aren't
  // flagged either.
  EXPECT_EQ(repeated_flags(files), (std::vector<bool>{true, true, false, false}));
  // Same name and same length but different content: the comparison looks at the bytes, not only
  // at the size.
  files[1].bytes = folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(1023, 'y'));
  EXPECT_EQ(repeated_flags(files), (std::vector<bool>{false, false, false, false}));
}

TEST(CombinePage, TheEmptyStateOffersFilesAndAFolder) {
  Page p;
  p.draw();
  EXPECT_TRUE(p.has(Role::Label, "Add the files to combine"));
  EXPECT_TRUE(p.has(Role::Label, "Drop PDFs, images, text files or folders here, or choose them."));
  EXPECT_TRUE(p.has(Role::Button, "Add folder…"));
  EXPECT_FALSE(p.has(Role::Label, "0 files \u00b7 0 pages \u00b7 0 bytes")) << "no footer";
  // Combine stays in view with an empty list but is disabled, so both are checked.
  const auto combine = p.node(Role::Button, "Combine");
  ASSERT_TRUE(combine);
  EXPECT_TRUE(combine->flags.disabled);
  // The add menu lists its three entries with their hints.
  p.act(Role::Button, "More ways to add files");
  EXPECT_TRUE(p.has(Role::MenuItem, "Add files…"));
  EXPECT_TRUE(p.has(Role::MenuItem, "Add folder…"));
  EXPECT_TRUE(p.has(Role::MenuItem, "Add folder and subfolders…"));
  // A dialog already open refuses the folder picker with its message.
  file_dialogs_of(*p.app).pickers.busy->store(true);
  // With busy set, the picker refuses before a dialog opens, so the test needs no window and can
  // read the refusal from the notice.
  p.act(Role::MenuItem, "Add folder and subfolders…");
  EXPECT_EQ(p.app->notice.text, "Another file dialog is still open. Finish with it first.");
  EXPECT_FALSE(p.has(Role::MenuItem, "Add folder…")) << "the choice closed the menu";
}

TEST(CombinePage, ToolbarToolsAndTheirReasons) {
  Page p;
  p.add(plain_file(0, "a.pdf"));
  p.add(plain_file(1, "b.pdf"));
  p.add(plain_file(2, "c.pdf"));
  p.draw();
  // Nothing is selected, so the tools that need a selection are present but disabled. Undo and
  // Redo are too, since add() puts files straight into the list and leaves no step behind.
  for (const char* label : {"Move up", "Move down", "Remove", "Unlock…", "Undo", "Redo"}) {
    const auto n = p.node(Role::Button, label);
    ASSERT_TRUE(n) << label;
    EXPECT_TRUE(n->flags.disabled) << label;
  }
  EXPECT_TRUE(p.has(Role::Button, "Add open documents"));
  EXPECT_TRUE(p.node(Role::Button, "Add open documents")->flags.disabled);
  p.act(Role::Button, "a.pdf");
  // a.pdf is the first row, so it can only move down.
  EXPECT_TRUE(p.node(Role::Button, "Move up")->flags.disabled);
  EXPECT_FALSE(p.node(Role::Button, "Move down")->flags.disabled);
  EXPECT_TRUE(p.has(Role::Button, "Remove a.pdf"));
  // A single selected file is named on the Remove button; the count appears from two files on.
  EXPECT_FALSE(p.has(Role::Label, "1 selected"));
  p.act(Role::Button, "Move down");
  EXPECT_EQ(p.names(), (std::vector<std::string>{"b.pdf", "a.pdf", "c.pdf"}));
  EXPECT_FALSE(p.node(Role::Button, "Undo")->flags.disabled);
  p.act(Role::Button, "Undo");
  EXPECT_EQ(p.names(), (std::vector<std::string>{"a.pdf", "b.pdf", "c.pdf"}));
  EXPECT_FALSE(p.node(Role::Button, "Redo")->flags.disabled);
  // Ctrl+A selects all; two or more show the count and the remove label.
  p.h.key(loom_ui::gui::Key::A, testing::kCtrl);
  p.draw();
  EXPECT_TRUE(p.has(Role::Label, "3 selected"));
  EXPECT_TRUE(p.has(Role::Button, "Remove 3 files"));
  // With every row selected there is no other row to move past.
  EXPECT_TRUE(p.node(Role::Button, "Move up")->flags.disabled) << "every file selected";
  // Delete acts on the selection, here all three rows, as no text field has the focus.
  p.h.key(loom_ui::gui::Key::Delete);
  p.draw();
  EXPECT_TRUE(combine_of(*p.app).files.empty());
}

TEST(CombinePage, RowsCellsAndFooter) {
  Page p;
  // The sizes lie on both sides of the limits between units: one byte below and exactly at 1024
  // and 1048576.
  p.add(plain_file(0, "twelve.pdf", 12, 1023));
  p.add(plain_file(1, "range.pdf", 12, 1024));
  p.add(plain_file(2, "bad.pdf", 12, 1048575));
  p.add(plain_file(3, "big.pdf", 12, 1048576));
  combine_of(*p.app).files[1].range = "1-3, 6";
  combine_of(*p.app).files[2].range = ",";
  combine_of(*p.app).files[3].modified = 0;  // before 1970: its first minute
  p.draw();
  // The headings, in their order.
  std::vector<std::string> headings;
  // The registry lists the widgets of the last frame in the order they were drawn, so the labels
  // come out from left to right. They match exactly only while no column is sorted, since sorting
  // adds a suffix to the label.
  for (const auto& n : p.h.ctx().registry().last_frame())
    if (n.role == Role::Button && (n.label == "File name" || n.label == "Pages" || n.label == "Size" ||
                                   n.label == "Modified" || n.label == "Warnings"))
      headings.push_back(n.label);
  EXPECT_EQ(headings, (std::vector<std::string>{"File name", "Pages", "Size", "Modified", "Warnings"}));
  // The "1-3, 6" in the label is a fixed example that other files' fields show too. What this file
  // really has is checked through the value.
  const auto field = p.node(Role::TextField, "Pages of range.pdf to combine, e.g. 1-3, 6");
  ASSERT_TRUE(field);
  EXPECT_EQ(field->value, "1-3, 6");
  EXPECT_TRUE(p.has(Role::Label, "No pages selected")) << "the warnings cell of bad.pdf";
  // The cell shows only the day; the minute and the time zone are in its description.
  const auto when = p.node(Role::Label, "1970-01-01");
  ASSERT_TRUE(when);
  EXPECT_EQ(when->description, "1970-01-01 00:00 UTC");
  // The bytes add up to 2099198, which is 2.002 times 1048576 and so reads 2.0 MB. The file with
  // the bad range adds no pages, but its bytes still count.
  EXPECT_TRUE(p.has(Role::Label, "4 files \u00b7 28 pages \u00b7 2.0 MB"))
      << "12 + 4 + 0 + 12 pages of 1023 + 1024 + 1048575 + 1048576 bytes";
  EXPECT_TRUE(p.has(Role::Label, "1 file needs attention"));
}

TEST(CombinePage, TextsOfTheCells) {
  // What the size, modified and pages cells say, through the functions they show.
  EXPECT_EQ(folders_ui::size_text(1023), "1023 bytes");
  EXPECT_EQ(folders_ui::size_text(1024), "1.0 KB");
  // 1048575 bytes are 1023.999 KB, which rounds to 1024.0. The unit is chosen from the bytes
  // before rounding, so the text doesn't jump to MB early.
  EXPECT_EQ(folders_ui::size_text(1048575), "1024.0 KB");
  EXPECT_EQ(folders_ui::size_text(1048576), "1.0 MB");
}

TEST(CombinePage, ThePagesFieldMakesOneUndoStepAndKeepsDelete) {
  Page p;
  p.add(plain_file(0, "a.pdf"));
  p.add(plain_file(1, "b.pdf"));
  p.draw();
  const std::string label = "Pages of a.pdf to combine, e.g. 1-3, 6";
  p.act(Role::TextField, label, ActionKind::Focus);
  EXPECT_EQ(combine_of(*p.app).selection(), (std::vector<std::size_t>{0})) << "focusing selects the row";
  // Focus alone changes no text, so it must leave no undo step.
  EXPECT_TRUE(combine_of(*p.app).tab.undo.empty());
  // Each character is its own event with its own frames, so the field really changes three times,
  // and a step for each change would show up in the count below.
  for (std::u32string text : {U"1", U"-", U"3"}) {
    p.h.ctx().input().push({loom_ui::gui::InputEvent::Kind::Text, {}, 0, false, {}, {}, 0, false, text[0]});
    p.draw();
  }
  EXPECT_EQ(combine_of(*p.app).files[0].range, "1-3");
  EXPECT_EQ(combine_of(*p.app).tab.undo.size(), 1u) << "one step for the whole edit";
  // "1-3" takes 3 pages and the other file adds 12, giving 15. The two files of 1023 bytes make
  // 2046, shown as 2.0 KB.
  EXPECT_TRUE(p.has(Role::Label, "2 files \u00b7 15 pages \u00b7 2.0 KB"));
  // Row 0 is selected, so a Delete that reached the list would remove it. In the field, Backspace
  // takes the "3", and Delete at the end of the text finds nothing to remove.
  p.h.key(loom_ui::gui::Key::Backspace);
  p.h.key(loom_ui::gui::Key::Delete);
  p.draw();
  EXPECT_EQ(combine_of(*p.app).files.size(), 2u) << "keys in the field edit the text";
  EXPECT_EQ(combine_of(*p.app).files[0].range, "1-");
  // One step back restores the text from before the whole edit, the Backspace included.
  combine_of(*p.app).history_step(true);
  EXPECT_EQ(combine_of(*p.app).files[0].range, "");
}

TEST(CombinePage, HeadingsSortMoveAndReset) {
  Page p;
  p.add(plain_file(0, "b.pdf", 1, 50));
  p.add(plain_file(1, "a.pdf", 2, 10));
  p.draw();
  p.act(Role::Button, "File name");
  EXPECT_EQ(p.names(), (std::vector<std::string>{"a.pdf", "b.pdf"}));
  EXPECT_TRUE(p.has(Role::Button, "File name, sorted ascending"));
  // The label changes with the sort, so the second press has to ask for the heading under its new
  // name.
  p.act(Role::Button, "File name, sorted ascending");
  EXPECT_EQ(p.names(), (std::vector<std::string>{"b.pdf", "a.pdf"}));
  EXPECT_TRUE(p.has(Role::Button, "File name, sorted descending"));

  // Moving a heading: the column order changes and the generation with it.
  const auto generation = combine_of(*p.app).tab.table_generation;
  // Size is placed before Name, because the last value is false; true, as in the next check,
  // places the heading after its target. The function returns a new order and leaves the stored
  // one alone, so both checks start from the same columns.
  const auto order = moved_columns(combine_of(*p.app).columns.order, HeadingMove{SortKey::Size, SortKey::Name, false});
  EXPECT_EQ(order, (std::array<SortKey, 5>{SortKey::Size, SortKey::Name, SortKey::Pages, SortKey::Modified,
                                           SortKey::Warnings}));
  EXPECT_EQ(moved_columns(combine_of(*p.app).columns.order, HeadingMove{SortKey::Name, SortKey::Warnings, true}),
            (std::array<SortKey, 5>{SortKey::Pages, SortKey::Size, SortKey::Modified, SortKey::Warnings,
                                    SortKey::Name}));
  // A heading dragged onto another one with the real pointer.
  const auto size = p.node(Role::Button, "Size");
  const auto name = p.node(Role::Button, "File name, sorted descending");
  ASSERT_TRUE(size && name);
  // Each pointer step is followed by a frame, so that the page sees the hover, the press and the
  // moves one after another instead of all at once.
  p.h.move(folium_ui::testing::centre(size->bounds));
  p.draw(1);
  p.h.press();
  p.draw(1);
  // The drop point is near the left edge of File name, so Size lands in front of it and not
  // behind.
  p.h.move({name->bounds.x0 + 10, (name->bounds.y0 + name->bounds.y1) / 2});
  p.draw(1);
  p.h.move({name->bounds.x0 + 6, (name->bounds.y0 + name->bounds.y1) / 2});
  p.draw(1);
  p.h.release();
  p.draw();
  EXPECT_EQ(combine_of(*p.app).columns.order[0], SortKey::Size);
  EXPECT_GT(combine_of(*p.app).tab.table_generation, generation);
  // If the release counted as a click on Size, a.pdf would come first, with 10 bytes against 50.
  EXPECT_EQ(p.names(), (std::vector<std::string>{"b.pdf", "a.pdf"})) << "a drag sorts nothing";

  // Default widths, then "Reset columns" from a heading's menu.
  const auto w = default_widths(1000);
  // The first and last columns share 636 of the 1000 points, 55 to 45.
  EXPECT_FLOAT_EQ(w[0], 349.8f);
  EXPECT_FLOAT_EQ(w[4], 286.2f);
  const auto narrow = default_widths(500);
  // Half the width doesn't halve these columns: 349.8 would become 174.9, but the first one gets
  // 143. Default widths can't be scaled from one total to another.
  EXPECT_FLOAT_EQ(narrow[0], 143);
  EXPECT_FLOAT_EQ(narrow[4], 120);
  // Gives the reset widths to clear, besides the order that the drag above has changed.
  combine_of(*p.app).columns.widths = std::array<float, 5>{200, 200, 200, 200, 200};
  p.draw();
  const auto pages = p.node(Role::Button, "Pages");
  ASSERT_TRUE(pages);
  // Button 1 opens the heading's menu, where a plain click would sort.
  p.h.click({pages->bounds.x0 + 10, pages->bounds.y0 + 5}, 1);
  p.draw();
  p.act(Role::MenuItem, "Reset columns");
  // The comparison covers the whole value, so both the order and the widths must be back at their
  // defaults.
  EXPECT_EQ(combine_of(*p.app).columns, CombineColumns{});
}

TEST(CombinePage, ADraggedEdgeWidensAColumnAndAWideTableScrollsSideways) {
  Page p;
  p.add(plain_file(0, "a.pdf"));
  p.add(plain_file(1, "b.pdf"));
  p.draw();
  EXPECT_FALSE(p.has(Role::Slider, "Scroll sideways")) << "the default widths fit";
  const auto middle = [](const WidgetNode& n) {
    return folium_ui::testing::centre(n.bounds);
  };
  // Draws a frame while the button is down, before and after the move, so that the page sees a
  // drag in progress and not a click. The start point is passed by value and stays valid when the
  // widgets move.
  const auto drag = [&](loom_ui::gui::Vec2 from, float dx) {
    p.h.move(from);
    p.h.press();
    p.draw(1);
    p.h.move({from.x + dx, from.y});
    p.draw(1);
    p.h.release();
    p.draw();
  };
  // The File name column's edge dragged 900 points to the right: the widths are saved.
  const auto name = p.node(Role::Button, "File name");
  const auto edge = p.node(Role::Splitter, "Resize File name");
  ASSERT_TRUE(name && edge);
  // The heading's bounds end 3 points short of its column, so they are added back to get the
  // column's width.
  const float name_width = name->bounds.width() + 3;
  drag(middle(*edge), 900);
  ASSERT_TRUE(combine_of(*p.app).columns.widths);
  EXPECT_NEAR((*combine_of(*p.app).columns.widths)[0], name_width + 900, 1);
  // The edge lies beside the heading, so this drag must not be taken for moving the column or for
  // a click that sorts.
  EXPECT_EQ(combine_of(*p.app).columns.order, CombineColumns{}.order) << "no heading was moved";
  EXPECT_FALSE(combine_of(*p.app).tab.sort) << "nor sorted";

  const auto bar = p.node(Role::Slider, "Scroll sideways");
  ASSERT_TRUE(bar);
  // The right end of the table's frame: the window's width of 1400 less 28 points at the side.
  const float frame_right = 1400 - 28;
  const auto warnings = p.node(Role::Button, "Warnings");
  ASSERT_TRUE(warnings);
  // The nodes hold the bounds from the frame in which they were read, so Warnings is looked up
  // again after the scroll.
  EXPECT_GT(warnings->bounds.x0, frame_right) << "out of sight at first";
  // Dragging the thumb to the end brings the last column into the frame.
  drag(middle(*bar), 2000);
  const auto shown = p.node(Role::Button, "Warnings");
  ASSERT_TRUE(shown);
  EXPECT_LE(shown->bounds.x1, frame_right + 1);
  EXPECT_GT(shown->bounds.x0, 28);
  const auto first = p.node(Role::Button, "File name");
  ASSERT_TRUE(first);
  EXPECT_LT(first->bounds.x0, 28) << "the first column went out on the left";
  // What is in sight takes the pointer: a click on the heading sorts by it.
  p.h.click(middle(*shown));
  p.draw();
  // The second value of the sort is true for ascending, which is also what the heading's label
  // says next.
  EXPECT_EQ(combine_of(*p.app).tab.sort, (Sort{{SortKey::Warnings, true}}));
  // "Reset columns" brings widths that fit: the bar goes and the table is back at its edge.
  p.draw();
  const auto sorted = p.node(Role::Button, "Warnings, sorted ascending");
  ASSERT_TRUE(sorted);
  p.h.click(middle(*sorted), 1);
  p.draw();
  p.act(Role::MenuItem, "Reset columns");
  p.draw();
  // Widths that fit remove the bar, so the sideways offset must go as well; otherwise the table
  // would stay shifted with nothing to bring it back.
  EXPECT_FALSE(p.has(Role::Slider, "Scroll sideways"));
  const auto back = p.node(Role::Button, "File name");
  ASSERT_TRUE(back);
  EXPECT_GE(back->bounds.x0, 28);
}

TEST(CombinePage, TheUnlockPromptAndItsSecretField) {
  Page p;
  // The lock and the problem are set by hand, one file for each kind of lock, so this test needs
  // no encrypted PDF.
  auto locked = plain_file(0, "secret.pdf");
  locked.problem = "Password-protected";
  locked.lock = Lock::NeedsPassword;
  auto perms = plain_file(1, "perms.pdf");
  perms.problem = "Its security settings don't allow copying pages";
  perms.lock = Lock::NeedsPermissions;
  p.add(locked);
  p.add(perms);
  p.draw();
  p.act(Role::Button, "secret.pdf");
  p.act(Role::Button, "perms.pdf", ActionKind::Click);
  // Selects both rows directly, without a click that holds a modifier key.
  combine_of(*p.app).tab.selected = {0, 1};
  p.draw();
  p.act(Role::Button, "Unlock…");
  ASSERT_TRUE(combine_of(*p.app).tab.unlock);
  EXPECT_TRUE(p.has(Role::Label, "Unlock 2 files"));
  EXPECT_TRUE(p.has(Role::Label, "Enter the password that opens it"));
  EXPECT_TRUE(p.has(Role::Label, "The same password is tried on each file."));
  const auto unlock = p.node(Role::Button, "Unlock");
  ASSERT_TRUE(unlock);
  // An empty password can't be submitted; the button waits for text.
  EXPECT_TRUE(unlock->flags.disabled) << "no password yet";
  p.act(Role::TextField, "Password", ActionKind::SetValue, "nope");
  const auto field = p.node(Role::TextField, "Password");
  ASSERT_TRUE(field);
  EXPECT_TRUE(field->flags.secret);
  // Anything that reads the registry could read the value, so for a secret field it stays empty
  // while the prompt itself holds the text.
  EXPECT_TRUE(field->value.empty()) << "the registry never holds the password";
  p.act(Role::Button, "Unlock");
  EXPECT_TRUE(p.has(Role::Label, "Wrong password"));
  // A failed try leaves the prompt open with its text, so the user can correct it instead of
  // typing it again.
  EXPECT_EQ(combine_of(*p.app).tab.unlock->password, "nope") << "the typed text stays";
  p.act(Role::Button, "Show password");
  EXPECT_TRUE(p.has(Role::Button, "Hide password"));
  p.h.key(loom_ui::gui::Key::Escape);
  p.draw();
  EXPECT_FALSE(combine_of(*p.app).tab.unlock);
}

TEST(CombinePage, TheUnlockPromptSubmitsAsEnterTakesTheFocusFromItsField) {
  if (!folium_testing::have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  Page p;
  const std::string locked = folium_testing::qpdf_encrypt(folium_testing::blank_pdf(2), "user");
  // Here the bytes are really encrypted and go in by staging, because the right password has to
  // open the file at the end.
  combine_of(*p.app).stage_with(
      {Incoming{"secret.pdf", folium_testing::buffer_of(locked), {}, {}},
       Incoming{"plain.pdf", folium_testing::buffer_of(folium_testing::blank_pdf(1)), {}, {}}});
  p.draw();
  // The row offers Unlock as a link, a different widget from the toolbar's button with the same
  // label.
  p.act(Role::Link, "Unlock…");
  ASSERT_TRUE(combine_of(*p.app).tab.unlock);
  p.draw();
  const auto field = p.node(Role::TextField, "Password");
  ASSERT_TRUE(field);
  // Gives 0 when nothing has the focus, so the comparisons need no separate case for it.
  const auto focused = [&] { return p.h.ctx().focused().value_or(0); };
  EXPECT_EQ(focused(), field->id) << "the field takes the focus when the prompt opens";

  // Tab takes the focus elsewhere without Enter: nothing is submitted.
  p.act(Role::TextField, "Password", ActionKind::SetValue, "wrong");
  // Tab and Enter both take the focus away, so losing it can't be the signal to submit; only the
  // Enter may be.
  p.h.key(loom_ui::gui::Key::Tab);
  p.draw();
  EXPECT_NE(focused(), field->id);
  EXPECT_FALSE(p.has(Role::Label, "Wrong password"));
  ASSERT_TRUE(combine_of(*p.app).tab.unlock);

  // Enter in the field gives its focus up and submits; a wrong password brings the focus back.
  p.act(Role::TextField, "Password", ActionKind::Focus);
  ASSERT_EQ(focused(), field->id);
  p.h.key(loom_ui::gui::Key::Enter);
  // Two frames are enough for the message but not yet for the focus; the check below sees the
  // field without it, and the next draw brings it back.
  p.draw(2);
  EXPECT_TRUE(p.has(Role::Label, "Wrong password"));
  EXPECT_NE(focused(), field->id) << "the field lost the focus with the Enter";
  p.draw();
  EXPECT_EQ(focused(), field->id) << "and takes it again after a wrong password";
  ASSERT_TRUE(combine_of(*p.app).tab.unlock);
  EXPECT_EQ(combine_of(*p.app).tab.unlock->password, "wrong");
  // A wrong password changes nothing in the file itself, which stays locked.
  EXPECT_TRUE(combine_of(*p.app).files[0].problem);

  // The field has the focus again from the failed try, so Enter works without focusing it first.
  p.act(Role::TextField, "Password", ActionKind::SetValue, "user");
  p.h.key(loom_ui::gui::Key::Enter);
  p.draw();
  EXPECT_FALSE(combine_of(*p.app).tab.unlock) << "the right password closes the prompt";
  EXPECT_FALSE(combine_of(*p.app).files[0].problem);
  // The password is kept with the file, not with the prompt, which is gone by now.
  EXPECT_EQ(combine_of(*p.app).files[0].password, "user");
}

TEST(CombinePage, TheSkipPromptListsEightAndTheRest) {
  Page p;
  p.add(plain_file(0, "good.pdf"));
  p.add(plain_file(1, "fine.pdf"));
  for (std::uint64_t i = 0; i < 9; ++i) {
    // The ids start at 10, clear of the two readable files.
    auto bad = plain_file(10 + i, "bad" + std::to_string(i) + ".pdf");
    bad.problem = "Can't be read: broken";
    p.add(bad);
  }
  p.draw();
  // Two readable files let Combine go ahead, so the press reaches the question about the nine
  // others.
  p.act(Role::Button, "Combine");
  ASSERT_TRUE(combine_of(*p.app).tab.skip_prompt);
  p.draw();
  EXPECT_TRUE(p.has(Role::Label, "Leave out files that can't be read?"));
  // bad0 to bad7 are the eight names listed; bad8 is the ninth and is covered by "and 1 more".
  EXPECT_TRUE(p.has(Role::Label, "\u2022 bad7.pdf"));
  EXPECT_FALSE(p.has(Role::Label, "\u2022 bad8.pdf"));
  EXPECT_TRUE(p.has(Role::Label, "and 1 more"));
  p.h.key(loom_ui::gui::Key::Escape);
  p.draw();
  EXPECT_FALSE(combine_of(*p.app).tab.skip_prompt);
  // Escape only closes the question: all 2 + 9 files are still in the list, the unreadable ones
  // included.
  EXPECT_EQ(combine_of(*p.app).files.size(), 11u) << "nothing combined";
}

}  // namespace
}  // namespace folium_ui::combine_ui
