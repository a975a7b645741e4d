#pragma once
// The fixed texts of the application state as the control channel's state report and
// debug output show them: the workspace mode, the tools panel and the inspector page (the
// open modal dialog's is its id's, folium/ui/dialog.hpp). These texts are output, not
// settings: the settings keep their own lower-case forms.

#include <string>
#include <string_view>
#include <variant>

#include "folium/ui/dialog.hpp"
#include "folium/ui/shared/right_panel.hpp"
#include "folium/ui/look/display_prefs.hpp"

namespace folium_ui {

// "AllTools", "Read", "Edit", "Convert" or "Sign".
std::string_view state_text(Mode mode);
// The inspector page's name, for example "Comments".
std::string_view state_text(RightPanel panel);

// What the tools panel shows: the list of all tools or one tool group's page.
struct LeftPanel {
  struct AllTools {
    friend bool operator==(const AllTools&, const AllTools&) = default;
  };
  struct Tool {
    std::string group;  // an id of the tool groups
    friend bool operator==(const Tool&, const Tool&) = default;
  };
  std::variant<AllTools, Tool> value = AllTools{};
  // "AllTools" or Tool("export").
  std::string text() const;
  friend bool operator==(const LeftPanel&, const LeftPanel&) = default;
};

}  // namespace folium_ui
