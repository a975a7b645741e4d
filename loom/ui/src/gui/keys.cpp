/*
 * Turns characters, numbers and key names into Key values, and tells ImGui which Key stands for
 * each key it handles itself. Names go through the letter and digit lookups first, then a table of
 * words and symbols, then the function key form. Input that matches nothing gives an empty
 * optional rather than a default key. The arithmetic relies on letters, digits and function keys
 * each being consecutive in Key.
 */
#include "loom/ui/gui/keys.hpp"

#include <string_view>
#include <utility>

#include <imgui.h>

namespace loom_ui::gui {

namespace {

// Does no range check; callers make sure that n stays inside the consecutive block that begins at
// first.
Key offset(Key first, int n) { return static_cast<Key>(static_cast<int>(first) + n); }

}  // namespace

// Both cases give the same key: 'c' and 'C' are each A + 2.
std::optional<Key> letter_key(char c) {
  if (c >= 'A' && c <= 'Z') return offset(Key::A, c - 'A');
  if (c >= 'a' && c <= 'z') return offset(Key::A, c - 'a');
  return std::nullopt;
}

std::optional<Key> digit_key(int n) {
  if (n < 0 || n > 9) return std::nullopt;
  return offset(Key::Num0, n);
}

// Counts from 1, so 5 becomes F1 + 4; 0 and 26 are refused.
std::optional<Key> function_key(int n) {
  if (n < 1 || n > 25) return std::nullopt;
  return offset(Key::F1, n - 1);
}

void map_imgui_keys(ImGuiIO& io) {
  // ImGui uses the mapped values as indices into KeysDown, so a Key added past the end of that
  // array must stop the build. Whoever fills KeysDown has to index it by Key value too.
  static_assert(static_cast<int>(Key::Count) <= IM_ARRAYSIZE(ImGuiIO::KeysDown));
  const auto code = [](Key k) { return static_cast<int>(k); };
  io.KeyMap[ImGuiKey_Tab] = code(Key::Tab);
  io.KeyMap[ImGuiKey_LeftArrow] = code(Key::Left);
  io.KeyMap[ImGuiKey_RightArrow] = code(Key::Right);
  io.KeyMap[ImGuiKey_UpArrow] = code(Key::Up);
  io.KeyMap[ImGuiKey_DownArrow] = code(Key::Down);
  io.KeyMap[ImGuiKey_PageUp] = code(Key::PageUp);
  io.KeyMap[ImGuiKey_PageDown] = code(Key::PageDown);
  io.KeyMap[ImGuiKey_Home] = code(Key::Home);
  io.KeyMap[ImGuiKey_End] = code(Key::End);
  io.KeyMap[ImGuiKey_Insert] = code(Key::Insert);
  io.KeyMap[ImGuiKey_Delete] = code(Key::Delete);
  io.KeyMap[ImGuiKey_Backspace] = code(Key::Backspace);
  io.KeyMap[ImGuiKey_Space] = code(Key::Space);
  io.KeyMap[ImGuiKey_Enter] = code(Key::Enter);
  io.KeyMap[ImGuiKey_Escape] = code(Key::Escape);
  io.KeyMap[ImGuiKey_KeyPadEnter] = code(Key::KeypadEnter);
  io.KeyMap[ImGuiKey_A] = code(Key::A);
  io.KeyMap[ImGuiKey_C] = code(Key::C);
  io.KeyMap[ImGuiKey_V] = code(Key::V);
  io.KeyMap[ImGuiKey_X] = code(Key::X);
  io.KeyMap[ImGuiKey_Y] = code(Key::Y);
  io.KeyMap[ImGuiKey_Z] = code(Key::Z);
}

// Single letters match in either case, but the table and the F prefix are case-sensitive: "tab"
// finds nothing.
std::optional<Key> key_from_name(std::string_view name) {
  if (name.size() == 1) {
    const char c = name[0];
    if (const auto letter = letter_key(c)) return letter;
    if (c >= '0' && c <= '9') return digit_key(c - '0');
  }
  static constexpr std::pair<std::string_view, Key> kNamed[] = {
      {",", Key::Comma},
      {"Comma", Key::Comma},
      {".", Key::Period},
      {"Period", Key::Period},
      {"-", Key::Minus},
      {"Minus", Key::Minus},
      {"=", Key::Equal},
      {"Equals", Key::Equal},
      // Plus shares its key with Equals on the keyboards the program meets.
      {"+", Key::Equal},
      {"Plus", Key::Equal},
      {"/", Key::Slash},
      {"Slash", Key::Slash},
      {";", Key::Semicolon},
      {"Semicolon", Key::Semicolon},
      {"[", Key::LeftBracket},
      {"OpenBracket", Key::LeftBracket},
      {"]", Key::RightBracket},
      {"CloseBracket", Key::RightBracket},
      {"\\", Key::Backslash},
      {"Backslash", Key::Backslash},
      {"`", Key::GraveAccent},
      {"Backtick", Key::GraveAccent},
      {"'", Key::Apostrophe},
      {"Quote", Key::Apostrophe},
      {"Escape", Key::Escape},
      {"Enter", Key::Enter},
      {"Tab", Key::Tab},
      {"Space", Key::Space},
      {"Backspace", Key::Backspace},
      {"Delete", Key::Delete},
      {"Insert", Key::Insert},
      {"Home", Key::Home},
      {"End", Key::End},
      {"PageUp", Key::PageUp},
      {"PageDown", Key::PageDown},
      {"ArrowUp", Key::Up},
      {"ArrowDown", Key::Down},
      {"ArrowLeft", Key::Left},
      {"ArrowRight", Key::Right},
  };
  for (const auto& [text, key] : kNamed)
    if (text == name) return key;
  // A lone "F" was already taken as a letter above. "F12" builds 1, then 1 * 10 + 2 = 12; "F05"
  // also reads as F5, while "F0" and "F26" fall through to no key.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
    int n = 0;
    for (const char c : name.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    if (n >= 1 && n <= 25) return function_key(n);
  }
  return std::nullopt;
}

}  // namespace loom_ui::gui
