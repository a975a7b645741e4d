// Where the form-field listing starts: the AcroForm's /Fields, then the fields of widget
// annotations that tree never reaches, each field listed once.

#include <unordered_set>

#include "folium/render/inspect/summary.hpp"
#include "structure_names.hpp"

namespace folium_render::inspect {

namespace {

// Identifiers met on one climb from a widget to its top field, the widget included.
constexpr std::size_t MAX_CHAIN = 64;

// The top field above `widget`, or nothing when the climb loops, runs too long or meets
// a field already listed.
std::optional<ObjId> top_field(const Inspector& in, ObjId widget,
                               const std::unordered_set<ObjId>& visited) {
  std::unordered_set<ObjId> chain{widget};
  ObjId current = widget;
  for (;;) {
    const Dict* d = in.dict(Object(current));
    if (!d) return std::nullopt;
    const Object* parent = d->get("Parent");
    if (!parent || !parent->as_ref()) return current;
    const ObjId up = *parent->as_ref();
    if (!chain.insert(up).second || chain.size() > MAX_CHAIN) return std::nullopt;
    if (visited.contains(up)) return std::nullopt;
    current = up;
  }
}

}  // namespace

void read_fields(const Inspector& in, const Dict& catalog, DocInfo& info) {
  std::unordered_set<ObjId> visited;
  if (const Object* form = catalog.get("AcroForm")) {
    if (const Dict* d = in.dict(*form)) {
      if (const Object* fields = d->get("Fields")) {
        if (const Array* list = in.resolve(*fields).as_array()) {
          for (const Object& f : *list) in.field(f, nullptr, info.fields, visited, 0);
        }
      }
    }
  }
  for (const ObjId& page : in.page_ids()) {
    auto annots_entry = in.source().get_entry(page, "Annots");
    if (!annots_entry) continue;
    const Object* annots = *annots_entry;
    if (!annots) continue;
    const Array* entries = in.resolve(*annots).as_array();
    if (!entries) continue;
    for (const Object& entry : *entries) {
      const ObjId* id = entry.as_ref();
      if (!id) continue;
      const Dict* d = in.dict(entry);
      if (!d || in.name(*d, "Subtype") != "Widget") continue;
      if (!d->contains("FT") && !d->contains("T") && !d->contains("Parent")) continue;
      auto top = top_field(in, *id, visited);
      if (!top || visited.contains(*top)) continue;
      in.field(Object(*top), nullptr, info.fields, visited, 0);
    }
  }
}

}  // namespace folium_render::inspect
