// The content family's edits that call the page-editing library directly: text lines,
// document fonts, changing and removing added items, recognised words as a tagged
// invisible text layer, and flattening Fill & Sign. The library's error reaches the session
// whole, as the editing error.

#include <numeric>
#include <span>

#include "folium/edit/added.hpp"
#include "folium/edit/flatten.hpp"
#include "folium/edit/marks.hpp"
#include "folium/edit/objects.hpp"
#include "folium/edit/text_paragraph.hpp"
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

Pages every_page(const Store& store) {
  Pages pages(folium_model::page_list(store)->size());
  std::iota(pages.begin(), pages.end(), std::size_t{0});
  return pages;
}

}  // namespace

EditDone run(Store& store, const Edit::AddText& e, EditCtx&) {
  return edited(added::add_content(store, e.page, added::Content{e.content}));
}

EditDone run(Store& store, const Edit::RewriteBlock& e, EditCtx&) {
  // As with a line, the font that had to stand in shows on the page itself.
  return edited(folium_edit::text::rewrite_block(store, e.page, e.block, e.text, e.style));
}

EditDone run(Store& store, const Edit::MoveObjects& e, EditCtx&) {
  return edited(
      folium_edit::objects::move_objects(store, e.page, e.objects, e.offset[0], e.offset[1]));
}

EditDone run(Store& store, const Edit::SetHeaderFooter& e, EditCtx& ctx) {
  const folium_edit::Date date{ctx.today.year, ctx.today.month, ctx.today.day};
  // A document carries one header and footer: a new one, or an update to fewer pages,
  // takes the earlier one off every page first. A refusal drops the working copy whole.
  if (auto cleared =
          folium_edit::remove_marks(store, every_page(store), folium_edit::MarkKind::HeaderFooter);
      !cleared)
    return edited(std::move(cleared));
  return edited(folium_edit::add_header_footer(store, e.pages, e.settings, false, date));
}

EditDone run(Store& store, const Edit::Flatten& e, EditCtx&) {
  const std::uint8_t which =
      e.comments ? folium_edit::flatten::COMMENTS : folium_edit::flatten::NO_COMMENTS;
  return edited(folium_edit::flatten::flatten_which(store, every_page(store), which, e.fields));
}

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
  return edited(folium_edit::flatten::flatten_which(store, every_page(store),
                                                    folium_edit::flatten::FILL_SIGN, false));
}

}  // namespace folium_engine
