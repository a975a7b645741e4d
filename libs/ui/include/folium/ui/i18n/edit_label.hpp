#pragma once
// The shown text of an edit's undo or redo label in the current language.

#include <string>

#include "folium/engine/label.hpp"

namespace folium_ui::i18n {

/// A batch action's own name ("{batch}" with an argument) is translated whole; any
/// other label has its template translated and then filled with its argument.
std::string edit_label(const folium_engine::Label& label);

}  // namespace folium_ui::i18n
