#pragma once
// The toolkit's keys and modifiers. Screens name keys only through these; the window
// shell maps its window system's key codes to them once, as the events arrive.

#include <cstdint>
#include <optional>
#include <string_view>

struct ImGuiIO;

namespace loom_ui::gui {

// A physical key by its place on a US keyboard. Letters, digits, the function keys and
// the keypad digits are consecutive, so `letter_key`, `digit_key` and `function_key` can
// count along them.
enum class Key : std::uint16_t {
  Unknown = 0,
  // clang-format off
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15, F16, F17, F18, F19,
  F20, F21, F22, F23, F24, F25,
  Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
  // clang-format on
  KeypadDecimal,
  KeypadDivide,
  KeypadMultiply,
  KeypadSubtract,
  KeypadAdd,
  KeypadEnter,
  KeypadEqual,
  Space,
  Apostrophe,
  Comma,
  Minus,
  Period,
  Slash,
  Semicolon,
  Equal,
  LeftBracket,
  Backslash,
  RightBracket,
  GraveAccent,
  Escape,
  Enter,
  Tab,
  Backspace,
  Insert,
  Delete,
  Right,
  Left,
  Down,
  Up,
  PageUp,
  PageDown,
  Home,
  End,
  CapsLock,
  ScrollLock,
  NumLock,
  PrintScreen,
  Pause,
  Menu,
  LeftShift,
  LeftControl,
  LeftAlt,
  LeftSuper,
  RightShift,
  RightControl,
  RightAlt,
  RightSuper,
  Count,
};

// The letter key of 'A'..'Z' (either case), the digit key of 0..9, the function key
// F1..F25; none outside those ranges.
std::optional<Key> letter_key(char c);
std::optional<Key> digit_key(int n);
std::optional<Key> function_key(int n);
// The key a shortcut's key name gives: letters and digits, the punctuation keys by their
// character or name ("," or "Comma") and the named keys ("Escape", "Enter", "F5", ...);
// none for an unknown name.
std::optional<Key> key_from_name(std::string_view name);

// One modifier key, and a set of them: the bits of `Modifier` that are held.
enum class Modifier : unsigned { Shift = 1, Control = 2, Alt = 4, Super = 8 };
using Mods = unsigned;

constexpr Mods operator|(Modifier a, Modifier b) { return static_cast<Mods>(a) | static_cast<Mods>(b); }
constexpr Mods operator|(Mods a, Modifier b) { return a | static_cast<Mods>(b); }
// Whether `m` is among the held `mods`.
constexpr bool operator&(Mods mods, Modifier m) { return (mods & static_cast<Mods>(m)) != 0; }

// Tells Dear ImGui which of the toolkit's keys are its named keys (Tab, the arrows,
// Enter, ..., and the letters of the clipboard shortcuts), for its own widgets.
void map_imgui_keys(ImGuiIO& io);

}  // namespace loom_ui::gui
