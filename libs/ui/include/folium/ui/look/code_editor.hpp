#pragma once
// A code editor: a text box of several lines in the monospace face over one text, with
// the shared editing keys of `edit_lines`, a hint shown while it is empty, a caret placed
// by a press and kept in sight by scrolling.

#include <cstddef>
#include <string>
#include <string_view>

#include "folium/ui/look/line_edit.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::widgets {

// How an editor names and shows itself: the name the registry gives it (empty: the hint),
// and whether it writes in the body face instead of the monospace one (a field of prose).
struct EditorLook {
  std::string_view label;
  bool prose = false;
};

// The editor over `rect` with the identity `salt` under `ui`: recorded in the registry as
// a TextField labelled `hint` (or the look's label) whose value is the text, taking a value
// set through the registry. At most `max_chars` characters. `changed` when the text changed
// this frame. Enter with a modifier is left unconsumed for the caller (a run shortcut, say).
loom_ui::gui::Response code_editor(loom_ui::gui::Ui& ui, loom_ui::gui::Rect rect, const char* salt,
                                   std::string_view hint, std::string& text,
                                   std::size_t max_chars, const Clipboard& clipboard,
                                   const EditorLook& look = {});

// The height of an editor showing `rows` lines of the monospace face (of the body face for
// `prose`).
float code_editor_height(loom_ui::gui::Context& ctx, int rows, bool prose = false);

}  // namespace folium_ui::widgets
