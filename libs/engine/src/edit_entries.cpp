// The page-mark, added-item, flattening, text-line and paragraph edits carried out by the
// page-editing library. Its error reaches the session whole, as the editing error.

#include "edit_entries.hpp"

#include <numeric>
#include <optional>
#include <span>
#include <string>

#include "folium/edit/added.hpp"
#include "folium/edit/flatten.hpp"
#include "folium/edit/images.hpp"
#include "folium/edit/marks.hpp"
#include "folium/edit/objects.hpp"
#include "folium/edit/text_edit.hpp"
#include "folium/edit/text_fonts.hpp"
#include "folium/edit/text_paragraph.hpp"
#include "folium/engine/scan_colours.hpp"
#include "folium/model/pages.hpp"

namespace folium_engine {
namespace {

using folium_annot::Meta;

EditError editing(folium_edit::EditError error) { return EditError::Editing{std::move(error)}; }

Pages every_page(const Store& store) {
  Pages pages(folium_model::page_list(store)->size());
  std::iota(pages.begin(), pages.end(), std::size_t{0});
  return pages;
}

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

EditResult done_or(std::expected<void, folium_edit::EditError> done) {
  if (!done) return std::unexpected(editing(std::move(done.error())));
  return {};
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
  f.op<Edit::SetHeaderFooter>() = [](Store& store, const Edit& edit, EditCtx& ctx,
                                     const std::optional<Meta>&) -> EditResult {
    const auto& e = *edit.get_if<Edit::SetHeaderFooter>();
    const folium_edit::Date date{ctx.today.year, ctx.today.month, ctx.today.day};
    return done_or(folium_edit::add_header_footer(store, e.pages, e.settings, e.update, date));
  };
  f.op<Edit::Flatten>() = [](Store& store, const Edit& edit, EditCtx&,
                             const std::optional<Meta>&) -> EditResult {
    const auto& e = *edit.get_if<Edit::Flatten>();
    const std::uint8_t which =
        e.comments ? folium_edit::flatten::COMMENTS : folium_edit::flatten::NO_COMMENTS;
    auto drawn = folium_edit::flatten::flatten_which(store, every_page(store), which, e.fields);
    if (!drawn) return std::unexpected(editing(std::move(drawn.error())));
    return {};
  };
  f.op<Edit::RewriteBlock>() = [](Store& store, const Edit& edit, EditCtx&,
                                  const std::optional<Meta>&) -> EditResult {
    const auto& e = *edit.get_if<Edit::RewriteBlock>();
    // As with a line, the font that had to stand in shows on the page itself.
    auto done = folium_edit::text::rewrite_block(store, e.page, e.block, e.text, e.style);
    if (!done) return std::unexpected(editing(std::move(done.error())));
    return {};
  };
  f.op<Edit::MoveObjects>() = [](Store& store, const Edit& edit, EditCtx&,
                                 const std::optional<Meta>&) -> EditResult {
    const auto& e = *edit.get_if<Edit::MoveObjects>();
    return done_or(
        folium_edit::objects::move_objects(store, e.page, e.objects, e.offset[0], e.offset[1]));
  };
  f.sample_block_colours = [](const Store& store, std::size_t page, std::size_t block) {
    return scan_colours::sample_block(store, page, block);
  };
}

}  // namespace folium_engine
