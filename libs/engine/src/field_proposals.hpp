#pragma once
// Field detection over what the session read of the pages: the forms library's proposals
// from the pages' words and shapes.

#include <cstddef>
#include <utility>
#include <vector>

#include "folium/engine/faults.hpp"
#include "folium/forms/detect.hpp"
#include "folium/forms/forms.hpp"

namespace folium_engine {

// What field detection reads of one page: its index (0-based) and the words of its text.
struct DetectPage {
  std::size_t page = 0;
  std::vector<folium_forms::detect::Word> words;
};

}  // namespace folium_engine

namespace folium_engine::detail {

// The fields proposed on each page from its words and the shapes the store draws there,
// away from the widgets of `fields` and named apart from the fields and the proposals
// before them: (page, proposal) pairs in the order of `pages`.
std::vector<std::pair<std::size_t, folium_forms::detect::Candidate>> propose_fields(
    const Store& store, const std::vector<DetectPage>& pages,
    const std::vector<folium_forms::Field>& fields);

}  // namespace folium_engine::detail
