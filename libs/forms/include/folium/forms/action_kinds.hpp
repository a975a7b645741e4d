#pragma once
// The actions a field's widget and a push button carry alike: a named menu command, a
// page to show, and fields to hide or show.

#include <cstddef>
#include <string>
#include <vector>

namespace folium_forms::action_kinds {

struct Named {
  std::string name;
  friend bool operator==(const Named&, const Named&) = default;
};
struct GoTo {
  std::size_t page = 0;
  friend bool operator==(const GoTo&, const GoTo&) = default;
};
struct Hide {
  std::vector<std::string> fields;
  bool hide = true;
  friend bool operator==(const Hide&, const Hide&) = default;
};

}  // namespace folium_forms::action_kinds
