/*
 * Builds document and field events from strings it takes over, with field events marked as about
 * to commit and unnamed members left at their defaults.
 */
#include "folium/js/records.hpp"

namespace folium_js {

Event Event::doc(std::string name) { return Event{.name = std::move(name), .type_name = "Doc"}; }

Event Event::field(std::string name, std::string target, std::string value) {
  return Event{.name = std::move(name),
               .type_name = "Field",
               .value = std::move(value),
               .target_name = std::move(target),
               .will_commit = true};
}

}  // namespace folium_js
