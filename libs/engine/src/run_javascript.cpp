// Scripts the user starts: a console line or a push button's script. The script runs
// over a copy of the document; what it changed and the form resets it asked for are then
// applied as one undoable edit. On an XFA form a button with a click script runs as that
// form event instead.

#include "folium/engine/run_javascript.hpp"

#include <algorithm>

#include "folium/engine/edit.hpp"
#include "folium/engine/js_runner.hpp"
#include "folium/engine/session.hpp"
#include "folium/js/run.hpp"
#include "folium/xfa/xfa.hpp"

namespace folium_engine {
namespace {

constexpr const char* RUN_LABEL = "Run JavaScript";

// The full names of `fields` that are an entry of `names` or lie below one ("a" selects
// "a" and "a.b", not "ab"), in field order.
std::vector<std::string> selected(const std::vector<folium_forms::Field>& fields,
                                  const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const auto& field : fields) {
    const bool hit = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
      return field.name == name ||
             (field.name.size() > name.size() && field.name.starts_with(name) &&
              field.name[name.size()] == '.');
    });
    if (hit) out.push_back(field.name);
  }
  return out;
}

}  // namespace

js::JsOutput take_js_output(Session& session, DocId id) {
  Document* doc = session.get_mut(id);
  if (!doc) return {};
  return std::exchange(doc->script_output, {});
}

std::expected<folium_js::Outcome, EditError> run_javascript(
    Session& session, DocId id, const std::string& source,
    const std::optional<std::string>& field) {
  // 1 to 3. The switch, the document and its editor.
  if (session.javascript_off)
    return std::unexpected(
        EditError(EditError::Message{Reason::of(ReasonKind::JavaScriptOff)}));
  Document* doc = session.get_mut(id);
  if (!doc) return std::unexpected(EditError::no_such_document());
  // The script sees the whole document: its page reads are waited for.
  session.await_reads(*doc);
  auto snapshot = session.snapshot(id);
  if (!snapshot) return std::unexpected(std::move(snapshot.error()));
  if (!snapshot->store) return std::unexpected(EditError::cannot_edit(snapshot->edit_error));
  // 4. Everything below reads the snapshot's copy.
  const Store& copy = *snapshot->store;
  // 5. A button of an XFA form whose node has a click script runs that script.
  if (field && doc->template_) {
    if (auto path = folium_xfa::script::click_script(copy, *doc->template_, *field)) {
      if (auto applied = session.apply(id, Edit::RunFormScript{*path, "click"}); !applied)
        return std::unexpected(applied.error());
      js::JsOutput gathered = take_js_output(session, id);
      folium_js::Outcome outcome;
      outcome.messages = js::texts_of(std::move(gathered.messages));
      outcome.console = js::texts_of(std::move(gathered.console));
      outcome.requests = std::move(gathered.requests);
      if (!gathered.errors.empty()) {
        const js::Line& first = gathered.errors.front();
        outcome.error = first.text();
        if (first.note() != nullptr) outcome.error_note = *first.note();
      }
      return outcome;
    }
  }
  // 6. The AcroForm path.
  const js::JsRunner runner(copy, snapshot->name);
  const auto fields = folium_forms::fields_with_adopted(copy).list;
  std::vector<folium_js::FieldState> before;
  before.reserve(fields.size());
  for (const auto& f : fields) before.push_back(js::field_state(copy, f));
  folium_js::Event event = folium_js::Event::doc("Console");
  if (field) {
    event = folium_js::Event::field("Mouse Up", *field, "");
    event.will_commit = false;
  }
  folium_js::Outcome outcome = folium_js::run(source, event, runner.info, before, runner.scripts,
                                              js::LOOP_LIMIT, js::RECURSION_LIMIT);
  const auto changes = js::changes(before, js::states_after(before, outcome.fields));
  std::vector<std::vector<std::string>> resets;
  std::erase_if(outcome.requests, [&](folium_js::Request& request) {
    auto* reset = std::get_if<folium_js::request::Reset>(&request);
    if (!reset) return false;
    resets.push_back(std::move(reset->names));
    return true;
  });
  std::vector<Edit> edits;
  if (!changes.empty()) edits.emplace_back(Edit::RunScript{changes});
  for (const auto& names : resets) {
    if (names.empty())
      edits.emplace_back(Edit::ResetForm{std::nullopt});
    else
      edits.emplace_back(Edit::ResetForm{selected(fields, names)});
  }
  if (!edits.empty())
    if (auto applied = session.apply(id, Edit::Batch{RUN_LABEL, std::move(edits)}); !applied)
      return std::unexpected(applied.error());
  return outcome;
}

}  // namespace folium_engine
