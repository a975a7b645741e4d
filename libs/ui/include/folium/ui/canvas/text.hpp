#pragma once
// The text layer of a page: the find matches and the selection painted over it, text
// selected with the pointer (drag, double click for a word, with Select a triple click
// for a line and a fourth for the page, Alt or ColumnSelect for a rectangle), the
// selection handed to the markup, Replace and Redact tools, and the page picture picked
// by a click with Select.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "folium/annot/annot.hpp"
#include "folium/render/text/page_text.hpp"
#include "folium/ui/canvas/routing.hpp"
#include "folium/ui/page_pointer.hpp"
#include "folium/ui/text_selection.hpp"

namespace folium_ui::canvas {

// Colours of the text layer (alpha multiplied in).
inline constexpr loom_ui::gui::Color kMatchFill{90, 76, 0, 90};
inline constexpr loom_ui::gui::Color kCurrentMatchFill{110, 60, 0, 110};
inline constexpr loom_ui::gui::Color kSelectionFill{16, 34, 66, 70};
inline constexpr loom_ui::gui::Color kSelectionEdge{58, 123, 240, 255};
inline constexpr loom_ui::gui::Color kPictureFill{11, 24, 47, 50};

// A rectangle of the page's view space on the screen.
Rect view_to_screen(const PageXform& xf, const folium_render::text::Rect& r);

// The units of glyph `i`'s line; none past the page's line table.
std::optional<std::pair<std::size_t, std::size_t>> line_around(
    const folium_render::text::PageText& text, std::size_t i);

// One page's text layer; `used` is what the earlier stages used this frame.
void text_layer(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn,
                const canvas::PageCx& cx, const UseFlags& used, DocView& view);

}  // namespace folium_ui::canvas
