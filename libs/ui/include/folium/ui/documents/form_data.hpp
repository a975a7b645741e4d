#pragma once
// The names the form-data dialogs propose and the format a chosen file name asks for; the
// dialogs themselves are the documents family's (documents/family.hpp).

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/xfdf/format.hpp"

namespace folium_ui::form_data {

// The document's name without its trailing ".pdf" (then ".PDF") endings, with ".xml" for
// the form data of an XFA form and ".xfdf" for everything else.
std::string default_name(std::string_view document_name, bool xfa_form_data);
// The format of the chosen file's extension; XFDF without one or for an unknown one.
folium_xfdf::Format format_of(std::string_view path);

}  // namespace folium_ui::form_data
