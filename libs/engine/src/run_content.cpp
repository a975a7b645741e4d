// The content family's edits that call the page-editing library directly: text lines,
// document fonts, changing and removing added items, recognised words as a tagged
// invisible text layer, and flattening Fill & Sign. The library's error reaches the session
// whole, as the editing error.

#include <numeric>
#include <span>

#include "folium/edit/added.hpp"
#include "folium/edit/flatten.hpp"
#include "folium/edit/tagged.hpp"
#include "folium/edit/text_edit.hpp"
#include "folium/edit/text_fonts.hpp"
#include "folium/model/pages.hpp"
#include "folium/ocr/text_layer.hpp"
#include "run_families.hpp"

namespace folium_engine {

namespace added = folium_edit::added;

namespace {

template <class V>
EditDone edited(std::expected<V, folium_edit::EditError> done) {
  if (!done) return std::unexpected(EditError::Editing{std::move(done.error())});
  return {};
}

}  // namespace

EditDone run(Store& store, const Edit::RecognizeText& e, EditCtx&) {
  const std::string layer = folium_ocr::text_layer(e.words);
  return edited(folium_edit::stamp(store, e.page, "OCR", layer));
}

EditDone run(Store& store, const Edit::ReplaceLine& e, EditCtx&) {
  // The name of a font that had to stand in is not shown: the page shows the change.
  return edited(folium_edit::text::replace_line(store, e.page, e.line, e.text));
}

EditDone run(Store& store, const Edit::LoadDocumentFont& e, EditCtx&) {
  // No bytes are an empty file, which the font checks refuse.
  const std::span<const std::uint8_t> font =
      e.font ? std::span<const std::uint8_t>(e.font->data(), e.font->size())
             : std::span<const std::uint8_t>();
  return edited(folium_edit::text::register_text_font(store, e.page, font));
}

EditDone run(Store& store, const Edit::UpdateContent& e, EditCtx&) {
  return edited(added::update_content(store, e.item.page, e.item.number, e.content));
}

EditDone run(Store& store, const Edit::DeleteContent& e, EditCtx&) {
  return edited(added::delete_content(store, e.item.page, e.item.number));
}

EditDone run(Store& store, const Edit::FlattenFillSign&, EditCtx&) {
  Pages pages(folium_model::page_list(store)->size());
  std::iota(pages.begin(), pages.end(), std::size_t{0});
  return edited(
      folium_edit::flatten::flatten_which(store, pages, folium_edit::flatten::FILL_SIGN, false));
}

}  // namespace folium_engine
