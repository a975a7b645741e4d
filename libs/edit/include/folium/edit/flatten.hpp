#pragma once
// Flattening: chosen annotations drawn into the page as form XObjects of their normal
// appearance and taken out of /Annots, so that the page looks the same and nothing on it can
// be edited any more. Comments, form-field widgets (the field tree pruned to match) and
// Fill & Sign marks can be chosen.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/edit/error.hpp"

namespace folium_edit::flatten {

// What `which` chooses: no comments, comments, or Fill & Sign marks only.
inline constexpr std::uint8_t NO_COMMENTS = 0;
inline constexpr std::uint8_t COMMENTS = 1;
inline constexpr std::uint8_t FILL_SIGN = 2;

// Flattens the chosen visible annotations of the listed pages (zero-based); `fields` adds
// form-field widgets (not with FILL_SIGN). Gives how many were drawn into page content.
// Nothing changes when a chosen annotation shows "?" for a character its font can't draw.
std::expected<std::size_t, EditError> flatten_which(folium_cos::document::Document& doc,
                                                    const std::vector<std::size_t>& pages,
                                                    std::uint8_t which, bool fields);

// The normal appearance stream of the annotation: /AP /N itself, or its state named by /AS.
std::optional<folium_cos::object::ObjRef> appearance(const folium_cos::document::Document& doc,
                                                     const folium_cos::object::Dict& annot);

// The numbers of an array value, each element resolved; nothing when the value is missing,
// not an array or holds anything but numbers.
std::optional<std::vector<double>> nums(const folium_cos::document::Document& doc,
                                        const folium_cos::object::Object* value);

// Whether the selection chooses the annotation.
bool selected(const folium_cos::document::Document& doc, const folium_cos::object::Dict& annot,
              std::uint8_t which, bool fields);

namespace prune_fields {
// Whether the field stays in the form once the widgets in `removed` are gone; a field whose
// kids all went leaves it. Fields below depth 65 are not looked into.
bool keep(folium_cos::document::Document& doc, folium_cos::object::ObjRef field,
          const std::set<folium_cos::object::ObjRef>& removed, std::size_t depth);
}  // namespace prune_fields

}  // namespace folium_edit::flatten
