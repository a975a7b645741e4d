// Reading the stored presence and access overrides and applying them to a template.

#include "folium/xfa/overrides.hpp"


#include "folium/cos/catalog.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/xfa/som_path.hpp"

namespace folium_xfa::script {

namespace {

using folium_cos::document::Document;
using folium_cos::object::Dict;
using folium_cos::object::Object;
using namespace folium_xfa::model;

// The dictionary of an object that is a dictionary or a stream.
std::optional<Dict> dict_of(const Object& obj) {
  if (const Dict* d = obj.dict_view()) return *d;
  return std::nullopt;
}

// Adds to `into` what can be read and leaves it untouched when the key is missing or does not lead
// to a dictionary. Values that are not strings are skipped without an error.
void read_map(const Document& store, const Dict& stored, std::string_view key,
              std::map<std::string, std::string>& into) {
  const Object* entry = stored.get(key);
  if (!entry) return;
  const auto resolved = store.resolve(*entry);
  const Dict* d = resolved ? resolved->dict_view() : nullptr;
  if (!d) return;
  std::size_t walked = 0;
  for (const auto& [path, value] : *d) {
    // Counted before the type check, so skipped entries use up the limit too and the walk stays
    // bounded.
    if (walked++ == MAX_OVERRIDES) break;
    const auto* text = value.as_string();
    if (!text) continue;
    // If two keys turn into the same text, the later one wins.
    into.insert_or_assign(folium_cos::utf8::lossy_utf8(path), text->to_text());
  }
}

// One stored map as a direct dictionary of names to text strings, in key order.
Dict stored_map(const std::map<std::string, std::string>& map) {
  Dict out;
  std::size_t kept = 0;
  for (const auto& [path, value] : map) {
    // The same limit as in read_map, so that whatever is written here can be read back in full.
    if (kept++ == MAX_OVERRIDES) break;
    out.set(path, folium_cos::object::PdfString::text(value));
  }
  return out;
}

// The template's node lists walk with the same counting of earlier namesakes everywhere.
class Applier {
 public:
  explicit Applier(const Overrides& changes) : changes_(changes) {}

  // Builds the SOM path of each node on the way down and applies the overrides stored under it.
  // Two subforms "Item" below "form1[0]" become "form1[0].Item[0]" and "form1[0].Item[1]". Nodes
  // nested deeper than 64 levels keep the template's values.
  void walk(std::vector<Node>& nodes, const std::string& parent, std::size_t depth) const {
    if (depth > 64) return;
    std::map<std::string, std::size_t> seen;
    for (Node& node : nodes) {
      const auto& name = node.common().name;
      // Counts namesakes within this one list, whatever their kind. Unnamed nodes are not counted
      // and use index 0.
      const std::size_t index = name ? seen[*name]++ : 0;
      std::optional<std::string_view> step = name;
      if (!name && node.kind() == Node::Kind::Field) step = "field";
      if (!name && node.kind() == Node::Kind::ExclGroup) step = "group";
      const std::string path = child_som(parent, step, index);
      presence(node.common(), path);
      switch (node.kind()) {
        case Node::Kind::Subform:
          walk(node.subform()->children, path, depth + 1);
          break;
        case Node::Kind::Area:
          walk(node.area()->children, path, depth + 1);
          break;
        case Node::Kind::Field:
          access(*node.field(), path);
          break;
        case Node::Kind::ExclGroup:
          group(*node.excl_group(), path);
          break;
        case Node::Kind::Draw:
          break;
      }
    }
  }

 private:
  void presence(Common& common, const std::string& path) const {
    const auto it = changes_.presence.find(path);
    if (it != changes_.presence.end()) common.presence = parse_presence(it->second);
  }

  // Without an entry the template's access stays. An entry that parse_access does not recognise
  // sets Open instead of keeping the old value.
  void access(Field& field, const std::string& path) const {
    const auto it = changes_.access.find(path);
    if (it == changes_.access.end()) return;
    const auto kind = parse_access(it->second);
    field.access = kind ? *kind : Access::Open;
  }

  // A group's fields are named below it (unnamed ones "field[0]"), and take no access.
  void group(ExclGroup& group, const std::string& path) const {
    std::map<std::string, std::size_t> seen;
    for (Field& field : group.fields) {
      const auto& name = field.common.name;
      const std::size_t index = name ? seen[*name]++ : 0;
      presence(field.common, child_som(path, name.value_or("field"), index));
    }
  }

  // Held by reference, so the overrides must outlive the Applier.
  const Overrides& changes_;
};

}  // namespace

// Builds "parent.name[index]". An empty parent gives no leading dot, as in "form1[0]", and a
// missing name returns the parent's path unchanged. Stored overrides are found by exact match on
// this text, so changing the format would orphan them.
std::string child_som(std::string_view parent, std::optional<std::string_view> name,
                      std::size_t index) {
  if (!name) return std::string(parent);
  std::string path(parent);
  if (!path.empty()) path += '.';
  path += *name;
  path += '[';
  path += std::to_string(index);
  path += ']';
  return path;
}

// Returns a copy of the dictionary together with the reference it was reached by, if any.
// set_overrides uses that reference to decide which object to write.
std::optional<AcroForm> acroform(const Document& store) {
  const auto catalog = folium_cos::document::catalog_view(store);
  const Object* entry = catalog ? catalog->get("AcroForm") : nullptr;
  if (!entry) return std::nullopt;
  const auto resolved = store.resolve(*entry);
  auto dict = resolved ? dict_of(*resolved) : std::nullopt;
  if (!dict) return std::nullopt;
  return AcroForm{std::move(*dict), entry->as_ref()};
}

// Any missing or mistyped step on the way yields empty overrides, not an error.
Overrides overrides(const Document& store) {
  Overrides out;
  const auto form = acroform(store);
  if (!form) return out;
  const Object* entry = form->dict.get("FLXfaOverrides");
  if (!entry) return out;
  const auto resolved = store.resolve(*entry);
  const Dict* stored = resolved ? resolved->dict_view() : nullptr;
  if (!stored) return out;
  read_map(store, *stored, "Presence", out.presence);
  read_map(store, *stored, "Access", out.access);
  return out;
}

// Replaces the stored overrides as a whole; nothing is merged with earlier ones. A document
// without a root reference or a form is left alone and reported as success.
std::expected<void, folium_cos::CosError> set_overrides(Document& store,
                                                        const Overrides& changes) {
  const auto root = store.trailer.reference("Root");
  if (!root) return {};
  const auto form = acroform(store);
  if (!form) return {};
  auto change = [&changes](Dict& acro) {
    // Empty overrides remove the key, so no empty dictionary is left behind.
    if (changes.empty()) {
      acro.remove("FLXfaOverrides");
      return;
    }
    Dict stored;
    if (!changes.presence.empty()) stored.set("Presence", stored_map(changes.presence));
    if (!changes.access.empty()) stored.set("Access", stored_map(changes.access));
    acro.set("FLXfaOverrides", std::move(stored));
  };
  // A form that is an object of its own is edited in place. One written directly inside the
  // catalog has no object number, so below a copy is edited and set back into the catalog.
  if (form->ref) return store.update_dict(form->ref->num, form->ref->gen, change);
  return store.update_dict(root->num, root->gen, [&](Dict& catalog) {
    Dict acro = form->dict;
    change(acro);
    catalog.set("AcroForm", std::move(acro));
  });
}

// Works on a copy, so the template passed in keeps its own presence and access values.
Template apply_overrides(const Template& form, const Overrides& changes) {
  Template copy = form;
  if (changes.empty()) return copy;
  std::vector<Node> root;
  // The root is wrapped in a list of one so that walk treats it like any other node and gives it a
  // path step, such as "form1[0]". It is moved back out afterwards.
  root.emplace_back(std::move(copy.root));
  Applier(changes).walk(root, "", 0);
  copy.root = std::move(*root.front().subform());
  return copy;
}

}  // namespace folium_xfa::script
