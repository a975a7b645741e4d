#pragma once
// What opening a document needs beside the application state: the tab's view record,
// the file stamp the change watch compares, the pending password request, the initial
// view a document asks for, and the small file helpers the open and combine flows share.

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/engine/doc_id.hpp"
#include "folium/render/inspect/doc_info.hpp"
#include "folium/ui/records.hpp"
#include "folium/ui/recovery.hpp"

namespace folium_ui {

namespace canvas {

enum class PageLayout : std::uint8_t { Single, TwoUp };
enum class Fit : std::uint8_t { Page, Width, Height };

// An image picked on a page for copying: its page, its index among the page's images and
// its rectangle on the page when it was picked.
struct PickedImage {
  std::uint64_t page = 0;
  std::size_t index = 0;
  std::array<double, 4> rect{};
  friend bool operator==(const PickedImage&, const PickedImage&) = default;
};

// One tab's view: which document, how its pages are laid out and scaled, and where.
// The document area draws from it; here it is the plain record the open flow sets.
struct DocView {
  folium_engine::DocId doc;
  std::uint64_t page_count = 0;
  PageLayout layout = PageLayout::Single;
  bool continuous = true;
  bool first_page_alone = false;
  // None: the zoom factor below holds.
  std::optional<Fit> fit = Fit::Width;
  float zoom = 1.0f;
  std::uint64_t page = 0;
  // The on-screen area the view last drew in, in points (empty before the first frame).
  float viewport_width = 0;
  float viewport_height = 0;
  bool organize_grid = false;
  // Selected pages, 0-based, kept sorted.
  std::vector<std::uint64_t> selected_pages;
  // The page the view brings into view on its next frame.
  std::optional<std::uint64_t> scroll_target;
  // The find bar: whether a find state exists, whether the bar is open, advanced search.
  bool has_find = false;
  bool find_open = false;
  bool find_advanced = false;
  // What the frame's keyboard and tab activity read and set.
  bool autoscrolling = false;
  // Set by the frame while another tab is in front or something modal is open; the page
  // surface then drops its pointer interaction.
  bool inactive = false;
  std::optional<std::uint64_t> typing_field;
  std::optional<std::string> text_selection;
  std::optional<PickedImage> picked_image;
  // Filled while the pages are drawn; emptied at the start of every frame so that only
  // this frame's pages are asked for.
  std::vector<std::uint64_t> drawn_pages;
  std::vector<std::uint64_t> thumbnails_wanted;
  std::vector<std::uint64_t> pages_wanted;
  // Another program changed the file while the tab held unsaved work.
  bool changed_on_disk = false;

  static DocView make(folium_engine::DocId id, const folium_render::inspect::DocInfo& info,
                      const ViewDefaults& defaults);
  // Sets the zoom factor kept steady at the anchor point; any fit stops.
  void zoom_at(float factor, float anchor_x, float anchor_y);
  // Moves to the page, when the document has it.
  void go_to_page(std::uint64_t index);
  void begin_frame();
  // Selects everything the view can select.
  void select_all();
};

}  // namespace canvas

namespace file_watch {

// What the change watch compares: file size, creation time (0 when the file system keeps
// none) and last-write time, both in nanoseconds.
struct Stamp {
  std::uint64_t size = 0;
  std::int64_t created_ns = 0;
  std::int64_t modified_ns = 0;
  // The stamp of a regular file; none when it cannot be read or is not a regular file.
  static std::optional<Stamp> at(const std::string& path);
  friend bool operator==(const Stamp&, const Stamp&) = default;
};

using Known = std::map<std::uint64_t, Stamp>;  // by document id

}  // namespace file_watch

// The window's one pending password request.
struct PasswordPrompt {
  std::string name;
  std::string password;
  std::optional<std::string> path;
  std::optional<std::string> error;
  folium_cos::bytes::Buffer bytes;
  std::optional<std::string> command;
  bool focus = true;
  // The crash-recovery copy this prompt opens, when it is one.
  std::optional<recovery::RecoveryMeta> recovery;
};

// What a name and its bytes hold, as far as opening goes.
enum class SourceKind : std::uint8_t { Pdf, Image, Text, Unrecognised };

// How a document asks to be shown when it opens.
struct InitialView {
  enum class PageMode : std::uint8_t { Outlines, Thumbnails, Attachments, OptionalContent };
  enum class Layout : std::uint8_t {
    SinglePage,
    OneColumn,
    TwoPageLeft,
    TwoColumnLeft,
    TwoPageRight,
    TwoColumnRight
  };
  enum class ZoomKind : std::uint8_t { Hundred, Percent, Fit, FitB, FitH, FitV };
  std::optional<PageMode> page_mode;
  std::optional<Layout> layout;
  std::optional<ZoomKind> zoom;
  double percent = 100;  // with ZoomKind::Percent
  std::uint64_t page = 0;
};

// True when the path's extension is xml in any letter case (a name that starts with its
// only full stop has none).
bool is_xml_path(std::string_view path);

namespace files {
// The display name of a path: its file name, or `fallback` when it has none.
std::string display_name(const std::string& path, std::string_view fallback);
// Reads a whole regular file. Anything else (a pipe, a device, a folder) is refused
// without waiting on it: "not a regular file". Larger files than `limit` are refused.
std::expected<std::vector<std::uint8_t>, std::string> read_regular(const std::string& path);
// The name ("file.pdf" when the path has none) and the bytes or the system's error text.
std::pair<std::string, std::expected<std::vector<std::uint8_t>, std::string>> read_named(
    const std::string& path);
// A safe file stem from what the user typed; may be empty.
std::string file_stem_from_user(std::string_view text);
// The text with every byte sequence that is not UTF-8 replaced by U+FFFD, as a name
// from the file system is shown.
std::string valid_utf8(std::string_view text);
}  // namespace files

}  // namespace folium_ui
