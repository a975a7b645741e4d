// The comment tools in the whole application without a window: a tool chosen by its
// command draws on the page and the comment lands in the document as one undo step; the
// comment keys (Escape in its order, Delete) and a markup tool chosen over selected text.

#include <gtest/gtest.h>

#include "family_commands.hpp"
#include "folium/ui/app/family_entries.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/canvas/quick_bar.hpp"
#include "folium/ui/canvas/routing.hpp"
#include "folium/ui/doc_view.hpp"
#include "canvas/app_fixture.hpp"
#include "folium/ui/app/options.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/comments/state.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/comments/prefs.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/page_route.hpp"

namespace {

using namespace folium_ui::canvas;
using loom_ui::gui::Vec2;

struct CommentApp : folium_ui::testing::BlankPageApp {
  folium_ui::comments::CommentView& tools() { return folium_ui::comment_tools_of(*app, view().doc); }
  // The screen point of a user-space point of the page.
  Vec2 at(double x, double y) { return folium_ui::testing::letter_page_point(view(), x, y); }
  void settle() {
    for (int i = 0; i < 3; ++i) frame();
  }
  std::optional<loom_ui::gui::WidgetNode> find(loom_ui::gui::Role role, std::string_view label) {
    return h.ctx().registry().find(role, label);
  }
  void press_widget(loom_ui::gui::Role role, std::string_view label) {
    folium_ui::testing::click_widget(h, role, label, [&] {
      frame();
      frame();
    });
  }
  void right_click(Vec2 p) {
    folium_ui::testing::click_over_frames(h, p, [&] { frame(); }, 1);
    frame();
  }
  // A rectangle drawn with the rectangle tool from (100, 700) to (300, 500).
  bool draw_square() {
    settle();
    app->execute("comment.square");
    settle();
    drag(at(100, 700), at(300, 500));
    return doc().info.annotations.size() == 1;
  }
  void drag(Vec2 from, Vec2 to) {
    BlankPageApp::drag(folium_ui::testing::straight(from, to), 5);
    frame();
  }
};

TEST(CommentApp, ARectangleDrawnWithItsCommandIsOneUndoStep) {
  CommentApp s;
  s.settle();
  ASSERT_FALSE(s.view().drawn.page_xforms.empty());
  EXPECT_TRUE(s.app->execute("comment.square"));
  EXPECT_EQ(folium_ui::canvas::quick_tool_of(*s.app), QuickTool::of(CommentTool::Square));
  // Choosing the tool brings up the Comments tab, which moves the page.
  s.settle();
  s.drag(s.at(100, 700), s.at(300, 500));
  const auto& annots = s.doc().info.annotations;
  ASSERT_EQ(annots.size(), 1u);
  EXPECT_EQ(annots[0].subtype, "Square");
  EXPECT_NEAR(annots[0].rect[0], 100, 2);
  EXPECT_NEAR(annots[0].rect[3], 700, 2);
  EXPECT_TRUE(s.doc().modified);
  // The drawing tool stays; the new comment is selected.
  EXPECT_EQ(folium_ui::canvas::quick_tool_of(*s.app), QuickTool::of(CommentTool::Square));
  ASSERT_TRUE(s.view().selected_comment);
  // Delete removes it.
  folium_ui::canvas::choose_select(*s.app);
  s.h.key(loom_ui::gui::Key::Delete);
  s.settle();
  EXPECT_TRUE(s.doc().info.annotations.empty());
}

TEST(CommentApp, EscapeCancelsADragThenDeselectsThenLeavesTheTool) {
  CommentApp s;
  s.settle();
  s.app->execute("comment.ink");
  using G = folium_ui::comments::Gesture;
  s.tools().gesture = G{G::Draw{CommentTool::Ink, 0, {{1, 1}}}};
  s.view().selected_comment = std::pair<std::uint64_t, std::uint64_t>{0, 0};
  s.h.key(loom_ui::gui::Key::Escape);
  s.frame();
  EXPECT_FALSE(s.tools().gesture);
  EXPECT_TRUE(s.view().selected_comment);
  s.h.key(loom_ui::gui::Key::Escape);
  s.frame();
  EXPECT_FALSE(s.view().selected_comment);
  EXPECT_EQ(folium_ui::canvas::quick_tool_of(*s.app), QuickTool::of(CommentTool::Ink));
  s.h.key(loom_ui::gui::Key::Escape);
  s.frame();
  EXPECT_EQ(folium_ui::canvas::quick_tool_of(*s.app), QuickTool::select());
}

// Every way of choosing a pointer tool ends the comment tool: the bar shows the pointer and
// the next drag draws nothing.
TEST(CommentApp, APointerToolEndsTheCommentTool) {
  struct Case {
    const char* how;
    void (*choose)(CommentApp&);
    QuickTool after;
  };
  const Case cases[] = {
      {"the bar's Select",
       [](CommentApp& s) { s.press_widget(loom_ui::gui::Role::Button, "Select (V)"); },
       QuickTool::select()},
      {"the V key", [](CommentApp& s) { s.h.key(loom_ui::gui::Key::V); }, QuickTool::select()},
      {"the H key", [](CommentApp& s) { s.h.key(loom_ui::gui::Key::H); }, QuickTool::hand()},
      {"Hand then Select",
       [](CommentApp& s) {
         s.press_widget(loom_ui::gui::Role::Button, "Hand (H)");
         s.settle();
         s.press_widget(loom_ui::gui::Role::Button, "Select (V)");
       },
       QuickTool::select()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    CommentApp s;
    s.settle();
    ASSERT_TRUE(s.app->execute("comment.square"));
    s.settle();
    c.choose(s);
    s.settle();
    EXPECT_EQ(folium_ui::canvas::quick_tool_of(*s.app), c.after);
    EXPECT_FALSE(folium_ui::tools_of(*s.app).comment_tool);
    s.drag(s.at(100, 700), s.at(300, 500));
    EXPECT_TRUE(s.doc().info.annotations.empty());
  }
}

// A highlight drawn as a rectangle where the page has no text takes the Highlight tool's
// saved style and the author setting, as a highlight of text does.
TEST(CommentApp, AnAreaHighlightKeepsTheSavedStyleAndTheAuthor) {
  CommentApp s;
  auto& prefs = comment_prefs_of(*s.app);
  prefs.author = "Ana";
  for (auto& style : prefs.styles)
    if (style.tool == "comment.highlight") style.color = {0.2, 0.6, 0.9};
  s.settle();
  ASSERT_TRUE(s.app->execute("comment.highlight"));
  s.settle();
  s.drag(s.at(100, 700), s.at(300, 600));
  s.settle();
  const auto& annots = s.doc().info.annotations;
  ASSERT_EQ(annots.size(), 1u);
  EXPECT_EQ(annots[0].subtype, "Highlight");
  EXPECT_EQ(annots[0].author, "Ana");
  ASSERT_TRUE(annots[0].color);
  EXPECT_NEAR((*annots[0].color)[0], 0.2, 0.01);
  EXPECT_NEAR((*annots[0].color)[1], 0.6, 0.01);
  EXPECT_NEAR((*annots[0].color)[2], 0.9, 0.01);
}

TEST(CommentApp, AStickyNoteIsTypedAndPostedWithCtrlEnter) {
  CommentApp s;
  comment_prefs_of(*s.app).author = "Ana";
  s.settle();
  ASSERT_TRUE(folium_ui::options::set_option(*s.app, "quick", "note"));
  const Vec2 spot = s.at(200, 400);
  s.h.move(spot);
  s.frame();
  s.h.press();
  s.frame();
  s.h.release();
  s.settle();
  ASSERT_TRUE(s.tools().composer);
  for (char32_t c : std::u32string(U"Total?"))
    s.h.ctx().input().push({loom_ui::gui::InputEvent::Kind::Text, {}, 0, false, {}, {}, 0, false, c});
  s.frame();
  EXPECT_EQ(s.tools().composer->text, "Total?");
  s.h.key(loom_ui::gui::Key::Enter, folium_ui::testing::kCtrl);
  s.settle();
  EXPECT_FALSE(s.tools().composer);
  const auto& annots = s.doc().info.annotations;
  ASSERT_FALSE(annots.empty());
  EXPECT_EQ(annots[0].subtype, "Text");
  EXPECT_EQ(annots[0].contents, "Total?");
  EXPECT_EQ(annots[0].author, "Ana");
  // A typed comment hands the pages back to Select.
  EXPECT_EQ(folium_ui::canvas::quick_tool_of(*s.app), QuickTool::select());
}

TEST(CommentApp, AColourPickedInTheQuickBarRecoloursTheSelectedCommentOfItsTool) {
  CommentApp s;
  ASSERT_TRUE(s.draw_square());
  ASSERT_TRUE(s.view().selected_comment);
  const std::size_t steps = s.doc().editor->undo.size();
  // Another tool's colour changes only that tool's style.
  s.app->execute("comment.circle");
  s.frame();
  s.press_widget(loom_ui::gui::Role::Button, "Colour");
  s.press_widget(loom_ui::gui::Role::Button, "Purple");
  EXPECT_EQ(s.doc().editor->undo.size(), steps);
  EXPECT_EQ(comment_prefs_of(*s.app).style("comment.circle")->color, (folium_ui::comments::Rgb{0.54, 0.25, 0.82}));
  EXPECT_EQ(comment_prefs_of(*s.app).style("comment.square")->color, (folium_ui::comments::Rgb{0.89, 0.13, 0.13}));
  // Opacity and thickness change the tool only.
  s.app->execute("comment.square");
  s.view().selected_comment = std::pair<std::uint64_t, std::uint64_t>{0, 0};
  s.frame();
  s.press_widget(loom_ui::gui::Role::Button, "Opacity");
  const auto slider = s.find(loom_ui::gui::Role::Slider, "Opacity");
  ASSERT_TRUE(slider);
  s.h.ctx().registry().queue({slider->id, loom_ui::gui::ActionKind::SetValue, "40"});
  s.frame();
  EXPECT_DOUBLE_EQ(comment_prefs_of(*s.app).style("comment.square")->opacity, 0.4);
  EXPECT_EQ(s.doc().editor->undo.size(), steps);
  // The square tool's colour goes to the selected square too, as one step.
  s.h.key(loom_ui::gui::Key::Escape);
  s.frame();
  s.press_widget(loom_ui::gui::Role::Button, "Colour");
  s.press_widget(loom_ui::gui::Role::Button, "Green");
  ASSERT_EQ(s.doc().editor->undo.size(), steps + 1);
  EXPECT_EQ(s.doc().editor->undo.back().label.text(), "Change comment properties");
  const auto& c = s.doc().info.annotations.at(0).color;
  ASSERT_TRUE(c);
  EXPECT_NEAR((*c)[0], 0.18, 1e-4);
  EXPECT_NEAR((*c)[1], 0.62, 1e-4);
  EXPECT_NEAR((*c)[2], 0.36, 1e-4);
  EXPECT_TRUE(s.view().selected_comment);
}

TEST(CommentApp, ARightClickOpensThePageMenuWhoseEntriesAct) {
  CommentApp s;
  ASSERT_TRUE(s.draw_square());
  folium_ui::canvas::choose_select(*s.app);
  s.view().selected_comment.reset();
  s.frame();
  s.right_click(s.at(200, 700));
  EXPECT_TRUE(s.view().selected_comment);
  ASSERT_TRUE(s.find(loom_ui::gui::Role::MenuItem, "Edit text…"));
  EXPECT_TRUE(s.find(loom_ui::gui::Role::MenuItem, "Make Current Properties Default"));
  // Escape closes the menu and nothing else.
  s.h.key(loom_ui::gui::Key::Escape);
  s.frame();
  s.frame();
  EXPECT_FALSE(s.find(loom_ui::gui::Role::MenuItem, "Edit text…"));
  EXPECT_TRUE(s.view().selected_comment);
  // Set status ▸ Accepted adds the state reply.
  s.right_click(s.at(200, 700));
  s.press_widget(loom_ui::gui::Role::MenuItem, "Set status");
  s.press_widget(loom_ui::gui::Role::MenuItem, "Accepted");
  EXPECT_FALSE(s.find(loom_ui::gui::Role::MenuItem, "Edit text…"));
  EXPECT_EQ(s.doc().editor->undo.back().label.text(), "Set status Accepted");
  // Delete removes the comment.
  s.right_click(s.at(200, 700));
  s.press_widget(loom_ui::gui::Role::MenuItem, "Delete");
  EXPECT_FALSE(s.view().selected_comment);
  for (const auto& a : s.doc().info.annotations) EXPECT_TRUE(a.in_reply_to.has_value());
  // On an empty spot the menu offers the comments panel.
  dock_of(*s.app).state().comments_closed = true;
  s.right_click(s.at(400, 200));
  ASSERT_TRUE(s.find(loom_ui::gui::Role::MenuItem, "Add a sticky note here"));
  s.press_widget(loom_ui::gui::Role::MenuItem, "Comments panel");
  EXPECT_FALSE(dock_of(*s.app).state().comments_closed);
  EXPECT_EQ(dock_of(*s.app).state().right, folium_ui::RightPanel::Comments);
}

}  // namespace

// ---- The comments family built from fake services, with no window and no application:
// its commands, the custom stamps' making and the dialogs' openings reach only the
// services they were given, and every command it declares is the one the table runs. ----

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "folium/ui/command_table.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/app/preferences.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/quick_tool.hpp"
#include "folium/ui/comments/comment_props.hpp"
#include "folium/ui/comments/comment_summary.hpp"
#include "folium/ui/comments/custom_stamps.hpp"
#include "folium/ui/comments/family.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/documents/pick_request.hpp"
#include "fake_services.hpp"

namespace comment_family_tests {

using namespace folium_ui;

using fakes::FakeServices;

TEST(CommentFamily, CommandsRunOnFakeServicesAlone) {
  FakeServices fake;
  services::Services services = fake.all();
  CommentCommands commands(services);

  EXPECT_TRUE(commands.run("comment.summarize", nullptr));
  EXPECT_EQ(fake.dialog, DialogId{"SummarizeComments"});

  EXPECT_TRUE(commands.run("comment.list", nullptr));
  ASSERT_EQ(fake.panels.size(), 1u);
  EXPECT_EQ(fake.panels[0], RightPanel::Comments);

  EXPECT_TRUE(commands.run("comment.stamp", nullptr));
  EXPECT_EQ(fake.tools, std::vector<std::string>{"stamp"});

  // Flattening is one edit of the comments only, through the documents service.
  EXPECT_TRUE(commands.run("comment.flatten", nullptr));
  ASSERT_EQ(fake.applied.size(), 1u);
  const auto* flatten = fake.applied[0].get_if<folium_engine::Edit::Flatten>();
  ASSERT_NE(flatten, nullptr);
  EXPECT_TRUE(flatten->comments);
  EXPECT_FALSE(flatten->fields);

  // Hiding needs a view; without one nothing is asked.
  EXPECT_TRUE(commands.run("comment.hide_all", nullptr));
  EXPECT_EQ(fake.applied.size(), 1u);

  // Ids of other families, and the tools the quick bar starts, are not this object's.
  for (std::string_view id : {"comment.note", "comment.export", "page.rotate", ""})
    EXPECT_FALSE(commands.run(id, nullptr)) << id;
}

// Every command the family declares is a table id, and the family registers it as an
// action (not the "not built" stand-in) bound to itself: made from fake services alone, its
// registry runs each command on those services.
TEST(CommentFamily, DeclaredCommandsAreTableIdsWithActions) {
  FakeServices fake;
  services::Services services = fake.all();
  CommentCommands commands(services);
  auto registry = folium_ui::testing::registered(commands);
  ASSERT_FALSE(CommentCommands::entries().empty());
  EXPECT_EQ(registry.size(), CommentCommands::entries().size());
  EXPECT_EQ(registry.duplicates(), std::vector<std::string>{});
  folium_ui::testing::expect_table_actions(registry, CommentCommands::entries());

  const auto run = [&registry](std::string_view id) {
    const CommandAction* action = registry.action(id);
    ASSERT_NE(action, nullptr) << id;
    (*action)(nullptr);
  };
  run("comment.summarize");
  EXPECT_EQ(fake.dialog, DialogId{"SummarizeComments"});
  run("comment.list");
  EXPECT_EQ(fake.panels, std::vector<RightPanel>{RightPanel::Comments});
  run("comment.stamp");
  EXPECT_EQ(fake.tools, std::vector<std::string>{"stamp"});
  run("comment.flatten");
  ASSERT_EQ(fake.applied.size(), 1u);
  EXPECT_NE(fake.applied[0].get_if<folium_engine::Edit::Flatten>(), nullptr);
}

TEST(CommentFamily, CustomStampsAreMadeFromAPickedFileThroughTheServices) {
  FakeServices fake;
  services::Services services = fake.all();
  CustomStamps stamps(services);

  stamps.pick_file();
  ASSERT_EQ(fake.asked.size(), 1u);
  EXPECT_EQ(fake.asked[0].limit, stamps_ui::kMaxStampBytes);
  ASSERT_TRUE(fake.answer);

  // A file that could not be read is told and opens nothing.
  fake.answer("/scans/bad.png", std::unexpected(files::ReadFailure::reason("gone")));
  EXPECT_EQ(fake.notices, std::vector<std::string>{"Couldn't read {name}: {e}"});
  EXPECT_FALSE(fake.dialog);

  // A read file fills the draft and opens Create Custom Stamp; OK arms the new stamp.
  fake.answer("/scans/seal.final.png", std::vector<std::uint8_t>{1, 2, 3});
  EXPECT_EQ(fake.dialog, DialogId{"CreateStamp"});
  EXPECT_EQ(stamps.draft().name, "seal.final");
  EXPECT_EQ(stamps.draft().category, "My stamps");
  EXPECT_EQ(stamps.draft().file, "seal.final.png");
  stamps.create_custom();
  ASSERT_EQ(stamps.custom().size(), 1u);
  EXPECT_EQ(stamps.custom()[0].name, "seal.final");
  ASSERT_TRUE(fake.armed_tool);
  EXPECT_TRUE(fake.armed_tool->is(canvas::QuickTool::Kind::CustomStamp));
  EXPECT_EQ(fake.armed_tool->index, 0u);

  // A standard stamp arms by its name.
  const folium_annot::StampKind sign_here = folium_annot::StampKind::SignHere;
  stamps.arm(sign_here);
  ASSERT_TRUE(fake.armed_tool);
  EXPECT_TRUE(fake.armed_tool->is(canvas::QuickTool::Kind::Stamp));
  EXPECT_EQ(fake.armed_tool->sub, sign_here.name());
}

// Without an active document the properties dialog and the summary do nothing at all.
TEST(CommentFamily, PropertiesAndSummaryNeedAnActiveDocument) {
  FakeServices fake;
  services::Services services = fake.all();
  comments::CommentPrefs prefs = comments::CommentPrefs::make_default();
  CommentProps props(services, prefs);
  CommentSummary summary(services);

  props.open(0, 0);
  props.make_default(0, 0);
  props.apply();
  summary.summarize_comments();
  EXPECT_FALSE(props.draft());
  EXPECT_FALSE(fake.dialog);
  EXPECT_TRUE(fake.applied.empty());
  EXPECT_TRUE(fake.created.empty());
  EXPECT_TRUE(fake.notices.empty());
}

}  // namespace comment_family_tests

namespace page_menu_tests {

using loom_ui::gui::Vec2;

// One letter page with a 100 × 50 red picture at (300, 400) and a link over (72, 700) to
// (200, 730).
std::vector<std::uint8_t> picture_and_link_pdf() {
  const std::string pdf = folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
      "/Resources << /XObject << /Im0 5 0 R >> >> /Annots [6 0 R] >>",
      folium_testing::stream_object("q 100 0 0 50 300 400 cm /Im0 Do Q"),
      folium_testing::stream_object("FF0000>", "",
                                    " /Type /XObject /Subtype /Image /Width 1 /Height 1 "
                                    "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /ASCIIHexDecode"),
      "<< /Type /Annot /Subtype /Link /Rect [72 700 200 730] /Border [0 0 0] "
      "/A << /S /URI /URI (https://example.com/) >> >>",
  });
  return {pdf.begin(), pdf.end()};
}

// That page in the whole application in English.
struct PictureAndLinkApp : folium_ui::testing::BlankPageApp {
  PictureAndLinkApp() : BlankPageApp("p.pdf", picture_and_link_pdf()) {
    for (int i = 0; i < 4; ++i) frame();
  }
  Vec2 at(double x, double y) { return folium_ui::testing::letter_page_point(view(), x, y); }
  void right_click(Vec2 p) {
    folium_ui::testing::click_over_frames(h, p, [&] { frame(); }, 1);
    frame();
  }
  // The page menu's entries from the top.
  std::vector<std::string> menu() {
    std::vector<loom_ui::gui::WidgetNode> items;
    for (const auto& n : h.ctx().registry().last_frame())
      if (n.role == loom_ui::gui::Role::MenuItem) items.push_back(n);
    std::ranges::sort(items, {}, [](const auto& n) { return n.bounds.y0; });
    std::vector<std::string> out;
    for (const auto& n : items) out.push_back(n.label);
    return out;
  }
  void press(std::string_view label) {
    folium_ui::testing::click_widget(h, loom_ui::gui::Role::MenuItem, label, [&] {
      frame();
      frame();
    });
  }
};

TEST(PageMenu, OverAPictureItsCopiesComeFirstAndCopyThePicture) {
  PictureAndLinkApp s;
  std::optional<std::pair<std::uint32_t, std::vector<std::uint8_t>>> copied;
  s.app->shell.copy_image = [&](std::uint32_t w, std::uint32_t, std::vector<std::uint8_t> rgba)
      -> std::expected<void, folium_ui::ClipboardError> {
    copied = std::pair{w, std::move(rgba)};
    return {};
  };
  s.right_click(s.at(350, 425));
  EXPECT_EQ(s.menu(), (std::vector<std::string>{"Copy Image", "Copy Image in Original Format",
                                                "Add a sticky note here", "Comments panel"}));
  s.press("Copy Image");
  ASSERT_TRUE(copied);
  EXPECT_EQ(copied->first, 1u);
  ASSERT_GE(copied->second.size(), 4u);
  EXPECT_EQ(copied->second[0], 255);
  EXPECT_EQ(copied->second[1], 0);
  EXPECT_TRUE(s.menu().empty());
  // Beside the picture only the page's own entries.
  s.right_click(s.at(500, 600));
  EXPECT_EQ(s.menu(), (std::vector<std::string>{"Add a sticky note here", "Comments panel"}));
}

TEST(PageMenu, OverALinkItsPropertiesDeletingItAndAllLinks) {
  PictureAndLinkApp s;
  ASSERT_EQ(s.doc().links.size(), 1u);
  s.right_click(s.at(100, 715));
  EXPECT_EQ(s.menu(), (std::vector<std::string>{"Properties…", "Delete", "Remove all links"}));
  s.press("Properties…");
  ASSERT_TRUE(s.app->dialog);
  EXPECT_EQ(s.app->dialog->kind, folium_ui::DialogId{"LinkProps"});
  s.app->dialog.reset();
  s.frame();
  // With the Link tool the same menu; Delete takes the link away as one step.
  ASSERT_TRUE(s.app->execute("edit.link"));
  s.frame();
  s.right_click(s.at(100, 715));
  EXPECT_EQ(s.menu(), (std::vector<std::string>{"Properties…", "Delete", "Remove all links"}));
  s.press("Delete");
  for (int i = 0; i < 3; ++i) s.frame();
  EXPECT_EQ(s.doc().editor->undo.back().label.text(), "Delete link");
  EXPECT_TRUE(s.doc().links.empty());
}

}  // namespace page_menu_tests
