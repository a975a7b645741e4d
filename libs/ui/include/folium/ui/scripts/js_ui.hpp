#pragma once
// The JavaScript console and the document scripts editor: their state (kept while the
// program runs, never saved), the row of pill buttons at the foot of the script dialogs,
// and the two dialog bodies the dialog host draws.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/ui/forward.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::js_ui {

// The console's input and every output line of the scripts run in this window.
struct JsConsole {
  std::string input;
  std::vector<std::string> output;
  // A script that prints in a loop cannot grow the window's memory without bound: past
  // this many lines the oldest go.
  static constexpr std::size_t kMaxLines = 2000;
  void add(std::string line);
};

// The document script being edited: its name and its source.
struct DocJsDraft {
  std::string name;
  std::string text;
};

// What the scripts family keeps for one tab.
struct TabScripts {
  // The user was told that the document's scripts were turned off after one ran too long
  // (once per tab).
  bool off_noticed = false;
};

// Who started a script run: the user (the console, a push button) or the document (its
// opening, an edit's calculations, a reload). Only runs the user started may print or
// save.
enum class RunBy : std::uint8_t { User, Document };

// The console input's hint (English), which also names it in the widget registry.
extern const std::string_view kConsoleHint;

// One row of pill buttons from `y`, wrapping onto another row when the next does not fit:
// `primary` as the accent pill, then `others` in order. Labels are English and shown
// translated; each button's identity is salted with its English label. Returns the
// English label of the button clicked this frame (the last, should several be), and
// moves `y` below the row.
std::optional<std::string_view> buttons(loom_ui::gui::Ui& ui, float& y, std::string_view primary,
                                        std::initializer_list<std::string_view> others);

}  // namespace folium_ui::js_ui
