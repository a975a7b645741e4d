#include "folium/engine/xfa_layout_job.hpp"

#include <utility>

namespace folium_engine {

bool take_layout(Document& shown, std::uint64_t at, Document laid) {
  if (shown.generation != at || shown.modified || !shown.layout_owed) return false;
  laid.id = shown.id;
  laid.generation = shown.generation + 1;
  laid.autosaved_generation = laid.generation;
  laid.layout_owed = false;
  shown = std::move(laid);
  return true;
}

}  // namespace folium_engine
