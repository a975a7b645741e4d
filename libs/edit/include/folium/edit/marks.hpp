#pragma once
// The page marks this program stamps on pages (headers and footers, watermarks,
// backgrounds) with their settings, and their removal by kind.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/edit/error.hpp"

namespace folium_edit {

// The kinds of page marks a document can carry: 0 header and footer, 1 watermark,
// 2 background.
enum class MarkKind : std::uint8_t { HeaderFooter, Watermark, Background };

// The header and footer settings.
struct HeaderFooter {
  std::array<std::string, 6> texts;  // header left, centre, right; footer left, centre, right
  double font_size = 10.0;
  std::array<double, 3> color{0.0, 0.0, 0.0};
  double margin_top = 36.0;
  double margin_bottom = 36.0;
  double margin_left = 72.0;
  double margin_right = 72.0;
  std::uint32_t first_number = 1;
  bool underline = false;
  friend bool operator==(const HeaderFooter&, const HeaderFooter&) = default;
};

// The appearance values of a watermark, passed on as they are.
struct WatermarkStyle {
  std::string source_kind = "text";
  double scale = 1.0;
  double font_size = 0.0;
  std::array<double, 3> color{0.5, 0.5, 0.5};
  double opacity = 0.5;
  double rotation = 45.0;
  double offset_x = 0.0;
  double offset_y = 0.0;
  bool behind = false;
  friend bool operator==(const WatermarkStyle&, const WatermarkStyle&) = default;
};

// The appearance values of a page background, passed on as they are.
struct BackgroundStyle {
  std::array<double, 3> color{1.0, 1.0, 1.0};
  double scale = 1.0;
  double opacity = 1.0;
  double rotation = 0.0;
  friend bool operator==(const BackgroundStyle&, const BackgroundStyle&) = default;
};

// Stamps the header and footer on the pages (0-based). Not built yet: refuses with
// "adding headers and footers is not built yet".
std::expected<void, EditError> add_header_footer(folium_cos::document::Document& store,
                                                 const std::vector<std::size_t>& pages,
                                                 const HeaderFooter& settings);

// Removes this program's marks of one kind from the pages; gives how many it removed.
// Not built yet: refuses with "removing page marks is not built yet".
std::expected<std::size_t, EditError> remove_marks(folium_cos::document::Document& store,
                                                   MarkKind kind,
                                                   const std::vector<std::size_t>& pages);

}  // namespace folium_edit
