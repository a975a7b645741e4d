// The frame's keyboard without a window: keys pressed as the window system reports them,
// the logic run, and what the application did and which presses are left for widgets.

#include <gtest/gtest.h>

#include "loom/ui/gui/keys.hpp"

#include <functional>
#include <map>
#include <set>
#include <utility>

#include "../documents/scripted_pickers.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/forms/focus.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/closing_flow.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/app/frame.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/documents/pickers.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/canvas/find.hpp"
#include "folium/engine/session.hpp"
#include "loom/ui/gui/harness.hpp"
#include "ui_harness.hpp"
#include "folium/ui/canvas/tools.hpp"
#include "folium/ui/chrome/family.hpp"
#include "screen_names.hpp"

namespace {

using namespace screen_test_names;
using folium_ui::canvas::DocView;
using folium_ui::PointerTool;
using folium_ui::testing::kAlt;
using folium_ui::testing::kCtrl;
using folium_ui::testing::kShift;

// Presses keys into a real application through a windowless harness and checks the commands, the
// state and the leftover presses that result. The fixture holds the application, the clock and a
// record of the file dialogs asked for. Its `press` runs one frame, application logic first and
// widgets after, so a key the logic consumed is no longer pending when `left` is filled. Tests set
// state directly, press, then read it back; an effect that takes a frame longer needs an empty
// `press({})`. The last part turns the entries of the shortcut list into key presses and tries
// them on new fixtures.
struct Keys : ::testing::Test {
  Harness h;
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  // Frame time handed to the harness; `press` adds 0.016 after each frame, so it only moves
  // forward within a test.
  double now = 1;
  // Whether each press was still waiting for a widget after the logic ran.
  std::vector<bool> left;
  // Called at the end of each frame, after `left` is filled. It starts as a lambda that does
  // nothing because calling an empty std::function would throw. Locals a test captures by
  // reference must live until its last `press`.
  std::function<void(Ui&)> widgets = [](Ui&) {};
  // The file dialogs asked for, answered at once as cancelled (or failed when set).
  std::vector<folium_ui::pickers::AskKind> asked;
  // Read when a dialog is asked for, not in SetUp, so a test can still set it just before its
  // press.
  bool dialogs_fail = false;

  void SetUp() override {
    // Records the kind before answering, so `asked` also counts dialogs that were cancelled or
    // failed. The answer carries no path in either case, so nothing is written to disk by a save.
    file_dialogs_of(*app).pickers.show = [this](folium_ui::pickers::AskKind kind,
                                             const folium_ui::FileDialogRequest&) {
      asked.push_back(kind);
      using State = folium_ui::pickers::DialogAnswer::State;
      return folium_ui::pickers::DialogAnswer{dialogs_fail ? State::Failed : State::Cancelled, {}};
    };
    file_dialogs_of(*app).pickers.start = scripted_pickers::in_place();
  }

  // A failed ASSERT returns from this helper alone; the calling test goes on and would then index
  // `tabs[0]` without a tab.
  void with_document() {
    ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("doc.pdf", std::nullopt,
                                                   folium_testing::blank_pdf_bytes(), true));
  }
  // The first tab's page 0 holding `word` as its text, one glyph 6 wide a letter, with the
  // whole word selected.
  void select_page_text(const std::string& word) {
    // Needs an open document, so `with_document` comes first. `word` must not be empty, or
    // `word.size() - 1` below would wrap around to a huge index.
    auto& view = app->tabs[0]->view;
    auto layer = std::make_shared<folium_render::text::PageText>();
    for (std::size_t i = 0; i < word.size(); ++i) {
      folium_render::text::TextGlyph g;
      g.text = std::string(1, word[i]);
      // Letters stand side by side without gaps: the fifth letter of "hello", at index 4, runs
      // from x 24 to 30, and each is 10 high.
      g.rect = {static_cast<float>(i) * 6, 10, static_cast<float>(i) * 6 + 6, 20};
      layer->push(g, 0, false);
    }
    view.render.text_layers[0] = layer;
    // The ends are glyph indexes and both are included: "hello" gives 4 and 0, and the copy test
    // gets all five letters back.
    view.text_selection = {folium_ui::canvas::Selection::range(word.size() - 1, 0), 0};
  }
  // One frame with these presses; `left` tells which reached the widgets.
  void press(std::vector<std::pair<loom_ui::gui::Key, unsigned>> presses) {
    // All presses are queued before the frame starts, so the logic meets them together in one
    // frame.
    for (const auto& [key, mods] : presses) h.key(key, mods);
    left.clear();
    h.frame(now, [&](Ui& ui) {
      app->logic(ui.ctx());
      // Must stay between the logic and the widgets: earlier, nothing would be consumed yet;
      // later, a widget could have taken the key itself. The entries follow the order of
      // `presses`, so `left[1]` belongs to the second press.
      for (const auto& [key, mods] : presses) left.push_back(ui.ctx().key_pending(key, mods));
      widgets(ui);
    });
    now += 0.016;
  }
  std::string notice() const { return app->notice.text.value_or(""); }
};

// Letters resolve in either case, and a name that merely looks like a function key, such as "F0"
// or "Fx", gives no key rather than a neighbouring one.
TEST(KeyNames, NamesResolveToTheWindowSystemsKeys) {
  const std::pair<std::string_view, std::optional<loom_ui::gui::Key>> rows[] = {
      {"S", loom_ui::gui::Key::S},     {"a", loom_ui::gui::Key::A},           {"3", loom_ui::gui::Key::Num3},
      {",", loom_ui::gui::Key::Comma}, {"Escape", loom_ui::gui::Key::Escape}, {"ArrowDown", loom_ui::gui::Key::Down},
      {"F5", loom_ui::gui::Key::F5},   {"F12", loom_ui::gui::Key::F12},       {"F0", std::nullopt},
      {"Fx", std::nullopt},  {"Nope", std::nullopt},      {"", std::nullopt},
  };
  for (const auto& [name, key] : rows) EXPECT_EQ(loom_ui::gui::key_from_name(name), key) << name;
  // Every shortcut of the command table has a key.
  for (const auto& spec : folium_ui::commands::table())
    if (spec.shortcut) {
      // A shortcut whose name does not resolve could not be pressed at all, so a misspelt key in
      // the table fails here with its command id.
      EXPECT_TRUE(loom_ui::gui::key_from_name(spec.shortcut->key)) << spec.id;
    }
}

// Extra Shift or Alt is tolerated, extra Ctrl is not, and a modifier that is asked for must be
// held. So Ctrl+Shift held matches a wanted Ctrl, while Ctrl held does not match a wanted
// Ctrl+Shift, nor a wanted key without modifiers.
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
    // A new harness for each row, so a press left over by a row that does not match cannot reach
    // the next one.
    Harness h;
    h.key(loom_ui::gui::Key::S, r.held);
    bool consumed = false, still = false;
    h.frame(0, [&](Ui& ui) {
      // Asked before consuming, since a successful consume removes the press; both calls have to
      // agree on what matches.
      const bool pending = ui.ctx().key_pending_logical(loom_ui::gui::Key::S, r.wanted);
      consumed = ui.ctx().consume_key_logical(loom_ui::gui::Key::S, r.wanted);
      // Looks for the press with the modifiers really held, so it finds the press itself whatever
      // was wanted.
      still = ui.ctx().key_pending(loom_ui::gui::Key::S, r.held);
      EXPECT_EQ(pending, consumed);
    });
    EXPECT_EQ(consumed, r.match) << r.held << " " << r.wanted;
    EXPECT_EQ(still, !r.match);
  }
}

// Matching tolerates an extra Shift, so Ctrl+Shift+S fits plain Save as well. Save would also ask
// for a file name here, so a single entry in `asked` shows that just one of the two commands ran.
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

// While the prompt to open a document's web address waits for the user, the application's
// shortcuts stay off as for every prompt in front of the pages; once it is answered they
// work again.
TEST_F(Keys, ShortcutsWaitWhileTheLinkPromptIsOpen) {
  with_document();
  app->dialog_host.link_request = folium_ui::LinkRequest{"https://example.com/"};
  // Save As would ask for a file at once, so an empty `asked` shows that the command did not run.
  press({{loom_ui::gui::Key::S, kCtrl | kShift}});
  EXPECT_TRUE(asked.empty());
  app->dialog_host.link_request.reset();
  press({{loom_ui::gui::Key::S, kCtrl | kShift}});
  EXPECT_EQ(asked, std::vector{folium_ui::pickers::AskKind::SaveFile});
}

TEST_F(Keys, CtrlShiftOOpensTheFileDialog) {
  // A failed dialog leaves a notice behind, which gives the test something to read besides the
  // request flag. No document is open: the shortcut has to work from the home tab too.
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
  // The field's id is known only once a frame has laid it out, so focus can be requested no
  // earlier than after this one.
  press({});
  h.ctx().request_focus(field);
  // Two empty frames let the focus request settle; the ASSERT below keeps the key checks from
  // running without a focused field.
  press({});
  press({});
  ASSERT_EQ(h.ctx().focused(), field);
  // Both keys go into the same frame: undo belongs to the focused field and stays pending, while
  // save is consumed by the application.
  press({{loom_ui::gui::Key::Z, kCtrl}, {loom_ui::gui::Key::S, kCtrl}});
  EXPECT_TRUE(left[0]);
  EXPECT_FALSE(left[1]);
  EXPECT_EQ(asked, std::vector{folium_ui::pickers::AskKind::SaveFile});
}

TEST_F(Keys, AShortcutWhileAFormFieldTypesWaitsForTheNextFrame) {
  with_document();
  // Marks a form field as being typed in without clicking it; this focus belongs to the document's
  // form view, not to the harness's widget focus.
  folium_ui::form_view_of(*app, app->tabs[0]->view.doc).focus = folium_ui::forms_ui::Focus{.name = "name"};
  press({{loom_ui::gui::Key::L, kCtrl}});
  EXPECT_FALSE(chrome_of(*app).state().full_screen);
  // ASSERT because the next line indexes the queue. The queued entry names the document as well as
  // the command, so it stays tied to the document that was active at the press.
  ASSERT_EQ(app->queued_commands.size(), 1u);
  EXPECT_EQ(app->queued_commands[0],
            (folium_ui::QueuedCommand{"view.full_screen", app->tabs[0]->view.doc}));
  // No key is pressed here: the change to full screen comes from the queue, which must be empty
  // afterwards so the command does not run again.
  press({});
  EXPECT_TRUE(chrome_of(*app).state().full_screen);
  EXPECT_TRUE(app->queued_commands.empty());
}

TEST_F(Keys, EscapeStopsTheAutoScrollBeforeItLeavesFullScreen) {
  with_document();
  std::vector<bool> shell;
  // Notes each call to the window, so the final check also catches a repeated one: entering and
  // leaving must give exactly true, then false.
  app->shell.set_full_screen = [&](bool on) { shell.push_back(on); };
  press({{loom_ui::gui::Key::L, kCtrl}});
  ASSERT_TRUE(chrome_of(*app).state().full_screen);
  app->tabs[0]->view.autoscrolling = true;
  // One Escape does one thing. With both states on, the first press ends the scrolling and leaves
  // full screen alone; the second finds no scrolling and leaves full screen.
  press({{loom_ui::gui::Key::Escape, 0}});
  EXPECT_FALSE(app->tabs[0]->view.autoscrolling);
  EXPECT_TRUE(chrome_of(*app).state().full_screen);
  press({{loom_ui::gui::Key::Escape, 0}});
  EXPECT_FALSE(chrome_of(*app).state().full_screen);
  EXPECT_TRUE(left[0]);  // tested, not consumed
  EXPECT_EQ(shell, (std::vector<bool>{true, false}));
}

TEST_F(Keys, SpaceLendsTheHandToolAndHKeepsIt) {
  with_document();
  // The held state is set directly instead of pressing a key. It is a state, not an event, so the
  // tool changes when the next frame's logic reads it.
  tools_of(*app).pointer.space_held = true;
  press({});
  EXPECT_EQ(tools_of(*app).pointer.tool, PointerTool::Hand);
  tools_of(*app).pointer.space_held = false;
  press({});
  EXPECT_EQ(tools_of(*app).pointer.tool, PointerTool::Select);

  // The same loan again, but H is pressed while Space is down. That turns the borrowed hand into
  // the chosen tool, so letting go must not bring Select back and `saved` has to be empty.
  tools_of(*app).pointer.space_held = true;
  press({});
  press({{loom_ui::gui::Key::H, 0}});
  tools_of(*app).pointer.space_held = false;
  press({});
  EXPECT_EQ(tools_of(*app).pointer.tool, PointerTool::Hand);
  EXPECT_FALSE(tools_of(*app).pointer.saved);
}

TEST_F(Keys, VAndHChooseTheToolOnlyWithoutModifiers) {
  with_document();
  // Starts from Hand because V chooses Select: from Select, a wrongly accepted Shift+V would go
  // unnoticed.
  tools_of(*app).pointer.tool = PointerTool::Hand;
  press({{loom_ui::gui::Key::V, kShift}});
  EXPECT_EQ(tools_of(*app).pointer.tool, PointerTool::Hand);
  press({{loom_ui::gui::Key::V, 0}});
  EXPECT_EQ(tools_of(*app).pointer.tool, PointerTool::Select);
  EXPECT_TRUE(left[0]);  // tested: widgets still see it
  // With a form field being typed in, H is a letter for that field, so the tool stays at Select.
  folium_ui::form_view_of(*app, app->tabs[0]->view.doc).focus = folium_ui::forms_ui::Focus{.name = "name"};
  press({{loom_ui::gui::Key::H, 0}});
  EXPECT_EQ(tools_of(*app).pointer.tool, PointerTool::Select);
}

// The `bool` in each row says whether the question takes the key. N needs Alt, while D works with
// Ctrl or Alt. Ctrl+S is not taken, yet it must not reach the Save shortcut behind the question
// either.
TEST_F(Keys, TheCloseQuestionTakesItsKeysAndNothingElse) {
  with_document();
  const std::pair<std::pair<loom_ui::gui::Key, unsigned>, bool> rows[] = {
      {{loom_ui::gui::Key::Enter, 0}, true}, {{loom_ui::gui::Key::Enter, kShift}, true}, {{loom_ui::gui::Key::Escape, 0}, true},
      {{loom_ui::gui::Key::D, kCtrl}, true}, {{loom_ui::gui::Key::D, kAlt}, true},       {{loom_ui::gui::Key::N, kAlt}, true},
      {{loom_ui::gui::Key::N, 0}, false},    {{loom_ui::gui::Key::S, kCtrl}, false},
  };
  for (const auto& [key, taken] : rows) {
    // Set again for each row, as an answer from the row before may have ended the question; the
    // notice is cleared for the same reason.
    closing_of(*app).pending_close = folium_ui::PendingClose::window();
    app->notice.text.reset();
    press({key});
    EXPECT_EQ(left[0], !taken) << static_cast<int>(key.first) << " " << key.second;
    EXPECT_FALSE(app->notice.text) << static_cast<int>(key.first);  // no shortcut ran
  }
}

TEST_F(Keys, CopyTakesTheTextSelectionFirstAndEscapeForgetsAPickedImage) {
  with_document();
  std::vector<std::string> copied;
  app->shell.copy_text = [&](const std::string& t) { copied.push_back(t); };
  select_page_text("hello");
  auto& view = app->tabs[0]->view;
  // Both kinds of selection exist at once, so the copy has to choose. The text wins, and the
  // picked image survives the copy until Escape clears it.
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
  select_page_text("fox");
  int clicks = 0;
  widgets = [&](Ui& ui) { clicks += ui.button("tool", {10, 10, 60, 40}, "Tool").clicked; };
  // The button has to be laid out once before a click can land on it; the point (30, 25) lies
  // inside its rectangle.
  press({});
  h.click({30, 25});
  press({});
  press({});
  // Makes sure the click really reached the button; otherwise the copy below would succeed without
  // showing anything about focus.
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
  // With the command palette open, Ctrl+A is left pending again even though a document tab is
  // active.
  chrome_of(*app).state().palette_open = true;
  press({{loom_ui::gui::Key::A, kCtrl}});
  EXPECT_TRUE(left[0]);
}

TEST_F(Keys, NoShortcutRunsWhileADialogIsOpen) {
  with_document();
  app->dialog = folium_ui::Dialog{folium_ui::DialogId{"About"}};
  // Ctrl+L is a good probe since it would switch full screen on straight away; the press must also
  // remain for the dialog's own widgets.
  press({{loom_ui::gui::Key::L, kCtrl}});
  EXPECT_FALSE(chrome_of(*app).state().full_screen);
  EXPECT_TRUE(left[0]);
}

// Ctrl+G and Ctrl+Shift+G step through the matches also while the find field, where the
// text was just typed, has the keyboard; the field keeps its other keys.
TEST_F(Keys, MatchStepsWorkFromTheFindField) {
  ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("doc.pdf", std::nullopt,
                                                 folium_testing::blank_pdf_bytes(6), true));
  DocView& view = app->tabs[0]->view;
  folium_ui::canvas::Find find;
  find.query = find.last_query = "x";
  // Matches on pages 0, 2 and 4 of a six-page document. From match 0, Ctrl+G goes to 1;
  // Ctrl+Shift+G then goes back to 0 and, pressed again, wraps round to 2.
  find.matches = {{0, 0, 1}, {2, 0, 1}, {4, 0, 1}};
  find.current = 0;
  view.find = find;
  bool focus = true;
  widgets = [&focus](Ui& ui) {
    loom_ui::gui::WidgetFlags flags;
    flags.focusable = true;
    const auto r = ui.interact("find-field", {10, 10, 200, 30}, loom_ui::gui::Role::TextField,
                               "Find text", {true, false, true}, flags);
    // Requests focus in the first frame only, so the later frames show whether the field keeps it
    // unaided.
    if (std::exchange(focus, false)) ui.ctx().request_focus(r.id);
  };
  press({});
  press({});
  ASSERT_TRUE(h.ctx().focused());
  press({{loom_ui::gui::Key::G, kCtrl}});
  ASSERT_TRUE(view.find);
  EXPECT_EQ(view.find->current, 1u);
  EXPECT_FALSE(left[0]);
  press({{loom_ui::gui::Key::G, kCtrl | kShift}});
  press({{loom_ui::gui::Key::G, kCtrl | kShift}});
  EXPECT_EQ(view.find->current, 2u);
  // Home is the field's own: the page stays.
  press({{loom_ui::gui::Key::Home, 0}});
  EXPECT_TRUE(left[0]);
}

// ---- The listed shortcuts do what the list says ----

// A key combination as the shortcut list writes it in English ("Ctrl+Shift+Num +"); none
// for a gesture that is no key press.
std::optional<std::pair<loom_ui::gui::Key, unsigned>> listed_combo(std::string_view text) {
  using loom_ui::gui::Key;
  unsigned mods = 0;
  for (;;) {
    // The length test leaves a bare "Ctrl+" unstripped, so a key name always remains.
    // "Ctrl+Shift+Num +" loses 5 and then 6 characters and leaves "Num +", while "Ctrl++" leaves
    // "+".
    if (text.size() > 5 && text.starts_with("Ctrl+")) {
      mods |= kCtrl;
      text.remove_prefix(5);
    } else if (text.size() > 6 && text.starts_with("Shift+")) {
      mods |= kShift;
      text.remove_prefix(6);
    } else {
      break;
    }
  }
  // Names the list writes differently from `key_from_name`. The minus is the sign U+2212, not the
  // ASCII hyphen, and "+" stands for the key that carries "=".
  static constexpr std::pair<std::string_view, Key> kNamed[] = {
      {"+", Key::Equal},          {"\u2212", Key::Minus},      {"Num +", Key::KeypadAdd},
      {"Num \u2212", Key::KeypadSubtract}, {"\u2190", Key::Left}, {"\u2192", Key::Right},
      {"Esc", Key::Escape},       {"Page Down", Key::PageDown}, {"Page Up", Key::PageUp}};
  for (const auto& [name, key] : kNamed)
    if (name == text) return std::pair{key, mods};
  if (const auto key = loom_ui::gui::key_from_name(text)) return std::pair{*key, mods};
  return std::nullopt;
}

// Splits a row at " / " or ", ", whichever comes first. "Ctrl+G / Ctrl+Shift+G" cuts at 6 and goes
// on at 9, giving two entries. An empty string gives one empty entry. The order matters, as the
// checks tell the entries apart by index.
std::vector<std::string> listed_combos(const std::string& keys) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at <= keys.size()) {
    const std::size_t slash = keys.find(" / ", at), comma = keys.find(", ", at);
    // `npos` is the largest value of its type, so the minimum picks the separator that was found
    // and is `npos` only when neither was.
    const std::size_t end = std::min(slash, comma);
    out.push_back(keys.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + (end == slash ? 3 : 2);
  }
  return out;
}

// Three six-page documents, the middle one active and changed, pressed one key each.
struct ListedRig : Keys {
  // The empty body makes the fixture a concrete class, so a test can create as many as it needs.
  // The framework does not run SetUp on these; the caller has to.
  void TestBody() override {}
  void three_documents() {
    for (int i = 0; i < 3; ++i)
      ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("doc" + std::to_string(i) + ".pdf", std::nullopt,
                                                     folium_testing::blank_pdf_bytes(6), true));
    // The middle tab and a middle page leave room both ways: the tabs beside it are 0 and 2, the
    // pages beside it 1 and 3. The changed document gives Quit something to ask about.
    app->active_tab = 1;
    app->session.get_mut(view().doc)->modified = true;
    view().page = 2;
    view().scrolling.scroll_to.reset();
  }
  DocView& view() { return app->tabs[*app->active_tab]->view; }
};

// Walks the list shown to users, so a row added there without a command or a check fails. Each
// check gets the position of the combination in its row, sets its starting state, calls `press`
// and returns whether the effect is the one listed.
TEST(ListedShortcuts, EachListedKeyDoesWhatItsRowSays) {
  using Check = std::function<bool(ListedRig&, std::size_t combo, const std::function<void()>& press)>;
  // Before the press the rig has three documents, the middle one active on its page 3.
  const std::map<std::string, Check> checks = {
      {"Next / previous match",
       [](ListedRig& r, std::size_t i, const auto& press) {
         folium_ui::canvas::Find find;
         find.query = find.last_query = "x";
         find.matches = {{0, 0, 1}, {3, 0, 1}, {4, 0, 1}};
         find.current = 1;
         r.view().find = find;
         press();
         // The first combination steps from match 1 to 2, the other from 1 to 0, so neither result
         // depends on wrapping.
         return r.view().find && r.view().find->current == (i == 0 ? 2u : 0u);
       }},
      {"Clear selection / close find",
       [](ListedRig& r, std::size_t, const auto& press) {
         r.view().find = folium_ui::canvas::Find{};
         press();
         return !r.view().find;
       }},
      {"Actual size",
       [](ListedRig& r, std::size_t, const auto& press) {
         r.view().fit.reset();
         r.view().zoom = 2;
         press();
         return r.view().zoom == 1.0f;
       }},
      {"Zoom to page level",
       [](ListedRig& r, std::size_t, const auto& press) {
         // Cleared first, so the expected fit can come only from the key and not from the way the
         // document opened.
         r.view().fit.reset();
         press();
         return r.view().fit == folium_ui::canvas::Fit::Page;
       }},
      {"Fit to width",
       [](ListedRig& r, std::size_t, const auto& press) {
         r.view().fit.reset();
         press();
         return r.view().fit == folium_ui::canvas::Fit::Width;
       }},
      {"Zoom in / out (also pinch or Ctrl-scroll)",
       [](ListedRig& r, std::size_t i, const auto& press) {
         r.view().fit.reset();
         const float zoom = r.view().zoom;
         press();
         // This row and the rotation row each check that the other's effect did not happen:
         // zooming leaves the rotation at 0, and rotating leaves the zoom unchanged.
         return (i == 0 ? r.view().zoom > zoom : r.view().zoom < zoom) && r.view().view_rotation == 0;
       }},
      {"Rotate view",
       [](ListedRig& r, std::size_t i, const auto& press) {
         r.view().fit.reset();
         const float zoom = r.view().zoom;
         press();
         return r.view().view_rotation == (i == 0 ? 90 : 270) && r.view().zoom == zoom;
       }},
      {"First / last page",
       [](ListedRig& r, std::size_t i, const auto& press) {
         press();
         return r.view().page == (i == 0 ? 0u : 5u);
       }},
      {"Previous / next page",
       [](ListedRig& r, std::size_t i, const auto& press) {
         press();
         // Even positions go back and odd ones forward, so the row may list several pairs of keys.
         // From page 2 that gives 1 or 3.
         return r.view().page == (i % 2 == 0 ? 1u : 3u);
       }},
      {"Select (V)",
       [](ListedRig& r, std::size_t, const auto& press) {
         tools_of(*r.app).pointer.tool = PointerTool::Hand;
         press();
         return tools_of(*r.app).pointer.tool == PointerTool::Select;
       }},
      {"Hand (H)",
       [](ListedRig& r, std::size_t, const auto& press) {
         press();
         return tools_of(*r.app).pointer.tool == PointerTool::Hand;
       }},
      {"Next / previous tab",
       [](ListedRig& r, std::size_t i, const auto& press) {
         press();
         return r.app->active_tab == (i % 2 == 0 ? 2u : 0u);
       }},
      {"Quit",
       [](ListedRig& r, std::size_t, const auto& press) {
         press();
         r.press({});  // the window's close waits for the next frame's logic
         return closing_of(*r.app).pending_close.has_value() && r.app->tabs.size() == 3;
       }},
  };
  // Rows that need the pointer, a text selection or Organize mode, which their own tests press.
  const std::set<std::string> elsewhere = {"Select a word", "Copy selected text",
                                           "Delete selected pages (Organize)",
                                           "Select all pages (Organize)"};
  std::set<std::string> from_table;
  for (const auto& spec : folium_ui::commands::table())
    if (spec.shortcut) from_table.insert(std::string(spec.label));
  // Rows are taken in the order listed; a row that is also a command of the table is checked only
  // for its key being consumed, even if `checks` has an entry for it.
  for (const auto& [keys, action] : folium_ui::dialogs::shortcut_rows()) {
    SCOPED_TRACE(keys + " \u2014 " + action);
    if (elsewhere.contains(action)) continue;
    const auto combos = listed_combos(keys);
    // The table may label a command with a trailing ellipsis that the list leaves out, so both
    // spellings count as the same command.
    const bool command = from_table.contains(action) || from_table.contains(action + "\u2026");
    const auto check = checks.find(action);
    if (!command && check == checks.end()) {
      ADD_FAILURE() << "a listed shortcut nobody checks";
      // Also keeps the code below from using `check` when nothing was found: past this point it
      // can be the end iterator only for commands.
      continue;
    }
    for (std::size_t i = 0; i < combos.size(); ++i) {
      SCOPED_TRACE(combos[i]);
      const auto combo = listed_combo(combos[i]);
      if (!combo) {
        EXPECT_EQ(combos[i], "Space (hold)") << "a listed key the window system has no key for";
        continue;
      }
      // Each combination gets its own rig, because the page, zoom, tab or rotation left by one key
      // would spoil the starting point of the next.
      ListedRig rig;
      rig.SetUp();
      rig.three_documents();
      const auto press = [&] { rig.press({*combo}); };
      if (command) {
        press();
        EXPECT_FALSE(rig.left.at(0)) << "the command's key is taken";
      } else {
        EXPECT_TRUE(check->second(rig, i, press));
      }
    }
  }
}

}  // namespace
