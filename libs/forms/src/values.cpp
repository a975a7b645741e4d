// Writing field values: one field's value by its kind, setting by name, reset and
// recalculation in the /CO order.

#include "folium/cos/ascii.hpp"
#include "folium/forms/values.hpp"

#include <algorithm>
#include <unordered_set>

#include "folium/forms/appearance.hpp"
#include "src/text.hpp"

namespace folium_forms {
namespace {

using folium_cos::object::Array;
using folium_cos::object::PdfString;

using K = FormError::Kind;

std::unexpected<FormError> refused(K kind, const Field& field, std::string value = {},
                                   std::string more = {}) {
  return std::unexpected(FormError::of(kind, field.name, std::move(value), std::move(more)));
}

// The pointer leads into `list` and is good only while that vector is neither reassigned nor
// resized.
const Field* find(const std::vector<Field>& list, std::string_view name) {
  for (const auto& f : list)
    if (f.name == name) return &f;
  return nullptr;
}

std::expected<void, FormError> update(Document& doc, ObjRef ref, const auto& change) {
  auto r = doc.update_dict(ref.num, ref.gen, change);
  if (!r) return std::unexpected(FormError(r.error()));
  return {};
}

using folium_cos::ascii::ascii_lower;

// Every check runs before the first write, so a refused text leaves /V as it was. Each stage works
// on the text the one before it returned: the keystroke format, the range check, then the field's
// scripts.
std::expected<void, FormError> write_text(Document& doc, const Field& field,
                                          const FieldValue& value, Scripts& scripts) {
  const auto* s = std::get_if<std::string>(&value.value);
  if (!s)
    return refused(K::WrongValue, field, std::string(debug(field.kind)), debug(value));
  // The limit counts code points of the text as given, before a format or script changes it: a
  // limit of 3 admits "été", which takes five bytes.
  if (field.max_len && detail::char_count(*s) > *field.max_len)
    return std::unexpected(FormError::numbered(K::TooLong, *field.max_len, field.name));
  const auto typed = af::keystroke(field.actions.format, field.name, *s);
  if (!typed.accepted) return std::unexpected(typed.error.value_or(FormError::of(K::FormatMismatch, field.name)));
  if (auto out_of_range = af::validate(field.actions.validate, *typed.accepted))
    return std::unexpected(*out_of_range);
  auto accepted = scripting::accept(doc, field, *typed.accepted, scripts);
  if (!accepted) return std::unexpected(accepted.error());
  const std::string u = *accepted;
  // An empty text is stored as no /V at all. /RV goes too, since it would still hold the rich text
  // of the previous value.
  if (auto r = update(doc, field.object, [&](Dict& d) {
        if (u.empty()) d.remove("V");
        else d.set("V", PdfString::text(u));
        d.remove("RV");
      });
      !r)
    return r;
  // `field` was read before the write and still holds the old value, so the new text is passed
  // along separately.
  return redraw(doc, field, {u}, scripts);
}

// Turns a bool, a text or null into on or off. The on state is the first one a widget names, or
// "Yes" when none does; a list of values is refused.
std::expected<void, FormError> write_check(Document& doc, const Field& field, const FieldValue& value) {
  std::string on = "Yes";
  for (const auto& w : field.widgets)
    if (w.on_state) {
      on = *w.on_state;
      break;
    }
  const auto refuse = [&] { return refused(K::CheckBoxValue, field); };
  bool is_on = false;
  if (const auto* b = std::get_if<bool>(&value.value)) {
    is_on = *b;
  } else if (std::holds_alternative<std::vector<std::string>>(value.value)) {
    return refuse();
  } else {
    const std::string* s = std::get_if<std::string>(&value.value);
    const auto* r = std::get_if<std::optional<std::string>>(&value.value);
    // A null value leaves `s` null, which skips the text tests below and unchecks the box.
    if (r) s = *r ? &**r : nullptr;
    if (s) {
      const std::string t(detail::trim(*s));
      // The box's own state names are tried before the general words and keep their case. A box
      // whose on state is "0" is therefore checked by "0", although that word unchecks other
      // boxes.
      if (t == on || field.state_for(t)) {
        is_on = true;
      } else {
        const std::string l = ascii_lower(t);
        if (l == "1" || l == "x" || l == "on" || l == "yes" || l == "true" || l == "checked")
          is_on = true;
        else if (l.empty() || l == "0" || l == "no" || l == "off" || l == "false" || l == "unchecked")
          is_on = false;
        else
          return refuse();
      }
    }
  }
  return set_states(doc, field, is_on ? std::optional<std::string>(on) : std::nullopt);
}

// A button is chosen by name, so `true` is refused because it does not say which one. `false`,
// null and an empty text all ask for no selection.
std::expected<void, FormError> write_radio(Document& doc, const Field& field, const FieldValue& value) {
  std::optional<std::string> wanted;
  bool off = false;
  if (const auto* b = std::get_if<bool>(&value.value)) {
    if (*b) return refused(K::RadioValue, field);
    off = true;
  } else if (std::holds_alternative<std::vector<std::string>>(value.value)) {
    return refused(K::RadioValue, field);
  } else if (const auto* r = std::get_if<std::optional<std::string>>(&value.value)) {
    if (!*r) off = true;
    else wanted = **r;
  } else {
    const auto& s = std::get<std::string>(value.value);
    if (s.empty()) off = true;
    else wanted = s;
  }
  if (off) {
    // A group that must keep a selection refuses to be cleared only while it has one; clearing an
    // empty group succeeds. `reset_with` drops this flag from its copy of the field to get past
    // the check.
    if ((field.flags & FF_NO_TOGGLE_TO_OFF) && !field.value.empty())
      return refused(K::KeepOneOption, field);
    return set_states(doc, field, std::nullopt);
  }
  // The text given may stand for a state under another name. Whatever name results must be the on
  // state of some widget, or the value is refused.
  if (const std::string* state = field.state_for(*wanted)) wanted = *state;
  for (const auto& w : field.widgets)
    if (w.on_state == wanted) return set_states(doc, field, wanted);
  std::string options;
  // The error lists the choices. Options are paired with widgets by index, which makes sense only
  // when there are equally many; otherwise the raw state names are shown.
  const bool by_opt = field.options.size() == field.widgets.size();
  for (std::size_t i = 0; i < field.widgets.size(); ++i) {
    if (!field.widgets[i].on_state) continue;
    if (!options.empty()) options += ", ";
    options += by_opt ? field.options[i].first : *field.widgets[i].on_state;
  }
  return refused(K::NoOption, field, *wanted, options);
}

// Maps every chosen text to an export value before anything is written, so one unknown text
// refuses the whole choice. An empty string or an empty list clears the selection.
std::expected<void, FormError> write_choice(Document& doc, const Field& field,
                                            const FieldValue& value, Scripts& scripts) {
  std::vector<std::string> chosen;
  if (const auto* l = std::get_if<std::vector<std::string>>(&value.value)) {
    chosen = *l;
  } else if (const auto* s = std::get_if<std::string>(&value.value)) {
    if (!s->empty()) chosen.push_back(*s);
  } else {
    return refused(K::WrongValue, field, std::string(debug(field.kind)), debug(value));
  }
  if (chosen.size() > 1 && !(field.kind == FieldKind::List && (field.flags & FF_MULTI_SELECT)))
    return refused(K::SingleValue, field);
  std::vector<std::string> resolved;
  for (const auto& text : chosen) {
    std::optional<std::string> match;
    // Either half of an option matches, and the first such option wins. With the options ("1",
    // "Red") and ("2", "Blue"), both "Blue" and "2" store "2".
    for (const auto& [exported, shown] : field.options)
      if (exported == text || shown == text) {
        match = exported;
        break;
      }
    if (!match) {
      // Free text is kept as typed in an editable combo, and also in a field that lists no options
      // to check against.
      if ((field.kind == FieldKind::Combo && (field.flags & FF_EDIT)) || field.options.empty()) {
        match = text;
      } else {
        std::string all;
        for (const auto& [exported, shown] : field.options) all += (all.empty() ? "" : ", ") + shown;
        return refused(K::NoOption, field, text, all);
      }
    }
    resolved.push_back(std::move(*match));
  }
  // The positions in /I count from 0, so "2" in the example above gives [1]. Free text matches no
  // option and adds no index, and a value exported by two options adds only the first.
  Array indices;
  for (const auto& text : resolved)
    for (std::size_t i = 0; i < field.options.size(); ++i)
      if (field.options[i].first == text) {
        indices.push_back(Object(static_cast<std::int64_t>(i)));
        break;
      }
  // /V and /I change in one update so that they agree. One value is stored as a string, several as
  // an array, and an /I without entries is removed lest it still point at the old selection.
  if (auto r = update(doc, field.object, [&](Dict& d) {
        if (resolved.size() == 1) {
          d.set("V", PdfString::text(resolved[0]));
        } else if (resolved.size() > 1) {
          Array v;
          for (const auto& t : resolved) v.push_back(PdfString::text(t));
          d.set("V", std::move(v));
        } else {
          d.remove("V");
        }
        if (indices.empty()) d.remove("I");
        else d.set("I", indices);
      });
      !r)
    return r;
  return redraw(doc, field, resolved, scripts);
}

// Collects the first value of the named field and of every field below it, leaving out empty ones.
// The dot in the prefix matters: "cost" takes in "cost.tax" but not "costs".
std::vector<std::string> lookup_values(const std::vector<Field>& list, std::string_view name) {
  std::vector<std::string> out;
  const std::string prefix = std::string(name) + ".";
  for (const auto& f : list)
    if ((f.name == name || f.name.starts_with(prefix)) && !f.value.empty()) out.push_back(f.value[0]);
  return out;
}

}  // namespace

// Writes by kind without looking at the read-only flag and without recalculating; callers see to
// both.
std::expected<void, FormError> write_value(Document& doc, const Field& field,
                                           const FieldValue& value, Scripts& scripts) {
  switch (field.kind) {
    case FieldKind::Text: return write_text(doc, field, value, scripts);
    case FieldKind::CheckBox: return write_check(doc, field, value);
    case FieldKind::Radio: return write_radio(doc, field, value);
    case FieldKind::PushButton: return refused(K::ButtonValue, field);
    case FieldKind::Signature: return refused(K::SignatureValue, field);
    case FieldKind::Combo:
    case FieldKind::List: return write_choice(doc, field, value, scripts);
  }
  return {};
}

// Writes /V on the field, then /AS on each widget, so that the two agree; no `on` means "Off"
// everywhere. With `on` "B", widgets whose own states are "A" and "B" get "Off" and "B".
std::expected<void, FormError> set_states(Document& doc, const Field& field,
                                          const std::optional<std::string>& on) {
  if (auto r = update(doc, field.object, [&](Dict& d) {
        d.set("V", Object::name(on ? name_bytes(*on) : std::string("Off")));
      });
      !r)
    return r;
  for (const auto& w : field.widgets) {
    std::optional<Dict> drawn;
    std::optional<std::string> own = w.on_state;
    const auto current = doc.get(w.object.num);
    const Dict* cd = current->dict_view();
    if (cd && !cd->contains("AP")) {
      // A widget drawn here gets the state it is drawn with as its own, so that it shows
      // the value just written rather than staying off.
      if (!own) own = on.value_or("Yes");
      drawn = appearance::check_box_states(doc, w, field.kind, *own);
    }
    // The test of `on` comes first because two empty optionals compare equal: a widget without a
    // state would otherwise count as lit when the field is switched off, and `*on` would read an
    // empty optional.
    const bool lit = on && own == on;
    const std::string state = lit ? *on : "Off";
    if (auto r = update(doc, w.object, [&](Dict& d) {
          if (drawn) d.set("AP", *drawn);
          d.set("AS", Object::name(name_bytes(state)));
        });
        !r)
      return r;
  }
  return {};
}

// The read-only flag is checked here alone, so a reset or a calculation can still write such a
// field. `recalculate_with` reads the fields afresh, since `list` dates from before the write.
std::expected<void, FormError> set_value_with(Document& doc, const std::string& name,
                                              const FieldValue& value, Scripts& scripts) {
  const auto list = fields(doc);
  if (list.empty()) return std::unexpected(FormError::no_form());
  const Field* field = find(list, name);
  if (!field) return std::unexpected(FormError::no_field(name));
  if (field->flags & FF_READ_ONLY) return std::unexpected(FormError::read_only(name));
  if (auto r = write_value(doc, *field, value, scripts); !r) return r;
  auto count = recalculate_with(doc, scripts);
  if (!count) return std::unexpected(count.error());
  return {};
}

std::expected<void, FormError> set_value(Document& doc, const std::string& name,
                                         const FieldValue& value) {
  scripting::NoScripts none;
  return set_value_with(doc, name, value, none);
}

std::expected<std::size_t, FormError> reset_with(
    Document& doc, const std::optional<std::vector<std::string>>& names, Scripts& scripts) {
  const auto list = fields(doc);
  if (list.empty()) return std::unexpected(FormError::no_form());
  // All names are checked before the first write, so one unknown name leaves the document
  // unchanged. Without `names`, every field is considered.
  if (names)
    for (const auto& n : *names)
      if (!find(list, n)) return std::unexpected(FormError::no_field(n));
  scripting::NoScripts none;
  std::size_t written = 0;
  for (const auto& field : list) {
    if (names && std::find(names->begin(), names->end(), field.name) == names->end()) continue;
    // Fields already at their default are neither redrawn nor counted.
    if (field.value == field.default_value) continue;
    std::optional<FieldValue> v;
    const auto& dv = field.default_value;
    switch (field.kind) {
      case FieldKind::Text: v = FieldValue::text(dv.empty() ? std::string() : dv[0]); break;
      case FieldKind::CheckBox: v = FieldValue::check(!dv.empty()); break;
      case FieldKind::Radio:
        v = FieldValue::radio(dv.empty() ? std::nullopt : std::optional<std::string>(dv[0]));
        break;
      case FieldKind::Combo:
      case FieldKind::List: v = FieldValue::choice(dv); break;
      default: break;
    }
    // Push buttons and signatures get no `v` and are passed over; `write_value` would refuse them
    // and end the reset.
    if (!v) continue;
    Field copy = field;
    // A radio group without a default has to be cleared even if users may not clear it, so the
    // flag is dropped from this copy; the document keeps it.
    copy.flags &= ~FF_NO_TOGGLE_TO_OFF;
    // The single writes run with `none`; the caller's scripts come in only at the recalculation
    // after the loop, whose changes are not part of `written`.
    if (auto r = write_value(doc, copy, *v, none); !r) return std::unexpected(r.error());
    ++written;
  }
  // A calculated field must not keep a total of the values just cleared, so the scripted
  // calculations run too, as they do after typing.
  auto recalculated = recalculate_with(doc, scripts);
  if (!recalculated) return std::unexpected(recalculated.error());
  return written;
}

std::expected<std::size_t, FormError> reset(Document& doc,
                                            const std::optional<std::vector<std::string>>& names) {
  scripting::NoScripts none;
  return reset_with(doc, names, none);
}

// Makes one pass over the calculated fields and returns how many got a new value. Nothing is
// repeated until the values settle, so a field that depends on a later one sees that one's old
// value; the order decides the result.
std::expected<std::size_t, FormError> recalculate_with(Document& doc, Scripts& scripts) {
  auto list = fields(doc);
  const auto calculated = [](const Field& f) {
    return !f.actions.calculate.is_none() || f.actions.calculate_script.has_value();
  };
  if (std::none_of(list.begin(), list.end(), calculated)) return 0;
  // Fields named in /CO come first, in its order; calculated fields it leaves out follow in
  // document order. /CO refers to objects, which are translated to names because names still find
  // the fields after `list` is read again.
  std::vector<std::string> order;
  if (const auto held = acroform_in_place(doc); const Dict* form = held.dict)
    if (const auto* co = form->get("CO")) {
      const auto arr = doc.resolve(*co);
      if (const auto* items = arr->as_array())
        for (const auto& item : *items)
          if (auto r = item.as_ref())
            for (const auto& f : list)
              if (f.object == *r) {
                order.push_back(f.name);
                break;
              }
    }
  for (const auto& f : list)
    if (calculated(f) && std::find(order.begin(), order.end(), f.name) == order.end())
      order.push_back(f.name);

  std::size_t count = 0;
  for (const auto& name : order) {
    const Field* field = find(list, name);
    if (!field) continue;
    const std::string current = field->value.empty() ? std::string() : field->value[0];
    std::optional<std::string> next;
    if (!field->actions.calculate_script) {
      next = af::calculate(field->actions.calculate,
                           [&](std::string_view n) { return lookup_values(list, n); });
      if (!next) continue;
    } else {
      // The script gets a copy, which stays usable when `list` is replaced further down and
      // `field` is left dangling.
      const Field target = *field;
      auto result = scripts.run(scripting::FieldEvent::Calculate, *target.actions.calculate_script,
                                target, current, list);
      // Changes the script made to other fields are kept even when it rejects its own result,
      // since acceptance is tested only afterwards.
      if (auto r = scripting::apply_changes(doc, result.changes, name); !r)
        return std::unexpected(r.error());
      if (!result.changes.empty()) {
        // The new list invalidates `field`, so it is looked up again, and skipped if the name is
        // gone.
        list = fields(doc);
        field = find(list, name);
        if (!field) continue;
      }
      if (!result.accepted) continue;
      next = result.value;
    }
    // `current` was taken before the script ran. An equal result means no write, no redraw and no
    // count.
    if (*next == current) continue;
    if (field->kind != FieldKind::Text && field->kind != FieldKind::Combo) continue;
    const Field target = *field;
    if (auto r = update(doc, target.object, [&](Dict& d) { d.set("V", PdfString::text(*next)); }); !r)
      return std::unexpected(r.error());
    if (auto r = redraw(doc, target, {*next}, scripts); !r) return std::unexpected(r.error());
    // The list is brought up to date in place so that later fields calculate with the new value:
    // when a subtotal goes from 10 to 12, a total further on in the order adds 12.
    for (auto& f : list)
      if (f.name == name) {
        f.value = {*next};
        break;
      }
    ++count;
  }
  return count;
}

std::expected<std::size_t, FormError> recalculate(Document& doc) {
  scripting::NoScripts none;
  return recalculate_with(doc, none);
}

}  // namespace folium_forms
