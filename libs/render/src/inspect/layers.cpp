// Optional-content groups with their visibility in the default configuration, and the
// groups of layers of which at most one may be on.

#include <unordered_set>

#include "folium/render/inspect/summary.hpp"
#include "structure_names.hpp"

namespace folium_render::inspect {

namespace {

// The references among the elements of an array entry; nothing is resolved.
std::unordered_set<ObjId> reference_set(const Inspector& in, const Dict& d, std::string_view key) {
  std::unordered_set<ObjId> out;
  const Object* entry = d.get(key);
  if (!entry) return out;
  // The array may sit behind a reference, but its elements must be references themselves, because
  // a layer is identified by its object identifier. Direct elements are left out.
  const Array* a = in.resolve(*entry).as_array();
  if (!a) return out;
  for (const Object& o : *a) {
    if (const ObjId* id = o.as_ref()) out.insert(*id);
  }
  return out;
}

const Dict* default_config(const Inspector& in, const Dict& properties) {
  const Object* d = properties.get("D");
  return d ? in.dict(*d) : nullptr;
}

std::vector<std::vector<ObjId>> radio_groups(const Inspector& in, const Dict& config) {
  std::vector<std::vector<ObjId>> out;
  const Object* entry = config.get("RBGroups");
  if (!entry) return out;
  const Array* groups = in.resolve(*entry).as_array();
  if (!groups) return out;
  // One budget covers the members of all groups together, not each group.
  std::size_t budget = RADIO_GROUP_BUDGET;
  for (const Object& g : *groups) {
    const Array* members = in.resolve(g).as_array();
    if (!members) continue;
    if (budget == 0) break;
    std::vector<ObjId> group;
    for (const Object& m : *members) {
      // With 3 left, a group of five references is cut to its first three, and the loop then ends.
      if (group.size() == budget) break;
      if (const ObjId* id = m.as_ref()) group.push_back(*id);
    }
    budget -= group.size();
    // A group with a single layer excludes nothing, so it is dropped, though its member has still
    // been charged to the budget.
    if (group.size() >= 2) out.push_back(std::move(group));
    if (budget == 0) break;
  }
  return out;
}

}  // namespace

void read_layers(const Inspector& in, const Dict& catalog, DocInfo& info) {
  const Object* entry = catalog.get("OCProperties");
  if (!entry) return;
  const Dict* properties = in.dict(*entry);
  if (!properties) return;
  const Dict* config = default_config(in, *properties);
  std::unordered_set<ObjId> off;
  std::unordered_set<ObjId> on;
  bool default_visible = true;
  if (config) {
    off = reference_set(in, *config, "OFF");
    on = reference_set(in, *config, "ON");
    // A missing /BaseState compares unequal to "OFF", so layers start visible unless the
    // configuration says exactly that.
    default_visible = in.name(*config, "BaseState") != "OFF";
  }
  if (const Object* ocgs = properties->get("OCGs")) {
    if (const Array* groups = in.resolve(*ocgs).as_array()) {
      for (const Object& g : *groups) {
        const ObjId* id = g.as_ref();
        const Dict* d = in.dict(g);
        // Both are needed: the reference is the layer's identity, and the dictionary holds its
        // name.
        if (!id || !d) continue;
        bool visible = default_visible;
        // /OFF is asked first, so a layer listed in both arrays is hidden.
        if (off.contains(*id)) {
          visible = false;
        } else if (on.contains(*id)) {
          visible = true;
        }
        info.layers.push_back(Layer{in.text(*d, "Name").value_or("Layer"), *id, visible});
      }
    }
  }
  // Assigned, not appended: without a default configuration any earlier groups are cleared.
  info.radio_groups = config ? radio_groups(in, *config) : std::vector<std::vector<ObjId>>{};
}

}  // namespace folium_render::inspect
