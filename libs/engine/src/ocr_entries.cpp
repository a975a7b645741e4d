// Recognised words go on their page as a tagged invisible text layer.

#include "ocr_entries.hpp"

#include "folium/edit/tagged.hpp"
#include "folium/ocr/text_layer.hpp"

namespace folium_engine {

void install_ocr(EditFeatures& f) {
  f.op<Edit::RecognizeText>() = [](Store& store, const Edit& edit, EditCtx&,
                                   const std::optional<folium_annot::Meta>&) -> EditResult {
    const auto* e = edit.get_if<Edit::RecognizeText>();
    if (!e) return std::unexpected(family_error(edit, "that change is not recognised text"));
    const std::string layer = folium_ocr::text_layer(e->words);
    if (auto done = folium_edit::stamp(store, e->page, "OCR", layer); !done)
      return std::unexpected(EditError::Editing{std::move(done.error())});
    return {};
  };
}

}  // namespace folium_engine
