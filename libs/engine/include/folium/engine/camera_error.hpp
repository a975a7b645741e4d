#pragma once
// Why a photographed page could not be straightened and cleaned into a scan: the page is
// missing or could not be drawn, the picture or its four corners could not be warped, the
// straightened picture could not be cleaned or encoded. A page is counted from 1 in the
// sentences; the renderer's and the encoders' own words are data.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "folium/create/create.hpp"
#include "folium/feature/error_base.hpp"

namespace folium_engine::camera {

enum class CameraErrorKind : std::uint8_t {
  NoPage,      // `page`
  Render,      // `page`, `detail`: the renderer's words
  NotPicture,  // the rendered pixels do not make a picture of their size
  NotConvex,   // the corners enclose no convex area
  OutOfRange,  // the straightened size is not a number
  InLine,      // no perspective maps the rectangle onto the corners
  NotCleaned,
  Encode,      // `detail`: the encoder's words
};

inline constexpr folium_feature::Templates<CameraErrorKind, 8> kCameraTemplates{{
    {CameraErrorKind::NoPage, "there is no page {page}"},
    {CameraErrorKind::Render, "page {page} could not be rendered: {detail}"},
    {CameraErrorKind::NotPicture, "the page could not be read as a picture"},
    {CameraErrorKind::NotConvex, "the four corners must enclose an area (a convex quadrilateral)"},
    {CameraErrorKind::OutOfRange, "the corners are out of range"},
    {CameraErrorKind::InLine, "the four corners must not be in a line"},
    {CameraErrorKind::NotCleaned, "the straightened page could not be cleaned up"},
    {CameraErrorKind::Encode, "the straightened page could not be encoded: {detail}"},
}};
static_assert(folium_feature::in_kind_order(kCameraTemplates));

class CameraError
    : public folium_feature::ErrorBase<CameraError, CameraErrorKind, kCameraTemplates> {
 public:
  // Page `page` (counted from 0) is not in the document.
  static CameraError no_page(std::size_t page) {
    return with(Kind::NoPage, &CameraError::page_, page);
  }
  // The renderer could not draw page `page` (from 0), in its own words.
  static CameraError render(std::size_t page, std::string detail) {
    return with(Kind::Render, &CameraError::page_, page, &CameraError::detail_, std::move(detail));
  }
  // An encoder refused, in its own words.
  static CameraError encode(std::string detail) {
    return with(Kind::Encode, &CameraError::detail_, std::move(detail));
  }
  // The JPEG encoder refused, said by its kind.
  static CameraError encode(folium_create::CreateError error) {
    return with(Kind::Encode, &CameraError::create_, std::move(error));
  }

  folium_feature::Args args(folium_feature::Translate translate) const {
    folium_feature::Args out;
    if (kind() == Kind::NoPage || kind() == Kind::Render)
      out.push_back({"page", folium_feature::number(page_ + 1)});
    if (kind() == Kind::Render || kind() == Kind::Encode)
      out.push_back({"detail", folium_feature::said_or_data(create_, translate, detail_)});
    return out;
  }
  friend bool operator==(const CameraError&, const CameraError&) = default;

 private:
  using ErrorBase::ErrorBase;
  std::uint64_t page_ = 0;
  std::string detail_;
  std::optional<folium_create::CreateError> create_;
};

}  // namespace folium_engine::camera
