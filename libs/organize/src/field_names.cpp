// Field-name conflicts: the names a document uses, the renames incoming fields need, and
// the preview of a combine.

#include "folium/organize/field_names.hpp"

#include "folium/cos/listed.hpp"
#include "folium/organize/page_tree.hpp"
#include "src/objects.hpp"

namespace folium_organize::import {
namespace {

using namespace folium_cos::object;
using folium_cos::document::listed_refs;

std::string partial_of(const Document& doc, const Dict& field) {
  const Object* t = field.get("T");
  if (!t) return {};
  const auto held = doc.resolve(*t);
  if (const auto* s = held->as_string()) return s->to_text();
  return {};
}

}  // namespace

std::string qualified_optional(std::string_view parent, std::string_view partial) {
  if (partial.empty()) return std::string(parent);
  if (parent.empty()) return std::string(partial);
  return std::string(parent) + "." + std::string(partial);
}

std::expected<std::vector<ObjRef>, OrganizeError> field_roots(const Document& doc) {
  std::vector<ObjRef> roots;
  if (const auto form = detail::catalog_entry_dict(doc, "AcroForm"))
    roots = listed_refs(doc, form->get("Fields"));
  auto pages = walk(doc);
  if (!pages) return std::unexpected(pages.error());
  for (const PageEntry& page : *pages) {
    const auto object = doc.get(page.reference.num);
    const Dict* p = object->dict_view();
    if (!p) continue;
    for (const ObjRef annot : listed_refs(doc, p->get("Annots"))) {
      const auto widget = doc.get(annot.num);
      const Dict* w = widget->dict_view();
      if (!w || w->name("Subtype") != std::optional<std::string_view>("Widget")) continue;
      ObjRef at = annot;
      for (std::size_t steps = 0; steps < MAX_PARENT_STEPS; ++steps) {
        const auto current = doc.get(at.num);
        const Dict* c = current->dict_view();
        const auto parent = c ? c->reference("Parent") : std::nullopt;
        if (!parent || *parent == at) break;
        at = *parent;
      }
      roots.push_back(at);
    }
  }
  return roots;
}

void collect_names(const Document& doc, ObjRef field, std::string_view parent,
                   FieldVisited& visited, std::size_t depth, NameSet& names) {
  if (depth >= MAX_FIELD_DEPTH || !visited.insert(field).second) return;
  const auto object = doc.get(field.num);
  const Dict* d = object->dict_view();
  if (!d) return;
  const std::string partial = partial_of(doc, *d);
  const std::string name = qualified_optional(parent, partial);
  if (!partial.empty()) names.insert(name);
  for (const ObjRef kid : listed_refs(doc, d->get("Kids")))
    collect_names(doc, kid, name, visited, depth + 1, names);
}

void plan_renames_under(const Document& doc, ObjRef field, std::string_view parent, NameSet& taken,
                        FieldVisited& visited, std::size_t depth, std::vector<FieldRename>& plans) {
  if (depth >= MAX_FIELD_DEPTH || !visited.insert(field).second) return;
  const auto object = doc.get(field.num);
  const Dict* d = object->dict_view();
  if (!d) return;
  std::string partial = partial_of(doc, *d);
  if (!partial.empty()) {
    const std::string full = qualified_optional(parent, partial);
    if (!taken.contains(full)) {
      taken.insert(full);
    } else {
      for (std::size_t n = 1;; ++n) {
        std::string candidate = partial + "-" + std::to_string(n);
        std::string name = qualified_optional(parent, candidate);
        if (taken.contains(name)) continue;
        plans.push_back({field, full, name, candidate});
        taken.insert(std::move(name));
        partial = std::move(candidate);
        break;
      }
    }
  }
  const std::string name = qualified_optional(parent, partial);
  for (const ObjRef kid : listed_refs(doc, d->get("Kids")))
    plan_renames_under(doc, kid, name, taken, visited, depth + 1, plans);
}

std::vector<FieldRename> plan_renames(const Document& doc, std::span<const ObjRef> roots,
                                      NameSet& taken) {
  std::vector<FieldRename> plans;
  FieldVisited visited;
  for (const ObjRef root : roots) plan_renames_under(doc, root, "", taken, visited, 0, plans);
  return plans;
}

std::expected<RenamePairs, OrganizeError> resolve_field_conflicts(Document& target,
                                                                  std::span<const ObjRef> new_roots) {
  auto roots = field_roots(target);
  if (!roots) return std::unexpected(roots.error());
  NameSet names;
  FieldVisited visited;
  for (const ObjRef root : *roots) collect_names(target, root, "", visited, 0, names);
  RenamePairs renames;
  for (FieldRename& plan : plan_renames(target, new_roots, names)) {
    if (!detail::rewrite(target, plan.field,
                         [&](Dict& d) { d.set("T", PdfString::text(plan.new_partial)); }))
      return std::unexpected(OrganizeError::not_dictionary(plan.field));
    renames.emplace_back(std::move(plan.old_name), std::move(plan.new_name));
  }
  return renames;
}

std::vector<RenamePairs> combine_field_conflicts(std::span<const Document* const> documents) {
  std::vector<RenamePairs> out;
  NameSet taken;
  for (const Document* doc : documents) {
    RenamePairs pairs;
    if (auto roots = field_roots(*doc)) {
      for (FieldRename& plan : plan_renames(*doc, *roots, taken))
        pairs.emplace_back(std::move(plan.old_name), std::move(plan.new_name));
    }
    out.push_back(std::move(pairs));
  }
  return out;
}

}  // namespace folium_organize::import
