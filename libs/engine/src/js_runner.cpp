// The session's runner for a field's own scripts, and the conversions between the forms
// layer's fields and the states scripts see.

#include "folium/engine/js_runner.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "folium/js/run.hpp"
#include "folium/model/pages.hpp"

namespace folium_engine::js {
namespace {

using folium_forms::FieldKind;
using namespace folium_forms::scripting;

// A value outside the enumerators falls through to 0, the number Text has. The numbers don't
// follow the order of the cases: PushButton is 5, while Combo and List are 3 and 4.
std::uint8_t kind_number(FieldKind kind) {
  switch (kind) {
    case FieldKind::Text: return 0;
    case FieldKind::CheckBox: return 1;
    case FieldKind::Radio: return 2;
    case FieldKind::PushButton: return 5;
    case FieldKind::Combo: return 3;
    case FieldKind::List: return 4;
    case FieldKind::Signature: return 6;
  }
  return 0;
}

// Lower-cases through ICU in the root locale, so the result doesn't depend on the machine's
// language: under Turkish rules the "I" of "TITLE" would become a dotless i.
std::string lower(std::string_view utf8) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(),
                                                                       static_cast<std::int32_t>(utf8.size())));
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

// The display of a widget's annotation flags: Hidden wins over NoView, Print makes it
// visible, else it is shown but not printed. Anything but a whole number counts as Print.
std::uint32_t display_of(const folium_cos::document::Document& document, const folium_forms::Widget& widget) {
  // 4 is the Print bit alone, so a widget with no dictionary, no F or a non-integer F ends as
  // display 0.
  std::int64_t flags = 4;
  const auto object = document.get(widget.object.num);
  const folium_cos::object::Dict* dict = object->as_dict();
  if (!dict)
    if (const auto* stream = object->as_stream()) dict = &stream->dict;
  if (dict)
    if (const auto* f = dict->get("F"))
      if (auto n = f->as_int()) flags = *n;
  // The order of the tests decides when several bits are set: 36 (32 + 4) gives 3 and 6 (2 + 4)
  // gives 1, while 0 matches none and gives 2.
  const auto bits = static_cast<std::uint8_t>(flags & 0xff);
  if (bits & 2) return 1;
  if (bits & 32) return 3;
  if (bits & 4) return 0;
  return 2;
}

}  // namespace

// Gives the trailer's Info entries as pairs with lower-cased keys, so "Title" comes out as
// "title". Values are resolved first, and those that aren't strings are left out. A missing Info,
// or one that isn't a dictionary, gives an empty list.
std::vector<std::pair<std::string, std::string>> info(const folium_cos::document::Document& document) {
  std::vector<std::pair<std::string, std::string>> out;
  const auto* entry = document.trailer.get("Info");
  if (!entry) return out;
  const auto resolved = document.resolve(*entry);
  const folium_cos::object::Dict* dict = resolved->as_dict();
  if (!dict)
    if (const auto* stream = resolved->as_stream()) dict = &stream->dict;
  if (!dict) return out;
  for (const auto& [key, value] : *dict) {
    const auto v = document.resolve(value);
    if (const auto* text = v->as_string()) out.emplace_back(lower(key), text->to_text());
  }
  return out;
}

// Builds what a script sees of one field. Only the first widget decides the display, and a field
// without widgets counts as 0.
folium_js::FieldState field_state(const folium_cos::document::Document& document,
                                  const folium_forms::Field& field) {
  folium_js::FieldState state;
  state.char_limit = field.max_len;
  state.name = field.name;
  state.values = field.value;
  state.defaults = field.default_value;
  state.kind = kind_number(field.kind);
  state.readonly = (field.flags & folium_forms::FF_READ_ONLY) != 0;
  state.required = (field.flags & folium_forms::FF_REQUIRED) != 0;
  // These kinds offer their widgets' on states, each as both halves of the pair; a widget without
  // one adds nothing.
  if (field.kind == FieldKind::CheckBox || field.kind == FieldKind::Radio) {
    for (const auto& widget : field.widgets)
      if (widget.on_state) state.options.emplace_back(*widget.on_state, *widget.on_state);
  } else {
    state.options = field.options;
  }
  state.display = field.widgets.empty() ? 0 : display_of(document, field.widgets.front());
  return state;
}

// Lays the changed states over the earlier ones by name. The result keeps the length and order of
// `before`, and a changed state whose name isn't there is dropped.
std::vector<folium_js::FieldState> states_after(const std::vector<folium_js::FieldState>& before,
                                                const std::vector<folium_js::FieldState>& changed) {
  std::vector<folium_js::FieldState> after;
  after.reserve(before.size());
  for (const auto& state : before) {
    const auto found = std::find_if(changed.begin(), changed.end(),
                                    [&](const folium_js::FieldState& s) { return s.name == state.name; });
    after.push_back(found != changed.end() ? *found : state);
  }
  return after;
}

// Reduces two sets of states to what differs in value, display, read-only or required. A member is
// set only if it changed: a field that keeps its value but turns read-only yields a change with
// `read_only` alone. Fields equal in all four, or unknown to `before`, yield nothing.
std::vector<FieldChange> changes(const std::vector<folium_js::FieldState>& before,
                                 const std::vector<folium_js::FieldState>& after) {
  std::vector<FieldChange> out;
  for (const auto& a : after) {
    const auto b = std::find_if(before.begin(), before.end(),
                                [&](const folium_js::FieldState& s) { return s.name == a.name; });
    if (b == before.end()) continue;
    FieldChange change;
    change.name = a.name;
    if (a.values != b->values) change.value = a.values;
    if (a.display != b->display) change.display = a.display;
    if (a.readonly != b->readonly) change.read_only = a.readonly;
    if (a.required != b->required) change.required = a.required;
    if (change.value || change.display || change.read_only || change.required)
      out.push_back(std::move(change));
  }
  return out;
}

// The page count, info and scripts are read once from the runner's own clone, so `document` has to
// be initialised before the body runs.
JsRunner::JsRunner(const folium_cos::document::Document& doc, std::string file_name)
    : document(doc.clone()) {
  info.file_name = std::move(file_name);
  info.page_count = folium_model::page_list(document)->size();
  // The qualifier is needed: inside the constructor a plain `info` is the member, which hides the
  // function.
  info.info = js::info(document);
  info.page = 0;
  scripts = folium_forms::scripting::document_scripts(document);
}

// Runs one script and returns its outcome as a value plus field changes; nothing is written to the
// document here. Messages, console lines, requests and errors gather in `output` across runs.
ScriptResult JsRunner::run(folium_forms::scripting::FieldEvent event, const std::string& source,
                           const folium_forms::Field& target, const std::string& value,
                           const std::vector<folium_forms::Field>& fields) {
  // Returned when the script doesn't run or fails: the value passed in, no changes, and accepted,
  // so a broken script doesn't block the entry.
  const ScriptResult unchanged{value, {}, std::nullopt, true};
  if (over_budget) return unchanged;
  // The first run past the budget notes it once; the flag then turns later ones away silently.
  if (spent >= budget) {
    over_budget = true;
    output.errors.emplace_back(BUDGET_NOTE);
    return unchanged;
  }
  std::vector<folium_js::FieldState> before;
  before.reserve(fields.size());
  for (const auto& field : fields) before.push_back(field_state(document, field));
  const auto event_record = folium_js::Event::field(
      std::string(folium_forms::scripting::event_name(event)), target.name, value);
  // The loop limit is a time budget of one microsecond per iteration: the last script of
  // the runner gets no more than what is left of the runner's budget.
  const auto left = std::chrono::duration_cast<std::chrono::microseconds>(budget - spent).count();
  // With 2.5 ms left the limit is 2500 iterations, unless LOOP_LIMIT is lower. Less than a
  // microsecond left truncates to 0, which is raised to 1.
  const std::uint64_t loop_limit =
      std::min<std::uint64_t>(LOOP_LIMIT, static_cast<std::uint64_t>(std::max<std::int64_t>(left, 1)));
  const auto started = std::chrono::steady_clock::now();
  auto outcome = folium_js::run(source, event_record, info, before, scripts, loop_limit, RECURSION_LIMIT);
  // Counted before the error check, so failing scripts use up the budget too.
  spent += std::chrono::steady_clock::now() - started;
  // Also before the error check, which keeps what a script said before it failed. The messages are
  // not moved, as the last one is read again below.
  output.append(JsOutput{lines_of(outcome.messages), lines_of(std::move(outcome.console)),
                         std::move(outcome.requests), {}});
  if (outcome.error) {
    output.errors.push_back(std::move(*outcome.error));
    return unchanged;
  }
  const auto after = states_after(before, outcome.fields);
  ScriptResult result;
  result.value = std::move(outcome.value);
  result.changes = changes(before, after);
  // Only a rejection carries a message, the last one the script gave.
  if (!outcome.rc && !outcome.messages.empty()) result.message = outcome.messages.back();
  result.accepted = outcome.rc;
  return result;
}

}  // namespace folium_engine::js
