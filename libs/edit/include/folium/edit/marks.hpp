#pragma once
// The page marks this program stamps on pages (headers and footers, watermarks,
// backgrounds) with their settings, and their removal by kind. The session carries the
// watermark and background settings as the styles below and turns them into the marks.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/edit/error.hpp"
#include "folium/edit/tagged.hpp"

namespace folium_edit {

// The header and footer settings. Texts may hold placeholders between "<<" and ">>" (page
// number, page count, dates, Bates numbers) replaced per page.
// The words the page-number and long-date placeholders write, in the language of the one
// who stamps them: "{p}" and "{n}" stand for the page and the page count, "{month}", "{d}"
// and "{yyyy}" for the date's parts.
struct MarkWords {
  std::string page = "Page {p}";
  std::string page_of = "Page {p} of {n}";
  std::string of = "{p} of {n}";
  std::string long_date = "{month} {d}, {yyyy}";
  std::array<std::string, 12> months{"January", "February", "March",     "April",
                                     "May",     "June",     "July",      "August",
                                     "September", "October", "November", "December"};
  friend bool operator==(const MarkWords&, const MarkWords&) = default;
};

struct HeaderFooter {
  std::array<std::string, 6> texts;  // header left, centre, right; footer left, centre, right
  double font_size = 8.0;
  std::array<double, 3> color{0.0, 0.0, 0.0};
  double margin_top = 36.0;
  double margin_bottom = 36.0;
  double margin_left = 72.0;
  double margin_right = 72.0;
  std::uint32_t first_number = 1;
  bool underline = false;
  MarkWords words;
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

// A watermark: lines of Helvetica text, or a picture, centred on the page (moved by the
// offset), turned by the angle, with an opacity, on top of the page or behind it.
struct Watermark {
  std::string text;
  std::optional<Picture> picture;
  double scale = 1.0;      // picture size as a fraction of the size that fits the page
  double font_size = 0.0;  // 0: automatic
  std::array<double, 3> colour{0.0, 0.0, 0.0};
  double opacity = 1.0;
  double rotation = 0.0;  // degrees, counter-clockwise
  double x = 0.0;
  double y = 0.0;
  bool behind = false;
};

// A background: a colour filling the visible page, or a picture fitted to it.
struct Background {
  std::array<double, 3> colour{1.0, 1.0, 1.0};
  double opacity = 1.0;
  double scale = 1.0;
  std::optional<Picture> picture;
};

// The date header and footer placeholders show.
struct Date {
  std::int64_t year = 1970;
  std::uint32_t month = 1;
  std::uint32_t day = 1;
};

// Adds the watermark to every listed page (zero-based, in the order given); `replace`
// removes the pages' earlier watermarks first.
std::expected<void, EditError> add_watermark(folium_cos::document::Document& doc,
                                             const std::vector<std::size_t>& pages,
                                             const Watermark& watermark, bool replace);
// The same for a background, always behind the page's content.
std::expected<void, EditError> add_background(folium_cos::document::Document& doc,
                                              const std::vector<std::size_t>& pages,
                                              const Background& background, bool replace);
// Removes every mark of the kind from the listed pages; gives how many mark streams went.
std::expected<std::size_t, EditError> remove_marks(folium_cos::document::Document& doc,
                                                   const std::vector<std::size_t>& pages,
                                                   MarkKind kind);

// The text with its placeholders replaced for one page.
std::string expand(std::string_view text, std::uint64_t page_number, std::size_t page_count,
                   std::uint64_t bates, const Date& date, const MarkWords& words = {});
// Draws the header and footer on every listed page; numbers follow the list from `start`.
std::expected<void, EditError> add_header_footer(folium_cos::document::Document& doc,
                                                 const std::vector<std::size_t>& pages,
                                                 const HeaderFooter& settings, bool replace,
                                                 const Date& date);

}  // namespace folium_edit
