/*
 * Checks the translation from GLFW key codes to the toolkit's keys, and the toolkit's counting
 * helpers for letters, digits and function keys. Hand-picked pairs pin single keys first; a sweep
 * over the whole code range then shows the mapping to be one to one and in step with the helpers.
 * The second test feeds the helpers characters and numbers just outside their ranges.
 */
#include "glfw_keys.hpp"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace folium {
namespace {

using loom_ui::gui::Key;

TEST(GlfwKeys, EveryKeyCodeReachesItsOwnToolkitKey) {
  // The last four rows must give Unknown: a GLFW key without a toolkit counterpart, then codes
  // past either end of GLFW's range, so a lookup by code has to check both bounds.
  const std::pair<int, Key> rows[] = {
      {GLFW_KEY_A, Key::A},
      {GLFW_KEY_Z, Key::Z},
      {GLFW_KEY_0, Key::Num0},
      {GLFW_KEY_9, Key::Num9},
      {GLFW_KEY_F1, Key::F1},
      {GLFW_KEY_F25, Key::F25},
      {GLFW_KEY_KP_0, Key::Keypad0},
      {GLFW_KEY_KP_ENTER, Key::KeypadEnter},
      {GLFW_KEY_KP_ADD, Key::KeypadAdd},
      {GLFW_KEY_ENTER, Key::Enter},
      {GLFW_KEY_ESCAPE, Key::Escape},
      {GLFW_KEY_BACKSPACE, Key::Backspace},
      {GLFW_KEY_LEFT_BRACKET, Key::LeftBracket},
      {GLFW_KEY_GRAVE_ACCENT, Key::GraveAccent},
      {GLFW_KEY_PAGE_DOWN, Key::PageDown},
      {GLFW_KEY_UP, Key::Up},
      {GLFW_KEY_RIGHT_SUPER, Key::RightSuper},
      {GLFW_KEY_UNKNOWN, Key::Unknown},
      {GLFW_KEY_WORLD_1, Key::Unknown},
      {GLFW_KEY_LAST + 1, Key::Unknown},
      {-7, Key::Unknown},
  };
  for (const auto& [code, key] : rows)
    EXPECT_EQ(static_cast<int>(key_from_glfw(code)), static_cast<int>(key)) << code;

  // No two codes share a key, and the letters, digits and function keys agree with the
  // toolkit's counting helpers.
  std::map<Key, int> seen;
  // GLFW's codes have gaps; those come back as Unknown and are skipped, since many codes may share
  // it.
  for (int code = 0; code <= GLFW_KEY_LAST; ++code) {
    const Key key = key_from_glfw(code);
    if (key == Key::Unknown) continue;
    const auto [it, fresh] = seen.emplace(key, code);
    EXPECT_TRUE(fresh) << code << " and " << it->second;
  }
  for (char c = 'A'; c <= 'Z'; ++c)
    EXPECT_EQ(loom_ui::gui::letter_key(c), key_from_glfw(GLFW_KEY_A + (c - 'A'))) << c;
  for (int n = 0; n <= 9; ++n) EXPECT_EQ(loom_ui::gui::digit_key(n), key_from_glfw(GLFW_KEY_0 + n)) << n;
  for (int n = 1; n <= 25; ++n)
    EXPECT_EQ(loom_ui::gui::function_key(n), key_from_glfw(GLFW_KEY_F1 + n - 1)) << n;
  // With no key seen twice, this count means each toolkit key except Unknown is reached, so a key
  // added to the enum without a GLFW code fails here.
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(Key::Count) - 1);
}

TEST(GlfwKeys, CountingHelpersRefuseWhatIsOutsideTheirRanges) {
  EXPECT_EQ(loom_ui::gui::letter_key('a'), Key::A);
  // '@' and '[' border the capitals, '`' and '{' the small letters.
  for (char c : {'@', '[', '`', '{', '0', ' '}) EXPECT_FALSE(loom_ui::gui::letter_key(c)) << c;
  for (int n : {-1, 10}) EXPECT_FALSE(loom_ui::gui::digit_key(n)) << n;
  for (int n : {0, 26}) EXPECT_FALSE(loom_ui::gui::function_key(n)) << n;
}

}  // namespace
}  // namespace folium
