#pragma once
// The presence and access a form's scripts gave its nodes. They live in no XFA packet: the
// interactive-form dictionary keeps them by SOM path under "FLXfaOverrides", so that they
// survive saving and reopening, and every layout applies them to a copy of the template.

#include <cstddef>
#include <expected>
#include <map>
#include <optional>
#include <string>

#include "folium/cos/document.hpp"
#include "folium/cos/error.hpp"
#include "folium/cos/obj_ref.hpp"
#include "folium/cos/object.hpp"
#include "folium/xfa/model.hpp"

namespace folium_xfa::script {

// The most entries kept of each map, stored or read.
inline constexpr std::size_t MAX_OVERRIDES = 10000;

// Presence ("visible", "invisible", "hidden", "inactive") and access ("open", "readOnly",
// "protected", "nonInteractive") by SOM path, keys compared byte by byte. The texts are
// kept as stored; the steps that use them judge them.
struct Overrides {
  std::map<std::string, std::string> presence;
  std::map<std::string, std::string> access;

  bool empty() const { return presence.empty() && access.empty(); }
  friend bool operator==(const Overrides&, const Overrides&) = default;
};

// The catalog's interactive-form dictionary, copied, and the reference it is stored under
// when the catalog's "AcroForm" entry is indirect (none when it is direct).
struct AcroForm {
  folium_cos::object::Dict dict;
  std::optional<folium_cos::object::ObjRef> ref;
};

// The interactive-form dictionary, or none when the trailer's "Root" is missing or direct,
// the catalog is neither a dictionary nor a stream, it has no "AcroForm" entry or that entry
// resolves to neither a dictionary nor a stream (whose dictionary is taken).
std::optional<AcroForm> acroform(const folium_cos::document::Document& store);

// The stored overrides; never fails. A missing or malformed part leaves its map empty; an
// entry whose value is not a string is skipped, at most MAX_OVERRIDES entries of each
// dictionary are read in their stored order, and a later equal key replaces an earlier one.
Overrides overrides(const folium_cos::document::Document& store);

// Replaces the stored overrides by `changes` (the first MAX_OVERRIDES of each map in key
// order); empty maps remove the key. A document without a catalog reference or an
// interactive form keeps none and is left alone. With a direct "AcroForm" the catalog is
// replaced, else the interactive-form object; the object layer's error when that fails.
std::expected<void, folium_cos::CosError> set_overrides(folium_cos::document::Document& store,
                                                        const Overrides& changes);

// A copy of `form` with the overrides applied to its root subform's tree (page areas keep
// their template presence). Presence texts read as `model::parse_presence` does; an access
// text other than exactly "readOnly", "protected" or "nonInteractive" opens the field.
// Fields of an exclusion group take presence overrides only.
model::Template apply_overrides(const model::Template& form, const Overrides& changes);

}  // namespace folium_xfa::script
