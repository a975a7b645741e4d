#pragma once
// The fixed order in which the steps of every painted page see the surface's one pointer
// response: the page surface's own steps (placing stamps, the crop rectangle, the
// signature area, the area drag, the signature's drag preview, the text layer) and, in
// the places kept for them, the steps the families add, which the application wires in,
// with what the text layer hands a finished selection to.
// And the names the control channel gives the quick tools.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/annot/annot.hpp"
#include "folium/ui/page_context.hpp"
#include "folium/ui/page_route.hpp"
#include "folium/ui/quick_tool.hpp"
#include "folium/ui/text_selection.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::canvas {

struct DocView;

// The comment tool of a command id's last part ("highlight", "strikeout"...); none for
// another name.
std::optional<CommentTool> comment_tool_named(std::string_view name);
std::string_view comment_tool_name(CommentTool tool);

// The name the control channel reports ("select", "highlight", "fill-text", "sign"...).
std::string quick_tool_name(const QuickTool& tool);

// A family's step on one page: true when it used the pointer.
using PageStep = std::function<bool(loom_ui::gui::Ui& ui, const RouteInput& in,
                                    const PageTurn& turn, const PageCx& cx, DocView& view)>;
// A family's marks painted over the page after every step, with the pointer where the
// window knows it.
using PageOverlay =
    std::function<void(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn,
                       const PageCx& cx, DocView& view, std::optional<Vec2> pointer)>;

// The families' steps by the place they take among the surface's own; each list runs in
// its order. Who sees a click first follows from it.
struct PageSteps {
  // Before everything (preparing a form); what they use counts as the form's.
  std::vector<PageStep> first;
  // The placing tools after the stamps and before the crop rectangle, while nothing
  // before used the pointer; what they use counts as the area's.
  std::vector<PageStep> placing;
  // After the signature area, while nothing before used the pointer (form filling); what
  // they use counts as the form's.
  std::vector<PageStep> form;
  // After the area drag, while no form, area or editing step used the pointer (object
  // selection, added content, text blocks and pictures); what they use counts as editing.
  std::vector<PageStep> editing;
  // The comment layer, on the same condition; what it uses counts as the comments'.
  std::vector<PageStep> comments;
  // Painted after the signature's drag preview, before the text layer.
  std::vector<PageOverlay> overlays;
  // What the text layer hands a selection finished with a comment tool to: the markup
  // comment of the text-markup tools (`kind` 0 highlight to 3 squiggly) in the saved style
  // of `command`'s tool, and the Replace tool's composer over the tab's comment record.
  // Left empty, those tools mark nothing.
  std::function<folium_annot::NewAnnotation(std::uint64_t page, const std::vector<Quad>& quads,
                                            std::uint8_t kind,
                                            const comments::CommentPrefs* prefs,
                                            std::string_view command)>
      markup;
  std::function<void(const RouteInput& in, std::uint64_t page, std::vector<Quad> quads)>
      replace_text;
};

// Runs the steps of one painted page in their fixed order; gives what they used.
UseFlags route_page(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn,
                    DocView& view);

}  // namespace folium_ui::canvas
