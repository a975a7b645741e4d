#pragma once
// The side panels' contents: the tools panel with the All tools list, the inspector with
// its header, counts and outcome slots, the Bookmarks and Pages tabs, and the shared
// empty state. The panels never change a document while they draw: they fill slots that
// are carried out after the panel is drawn.
//
// What the panels need of the document view sits behind `PanelsView`, a set of hooks the
// application installs, so that the panels do not depend on the view's own type.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "folium/annot/annot.hpp"
#include "folium/engine/catalog.hpp"
#include "folium/engine/doc_id.hpp"
#include "folium/engine/document.hpp"
#include "folium/engine/edit.hpp"
#include "folium/render/inspect/doc_info.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/panels/attachment_error.hpp"
#include "folium/ui/inspector_nav.hpp"
#include "folium/ui/shared/panel_parts.hpp"
#include "loom/ui/gui/context.hpp"
#include "folium/ui/command_table.hpp"

namespace folium_ui {
class CommandRegistry;
class CustomStamps;
namespace services {
class Notices;
class Workspace;
}  // namespace services
namespace docking {
class Dock;
}  // namespace docking
}
namespace folium_ui::canvas {
struct DocView;
}
namespace folium_render::text {
class PageText;
}

namespace folium_ui::panels {

using loom_ui::gui::Rect;
using loom_ui::gui::Ui;
using theme::Tokens;

// ---- Tools panel ----

// Paints `text` in one line, left edge at x, centred on y, cut with "…" to `max_width`
// (at least 1); true when it was cut.
bool row_label(Ui& ui, std::string_view text, const theme::FontId& font, theme::Color color,
               float x, float centre_y, float max_width);
// The panel's title row with an optional back button and a close button: (back clicked,
// close clicked).
std::pair<bool, bool> panel_header(Column& col, const Tokens& tokens, std::string_view title,
                                   bool with_back);
// The group rows shown: the first 14, or all 23 when expanded.
std::size_t shown_groups(bool expanded);
// The hover text of a group row.
std::string group_tooltip(const folium_engine::catalog::ToolGroup& group, bool cut);

// A tool row's badge: "Ready", the milestone as stored (or "Planned" without one), or "AI".
std::string tool_badge(const folium_engine::catalog::ToolStatus& status);
// The state a tool row shows: the catalogue's, except that a tool listed as available whose
// command does not do its work yet shows as planned, for its group's milestone when the
// group has one.
folium_engine::catalog::ToolStatus shown_status(const folium_engine::catalog::ToolGroup& group,
                                                const folium_engine::catalog::ToolItem& tool,
                                                bool does_work);
// The note a planned group opens with ("Coming in milestone M7. Items marked Ready work
// today."); empty for any other group.
std::string milestone_note(const folium_engine::catalog::ToolGroup& group);
// "1 mark", "{n} marks", or empty for none.
std::string marks_label(std::size_t marks);

// ---- Inspector ----

using Path = std::vector<std::size_t>;

// A request of the Bookmarks tab and its header.
struct BmAction {
  enum class Kind : std::uint8_t {
    Add,
    StartRename,
    Rename,
    SetPage,
    Delete,
    MoveUp,
    MoveDown,
    Indent,
    Outdent,
    FromStructure
  };
  Kind kind = Kind::Add;
  Path path;
  std::string title;  // Rename only
  friend bool operator==(const BmAction&, const BmAction&) = default;
};

// The bookmark being renamed and the text of its editor.
struct Renaming {
  Path path;
  std::string text;
  // The editor has been shown and asked for the keyboard: from then on a frame without it
  // ends the rename. It goes with this rename, so that one taken over from outside (Ctrl+B's
  // new bookmark) leaves nothing that would close the next rename of its row at once.
  bool shown = false;
  friend bool operator==(const Renaming&, const Renaming&) = default;
};

// A page command the Pages tab leaves for the application.
struct PageRequest {
  enum class Kind : std::uint8_t { Replace, Extract, Copy, PasteAfter };
  Kind kind = Kind::Extract;
  bool cut = false;
  friend bool operator==(const PageRequest&, const PageRequest&) = default;
};

// The view's page state the Pages tab reads and changes.
struct PagesState {
  std::uint64_t current_page = 0;
  std::uint64_t page_count = 0;
  std::set<std::uint64_t> selection;
  std::optional<std::uint64_t> anchor;
  std::optional<std::vector<std::uint64_t>> dragged;
  std::optional<PageRequest> request;
  std::optional<folium_engine::Edit> queued_edit;
  // Points the list asks to scroll this frame while pages are dragged near its edges, or
  // to bring the current page into sight.
  float autoscroll = 0;
  // The current page the list last brought into sight: it follows the document's page
  // whichever way that changed (scrolling, keys, links, the page box).
  std::optional<std::uint64_t> followed;
};

// What the panels use of the active document view; the application installs these.
struct PanelsView {
  // Marks a page's thumbnail as wanted this frame (visible: on screen now).
  std::function<void(std::uint64_t page, bool visible)> need_thumbnail;
  // The page's thumbnail texture, or null.
  std::function<void*(std::uint64_t page)> thumbnail;
  // A Shift or Ctrl click on a page cell.
  std::function<void(PagesState& pages, std::uint64_t page, bool shift, bool ctrl)> click_page;
  // Navigation requests after the frame.
  std::function<void(std::uint64_t page)> go_to_page;
  std::function<void(std::uint64_t page, const folium_render::inspect::DestView& view)> go_to_dest;
  std::function<void(std::uint64_t page, std::array<float, 4> rect)> reveal;
};

// The inspector's state kept between frames.
struct InspectorState {
  std::optional<Renaming> renaming;
  PanelsView view;
  // The page state of each document's view.
  std::vector<std::pair<folium_engine::DocId, PagesState>> pages;
  PagesState& pages_of(folium_engine::DocId id);
};

// A request of the Attachments tab: the attachment's place in the summary's list, and
// whether to open it in a new tab rather than save it.
struct AttachmentRequest {
  std::size_t index = 0;
  bool open = false;
  friend bool operator==(const AttachmentRequest&, const AttachmentRequest&) = default;
};

// A request of the Layers tab: the layer's place in the summary's list and the visibility
// asked for.
struct LayerToggle {
  std::size_t index = 0;
  bool visible = false;
  friend bool operator==(const LayerToggle&, const LayerToggle&) = default;
};

// The outcome slots of one frame.
struct Outcome {
  bool close = false;
  std::optional<folium_engine::Edit> edit;
  std::optional<std::string> command;
  std::optional<BmAction> bookmark;
  std::optional<std::uint64_t> expand;
  std::optional<AttachmentRequest> attachment;
  std::optional<LayerToggle> layer;
  std::optional<NavAction> nav;
  std::optional<Renaming> renaming;
};

// The inspector tab's title and the count shown beside it (none for some tabs).
std::string_view tab_title(std::uint8_t tab);
// Signatures counts the signed entries of `signatures` (none listed while signing is not
// built); Compare counts `differences`, given only while a comparison of this document exists.
std::optional<std::uint64_t> tab_count(std::uint8_t tab,
                                       const folium_render::inspect::DocInfo& info,
                                       const folium_engine::SharedSignatures& signatures,
                                       std::optional<std::uint64_t> differences);
// The panels' commands: resetting the docked layout of `dock` (a refusal told in `notices`)
// and adding bookmarks, carried out by `bookmark`.
void register_commands(CommandRegistry& registry, docking::Dock& dock, services::Notices& notices,
                       std::function<void(const BmAction&)> bookmark);
// Their declarations, for the command table.
void declare_commands(commands::Declarations& out);

// ---- Bookmarks ----

// The filter text trimmed and case-folded.
std::string fold_query(std::string_view text);
// The paths to show while filtering: each match with its ancestors, and the renamed row
// with its ancestors.
std::set<Path> reveal_set(const std::vector<folium_render::inspect::OutlineItem>& outline,
                          std::string_view folded_query, const std::optional<Renaming>& renaming);
// The page label fitted to `width` points.
std::string fit_label(loom_ui::gui::Context& ctx, std::string_view label, float width);
// The width a row's title wraps at.
float title_wrap(float available, std::size_t depth, float label_width);

// Per-frame context of the bookmark rows.
struct OutlineCx {
  std::optional<std::uint64_t> expand_to;
  std::optional<NavAction>& go_to;
  std::optional<BmAction>& action;
  std::optional<Renaming>& renaming;
  const std::set<Path>& matches;
  std::uint64_t current_page = 0;
  bool editable = false;
  bool filtering = false;
};
// The row context menu's entries: label, enabled, action.
struct MenuEntry {
  std::string label;  // empty: a separator
  bool enabled = true;
  BmAction action;
};
std::vector<MenuEntry> bookmark_menu(const Path& path, std::size_t siblings,
                                     std::uint64_t current_page);
// One bookmark row and, when open, its children.
void outline_item(Column& col, const Tokens& tokens, const folium_render::inspect::DocInfo& info,
                  const folium_render::inspect::OutlineItem& item, const Path& path,
                  std::size_t siblings, OutlineCx& cx);
// The Bookmarks tab's body.
void bookmarks_body(Column& col, const Tokens& tokens, const folium_render::inspect::DocInfo& info,
                    OutlineCx& cx, bool truncated);

// ---- Pages ----

// The thumbnail width for the available width.
float thumbnail_width(float available);
// A page cell's size for a thumbnail width and the page size.
loom_ui::gui::Vec2 cell_size(float width, float page_width, float page_height);
// The pages a command acts on: the selection, else the current page.
std::vector<std::uint64_t> target_pages(const PagesState& pages);
// Queues the deletion of the target pages unless every page would go.
void delete_pages(PagesState& pages, std::uint64_t page_count);
// Where dropped pages land for a pointer at `y`, given the cells' rectangles.
std::size_t insertion_index(const std::vector<Rect>& cells, float y);
// Drops the dragged pages at the insertion index: moves, reselects and queues the move.
void drop_pages(PagesState& pages, std::size_t insertion);
// The Pages tab's body; `nav` receives a plain click.
void pages_body(Column& col, const Tokens& tokens, const folium_render::inspect::DocInfo& info,
                PagesState& pages, const PanelsView& view, bool editable, bool overlay_open,
                std::optional<NavAction>& nav);

// ---- Attachments ----

// The size as the details line shows it: the translated byte count below 1 KB, else one
// decimal and " KB" or " MB".
std::string attachment_size(std::uint64_t bytes);
// The details line: size, "on page {label}" for a comment's file and the description,
// those present joined by " · ".
std::string attachment_details(const folium_render::inspect::Attachment& attachment,
                               const folium_render::inspect::DocInfo& info);
// Whether the attachment offers "Open in a new tab": its name ends in ".pdf", any case.
bool opens_as_document(std::string_view name);
// The file name a save dialog suggests for an attachment named `name`, which comes from
// the document: its last path component without NUL or control characters, at most 255
// bytes cut on a character boundary; "attachment" when nothing usable is left.
std::string suggested_file_name(std::string_view name);
// The Attachments tab's body.
void attachments_body(Column& col, const Tokens& tokens,
                      const folium_render::inspect::DocInfo& info,
                      std::optional<AttachmentRequest>& request);

// The largest embedded file read into memory: 512 MiB declared or decoded.
inline constexpr std::uint64_t kAttachmentLimit = std::uint64_t{512} << 20;
// The bytes of one listed attachment within `limit`; a larger one, declared or decoded, is
// refused as too large.
std::expected<std::vector<std::uint8_t>, AttachmentError> read_attachment(
    const folium_engine::Document& doc, const folium_render::inspect::Attachment& attachment,
    std::uint64_t limit = kAttachmentLimit);

// ---- Layers ----

// The row's fill for the hover amount h and the press amount p: `hover` scaled by h,
// then blended toward `pressed` by p.
theme::Color layer_row_fill(const Tokens& tokens, float hover, float press);
// The hover text of a layer's row: what a click does.
std::string_view layer_tooltip(bool visible);
// The Layers tab's body.
void layers_body(Column& col, const Tokens& tokens, const folium_render::inspect::DocInfo& info,
                 std::optional<LayerToggle>& toggle);

// ---- Search ----

// Results listed at most; the status still counts them all.
inline constexpr std::size_t kSearchLines = 2000;
// Characters of context shown on each side of a match.
inline constexpr std::size_t kSearchContext = 36;
// The status line for a query with `found` results after `searched` of `pages` pages.
std::string search_status(std::string_view query, std::size_t found, std::uint64_t searched,
                          std::uint64_t pages);
// A result's line: the context before (with its leading "…" and a space), the match, and
// the context after (a space, then the text and "…"). Cut on characters; every run of
// white space is one space.
struct ResultLine {
  std::string before;
  std::string match;
  std::string after;
  friend bool operator==(const ResultLine&, const ResultLine&) = default;
};
ResultLine result_line(const folium_render::text::PageText& text, std::size_t start,
                       std::size_t end);
// The Search tab's body over the view's find, which it edits in place.
void search_body(Column& col, const Tokens& tokens, const folium_render::inspect::DocInfo& info,
                 canvas::DocView& view);

}  // namespace folium_ui::panels
