/*
 * Turns an engine label into current-language text; a label that is just {batch} shows its
 * argument, itself translated.
 */
#include "folium/ui/i18n/edit_label.hpp"

#include "folium/ui/i18n/translate.hpp"

namespace folium_ui::i18n {

std::string edit_label(const folium_engine::Label& label) {
  if (label.template_text() == "{batch}" && label.argument())
    return std::string(t(*label.argument()));
  return label.said(t(label.template_text()));
}

}  // namespace folium_ui::i18n
