#pragma once
// The last overlays of a painted page: the tip and pointing hand over a link (and the
// link a click with the Select tool follows), the tip of the comment under the pointer,
// the regions a document comparison marked, and the fading frame of a destination flash.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/render/inspect/doc_info.hpp"
#include "folium/ui/canvas/routing.hpp"
#include "folium/ui/page_view.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::canvas {

// The tip the page surface leaves beside the pointer for one frame: where the pointer is
// (screen) and its text, none when nothing under the pointer has one.
struct HoverTip {
  Vec2 at;
  std::optional<std::string> text;
};

// The longest tip, in characters.
inline constexpr std::size_t kTipChars = 300;
// How long a flash fades, in seconds; the elapsed time is compared with the value the
// fade's single-precision length is taken to be.
inline constexpr double kFlashSeconds = 1.6;
inline constexpr double kFlashLimit = 1.5999999642372134;

// Text a document supplied, as a tip shows it: literal, with every control character but
// the line feed (and every malformed sequence) shown as U+FFFD, cut to 300 characters.
std::string document_text(std::string_view text);

// What a link's tip says: "Go to page {p}" with the page's label ("?" past the page
// list), the address, "Set layer visibility", the other file's specification, or
// "{s} action" with the action's name. Translated; document text as above.
std::string link_tip(const folium_render::inspect::LinkTarget& target,
                     const std::vector<folium_render::inspect::PageInfo>& pages);
// What a comment's tip says: its author (else its subtype), then a line feed and its
// contents when it has any.
std::string comment_tip(const folium_render::inspect::Annotation& annotation);

// A comparison mark's fill: each channel x 0.28, rounded, at most 255.
loom_ui::gui::Color mark_fill(std::array<std::uint8_t, 4> colour);
// The flash's opacity `elapsed` seconds after it started; none once the fade is over.
std::optional<std::uint8_t> flash_alpha(double elapsed);
// The flash's stroke colour, (27, 99, 224) at opacity `alpha`, premultiplied.
loom_ui::gui::Color flash_colour(std::uint8_t alpha);

// What lies under a screen point of one page: the last link of the summary there and the
// first comment (not a reply) there, edges included.
struct PointerHits {
  std::optional<std::size_t> link;     // index into the summary's links
  std::optional<std::size_t> comment;  // index into the summary's annotations
  friend bool operator==(const PointerHits&, const PointerHits&) = default;
};
PointerHits hits_at(const std::vector<folium_render::inspect::Link>& links,
                    const std::vector<folium_render::inspect::Annotation>* annotations,
                    const std::vector<folium_render::inspect::PageInfo>& pages, std::size_t page,
                    const PageXform& xform, Vec2 point);

// One painted page's tips, comparison marks and flash, after the page's tools. `tools`
// is what those tools used of the pointer this frame; the tip and the followed link go
// to the frame's outputs, replacing what an earlier page left there.
void page_tips(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn, DocView& view,
               const UseFlags& tools, HoverTip& tip,
               std::optional<folium_render::inspect::LinkTarget>& follow);

}  // namespace folium_ui::canvas
