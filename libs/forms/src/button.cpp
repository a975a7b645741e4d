// Recognising a push button's activation action once, when the field tree is read, so
// that a click can be carried out without running a script. Nothing here opens, sends or
// runs anything: addresses and submit targets are kept as data.

#include <algorithm>
#include <unordered_set>

#include "folium/cos/utf8.hpp"

#include "folium/forms/forms.hpp"

namespace folium_forms {
namespace {

using folium_cos::object::Array;

// How many items of a SetOCGState /State array are read, and how many dictionaries a
// Hide target's /Parent chain may climb.
constexpr std::size_t MAX_LAYER_ITEMS = 1024;
constexpr std::size_t MAX_NAME_CHAIN = 65;

// Climbs from `start` through /Parent, so `parts` runs from the leaf to the root and is joined
// backwards: a node "b" under "a" gives "a.b". `seen` both breaks a /Parent loop and counts the
// nodes visited. A node without a readable /T adds nothing, and no part at all gives none.
std::optional<std::string> full_name(const Document& doc, ObjRef start) {
  std::vector<std::string> parts;
  std::unordered_set<ObjRef> seen;
  std::optional<ObjRef> current = start;
  while (current && seen.size() < MAX_NAME_CHAIN && seen.insert(*current).second) {
    const auto obj = doc.get(current->num);
    const Dict* d = obj->dict_view();
    if (!d) break;
    if (const auto* t = d->get("T"))
      if (auto text = text_of(*doc.resolve(*t))) parts.push_back(std::move(*text));
    current = d->reference("Parent");
  }
  if (parts.empty()) return std::nullopt;
  std::string out;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (!out.empty()) out += ".";
    out += *it;
  }
  return out;
}

// A reference is first read as a field and named through its parents; when that gives no name, for
// instance because it points at a string, the resolved object's own text is taken.
std::optional<std::string> hide_name(const Document& doc, const Object& item) {
  if (auto r = item.as_ref())
    if (auto n = full_name(doc, *r)) return n;
  return text_of(*doc.resolve(item));
}

// /A wins over the mouse-up entry /U of /AA. The entry comes back unresolved, possibly as a
// reference, so button_action resolves it.
std::optional<Object> action_in(const Document& doc, const Dict& d) {
  if (const auto* a = d.get("A")) return *a;
  if (const auto* aa = d.get("AA")) {
    const auto aa_obj = doc.resolve(*aa);
    if (const Dict* aad = aa_obj->dict_view())
      if (const auto* u = aad->get("U")) return *u;
  }
  return std::nullopt;
}

}  // namespace

std::optional<af::ButtonAction> button_action(const Document& doc, const Dict& field,
                                              const std::vector<ObjRef>& widgets) {
  using B = af::ButtonAction;
  if (const auto* x = field.get("FLXfaImage"))
    if (doc.resolve(*x)->as_bool() == std::optional<bool>(true)) return B{B::ImportIcon{}};
  auto found = action_in(doc, field);
  // The field's own action comes first, then the widgets in their order until one has an action.
  for (std::size_t i = 0; !found && i < widgets.size(); ++i) {
    const auto w = doc.get(widgets[i].num);
    if (const Dict* wd = w->dict_view()) found = action_in(doc, *wd);
  }
  if (!found) return std::nullopt;
  const auto action = doc.resolve(*found);
  const Dict* d = action->dict_view();
  if (!d) return std::nullopt;
  const auto s = d->name("S");
  // The handled names run from "URI" with 3 bytes to "SetOCGState" with 11, so other lengths are
  // turned away before the comparisons. A longer name added below needs this range widened.
  if (!s || s->size() < 3 || s->size() > 11) return std::nullopt;
  // Null for a missing key, hence the checks at the uses. The caller must hold the returned
  // pointer while it uses what lies inside, such as `arr`.
  const auto entry = [&](std::string_view key) -> std::shared_ptr<const Object> {
    const auto* e = d->get(key);
    return e ? doc.resolve(*e) : nullptr;
  };
  if (*s == "URI") {
    const auto uri = entry("URI");
    if (auto t = uri ? text_of(*uri) : std::nullopt) return B{B::Uri{std::move(*t)}};
    return std::nullopt;
  }
  if (*s == "Hide") {
    B::Hide hide;
    // /T is kept unresolved beside its resolved form, because hide_name needs the reference itself
    // to find the field's full name.
    if (const auto* t = d->get("T")) {
      const auto resolved = doc.resolve(*t);
      if (const auto* arr = resolved->as_array()) {
        for (const auto& item : *arr)
          if (auto n = hide_name(doc, item)) hide.fields.push_back(std::move(*n));
      } else if (auto n = hide_name(doc, *t)) {
        hide.fields.push_back(std::move(*n));
      }
    }
    const auto h = entry("H");
    hide.hide = h && h->as_bool() ? *h->as_bool() : true;
    return B{std::move(hide)};
  }
  if (*s == "GoTo") {
    // A missing /D gives a null pointer, which destination_page answers with none.
    if (const auto page = destination_page(entry("D").get(), page_refs(doc)))
      return B{B::GoTo{*page}};
    return std::nullopt;
  }
  if (*s == "Named") {
    const auto n = d->name("N");
    if (!n) return std::nullopt;
    return B{B::Named{folium_cos::utf8::lossy_utf8(*n)}};
  }
  if (*s == "ResetForm") {
    B::ResetForm reset;
    const auto fields = entry("Fields");
    if (const auto* arr = fields ? fields->as_array() : nullptr)
      for (const auto& item : *arr) {
        if (auto r = item.as_ref()) {
          const auto target = doc.get(r->num);
          if (const Dict* td = target->dict_view())
            if (const auto* t = td->get("T"))
              if (auto text = text_of(*doc.resolve(*t))) reset.fields.push_back(std::move(*text));
        } else if (auto text = text_of(item)) {
          reset.fields.push_back(std::move(*text));
        }
      }
    const auto flags = entry("Flags");
    // Bit 0 alone counts: flags 3 excludes the listed fields, 2 does not.
    if (auto f = flags ? integer_of(*flags) : std::nullopt) reset.exclude = (*f & 1) != 0;
    return B{std::move(reset)};
  }
  if (*s == "JavaScript") {
    auto text = script(doc, *action);
    if (!text) return std::nullopt;
    return af::button_script(*text);
  }
  if (*s == "SubmitForm") {
    B::Submit submit;
    if (const auto f = entry("F")) {
      if (auto t = text_of(*f)) {
        submit.target = std::move(*t);
      } else if (const Dict* spec = f->dict_view()) {
        if (const auto* inner = spec->get("F"))
          if (auto t2 = text_of(*inner)) submit.target = std::move(*t2);
      }
    }
    // A submit action is reported even when no target could be read.
    return B{std::move(submit)};
  }
  if (*s == "SetOCGState") {
    B::SetLayers layers;
    const auto state = entry("State");
    if (const auto* arr = state ? state->as_array() : nullptr) {
      // The last name read governs the references after it: [/ON a b /OFF c] turns a and b on and
      // c off. References before a name or after an unknown one are skipped.
      std::optional<af::LayerOp> op;
      const std::size_t n = std::min(arr->size(), MAX_LAYER_ITEMS);
      for (std::size_t i = 0; i < n; ++i) {
        const auto& item = (*arr)[i];
        if (auto name = item.as_name()) {
          if (*name == "ON") op = af::LayerOp::On;
          else if (*name == "OFF") op = af::LayerOp::Off;
          else if (*name == "Toggle") op = af::LayerOp::Toggle;
          else op.reset();
        } else if (auto r = item.as_ref()) {
          if (op) layers.changes.emplace_back(*op, *r);
        }
      }
    }
    const auto preserve = entry("PreserveRB");
    layers.preserve_radio = preserve && preserve->as_bool() ? *preserve->as_bool() : true;
    return B{std::move(layers)};
  }
  return std::nullopt;
}

}  // namespace folium_forms
