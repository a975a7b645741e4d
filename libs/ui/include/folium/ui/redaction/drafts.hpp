#pragma once
// The redaction dialogs' drafts: what the hidden-information scan found.

#include <cstddef>
#include <optional>
#include <vector>

#include "folium/redact/redact.hpp"

namespace folium_ui::dialogs {

// One entry of the hidden-information scan as its dialog shows it.
struct HiddenEntry {
  folium_redact::sanitize::Hidden kind{};
  std::size_t count = 0;
  bool selected = true;
  friend bool operator==(const HiddenEntry&, const HiddenEntry&) = default;
};

// The Remove hidden information dialog's draft.
struct HiddenScan {
  std::vector<HiddenEntry> entries;
};

// Where the words of the search whose marks were applied are still found outside the
// pages' text, as the dialog telling so shows it.
struct WordsRemain {
  std::vector<folium_redact::sanitize::Finding> found;
};

}  // namespace folium_ui::dialogs
