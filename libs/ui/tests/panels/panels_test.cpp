// The side panels: the empty state, the tools panel, the inspector's header and outcome,
// the Bookmarks tree and the Pages tab, driven through the widget registry.

#include "folium/ui/app/family_entries.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/engine/edit.hpp"
#include "folium/ui/panels/panels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include <nlohmann/json.hpp>
#include <set>
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/panels/docking.hpp"
#include "folium/ui/canvas/routing.hpp"
#include "ui_harness.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/canvas/tools.hpp"
#include "folium/sign/pdf.hpp"

namespace folium_ui::panels {
namespace {

namespace gui = loom_ui::gui;
using folium_render::inspect::DocInfo;
using folium_render::inspect::OutlineItem;
using gui::Role;
using testing::Harness;

std::unique_ptr<FoliumApp> with_document(int pages) {
  auto app = FoliumApp::create();
  EXPECT_TRUE(opener_of(*app).open_bytes_with_focus("doc.pdf", std::nullopt,
                                                 folium_testing::blank_pdf_bytes(pages), true));
  return app;
}

// Draws `draw` into a column for two frames (fonts exist from the second).
struct Screen {
  Harness h{{400, 900}};
  double now = 0;
  void frame(const std::function<void(Column&)>& draw) {
    now += 0.016;
    testing::frame(h, now, [&](gui::Ui& ui) {
      Column col(ui);
      draw(col);
    });
  }
  void settle(const std::function<void(Column&)>& draw) {
    frame(draw);
    frame(draw);
  }
  auto find(Role role, std::string_view label) { return h.ctx().registry().find(role, label); }
  std::vector<gui::WidgetNode> all(Role role) {
    std::vector<gui::WidgetNode> out;
    for (const auto& n : h.ctx().registry().last_frame())
      if (n.role == role) out.push_back(n);
    return out;
  }
  void click(const gui::WidgetNode& n) {
    h.ctx().registry().queue({n.id, gui::ActionKind::Click, {}});
  }
};

TEST(PanelsEmpty, UnknownIconsShowTheSquareAndTheSentenceIsALabel) {
  EXPECT_EQ(empty_icon("no-such-icon"), "square");
  EXPECT_EQ(empty_icon("bookmark"), "bookmark");
  Screen s;
  s.settle([&](Column& col) {
    empty(col, Tokens::get(col.ui.ctx()), "no-such-icon", "This document has no layers.");
    // 40 above, 36 of icon, 8 between, then the sentence.
    EXPECT_GT(col.y, 84);
  });
  auto l = s.find(Role::Label, "This document has no layers.");
  ASSERT_TRUE(l);
  EXPECT_EQ(l->bounds.y0, 84);
  EXPECT_EQ(byte_count(1), "1 byte");
  EXPECT_EQ(byte_count(2048), "2048 bytes");
}

TEST(ToolsPanel, ListViewMoreAndGroupChoice) {
  auto app = with_document(2);
  Screen s;
  auto draw = [&](Column& col) { left_panel(*app, col.ui, Tokens::get(col.ui.ctx())); };
  s.settle(draw);
  auto groups = s.all(Role::Button);
  std::vector<std::string> labels;
  for (const auto& g : groups) labels.push_back(g.label);
  // Icon buttons are named by their tooltip.
  ASSERT_NE(std::ranges::find(labels, "Close panel"), labels.end());
  ASSERT_GE(labels.size(), 3u);
  EXPECT_EQ(labels[labels.size() - 2], "Use a certificate");
  EXPECT_EQ(labels.back(), "View more");
  s.click(groups.back());
  s.settle(draw);
  EXPECT_TRUE(dock_of(*app).state().all_tools_expanded);
  labels.clear();
  for (const auto& g : s.all(Role::Button)) labels.push_back(g.label);
  EXPECT_EQ(labels[labels.size() - 2], "AI assistant");
  EXPECT_EQ(labels.back(), "View less");
  EXPECT_TRUE(s.find(Role::Label, "Optional"));
  EXPECT_FALSE(s.find(Role::Label, "Planned · M8"));

  // Hovering a planned group shows its milestone.
  auto protect = s.find(Role::Button, "Protect a PDF");
  ASSERT_TRUE(protect);
  s.h.move(folium_ui::testing::centre(protect->bounds));
  s.settle(draw);
  EXPECT_TRUE(s.find(Role::Label, "Planned · M8"));

  // "Organize pages" turns the page grid on; another group turns it off.
  dock_of(*app).state().left_open = false;
  s.click(*s.find(Role::Button, "Organize pages"));
  s.frame(draw);
  EXPECT_EQ(dock_of(*app).state().left_panel.value, (LeftPanel{LeftPanel::Tool{"organize"}}.value));
  EXPECT_TRUE(app->tabs[0]->view.organize_grid);
  EXPECT_TRUE(dock_of(*app).state().left_open);
  EXPECT_EQ(dock_of(*app).state().pending_reveals.back(), folium_ui::docking::Panel::Tools);
  // The group shows its header with the way back.
  s.settle(draw);
  auto back = s.find(Role::Button, "Back to all tools");
  ASSERT_TRUE(back);
  s.click(*back);
  s.frame(draw);
  EXPECT_EQ(dock_of(*app).state().left_panel, LeftPanel{});
  s.settle(draw);
  s.click(*s.find(Role::Button, "Export a PDF"));
  s.frame(draw);
  EXPECT_FALSE(app->tabs[0]->view.organize_grid);

  // An unknown group draws nothing this frame and the list on the next.
  dock_of(*app).state().left_panel.value = LeftPanel::Tool{"nope"};
  s.frame(draw);
  EXPECT_EQ(dock_of(*app).state().left_panel, LeftPanel{});
}

TEST(ToolsPanel, TooltipsAndCutTitles) {
  const auto* protect = folium_engine::catalog::group("protect");
  ASSERT_TRUE(protect);
  EXPECT_EQ(group_tooltip(*protect, false),
            "Planned for milestone M8 — open to see what it will include");
  EXPECT_TRUE(group_tooltip(*protect, true).starts_with("Protect a PDF — Planned for milestone"));
  EXPECT_EQ(group_tooltip(*folium_engine::catalog::group("ai"), false),
            "Optional: needs an AI provider you configure");
  Screen s;
  s.settle([&](Column& col) {
    const Tokens t = Tokens::get(col.ui.ctx());
    const theme::FontId f{"proportional", 13.5f};
    EXPECT_TRUE(row_label(col.ui, "Prepare for accessibility", f, t.text, 0, 10, 40));
    EXPECT_FALSE(row_label(col.ui, "Short", f, t.text, 0, 10, 400));
    EXPECT_FALSE(row_label(col.ui, "", f, t.text, 0, 10, 0));
  });
}

// Fill & Sign's page: its six Fill tools as rows, then the saved marks under "Sign
// yourself", which stand for the signature and initials tools.
TEST(ToolsPanel, FillAndSignListsItsFillToolsThenSignYourself) {
  auto app = with_document(1);
  Screen s;
  auto draw = [&](Column& col) { left_panel(*app, col.ui, Tokens::get(col.ui.ctx())); };
  dock_of(*app).state().left_panel.value = LeftPanel::Tool{"fill_sign"};
  s.settle(draw);
  // The page's rows, known by their labels (a row's tooltip names no command): the Fill
  // tools, the signature tools the saved marks stand for, and the section heading.
  const std::set<std::string> known{"Add text",      "Checkmark",    "Cross",     "Dot",
                                    "Line",          "Date",         "Signature", "Initials",
                                    "Add signature", "Add initials"};
  std::vector<gui::WidgetNode> rows;
  for (const auto& n : s.h.ctx().registry().last_frame())
    if ((n.role == Role::Button && known.contains(n.label)) ||
        (n.role == Role::Label && n.label.starts_with("SIGN")))
      rows.push_back(n);
  std::ranges::sort(rows, {}, [](const auto& n) { return n.bounds.y0; });
  std::vector<std::string> labels;
  for (const auto& n : rows) labels.push_back(n.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Add text", "Checkmark", "Cross", "Dot", "Line", "Date",
                                              "SIGN YOURSELF", "Add signature", "Add initials"}));
  for (const char* gone : {"Signature", "Initials", "Change signature", "Change initials"})
    EXPECT_FALSE(s.find(Role::Button, gone)) << gone;
  // The entry asks for a signature as the signature tool does.
  s.click(*s.find(Role::Button, "Add signature"));
  s.frame(draw);
  ASSERT_TRUE(app->dialog);
  EXPECT_EQ(app->dialog->kind, DialogId{"Signature"});
}

// A group's page: its rows in catalogue order with their badges, the milestone note of a
// planned group only, the form's preview switch, the redaction row and commands run from a row.
TEST(ToolsPanel, GroupPageRowsBadgesNoteAndCommands) {
  auto app = with_document(1);
  Screen s;
  auto draw = [&](Column& col) { left_panel(*app, col.ui, Tokens::get(col.ui.ctx())); };
  auto show = [&](std::string_view group) {
    dock_of(*app).state().left_panel.value = LeftPanel::Tool{std::string(group)};
    s.settle(draw);
  };
  const std::string note = "Coming in milestone M8. Items marked Ready work today.";

  show("export");
  EXPECT_FALSE(s.find(Role::Label, note));
  auto word = s.find(Role::Button, "Microsoft Word (.docx)");
  auto sheet = s.find(Role::Button, "Spreadsheet (.xlsx)");
  ASSERT_TRUE(word && sheet);
  EXPECT_LT(word->bounds.y1, sheet->bounds.y1);
  EXPECT_EQ(sheet->description, "Spreadsheet (.xlsx)");
  // No tool's tip shows its command's id.
  for (const auto& group : folium_engine::catalog::TOOL_GROUPS) {
    show(group.id);
    for (const auto& section : group.sections)
      for (const auto& tool : section.tools)
        for (const WidgetNode& n : s.h.ctx().registry().last_frame())
          EXPECT_EQ(n.description.find(tool.command), std::string::npos)
              << group.id << ": " << n.description;
  }
  show("export");
  EXPECT_TRUE(s.find(Role::Label, "Ready"));
  EXPECT_TRUE(s.find(Role::Label, "M10"));
  // A planned tool's row still runs its command, which answers with its milestone.
  s.click(*sheet);
  s.frame(draw);
  EXPECT_EQ(app->notice.text, "Spreadsheet (.xlsx) ships in milestone M10");

  show("protect");
  EXPECT_TRUE(s.find(Role::Label, note));
  EXPECT_TRUE(s.find(Role::Button, "Protect with password"));
  // Editing is built: its page lists its tools without a milestone note.
  show("edit");
  EXPECT_FALSE(s.find(Role::Label, "Coming in milestone M7. Items marked Ready work today."));
  EXPECT_TRUE(s.find(Role::Button, "Rotate pages"));
  show("ai");
  EXPECT_FALSE(s.find(Role::Label, note));
  EXPECT_TRUE(s.find(Role::Label, "AI"));

  // The stamp group shows its palette and no rows.
  show("stamp");
  EXPECT_FALSE(s.find(Role::Button, "Stamp palette"));
  EXPECT_TRUE(s.find(Role::Label, "Choose a stamp, then click on the page to place it."));

  show("form");
  tools_of(*app).quick_tool = canvas::QuickTool{canvas::QuickTool::Kind::Field};
  auto preview = s.find(Role::Button, "Preview");
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->description, "Try the form as people filling it in will see it");
  s.click(*preview);
  s.settle(draw);
  EXPECT_TRUE(tools_of(*app).form_preview);
  EXPECT_TRUE(tools_of(*app).quick_tool.is(canvas::QuickTool::Kind::Select));
  ASSERT_TRUE(s.find(Role::Button, "Edit fields"));
  s.click(*s.find(Role::Button, "Edit fields"));
  s.settle(draw);
  EXPECT_FALSE(tools_of(*app).form_preview);

  // Without marks the redaction row has no count and its buttons do nothing.
  show("redact");
  EXPECT_FALSE(s.find(Role::Label, "1 mark"));
  auto redact_all = s.find(Role::Button, "Redact all");
  auto clear_all = s.find(Role::Button, "Clear all");
  ASSERT_TRUE(redact_all && clear_all);
  EXPECT_TRUE(redact_all->flags.disabled);
  EXPECT_TRUE(clear_all->flags.disabled);
  EXPECT_LT(clear_all->bounds.x1, redact_all->bounds.x0);
  app->notice.text.reset();
  s.click(*redact_all);
  s.frame(draw);
  EXPECT_FALSE(app->notice.text);
  // A Ready row runs its command: marking chooses the redaction tool for the page.
  s.click(*s.find(Role::Button, "Redact text and images"));
  s.frame(draw);
  EXPECT_TRUE(canvas::quick_tool_of(*app).is(canvas::QuickTool::Kind::Redact));

  // Back leads to the list.
  s.click(*s.find(Role::Button, "Back to all tools"));
  s.frame(draw);
  EXPECT_EQ(dock_of(*app).state().left_panel, LeftPanel{});
}

// Every row of the catalogue, drawn on its group's page: "Ready" exactly when its command
// does its work; a listed tool whose command is not built, or whose dialog still lacks its
// fields, carries its group's milestone (or "Planned"), and running a not-built one says so.
TEST(ToolsPanel, EveryRowsBadgeSaysWhetherItsCommandDoesTheWork) {
  namespace catalog = folium_engine::catalog;
  auto app = with_document(1);
  const auto& registry = command_registry(*app);
  Screen s;
  auto draw = [&](Column& col) { left_panel(*app, col.ui, Tokens::get(col.ui.ctx())); };
  std::size_t ready = 0, held_back = 0;
  for (const catalog::ToolGroup& group : catalog::TOOL_GROUPS) {
    // Their pages are the stamp palette and the measuring panel, without rows.
    if (group.id == "stamp" || group.id == "measure") continue;
    dock_of(*app).state().left_panel.value = LeftPanel::Tool{std::string(group.id)};
    s.settle(draw);
    const auto labels = s.all(Role::Label);
    for (const auto& section : group.sections)
      for (const catalog::ToolItem& tool : section.tools) {
        SCOPED_TRACE(std::string(group.id) + " " + std::string(tool.command));
        const bool works = registry.does_work(tool.command);
        const auto status = shown_status(group, tool, works);
        std::string want = tool_badge(tool.status);
        if (tool.status.kind == catalog::ToolStatus::Kind::Available) {
          EXPECT_EQ(status.kind == catalog::ToolStatus::Kind::Available, works);
          if (works) {
            ++ready;
            EXPECT_TRUE(registry.has_action(tool.command));
            EXPECT_FALSE(registry.is_not_built(tool.command));
          } else {
            ++held_back;
            want = group.status.kind == catalog::ToolStatus::Kind::Planned ? std::string(group.status.milestone)
                                                                          : "Planned";
            if (registry.is_not_built(tool.command)) {
              app->notice.text.reset();
              (void)app->execute(tool.command);
              EXPECT_EQ(app->notice.text.value_or(""), "`" + std::string(tool.command) + "` is not built yet");
            }
          }
        } else {
          EXPECT_EQ(status, tool.status);
        }
        EXPECT_EQ(tool_badge(status), want);
        // Fill & Sign's signature and initials are no rows: its "Sign yourself" entries stand
        // for them.
        if (group.id == "fill_sign" && (tool.command.starts_with("sign.fill.signature") ||
                                        tool.command.starts_with("sign.fill.initials"))) {
          EXPECT_FALSE(s.find(Role::Button, std::string(tool.label)));
          continue;
        }
        // The badge drawn on the row's own line.
        const auto row = s.find(Role::Button, std::string(tool.label));
        ASSERT_TRUE(row);
        const bool drawn = std::ranges::any_of(labels, [&](const auto& l) {
          const float cy = (l.bounds.y0 + l.bounds.y1) / 2;
          return l.label == want && cy > row->bounds.y0 && cy < row->bounds.y1 && l.bounds.x0 > row->bounds.x0;
        });
        EXPECT_TRUE(drawn) << want;
      }
  }
  EXPECT_GT(ready, 50u);
  // Every row's command does its work now that the alternate-text dialog is built; a row
  // whose command did not would be held back, as the loop above checks row by row.
  EXPECT_EQ(held_back, 0u);
  // The header and footer, watermark, Bates and background rows work now that their dialog
  // has its fields.
  for (const char* id : {"edit.header_footer", "edit.watermark", "edit.bates", "edit.background"})
    EXPECT_TRUE(registry.does_work(id)) << id;
  EXPECT_TRUE(registry.does_work("edit.edit_text"));
}

TEST(ToolsPanel, BadgesNotesAndMarkCounts) {
  namespace catalog = folium_engine::catalog;
  EXPECT_EQ(tool_badge(catalog::ToolStatus::available()), "Ready");
  EXPECT_EQ(tool_badge(catalog::ToolStatus::planned("M10")), "M10");
  EXPECT_EQ(tool_badge(catalog::ToolStatus::optional()), "AI");
  EXPECT_EQ(tool_badge(catalog::ToolStatus::planned("")), "Planned");
  for (const auto& [group, note] : std::vector<std::pair<std::string_view, std::string>>{
           {"edit", ""},
           {"protect", "Coming in milestone M8. Items marked Ready work today."},
           {"export", ""},
           {"ai", ""}}) {
    const auto* g = catalog::group(group);
    ASSERT_TRUE(g) << group;
    EXPECT_EQ(milestone_note(*g), note) << group;
  }
  EXPECT_EQ(marks_label(0), "");
  EXPECT_EQ(marks_label(1), "1 mark");
  EXPECT_EQ(marks_label(12), "12 marks");
}

TEST(Inspector, StoredTabNamesAreExact) {
  for (auto [stored, expected] :
       {std::pair<const char*, std::optional<RightPanel>>{"comments", std::nullopt},
        {"Comments", RightPanel::Comments},
        {"Pages", RightPanel::Pages}}) {
    auto app = FoliumApp::create();
    app->restore(
        nlohmann::json{{"docking", nlohmann::json::object()}, {"docking_right", stored}}.dump());
    EXPECT_EQ(dock_of(*app).state().right, expected) << stored;
  }
}

TEST(Inspector, HeaderCountsAndClose) {
  DocInfo info;
  info.annotations.resize(3);
  info.annotations[1].in_reply_to = "a";
  info.annotations[2].in_reply_to = "a";
  EXPECT_EQ(tab_count(RightPanel::Comments, info, nullptr, 0), 1u);
  EXPECT_FALSE(tab_count(RightPanel::Bookmarks, info, nullptr, 0));
  // Signed entries only; no list (signing not built) counts 0. Compare counts only while
  // a comparison of this document exists.
  using folium_sign::pdf::SignatureInfo;
  const auto signatures = std::make_shared<const std::vector<SignatureInfo>>(
      std::vector<SignatureInfo>{{.field_name = "a", .is_signed = true},
                                 {.field_name = "b", .is_signed = false},
                                 {.field_name = "c", .is_signed = true}});
  EXPECT_EQ(tab_count(RightPanel::Signatures, info, signatures, std::nullopt), 2u);
  EXPECT_EQ(tab_count(RightPanel::Signatures, info, nullptr, std::nullopt), 0u);
  EXPECT_EQ(tab_count(RightPanel::Compare, info, nullptr, 4), 4u);
  EXPECT_FALSE(tab_count(RightPanel::Compare, info, nullptr, std::nullopt));

  // On Home nothing is drawn even with a tab chosen.
  auto home = FoliumApp::create();
  dock_of(*home).state().right = RightPanel::Pages;
  Screen s;
  s.settle([&](Column& col) { right_panel(*home, col.ui); });
  EXPECT_TRUE(s.h.ctx().registry().last_frame().empty());

  auto app = with_document(3);
  dock_of(*app).state().right = RightPanel::Pages;
  auto draw = [&](Column& col) { right_panel(*app, col.ui); };
  app->tabs[0]->view.selected_pages = {1};
  s.settle(draw);
  EXPECT_TRUE(s.find(Role::Label, "Pages"));
  EXPECT_TRUE(s.find(Role::Label, "3"));
  EXPECT_FALSE(s.find(Role::Label, "1 pages selected"));
  app->tabs[0]->view.selected_pages = {0, 2};
  s.settle(draw);
  EXPECT_TRUE(s.find(Role::Label, "2 pages selected"));
  auto cell = s.find(Role::Button, "Page 3");
  ASSERT_TRUE(cell);
  EXPECT_TRUE(cell->flags.selected);

  dock_of(*app).state().right = RightPanel::Comments;
  s.settle(draw);
  s.click(*s.find(Role::Button, "Close"));
  s.frame(draw);
  EXPECT_FALSE(dock_of(*app).state().right);
  EXPECT_TRUE(dock_of(*app).state().comments_closed);
}

TEST(Inspector, ThePagesTabsDeletionAndMoveChangeTheDocument) {
  auto app = with_document(3);
  dock_of(*app).state().right = RightPanel::Pages;
  app->tabs[0]->view.page = 1;
  Screen s;
  auto draw = [&](Column& col) { right_panel(*app, col.ui); };
  s.settle(draw);
  const auto pages_of = [&] { return app->session.get(app->tabs[0]->view.doc)->info.pages.size(); };
  // The application's doors on the view: thumbnails from its cache, clicks by its rule.
  PanelsView& hooks = inspector_of(*app).view;
  ASSERT_TRUE(hooks.need_thumbnail && hooks.thumbnail && hooks.click_page);
  EXPECT_EQ(hooks.thumbnail(0), nullptr);
  PagesState shifted;
  shifted.current_page = 1;
  hooks.click_page(shifted, 2, true, false);
  EXPECT_EQ(shifted.selection, (std::set<std::uint64_t>{1, 2}));
  app->tabs[0]->view.selected_pages.clear();
  app->tabs[0]->view.page_anchor.reset();
  // Delete over the panel: the current page goes once the frame's edits run.
  s.h.move({200, 300});
  s.h.key(loom_ui::gui::Key::Delete);
  s.frame(draw);
  EXPECT_EQ(pages_of(), 3u);
  EXPECT_TRUE(app->process_pending_edits());
  EXPECT_FALSE(app->notice.text);
  EXPECT_EQ(pages_of(), 2u);
  EXPECT_EQ(app->tabs[0]->view.page_count, 2u);
  s.settle(draw);
  EXPECT_TRUE(s.find(Role::Label, "2"));
  EXPECT_FALSE(s.find(Role::Button, "Page 3"));
  // An edit slot of the outcome goes through the same edit step.
  Outcome move;
  move.edit = folium_engine::Edit{folium_engine::Edit::MovePages{{1}, 0}};
  apply_outcome(*app, std::move(move));
  EXPECT_FALSE(app->notice.text);
  EXPECT_EQ(app->tabs[0]->view.selected_pages, std::vector<std::uint64_t>{0});
  EXPECT_EQ(app->session.get(app->tabs[0]->view.doc)->editor->undo.size(), 2u);
}

TEST(Inspector, RenameIsWrittenBackBeforeTheBookmarkActionAndEditsReachTheSession) {
  auto app = with_document(2);
  inspector_of(*app).renaming = Renaming{{0}, "old"};
  // The rename ended this frame (no pair left) and a new rename starts from the menu.
  Outcome out;
  out.bookmark = BmAction{BmAction::Kind::StartRename, {5}, {}};
  apply_outcome(*app, std::move(out));
  ASSERT_TRUE(inspector_of(*app).renaming);
  EXPECT_EQ(inspector_of(*app).renaming->path, Path{5});
  EXPECT_EQ(inspector_of(*app).renaming->text, "");

  // A new bookmark goes to the session and is then being renamed.
  Outcome add;
  add.bookmark = BmAction{BmAction::Kind::Add, {}, {}};
  apply_outcome(*app, std::move(add));
  EXPECT_FALSE(app->notice.text);
  ASSERT_TRUE(inspector_of(*app).renaming);
  EXPECT_EQ(inspector_of(*app).renaming->path, Path{0});
  EXPECT_EQ(inspector_of(*app).renaming->text, "Untitled");
  const auto outline_of = [&] { return app->session.get(app->tabs[0]->view.doc)->info.outline; };
  ASSERT_EQ(outline_of().size(), 1u);
  EXPECT_EQ(outline_of()[0].title, "Untitled");

  // An edit slot reaches the session as well.
  Outcome edit;
  edit.edit = folium_engine::Edit{folium_engine::Edit::RenameBookmark{{0}, "x"}};
  apply_outcome(*app, std::move(edit));
  EXPECT_FALSE(app->notice.text);
  EXPECT_EQ(outline_of()[0].title, "x");
}

std::vector<OutlineItem> outline() {
  OutlineItem leaf{"Deep Match", 2, {}, false, {}};
  OutlineItem leaf_child{"Hidden child", 1, {}, false, {}};
  leaf.children.push_back(leaf_child);
  OutlineItem mid{"Middle", 1, {}, false, {leaf}};
  OutlineItem top{"Top", 0, {}, true, {mid}};
  OutlineItem other{"Other", std::nullopt, {}, false, {}};
  return {top, other};
}

TEST(Bookmarks, FilterRevealsMatchesWithTheirAncestors) {
  EXPECT_EQ(fold_query("   "), "");
  const auto items = outline();
  EXPECT_EQ(reveal_set(items, fold_query("  "), Renaming{{1}, "x"}), std::set<Path>{{1}});
  const std::set<Path> deep = reveal_set(items, fold_query(" deep "), std::nullopt);
  EXPECT_EQ(deep, (std::set<Path>{{0}, {0, 0}, {0, 0, 0}}));

  DocInfo info;
  info.outline = items;
  info.pages.resize(3);
  for (auto& p : info.pages) p.label = "i";
  Screen s;
  std::optional<NavAction> nav;
  std::optional<BmAction> action;
  std::optional<Renaming> renaming;
  auto draw_with = [&](const std::set<Path>& matches, bool filtering) {
    return [&, matches, filtering](Column& col) {
      OutlineCx cx{std::nullopt, nav, action, renaming, matches, 0, true, filtering};
      bookmarks_body(col, Tokens::get(col.ui.ctx()), info, cx, false);
    };
  };
  s.settle(draw_with(deep, true));
  EXPECT_TRUE(s.find(Role::Button, "Deep Match"));
  EXPECT_TRUE(s.find(Role::Button, "Middle"));
  EXPECT_FALSE(s.find(Role::Button, "Hidden child"));
  EXPECT_FALSE(s.find(Role::Button, "Other"));
  s.settle(draw_with({}, true));
  EXPECT_TRUE(s.find(Role::Label, "No matches."));

  // Unfiltered: the top level is open by default, "Middle" closed (its /Count is not set).
  s.settle(draw_with({}, false));
  EXPECT_TRUE(s.find(Role::Button, "Middle"));
  EXPECT_FALSE(s.find(Role::Button, "Deep Match"));
  // A click on a row with a page asks to go to its destination.
  s.click(*s.find(Role::Button, "Top"));
  s.frame(draw_with({}, false));
  ASSERT_TRUE(nav);
  EXPECT_EQ(nav->value.index(), 1u);
}

TEST(Bookmarks, ExpandRequestsOpenAndCloseVisibleRows) {
  DocInfo info;
  info.outline = outline();
  Screen s;
  std::optional<NavAction> nav;
  std::optional<BmAction> action;
  std::optional<Renaming> renaming;
  const std::set<Path> none;
  std::optional<std::uint64_t> expand;
  auto draw = [&](Column& col) {
    OutlineCx cx{expand, nav, action, renaming, none, 0, true, false};
    bookmarks_body(col, Tokens::get(col.ui.ctx()), info, cx, false);
  };
  expand = std::numeric_limits<std::uint64_t>::max();
  s.frame(draw);
  expand.reset();
  s.settle(draw);
  EXPECT_TRUE(s.find(Role::Button, "Hidden child"));
  expand = 1;
  s.frame(draw);
  expand.reset();
  s.settle(draw);
  EXPECT_TRUE(s.find(Role::Button, "Middle"));
  EXPECT_FALSE(s.find(Role::Button, "Deep Match"));
  expand = 0;
  s.frame(draw);
  expand.reset();
  s.settle(draw);
  EXPECT_FALSE(s.find(Role::Button, "Middle"));
}

// The bookmarks panel over `outline()` with a rename open on "Other", its actions kept.
struct RenameRig {
  DocInfo info;
  Screen s;
  std::optional<NavAction> nav;
  std::optional<BmAction> action;
  std::optional<Renaming> renaming = Renaming{{1}, "Other"};
  const std::set<Path> none;
  std::function<void(Column&)> draw = [this](Column& col) {
    OutlineCx cx{std::nullopt, nav, action, renaming, none, 0, true, false};
    bookmarks_body(col, Tokens::get(col.ui.ctx()), info, cx, false);
  };
  RenameRig() { info.outline = outline(); }
};

TEST(Bookmarks, RenameEditorTrimsAndEscapeDiscards) {
  for (bool escape : {false, true}) {
    RenameRig r;
    auto& [info, s, nav, action, renaming, none, draw] = r;
    s.settle(draw);
    auto field = s.find(Role::TextField, "Other");
    ASSERT_TRUE(field);
    s.h.ctx().registry().queue({field->id, gui::ActionKind::SetValue, "  Renamed  "});
    s.frame(draw);
    s.h.key(escape ? loom_ui::gui::Key::Escape : loom_ui::gui::Key::Enter);
    s.frame(draw);
    EXPECT_FALSE(renaming);
    if (escape) {
      EXPECT_FALSE(action);
    } else {
      ASSERT_TRUE(action);
      EXPECT_EQ(*action, (BmAction{BmAction::Kind::Rename, {1}, "Renamed"}));
    }
  }
}

// A rename ended from outside its editor (Ctrl+B's new bookmark takes the rename over
// while the field holds the keyboard), then the new one closed by Escape: renaming the
// first bookmark again, or the second, opens an editor that stays and takes the keyboard.
TEST(Bookmarks, ARenameStartedAgainStaysOpenAfterAnotherTookItsPlace) {
  RenameRig r;
  auto& [info, s, nav, action, renaming, none, draw] = r;
  s.settle(draw);
  ASSERT_TRUE(s.h.ctx().focused());
  renaming = Renaming{{0}, "Top"};
  s.settle(draw);
  ASSERT_TRUE(s.h.ctx().focused());
  s.h.key(loom_ui::gui::Key::Escape);
  s.frame(draw);
  ASSERT_FALSE(renaming);
  for (int i = 0; i < 3; ++i) s.frame(draw);
  for (const Path& path : {Path{1}, Path{0}}) {
    SCOPED_TRACE(path[0]);
    renaming = Renaming{path, path[0] == 1 ? "Other" : "Top"};
    for (int i = 0; i < 3; ++i) s.frame(draw);
    ASSERT_TRUE(renaming) << "the editor closed as it opened";
    EXPECT_TRUE(s.h.ctx().focused());
    EXPECT_FALSE(action);
    s.h.key(loom_ui::gui::Key::Escape);
    s.frame(draw);
    ASSERT_FALSE(renaming);
    for (int i = 0; i < 3; ++i) s.frame(draw);
  }
}

TEST(Bookmarks, LabelsWrapsAndMenu) {
  Screen s;
  s.frame([&](Column& col) {
    auto& ctx = col.ui.ctx();
    const std::string label64(64, 'i');
    EXPECT_EQ(fit_label(ctx, label64, 10000), label64);
    const std::string cut = fit_label(ctx, label64 + "i", 10000);
    EXPECT_TRUE(cut.ends_with("\u2026"));
    EXPECT_LE(cut.size(), 63u + 3u);
    EXPECT_EQ(fit_label(ctx, "Appendix", 1), "\u2026");
    // Page labels come from the document and are drawn as written.
    EXPECT_EQ(fit_label(ctx, "%d ##", 10000), "%d ##");
  });
  EXPECT_EQ(title_wrap(300, 1, 40), 300 - 16 - 20 - 40 - 12);
  EXPECT_EQ(title_wrap(100, 5, 30), 60);

  const auto last = bookmark_menu({0, 2}, 3, 0);
  auto entry = [](const std::vector<MenuEntry>& m, std::string_view l) {
    return *std::ranges::find(m, l, &MenuEntry::label);
  };
  EXPECT_FALSE(entry(last, "Move down").enabled);
  EXPECT_TRUE(entry(last, "Move up").enabled);
  EXPECT_TRUE(entry(last, "Outdent").enabled);
  const auto top = bookmark_menu({0}, 3, 0);
  EXPECT_FALSE(entry(top, "Outdent").enabled);
  EXPECT_FALSE(entry(top, "Indent").enabled);
  EXPECT_EQ(top[1].label, "Set to current page (1)");
}

TEST(Pages, SizesDeletionAndDrops) {
  EXPECT_EQ(thumbnail_width(190), 150);
  EXPECT_EQ(thumbnail_width(100), 60);
  const auto cell = cell_size(150, 842, 595);
  EXPECT_EQ(cell.x, 166);
  EXPECT_NEAR(cell.y, 122, 0.1);

  PagesState all{2, 3, {0, 1, 2}, {}, {}, {}, {}};
  delete_pages(all, 3);
  EXPECT_FALSE(all.queued_edit);
  EXPECT_EQ(all.selection.size(), 3u);

  PagesState one{2, 3, {0}, 0, {}, {}, {}};
  delete_pages(one, 3);
  EXPECT_EQ(one.current_page, 1u);
  EXPECT_TRUE(one.selection.empty());
  EXPECT_FALSE(one.anchor);
  EXPECT_EQ(one.queued_edit, folium_engine::Edit{folium_engine::Edit::DeletePages{{0}}});

  // Pages 3 and 4 dropped above page 1.
  PagesState drag{3, 6, {3, 4}, {}, std::vector<std::uint64_t>{3, 4}, {}, {}};
  drop_pages(drag, 1);
  EXPECT_EQ(drag.selection, (std::set<std::uint64_t>{1, 2}));
  EXPECT_EQ(drag.current_page, 1u);
  EXPECT_EQ(drag.queued_edit, (folium_engine::Edit{folium_engine::Edit::MovePages{{3, 4}, 1}}));
  EXPECT_FALSE(drag.dragged);
  // A page released on its own place moves nothing.
  for (std::size_t at : {2u, 3u}) {
    PagesState still{0, 6, {2}, {}, std::vector<std::uint64_t>{2}, {}, {}};
    drop_pages(still, at);
    EXPECT_FALSE(still.queued_edit) << at;
  }

  const std::vector<Rect> cells{{0, 0, 10, 100}, {0, 104, 10, 204}};
  EXPECT_EQ(insertion_index(cells, 10), 0u);
  EXPECT_EQ(insertion_index(cells, 60), 1u);
  EXPECT_EQ(insertion_index(cells, 300), 2u);
}

TEST(Pages, CellsAskForThumbnailsAndClicksNavigate) {
  DocInfo info;
  info.pages.resize(40);
  for (std::size_t i = 0; i < info.pages.size(); ++i) info.pages[i].label = std::to_string(i + 1);
  info.pages[1].label = "ii %s";
  PagesState pages{0, 40, {}, {}, {}, {}, {}};
  std::vector<std::pair<std::uint64_t, bool>> wanted;
  PanelsView view;
  view.need_thumbnail = [&](std::uint64_t p, bool visible) { wanted.emplace_back(p, visible); };
  std::optional<NavAction> nav;
  Screen s;
  auto draw = [&](Column& col) {
    pages_body(col, Tokens::get(col.ui.ctx()), info, pages, view, true, false, nav);
  };
  s.settle(draw);
  ASSERT_FALSE(wanted.empty());
  // Only pages near the 900-point screen are asked for; the first ones visibly.
  EXPECT_TRUE(wanted.front().second);
  EXPECT_LT(wanted.size(), 2 * 40u);
  EXPECT_FALSE(wanted.back().second);
  auto cell = s.find(Role::Button, "Page ii %s");
  ASSERT_TRUE(cell);
  s.click(*cell);
  s.frame(draw);
  ASSERT_TRUE(nav);
  EXPECT_EQ(*nav, (NavAction{NavAction::Page{1}}));
  EXPECT_EQ(pages.anchor, 1u);

  // Escape over the panel clears the selection and anchors the current page.
  pages.selection = {3, 4};
  s.h.move({200, 100});
  s.h.key(loom_ui::gui::Key::Escape);
  s.frame(draw);
  EXPECT_TRUE(pages.selection.empty());
  EXPECT_EQ(pages.anchor, pages.current_page);

  // A right click on an unselected page makes it the only target; inside the selection
  // the selection stays.
  pages.selection = {0, 1};
  auto third = s.find(Role::Button, "Page 3");
  ASSERT_TRUE(third);
  s.h.click(folium_ui::testing::centre(third->bounds),
            1);
  s.frame(draw);
  s.frame(draw);
  EXPECT_EQ(pages.selection, std::set<std::uint64_t>{2});
  auto extract = s.find(Role::MenuItem, "Extract pages");
  ASSERT_TRUE(extract);
  s.click(*extract);
  s.frame(draw);
  EXPECT_EQ(pages.request, (PageRequest{PageRequest::Kind::Extract, false}));

  // Dragging the first page towards the bottom edge scrolls the list and drops it lower.
  pages.selection.clear();
  pages.request.reset();
  auto first = s.find(Role::Button, "Page 1");
  ASSERT_TRUE(first);
  const gui::Vec2 grab{(first->bounds.x0 + first->bounds.x1) / 2, first->bounds.y0 + 20};
  s.h.move(grab);
  s.frame(draw);
  s.h.press();
  s.frame(draw);
  s.h.move({grab.x, grab.y + 30});
  s.frame(draw);
  s.h.move({grab.x, 890});
  s.frame(draw);
  ASSERT_TRUE(pages.dragged);
  EXPECT_EQ(*pages.dragged, std::vector<std::uint64_t>{0});
  EXPECT_EQ(pages.autoscroll, 10);
  s.h.release();
  s.frame(draw);
  EXPECT_FALSE(pages.dragged);
  ASSERT_TRUE(pages.queued_edit);
  EXPECT_TRUE(pages.queued_edit->get_if<folium_engine::Edit::MovePages>());
}

// The list follows the document's page: a current page out of sight is brought in once,
// above or below, and the list then leaves the scrolling to the user.
TEST(Pages, TheListBringsTheCurrentPageIntoSight) {
  DocInfo info;
  info.pages.resize(40);
  for (std::size_t i = 0; i < info.pages.size(); ++i) info.pages[i].label = std::to_string(i + 1);
  PagesState pages{0, 40, {}, {}, {}, {}, {}};
  PanelsView view;
  std::optional<NavAction> nav;
  float scroll = 0;
  Screen s;
  auto draw = [&](Column& col) {
    col.y -= scroll;
    pages_body(col, Tokens::get(col.ui.ctx()), info, pages, view, true, false, nav);
    scroll = std::max(0.0f, scroll + std::exchange(pages.autoscroll, 0.0f));
  };
  const auto in_sight = [&](std::string_view label) {
    const auto cell = s.find(Role::Button, label);
    return cell && cell->bounds.y0 >= 0 && cell->bounds.y1 <= 900;
  };
  s.settle(draw);
  EXPECT_EQ(scroll, 0);
  for (const std::uint64_t page : {30u, 2u, 39u}) {
    SCOPED_TRACE(page);
    pages.current_page = page;
    s.settle(draw);
    s.frame(draw);
    EXPECT_TRUE(in_sight("Page " + std::to_string(page + 1)));
  }
  // Scrolled away by the user, the list stays there while the page does not change.
  scroll = 0;
  s.settle(draw);
  EXPECT_EQ(scroll, 0);
}

}  // namespace
}  // namespace folium_ui::panels
