// The dock command and the per-frame workspace with the application's panel flags.

#include <gtest/gtest.h>

#include "folium/ui/app/family_entries.hpp"
#include "folium/ui/app.hpp"
#include <nlohmann/json.hpp>
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/panels/docking.hpp"
#include "ui_harness.hpp"

namespace folium_ui::docking {
namespace {

using model::SplitSize;
using nlohmann::json;
using N = model::Node<Panel>;

// Sets the Comments tab before returning, because the default workspace shows the inspector while
// a new application has no inspector tab chosen. With the flag left empty, the dock takes the
// inspector as closed; the reset test below relies on just that.
std::unique_ptr<FoliumApp> app_with_inspector() {
  auto app = FoliumApp::create();
  dock_of(*app).state().right = RightPanel::Comments;
  return app;
}

// Each row runs on its own new application, so an accepted move cannot change what a later row
// meets. The rows also fix the order of the checks: an unknown operation with no panel answers
// "panel is required", and the list of operations is given only once a panel is there.
TEST(DockCommand, RequestsAndTheirRefusals) {
  const std::string list =
      "operation must be open, close, activate, float, move, moveFloating, resizeSplit, "
      "setStackOpen or resizeStack";
  const std::string geometry = "docking geometry is not finite and bounded";
  struct Row {
    const char* request;
    std::string error;  // empty: accepted
  };
  // Numbers are refused at two levels with different words. A rect value of 2000000 gets the
  // rect's own message, while a width of 0 gets the general geometry message, as does a split
  // ratio of 1.5. A zone beside the canvas is accepted, though a tab in its group is not.
  const Row rows[] = {
      {R"({"operation":"close","panel":"canvas"})",
       "this panel does not allow the requested docking operation"},
      {R"({"operation":"move","panel":"tools","target":"inspector"})", ""},
      {R"({"operation":"move","panel":"tools","target":"inspector","before":null})", ""},
      {R"({"operation":"move","panel":"tools","target":"canvas","zone":"right"})", ""},
      {R"({"operation":"move","panel":"tools","target":"inspector","zone":"left","before":"canvas"})",
       "before only applies to a center move"},
      {R"({"operation":"move","panel":"tools","target":"inspector","before":3})",
       "before must be a panel ID or null"},
      {R"({"operation":"move","panel":"tools","target":"inspector","zone":"middle"})",
       "zone must be center, left, right, top or bottom"},
      {R"({"operation":"move","panel":"tools"})", "target is required"},
      {R"({"operation":"move","panel":"tools","target":"Tools"})", "Unknown panel: Tools"},
      {R"({"operation":"float","panel":"tools","rect":[10,20,300]})",
       "rect must be [x,y,width,height]"},
      {R"({"operation":"float","panel":"tools","rect":[10,20,2000000,300]})",
       "rect values must be finite and bounded"},
      {R"({"operation":"float","panel":"tools","rect":[10,20,0,300]})", geometry},
      {R"({"operation":"float","panel":"tools","rect":[10,20,300,400]})", ""},
      {R"({"operation":"resizeSplit","path":[],"size":{"FixedFirst":300}})", ""},
      {R"({"operation":"resizeSplit","path":[],"size":{"Ratio":1.5}})", geometry},
      {R"({"operation":"resizeSplit","size":{"Ratio":0.5}})", "path is required"},
      {R"({"operation":"resizeSplit","path":[]})", "size is required"},
      {R"({"operation":"resizeStack","panel":"tools","height":-1})",
       "height must be finite and bounded"},
      {R"({"operation":"resizeStack","panel":"tools","height":"tall"})",
       "height must be finite and bounded"},
      {R"({"operation":"resizeStack","panel":"tools"})", "height is required"},
      {R"({"operation":"setStackOpen","panel":"tools","open":1})", "open must be a boolean"},
      {R"({"operation":"spin","panel":"tools"})", list},
      {R"({"operation":"spin"})", "panel is required"},
      {R"({"panel":"tools"})", "operation is required"},
      {R"({})", "operation is required"},
      {R"([1])", "operation is required"},
      {R"({"action":{"Spin":{}}})", "*"},
  };
  for (const Row& row : rows) {
    auto app = app_with_inspector();
    // A copy, not a reference: the comparison after the command needs the state from before it.
    const Workspace before = dock_of(*app).state().workspace;
    auto r = command(*app, false, json::parse(row.request));
    if (row.error.empty()) {
      EXPECT_TRUE(r) << row.request << ": " << r.error();
      continue;
    }
    // ASSERT rather than EXPECT, because reading the error of an accepted request below would not
    // be valid.
    ASSERT_FALSE(r) << row.request;
    // "*" accepts whatever wording the refusal has; the request must still fail and leave the
    // workspace alone.
    if (row.error != "*") {
      EXPECT_EQ(r.error(), row.error) << row.request;
    }
    EXPECT_EQ(dock_of(*app).state().workspace, before) << row.request;
  }
}

TEST(DockCommand, WhatAcceptedRequestsDo) {
  auto app = app_with_inspector();
  // Close, then open again at the saved place.
  auto closed = command(*app, false, json::parse(R"({"operation":"close","panel":"inspector"})"));
  ASSERT_TRUE(closed) << closed.error();
  // A hidden entry is written as a pair of panel ID and saved place, so [0][0] is the ID of the
  // first hidden panel.
  EXPECT_EQ((*closed)["docking"]["hidden"][0][0], "inspector");
  EXPECT_FALSE(dock_of(*app).state().right);
  EXPECT_FALSE(dock_of(*app).state().workspace.shows(Panel::Inspector));
  // The flags say the inspector is closed, so "open" brings it back and the flags follow.
  auto opened = command(*app, false, json::parse(R"({"operation":"open","panel":"inspector"})"));
  ASSERT_TRUE(opened) << opened.error();
  // Comparing the whole workspace shows that the saved place was used up: the inspector is back at
  // its width of 330 and the hidden list is empty again.
  EXPECT_EQ(dock_of(*app).state().workspace, Workspace::defaults());
  EXPECT_EQ(dock_of(*app).state().right, RightPanel::Comments);

  // The move forms: no zone, no before → into the group after the anchor; before null → last.
  auto center = command(
      *app, false, json::parse(R"({"operation":"move","panel":"tools","target":"inspector"})"));
  ASSERT_TRUE(center);
  EXPECT_TRUE(dock_of(*app).state().workspace.layout.same_group(Panel::Tools, Panel::Inspector));

  // The docking model's action form does what the operation form does.
  auto a = app_with_inspector();
  // Two applications with the same start, one for each request form, so that their end states can
  // be compared directly.
  auto b = app_with_inspector();
  ASSERT_TRUE(command(*a, false, json::parse(R"({"action":{"Close":{"panel":"tools"}}})")));
  ASSERT_TRUE(command(*b, false, json::parse(R"({"operation":"close","panel":"tools"})")));
  EXPECT_EQ(dock_of(*a).state().workspace, dock_of(*b).state().workspace);
  EXPECT_FALSE(dock_of(*a).state().left_open);

  // resizeSplit on the root, and a stack height cleared by null.
  auto r = app_with_inspector();
  ASSERT_TRUE(
      command(*r, false,
              json::parse(R"({"operation":"resizeSplit","path":[],"size":{"FixedFirst":300}})")));
  // An empty path addresses the root split, whose first side goes from 272 to 300.
  EXPECT_EQ(dock_of(*r).state().workspace.layout.root->as_split()->size, SplitSize::fixed_first(300));
  // The default layout holds tab groups only, and a height belongs to a stack entry. The tree is
  // therefore replaced by one with the tools panel stacked at height 200, which gives the null
  // something to clear.
  dock_of(*r).state().workspace.layout.root = split(
      SplitSize::fixed_first(272), N::stack({{Panel::Tools, true, 200.0f}}),
      split(SplitSize::fixed_second(330), N::tabs({Panel::Canvas}), N::tabs({Panel::Inspector})));
  ASSERT_TRUE(command(*r, false,
                      json::parse(R"({"operation":"resizeStack","panel":"tools","height":null})")));
  EXPECT_FALSE(dock_of(*r).state().workspace.layout.root->as_split()->first->as_stack()->entries[0].height);

  // A stored action nested far too deep is refused by the reader, not by the stack.
  json deep = json::array();
  // Each pass moves the array so far into a new one, so the depth grows by one level without
  // copying the levels below.
  for (int i = 0; i < 100000; ++i) deep = json::array({std::move(deep)});
  EXPECT_FALSE(command(*r, false, json{{"action", std::move(deep)}}));
}

// The reset has to agree with the inspector flag: with no tab chosen it gives the default layout
// with the inspector hidden, and with Comments chosen the full default.
TEST(DockCommand, ResetGivesTheDefaultAndKeepsTheInspectorChoice) {
  auto app = FoliumApp::create();  // no inspector tab chosen
  ASSERT_TRUE(command(*app, false, json::parse(R"({"operation":"close","panel":"tools"})")));
  // The flag true asks for the reset, so an empty request is enough here.
  auto r = command(*app, true, json());
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(dock_of(*app).state().left_open);
  EXPECT_FALSE(dock_of(*app).state().workspace.shows(Panel::Inspector));
  EXPECT_FALSE(dock_of(*app).state().right);
  // Showing the inspector must give exactly the default, which proves that its absence was the
  // only difference left by the reset.
  ASSERT_TRUE(dock_of(*app).state().workspace.set_visible(Panel::Inspector, true));
  EXPECT_EQ(dock_of(*app).state().workspace, Workspace::defaults());

  // The command of the same name.
  auto with = app_with_inspector();
  ASSERT_TRUE(command(*with, false, json::parse(R"({"operation":"float","panel":"tools",
                                                  "rect":[5,5,300,300]})")));
  EXPECT_TRUE(with->execute("ui.dock.reset"));
  EXPECT_EQ(dock_of(*with).state().workspace, Workspace::defaults());
}

TEST(DockFrame, FlagsRevealsAndPublishing) {
  auto app = app_with_inspector();
  // An inspector shown without a chosen tab brings the Comments tab and queues it.
  dock_of(*app).state().right.reset();
  // The workspace still shows the inspector while the flag is empty. Publishing takes the layout
  // as the truth and brings the flag into line with it.
  dock_of(*app).publish_visibility(dock_of(*app).state().workspace.layout);
  EXPECT_EQ(dock_of(*app).state().right, RightPanel::Comments);
  EXPECT_FALSE(dock_of(*app).state().comments_closed);
  ASSERT_EQ(dock_of(*app).state().pending_reveals.size(), 1u);
  // Reveals of shown panels activate them; others are skipped.
  dock_of(*app).state().pending_reveals = {Panel::Tools, Panel::Inspector, static_cast<Panel>(7)};
  // The last queued value matches no panel in the layout. It must neither stop the others nor stay
  // behind in the queue.
  dock_of(*app).drain_reveals(dock_of(*app).state().workspace);
  EXPECT_TRUE(dock_of(*app).state().pending_reveals.empty());
  // Without the inspector the Comments choice is dropped and remembered as closed.
  Workspace closed = Workspace::defaults();
  ASSERT_TRUE(closed.set_visible(Panel::Inspector, false));
  // The layout passed in decides, not the application's own workspace, which still shows the
  // inspector at this point.
  dock_of(*app).publish_visibility(closed.layout);
  EXPECT_FALSE(dock_of(*app).state().right);
  EXPECT_TRUE(dock_of(*app).state().comments_closed);
}

TEST(DockFrame, AnUnusableWorkspaceFallsBackToTheDefaultWithANotice) {
  auto app = app_with_inspector();
  // Written straight into the tree, because applying a move that puts tools in the canvas's group
  // would be refused. The check made while showing the dock is what has to catch it.
  dock_of(*app).state().workspace.layout.root = N::tabs({Panel::Canvas, Panel::Tools});
  testing::Harness h({1200, 800});
  testing::frame(h, 0, [&](testing::Ui& ui) { dock_of(*app).show(ui, {}); });
  EXPECT_EQ(app->notice.text,
            "Panel layout could not be restored: The document view cannot share a tab group");
  EXPECT_EQ(dock_of(*app).state().workspace, Workspace::defaults());
}

TEST(DockFrame, OnHomeASplitResizeFindsTheSavedSplit) {
  // The workspace has the inspector; home shows it without.
  const Workspace ws = Workspace::defaults();
  Layout displayed = ws.layout;
  ASSERT_TRUE(displayed.apply_with_permissions(model::Close<Panel>{Panel::Inspector}, permissions));
  // Closing the inspector leaves the displayed root as tools beside canvas, split at 272. The
  // saved root also has tools on its first side, so the displayed root maps to the saved root, the
  // empty path.
  EXPECT_EQ(saved_split_path(ws.layout, displayed, {}), std::vector<bool>{});
  // A path into a group finds nothing.
  EXPECT_FALSE(saved_split_path(ws.layout, displayed, {true}));

  // Through the surface's actions: the resize reaches the saved root split and keeps the
  // inspector.
  auto app = app_with_inspector();
  ASSERT_FALSE(app->active_document());
  // Paths in surface actions refer to the layout that was on screen, so that layout is passed
  // along and the path is translated before the saved one changes. The root goes from 272 to 320.
  dock_of(*app).run_actions({model::ResizeSplit{{}, SplitSize::fixed_first(320)}}, displayed);
  EXPECT_EQ(dock_of(*app).state().workspace.layout.root->as_split()->size, SplitSize::fixed_first(320));
  EXPECT_TRUE(dock_of(*app).state().workspace.shows(Panel::Inspector));
  EXPECT_FALSE(app->notice.text);
}

TEST(DockFrame, ARefusedSurfaceActionIsANoticeAndChangesNothing) {
  auto app = app_with_inspector();
  // Surface actions have no caller waiting for an answer, so a refusal reaches the user as a
  // notice with the reason after a fixed prefix.
  dock_of(*app).run_actions(
      {model::Move<Panel>{Panel::Tools, Panel::Canvas, model::Placement<Panel>::tab()}},
      dock_of(*app).state().workspace.layout);
  EXPECT_EQ(app->notice.text,
            "Panel move was not applied: this panel does not allow the requested docking "
            "operation");
  EXPECT_EQ(dock_of(*app).state().workspace, Workspace::defaults());
}

}  // namespace
}  // namespace folium_ui::docking
