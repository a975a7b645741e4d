#pragma once
// The Number pages dialog's draft, kept between openings, its preview and its edit.

#include <cstdint>
#include <string>

#include "folium/engine/edit.hpp"
#include "folium/organize/labels.hpp"

namespace folium_ui::dialogs {

// The pages (1-based, inclusive), the prefix, the number the first page gets and the style.
struct NumberDraft {
  std::string prefix;
  std::uint64_t from = 1;
  std::uint64_t to = 1;
  std::uint32_t start = 1;
  folium_organize::labels::LabelStyle style = folium_organize::labels::LabelStyle::Decimal;
  friend bool operator==(const NumberDraft&, const NumberDraft&) = default;
};

// The Number pages preview: the label of the start number, and for more than one page
// the next label and, after an ellipsis, the label of the span's last page.
std::string numbering_preview(const NumberDraft& draft);
// The "Number pages" edit of the draft's span (0-based in the edit).
folium_engine::Edit numbering_edit(const NumberDraft& draft);

}  // namespace folium_ui::dialogs
