#pragma once
// The page tools' share of one frame, as the page surface and the families' page steps see
// it: what the document lets the tools do, what they keep for a document's view between
// frames, the routing inputs the same for every page, one painted page's turn and what
// its steps used.

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "folium/annot/links.hpp"
#include "folium/edit/added.hpp"
#include "folium/engine/dates.hpp"
#include "folium/engine/page_image.hpp"
#include "folium/forms/forms.hpp"
#include "folium/render/inspect/doc_info.hpp"
#include "folium/render/inspect/page_info.hpp"
#include "folium/ui/autoscroll.hpp"
#include "folium/ui/custom_stamp.hpp"
#include "folium/ui/drag_preview.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/look/display_prefs.hpp"
#include "folium/ui/page_context.hpp"
#include "folium/ui/page_view.hpp"
#include "folium/ui/quick_tool.hpp"
#include "folium/ui/shared/saved_signature.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::camera_ui {
struct CameraTab;
}  // namespace folium_ui::camera_ui

namespace folium_ui::canvas {

struct PageSteps;

// Raised by preparing a form for the document area: the properties of the primary
// selection are asked for, and a field was placed.
struct PrepareFlags {
  bool open_props = false;
  bool placed = false;
};

// What the open document lets the page tools do this frame.
struct DocPermissions {
  bool annotate = false;
  bool fill = false;
  bool modify = false;
  bool modify_or_assemble = false;
  bool organise = false;
  friend bool operator==(const DocPermissions&, const DocPermissions&) = default;
};
// From the permission bits P; `editable` false (no editable store) allows nothing, `p`
// none (no protection, or opened with the permissions password) allows everything.
DocPermissions permissions_from(bool editable, std::optional<std::uint32_t> p);

// What the open document lets the page tools do; none of it without a loaded PDF.
struct ToolPermissions {
  bool may_annotate = false;
  bool may_fill = false;
  bool may_modify = false;
  bool may_change_pages = false;
  friend bool operator==(const ToolPermissions&, const ToolPermissions&) = default;
};
// From the document's permission bits; `restricted` false allows everything.
ToolPermissions tool_permissions(bool loaded, bool restricted, std::uint32_t p);

// Marked quadrilaterals waiting for the document area, eight user-space numbers each
// (upper-left, upper-right, lower-left, lower-right).
struct PendingMarkup {
  std::uint64_t page = 0;
  std::vector<std::array<double, 8>> quads;
  friend bool operator==(const PendingMarkup&, const PendingMarkup&) = default;
};

// What the page tools keep for one document's view between frames, beside its view
// record: middle-button panning, the link the page context menu acts on (page, link),
// the area drag (page, start point on the screen) and the marks it left, and the crop drag.
struct ToolState {
  AutoScroll autoscroll;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> context_link;
  std::optional<std::pair<std::uint64_t, Vec2>> area_drag;
  std::optional<PendingMarkup> pending_markup;
  // The crop drag (page, press point on the screen), and a page double-clicked with the
  // crop tool, which asks the document area for the page-boxes dialog.
  std::optional<std::pair<std::uint64_t, Vec2>> crop_drag;
  bool page_boxes_wanted = false;
  // The signature area's drag (page, press point on the screen), and the area it drew
  // (page, user-space rectangle, certifying) waiting for the document area to sign.
  std::optional<std::pair<std::uint64_t, Vec2>> sign_drag;
  struct SignArea {
    std::uint64_t page = 0;
    std::array<double, 4> rect{};
    bool certify = false;
  };
  std::optional<SignArea> sign_area_request;
  // The marquee zoom and snapshot tools: the rectangle being drawn (page, press point on the
  // screen), and what was drawn, waiting for the document area: the rectangle on the screen,
  // its page and the same rectangle in the page's view points (from the top-left corner of
  // the page as shown without view rotation). A click leaves an empty rectangle at the point.
  std::optional<std::pair<std::uint64_t, Vec2>> marquee_drag;
  struct MarqueePick {
    Rect screen;
    std::uint64_t page = 0;
    Rect view;
  };
  std::optional<MarqueePick> marquee_pick;
  // What preparing a form asked of the document area this frame.
  PrepareFlags prepare_flags;
  // A stamp was placed this frame: the document area hands the pointer back to Select.
  bool stamp_placed = false;
  // The Link tool: the rectangle being drawn (page, press point on the screen), the
  // selected link (page, link key), and the previous primary click (its input time in
  // seconds, page and the link it hit, if any), which the quick second click is told by.
  std::optional<std::pair<std::uint64_t, Vec2>> link_drag;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> selected_link;
  struct LinkClick {
    double time = 0;
    std::uint64_t page = 0;
    std::optional<std::uint64_t> link;
  };
  std::optional<LinkClick> last_link_click;
  // What the Link tool asks of the document area, taken in the same frame: a new link over
  // a drawn rectangle (page, user-space x0, y0, x1, y1 with x0 <= x1 and y0 <= y1), and the
  // properties of an existing link (page, link key).
  struct NewLink {
    std::uint64_t page = 0;
    std::array<double, 4> rect{};
    friend bool operator==(const NewLink&, const NewLink&) = default;
  };
  std::optional<NewLink> new_link_request;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> link_props_request;
};
// The tools' state of `view`'s document, kept by the context.
ToolState& tool_state(loom_ui::gui::Context& ctx, const DocView& view);

// The routing inputs, the same for every page of a frame.
struct RouteInput {
  // The families' steps the page runs around the page surface's own, in their fixed
  // order; without them only the surface's own steps run.
  const PageSteps* steps = nullptr;
  QuickTool tool;
  ToolPermissions permissions;
  bool preparing = false;  // Prepare-a-form mode
  bool editing = false;    // the editing mode
  bool comments_hidden = false;
  bool input_blocked = false;
  const std::vector<folium_render::inspect::PageInfo>* pages = nullptr;
  // The document's links (the pointer over one selects no text) and the comment
  // preferences the markup made from a selection takes its style and author from.
  const std::vector<folium_render::inspect::Link>* links = nullptr;
  // The document's link annotations as the session lists them, which the Link tool draws,
  // picks and edits, in the order its hit test follows; none without a document.
  const std::vector<folium_annot::links::LinkItem>* link_items = nullptr;
  const comments::CommentPrefs* comment_prefs = nullptr;
  // The document's comments, whose tips show under the pointer; whether a dialog or
  // prompt of the application is in front (no tips then); whether a comment gesture
  // (a shape being drawn) is under way (no comment tips then).
  const std::vector<folium_render::inspect::Annotation>* annotations = nullptr;
  // The document's form fields, which a click with Select fills.
  const std::vector<folium_forms::Field>* fields = nullptr;
  // The text boxes and pictures this program added, which Select and the add-text tool
  // pick, move and resize.
  const std::vector<folium_edit::added::Added>* added = nullptr;
  bool dialog_open = false;
  bool comment_gesture = false;
  // The tab's record of the comment tools (the gesture under way and the requests it
  // leaves), which the comments family keeps for each tab. Without one, as for a view
  // made by hand, a gesture lasts no longer than its frame.
  comments::CommentView* comment_tools = nullptr;
  // The comment gesture under way now, as the steps before the comment layer see it;
  // none without a record. The comments family answers it from its record.
  const Gesture* live_comment_gesture() const;
  // The tab's record of the measuring tools (the measurement being placed), which the
  // measuring family keeps for each tab; without one the measuring tools do nothing.
  measure_ui::MeasureView* measure_tools = nullptr;
  // The tab's record of the Fill & Sign tools (the text being typed, the picture
  // signature's drag preview), which that family keeps for each tab; without one, a text
  // box lasts no longer than its frame and no drag preview is made.
  fill_sign::FillSignView* fill_tools = nullptr;
  // That record's preview of a picture signature, which the family answers; none without
  // the record.
  drag_preview::Cache* signature_drag() const;
  // The tab's record of the added-content tools (the selected item, the box being typed),
  // which that family keeps for each tab; without one those tools leave the pointer alone.
  content_ui::ContentView* content_tools = nullptr;
  // What single-object editing under "Edit text & images" asks of that record, which its
  // family does not see: the added item selected (its page and number among the page's
  // items), whether a box is being typed, and dropping the selection. Each reads the
  // record as it stands; left empty, there is no selection and nothing being typed.
  struct AddedItems {
    std::function<std::optional<std::pair<std::uint64_t, std::uint32_t>>()> selected;
    std::function<bool()> typing;
    std::function<void()> leave;
  };
  AddedItems added_items;
  // The tab's record of "Edit text & images" (the pictures, the line editor, the text
  // blocks, the objects selected together), which that family keeps for each tab; without
  // one its page steps leave the pointer alone.
  edit_text_ui::EditView* edit_tools = nullptr;
  // The tab's records of form filling (the field being typed in, the requests of pressed
  // fields) and of preparing a form (the selected widgets, the gesture), which the forms
  // family keeps for each tab; without them the form steps leave the pointer alone.
  forms_ui::FormView* form_tools = nullptr;
  prepare::PrepareView* prepare_tools = nullptr;
  // The camera family's record of the tab: its corners are placed on the page.
  camera_ui::CameraTab* camera = nullptr;
  // What a placed stamp carries: the comment author, the dynamic stamps' by-line, and the
  // armed custom stamp (none when its index is past the list; the bytes are shared).
  std::string author;
  std::string stamp_by_line;
  std::optional<stamps_ui::CustomStamp> custom_stamp;
  // The picture under a user-space point of a page, as the document lists it: its index
  // and visible rectangle (left, bottom, right, top); none without a document.
  std::function<std::optional<std::pair<std::size_t, std::array<double, 4>>>(
      std::size_t page, double x, double y)>
      image_at;
  // What measuring reads: the document itself, and the unit of a page without a scale of
  // its own.
  const folium_engine::Document* document = nullptr;
  units::Unit units = units::Unit::Inches;
  // The pictures a page draws, and the document state they belong to (the page layer keeps
  // them until the state moves on).
  std::function<std::vector<folium_engine::PageImage>(std::size_t page)> page_images;
  std::uint64_t revision = 0;
  // What the Fill & Sign tools place: the saved signature and initials, the text size and
  // today's date as a PDF mark writes it (or why it cannot be written).
  const std::optional<fill_sign::SavedSig>* fill_signature = nullptr;
  const std::optional<fill_sign::SavedSig>* fill_initials = nullptr;
  double fill_text_size = 10;
  std::expected<std::string, folium_engine::dates::DateError> fill_today =
      std::unexpected(folium_engine::dates::DateError(folium_engine::dates::DateErrorKind::Empty));
  // The regions the last comparison marked on the tab's pages, which the comparing family
  // keeps for each tab; none without its record.
  const std::vector<CompareMark>* compare_marks = nullptr;
};

// One painted page's turn.
struct PageTurn {
  std::size_t page = 0;
  PageXform xform;
  // The one click-and-drag response of the whole surface.
  const loom_ui::gui::Response* response = nullptr;
  // Whether the page shows in the view (a page painted just outside it does not).
  bool on_screen = true;
};

// What the steps of a page used this frame: the form, area and editing steps report to
// the comment layer, the comment layer to the text selection.
struct UseFlags {
  bool form = false;
  bool area = false;
  bool editing = false;
  bool comments = false;
  bool before_comments() const { return form || area || editing; }
};

// Whether the stages that select text run with this tool: Select outside Prepare-a-form
// mode, ColumnSelect, Redact, and the text-markup comment tools.
bool selects_text(const RouteInput& in);
// Whether the area drag runs on this page: Redact on a document that may be modified, or
// the Highlight comment tool on one that may be annotated.
bool area_drag_applies(const RouteInput& in);

// The user-space point of a screen point on a page: the view rotation undone, then the
// page's own box and /Rotate. The page index must be below the number of pages.
std::pair<double, double> screen_to_user(const PageXform& xf,
                                         const folium_render::inspect::PageInfo& info, Vec2 point);

}  // namespace folium_ui::canvas
