// Recognising page text: not written yet.

#include "folium/ocr/ocr.hpp"

namespace folium_ocr {

std::expected<std::vector<OcrPage>, OcrError> recognize(const folium_cos::document::Document&,
                                                        const std::vector<std::size_t>&,
                                                        const OcrOptions&) {
  return std::unexpected(OcrError::not_built("text recognition"));
}

}  // namespace folium_ocr
