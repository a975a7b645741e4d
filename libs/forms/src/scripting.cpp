// Running a field's keystroke and validate scripts through the scripting interface, and
// writing the field changes a script run reported.

#include "folium/forms/scripting.hpp"

#include "folium/forms/values.hpp"

#include <algorithm>

namespace folium_forms::scripting {

// The enumerator's value is the index, so NAMES must follow the order of FieldEvent and grow with
// it; a value past the fourth would read outside the table.
std::string_view event_name(FieldEvent event) {
  static constexpr std::string_view NAMES[] = {"Keystroke", "Validate", "Calculate", "Format"};
  return NAMES[static_cast<std::size_t>(event)];
}

// Passes the value through the keystroke script and then the validate script, each seeing what the
// one before returned. The final text is handed back and not written here; with neither script
// present it is the input unchanged.
std::expected<std::string, FormError> accept(Document& doc, const Field& field,
                                             const std::string& value, Scripts& scripts) {
  struct Step {
    const std::optional<std::string>* script;
    FieldEvent event;
    FormError::Kind refusal;
  };
  const Step steps[] = {
      {&field.actions.keystroke_script, FieldEvent::Keystroke, FormError::Kind::FormatMismatch},
      {&field.actions.validate_script, FieldEvent::Validate, FormError::Kind::NotValid}};
  std::string current = value;
  for (const auto& step : steps) {
    if (!*step.script) continue;
    // Read again for each step, because the keystroke script's changes may already have altered
    // other fields in the document.
    const auto all = fields(doc);
    auto result = scripts.run(step.event, **step.script, field, current, all);
    // Changes are written before the verdict is checked, so they stay in the document even when
    // the value is refused. Passing field.name keeps apply_changes from writing this field's
    // value, which travels in result.value instead.
    if (auto r = apply_changes(doc, result.changes, field.name); !r) return std::unexpected(r.error());
    if (!result.accepted)
      // A script's own message is the document's text, shown as it is.
      return std::unexpected(result.message
                                 ? FormError::of(FormError::Kind::ScriptMessage, *result.message)
                                 : FormError::of(step.refusal, field.name));
    current = result.value;
  }
  return current;
}

// Changes are applied in order, and the first error stops the run with the earlier writes kept. A
// name that matches no field is skipped. The value of the field called source is left alone, but
// its flags and display are still applied.
std::expected<void, FormError> apply_changes(Document& doc, const std::vector<FieldChange>& changes,
                                             const std::string& source) {
  if (changes.empty()) return {};
  const auto list = fields(doc);
  NoScripts none;
  for (const auto& change : changes) {
    const Field* field = nullptr;
    for (const auto& f : list)
      if (f.name == change.name) {
        field = &f;
        break;
      }
    if (!field) continue;
    const bool no_value = field->kind == FieldKind::PushButton || field->kind == FieldKind::Signature;
    // A push button or signature has no value to set, and a change that carries one is dropped
    // whole, its flags and display included.
    if (no_value && change.value) continue;
    if (change.value && change.name != source && *change.value != field->value) {
      const auto& v = *change.value;
      FieldValue value;
      // Text and radio fields take the first entry, and a check box is on when the list has any
      // entry. An empty list therefore means empty text, an unchecked box or no radio selection.
      switch (field->kind) {
        case FieldKind::Text: value = FieldValue::text(v.empty() ? std::string() : v[0]); break;
        case FieldKind::CheckBox: value = FieldValue::check(!v.empty()); break;
        case FieldKind::Radio:
          value = FieldValue::radio(v.empty() ? std::nullopt : std::optional<std::string>(v[0]));
          break;
        default: value = FieldValue::choice(v);
      }
      // The write goes through a copy without scripts and without the no-toggle-to-off flag, so
      // that a script's change runs no further scripts of this field and may clear a radio group.
      // The stored flags are unaffected, since the code below starts from field->flags.
      Field plain = *field;
      plain.flags &= ~FF_NO_TOGGLE_TO_OFF;
      plain.actions = af::Actions{};
      if (auto r = write_value(doc, plain, value, none); !r) return r;
    }
    std::uint32_t flags = field->flags;
    // An unset option leaves its bit as it was, so a change to read_only alone does not disturb
    // required.
    if (change.read_only) flags = *change.read_only ? flags | FF_READ_ONLY : flags & ~FF_READ_ONLY;
    if (change.required) flags = *change.required ? flags | FF_REQUIRED : flags & ~FF_REQUIRED;
    if (flags != field->flags) {
      auto r = doc.update_dict(field->object.num, field->object.gen,
                               [&](Dict& d) { d.set("Ff", static_cast<std::int64_t>(flags)); });
      if (!r) return std::unexpected(FormError(r.error()));
    }
    if (change.display)
      for (const auto& w : field->widgets) {
        // Display is kept per widget, in its F entry, so each widget is read and updated
        // separately.
        const auto obj = doc.get(w.object.num);
        const Dict* d = obj->dict_view();
        if (!d) return std::unexpected(FormError(folium_cos::CosError::not_dictionary(w.object)));
        std::int64_t old = 0;
        if (const auto* f = d->get("F")) old = integer_of(*f).value_or(0);
        // Only the bits 2, 4 and 32 are replaced and all others survive. An old value of 68 with
        // display 3 becomes 64 after the mask and 100 after adding 36.
        std::int64_t next = old & ~std::int64_t{2 | 4 | 32};
        switch (*change.display) {
          case 0: next |= 4; break;
          case 1: next |= 6; break;
          case 2: break;
          case 3: next |= 36; break;
          default: next |= 4;
        }
        if (next != old) {
          auto r = doc.update_dict(w.object.num, w.object.gen, [&](Dict& wd) { wd.set("F", next); });
          if (!r) return std::unexpected(FormError(r.error()));
        }
      }
  }
  return {};
}

// The changes go in first so that recalculation sees the new values. The empty source name means
// no named field has its value held back.
std::expected<void, FormError> apply_script_changes(Document& doc,
                                                    const std::vector<FieldChange>& changes,
                                                    Scripts& scripts) {
  if (auto r = apply_changes(doc, changes, std::string()); !r) return r;
  auto count = recalculate_with(doc, scripts);
  if (!count) return std::unexpected(count.error());
  return {};
}

// Walks the tree with an explicit stack, so deep nesting cannot exhaust the call stack. A missing
// or mistyped entry on the way to the tree yields an empty list, not an error.
std::vector<std::pair<std::string, std::string>> document_scripts_named(const Document& doc) {
  // A name tree is read by hand-made kids; a loop among them must not run forever.
  constexpr std::size_t MAX_NODES = 10'000;
  std::vector<std::pair<std::string, std::string>> out;
  const auto root = doc.root();
  if (!root) return out;
  const auto catalog = doc.get(root->num);
  const Dict* cat = catalog ? catalog->as_dict() : nullptr;
  if (!cat) return out;
  const Object* names_entry = cat->get("Names");
  if (!names_entry) return out;
  // Held in a local because names_dict and js_entry point into this object.
  const auto names = doc.resolve(*names_entry);
  const Dict* names_dict = names->as_dict();
  if (!names_dict) return out;
  const Object* js_entry = names_dict->get("JavaScript");
  if (!js_entry) return out;
  std::vector<folium_cos::document::SharedObject> stack{doc.resolve(*js_entry)};
  std::size_t visited = 0;
  while (!stack.empty() && visited < MAX_NODES) {
    const auto node = std::move(stack.back());
    stack.pop_back();
    ++visited;
    const Dict* dict = node->as_dict();
    if (!dict) continue;
    if (const Object* kids = dict->get("Kids")) {
      const auto resolved = doc.resolve(*kids);
      if (const auto* list = resolved->as_array())
        for (const Object& kid : *list) {
          // Nodes past the visit limit are never read, so they are not held either: a
          // node listing itself many times would otherwise fill memory.
          if (visited + stack.size() >= MAX_NODES) break;
          // Nodes visited and nodes waiting share one limit: while the root is being read, visited
          // is 1, so at most 9,999 kids are pushed.
          stack.push_back(doc.resolve(kid));
        }
    }
    // Read whether or not the node had Kids, so a node with both contributes its own pairs as
    // well.
    const Object* pairs_entry = dict->get("Names");
    if (!pairs_entry) continue;
    const auto pairs = doc.resolve(*pairs_entry);
    const auto* list = pairs->as_array();
    if (!list) continue;
    // Keys and actions alternate, and the bound ignores a last key without an action: five items
    // give two pairs. A pair whose key is not a string or whose action yields no script is skipped
    // alone.
    for (std::size_t i = 0; i + 1 < list->size(); i += 2) {
      const auto key = doc.resolve((*list)[i]);
      const auto* name = key->as_string();
      if (!name) continue;
      const auto action = doc.resolve((*list)[i + 1]);
      auto source = script(doc, *action);
      if (!source) continue;
      out.emplace_back(name->to_text(), std::move(*source));
    }
  }
  // The stack visits the last kid first, so sorting is what makes the order independent of the
  // tree's shape. Pairs compare by name and then by source, and equal names are all kept.
  std::stable_sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> document_scripts(const Document& doc) {
  std::vector<std::string> out;
  // The sources keep the name order of the sorted list, and moving them out is fine because that
  // list is a temporary that lives until the loop ends.
  for (auto& [name, source] : document_scripts_named(doc)) out.push_back(std::move(source));
  return out;
}

}  // namespace folium_forms::scripting
