// Setting and removing a field's scripts and the document-level scripts of the catalog's
// JavaScript name tree.

#include <algorithm>

#include "author_util.hpp"
#include "folium/forms/author.hpp"
#include "folium/forms/scripting.hpp"

namespace folium_forms::scripting {
namespace {

using namespace author::detail;

// A new indirect << /S /JavaScript /JS text >>.
ObjRef new_action(Document& doc, const std::string& source) {
  Dict d;
  d.set("S", Object::name("JavaScript"));
  d.set("JS", Object(PdfString::text(source)));
  return doc.add(Object(std::move(d)));
}

// A key that is not a string reads as empty text, so such keys sort ahead of all non-empty ones in
// set_document_script.
std::string key_text(const Document& doc, const Object& key) {
  const auto value = doc.resolve(key);
  if (const auto* s = value->as_string()) return s->to_text();
  return {};
}

}  // namespace

// With no source the script is removed. The mouse_up script lives in the A entry of each widget,
// while the other four events share the field's own AA dictionary, one key each. An unknown event
// is refused before anything is written.
std::expected<void, FormError> set_field_script(Document& doc, const std::string& name,
                                                std::string_view event,
                                                const std::optional<std::string>& source) {
  // The list has to stay in scope, since field points into it.
  const auto list = fields_with_adopted(doc).list;
  const Field* field = find_field(list, name);
  if (!field) return std::unexpected(FormError::no_field(name));
  std::string_view key;
  if (event == "keystroke") key = "K";
  else if (event == "format") key = "F";
  else if (event == "validate") key = "V";
  else if (event == "calculate") key = "C";
  else if (event != "mouse_up")
    return std::unexpected(FormError::of(FormError::Kind::UnknownEvent, std::string(event)));
  // An empty key can only mean mouse_up here, as every other accepted event has set a letter.
  if (key.empty()) {
    for (const auto& w : field->widgets) {
      std::optional<ObjRef> action;
      // Each widget gets an action object of its own. An error part way through leaves the widgets
      // already handled changed.
      if (source) action = new_action(doc, *source);
      auto written = doc.update_dict(w.object.num, w.object.gen, [&](Dict& d) {
        if (action) d.set("A", *action);
        else d.remove("A");
      });
      if (!written) return std::unexpected(FormError(written.error()));
    }
    return {};
  }
  const Dict fd = object_dict(doc, field->object.num);
  // The edit works on a copy that holds the other triggers too, so setting K keeps an existing F
  // or V. The result goes back as a direct dictionary in the field, even if AA was a reference
  // before.
  Dict aa = resolved_dict(doc, fd.get("AA"));
  if (source) aa.set(key, new_action(doc, *source));
  else aa.remove(key);
  auto written = doc.update_dict(field->object.num, field->object.gen, [&](Dict& d) {
    if (aa.empty()) d.remove("AA");
    else d.set("AA", std::move(aa));
  });
  if (!written) return std::unexpected(FormError(written.error()));
  // Only a calculate script touches the form's CO array, the order in which fields are calculated.
  if (key != "C") return {};
  auto form = author::ensure_form(doc);
  if (!form) return std::unexpected(form.error());
  const Dict form_dict = object_dict(doc, form->num);
  Array order = resolved_array(doc, form_dict.get("CO")).value_or(Array{});
  // Erasing first avoids duplicates and moves a field that is set again to the end: setting A in
  // [A B A] gives [B A], and removing it gives [B].
  std::erase_if(order, [&](const Object& item) { return is_ref_to(item, field->object); });
  if (source) order.push_back(field->object);
  auto set = doc.update_dict(form->num, form->gen, [&](Dict& d) {
    if (order.empty()) d.remove("CO");
    else d.set("CO", std::move(order));
  });
  if (!set) return std::unexpected(FormError(set.error()));
  return {};
}

std::expected<void, FormError> set_document_script(Document& doc, const std::string& name,
                                                   const std::optional<std::string>& source) {
  const auto root = doc.root();
  if (!root) return std::unexpected(FormError::no_form());
  const Dict catalog = object_dict(doc, root->num);
  Dict names = resolved_dict(doc, catalog.get("Names"));
  const Dict tree = resolved_dict(doc, names.get("JavaScript"));
  // The code below rebuilds the tree as one flat node, which would lose whatever hangs under Kids,
  // so such a tree is refused before an action is added.
  if (tree.contains("Kids"))
    return std::unexpected(
        FormError::of(FormError::Kind::NameTreeKids));
  const Array items = resolved_array(doc, tree.get("Names")).value_or(Array{});
  std::vector<std::pair<Object, Object>> pairs;
  for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
    // The string check matters for an empty name: key_text gives empty text for a non-string key
    // too, and that pair would otherwise be dropped as a match.
    if (doc.resolve(items[i])->as_string() && key_text(doc, items[i]) == name) continue;
    pairs.emplace_back(items[i], items[i + 1]);
  }
  if (source) pairs.emplace_back(Object(PdfString::text(name)), Object(new_action(doc, *source)));
  // Readers of a name tree may search it by key order, so a new pair cannot just stay at the end.
  // With [a x c y], setting b first gives a, c, b and is then sorted to a, b, c.
  std::stable_sort(pairs.begin(), pairs.end(), [&](const auto& a, const auto& b) {
    return key_text(doc, a.first) < key_text(doc, b.first);
  });
  Array flat;
  for (auto& [k, v] : pairs) {
    flat.push_back(std::move(k));
    flat.push_back(std::move(v));
  }
  Dict new_tree;
  new_tree.set("Names", std::move(flat));
  names.set("JavaScript", std::move(new_tree));
  auto written = doc.update_dict(root->num, root->gen, [&](Dict& c) { c.set("Names", std::move(names)); });
  if (!written) return std::unexpected(FormError(written.error()));
  return {};
}

}  // namespace folium_forms::scripting
