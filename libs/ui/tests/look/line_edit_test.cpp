// The one-line editing keys: each sequence of keys and typing from a starting text, and
// what the text, the caret and the selection are afterwards and what reached the clipboard.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/line_edit.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "ui_harness.hpp"

namespace line_edit_tests {

using namespace folium_ui::widgets;
using loom_ui::gui::InputEvent;

// Held as plain unsigned masks so that a step can join them, as `kCtrl | kShift` does in the word
// cases.
constexpr auto kCtrl = static_cast<unsigned>(loom_ui::gui::Modifier::Control);
constexpr auto kShift = static_cast<unsigned>(loom_ui::gui::Modifier::Shift);

// One step: a key with its modifiers, or typed text when `typed` is set.
struct Step {
  loom_ui::gui::Key key = loom_ui::gui::Key::Unknown;
  unsigned mods = 0;
  // Null marks a key step. Otherwise it points to text ended by a zero code point, and `key` and
  // `mods` are not looked at.
  const char32_t* typed = nullptr;
};
inline Step key(loom_ui::gui::Key k, unsigned mods = 0) { return {k, mods, nullptr}; }
// Keeps only the pointer, so the text has to outlive the step; the U"" literals passed here live
// as long as the program.
inline Step type(const char32_t* text) { return {loom_ui::gui::Key::Unknown, 0, text}; }

struct Case {
  const char* name;
  std::string start;
  std::vector<Step> steps;
  std::string text;
  std::size_t caret;
  std::size_t anchor;
  // Empty by default, so a case that leaves it out also checks that nothing was copied.
  std::vector<std::string> copied = {};
};

// Runs each case through `edit_line`, or `edit_lines` with `lines`.
void run_cases(const std::vector<Case>& cases, bool lines) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new harness for each case, so no caret, selection or pending input is carried over from
    // the case before.
    folium_ui::testing::Harness h{{400, 200}};
    std::string text = c.start;
    std::vector<std::string> copied;
    // What is read back holds a control character and a line break on purpose. `edit_line` must
    // paste "PQ", dropping the control character and stopping at the break; `edit_lines` must keep
    // the break and give "PQ\nsecond line", which is 2 + 1 + 11 = 14 bytes.
    const Clipboard clipboard{[&](const std::string& s) { copied.push_back(s); },
                              [] { return std::string("P\x01Q\nsecond line"); }};
    // Points at state kept with the context. Each frame looks it up again under the same id, 42,
    // and the checks after the last frame read through it.
    LineCaret* caret = nullptr;
    double now = 1;
    const auto frame = [&] {
      folium_ui::testing::frame(h, now += 0.05, [&](folium_ui::testing::Ui& ui) {
        caret = &folium_ui::widgets::line_caret(ui.ctx(), 42, text);
        if (lines)
          (void)folium_ui::widgets::edit_lines(ui.ctx(), text, *caret, clipboard, 4096);
        else
          (void)folium_ui::widgets::edit_line(ui.ctx(), text, *caret, clipboard);
      });
    };
    // A frame without input comes first, so the caret exists before the first key. It starts at
    // the end of the text, which is why typing "cd" into "ab" gives "abcd" with no key pressed
    // before.
    frame();
    for (const Step& s : c.steps) {
      if (s.typed) {
        // The whole string is queued ahead of one frame, so the editor must take several text
        // events in a single call and keep their order.
        for (const char32_t* p = s.typed; *p; ++p)
          h.ctx().input().push({.kind = InputEvent::Kind::Text, .codepoint = *p});
      } else {
        h.key(s.key, s.mods);
      }
      // One frame for each step, so a key acts on the text and caret that the step before it left.
      frame();
    }
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(caret->caret, c.caret);
    EXPECT_EQ(caret->anchor, c.anchor);
    EXPECT_EQ(copied, c.copied);
  }
}

TEST(LineEdit, KeysMoveSelectEditAndReachTheClipboard) {
  // Two cases worth tracing. "Left ends a selection at its start": Shift+Home gives caret 0,
  // anchor 3; Shift+Right moves the caret to 1; Left then drops the selection at its lower end, 1,
  // and does not step on to 0. "Ctrl+X cuts the selection": Home and Shift+Right select bytes 0 to
  // 1, so "a" is copied and "bcd" stays with both ends at 0.
  const std::vector<Case> cases = {
      {"typing goes in at the end", "ab", {type(U"cd")}, "abcd", 4, 4},
      {"Home then typing goes in at the start", "ab", {key(loom_ui::gui::Key::Home), type(U"x")}, "xab", 1, 1},
      {"Left twice and typing", "abc", {key(loom_ui::gui::Key::Left), key(loom_ui::gui::Key::Left), type(U"-")}, "a-bc", 2, 2},
      {"Right stops at the end", "ab", {key(loom_ui::gui::Key::Right), key(loom_ui::gui::Key::Right)}, "ab", 2, 2},
      {"Left stops at the start", "ab", {key(loom_ui::gui::Key::Home), key(loom_ui::gui::Key::Left)}, "ab", 0, 0},
      {"Shift+Home selects to the start", "abc", {key(loom_ui::gui::Key::Home, kShift)}, "abc", 0, 3},
      {"Shift+End from the start selects all", "abc",
       {key(loom_ui::gui::Key::Home), key(loom_ui::gui::Key::End, kShift)}, "abc", 3, 0},
      {"Shift+Left selects one character", "abc", {key(loom_ui::gui::Key::Left, kShift)}, "abc", 2, 3},
      {"Left ends a selection at its start", "abc",
       {key(loom_ui::gui::Key::Home, kShift), key(loom_ui::gui::Key::Right, kShift), key(loom_ui::gui::Key::Left)}, "abc", 1, 1},
      {"typing replaces the selection", "hello world",
       {key(loom_ui::gui::Key::Home, kShift), type(U"bye")}, "bye", 3, 3},
      {"Ctrl+A then a letter replaces all", "abc", {key(loom_ui::gui::Key::A, kCtrl), type(U"x")}, "x", 1, 1},
      {"Ctrl+A then Backspace empties", "abc", {key(loom_ui::gui::Key::A, kCtrl), key(loom_ui::gui::Key::Backspace)}, "", 0, 0},
      {"Backspace in the middle", "abc", {key(loom_ui::gui::Key::Left), key(loom_ui::gui::Key::Backspace)}, "ac", 1, 1},
      {"Delete after the caret", "abc", {key(loom_ui::gui::Key::Home), key(loom_ui::gui::Key::Delete)}, "bc", 0, 0},
      {"Delete at the end does nothing", "abc", {key(loom_ui::gui::Key::Delete)}, "abc", 3, 3},
      {"Backspace removes a whole character", "a\u00e9", {key(loom_ui::gui::Key::Backspace)}, "a", 1, 1},
      {"Left steps over a whole character", "\u00e9\u00e9",
       {key(loom_ui::gui::Key::Left), type(U"x")}, "\u00e9x\u00e9", 3, 3},
      {"Ctrl+C copies the selection only", "abcd",
       {key(loom_ui::gui::Key::Left, kShift), key(loom_ui::gui::Key::Left, kShift), key(loom_ui::gui::Key::C, kCtrl)},
       "abcd", 2, 4, {"cd"}},
      {"Ctrl+C without a selection copies nothing", "abcd", {key(loom_ui::gui::Key::C, kCtrl)}, "abcd", 4, 4},
      {"Ctrl+X cuts the selection", "abcd",
       {key(loom_ui::gui::Key::Home), key(loom_ui::gui::Key::Right, kShift), key(loom_ui::gui::Key::X, kCtrl)}, "bcd", 0, 0, {"a"}},
      {"Ctrl+V pastes the first line at the caret", "ab",
       {key(loom_ui::gui::Key::Left), key(loom_ui::gui::Key::V, kCtrl)}, "aPQb", 3, 3},
      {"Shift+Insert pastes over the selection", "ab",
       {key(loom_ui::gui::Key::A, kCtrl), key(loom_ui::gui::Key::Insert, kShift)}, "PQ", 2, 2},
  };
  run_cases(cases, false);
}

// Ctrl with the arrows walks words, with Home and End the whole text; Shift selects.
TEST(LineEdit, CtrlMovesByWordsAndToTheTextsEnds) {
  using loom_ui::gui::Key;
  // In "strong growth" the words span 0 to 6 and 7 to 13: Ctrl+Right stops at word ends (6, then
  // 13), Ctrl+Left at word starts (7). In "a, b." the second jump goes from 1 over the comma and
  // space to 4, the end of the b, and leaves the full stop out. The accented word is 6 bytes long
  // because two of its four letters take two bytes each.
  const std::vector<Case> cases = {
      {"Ctrl+Right goes to the end of the word", "strong growth", {key(Key::Home), key(Key::Right, kCtrl)},
       "strong growth", 6, 6},
      {"Ctrl+Right skips the space to the next word's end", "strong growth",
       {key(Key::Home), key(Key::Right, kCtrl), key(Key::Right, kCtrl)}, "strong growth", 13, 13},
      {"Ctrl+Shift+Right selects a word", "strong growth", {key(Key::Home), key(Key::Right, kCtrl | kShift)},
       "strong growth", 6, 0},
      {"Ctrl+Shift+Right selects past punctuation", "a, b.", {key(Key::Home), key(Key::Right, kCtrl | kShift),
       key(Key::Right, kCtrl | kShift)}, "a, b.", 4, 0},
      {"Ctrl+Left goes to the start of the word", "strong growth", {key(Key::Left, kCtrl)}, "strong growth", 7, 7},
      {"Ctrl+Shift+Left selects the last word", "strong growth", {key(Key::Left, kCtrl | kShift)}, "strong growth",
       7, 13},
      {"a word beyond ASCII is one word", "a\u00e7\u00e3o b", {key(Key::Home), key(Key::Right, kCtrl)},
       "a\u00e7\u00e3o b", 6, 6},
      {"Ctrl+Home goes to the text's start", "ab\ncd", {key(Key::Home, kCtrl), type(U"x")}, "xab\ncd", 1, 1},
      {"Ctrl+Shift+End selects to the text's end", "ab\ncd", {key(Key::Home, kCtrl), key(Key::End, kCtrl | kShift)},
       "ab\ncd", 5, 0},
  };
  // Both editors must agree on these keys, so the same table runs through each. The texts with a
  // line break show that Ctrl+Home and Ctrl+End reach 0 and 5, past the bounds of the caret's own
  // line.
  run_cases(cases, false);
  run_cases(cases, true);
}

// A double click picks the word under it, or the one character off a word.
TEST(LineEdit, WordAtADoubleClick) {
  // `want` is a byte range with its end left out. An offset at the end of a word still picks that
  // word: 6 gives "strong", and 1 in "x, y" gives the x and not the comma. With no word on either
  // side, one character is picked, as for the second space at 2 in "a  b". Offset 2 in the
  // accented word falls inside a two-byte letter and still gives the whole word, and 99 counts as
  // the end of the text.
  const struct {
    std::string text;
    std::size_t at;
    std::pair<std::size_t, std::size_t> want;
  } cases[] = {
      {"strong growth", 2, {0, 6}},     {"strong growth", 6, {0, 6}},  {"strong growth", 9, {7, 13}},
      {"strong growth", 13, {7, 13}},   {"a  b", 2, {2, 3}},           {"", 0, {0, 0}},
      {"a\u00e7\u00e3o b", 2, {0, 6}}, {"x, y", 1, {0, 1}},           {"strong growth", 99, {7, 13}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(word_at(c.text, c.at), c.want) << c.text << " at " << c.at;
}

TEST(LineEdit, SeveralLinesKeepHomeEndToALineAndEnterBreaksIt) {
  // Up and Down work by column. In "abcd\nxy" the caret starts at 7, column 2 of the second line,
  // so Up lands on 2. In "ab\nwxyz" it starts at column 4, which the first line lacks, so Up stops
  // at that line's end, 2. In "abc\nxy" Up gives 2, and Down returns to 4 + 2 = 6.
  const std::vector<Case> cases = {
      {"Enter breaks the line", "ab", {key(loom_ui::gui::Key::Left), key(loom_ui::gui::Key::Enter)}, "a\nb", 2, 2},
      {"Ctrl+Enter is left to the caller", "ab", {key(loom_ui::gui::Key::Enter, kCtrl)}, "ab", 2, 2},
      {"Home goes to the line's start", "ab\ncd", {key(loom_ui::gui::Key::Home), type(U"x")}, "ab\nxcd", 4, 4},
      {"End goes to the line's end", "ab\ncd", {key(loom_ui::gui::Key::Up), key(loom_ui::gui::Key::Home), key(loom_ui::gui::Key::End)},
       "ab\ncd", 2, 2},
      {"Up keeps the column", "abcd\nxy", {key(loom_ui::gui::Key::Up)}, "abcd\nxy", 2, 2},
      {"Up on a shorter line stops at its end", "ab\nwxyz", {key(loom_ui::gui::Key::Up)}, "ab\nwxyz", 2, 2},
      {"Up on the first line goes to the start", "abc", {key(loom_ui::gui::Key::Up)}, "abc", 0, 0},
      {"Down from the first line", "abc\nxy", {key(loom_ui::gui::Key::Up), key(loom_ui::gui::Key::Down)}, "abc\nxy", 6, 6},
      {"Down on the last line goes to the end", "abc", {key(loom_ui::gui::Key::Home), key(loom_ui::gui::Key::Down)}, "abc", 3, 3},
      {"Shift+Up selects to the line above", "ab\ncd", {key(loom_ui::gui::Key::Up, kShift)}, "ab\ncd", 2, 5},
      {"a paste keeps its lines", "", {key(loom_ui::gui::Key::V, kCtrl)}, "PQ\nsecond line", 14, 14},
      {"Backspace joins two lines", "a\nb", {key(loom_ui::gui::Key::Left), key(loom_ui::gui::Key::Backspace)}, "ab", 1, 1},
  };
  run_cases(cases, true);
}

TEST(LineEdit, AFieldHoldsItsLimitAndACaretStaysInsideATextChangedFromOutside) {
  folium_ui::testing::Harness h{{400, 200}};
  std::string text = "12";
  double now = 1;
  LineCaret* caret = nullptr;
  // With `edit` false the frame only looks the caret up, so the last checks show that `line_caret`
  // itself pulls it back inside the text.
  const auto frame = [&](bool edit) {
    folium_ui::testing::frame(h, now += 0.05, [&](folium_ui::testing::Ui& ui) {
      caret = &folium_ui::widgets::line_caret(ui.ctx(), 7, text);
      if (edit) (void)folium_ui::widgets::edit_line(ui.ctx(), text, *caret, {}, 3);
    });
  };
  frame(true);
  // Four characters arrive in one frame with room for one: "12" under a limit of 3 takes the "3"
  // and drops the rest.
  for (const char32_t c : std::u32string(U"3456"))
    h.ctx().input().push({.kind = InputEvent::Kind::Text, .codepoint = c});
  frame(true);
  EXPECT_EQ(text, "123");
  // A paste without a clipboard pastes nothing.
  h.key(loom_ui::gui::Key::V, kCtrl);
  frame(true);
  EXPECT_EQ(text, "123");
  // The caret stood at 3, beyond the end of the new one-byte text, so both ends must come back to
  // 1.
  text = "9";
  frame(false);
  EXPECT_EQ(caret->caret, 1u);
  EXPECT_EQ(caret->anchor, 1u);
}

// A dialog's text field is edited with the same keys, over the clipboard the application
// gives the context: Ctrl+A then typing replaces its text.
TEST(LineEdit, ADialogsTextFieldTakesTheSameKeysAndTheApplicationsClipboard) {
  folium_ui::testing::Harness h{{400, 200}};
  std::string text = "init";
  std::vector<std::string> copied;
  double now = 1;
  const auto frame = [&] {
    folium_ui::testing::frame(h, now += 0.05, [&](folium_ui::testing::Ui& ui) {
      // Set on every frame ahead of the field. The reading half is left empty, as this test only
      // copies.
      folium_ui::widgets::field_clipboard(ui.ctx()) =
          Clipboard{[&](const std::string& s) { copied.push_back(s); }, {}};
      (void)folium_ui::widgets::text_field(ui, {10, 10, 210, 40}, "Script Name:", text, 1000);
    });
  };
  frame();
  // The point is inside the field's rectangle. Move, press and release each get a frame of their
  // own, and this click is what gives the field the keyboard.
  h.move({60, 25});
  frame();
  h.press();
  frame();
  h.release();
  frame();
  // Selecting all makes the result independent of where in the text the click put the caret.
  h.key(loom_ui::gui::Key::A, kCtrl);
  frame();
  h.key(loom_ui::gui::Key::C, kCtrl);
  frame();
  // "gone" replaces the selected "init"; Left then puts the caret between n and e, and Backspace
  // removes the n, leaving "goe".
  for (const char32_t c : std::u32string(U"gone"))
    h.ctx().input().push({.kind = InputEvent::Kind::Text, .codepoint = c});
  frame();
  h.key(loom_ui::gui::Key::Left);
  frame();
  h.key(loom_ui::gui::Key::Backspace);
  frame();
  EXPECT_EQ(text, "goe");
  EXPECT_EQ(copied, (std::vector<std::string>{"init"}));
}

// A text wider than its field scrolls while the field has the keyboard: the caret stays
// inside the field at the end and at the start, and a text that fits never scrolls.
TEST(LineEdit, ALongTextScrollsToKeepTheCaretInSight) {
  folium_ui::testing::Harness h{{400, 200}};
  const std::string long_text(60, 'w');
  const auto font = folium_ui::theme::medium(12);
  struct Case {
    const char* name;
    std::string text;
    std::size_t caret;
    bool focused;
    bool scrolled;
  };
  for (const Case& c : std::vector<Case>{{"at the end", long_text, long_text.size(), true, true},
                                         {"at the start", long_text, 0, true, false},
                                         {"in the middle", long_text, 30, true, true},
                                         {"without the keyboard", long_text, 60, false, false},
                                         {"short", "www", 3, true, false}}) {
    SCOPED_TRACE(c.name);
    LineCaret caret;
    // Arrived at from the end, as typing leaves it.
    caret.scroll = 1e6f;
    // Both ends together, so there is no selection.
    caret.caret = caret.anchor = c.caret;
    float caret_x = 0;
    folium_ui::testing::frame(h, 1, [&](folium_ui::testing::Ui& ui) {
      folium_ui::widgets::paint_line(ui, 10, 50, c.text, caret, font, folium_ui::theme::kWhite, c.focused,
                                     100);
      // Read after `paint_line`, which corrects `caret.scroll` from its huge starting value. The
      // caret is painted at the field's left edge, less the scroll, plus the width of the text
      // before it.
      caret_x = 10 - caret.scroll +
                folium_ui::widgets::text_width(ui.ctx(), std::string_view(c.text).substr(0, c.caret),
                                               font);
    });
    // The start value is above zero, so the cases expecting no scroll prove that it was reset,
    // also for the long text without the keyboard.
    EXPECT_EQ(caret.scroll > 0, c.scrolled) << caret.scroll;
    // Without the keyboard the text rests at its start, and a caret after 60 letters would lie
    // beyond the right edge, so the bounds hold only for a focused field.
    if (c.focused) {
      EXPECT_GE(caret_x, 10);
      EXPECT_LE(caret_x, 110);
    }
  }
}

}  // namespace line_edit_tests
