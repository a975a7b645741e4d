#pragma once
// Small changes made to a store through the object layer alone, so that a test sees the
// session's refreshes, saves and undo steps react to genuine changes the editing libraries
// did not make. For tests and benchmarks only.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "folium/engine/faults.hpp"

namespace folium_engine::fakes {

// Sets one entry of the document information (making the dictionary when absent).
void set_info(Store& store, const std::string& key, const std::string& value);
// Sets /Rotate of the listed pages (0-based).
void rotate_pages(Store& store, const std::vector<std::size_t>& pages, int degrees);
// Appends one annotation of `subtype` to the page's /Annots; gives its index there.
std::size_t add_annotation(Store& store, std::size_t page, const std::string& subtype,
                           const std::string& contents,
                           const std::optional<std::string>& modified = std::nullopt);
// Removes /Pages from the catalog: a store that no reader can show any more.
void drop_pages(Store& store);
// Adds a signature field to the form, signed (with /V) or empty.
void add_signature_field(Store& store, const std::string& name, bool signed_field);
// Adds a check box field without a value (and a text field with `text_value`).
void add_check_box(Store& store, const std::string& name);

}  // namespace folium_engine::fakes
