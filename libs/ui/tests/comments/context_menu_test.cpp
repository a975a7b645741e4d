// The comment section of the page's context menu without a window: its entries on a
// comment and on an empty spot, which are dimmed, and what each one leaves behind.

#include <gtest/gtest.h>

#include "folium/engine/edit.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/comments/context_menu.hpp"
#include "folium/ui/comments/state.hpp"
#include "ui_harness.hpp"

namespace {

using folium_render::inspect::Annotation;
using folium_ui::Role;
namespace comments = folium_ui::comments;
namespace canvas = folium_ui::canvas;

// An unlocked comment without text or colour. Its name is built from its index, so index 0 gives
// "c0", the name reply_to must be given to attach a reply. The rectangle's corner (110, 70) is
// also the anchor expected when its text is edited.
Annotation comment(std::string subtype, std::size_t index) {
  Annotation a;
  a.subtype = std::move(subtype);
  a.index = index;
  a.rect = {10, 20, 110, 70};
  a.name = "c" + std::to_string(index);
  return a;
}

// Without a state this is a plain reply; with one it records a status or a checkmark. All replies
// share index 50, so a test that selects a reply must first give it an index of its own.
Annotation reply_to(const std::string& name, std::optional<std::string> state) {
  Annotation a;
  a.subtype = "Text";
  a.index = 50;
  a.in_reply_to = name;
  a.state = std::move(state);
  return a;
}

// A menu that is drawn frame by frame with run. The result is replaced in each frame, while slot
// and copied keep their last value until another entry overwrites them, so a test that clicks
// several entries reads the most recent request.
struct Menu {
  folium_ui::testing::Harness h{{800, 600}};
  std::vector<Annotation> annotations;
  canvas::DocView view;
  folium_ui::comments::CommentView tools;
  bool can_annotate = true;
  std::optional<comments::CanvasAction> slot;
  std::optional<std::string> copied;
  comments::MenuResult result;
  double now = 0;
  void run() {
    now += 0.016;
    folium_ui::testing::frame(h, now, [&](folium_ui::Ui& ui) {
      // The menu spans x 100 to 330. The status test relies on that right edge to tell submenu
      // entries from the menu's own.
      folium_ui::Ui rows = ui.child("menu", {100, 100, 330, 560});
      comments::MenuInput in;
      in.annotations = &annotations;
      in.author = "Ana";
      in.can_annotate = can_annotate;
      in.copy_text = [&](const std::string& t) { copied = t; };
      result = comments::context_menu(rows, view, tools, in, slot);
    });
  }
  // (label, enabled) of the menu's items, top to bottom.
  std::vector<std::pair<std::string, bool>> items() const {
    std::vector<std::pair<std::string, bool>> out;
    // The cast is there because the harness is reached through non-const calls. The registry is
    // only read, and the menus in these tests are not const objects, so the cast is well defined.
    for (const auto& n : const_cast<Menu*>(this)->h.ctx().registry().last_frame())
      if (n.role == Role::MenuItem) out.emplace_back(n.label, !n.flags.disabled);
    return out;
  }
  std::vector<std::string> labels() const {
    std::vector<std::string> out;
    for (const auto& [l, e] : items()) out.push_back(l);
    return out;
  }
  void click(std::string_view label, Role role = Role::MenuItem) {
    // The helper draws the frames it needs through the callback, so no run is needed after a
    // click.
    folium_ui::testing::click_widget(h, role, label, [&] { run(); });
  }
  void select(std::size_t index) { view.selected_comment = {0, index}; }
  // Null when nothing was requested or when the request is of another kind, such as showing the
  // panel. The pointer leads into slot and must not be kept across a click that may replace its
  // value.
  const folium_engine::Edit* edit() const {
    if (!slot) return nullptr;
    const auto* apply = std::get_if<comments::CanvasAction::Apply>(&slot->value);
    return apply ? &apply->edit : nullptr;
  }
};

// Dimmed entries are listed as well, so this list holds for locked comments and for pages that may
// not be annotated. The checkmark entry has this wording only while the comment is unmarked.
const std::vector<std::string> kCommentEntries{
    "Edit text…", "Reply",  "Set status",   "Colour", "Mark with checkmark", "Copy text",
    "Delete",     "Properties…", "Make Current Properties Default"};

TEST(CommentMenu, EmptySpotOffersANoteThereAndThePanel) {
  Menu m;
  m.tools.menu_anchor = std::pair<std::uint64_t, comments::UserPoint>{0, {40, 500}};
  m.run();
  EXPECT_EQ(m.labels(), (std::vector<std::string>{"Add a sticky note here", "Comments panel"}));
  m.click("Add a sticky note here");
  ASSERT_TRUE(m.tools.composer);
  EXPECT_EQ(m.tools.composer->kind, comments::Composer::Kind::Note);
  EXPECT_EQ(m.tools.composer->anchor, (std::pair<double, double>{40, 500}));
  EXPECT_TRUE(m.tools.composer->text.empty());
  EXPECT_TRUE(m.tools.composer->focus);
  EXPECT_TRUE(m.result.close);
  // Without an anchor only the panel is offered; it acts even when annotating is not allowed.
  Menu n;
  n.can_annotate = false;
  n.run();
  EXPECT_EQ(n.items(), (std::vector<std::pair<std::string, bool>>{{"Comments panel", true}}));
  n.click("Comments panel");
  ASSERT_TRUE(n.slot);
  EXPECT_TRUE(std::holds_alternative<comments::CanvasAction::ShowPanel>(n.slot->value));
}

TEST(CommentMenu, RepliesAndMissingCommentsGetThePageEntries) {
  Menu m;
  m.annotations = {comment("Square", 0), reply_to("c0", std::nullopt)};
  // The fixed index 50 would not match the selection of index 1 made next.
  m.annotations[1].index = 1;
  m.select(1);
  m.run();
  EXPECT_EQ(m.labels(), (std::vector<std::string>{"Comments panel"}));
  // No comment has index 7. A selection that points at nothing is treated like an empty spot, and
  // without a menu anchor that leaves the panel entry alone.
  m.select(7);
  m.run();
  EXPECT_EQ(m.labels(), (std::vector<std::string>{"Comments panel"}));
}

TEST(CommentMenu, EnabledEntriesFollowLockAndPermissionsAndKind) {
  struct Case {
    std::string subtype;
    bool locked;
    bool can_annotate;
    std::vector<std::string> disabled;
  };
  // A lock dims Delete and nothing else. Without permission to annotate, "Copy text" and "Make
  // Current Properties Default" remain, as neither changes the page. A stamp has no properties to
  // offer as defaults.
  const Case cases[] = {
      {"Square", false, true, {}},
      {"Square", true, true, {"Delete"}},
      {"Square", false, false,
       {"Edit text…", "Reply", "Set status", "Colour", "Mark with checkmark", "Delete",
        "Properties…"}},
      {"Stamp", false, true, {"Make Current Properties Default"}},
  };
  for (const auto& c : cases) {
    Menu m;
    m.annotations = {comment(c.subtype, 0)};
    m.annotations[0].locked = c.locked;
    m.can_annotate = c.can_annotate;
    m.select(0);
    m.run();
    EXPECT_EQ(m.labels(), kCommentEntries) << c.subtype;
    std::vector<std::string> off;
    // The labels are gathered from top to bottom, so the expected lists above must follow the
    // menu's order.
    for (const auto& [label, enabled] : m.items())
      if (!enabled) off.push_back(label);
    EXPECT_EQ(off, c.disabled) << c.subtype << c.locked << c.can_annotate;
    // A disabled submenu does not open.
    m.click("Set status");
    // "Accepted" exists only inside the submenu, so finding it shows that the submenu opened. It
    // does so for the locked comment too.
    EXPECT_EQ(m.h.ctx().registry().find(Role::MenuItem, "Accepted").has_value(), c.can_annotate);
  }
}

TEST(CommentMenu, CheckmarkLabelFollowsTheLatestMarkedOrUnmarkedReply) {
  struct Case {
    std::vector<std::optional<std::string>> states;
    bool named;
    std::string label;
  };
  // The search takes the last reply in the list that is either "Marked" or "Unmarked". In
  // {"Marked", "Accepted"} the status is passed over and the mark still counts; in {"Unmarked",
  // "Marked", none} the plain reply is passed over in the same way. The last case removes the
  // comment's name, so the reply cannot be tied to it and its mark has no effect.
  const Case cases[] = {
      {{}, true, "Mark with checkmark"},
      {{"Marked"}, true, "Remove checkmark"},
      {{"Marked", "Accepted"}, true, "Remove checkmark"},
      {{"Marked", "Unmarked"}, true, "Mark with checkmark"},
      {{"Unmarked", "Marked", std::nullopt}, true, "Remove checkmark"},
      {{"Marked"}, false, "Mark with checkmark"},
  };
  for (const auto& c : cases) {
    Menu m;
    m.annotations = {comment("Text", 0)};
    for (const auto& s : c.states) m.annotations.push_back(reply_to("c0", s));
    if (!c.named) m.annotations[0].name.reset();
    m.select(0);
    m.run();
    EXPECT_TRUE(m.h.ctx().registry().find(Role::MenuItem, c.label)) << c.label;
    m.click(c.label);
    ASSERT_NE(m.edit(), nullptr);
    const auto* marked = m.edit()->get_if<folium_engine::Edit::SetMarked>();
    ASSERT_NE(marked, nullptr);
    // The entry is a toggle: the edit carries the opposite of the state that its label reflects.
    EXPECT_EQ(marked->marked, c.label == "Mark with checkmark");
    EXPECT_EQ(marked->author, "Ana");
  }
}

TEST(CommentMenu, StatusSubmenuListsTheStatesInOrderAndSetsOne) {
  Menu m;
  m.annotations = {comment("Square", 0), reply_to("c0", "Accepted")};
  m.select(0);
  m.run();
  m.click("Set status");
  std::vector<std::string> states;
  // Entries starting right of x 330 belong to the submenu. None of them is shown as selected, even
  // though a reply carries "Accepted".
  for (const auto& n : m.h.ctx().registry().last_frame())
    if (n.role == Role::MenuItem && n.bounds.x0 > 330) {
      states.push_back(n.label);
      EXPECT_FALSE(n.flags.selected);
    }
  EXPECT_EQ(states, (std::vector<std::string>{"None", "Accepted", "Cancelled", "Completed",
                                              "Rejected"}));
  m.click("Completed");
  ASSERT_NE(m.edit(), nullptr);
  const auto* set = m.edit()->get_if<folium_engine::Edit::SetReviewState>();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->status, folium_annot::ReviewState::Completed);
  EXPECT_EQ(set->author, "Ana");
  EXPECT_TRUE(m.result.close);
}

TEST(CommentMenu, ColourSubmenuChangesOnlyTheColour) {
  Menu m;
  m.annotations = {comment("Square", 0)};
  m.select(0);
  m.run();
  m.click("Colour");
  // A comment without a colour marks no swatch.
  ASSERT_TRUE(m.h.ctx().registry().find(Role::Button, "Gray"));
  for (const auto& n : m.h.ctx().registry().last_frame()) {
    if (n.role == Role::Button) {
      EXPECT_FALSE(n.flags.selected) << n.label;
    }
  }
  // The swatches are buttons, not menu items, so the role has to be given or the click would look
  // for a menu item.
  m.click("Gray", Role::Button);
  ASSERT_NE(m.edit(), nullptr);
  const auto* style = m.edit()->get_if<folium_engine::Edit::SetAnnotationStyle>();
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->stroke, (folium_engine::Color{0.5, 0.5, 0.5}));
  EXPECT_FALSE(style->width);
  EXPECT_FALSE(style->opacity);
  EXPECT_FALSE(style->endings);
  // A comment's own colour is marked.
  Menu k;
  k.annotations = {comment("Square", 0)};
  k.annotations[0].color = std::array<float, 3>{0.0f, 0.47f, 0.84f};
  k.select(0);
  k.run();
  k.click("Colour");
  EXPECT_TRUE(k.h.ctx().registry().find(Role::Button, "Blue")->flags.selected);
}

TEST(CommentMenu, DeleteClearsTheSelectionInTheSameFrame) {
  Menu m;
  // The square is second in the list but has index 3 on the page. The edit must carry the page
  // index, not the position in the list.
  m.annotations = {comment("Ink", 0), comment("Square", 3)};
  m.select(3);
  m.run();
  m.click("Delete");
  EXPECT_FALSE(m.view.selected_comment);
  ASSERT_NE(m.edit(), nullptr);
  const auto* del = m.edit()->get_if<folium_engine::Edit::DeleteAnnotation>();
  ASSERT_NE(del, nullptr);
  EXPECT_EQ(del->index, 3u);
}

TEST(CommentMenu, CopyTextCopiesTheTextAsGiven) {
  // A comment without text copies an empty string, so copied is set either way. The second text
  // holds marks that a format string or a label parser would alter.
  for (std::optional<std::string> text : {std::optional<std::string>{},
                                          std::optional<std::string>{"50% ##x {n} %s"}}) {
    Menu m;
    m.annotations = {comment("Text", 0)};
    m.annotations[0].contents = text;
    m.select(0);
    m.run();
    m.click("Copy text");
    ASSERT_TRUE(m.copied);
    EXPECT_EQ(*m.copied, text.value_or(""));
    EXPECT_FALSE(m.slot);
  }
}

TEST(CommentMenu, EditReplyPropertiesAndDefaultLeaveTheirRequests) {
  Menu m;
  // Index 2 at list position 0 again tells the page index from the list position in the requests
  // below.
  m.annotations = {comment("FreeText", 2)};
  m.annotations[0].contents = "hello";
  m.select(2);
  m.run();
  m.click("Edit text…");
  ASSERT_TRUE(m.tools.composer);
  EXPECT_EQ(m.tools.composer->kind, comments::Composer::Kind::EditText);
  EXPECT_EQ(m.tools.composer->index, 2u);
  EXPECT_EQ(m.tools.composer->text, "hello");
  // The composer is anchored at the rectangle's right edge and upper side in user space.
  EXPECT_EQ(m.tools.composer->anchor, (std::pair<double, double>{110, 70}));
  // A reply is written in the panel, so this entry asks for the panel and notes that the selection
  // came from the page.
  m.click("Reply");
  EXPECT_TRUE(m.tools.selection_from_page);
  ASSERT_TRUE(m.slot);
  EXPECT_TRUE(std::holds_alternative<comments::CanvasAction::ShowPanel>(m.slot->value));
  m.click("Properties…");
  const auto* props = std::get_if<comments::CanvasAction::Properties>(&m.slot->value);
  ASSERT_NE(props, nullptr);
  EXPECT_EQ(props->index, 2u);
  m.click("Make Current Properties Default");
  // This request is left in the tools as page and index; it does not go through slot.
  EXPECT_EQ(m.tools.default_request, (std::pair<std::uint64_t, std::uint64_t>{0, 2}));
}

}  // namespace
