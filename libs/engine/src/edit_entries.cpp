// The page-editing entries the session's own steps of some edits call: listing and
// changing page images, adding and removing page marks, listing added items, and the
// colours under an invisible text block.

#include "edit_entries.hpp"

#include <optional>
#include <string>

#include "folium/edit/added.hpp"
#include "folium/edit/images.hpp"
#include "folium/edit/marks.hpp"
#include "folium/engine/scan_colours.hpp"

namespace folium_engine {
namespace {

std::optional<folium_edit::Picture> picture_of(const std::optional<PlacedXObject>& made) {
  if (!made) return std::nullopt;
  return folium_edit::Picture{made->ref, made->width, made->height, made->image};
}

folium_edit::Watermark watermark_of(const Edit::SetWatermark& e,
                                    const std::optional<PlacedXObject>& made) {
  folium_edit::Watermark w;
  w.text = e.text;
  w.picture = picture_of(made);
  w.scale = e.style.scale;
  w.font_size = e.style.font_size;
  w.colour = e.style.color;
  w.opacity = e.style.opacity;
  w.rotation = e.style.rotation;
  w.x = e.style.offset_x;
  w.y = e.style.offset_y;
  w.behind = e.style.behind;
  return w;
}

folium_edit::Background background_of(const Edit::SetBackground& e,
                                      const std::optional<PlacedXObject>& made) {
  folium_edit::Background b;
  b.colour = e.style.color;
  b.opacity = e.style.opacity;
  b.scale = e.style.scale;
  b.picture = picture_of(made);
  return b;
}

PageImage listed_image(folium_edit::images::PageImage record) {
  PageImage p;
  if (record.visible) p.bbox = {record.visible->x0, record.visible->y0, record.visible->x1, record.visible->y1};
  p.visible = record.visible.has_value();
  p.placement = {record.bounds.x0, record.bounds.y0, record.bounds.x1, record.bounds.y1};
  p.object = record.object;
  p.in_form = record.form;
  p.record = std::make_shared<const folium_edit::images::PageImage>(std::move(record));
  return p;
}

folium_edit::images::ImageChange library_change(const ImageChange& change) {
  namespace images = folium_edit::images;
  if (const auto* place = std::get_if<ImageChange::Place>(&change.value)) {
    const auto& m = place->matrix;
    return {images::ImageChange::Transform{images::Matrix{m[0], m[1], m[2], m[3], m[4], m[5]}}};
  }
  if (const auto* replace = std::get_if<ImageChange::Replace>(&change.value))
    return {images::ImageChange::Replace{replace->picture.ref}};
  return {images::ImageChange::Delete{}};
}

}  // namespace

void install_edit(EditFeatures& f) {
  f.page_images = [](const Store& store,
                     std::size_t page) -> std::expected<std::vector<PageImage>, std::string> {
    auto listed = folium_edit::images::page_images(store, page);
    if (!listed) return std::unexpected(listed.error().message());
    std::vector<PageImage> out;
    out.reserve(listed->size());
    for (auto& record : *listed) out.push_back(listed_image(std::move(record)));
    return out;
  };
  f.change_image = [](Store& store, std::size_t page, std::size_t index,
                      const ImageChange& change) -> std::expected<void, std::string> {
    auto done = folium_edit::images::change_image(store, page, index, library_change(change));
    if (!done) return std::unexpected(done.error().message());
    return {};
  };
  f.add_mark = [](Store& store, const Edit& edit,
                  const std::optional<PlacedXObject>& made) -> std::expected<void, std::string> {
    std::expected<void, folium_edit::EditError> done;
    if (const auto* w = edit.get_if<Edit::SetWatermark>())
      done = folium_edit::add_watermark(store, w->pages, watermark_of(*w, made), w->update);
    else if (const auto* b = edit.get_if<Edit::SetBackground>())
      done = folium_edit::add_background(store, b->pages, background_of(*b, made), b->update);
    else
      return std::unexpected("that change is not a page mark");
    if (!done) return std::unexpected(done.error().message());
    return {};
  };
  f.remove_marks = [](Store& store, std::uint8_t kind,
                      const Pages& pages) -> std::expected<std::size_t, std::string> {
    if (kind > 2) return std::unexpected("that is not a kind of page mark");
    auto removed =
        folium_edit::remove_marks(store, pages, static_cast<folium_edit::MarkKind>(kind));
    if (!removed) return std::unexpected(removed.error().message());
    return *removed;
  };
  f.list_added = [](const Store& store) {
    return folium_edit::added::list_added(store).value_or(
        std::vector<folium_edit::added::Added>{});
  };
  f.sample_block_colours = [](const Store& store, std::size_t page, std::size_t block) {
    return scan_colours::sample_block(store, page, block);
  };
}

}  // namespace folium_engine
