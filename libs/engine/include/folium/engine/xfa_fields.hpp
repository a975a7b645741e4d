#pragma once
// An XFA form's values live twice: in its datasets packet and in the AcroForm fields the
// form was written with. These keep the two in step from the session's side, and redraw
// the fields after their values changed behind their backs.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/obj_ref.hpp"
#include "folium/forms/error.hpp"
#include "folium/xfa/data.hpp"
#include "folium/xfa/error.hpp"
#include "folium/xfa/model.hpp"

namespace folium_engine {

// A text's or choice's values as the XFA data layer holds them: joined by line feeds.
std::string xfa_joined_values(const std::vector<std::string>& values);

// Every AcroForm field with its current value as the XFA data layer reads and writes it:
// texts and choices joined by line feeds, check boxes on or off, a radio group's first
// value; push buttons and signatures are unbound.
std::vector<folium_xfa::data::FieldDatum> xfa_field_data(const folium_cos::document::Document& store);

// Writes the datasets' values into the fields bound to them, without running any script;
// the full names of the fields it changed, in the order the values were read. A value equal
// to the field's own is not written; a write that fails is passed over.
std::vector<std::string> xfa_values_from_datasets(folium_cos::document::Document& store);

// Writes the fields' values into the datasets (only those of the fields named in `only` when
// given); the notes of the data layer. `datasets` is the stream an earlier write added: it is
// overwritten, and set when this write adds one.
std::expected<std::vector<std::string>, folium_xfa::XfaError> xfa_sync_datasets(
    folium_cos::document::Document& store, const folium_xfa::model::Template* form,
    std::optional<folium_cos::object::ObjRef>& datasets,
    const std::vector<std::string>* only = nullptr);

// Whether a signature field of the form carries a value (it was signed).
bool has_signed_signature(const folium_cos::document::Document& store);

// Draws every field's appearance again, signed signatures left as they are; the first field
// that cannot be drawn stops it with its error.
std::expected<void, folium_forms::FormError> xfa_redraw(folium_cos::document::Document& store);

}  // namespace folium_engine
