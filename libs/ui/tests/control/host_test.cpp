// What the control channel asks of the application: options, opening files (locked,
// unreadable and not files at all), quitting with and without unsaved work, running and
// listing commands, and the state snapshot with every member present.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "folium/ui/app/family_entries.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/engine/edit.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/control_window.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/saving.hpp"
#include "folium/ui/documents/closing_flow.hpp"
#include <nlohmann/json.hpp>
#include "folium/engine/session.hpp"
#include "folium/ui/app/frame.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/control/host.hpp"
#include "loom/ui/gui/harness.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/canvas/tools.hpp"
#include "folium/ui/chrome/family.hpp"

namespace folium_ui::control {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Calls Host directly, with no channel or queue between, and compares each reply with the
// application state behind it. HostRig's members are declared in the order they depend on each
// other: the window is built on the application and the host on the window. Quitting is made
// visible by replacing the close_window callback with a counter. Many tests change the
// application's fields by hand and then read state() again, so the JSON snapshot is checked
// against known values.
struct HostRig {
  loom_ui::gui::Harness h;
  folium_testing::TempDir dir;
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  ControlWindow window{*app};
  Host host{window};
  int closes = 0;
  HostRig() {
    closing_of(*app).close_window = [this] { ++closes; };
  }
  std::string pdf(const std::string& name, int pages = 1) {
    folium_testing::write_file(dir / name, folium_testing::blank_pdf(pages));
    return (dir / name).string();
  }
  json state() const { return host.state(); }
};

// Comparing whole sets catches a member that was added as well as one that is missing, whatever
// their order.
std::set<std::string> member_names(const json& object) {
  std::set<std::string> out;
  for (const auto& [name, value] : object.items()) out.insert(name);
  return out;
}

TEST(ControlHost, SetAndOpen) {
  HostRig rig;
  EXPECT_EQ(rig.host.set("theme", "dark"), Reply(json{{"set", "theme"}, {"value", "dark"}}));
  EXPECT_EQ(rig.app->prefs.theme, Theme::Dark);
  EXPECT_EQ(rig.host.set("theme", "blue"),
            Reply(std::unexpected(std::string("theme must be light, dark, or system"))));

  const std::string path = rig.pdf("a.pdf", 2);
  EXPECT_EQ(rig.host.open(path), Reply(json{{"open", path}, {"password_prompt", false}}));
  EXPECT_EQ(rig.app->tabs.size(), 1u);

  // Folders, pipes and devices are refused before anything reads them.
  const std::string fifo = (rig.dir / "pipe").string();
  // Opening a pipe for reading blocks until something writes to it, so a host that tried to read
  // this one would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& odd : {rig.dir.path().string(), fifo, std::string("/dev/zero")})
    EXPECT_EQ(rig.host.open(odd),
              Reply(std::unexpected("couldn't open " + odd + ": not a regular file")));
  // The explicit length keeps the zero byte inside the string; read as a C string, the path would
  // end after "a".
  EXPECT_FALSE(rig.host.open(std::string("a\0b", 3)));
  EXPECT_EQ(rig.app->tabs.size(), 1u);

  // A file that cannot be read fails with the notification the open showed.
  const std::string missing = (rig.dir / "gone.pdf").string();
  const Reply gone = rig.host.open(missing);
  ASSERT_FALSE(gone);
  // The optional has to be checked before the next line dereferences it.
  ASSERT_TRUE(rig.app->notice.text);
  EXPECT_EQ(gone.error(), *rig.app->notice.text);
  EXPECT_NE(gone.error().find("gone.pdf"), std::string::npos) << gone.error();
}

TEST(ControlHost, APasswordProtectedFileLeavesThePromptOpenAndNoTab) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  HostRig rig;
  const std::string plain = rig.pdf("plain.pdf");
  const std::string locked = (rig.dir / "locked.pdf").string();
  // The arguments are the user password, the owner password and the key length. As the user
  // password is not empty, the file cannot be opened without asking.
  ASSERT_EQ(folium_testing::run_tool({"qpdf", "--encrypt", "u", "o", "256", "--", plain, locked})
                .exit_code,
            0);
  // Needing a password is not an error: the reply succeeds and its flag tells the caller that a
  // prompt is waiting.
  EXPECT_EQ(rig.host.open(locked), Reply(json{{"open", locked}, {"password_prompt", true}}));
  EXPECT_TRUE(rig.app->tabs.empty());
  EXPECT_EQ(rig.state()["password_prompt"], true);
}

TEST(ControlHost, QuitAsksFirstWhenATabHoldsUnsavedWork) {
  HostRig rig;
  ASSERT_TRUE(rig.host.open(rig.pdf("a.pdf")));
  ASSERT_TRUE(rig.app->apply_edit(folium_engine::Edit::SetInfo{"Title", "changed"}));
  EXPECT_EQ(rig.state()["documents"][0]["dirty"], true);
  // The refusal does not call close_window. It records a pending close of the window, which the
  // snapshot reports as close_prompt.
  EXPECT_FALSE(rig.host.quit(rig.h.ctx()));
  EXPECT_EQ(rig.closes, 0);
  EXPECT_EQ(closing_of(*rig.app).pending_close, closing::PendingClose::window());
  EXPECT_EQ(rig.state()["close_prompt"], true);

  // Clears the question left by the first attempt, so that the second quit is decided by the saved
  // document alone.
  closing_of(*rig.app).pending_close.reset();
  ASSERT_TRUE(saving::save_view(*rig.app, 0, false));
  EXPECT_EQ(rig.state()["documents"][0]["dirty"], false);
  EXPECT_EQ(rig.state()["close_prompt"], false);
  EXPECT_TRUE(rig.host.quit(rig.h.ctx()));
  EXPECT_EQ(rig.closes, 1);
  EXPECT_TRUE(closing_of(*rig.app).closing_confirmed);
}

TEST(ControlHost, CommandsRunOnlyWhenEnabledAndTheListSaysWhich) {
  HostRig rig;
  EXPECT_EQ(rig.host.command("no.such"),
            Reply(std::unexpected(std::string("unknown command \"no.such\" (see ui.commands)"))));
  // The id is quoted with escapes in the message, so a quote inside it cannot be taken for the end
  // of the id.
  EXPECT_EQ(rig.host.command("a\"b"),
            Reply(std::unexpected(std::string("unknown command \"a\\\"b\" (see ui.commands)"))));
  // The same reply is expected for two different reasons: first there is no document, then there
  // is one but its layout shows single pages.
  const Reply disabled =
      Reply(std::unexpected(std::string("view.layout.cover is disabled right now")));
  EXPECT_EQ(rig.host.command("view.layout.cover"), disabled);  // on Home
  ASSERT_TRUE(rig.host.open(rig.pdf("a.pdf", 3)));
  EXPECT_EQ(rig.host.command("view.layout.cover"), disabled);  // single-page layout
  EXPECT_EQ(rig.host.command("view.palette"), Reply(json{{"ran", "view.palette"}}));
  EXPECT_TRUE(chrome_of(*rig.app).state().palette_open);

  // The combine workspace's own empty history decides undo while it is in front.
  rig.app->active_tab.reset();
  // Both flags are set, and the active tab was cleared above, so the combine workspace is what
  // undo would act on.
  combine_of(*rig.app).tab.open = combine_of(*rig.app).tab.showing = true;
  EXPECT_EQ(rig.host.command("edit.undo"),
            Reply(std::unexpected(std::string("edit.undo is disabled right now"))));

  const json list = rig.host.commands()["commands"];
  // The 188 entries of the command table plus "ui.dock", which comes last. The loop below relies
  // on this: entry i of the list is row i of the table.
  ASSERT_EQ(list.size(), 189u);
  EXPECT_EQ(list.back()["id"], "ui.dock");
  EXPECT_EQ(list.back()["label"], "Arrange Panel");
  EXPECT_EQ(list.back()["enabled"], true);
  ASSERT_EQ(folium_ui::commands::table().size(), 188u);
  for (std::size_t i = 0; i < folium_ui::commands::table().size(); ++i) {
    const auto& spec = folium_ui::commands::table()[i];
    EXPECT_EQ(list[i]["id"], std::string(spec.id));
    EXPECT_EQ(member_names(list[i]),
              (std::set<std::string>{"enabled", "id", "label", "menu", "shortcut"}));
    // A disabled entry is refused by the command; an enabled one is not.
    if (!list[i]["enabled"].get<bool>()) {
      // Only disabled entries are run. Running an enabled one could change the state the list was
      // taken from, and the later entries would no longer match it.
      EXPECT_EQ(rig.host.command(spec.id),
                Reply(std::unexpected(std::string(spec.id) + " is disabled right now")));
    }
  }
  const auto save_as = std::find_if(list.begin(), list.end(),
                                    [](const json& c) { return c["id"] == "file.save_as"; });
  ASSERT_NE(save_as, list.end());
  EXPECT_EQ((*save_as)["shortcut"], "Ctrl+Shift+S");
  EXPECT_EQ((*save_as)["menu"], "File");
}

// Every tool of the quick bar runs from the control channel's command call as from its
// button, and the palette offers it, enabled, under its command.
TEST(ControlHost, EveryQuickBarToolRunsByItsCommand) {
  using folium_ui::canvas::CommentTool;
  using folium_ui::canvas::FillTool;
  using folium_ui::canvas::QuickTool;
  HostRig rig;
  ASSERT_TRUE(rig.host.open(rig.pdf("a.pdf")));
  std::vector<std::pair<std::string_view, QuickTool>> tools;
  // Walks the enum by its numeric values up to Eraser, and the loop below does the same up to
  // Initials. A tool placed after those enumerators would not be visited, so the bounds have to
  // move with the enums.
  for (auto t = std::uint8_t{0}; t <= static_cast<std::uint8_t>(CommentTool::Eraser); ++t) {
    const auto tool = static_cast<CommentTool>(t);
    tools.emplace_back(folium_ui::canvas::tool_info(tool).command, QuickTool::of(tool));
  }
  for (auto t = std::uint8_t{0}; t <= static_cast<std::uint8_t>(FillTool::Initials); ++t) {
    const auto tool = static_cast<FillTool>(t);
    tools.emplace_back(folium_ui::canvas::tool_info(tool).command, QuickTool::of(tool));
  }
  // An empty query and the largest limit ask for the whole list. It is taken once, before any tool
  // is chosen.
  const auto offered = palette::candidates(*rig.app, "", SIZE_MAX);
  for (const auto& [id, tool] : tools) {
    SCOPED_TRACE(id);
    // Without this, a notice left by one tool would be blamed on the next.
    rig.app->notice.text.reset();
    EXPECT_EQ(rig.host.command(id), Reply(json{{"ran", std::string(id)}}));
    EXPECT_EQ(tools_of(*rig.app).quick_tool, tool);
    EXPECT_EQ(rig.app->notice.text, std::nullopt);
    const auto hit = std::find_if(offered.begin(), offered.end(), [&](const auto& candidate) {
      return candidate.first.command == id;
    });
    ASSERT_NE(hit, offered.end());
    EXPECT_TRUE(hit->first.enabled);
  }
}

TEST(ControlState, HomeOnlyHasEveryMemberAndTheCombineWorkspace) {
  HostRig rig;
  const json s = rig.state();
  // The full set of names: members that have no value now, such as "active", must still be present
  // as null.
  EXPECT_EQ(member_names(s),
            (std::set<std::string>{
                "active",     "close_prompt", "combine",      "default_mode",     "dialog",
                "docking",    "documents",    "home",         "language",         "left_panel",
                "mode",       "notice",       "palette_open", "password_prompt",  "progress",
                "quick_tool", "right_panel",  "theme",        "theme_preference", "tools_side"}));
  EXPECT_EQ(s["active"], nullptr);
  EXPECT_EQ(s["documents"], json::array());
  EXPECT_EQ(s["home"], true);
  EXPECT_EQ(s["combine"], (json{{"expanded", json::array()},
                                {"files", json::array()},
                                {"preview", nullptr},
                                {"selected", json::array()},
                                {"showing", false},
                                {"thumbnails", json::array()},
                                {"view", "grid"},
                                {"zoom", 1.0}}));
  EXPECT_EQ(s["quick_tool"], "select");
  EXPECT_EQ(s["theme"], "Light");
  EXPECT_EQ(s["default_mode"], "all");
  EXPECT_EQ(s["mode"], "AllTools");
  EXPECT_EQ(s["progress"], nullptr);
  // Compact text in byte order: "active" first, "tools_side" last.
  const std::string text = s.dump();
  EXPECT_TRUE(text.starts_with("{\"active\":null,\"close_prompt\":false,")) << text;
}

TEST(ControlState, TheActiveViewZoomPagesAndPanels) {
  HostRig rig;
  ASSERT_TRUE(rig.host.open(rig.pdf("a.pdf", 6)));
  auto& view = rig.app->tabs[0]->view;
  // With a fit mode set, the zoom would not be the test's to choose, so it is removed before a
  // fixed zoom is given.
  view.fit.reset();
  view.zoom = 1.25f;
  view.page = 2;
  view.selected_pages = {1, 4};
  json s = rig.state();
  EXPECT_EQ(member_names(s["active"]),
            (std::set<std::string>{"auto_scrolling", "comment_composer_open", "doc", "find_open",
                                   "fit", "grid_zoom", "layout", "organize", "page", "page_errors",
                                   "pages_on_screen", "raster_memory", "selected_comment",
                                   "selected_pages", "viewport", "zoom_percent"}));
  EXPECT_EQ(s["active"]["zoom_percent"], 125.0);
  // Pages count from 0 in the view and from 1 in the snapshot: page 2 is reported as 3, and the
  // selection {1, 4} as [2, 5].
  EXPECT_EQ(s["active"]["page"], 3);
  EXPECT_EQ(s["active"]["selected_pages"], (json{2, 5}));
  EXPECT_EQ(s["active"]["fit"], "None");
  EXPECT_EQ(s["active"]["layout"], "Single");
  EXPECT_EQ(s["active"]["selected_comment"], nullptr);
  // The viewport before the first frame is empty: its bounds are not finite.
  EXPECT_EQ(s["active"]["viewport"], (json{nullptr, nullptr, nullptr, nullptr}));
  EXPECT_EQ(s["home"], false);
  const json doc = s["documents"][0];
  EXPECT_EQ(doc["name"], "a.pdf");
  EXPECT_EQ(doc["pages"], 6);
  EXPECT_EQ(doc["tab"], 0);
  EXPECT_EQ(doc["active"], true);
  EXPECT_EQ(doc["path"], (rig.dir / "a.pdf").string());
  // 0.333 is 33.3 percent, reported rounded to 33.
  view.zoom = 0.333f;
  // The pair is page, then comment, both counted from 0; the snapshot counts both from 1, so {1,
  // 0} becomes page 2, index 1.
  view.selected_comment = std::pair<std::uint64_t, std::uint64_t>{1, 0};
  s = rig.state();
  EXPECT_EQ(s["active"]["zoom_percent"], 33.0);
  EXPECT_EQ(s["active"]["selected_comment"], (json{{"index", 1}, {"page", 2}}));

  dock_of(*rig.app).state().right = RightPanel::Bookmarks;
  EXPECT_EQ(rig.state()["right_panel"], "Bookmarks");
  dock_of(*rig.app).state().right.reset();
  EXPECT_EQ(rig.state()["right_panel"], nullptr);
  // A hidden tools panel is reported as null whatever left_panel holds, so it is shown again
  // before the tool name is checked.
  dock_of(*rig.app).state().tools_panel_visible = false;
  EXPECT_EQ(rig.state()["left_panel"], nullptr);
  dock_of(*rig.app).state().tools_panel_visible = true;
  dock_of(*rig.app).state().left_panel.value = LeftPanel::Tool{"edit"};
  EXPECT_EQ(rig.state()["left_panel"], "Tool(\"edit\")");
}

TEST(ControlState, QuickToolNames) {
  using canvas::QuickTool;
  HostRig rig;
  QuickTool stamp{QuickTool::Kind::Stamp};
  // The snapshot drops the leading "FL" and lowers the case, giving "stamp-signhere"; "Approved"
  // has no such prefix and is only lowered.
  stamp.sub = "FLSignHere";
  QuickTool approved{QuickTool::Kind::Stamp};
  approved.sub = "Approved";
  QuickTool field{QuickTool::Kind::Field};
  field.sub = "checkbox";
  const std::pair<QuickTool, std::string> rows[] = {
      {QuickTool::of(canvas::CommentTool::Highlight), "highlight"},
      {QuickTool::of(canvas::FillTool::Check), "fill-check"},
      {field, "field-checkbox"},
      {stamp, "stamp-signhere"},
      {approved, "stamp-approved"},
  };
  for (const auto& [tool, name] : rows) {
    tools_of(*rig.app).quick_tool = tool;
    EXPECT_EQ(rig.state()["quick_tool"], name);
  }
  // The loop leaves a stamp chosen. The quick tool goes back to select first, so that the
  // pointer's hand tool is what the name reports.
  tools_of(*rig.app).quick_tool = QuickTool::select();
  tools_of(*rig.app).pointer.tool = PointerTool::Hand;
  EXPECT_EQ(rig.state()["quick_tool"], "hand");
}

}  // namespace
}  // namespace folium_ui::control
