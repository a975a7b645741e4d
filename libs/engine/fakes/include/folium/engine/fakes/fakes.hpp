#pragma once
// Small, real stand-ins for feature libraries that are not built yet. Each changes or
// reads the object store through the object layer, so that the session's refreshes,
// saves and undo steps see genuine changes. For tests and benchmarks only.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "folium/engine/features.hpp"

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

// Seam entries.
// Gives every annotation without /AP a small appearance stream (a filled square).
std::optional<Store> with_missing_appearances(const Store& store, folium_annot::AppearanceCache&);
// The signature fields of the form; a field with /V carries a signature.
std::vector<folium_sign::pdf::SignatureInfo> list_signatures(const Store& store, const Buffer&,
                                                             const folium_sign::pdf::TrustStore&,
                                                             folium_sign::pdf::DigestCache&);
// A store with `count` blank pages of the given size.
std::expected<Store, folium_create::CreateError> blank(double width, double height,
                                                       std::uint32_t count);
// Adds a signature field with /V as an incremental update of the store.
std::expected<std::vector<std::uint8_t>, folium_sign::SignError> sign_inner(
    const Store& store, const folium_sign::pkcs12::DigitalId& id,
    const folium_sign::pdf::SignOptions& options);

// The defaults with every fake above installed.
Features features();

}  // namespace folium_engine::fakes
