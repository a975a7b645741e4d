// The review statuses' shown names.

#include "folium/ui/comments/review.hpp"

#include "folium/ui/i18n/translate.hpp"

namespace folium_ui::comments {

std::string_view status_name(ReviewState state) {
  // Indexed by the state's value; the same words are the states written into the document.
  static constexpr std::array<const char*, 5> kNames{
      i18n::en("None"), i18n::en("Accepted"), i18n::en("Rejected"), i18n::en("Cancelled"),
      i18n::en("Completed")};
  const auto k = static_cast<std::size_t>(state.value);
  return kNames[k < kNames.size() ? k : 0];
}

}  // namespace folium_ui::comments
