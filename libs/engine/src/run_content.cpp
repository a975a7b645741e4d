// The content family's edits that call their library directly: recognised words go on
// their page as a tagged invisible text layer, through the editing library.

#include "folium/edit/tagged.hpp"
#include "folium/ocr/text_layer.hpp"
#include "run_families.hpp"

namespace folium_engine {

std::expected<void, EditError> run(Store& store, const Edit::RecognizeText& e, EditCtx&) {
  const std::string layer = folium_ocr::text_layer(e.words);
  if (auto done = folium_edit::stamp(store, e.page, "OCR", layer); !done)
    return std::unexpected(EditError::Editing{std::move(done.error())});
  return {};
}

}  // namespace folium_engine
