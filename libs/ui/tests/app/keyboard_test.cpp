// The frame's keyboard without a window: keys pressed as the window system reports them,
// the logic run, and what the application did and which presses are left for widgets.

#include <gtest/gtest.h>

#include "folium/engine/commands.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/closing_flow.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/app/frame.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/documents/pickers.hpp"
#include "loom/ui/gui/harness.hpp"
#include "ui_harness.hpp"

namespace {

using folium_ui::FoliumApp;
using folium_ui::PointerTool;
using folium_ui::testing::kAlt;
using folium_ui::testing::kCtrl;
using folium_ui::testing::kShift;
using loom_ui::gui::Harness;
using loom_ui::gui::Ui;

struct Keys : ::testing::Test {
  Harness h;
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  double now = 1;
  // Whether each press was still waiting for a widget after the logic ran.
  std::vector<bool> left;
  std::function<void(Ui&)> widgets = [](Ui&) {};
  // The file dialogs asked for, answered at once as cancelled (or failed when set).
  std::vector<folium_ui::pickers::AskKind> asked;
  bool dialogs_fail = false;

  void SetUp() override {
    app->file_dialogs->pickers.show = [this](folium_ui::pickers::AskKind kind,
                                             const folium_ui::FileDialogRequest&) {
      asked.push_back(kind);
      using State = folium_ui::pickers::DialogAnswer::State;
      return folium_ui::pickers::DialogAnswer{dialogs_fail ? State::Failed : State::Cancelled, {}};
    };
    app->file_dialogs->pickers.start =
        [](std::function<void()> body) -> std::expected<void, std::string> {
      body();
      return {};
    };
  }

  void with_document() {
    ASSERT_TRUE(app->opener->open_bytes_with_focus("doc.pdf", std::nullopt,
                                                   folium_testing::blank_pdf_bytes(), true));
  }
  // One frame with these presses; `left` tells which reached the widgets.
  void press(std::vector<std::pair<loom_ui::gui::Key, unsigned>> presses) {
    for (const auto& [key, mods] : presses) h.key(key, mods);
    left.clear();
    h.frame(now, [&](Ui& ui) {
      app->logic(ui.ctx());
      for (const auto& [key, mods] : presses) left.push_back(ui.ctx().key_pending(key, mods));
      widgets(ui);
    });
    now += 0.016;
  }
  std::string notice() const { return app->notification.value_or(""); }
};

TEST(KeyNames, NamesResolveToTheWindowSystemsKeys) {
  const std::pair<std::string_view, std::optional<loom_ui::gui::Key>> rows[] = {
      {"S", loom_ui::gui::Key::S},     {"a", loom_ui::gui::Key::A},           {"3", loom_ui::gui::Key::Num3},
      {",", loom_ui::gui::Key::Comma}, {"Escape", loom_ui::gui::Key::Escape}, {"ArrowDown", loom_ui::gui::Key::Down},
      {"F5", loom_ui::gui::Key::F5},   {"F12", loom_ui::gui::Key::F12},       {"F0", std::nullopt},
      {"Fx", std::nullopt},  {"Nope", std::nullopt},      {"", std::nullopt},
  };
  for (const auto& [name, key] : rows) EXPECT_EQ(folium_ui::keys::from_name(name), key) << name;
  // Every shortcut of the command table has a key.
  for (const auto& spec : folium_engine::commands::COMMANDS)
    if (spec.shortcut) {
      EXPECT_TRUE(folium_ui::keys::from_name(spec.shortcut->key)) << spec.id;
    }
}

TEST(KeyMatch, ControlIsExactTheOthersOnlyWhenAskedFor) {
  struct Row {
    unsigned held, wanted;
    bool match;
  };
  const Row rows[] = {
      {kCtrl | kShift, kCtrl, true},
      {kShift, kCtrl, false},
      {kCtrl, 0, false},
      {kShift, 0, true},
      {kAlt, kAlt, true},
      {kCtrl | kAlt, kAlt, false},
      {kCtrl, kCtrl | kShift, false},
      {kCtrl | kShift | kAlt, kCtrl | kShift, true},
  };
  for (const auto& r : rows) {
    Harness h;
    h.key(loom_ui::gui::Key::S, r.held);
    bool consumed = false, still = false;
    h.frame(0, [&](Ui& ui) {
      const bool pending = ui.ctx().key_pending_logical(loom_ui::gui::Key::S, r.wanted);
      consumed = ui.ctx().consume_key_logical(loom_ui::gui::Key::S, r.wanted);
      still = ui.ctx().key_pending(loom_ui::gui::Key::S, r.held);
      EXPECT_EQ(pending, consumed);
    });
    EXPECT_EQ(consumed, r.match) << r.held << " " << r.wanted;
    EXPECT_EQ(still, !r.match);
  }
}

TEST_F(Keys, CtrlShiftSRunsOnlySaveAs) {
  with_document();
  using folium_ui::pickers::AskKind;
  press({{loom_ui::gui::Key::S, kCtrl | kShift}});
  EXPECT_EQ(asked, std::vector{AskKind::SaveFile});
  EXPECT_FALSE(left[0]);
  // A document opened from bytes has no file yet: Save asks for a name too.
  press({{loom_ui::gui::Key::S, kCtrl}});
  EXPECT_EQ(asked, (std::vector{AskKind::SaveFile, AskKind::SaveFile}));
}

TEST_F(Keys, CtrlShiftOOpensTheFileDialog) {
  dialogs_fail = true;
  press({{loom_ui::gui::Key::O, kCtrl | kShift}});
  EXPECT_TRUE(app->document_requested);
  EXPECT_EQ(notice(), folium_ui::i18n::t("Couldn't show the file picker. Please try again."));
}

TEST_F(Keys, InATextFieldCtrlZIsLeftToItWhileCtrlSSaves) {
  with_document();
  loom_ui::gui::Id field = 0;
  widgets = [&](Ui& ui) {
    field = ui.interact("name", {10, 10, 200, 30}, loom_ui::gui::Role::TextField, "Name").id;
  };
  press({});
  h.ctx().request_focus(field);
  press({});
  press({});
  ASSERT_EQ(h.ctx().focused(), field);
  press({{loom_ui::gui::Key::Z, kCtrl}, {loom_ui::gui::Key::S, kCtrl}});
  EXPECT_TRUE(left[0]);
  EXPECT_FALSE(left[1]);
  EXPECT_EQ(asked, std::vector{folium_ui::pickers::AskKind::SaveFile});
}

TEST_F(Keys, AShortcutWhileAFormFieldTypesWaitsForTheNextFrame) {
  with_document();
  app->tabs[0]->view.forms.focus = folium_ui::forms_ui::Focus{.name = "name"};
  press({{loom_ui::gui::Key::L, kCtrl}});
  EXPECT_FALSE(app->full_screen);
  ASSERT_EQ(app->queued_commands.size(), 1u);
  EXPECT_EQ(app->queued_commands[0],
            (folium_ui::QueuedCommand{"view.full_screen", app->tabs[0]->view.doc}));
  press({});
  EXPECT_TRUE(app->full_screen);
  EXPECT_TRUE(app->queued_commands.empty());
}

TEST_F(Keys, EscapeStopsTheAutoScrollBeforeItLeavesFullScreen) {
  with_document();
  std::vector<bool> shell;
  app->shell.set_full_screen = [&](bool on) { shell.push_back(on); };
  press({{loom_ui::gui::Key::L, kCtrl}});
  ASSERT_TRUE(app->full_screen);
  app->tabs[0]->view.autoscrolling = true;
  press({{loom_ui::gui::Key::Escape, 0}});
  EXPECT_FALSE(app->tabs[0]->view.autoscrolling);
  EXPECT_TRUE(app->full_screen);
  press({{loom_ui::gui::Key::Escape, 0}});
  EXPECT_FALSE(app->full_screen);
  EXPECT_TRUE(left[0]);  // tested, not consumed
  EXPECT_EQ(shell, (std::vector<bool>{true, false}));
}

TEST_F(Keys, SpaceLendsTheHandToolAndHKeepsIt) {
  with_document();
  app->pointer.space_held = true;
  press({});
  EXPECT_EQ(app->pointer.tool, PointerTool::Hand);
  app->pointer.space_held = false;
  press({});
  EXPECT_EQ(app->pointer.tool, PointerTool::Select);

  app->pointer.space_held = true;
  press({});
  press({{loom_ui::gui::Key::H, 0}});
  app->pointer.space_held = false;
  press({});
  EXPECT_EQ(app->pointer.tool, PointerTool::Hand);
  EXPECT_FALSE(app->pointer.saved);
}

TEST_F(Keys, VAndHChooseTheToolOnlyWithoutModifiers) {
  with_document();
  app->pointer.tool = PointerTool::Hand;
  press({{loom_ui::gui::Key::V, kShift}});
  EXPECT_EQ(app->pointer.tool, PointerTool::Hand);
  press({{loom_ui::gui::Key::V, 0}});
  EXPECT_EQ(app->pointer.tool, PointerTool::Select);
  EXPECT_TRUE(left[0]);  // tested: widgets still see it
  app->tabs[0]->view.forms.focus = folium_ui::forms_ui::Focus{.name = "name"};
  press({{loom_ui::gui::Key::H, 0}});
  EXPECT_EQ(app->pointer.tool, PointerTool::Select);
}

TEST_F(Keys, TheCloseQuestionTakesItsKeysAndNothingElse) {
  with_document();
  const std::pair<std::pair<loom_ui::gui::Key, unsigned>, bool> rows[] = {
      {{loom_ui::gui::Key::Enter, 0}, true}, {{loom_ui::gui::Key::Enter, kShift}, true}, {{loom_ui::gui::Key::Escape, 0}, true},
      {{loom_ui::gui::Key::D, kCtrl}, true}, {{loom_ui::gui::Key::D, kAlt}, true},       {{loom_ui::gui::Key::N, kAlt}, true},
      {{loom_ui::gui::Key::N, 0}, false},    {{loom_ui::gui::Key::S, kCtrl}, false},
  };
  for (const auto& [key, taken] : rows) {
    app->closing->pending_close = folium_ui::PendingClose::window();
    app->notification.reset();
    press({key});
    EXPECT_EQ(left[0], !taken) << static_cast<int>(key.first) << " " << key.second;
    EXPECT_FALSE(app->notification) << static_cast<int>(key.first);  // no shortcut ran
  }
}

TEST_F(Keys, CopyTakesTheTextSelectionFirstAndEscapeForgetsAPickedImage) {
  with_document();
  std::vector<std::string> copied;
  app->shell.copy_text = [&](const std::string& t) { copied.push_back(t); };
  auto& view = app->tabs[0]->view;
  auto layer = std::make_shared<folium_render::text::PageText>();
  for (std::size_t i = 0; i < 5; ++i) {
    folium_render::text::TextGlyph g;
    g.text = std::string(1, "hello"[i]);
    g.rect = {static_cast<float>(i) * 6, 10, static_cast<float>(i) * 6 + 6, 20};
    layer->push(g, 0, false);
  }
  view.text_layers[0] = layer;
  view.text_selection = {folium_ui::canvas::Selection::range(4, 0), 0};
  view.picked_image = folium_ui::canvas::PickedImage{0, 1, {1, 2, 3, 4}};
  press({{loom_ui::gui::Key::C, kCtrl}});
  EXPECT_EQ(copied, (std::vector<std::string>{"hello"}));
  EXPECT_TRUE(app->tabs[0]->view.picked_image);
  press({{loom_ui::gui::Key::Escape, 0}});
  EXPECT_FALSE(app->tabs[0]->view.picked_image);
}

// A click on a button leaves no focus behind that would keep Ctrl+C from the page text.
TEST_F(Keys, AfterAClickOnAButtonCtrlCCopiesTheSelectedText) {
  with_document();
  std::vector<std::string> copied;
  app->shell.copy_text = [&](const std::string& t) { copied.push_back(t); };
  auto& view = app->tabs[0]->view;
  auto layer = std::make_shared<folium_render::text::PageText>();
  for (std::size_t i = 0; i < 3; ++i) {
    folium_render::text::TextGlyph g;
    g.text = std::string(1, "fox"[i]);
    g.rect = {static_cast<float>(i) * 6, 10, static_cast<float>(i) * 6 + 6, 20};
    layer->push(g, 0, false);
  }
  view.text_layers[0] = layer;
  view.text_selection = {folium_ui::canvas::Selection::range(2, 0), 0};
  int clicks = 0;
  widgets = [&](Ui& ui) { clicks += ui.button("tool", {10, 10, 60, 40}, "Tool").clicked; };
  press({});
  h.click({30, 25});
  press({});
  press({});
  ASSERT_EQ(clicks, 1);
  press({{loom_ui::gui::Key::C, kCtrl}});
  EXPECT_EQ(copied, (std::vector<std::string>{"fox"}));
}

TEST_F(Keys, SelectAllBelongsToTheDocumentTab) {
  press({{loom_ui::gui::Key::A, kCtrl}});
  EXPECT_TRUE(left[0]);  // the home tab leaves it to the widgets
  with_document();
  press({{loom_ui::gui::Key::A, kCtrl}});
  EXPECT_FALSE(left[0]);
  app->palette_open = true;
  press({{loom_ui::gui::Key::A, kCtrl}});
  EXPECT_TRUE(left[0]);
}

TEST_F(Keys, NoShortcutRunsWhileADialogIsOpen) {
  with_document();
  app->dialog = folium_ui::Dialog{folium_ui::Dialog::About};
  press({{loom_ui::gui::Key::L, kCtrl}});
  EXPECT_FALSE(app->full_screen);
  EXPECT_TRUE(left[0]);
}

}  // namespace
