// Refreshing the form after its scripts ran: one live value, the SOM map, a new layout.

#include "folium/cos/names.hpp"
#include "folium/xfa/refresh.hpp"

#include <algorithm>

#include "folium/xfa/layout.hpp"
#include "folium/xfa/overrides.hpp"
#include "folium/xfa/packets.hpp"
#include "folium/xfa/pdf.hpp"
#include "src/text_util.hpp"

namespace folium_xfa::script {

namespace {

using namespace folium_cos::names;
using namespace folium_xfa::model;

// Keeps the document in step with values that scripts changed, at two scales. The small one finds
// a field by its SOM path, works out its value from the data or the template default, and writes
// it into the live form tree. The large one reads the packets again, applies the stored overrides,
// lays the form out and swaps the earlier layout's fields for new ones. The "FLSom" entry ties
// both ends together: it maps a SOM path to a PDF field name and marks the fields a layout made.
// This constant bounds the recursive walks.
constexpr std::size_t kMaxDepth = 64;
using text::trim_ascii;

std::optional<std::string> text_of(const Document& store, const Dict& dict, std::string_view key) {
  const Object* entry = dict.get(key);
  if (!entry) return std::nullopt;
  const auto resolved = store.resolve(*entry);
  const auto* s = resolved ? resolved->as_string() : nullptr;
  if (!s) return std::nullopt;
  return s->to_text();
}

// Builds the map from SOM path to full PDF field name by descending through the "Kids" arrays. It
// holds a reference to the store, which must outlive the walk.
class SomWalk {
 public:
  explicit SomWalk(const Document& store) : store_(store) {}

  void walk(ObjRef ref, const std::string& parent, std::size_t depth) {
    // The depth bound also ends a "Kids" chain that loops back on itself. The map's size is tested
    // before adding, so it can end one entry over the limit.
    if (depth > kMaxDepth || map.size() > kMaxSomEntries) return;
    const auto obj = store_.get(ref.num);
    const Dict* d = obj ? obj->dict_view() : nullptr;
    if (!d) return;
    const auto own = text_of(store_, *d, "T");
    std::string full = parent;
    // A full name joins the partial names with dots: parent "form1" and own "a" give "form1.a". An
    // empty own name, or none, leaves the parent's name as it is, so no stray dot appears.
    if (own) full = parent.empty() ? *own : own->empty() ? parent : parent + "." + *own;
    if (own) {
      // An explicit "FLSom" replaces whatever the map holds for that path, while the fallback
      // below adds its entry only when the path is still free.
      if (auto som = text_of(store_, *d, "FLSom"))
        map.insert_or_assign(std::move(*som), full);
      else if (d->contains("FT"))
        // A static form's fields are named by their SOM paths ("form1[0].#subform[0].a[0]").
        map.try_emplace(full, full);
    }
    const Object* kids = d->get("Kids");
    const auto list = kids ? store_.resolve(*kids) : nullptr;
    const Array* a = list ? list->as_array() : nullptr;
    if (!a) return;
    for (const Object& kid : *a) {
      // Only kids held by reference are followed; a kid written directly into the array is passed
      // over.
      if (const auto r = kid.as_ref()) walk(*r, full, depth + 1);
    }
  }

  std::unordered_map<std::string, std::string> map;

 private:
  const Document& store_;
};

// The template field a SOM path leads to by names alone, or nullptr.
const Field* template_field(const Template& form, const data::DataPath& steps) {
  // The first step has to name the root subform itself; the loop then starts at the second step,
  // among the root's children.
  if (steps.empty() || !form.root.common.name || *form.root.common.name != steps.front().name)
    return nullptr;
  const std::vector<Node>* children = &form.root.children;
  const Node* reached = nullptr;
  for (std::size_t i = 1; i < steps.size(); ++i) {
    if (!children) return nullptr;  // the node before was neither a subform nor an area
    // A direct child with exactly this name wins, and data::named is asked only when there is
    // none.
    const auto same = std::find_if(children->begin(), children->end(), [&](const Node& n) {
      return n.common().name && *n.common().name == steps[i].name;
    });
    reached = same != children->end() ? &*same : data::named(*children, steps[i].name);
    if (!reached) return nullptr;
    if (const Subform* s = reached->subform())
      children = &s->children;
    else if (const Area* a = reached->area())
      children = &a->children;
    else
      children = nullptr;
  }
  // A path of one step never enters the loop, so it reaches no node and gives nullptr, as does a
  // path that ends on something other than a field.
  return reached ? reached->field() : nullptr;
}

// Plain and rich text defaults go through the same trimming and saved_value as stored data in
// refresh_value, so both sources give values of one form. A value of another kind counts as empty
// text.
std::string default_of(const Field& field) {
  if (const auto* s = std::get_if<std::string>(&field.value))
    return field.saved_value(trim_ascii(*s));
  if (const auto* r = std::get_if<RichText>(&field.value))
    return field.saved_value(trim_ascii(r->plain()));
  return {};
}

// Takes out of the "Fields" array the fields an earlier layout made, keeping the others
// in their order.
std::expected<void, XfaError> drop_laid_out_fields(Document& store, ObjRef root) {
  const auto form = acroform(store);
  if (!form) return {};
  Dict acro = form->dict;
  Array kept;
  if (const Object* entry = acro.get("Fields")) {
    const auto list = store.resolve(*entry);
    if (const Array* a = list ? list->as_array() : nullptr) {
      for (const Object& item : *a) {
        if (const auto r = item.as_ref()) {
          const auto obj = store.get(r->num);
          const Dict* d = obj ? obj->dict_view() : nullptr;
          // Only a referenced dictionary carrying "FLSom" is left out. Direct items and references
          // that lead to no dictionary stay in the array.
          if (d && d->contains("FLSom")) continue;
        }
        kept.push_back(item);
      }
    }
  }
  acro.set("Fields", std::move(kept));
  // The changed dictionary goes back where it was found: into its own object when the AcroForm is
  // indirect, otherwise into the catalog.
  if (form->ref) {
    store.set(form->ref->num, form->ref->gen, std::move(acro));
    return {};
  }
  auto updated = store.update_dict(root.num, root.gen,
                                   [&](Dict& catalog) { catalog.set("AcroForm", std::move(acro)); });
  if (!updated) return std::unexpected(XfaError::cos(std::move(updated.error())));
  return {};
}

// The first node of the subtree, depth first in child order, whose path is `som`.
FormNode* first_with_som(FormNode& node, const std::string& som, std::size_t depth) {
  // The node is compared before the depth is checked, so a depth of 0 still tests the starting
  // node.
  if (node.som == som) return &node;
  if (depth == 0) return nullptr;
  for (FormNode& child : node.children) {
    if (FormNode* found = first_with_som(child, som, depth - 1)) return found;
  }
  return nullptr;
}

}  // namespace

std::unordered_map<std::string, std::string> fields_by_som(const Document& store) {
  SomWalk walk(store);
  const auto form = acroform(store);
  if (!form) return {};
  const Object* entry = form->dict.get("Fields");
  const auto list = entry ? store.resolve(*entry) : nullptr;
  const Array* a = list ? list->as_array() : nullptr;
  if (!a) return {};
  for (const Object& item : *a) {
    if (const auto r = item.as_ref()) walk.walk(*r, "", 0);
  }
  // The map is a member of a local object, which a plain return would copy; the explicit move
  // avoids that.
  return std::move(walk.map);
}

bool set_live_value(FormNode& node, const std::string& som, const std::string& value,
                    std::size_t depth) {
  FormNode* found = first_with_som(node, som, depth);
  // The search stops at the first node with this path, even if it is not a field. True means the
  // value really changed, so writing the same text again reports false.
  if (!found || found->kind != FormKind::Field || found->value == value) return false;
  found->value = value;
  return true;
}

// The three results differ: nothing when the path leads to no template field, false when the live
// tree needed no change, true when it was updated.
std::optional<bool> refresh_value(FormNode& root, const Template& form, const data::DataNode* data,
                                  const std::string& som) {
  const Field* field = template_field(form, data::som_to_path(som));
  if (!field) return std::nullopt;
  std::string value;
  std::optional<std::string> stored;
  if (data) stored = data->value_at(data::data_path(form.root, som));
  // Data that is missing or only blanks falls back to the template default, so a stored "  " is
  // treated like no data at all.
  if (stored && !trim_ascii(*stored).empty())
    value = field->saved_value(trim_ascii(*stored));
  else
    value = default_of(*field);
  return set_live_value(root, som, value, kMaxDepth);
}

std::expected<Relayout, XfaError> rerender(Document& store, const Template& form,
                                           const std::function<bool(std::size_t pages)>* watch) {
  auto read = packets::read_packets(store);
  if (!read) return std::unexpected(std::move(read.error()));
  if (!*read) return std::unexpected(XfaError::not_xfa());
  const auto data = data::parse_datasets((*read)->text);
  const Template shown = apply_overrides(form, overrides(store));
  // Datasets that could not be parsed are passed as a null pointer, and the layout then runs
  // without data.
  auto laid = layout::layout(shown, data ? &*data : nullptr, watch);
  if (!laid) return std::unexpected(std::move(laid.error()));
  if (laid->pages.empty())
    return std::unexpected(XfaError::bad_template(XfaReason::of(XfaReasonKind::NoPagesLaidOut)));
  const auto root = store.trailer.reference("Root");
  if (!root) return std::unexpected(XfaError::not_xfa());
  // The old fields go only after the layout has produced at least one page, so a failure before
  // this point leaves the "Fields" array as it was. Dropping them before the write keeps the
  // earlier set from standing beside the new one.
  if (auto dropped = drop_laid_out_fields(store, *root); !dropped)
    return std::unexpected(std::move(dropped.error()));
  auto written = pdf::write_form(store, *laid);
  if (!written) return std::unexpected(std::move(written.error()));
  Relayout out;
  out.messages = std::move(laid->warnings);
  out.messages.insert(out.messages.end(), written->warnings.begin(), written->warnings.end());
  // Only neighbouring repeats are merged: a, a, b becomes a, b, while a, b, a stays as it is.
  out.messages.erase(std::unique(out.messages.begin(), out.messages.end()), out.messages.end());
  out.pages = written->pages;
  out.fields = written->fields;
  return out;
}

}  // namespace folium_xfa::script
