// The mouse and focus actions of a field's widgets, read from its first widget and
// written onto all of them.

#include "folium/forms/actions.hpp"

#include "folium/cos/utf8.hpp"

namespace folium_forms::actions {
namespace {

using folium_cos::object::Array;
using folium_cos::object::PdfString;

// Translates between a widget's action dictionaries and FieldAction values. field_actions passes
// the A and AA entries of the first widget through read, while set_field_actions has write build a
// dictionary for each given action, adds it as a new object and links it from the field's widgets.
// Both use the position in this key table as the number of the Trigger, so the table and that enum
// must keep the same order. GoTo pages are indexes into the list from page_refs, which both fetch
// before converting anything.
constexpr std::string_view AA_KEYS[] = {"U", "D", "E", "X", "Fo", "Bl"};

const Field* find(const std::vector<Field>& list, const std::string& name) {
  for (const auto& f : list)
    if (f.name == name) return &f;
  return nullptr;
}

// Nullopt means the action is no dictionary, has no S name, or is a GoTo whose page was not found;
// field_actions then lists nothing for that trigger. An S name without a branch here is kept as
// Other.
std::optional<FieldAction> read(const Document& doc, const Object& action,
                                const std::vector<ObjRef>& pages) {
  const auto a = doc.resolve(action);
  const Dict* d = a->dict_view();
  if (!d) return std::nullopt;
  const auto s = d->name("S");
  if (!s) return std::nullopt;
  const auto entry = [&](std::string_view key) -> std::shared_ptr<const Object> {
    const auto* e = d->get(key);
    return e ? doc.resolve(*e) : nullptr;
  };
  using A = FieldAction;
  if (*s == "JavaScript") return A{A::JavaScript{script(doc, *a).value_or("")}};
  if (*s == "URI") {
    // `u` holds the resolved object for as long as `str` points into it.
    const auto u = entry("URI");
    const auto* str = u ? u->as_string() : nullptr;
    return A{A::Uri{str ? str->to_text() : std::string()}};
  }
  if (*s == "Named")
    return A{A::Named{d->name("N") ? folium_cos::utf8::lossy_utf8(*d->name("N")) : std::string()}};
  if (*s == "GoTo") {
    // A missing D reaches destination_page as a null pointer, because `entry` returns null for
    // absent keys.
    if (const auto page = destination_page(entry("D").get(), pages)) return A{A::GoTo{*page}};
    return std::nullopt;
  }
  if (*s == "Hide") {
    const auto* t = d->get("T");
    const auto* h = d->get("H");
    // A missing or non-boolean H counts as true, so the action hides its fields.
    return A{A::Hide{t ? texts(doc, *t) : std::vector<std::string>{},
                     h && h->as_bool() ? *h->as_bool() : true}};
  }
  if (*s == "ResetForm") {
    const auto* f = d->get("Fields");
    return A{A::ResetForm{f ? texts(doc, *f) : std::vector<std::string>{}}};
  }
  if (*s == "SubmitForm") {
    std::string url;
    // F is either the address itself or a file specification whose own F holds it. With neither,
    // the action is still reported, with an empty address.
    if (const auto f = entry("F")) {
      if (const auto* str = f->as_string()) url = str->to_text();
      else if (const Dict* spec = f->dict_view())
        if (const auto* inner = spec->get("F"))
          if (const auto* str2 = inner->as_string()) url = str2->to_text();
    }
    return A{A::SubmitForm{std::move(url)}};
  }
  return A{A::Other{folium_cos::utf8::lossy_utf8(*s)}};
}

// The caller must ensure two things: a GoTo page lies within `pages`, since the index is not
// checked here, and the action is not Other, which would get a Type and no S.
Dict write(const FieldAction& action, const std::vector<ObjRef>& pages) {
  Dict d;
  d.set("Type", Object::name("Action"));
  std::visit(
      [&](const auto& a) {
        using T = std::decay_t<decltype(a)>;
        const auto strings = [](const std::vector<std::string>& names) {
          Array out;
          for (const auto& n : names) out.push_back(PdfString::text(n));
          return out;
        };
        if constexpr (std::is_same_v<T, FieldAction::JavaScript>) {
          d.set("S", Object::name("JavaScript"));
          d.set("JS", PdfString::text(a.script));
        } else if constexpr (std::is_same_v<T, FieldAction::Uri>) {
          d.set("S", Object::name("URI"));
          d.set("URI", PdfString{a.uri, false});
        } else if constexpr (std::is_same_v<T, FieldAction::ResetForm>) {
          d.set("S", Object::name("ResetForm"));
          // An absent Fields entry means the whole form, and read turns it back into an empty
          // list.
          if (!a.fields.empty()) d.set("Fields", strings(a.fields));
        } else if constexpr (std::is_same_v<T, FieldAction::Named>) {
          d.set("S", Object::name("Named"));
          d.set("N", Object::name(a.name));
        } else if constexpr (std::is_same_v<T, FieldAction::GoTo>) {
          d.set("S", Object::name("GoTo"));
          d.set("D", Array{Object(pages[a.page]), Object::name("Fit")});
        } else if constexpr (std::is_same_v<T, FieldAction::Hide>) {
          d.set("S", Object::name("Hide"));
          d.set("T", strings(a.fields));
          d.set("H", a.hide);
        } else if constexpr (std::is_same_v<T, FieldAction::SubmitForm>) {
          d.set("S", Object::name("SubmitForm"));
          Dict spec;
          spec.set("FS", Object::name("URL"));
          spec.set("F", PdfString{a.url, false});
          d.set("F", std::move(spec));
          d.set("Flags", 4);
        }
      },
      action.value);
  return d;
}

}  // namespace

// Takes a lone string or an array of strings, direct or by reference. Array items that are not
// strings are dropped, and anything else gives an empty list.
std::vector<std::string> texts(const Document& doc, const Object& obj) {
  const auto v = doc.resolve(obj);
  if (const auto* s = v->as_string()) return {s->to_text()};
  std::vector<std::string> out;
  if (const auto* arr = v->as_array())
    for (const auto& item : *arr)
      if (const auto resolved = doc.resolve(item); const auto* s = resolved->as_string())
        out.push_back(s->to_text());
  return out;
}

// Pages count from 0 in the action and from 1 in this text, so page 0 reads "page 1".
std::string FieldAction::describe() const {
  const auto join = [](const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
  };
  return std::visit(
      [&](const auto& a) -> std::string {
        using T = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<T, JavaScript>) return "Run a JavaScript";
        else if constexpr (std::is_same_v<T, Uri>) return "Open a web link: " + a.uri;
        else if constexpr (std::is_same_v<T, ResetForm>)
          return a.fields.empty() ? std::string("Reset a form") : "Reset a form: " + join(a.fields);
        else if constexpr (std::is_same_v<T, Named>) return "Execute a menu item: " + a.name;
        else if constexpr (std::is_same_v<T, GoTo>) return "Go to a page view: page " + std::to_string(a.page + 1);
        else if constexpr (std::is_same_v<T, Hide>)
          return std::string(a.hide ? "Hide" : "Show") + " a field: " + join(a.fields);
        else if constexpr (std::is_same_v<T, SubmitForm>) return "Submit a form: " + a.url;
        else return a.kind;
      },
      value);
}

std::expected<ActionList, FormError> field_actions(const Document& doc, const std::string& name) {
  const auto list = fields(doc);
  const Field* field = find(list, name);
  if (!field) return std::unexpected(FormError::no_field(name));
  const auto pages = page_refs(doc);
  ActionList out;
  if (field->widgets.empty()) return out;
  const auto w = doc.get(field->widgets[0].object.num);
  Dict wd;
  if (const Dict* d = w->dict_view()) wd = *d;
  Dict aa;
  // The dictionary is copied because `resolved` ends with this statement.
  if (const auto* e = wd.get("AA"))
    if (const auto resolved = doc.resolve(*e); const auto* d = resolved->as_dict()) aa = *d;
  for (std::size_t t = 0; t < 6; ++t) {
    const Object* action = nullptr;
    // For trigger 0 the A entry goes before U of AA. U is consulted only when A is absent, not
    // when A is present but unreadable.
    if (t == 0) action = wd.get("A");
    if (!action) action = aa.get(AA_KEYS[t]);
    if (!action) continue;
    if (auto a = read(doc, *action, pages)) out.emplace_back(static_cast<Trigger>(t), std::move(*a));
  }
  return out;
}

// The list is the complete wanted state: a trigger it does not mention loses its action, and of
// two entries for one trigger the first counts. An error returns with the earlier additions and
// widget updates still in the document.
std::expected<void, FormError> set_field_actions(Document& doc, const std::string& name,
                                                 const ActionList& list) {
  const auto all = fields(doc);
  const Field* field = find(all, name);
  if (!field) return std::unexpected(FormError::no_field(name));
  const auto pages = page_refs(doc);
  for (const auto& widget : field->widgets) {
    const auto w = doc.get(widget.object.num);
    Dict aa;
    std::optional<Object> a;
    if (const Dict* wd = w->dict_view()) {
      if (const auto* e = wd->get("AA"))
        if (const auto resolved = doc.resolve(*e); const auto* d = resolved->as_dict()) aa = *d;
      if (const auto* e = wd->get("A")) a = *e;
    }
    for (std::size_t t = 0; t < 6; ++t) {
      const FieldAction* chosen = nullptr;
      for (const auto& [trigger, action] : list)
        if (static_cast<std::size_t>(trigger) == t) {
          chosen = &action;
          break;
        }
      if (!chosen) {
        // Trigger 0 can be stored in two places, A and U, so both are cleared; a U left behind
        // would show up again in field_actions.
        if (t == 0) a.reset();
        aa.remove(AA_KEYS[t]);
        continue;
      }
      // write has no form for Other, so whatever the widget already holds for this trigger stays.
      if (std::holds_alternative<FieldAction::Other>(chosen->value)) continue;
      // This check must come before write, which indexes the page list directly.
      if (const auto* go = std::get_if<FieldAction::GoTo>(&chosen->value); go && go->page >= pages.size())
        return std::unexpected(FormError::numbered(FormError::Kind::NoPage, go->page));
      const ObjRef made = doc.add(write(*chosen, pages));
      if (t == 0) {
        a = Object(made);
        // The new action lives in A alone, so an old U must not remain as a second action for the
        // same trigger.
        aa.remove("U");
      } else {
        aa.set(AA_KEYS[t], made);
      }
    }
    // AA goes back as a direct dictionary even if it was a reference, leaving the referenced
    // object unchanged. Its keys outside the table survive because `aa` began as a copy.
    auto r = doc.update_dict(widget.object.num, widget.object.gen, [&](Dict& d) {
      if (a) d.set("A", *a);
      else d.remove("A");
      if (aa.empty()) d.remove("AA");
      else d.set("AA", aa);
    });
    if (!r) return std::unexpected(FormError(r.error()));
  }
  return {};
}

}  // namespace folium_forms::actions
