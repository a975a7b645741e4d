// The drag preview of a picture signature: the picture read from its image object after a
// size check on the dictionary alone, and the document written again without the stamp.

#include "folium/engine/signature_preview.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "folium/annot/edit.hpp"
#include "folium/cos/writer.hpp"
#include "folium/create/extract.hpp"
#include "folium/engine/document.hpp"

namespace folium_engine {
namespace {

using signature_image::ImageSignaturePreview;
using signature_image::SignatureImage;
using signature_image::PreviewError;
using signature_image::SignatureImageError;
using Outcome = std::expected<std::optional<ImageSignaturePreview>, PreviewError>;

// A /Width or /Height: an integer, or a finite whole real; anything else is 0.
std::int64_t side_of(const folium_cos::document::Document& store,
                     const folium_cos::object::Dict& dict, std::string_view key) {
  const auto* value = dict.get(key);
  if (!value) return 0;
  const auto resolved = store.resolve(*value);
  if (!resolved) return 0;
  return resolved->as_int().value_or(0);
}

Outcome preview(const Document& doc, std::size_t page, std::size_t index) {
  if (!doc.editor) return std::unexpected(PreviewError::Unreadable{});
  const auto& store = doc.editor->store;
  auto ref = folium_annot::signature_image(store, page, index);
  if (!ref) return std::unexpected(std::move(ref.error()));
  if (!*ref) return std::nullopt;

  const auto object = store.get((*ref)->num);
  const folium_cos::object::Dict* dict = nullptr;
  if (object) {
    if (const auto* stream = object->as_stream())
      dict = &stream->dict;
    else
      dict = object->as_dict();
  }
  if (!dict) return std::unexpected(PreviewError::Damaged{});
  // Checked on the dictionary before any pixel is decoded: a huge picture would otherwise
  // be decoded just to start a drag.
  const std::int64_t width = side_of(store, *dict, "Width");
  const std::int64_t height = side_of(store, *dict, "Height");
  if (width < 1 || width > signature_image::MAX_KEPT_SIDE || height < 1 ||
      height > signature_image::MAX_KEPT_SIDE ||
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) >
          signature_image::MAX_KEPT_PIXELS)
    return std::unexpected(SignatureImageError::too_large_to_preview());

  auto file = folium_create::extract::image_file(store, **ref);
  if (!file) return std::unexpected(std::move(file.error()));
  auto image = SignatureImage::from_bytes(file->bytes);
  if (!image) return std::unexpected(std::move(image.error()));

  float opacity = 1;
  if (const auto props = folium_annot::props(store, page, index);
      props && std::isfinite(props->opacity))
    opacity = static_cast<float>(std::clamp(props->opacity, 0.0, 1.0));
  auto rotation = folium_annot::picture_rotation(store, page, index);
  if (!rotation) return std::unexpected(std::move(rotation.error()));

  auto copy = store.clone();
  if (auto removed = folium_annot::delete_annotation(copy, page, index); !removed)
    return std::unexpected(std::move(removed.error()));
  // No modification date: the preview is not a new state of the file.
  auto written = folium_cos::writer::write_incremental_buffer(copy, folium_cos::writer::WriteOptions{});
  if (!written) return std::unexpected(std::move(written.error()));

  ImageSignaturePreview out;
  out.image = std::move(*image);
  out.rotation = *rotation;
  out.page = page;
  out.document = std::move(*written);
  out.render = doc.render;
  out.opacity = opacity;
  return out;
}

}  // namespace

std::expected<std::optional<ImageSignaturePreview>, PreviewError> Document::image_signature_preview(
    std::size_t page, std::size_t index) const {
  try {
    return preview(*this, page, index);
  } catch (...) {
    return std::unexpected(folium_feature::Fault::current());
  }
}

namespace signature_image {

folium_render::raster::RenderPool ImageSignaturePreview::renderer() const {
  return folium_render::raster::RenderPool::with_mode(document, 1, render, false);
}

}  // namespace signature_image
}  // namespace folium_engine
