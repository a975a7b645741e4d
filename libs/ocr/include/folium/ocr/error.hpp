#pragma once
// The one error of text recognition: so far only an operation not built yet ("text
// recognition is not built yet").

#include "folium/feature/error.hpp"

namespace folium_ocr {

struct OcrErrorTag;
using OcrError = folium_feature::Error<OcrErrorTag>;

}  // namespace folium_ocr
