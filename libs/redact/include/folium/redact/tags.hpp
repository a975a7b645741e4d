#pragma once
// Keeping a tagged document's structure tree from telling what redaction removed: the
// marked-content sections of old and new content compared, and the structure elements
// pointing at changed sections stripped of their alternate texts, their emptied kids
// dropped, and a rewritten form's references moved to its copy.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/error.hpp"

namespace folium_redact::tags {

using folium_cos::object::ObjRef;

// The serialised operators inside every section carrying one MCID, and whether one of
// them paints.
struct Section {
  std::vector<std::uint8_t> bytes;
  bool paints = false;
  friend bool operator==(const Section&, const Section&) = default;
};

// A rewritten form XObject and its copy.
struct FormPair {
  ObjRef old_form;
  ObjRef new_form;
};

std::map<std::int64_t, Section> by_mcid(const folium_cos::document::Document& doc,
                                        const folium_cos::object::Dict& resources,
                                        std::span<const std::uint8_t> content);

// The MCIDs of the old content whose sections changed or went (first), and those whose
// sections no longer paint or went (second).
std::pair<std::set<std::int64_t>, std::set<std::int64_t>> touched(
    const folium_cos::document::Document& doc, const folium_cos::object::Dict& resources,
    std::span<const std::uint8_t> old_content, std::span<const std::uint8_t> new_content);

// The MCID a structure element's kid designates on `target` (in the old form's content
// when `form` is given), or none.
std::optional<std::int64_t> mcid_of(const folium_cos::document::Document& doc,
                                    const folium_cos::object::Object& kid,
                                    std::optional<ObjRef> page, ObjRef target,
                                    const std::optional<FormPair>& form);

// Edits the structure elements that point at changed content of `page`; gives how many
// changed.
std::expected<std::size_t, folium_cos::CosError> clean(folium_cos::document::Document& doc,
                                                       ObjRef page,
                                                       const std::optional<FormPair>& form,
                                                       const std::set<std::int64_t>& changed,
                                                       const std::set<std::int64_t>& emptied);

}  // namespace folium_redact::tags
