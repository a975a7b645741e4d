#pragma once
// The editing keys every one-line field shares (the palette's query, the find bar, the
// page box): a caret that Left, Right, Home and End move (a word at a time and to the whole
// text's ends with Ctrl), Shift with them selecting,
// Ctrl+A selecting everything, Ctrl+C, Ctrl+X, Ctrl+V and Shift+Insert over the
// clipboard, and typing or Backspace and Delete replacing the selection.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::widgets {

// Where a field's caret stands and where its selection began: byte offsets into the
// text, always at the start of a character. Equal offsets: nothing is selected.
struct LineCaret {
  std::size_t caret = 0;
  std::size_t anchor = 0;
  // Cleared while the field does not have the keyboard: the next focus starts at the end.
  bool placed = false;
  // How far a text wider than its field is scrolled to the left, in points, so that the
  // caret stays in sight; painting keeps it (it is how the field shows, not its content).
  mutable float scroll = 0;

  bool selecting() const { return caret != anchor; }
  std::size_t start() const { return caret < anchor ? caret : anchor; }
  std::size_t end() const { return caret < anchor ? anchor : caret; }
};

// Where the field's text goes on Ctrl+C and Ctrl+X and comes from on Ctrl+V. Either may
// be empty: copying then does nothing and pasting pastes nothing.
struct Clipboard {
  std::function<void(const std::string&)> copy;
  std::function<std::string()> paste;
};

// The clipboard of the fields that are not handed one (the dialogs' text fields), kept in
// the context's memory; the application sets it at the start of each frame.
Clipboard& field_clipboard(loom_ui::gui::Context& ctx);

// The caret of the field `id`, kept across frames in the context's memory and held
// inside `text` (a text changed from outside moves a caret past its end back to it).
LineCaret& line_caret(loom_ui::gui::Context& ctx, loom_ui::gui::Id id, std::string_view text);

// This frame's editing keys and typing, for a field that has the keyboard: the keys
// above, Backspace and Delete, and typed characters (control characters dropped), at
// most `max_chars` characters in all. A paste takes the clipboard's first line. The keys
// it handles are consumed; Enter, Escape, Tab and the rest are left to the caller.
// Returns whether the text changed.
bool edit_line(loom_ui::gui::Context& ctx, std::string& text, LineCaret& caret,
               const Clipboard& clipboard, std::size_t max_chars = 4096);

// The same keys for a field of several lines ("\n" between them): Home and End go to the
// caret's line's start and end, Up and Down to the line above and below (the same
// column where it is long enough), Enter breaks the line and a paste keeps its line
// breaks and tabs. Enter with a modifier is left to the caller.
bool edit_lines(loom_ui::gui::Context& ctx, std::string& text, LineCaret& caret,
                const Clipboard& clipboard, std::size_t max_chars);

// The word around byte `at` of `text` as a byte range (start, end), for a double click; off
// a word, the one character there.
std::pair<std::size_t, std::size_t> word_at(std::string_view text, std::size_t at);

// Forgets the caret's place while the field does not have the keyboard.
inline void release_line(LineCaret& caret) { caret.placed = false; }

// Paints `text` from `x` centred on `cy`, at most `max_width` wide: the selection behind
// the text in the theme's selection colour and, with `focused`, the caret as a line. A
// focused text wider than that scrolls so that the caret stays in sight, cut at the
// field's edges; without the focus a long text shows its start, elided.
void paint_line(loom_ui::gui::Ui& ui, float x, float cy, std::string_view text,
                const LineCaret& caret, const theme::FontId& font, theme::Color color,
                bool focused, float max_width);

}  // namespace folium_ui::widgets
