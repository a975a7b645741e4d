#pragma once
// While a picture signature is dragged: the page drawn without it from a private copy of
// the document, and the picture itself to follow the pointer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "folium/annot/annot.hpp"
#include "folium/cos/bytes.hpp"
#include "folium/cos/error.hpp"
#include "folium/create/create.hpp"
#include "folium/engine/signature_image.hpp"
#include "folium/feature/common.hpp"
#include "folium/feature/fault.hpp"
#include "folium/feature/kinds.hpp"
#include "folium/feature/one_of.hpp"
#include "folium/render/raster/config.hpp"
#include "folium/render/raster/render_pool.hpp"

namespace folium_engine::signature_image {

enum class PreviewErrorKind : std::uint8_t {
  Unreadable,
  Damaged,
  Picture,
  Annot,
  Create,
  Cos,
  Faulted,
};

// A wrapped error and a fault are said by their own words.
inline constexpr folium_feature::Templates<PreviewErrorKind, 7> kPreviewTemplates{{
    {PreviewErrorKind::Unreadable, "the document can't be read"},
    {PreviewErrorKind::Damaged, "the signature image is damaged"},
    folium_feature::carried_row(PreviewErrorKind::Picture),
    folium_feature::carried_row(PreviewErrorKind::Annot),
    folium_feature::carried_row(PreviewErrorKind::Create),
    folium_feature::carried_row(PreviewErrorKind::Cos),
    {PreviewErrorKind::Faulted, "{fault}"},
}};
static_assert(folium_feature::in_kind_order(kPreviewTemplates));

// The preview's own refusals, declared ahead of the error that holds them.
namespace preview_errors {
struct Unreadable {
  friend bool operator==(const Unreadable&, const Unreadable&) = default;
};
struct Damaged {
  friend bool operator==(const Damaged&, const Damaged&) = default;
};
}  // namespace preview_errors

// Why a picture signature has no drag preview: the document has no structure, its picture
// object is not one, or a lower library's error, kept whole.
class PreviewError
    : public folium_feature::OneOf<
          PreviewError, PreviewErrorKind, kPreviewTemplates, preview_errors::Unreadable,
          preview_errors::Damaged, SignatureImageError, folium_annot::AnnotError,
          folium_create::CreateError, folium_cos::CosError, folium_feature::Fault> {
 public:
  using Unreadable = preview_errors::Unreadable;
  using Damaged = preview_errors::Damaged;
  using OneOf::OneOf;

  folium_feature::Args args(folium_feature::Translate translate) const {
    return std::visit(
        [&](const auto& held) -> folium_feature::Args {
          using T = std::remove_cvref_t<decltype(held)>;
          if constexpr (std::is_same_v<T, Unreadable> || std::is_same_v<T, Damaged>)
            return {};
          else if constexpr (std::is_same_v<T, folium_feature::Fault>)
            return {{"fault", folium_feature::say(held, translate)}};
          else
            return {{"error", folium_feature::say(held, translate)}};
        },
        value());
  }
};

struct ImageSignaturePreview {
  SignatureImage image;
  int rotation = 0;  // 0, 90, 180 or 270, as the annotation records it
  std::size_t page = 0;
  // The document with the annotation removed, as an incremental update.
  folium_cos::bytes::Buffer document;
  folium_render::raster::RenderConfig render;
  float opacity = 1;

  // A pool of one worker thread over `document`.
  folium_render::raster::RenderPool renderer() const;
};

}  // namespace folium_engine::signature_image
