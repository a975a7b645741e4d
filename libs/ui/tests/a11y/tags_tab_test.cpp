// The Tags tab: the drafts' edits and the rows a search or the folding leaves, over
// hand-made listings; the tab drawn on its own and pressed through the registry; and the
// tab in the window's inspector over a real tagged document, its saves read back by the
// session and by qpdf, and the checker's selection of a tag.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../dialogs/dialog_screen.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/a11y/checker.hpp"
#include "folium/ui/a11y/panel.hpp"
#include "folium/ui/a11y/tags_ui.hpp"
#include "folium/ui/app/families.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/panels/docking.hpp"
#include "folium/ui/panels/panels.hpp"
#include "folium/ui/shared/right_panel.hpp"
#include "screen_names.hpp"
#include "ui_harness.hpp"

namespace a11y_tags_tab_test {

using folium_a11y::tags::TagInfo;
using folium_cos::object::ObjRef;
using namespace screen_test_names;
namespace tags_ui = folium_ui::tags_ui;

// Builds one listed tag with generation 0. The depth is taken as given and not worked out from the
// parent, so a caller has to keep the two in step, as the listings below do.
TagInfo tag(std::uint32_t num, std::string type, std::size_t depth, std::optional<std::uint32_t> parent,
            std::optional<std::string> title = std::nullopt) {
  TagInfo t;
  t.id = ObjRef{num, 0};
  t.tag_type = std::move(type);
  t.depth = depth;
  if (parent) t.parent = ObjRef{*parent, 0};
  t.title = std::move(title);
  return t;
}

// Document > H1 Intro, Sect > (Figure Chart, P Configuration), Sect > P > Span.
std::vector<TagInfo> tree() {
  // Every parent stands before its children, and the tests rely on the positions as well as the
  // numbers: index 1 is the heading 6, index 3 the figure 8.
  std::vector<TagInfo> out{
      tag(5, "Document", 0, std::nullopt),
      tag(6, "H1", 1, 5, "Intro"),
      tag(7, "Sect", 1, 5),
      tag(8, "Figure", 2, 7, "Chart"),
      tag(9, "P", 2, 7, "ConFIGuration"),
      tag(10, "Sect", 1, 5),
      tag(11, "P", 2, 10),
      tag(12, "Span", 3, 11),
  };
  out[1].lang = "en-US";
  // Pages count from zero here, so 0 is the page that the tab's button calls page 1.
  out[1].page = 0;
  out[3].alt = "A chart";
  out[3].page = 1;
  return out;
}

// The row functions return indexes into the listing. This turns them into object numbers, so that
// an expectation such as {5, 7, 8, 9} can be read against the tree. The indexes must come from the
// same listing.
std::vector<std::uint32_t> numbers(const std::vector<TagInfo>& tags, const std::vector<std::size_t>& rows) {
  std::vector<std::uint32_t> out;
  for (std::size_t i : rows) out.push_back(tags[i].id.num);
  return out;
}

TEST(TagsRows, SearchAndFoldingChooseTheRows) {
  const auto tags = tree();
  struct Row {
    const char* what;
    std::string query;
    std::set<ObjRef> collapsed;
    std::vector<std::uint32_t> shown;
  };
  // For "fig" the type of 8 and the title of 9 match, and their parent 7 and the root 5 come
  // along, though neither matches by itself. Section 10 has no match below it and drops out with
  // its branch.
  const std::vector<Row> rows = {
      {"everything unfolded", "", {}, {5, 6, 7, 8, 9, 10, 11, 12}},
      {"a folded section hides its branch only", "", {ObjRef{7, 0}}, {5, 6, 7, 10, 11, 12}},
      {"a fold inside a folded branch changes nothing more", "", {ObjRef{7, 0}, ObjRef{8, 0}},
       {5, 6, 7, 10, 11, 12}},
      {"folding the root leaves the root", "", {ObjRef{5, 0}}, {5}},
      {"fig in a type or a title, any case, with the ancestors", "fig", {}, {5, 7, 8, 9}},
      {"the search ignores the folding", "FiG", {ObjRef{7, 0}, ObjRef{5, 0}}, {5, 7, 8, 9}},
      {"a deep match brings its whole line", "span", {}, {5, 10, 11, 12}},
      {"nothing matches", "table", {}, {}},
  };
  for (const Row& row : rows)
    EXPECT_EQ(numbers(tags, tags_ui::rows(tags, row.query, row.collapsed)), row.shown) << row.what;
}

// A parent outside the listing, or a chain longer than the climb, ends it without a loop.
TEST(TagsRows, TheClimbStopsAtAMissingParentAndAfter256Ancestors) {
  std::vector<TagInfo> chain;
  // Tag i has the number 100 + i and the parent 99 + i, except the first, whose parent 7 is
  // nowhere in the listing. Only the last is a Figure, so a search for that type has one match
  // with 299 ancestors above it.
  for (std::uint32_t i = 0; i < 300; ++i)
    chain.push_back(tag(100 + i, i == 299 ? "Figure" : "Div", i, i == 0 ? std::optional<std::uint32_t>(7) : 99 + i));
  const auto shown = tags_ui::rows(chain, "figure", {});
  // The match and 256 ancestors make 257 rows. The match is at index 299, so the highest ancestor
  // reached is at 299 - 256 = 43, and the rows above that are left out although they are ancestors
  // too.
  ASSERT_EQ(shown.size(), 257u);
  EXPECT_EQ(shown.front(), 43u);
  EXPECT_EQ(shown.back(), 299u);
}

TEST(TagsDraft, EachChangedPropertyIsOneEditAndSeveralAreOneBatch) {
  // A copy, since the listing it is taken from is gone at the end of this line.
  const TagInfo heading = tree()[1];
  using P = folium_a11y::tags::TagProperty;
  // Builds the expected edit for one property of the heading. No value stands for removing the
  // property, which is different from setting it to an empty text.
  const auto set = [&](P p, std::optional<std::string> v) {
    return Edit(Edit::SetTagProperty{heading.id, static_cast<std::uint8_t>(p), std::move(v)});
  };
  struct Row {
    const char* what;
    void (*change)(tags_ui::Draft&);
    std::optional<Edit> edit;
  };
  // Each case starts from a fresh draft of the heading. An emptied field becomes an edit without a
  // value, and a field left alone adds no edit. The draft even turns an emptied type into an edit;
  // it is the tab that keeps its Save button disabled for that.
  const std::vector<Row> rows = {
      {"nothing changed", [](tags_ui::Draft&) {}, std::nullopt},
      {"a new title", [](tags_ui::Draft& d) { d.title = "Start"; }, set(P::Title, "Start")},
      {"spaces are a change", [](tags_ui::Draft& d) { d.title = "Intro "; }, set(P::Title, "Intro ")},
      {"a text where there was none", [](tags_ui::Draft& d) { d.alt = "Heading"; },
       set(P::Alt, std::string("Heading"))},
      {"the language cleared", [](tags_ui::Draft& d) { d.lang.clear(); }, set(P::Lang, std::nullopt)},
      {"the type cleared", [](tags_ui::Draft& d) { d.tag_type.clear(); }, set(P::Type, std::nullopt)},
      {"three fields",
       [](tags_ui::Draft& d) {
         // The actual text equals the heading's title but is still a change, because each field is
         // compared with its own property. The title is untouched and so is missing from the
         // expected batch.
         d.tag_type = "H2";
         d.actual_text = "Intro";
         d.lang = "pt-BR";
       },
       folium_engine::batch_of("Change tag properties",
                               {set(P::Type, "H2"), set(P::ActualText, "Intro"), set(P::Lang, "pt-BR")})},
  };
  for (const Row& row : rows) {
    tags_ui::Draft d = tags_ui::Draft::from_tag(heading);
    row.change(d);
    EXPECT_EQ(d.edit(heading), row.edit) << row.what;
  }
  const tags_ui::Draft d = tags_ui::Draft::from_tag(heading);
  // Properties the heading lacks become empty strings in the draft, so leaving such a field empty
  // counts as no change.
  EXPECT_EQ(d, (tags_ui::Draft{"H1", "Intro", "", "", "en-US"}));
}

// The tab drawn on its own, as the inspector draws it.
struct Tab {
  Harness h{{360, 1400}};
  double now = 0;
  tags_ui::State state;
  folium_engine::DocId doc{1};
  std::vector<TagInfo> tags = tree();
  bool editable = true;
  // Collects what the tab reported over all frames drawn so far. Nothing clears it between steps,
  // so a test that expects the same value twice has to reset it in between.
  tags_ui::TabOut out;
  // Draws two frames, so that a queued action is handled and the registry then holds the widgets
  // as they look afterwards. The time moves on with each frame.
  void draw() {
    for (int i = 0; i < 2; ++i) {
      now += 0.016;
      folium_ui::testing::frame(h, now, [&](Ui& ui) {
        folium_ui::panels::Column col(ui.child("tab", ui.rect()));
        auto o = tags_ui::tab(col, folium_ui::theme::Tokens::get(ui.ctx()), state, doc, tags, editable);
        // Taken over only when the frame reported something; a plain assignment would let the
        // second frame's empty result wipe out an edit reported in the first.
        if (o.edit) out.edit = std::move(o.edit);
        if (o.page) out.page = o.page;
      });
    }
  }
  std::optional<WidgetNode> find(Role role, std::string_view label) {
    return h.ctx().registry().find(role, label);
  }
  // Fails the test when the widget is missing but returns a blank node, so the checks after it
  // still run. Use find when absence is the expected result.
  WidgetNode node(Role role, std::string_view label) {
    auto n = find(role, label);
    EXPECT_TRUE(n) << label;
    return n.value_or(WidgetNode{});
  }
  // Looks the widget up in the registry left by the last frame, so draw must have run at least
  // once before, and the widget must be among the rows laid out then.
  void act(Role role, std::string_view label, ActionKind kind, std::string value = {}) {
    h.ctx().registry().queue({node(role, label).id, kind, std::move(value)});
    draw();
  }
  void click(std::string_view label) { act(Role::Button, label, ActionKind::Click); }
  void set(std::string_view field, std::string value) {
    act(Role::TextField, field, ActionKind::SetValue, std::move(value));
  }
};

TEST(TagsTab, WithoutTagsOnlyTheSentenceShows) {
  Tab tab;
  // With an empty listing there is no first tag to select, so neither the search nor an edit can
  // come out of the tab.
  tab.tags.clear();
  tab.draw();
  EXPECT_TRUE(tab.find(Role::Label, "This document has no editable structure tags."));
  EXPECT_FALSE(tab.find(Role::TextField, "Find a tag"));
  EXPECT_FALSE(tab.out.edit);
}

TEST(TagsTab, TheFirstTagIsSelectedAndARowClickChoosesAnotherAndItsPage) {
  Tab tab;
  tab.draw();
  // Nothing was chosen yet: drawing alone selects the first tag and fills the draft from it, which
  // the field below shows.
  EXPECT_EQ(tab.state.selected, (ObjRef{5, 0}));
  EXPECT_EQ(tab.node(Role::TextField, "Tag type").value, "Document");
  EXPECT_TRUE(tab.find(Role::Label, "8 tags"));
  EXPECT_TRUE(tab.find(Role::Label, "5 0 R"));
  // A tag without a page has no page button.
  EXPECT_FALSE(tab.find(Role::Button, "Go to page 1"));
  // A row's button is labelled with the title, or with the type when there is no title, followed
  // by the object number. The number keeps labels apart where titles or types repeat.
  tab.click("Intro \u00b7 6");
  EXPECT_EQ(tab.state.selected, (ObjRef{6, 0}));
  EXPECT_EQ(tab.node(Role::TextField, "Language").value, "en-US");
  EXPECT_EQ(tab.out.page, std::optional<std::size_t>(0));
  // Without this the next check would pass on the page left by the row click, even if the page
  // button did nothing.
  tab.out.page.reset();
  tab.click("Go to page 1");
  EXPECT_EQ(tab.out.page, std::optional<std::size_t>(0));
  EXPECT_TRUE(tab.find(Role::Label, "6 0 R"));
}

TEST(TagsTab, SearchingCountsTheRowsAndFoldingHidesABranch) {
  Tab tab;
  tab.draw();
  // The rows fold through their own buttons: the section's branch goes, the section stays.
  const auto folds = folium_ui::testing::widgets_of(tab.h, Role::Button, "Collapse tag");
  // Only the rows in view are laid out: Document and the first section fold here.
  ASSERT_EQ(folds.size(), 2u);
  // Both fold buttons carry the same label, so the second is pressed by its id. It belongs to
  // section 7, the second row that has children.
  tab.h.ctx().registry().queue({folds[1].id, ActionKind::Click, {}});
  tab.draw();
  EXPECT_EQ(tab.state.collapsed, (std::set<ObjRef>{ObjRef{7, 0}}));
  // The eight tags less the two below section 7.
  EXPECT_TRUE(tab.find(Role::Label, "6 tags"));
  EXPECT_FALSE(tab.find(Role::Button, "Chart \u00b7 8"));
  EXPECT_TRUE(tab.find(Role::Button, "Expand tag"));
  tab.set("Find a tag", "fig");
  // The two matches with their ancestors 7 and 5. The figure shows again although its section is
  // still folded, since a search looks past the folding.
  EXPECT_TRUE(tab.find(Role::Label, "4 tags"));
  EXPECT_TRUE(tab.find(Role::Button, "Chart \u00b7 8"));
  EXPECT_TRUE(tab.find(Role::Button, "ConFIGuration \u00b7 9"));
  // No fold buttons while searching.
  EXPECT_FALSE(tab.find(Role::Button, "Expand tag"));
  EXPECT_FALSE(tab.find(Role::Button, "Collapse tag"));
  tab.set("Find a tag", "no such tag");
  EXPECT_TRUE(tab.find(Role::Label, "0 tags"));
  // The form belongs to the selected tag and not to the rows, so it stays when the search leaves
  // no row.
  EXPECT_TRUE(tab.find(Role::TextField, "Tag type"));
  tab.set("Find a tag", "");
  // Six and not eight: the folding was kept through the search and applies again once the query is
  // empty.
  EXPECT_TRUE(tab.find(Role::Label, "6 tags"));
}

TEST(TagsTab, UnsavedChangesHoldTheSelectionAndRevertPutsTheTagBack) {
  Tab tab;
  tab.draw();
  // A fresh draft equals its tag, so there is nothing to save or to revert.
  EXPECT_TRUE(tab.node(Role::Button, "Save tag properties").flags.disabled);
  EXPECT_TRUE(tab.node(Role::Button, "Revert changes").flags.disabled);
  tab.set("Title", "Whole report");
  EXPECT_FALSE(tab.node(Role::Button, "Save tag properties").flags.disabled);
  EXPECT_FALSE(tab.node(Role::Button, "Revert changes").flags.disabled);
  // While the draft has changes, the rows of other tags are disabled and only the edited tag's own
  // row can be pressed.
  EXPECT_TRUE(tab.node(Role::Button, "Intro \u00b7 6").flags.disabled);
  EXPECT_FALSE(tab.node(Role::Button, "Document \u00b7 5").flags.disabled);
  // Pressing the disabled row must leave the selection alone, and with it the typed title.
  tab.click("Intro \u00b7 6");
  EXPECT_EQ(tab.state.selected, (ObjRef{5, 0}));
  // The checker's choice of another tag changes nothing either.
  EXPECT_EQ(tags_ui::select(tab.state, tab.doc, tab.tags, ObjRef{8, 0}), tags_ui::Selected::Unsaved);
  EXPECT_EQ(tab.state.selected, (ObjRef{5, 0}));
  EXPECT_EQ(tab.state.draft.title, "Whole report");
  // The checker's choice of the tag being edited shows it and keeps what was typed.
  EXPECT_EQ(tags_ui::select(tab.state, tab.doc, tab.tags, ObjRef{5, 0}), tags_ui::Selected::Done);
  EXPECT_EQ(tab.state.draft.title, "Whole report");
  tab.click("Revert changes");
  // The document tag has no title, so reverting gives an empty field.
  EXPECT_EQ(tab.state.draft.title, "");
  EXPECT_FALSE(tab.node(Role::Button, "Intro \u00b7 6").flags.disabled);
  // A cleared type cannot be saved, even as a change.
  tab.set("Tag type", "");
  EXPECT_TRUE(tab.node(Role::Button, "Save tag properties").flags.disabled);
  // Revert depends only on there being a change, while Save also needs a type. Clearing the type
  // therefore leaves a way back.
  EXPECT_FALSE(tab.node(Role::Button, "Revert changes").flags.disabled);
  tab.set("Tag type", "Part");
  tab.click("Save tag properties");
  ASSERT_TRUE(tab.out.edit);
  // The title was reverted earlier, so the type is the only change and comes out as a single edit
  // and not as a batch. The 0 is the type property as the edit stores it.
  EXPECT_EQ(*tab.out.edit, Edit(Edit::SetTagProperty{ObjRef{5, 0}, 0, std::string("Part")}));
}

TEST(TagsTab, ADocumentThatMayNotBeChangedKeepsItsFieldsAndSaveDisabled) {
  Tab tab;
  tab.editable = false;
  tab.draw();
  for (const char* label : {"Tag type", "Title", "Actual text", "Alternate text", "Language"})
    EXPECT_TRUE(tab.node(Role::TextField, label).flags.disabled) << label;
  EXPECT_TRUE(tab.node(Role::Button, "Save tag properties").flags.disabled);
  // Searching and choosing tags change nothing in the document, so they stay usable when the
  // fields are not.
  EXPECT_FALSE(tab.node(Role::TextField, "Find a tag").flags.disabled);
  EXPECT_FALSE(tab.node(Role::Button, "Intro \u00b7 6").flags.disabled);
}

TEST(TagsTab, DeepTagsAreIndentedNoFurtherThanEightLevels) {
  // Each level adds 12, so level 3 gives 36 and level 8 gives 96, where it stops: level 20 gives
  // 96 as well.
  EXPECT_EQ(tags_ui::indent(0), 0.0f);
  EXPECT_EQ(tags_ui::indent(3), 36.0f);
  EXPECT_EQ(tags_ui::indent(8), 96.0f);
  EXPECT_EQ(tags_ui::indent(20), 96.0f);
  Tab tab;
  tab.tags.clear();
  for (std::uint32_t i = 0; i <= 20; ++i)
    tab.tags.push_back(tag(100 + i, "Div", i, i == 0 ? std::nullopt : std::optional<std::uint32_t>(99 + i)));
  tab.tags[8].title = "eight";
  tab.tags[20].title = "twenty";
  tab.draw();
  // The list lays out only the rows in view: the wheel over it brings the deeper ones in.
  const auto list = tab.node(Role::Button, "Div \u00b7 100").bounds;
  // Scrolls one notch at a time until the row is laid out. It only ever scrolls towards the deeper
  // rows, so rows have to be asked for from the top down. The limit of 60 ends the loop if the row
  // never appears, and the lookup after it then fails the test.
  const auto scroll_to = [&](std::string_view label) {
    for (int i = 0; i < 60 && !tab.find(Role::Button, label); ++i) {
      // The pointer goes to where the first row was at the start, just inside its right edge. That
      // place stays within the list after the row itself has scrolled away.
      tab.h.move({list.x1 - 4, list.y0 + 4});
      tab.h.ctx().input().push({.kind = loom_ui::gui::InputEvent::Kind::Wheel, .wheel = {0, -1}});
      tab.draw();
    }
    return tab.node(Role::Button, label).bounds;
  };
  const auto eight = scroll_to("eight \u00b7 108");
  const auto twenty = scroll_to("twenty \u00b7 120");
  // Only the left edges are compared, because the two rows were measured at different scroll
  // positions.
  EXPECT_EQ(twenty.x0, eight.x0);
  EXPECT_GT(eight.x0, list.x0);
  EXPECT_FALSE(tab.find(Role::Button, "Div \u00b7 100"));  // scrolled out of view
}

// Document > four Sect > five P each: 25 rows, far more than the list shows at once.
std::vector<TagInfo> long_tree() {
  std::vector<TagInfo> out{tag(1, "Document", 0, std::nullopt)};
  for (std::uint32_t s = 0; s < 4; ++s) {
    // The sections are 10, 20, 30 and 40, and their paragraphs 11 to 15 and so on up to 45. A
    // number thus tells its type: 1 is the document, a multiple of ten a section, anything else a
    // paragraph.
    const std::uint32_t sect = 10 + s * 10;
    out.push_back(tag(sect, "Sect", 1, 1));
    for (std::uint32_t p = 1; p <= 5; ++p) out.push_back(tag(sect + p, "P", 2, sect));
  }
  // The last paragraph, 45, is the only tag with a page, so a page reported by the keys can come
  // from no other row.
  out.back().page = 2;
  return out;
}

TEST(TagsTab, TheKeysBrowseTheTreeAndKeepTheSelectedRowInView) {
  using loom_ui::gui::Key;
  Tab tab;
  tab.tags = long_tree();
  tab.draw();
  const auto press = [&](Key key) {
    tab.h.ctx().input().push({.kind = loom_ui::gui::InputEvent::Kind::Key, .down = true, .key = key});
    tab.draw();
  };
  const auto selected = [&] { return tab.state.selected.value_or(ObjRef{}).num; };
  // The root's row before any scrolling marks the top of the list, against which the selected rows
  // are measured later.
  const auto list = tab.node(Role::Button, "Document \u00b7 1").bounds;
  // The keys belong to the list once a row was clicked.
  press(Key::Down);
  // The root was selected by the drawing, not by a click, so the list does not have the keys yet
  // and Down does nothing.
  EXPECT_EQ(selected(), 1u);
  tab.click("Sect \u00b7 10");
  EXPECT_EQ(selected(), 10u);
  struct Step {
    const char* what;
    Key key;
    std::uint32_t selected;
    std::size_t rows;
  };
  // The steps build on each other and cannot be reordered. Left on paragraph 11 moves to section
  // 10, and a second Left folds it, which takes its five paragraphs out of the 25 rows. Down then
  // goes from 10 straight to 20, and Right on 10 brings the five back.
  const std::vector<Step> steps = {
      {"down to the first paragraph", Key::Down, 11, 25},
      {"left goes up to the parent", Key::Left, 10, 25},
      {"left on an open parent folds it", Key::Left, 10, 20},
      {"down skips the folded rows", Key::Down, 20, 20},
      {"up comes back", Key::Up, 10, 20},
      {"right unfolds", Key::Right, 10, 25},
      {"end goes to the last row", Key::End, 45, 25},
      {"home to the first", Key::Home, 1, 25},
      {"up at the top stays", Key::Up, 1, 25},
  };
  for (const Step& step : steps) {
    press(step.key);
    EXPECT_EQ(selected(), step.selected) << step.what;
    EXPECT_TRUE(tab.find(Role::Label, std::to_string(step.rows) + " tags")) << step.what;
    // The selected row is laid out, inside the list, and keeps the keys.
    const auto row = tab.find(Role::Button, (selected() == 1    ? std::string("Document")
                                             : selected() % 10 ? std::string("P")
                                                               : std::string("Sect")) +
                                                " \u00b7 " + std::to_string(selected()));
    ASSERT_TRUE(row) << step.what;
    EXPECT_GE(row->bounds.y0, list.y0 - 0.5f) << step.what;
    // The list's visible height is taken as 100 from the root row's first position, with half a
    // unit allowed for rounding. A row that was selected but left outside that span fails here.
    EXPECT_LE(row->bounds.y1, list.y0 + 100.5f) << step.what;
    // The focus has to move along with the selection, or the next key would no longer reach the
    // list.
    EXPECT_EQ(tab.h.ctx().focused(), row->id) << step.what;
    if (selected() == 45) {
      // Choosing a row by key reports its page just as a click does.
      EXPECT_EQ(tab.out.page, 2u) << step.what;
    }
  }
  // A draft with changes holds its tag against the keys too, and a click on its row keeps
  // what was typed.
  tab.set("Title", "Changed");
  // This click gives the keys back to the list, so that the Down below is stopped by the changed
  // draft and not by a lack of focus.
  tab.click("Document \u00b7 1");
  EXPECT_EQ(tab.state.draft.title, "Changed");
  press(Key::Down);
  EXPECT_EQ(selected(), 1u);
  EXPECT_EQ(tab.state.draft.title, "Changed");
}

TEST(TagsTab, ATagChosenFromOutsideIsScrolledIntoView) {
  Tab tab;
  tab.tags = long_tree();
  tab.draw();
  // The row has to be out of view at first, or finding it later would not show that the list
  // scrolled.
  EXPECT_FALSE(tab.find(Role::Button, "P \u00b7 45"));
  ASSERT_EQ(tags_ui::select(tab.state, tab.doc, tab.tags, ObjRef{45, 0}), tags_ui::Selected::Done);
  tab.draw();
  ASSERT_TRUE(tab.find(Role::Button, "P \u00b7 45"));
  EXPECT_TRUE(tab.node(Role::Button, "P \u00b7 45").flags.selected);
}

// Document > H1 "Intro" (en-US, page 1), Figure (page 1).
std::string tagged_pdf() {
  // The objects are numbered from 1 in this order, as their references to each other show: the
  // document tag is 5, the heading 6 and the figure 7. The tests use these numbers in row labels
  // and lookups, so a new object belongs at the end.
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 4 0 R /MarkInfo << /Marked true >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
       "<< /Type /StructTreeRoot /K [5 0 R] >>",
       "<< /S /Document /P 4 0 R /K [6 0 R 7 0 R] >>",
       "<< /S /H1 /P 5 0 R /T (Intro) /Lang (en-US) /Pg 3 0 R >>",
       "<< /S /Figure /P 5 0 R /Pg 3 0 R >>"});
}

// The window's inspector on the Tags tab over an open document, with its dialogs.
struct Screen : folium_ui::testing::DialogScreen {
  Screen() = default;
  explicit Screen(loom_ui::gui::Vec2 size) : DialogScreen(size) {}
  folium_ui::Accessibility& a11y() { return folium_ui::accessibility_of(*app); }
  // Draws the inspector and the dialogs over the same application, so that a change made in one is
  // seen by the other within these three frames.
  void frames() {
    for (int i = 0; i < 3; ++i) {
      now += 0.05;
      folium_ui::testing::frame(h, now, [&](Ui& ui) {
        folium_ui::panels::right_panel(*app, ui);
        folium_ui::dialogs::show(*app, h.ctx());
      });
    }
  }
  // The command brings the Tags tab up, and the frames after it fill the registry, without which
  // no widget could be looked up.
  void open_tags(const std::string& pdf) {
    open(pdf, "Tagged.pdf");
    EXPECT_TRUE(app->execute("a11y.tags"));
    frames();
  }
  void act(Role role, std::string_view label, ActionKind kind, std::string value = {}) {
    h.ctx().registry().queue({node(role, label).id, kind, std::move(value)});
    frames();
  }
  // Reads the listing the tab works from and not the draft, so it tells what the document holds.
  // The reference leads into the listing as it is at the call; ask again after an edit or an undo.
  // An unknown number fails the test and gives a blank tag.
  const TagInfo& listed(std::uint32_t num) {
    static TagInfo none;
    for (const TagInfo& t : *a11y().tags.tags(doc()))
      if (t.id.num == num) return t;
    ADD_FAILURE() << num;
    return none;
  }
  // One label for each step that can be undone, so the length of the result tells how many steps a
  // save made.
  std::vector<std::string> steps() {
    std::vector<std::string> out;
    for (const auto& step : doc().editor->undo) out.push_back(step.label.text());
    return out;
  }
};

TEST(TagsTabInWindow, ClearingTheLanguageAndChangingThreeFieldsAreOneStepEach) {
  Screen s;
  s.open_tags(tagged_pdf());
  EXPECT_TRUE(s.find(Role::Label, "3 tags"));
  s.act(Role::Button, "Intro \u00b7 6", ActionKind::Click);
  s.act(Role::TextField, "Language", ActionKind::SetValue, "");
  s.act(Role::Button, "Save tag properties", ActionKind::Click);
  // Saving an emptied field removes the property from the tag; it does not leave an empty language
  // behind.
  EXPECT_EQ(s.listed(6).lang, std::nullopt);
  EXPECT_EQ(s.steps(), std::vector<std::string>{"Change tag properties"});
  // The new listing agrees with the draft: nothing is left to save or revert.
  EXPECT_TRUE(s.node(Role::Button, "Revert changes").flags.disabled);
  s.act(Role::TextField, "Tag type", ActionKind::SetValue, "H2");
  s.act(Role::TextField, "Title", ActionKind::SetValue, "Start");
  s.act(Role::TextField, "Actual text", ActionKind::SetValue, "Begin here");
  s.act(Role::Button, "Save tag properties", ActionKind::Click);
  // Three changed fields add one step, under the same label that a single change gets.
  EXPECT_EQ(s.steps(), (std::vector<std::string>{"Change tag properties", "Change tag properties"}));
  const TagInfo& heading = s.listed(6);
  EXPECT_EQ(heading.tag_type, "H2");
  EXPECT_EQ(heading.title, "Start");
  EXPECT_EQ(heading.actual_text, "Begin here");
  EXPECT_TRUE(s.find(Role::Button, "Start \u00b7 6"));
  // One undo takes the three back together.
  ASSERT_TRUE(s.app->session.undo(s.app->tabs[0]->view.doc));
  EXPECT_EQ(s.listed(6).tag_type, "H1");
  EXPECT_EQ(s.listed(6).title, "Intro");
}

TEST(TagsTabInWindow, AlternateTextSetInTheDialogIsShownAndKeptBySavingTheTab) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Screen s;
  s.open_tags(tagged_pdf());
  s.act(Role::Button, "Figure \u00b7 7", ActionKind::Click);
  EXPECT_EQ(s.node(Role::TextField, "Alternate text").value, "");
  // The dialog sets the figure's text while the tab shows the figure.
  ASSERT_TRUE(s.app->execute("a11y.alt_text"));
  s.frames();
  // The document has one figure, so the dialog offers one text to fill in.
  ASSERT_EQ(s.a11y().alt.texts.size(), 1u);
  s.a11y().alt.texts[0] = "Sales by month";
  s.act(Role::Button, "Save & Close", ActionKind::Click);
  ASSERT_FALSE(s.app->dialog);
  EXPECT_EQ(s.listed(7).alt, "Sales by month");
  // The field was not edited, so it follows the new listing. Had the draft kept its old empty
  // text, the tab would show a change, and saving it would remove what the dialog had set.
  EXPECT_EQ(s.node(Role::TextField, "Alternate text").value, "Sales by month");
  EXPECT_TRUE(s.node(Role::Button, "Save tag properties").flags.disabled);
  // A change of another property in the tab writes that one alone.
  s.act(Role::TextField, "Title", ActionKind::SetValue, "Chart");
  s.act(Role::Button, "Save tag properties", ActionKind::Click);
  EXPECT_EQ(s.listed(7).title, "Chart");
  EXPECT_EQ(s.listed(7).alt, "Sales by month");
  // What the user typed in the tab outlives a change made elsewhere.
  s.act(Role::TextField, "Language", ActionKind::SetValue, "de");
  // Undoes only the last step, the title. The alternate text was an earlier step and stays, while
  // the language typed but not yet saved is in no step at all.
  ASSERT_TRUE(s.app->session.undo(s.app->tabs[0]->view.doc));
  s.frames();
  EXPECT_EQ(s.node(Role::TextField, "Title").value, "");
  EXPECT_EQ(s.node(Role::TextField, "Language").value, "de");
  EXPECT_EQ(s.node(Role::TextField, "Alternate text").value, "Sales by month");
  // Puts the title back before the language is saved, so that the file has to hold the work of the
  // dialog and of both saves in the tab.
  ASSERT_TRUE(s.app->session.redo(s.app->tabs[0]->view.doc));
  s.frames();
  s.act(Role::Button, "Save tag properties", ActionKind::Click);
  folium_testing::TempDir dir;
  const auto path = dir / "saved.pdf";
  ASSERT_TRUE(s.save_first_tab(path));
  const auto shown = folium_ui::testing::qpdf_json(path);
  // In its JSON, qpdf marks text strings with a leading "u:", which is why the expected values
  // have it.
  for (const char* held : {"\"/Alt\": \"u:Sales by month\"", "\"/T\": \"u:Chart\"", "\"/Lang\": \"u:de\""})
    EXPECT_NE(shown.out.find(held), std::string::npos) << held << shown.out;
}

// Document > `n` paragraphs on one page, the paragraphs numbered from 6.
std::string long_tagged_pdf(std::uint32_t n) {
  std::vector<std::string> objects{
      "<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 4 0 R /MarkInfo << /Marked true >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
      "<< /Type /StructTreeRoot /K [5 0 R] >>"};
  std::string kids;
  // The first five objects are fixed, so paragraph i gets the number 6 + i. With 30 paragraphs the
  // last is 35, and the document tag brings the listing to 31.
  for (std::uint32_t i = 0; i < n; ++i) kids += std::to_string(6 + i) + " 0 R ";
  objects.push_back("<< /S /Document /P 4 0 R /K [" + kids + "] >>");
  for (std::uint32_t i = 0; i < n; ++i) objects.push_back("<< /S /P /P 5 0 R /Pg 3 0 R >>");
  return folium_testing::write_pdf(objects);
}

TEST(TagsTabInWindow, TheWheelOverTheListScrollsTheListAndNotThePanel) {
  // A low window, so that the panel has more content than fits and could scroll itself; otherwise
  // an unmoved panel would prove nothing.
  Screen s({1200, 420});
  s.open_tags(long_tagged_pdf(30));
  // The count stands outside the list, so its position moves only when the panel scrolls.
  const auto count_at = [&] { return s.node(Role::Label, "31 tags").bounds.y0; };
  const float top = count_at();
  const auto first = s.node(Role::Button, "Document \u00b7 5").bounds;
  const auto wheel = [&](loom_ui::gui::Vec2 at) {
    s.h.move(at);
    s.h.ctx().input().push({.kind = loom_ui::gui::InputEvent::Kind::Wheel, .wheel = {0, -1}});
    s.frames();
  };
  for (int i = 0; i < 40 && !s.find(Role::Button, "P \u00b7 35"); ++i)
    wheel({first.x1 - 4, first.y0 + 4});
  EXPECT_TRUE(s.find(Role::Button, "P \u00b7 35"));
  EXPECT_FALSE(s.find(Role::Button, "Document \u00b7 5"));
  EXPECT_EQ(count_at(), top);
  // Below the list the wheel scrolls the panel as before.
  const auto field = s.node(Role::TextField, "Tag type").bounds;
  // The pointer has to land on the field inside the window, which is 420 high, for the wheel to
  // reach the panel.
  ASSERT_LT(field.y0, 400);
  wheel({field.x0 + 4, field.y0 + 4});
  EXPECT_LT(count_at(), top) << s.node(Role::Button, "Save tag properties").bounds.y1;
}

TEST(TagsTabInWindow, ATitleNeedingUtf16IsWrittenAsQpdfReadsIt) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Screen s;
  s.open_tags(tagged_pdf());
  // The check mark is not in PDFDocEncoding, though the accented letters are, so the title as a
  // whole has to be written in UTF-16.
  const std::string title = "\u00dcn\u00efc\u00f8d\u00e9 \u2713";
  s.act(Role::TextField, "Title", ActionKind::SetValue, title);
  s.act(Role::Button, "Save tag properties", ActionKind::Click);
  folium_testing::TempDir dir;
  const auto path = dir / "saved.pdf";
  ASSERT_TRUE(s.save_first_tab(path));
  const auto shown = folium_ui::testing::qpdf_json(path);
  EXPECT_NE(shown.out.find("\"/T\": \"u:" + title + "\""), std::string::npos)
      << shown.out << shown.err;
  // Exit code 0 means that qpdf found neither errors nor warnings in the saved file.
  EXPECT_EQ(folium_testing::run_tool({"qpdf", "--check", path.string()}).exit_code, 0);
}

TEST(TagsTabInWindow, ARefusedSaveIsToldWithTheTagErrorAndChangesNothing) {
  Screen s;
  s.open_tags(tagged_pdf());
  // The tab enables Save for any changed type that is not empty. This one is refused only when the
  // edit is carried out, so the refusal has to come back as a notice.
  s.act(Role::TextField, "Tag type", ActionKind::SetValue, "Not a name!");
  s.act(Role::Button, "Save tag properties", ActionKind::Click);
  const std::string reason = folium_a11y::TagError::of(folium_a11y::TagErrorKind::BadType).message();
  EXPECT_EQ(s.app->notice.text.value_or(""), "Change tag properties failed: " + reason);
  // A refused edit must leave no step behind, or an undo would have nothing to take back.
  EXPECT_TRUE(s.steps().empty());
  EXPECT_EQ(s.listed(5).tag_type, "Document");
}

TEST(TagsTabInWindow, RestrictedPermissionsListTheTagsButKeepTheFieldsDisabled) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Screen s;
  // The empty user password lets the document open without asking, with the owner's restriction on
  // changes in force.
  s.open_tags(folium_testing::qpdf_encrypt(tagged_pdf(), "", "owner", {"--modify=none"}));
  EXPECT_TRUE(s.find(Role::Button, "Intro \u00b7 6"));
  EXPECT_TRUE(s.node(Role::TextField, "Title").flags.disabled);
  EXPECT_TRUE(s.node(Role::Button, "Save tag properties").flags.disabled);
}

TEST(TagsTabInWindow, TheCheckersTagIsSelectedUnlessADraftWouldBeLost) {
  Screen s;
  s.open_tags(tagged_pdf());
  const folium_engine::DocId id = s.app->tabs[0]->view.doc;
  using folium_ui::a11y_ui::A11yAction;
  // Another panel is put in front first, so that the check below shows the action itself bringing
  // the Tags tab up.
  folium_ui::dock_of(*s.app).state().right = folium_ui::RightPanel::Pages;
  s.a11y().carry_out(A11yAction{A11yAction::ShowTag{0, std::nullopt, ObjRef{7, 0}}});
  s.frames();
  EXPECT_EQ(folium_ui::dock_of(*s.app).state().right, folium_ui::RightPanel::Tags);
  EXPECT_EQ(s.a11y().tags.selected, (ObjRef{7, 0}));
  EXPECT_TRUE(s.node(Role::Button, "Figure \u00b7 7").flags.selected);
  // This leaves an unsaved change in the draft, which is what makes the next action be refused
  // with a notice.
  s.act(Role::TextField, "Alternate text", ActionKind::SetValue, "Sales by month");
  s.a11y().carry_out(A11yAction{A11yAction::ShowTag{0, std::nullopt, ObjRef{6, 0}}});
  EXPECT_EQ(s.app->notice.text.value_or(""), "Save or revert changes before selecting another tag.");
  EXPECT_EQ(s.a11y().tags.selected, (ObjRef{7, 0}));
  // An element the listing lacks selects nothing.
  s.a11y().tags.draft = tags_ui::Draft::from_tag(s.listed(7));
  s.a11y().carry_out(A11yAction{A11yAction::ShowTag{0, std::nullopt, ObjRef{99, 0}}});
  EXPECT_EQ(s.a11y().tags.selected, (ObjRef{7, 0}));
  EXPECT_EQ(s.a11y().tags.doc, id);
}

}  // namespace a11y_tags_tab_test
