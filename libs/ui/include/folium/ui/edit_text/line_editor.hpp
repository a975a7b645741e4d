#pragma once
// The line editor: one text block of a page retyped and restyled in place. It keeps the
// block's source text and look, the text being typed, the user's format and paragraph
// settings and enough of the source geometry to lay the edited text over the source
// lines in faces close to the page's own. It never changes the document: its changes
// become one paragraph rewrite through the session, after which the editor takes the new
// state as its baseline. Also here: the overlay that shows it on the page, the panel's
// extra controls and the geometry the page surface uses to pick and drag blocks.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/edit/added.hpp"
#include "folium/edit/text.hpp"
#include "folium/edit/text_fonts.hpp"
#include "folium/render/inspect/page_info.hpp"
#include "folium/ui/page_view.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/shared/held_edit.hpp"
#include "loom/ui/gui/context.hpp"
#include "loom/ui/gui/rich_text.hpp"

namespace folium_engine {
struct Document;
struct Edit;
}

namespace folium_ui::panels {
struct Column;
}

namespace folium_ui::theme {
struct Tokens;
}

namespace folium_ui::edit_text_ui {

using folium_edit::added::TextContent;
using folium_edit::text::BlockStyle;
using folium_edit::text::TextBlock;
using folium_edit::text::TextLine;
using loom_ui::gui::Rect;

// Font resource name → the interface family registered for it ("pdf-source-{i}").
using SourceFontMap = std::map<std::string, std::string>;

// The prefix of the families and font data registered for a page's fonts.
inline constexpr std::string_view kSourcePrefix = "pdf-source-";
// The prefix of the families registered for the machine's faces of the standard fonts.
inline constexpr std::string_view kStandardPrefix = "pdf-standard-";

// A non-empty selection: byte offsets into the text, start < end, on character boundaries.
struct ByteRange {
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

struct LineEditor {
  std::optional<ByteRange> selection;  // none: the whole block
  std::string text;
  std::string applied_text;
  TextContent format;         // what the user has chosen; its text and box stay empty
  TextContent source_format;  // the source's, as of opening or the last apply
  std::optional<std::string> font_override;  // none: keep the source fonts
  std::optional<std::pair<TextBlock, std::vector<TextLine>>> source;
  double line_spacing = 0;  // factor of the font size; 0 automatic
  double char_spacing = 0;  // points between characters
  double horizontal_scale = 100;
  bool underline = false;
  double source_line_spacing = 0;
  double source_char_spacing = 0;
  double source_horizontal_scale = 100;
  bool source_underline = false;
  std::size_t page = 0;
  std::size_t block = 0;
  Rect screen_box;
  std::array<float, 4> block_box{};  // user space x0 y0 x1 y1
  SourceFontMap source_fonts;
  float wrap_width = 0;
  float display_size = 12;
  bool multi_line = false;
  bool overflows = false;
  bool focus_pending = true;
  // The overlay's memory from one frame to the next, which goes with this editor: a box
  // closed by its keys while it had the keyboard must not make the next editor read the
  // keyboard as just lost (and close in its first frame). Whether the box had the keyboard
  // last frame; whether the last primary press landed outside the pages (the tool panel,
  // the tool bar): the keyboard leaves the box one frame later, and that loss neither
  // applies nor drops the selection, so the panel's format controls restyle the selected
  // words in place.
  bool had_focus = false;
  bool press_outside = false;
  // The selection whose look the format row last took (none: the block's, as opened).
  std::optional<ByteRange> look_of;

  bool has_changes() const;
  // What differs from the source, as the rewrite takes it.
  BlockStyle style() const;
  // After the session accepted the edit: the current state becomes the baseline.
  void applied();
  // After the document changed: the block as it now reads.
  void refresh_source(const TextBlock& block, std::vector<TextLine> lines);
  // The format row shows what is selected: once the selection changes, the look of the
  // source line under its first character, the block's own without a selection. A format
  // changed and not yet applied is left as the user set it.
  void show_selection_look();
  LineEditor clone() const { return *this; }
};

// Where the opening editor stands: the block's screen rectangle and the screen x of the
// page's and the viewport's right edges.
struct OpenPlace {
  Rect screen;
  float page_right = 0;
  float viewport_right = 0;
};

// The editor opened on block `index` of `page`.
LineEditor open_editor(std::size_t page, std::size_t index, const TextBlock& block,
                       std::vector<TextLine> lines, const OpenPlace& place, SourceFontMap fonts);

// A block's text as the editor edits it: the Latin ligature characters (ff, fi, fl, ffi,
// ffl, st) taken apart into their letters.
std::string editable_text(std::string_view text);

// The format record closest to a PDF font: family, bold and italic by the words of its
// name (the family words are the ones the rewrite picks its standard font by), the size
// to a tenth of a point.

TextContent source_look(std::string_view font_name, double size, const std::array<double, 3>& colour,
                        bool bold, bool italic);

// Whether an embedded font program may go to the font rasteriser: one TrueType or
// OpenType font within the size cap whose every table lies inside the file and which has
// the tables outlines and metrics need.
bool usable_font_program(const std::vector<std::uint8_t>& data);

// Registers the fonts with the interface fonts as "pdf-source-{i}" (each family followed by
// the other subsets of the same face, then the interface's proportional fonts) and maps
// resource names to them; fonts that fail the checks are skipped. Without fonts the
// interface fonts stay as they are and the map is empty.
SourceFontMap install_source_fonts(loom_ui::gui::Context& ctx,
                                   const std::vector<folium_edit::text::TextEditorFont>& fonts);
SourceFontMap install_source_fonts(loom_ui::gui::Context& ctx, const folium_engine::Document& doc,
                                   std::size_t page);

// The layout job of `text` at `scale` screen points per user unit, and whether the source
// block reads as centred.
struct EditorJob {
  loom_ui::gui::rich::LayoutJob job;
  bool centred = false;
  // For each section, the standard font whose own advances place its letters (the page
  // draws it without a program of its own); empty where the section's font places them.
  std::vector<std::string> page_metrics;
  // Per section: points added to a space's advance (the source's word spacing), and the
  // horizontal scale the advances are drawn at.
  std::vector<double> word_spacing;
  std::vector<double> horizontal_scale;
};
EditorJob editor_job(loom_ui::gui::Context& ctx, const LineEditor& editor, const std::string& text,
                     float scale, float wrap_width);
// The job laid out (cached) with its rows moved onto the source baselines.
std::shared_ptr<const loom_ui::gui::rich::Galley> editor_galley(loom_ui::gui::Context& ctx,
                                                                const LineEditor& editor,
                                                                const std::string& text, float scale,
                                                                float wrap_width);

// ---- Picking and dragging blocks (page surface) ----

enum class LineGrab : std::uint8_t { Body, LeftEdge, RightEdge };
// How far outside a block an edge handle reaches, and the deepest it reaches inside.
inline constexpr float kEdgeReach = 6;
// The narrowest a dragged block's box becomes.
inline constexpr float kNarrowestBlock = 12;

// The block under the point, the topmost (last) first; with edge handles its left or
// right edge when the point is near one.
std::optional<std::pair<std::size_t, LineGrab>> grab_at(const std::vector<Rect>& boxes, float x,
                                                        float y, bool edge_handles);
// A screen rectangle on the page as a user-space box (x0 ≤ x1, y0 ≤ y1).
std::array<double, 4> user_box(const canvas::PageXform& xform,
                               const std::vector<folium_render::inspect::PageInfo>& pages,
                               std::size_t page, const Rect& screen);
// The edit a finished block drag makes: none for an unchanged box; a move of the body, or
// for an edge the block's own text with the left shift and the new width.
std::optional<folium_engine::Edit> block_drag_edit(std::size_t page, std::size_t index,
                                                   const TextBlock& block, LineGrab grab,
                                                   const std::array<double, 4>& old_box,
                                                   const std::array<double, 4>& new_box);

// ---- The overlay (document area) ----

enum class OverlayAction : std::uint8_t { None, Discard, Apply };

struct OverlayInput {
  float scale = 1;           // screen points per user unit
  bool transparent = false;  // the page shows through (a background sample is ready)
  std::optional<Rect> background;
  float page_right = 0;       // screen x of the page's right edge
  bool pressed_outside = false;  // the primary button went down outside the viewport
  bool switching = false;        // the view is going to a multi-object selection
};

// Screen points per user unit of the editor's block at its screen box.
float block_scale(const LineEditor& editor);
// Sets `screen_box` and `wrap_width` from the page's transform and answers the scale.
float place_editor(LineEditor& editor, const canvas::PageXform& xform,
                   const std::vector<folium_render::inspect::PageInfo>& pages);
// The text box's width: a changed single-line block grows with its text up to 36 × scale
// before the page's right edge; otherwise the box's width.
float overlay_width(loom_ui::gui::Context& ctx, const LineEditor& editor, float scale,
                    float page_right);
// The colour of the format as the screen draws it.
loom_ui::gui::Color text_colour(const TextContent& format);
// The relative luminance of an opaque colour.
double luminance(loom_ui::gui::Color c);
// White, or dark grey when that contrasts more with the text.
loom_ui::gui::Color fill_colour(loom_ui::gui::Color text);
loom_ui::gui::Color caret_colour(loom_ui::gui::Color text, loom_ui::gui::Color fill, bool transparent);
inline constexpr loom_ui::gui::Color kOutline{20, 115, 230, 255};
inline constexpr loom_ui::gui::Color kDarkFill{38, 38, 38, 255};

// Shows the editor over its block in the area "edit-text-line" for one frame: the box,
// typing, the caret and selection; answers what the keys and the focus asked for.
OverlayAction line_overlay(loom_ui::gui::Context& ctx, LineEditor& editor, const OverlayInput& in);
// The edit an applying close queues: the text when it changed, else only a style change.
std::optional<folium_engine::Edit> closing_edit(const LineEditor& editor);
// Carries out the action: the editor goes in both cases, an apply leaves its edit queued
// (replacing one waiting).
void close_editor(std::optional<LineEditor>& editor, OverlayAction action,
                  HeldEdit& queued);

// ---- The tool panel ----

// The closed text of the line-spacing list: "Line spacing" at 0, else "1.15×".
std::string line_spacing_text(double spacing);
// Underline, line spacing, character spacing and horizontal scale of `editor`; true when
// one of them changed.
bool extras_panel(panels::Column& col, const theme::Tokens& tokens, LineEditor& editor);

}  // namespace folium_ui::edit_text_ui
