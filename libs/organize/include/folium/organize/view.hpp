#pragma once
// How a document asks to be shown when it opens: the catalog's PageMode, PageLayout and
// Lang, the ViewerPreferences flags and direction, and the OpenAction's page and zoom.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "folium/cos/document.hpp"
#include "folium/organize/error.hpp"

namespace folium_organize::view {

// The panel shown on opening (PageMode): none, UseOutlines, UseThumbs, UseAttachments, UseOC.
enum class Navigation : std::uint8_t { PageOnly, Bookmarks, Pages, Attachments, Layers };
// "PageOnly", "Bookmarks", ...
std::string_view navigation_name(Navigation navigation);

// The page layout (PageLayout); Default writes none.
enum class Layout : std::uint8_t {
  Default,
  SinglePage,
  OneColumn,
  TwoPageLeft,
  TwoColumnLeft,
  TwoPageRight,
  TwoColumnRight
};

// The zoom of the opening destination; Percent carries the zoom in percent.
struct OpenZoom {
  enum class Kind : std::uint8_t {
    Default,
    ActualSize,
    FitPage,
    FitWidth,
    FitHeight,
    FitVisible,
    Percent
  };
  Kind kind = Kind::Default;
  double percent = 0;  // with Percent only

  static OpenZoom of(Kind kind) { return OpenZoom{kind, 0}; }
  static OpenZoom zoom(double percent) { return OpenZoom{Kind::Percent, percent}; }
  // Equal cases, and for Percent equal zooms.
  friend bool operator==(const OpenZoom& a, const OpenZoom& b) {
    return a.kind == b.kind && (a.kind != Kind::Percent || a.percent == b.percent);
  }
};

struct InitialView {
  OpenZoom zoom;
  std::size_t page = 0;  // 0-based
  std::optional<std::string> lang;
  Navigation navigation = Navigation::PageOnly;
  Layout layout = Layout::Default;
  bool full_screen = false;
  bool fit_window = false;
  bool center_window = false;
  bool display_doc_title = false;
  bool hide_menubar = false;
  bool hide_toolbar = false;
  bool hide_window_ui = false;
  bool right_to_left = false;
  friend bool operator==(const InitialView&, const InitialView&) = default;
};

// The catalog's reference and a copy of its dictionary; NoPageTree when the trailer's Root
// is not a reference to a dictionary or stream.
std::expected<std::pair<folium_cos::object::ObjRef, folium_cos::object::Dict>, OrganizeError>
catalog(const folium_cos::document::Document& doc);

// What the document asks for; the default on any problem with the catalog.
InitialView initial_view(const folium_cos::document::Document& doc);

// Writes `view` into the catalog. Fails before writing anything: no catalog, a page list
// that cannot be read, or a page at or past the page count.
std::expected<void, OrganizeError> set_initial_view(folium_cos::document::Document& doc,
                                                    const InitialView& view);

// Whether ViewerPreferences' DisplayDocTitle is true (a reference is followed here).
bool displays_doc_title(const folium_cos::document::Document& doc);

}  // namespace folium_organize::view
