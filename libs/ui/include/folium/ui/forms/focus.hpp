#pragma once
// The form-filling overlay's typing state for one field, which the edit queue puts aside
// when a fill is queued and gives back if the document refuses it.

#include <string>
#include <vector>

namespace folium_ui::forms_ui {

struct Focus {
  // The field's full name.
  std::string name;
  // What the user has typed so far.
  std::string text;
  // The field's values as the document holds them.
  std::vector<std::string> values;
  // The field is open for typing.
  bool open = false;
  friend bool operator==(const Focus&, const Focus&) = default;
};

}  // namespace folium_ui::forms_ui
