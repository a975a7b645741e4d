#pragma once
// One user-interface action that code running while the window is drawn leaves for the
// next queue step of the frame, because it would change or replace the document.

#include <cstdint>

namespace folium_ui::editing {

struct PendingAction {
  enum class Kind : std::uint8_t {
    InsertFromFile = 0,
    InsertFromFileAt = 1,
    ReplacePages = 2,
    Save = 3,
    Extract = 4,
    Split = 5,
    CopyPages = 6,
    PastePages = 7,
  };
  Kind kind = Kind::Save;
  // The cut flag of CopyPages.
  bool flag = false;
  // The page index InsertFromFileAt inserts before.
  std::uint64_t position = 0;
  friend bool operator==(const PendingAction&, const PendingAction&) = default;
};

}  // namespace folium_ui::editing
