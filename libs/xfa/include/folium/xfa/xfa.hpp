#pragma once
// Dynamic XFA forms as the session opens them: the layout report, laying the form out
// into pages, redrawing its fields, taking the values of its data, and the script
// template its events run from.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/forms/forms.hpp"
#include "folium/xfa/error.hpp"

namespace folium_xfa {

// The layout report of an XFA form: its warnings and the role of each page.
struct Report {
  std::vector<std::string> warnings;
  std::vector<std::string> page_roles;
};

namespace model {
// The script template of an XFA form, as far as the session asks about it.
struct Template {
  std::vector<std::string> top_level_scripts;
  bool node_scripts = false;  // a script found by walking the template's nodes
};
}  // namespace model

// The report of a form this program laid out before (kept in the file), or nothing when
// it was not. Not built yet: refuses with "reading an XFA layout is not built yet".
std::expected<std::optional<Report>, XfaError> existing_layout(
    const folium_cos::document::Document& store);

// Lays the dynamic form out into the store's pages. Not built yet: refuses with "XFA
// layout is not built yet".
std::expected<Report, XfaError> render_into(folium_cos::document::Document& store);

// Redraws the appearances of the fields a layout made. Not built yet: refuses with
// "redrawing XFA fields is not built yet".
std::expected<void, XfaError> redraw_fields(folium_cos::document::Document& store);

// Writes the values of the form's XFA data into its fields; gives the full names of the
// fields it changed. Not built yet: refuses with "reading XFA data is not built yet".
std::expected<std::vector<std::string>, XfaError> values_from_datasets(
    folium_cos::document::Document& store);

// Removes the AcroForm action of the push buttons whose XFA click script runs instead.
// Not built yet: refuses with "marking XFA script buttons is not built yet", and every
// button keeps its AcroForm action.
std::expected<void, XfaError> mark_script_buttons(folium_cos::document::Document& store,
                                                  const std::vector<folium_forms::Field>& fields);

namespace script {
// The script template of the form. Not built yet: refuses with "reading XFA scripts is
// not built yet".
std::expected<model::Template, XfaError> template_of(const folium_cos::document::Document& store);
}  // namespace script

}  // namespace folium_xfa
