// The page-editing entries the session's own steps of some edits call: listing the
// pictures of a page, and the colours under an invisible text block.

#include "edit_entries.hpp"

#include <string>

#include "folium/edit/images.hpp"
#include "folium/engine/scan_colours.hpp"

namespace folium_engine {
namespace {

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

}  // namespace

void install_edit(EditFeatures& f) {
  f.page_images = [](const Store& store,
                     std::size_t page)
      -> std::expected<std::vector<PageImage>, folium_edit::EditError> {
    auto listed = folium_edit::images::page_images(store, page);
    if (!listed) return std::unexpected(std::move(listed.error()));
    std::vector<PageImage> out;
    out.reserve(listed->size());
    for (auto& record : *listed) out.push_back(listed_image(std::move(record)));
    return out;
  };
  f.sample_block_colours = [](const Store& store, std::size_t page, std::size_t block) {
    return scan_colours::sample_block(store, page, block);
  };
}

}  // namespace folium_engine
