// Script runs from the window: the console and push buttons start runs of their own, and
// every run's output (theirs and the runs the session makes when a document opens, an
// edit recalculates or a file reloads) is carried out here. A document's own scripts may
// move pages, show alerts and ask to open addresses (which the user confirms first), but
// only a run the user started may print or save: a script that runs on opening or on
// every keystroke must not be able to raise those dialogs again and again.

#include <algorithm>
#include <string>
#include <type_traits>
#include <variant>

#include "look/ascii_text.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/link_request.hpp"
#include "folium/ui/scripts/script_console.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/i18n/describe.hpp"

namespace folium_ui {

namespace {

std::string console_error_line(std::string_view error) {
  return i18n::fmt(i18n::t("Error: {e}"), {{"e", std::string(error)}});
}

// A run's error as a line of the output: the program's own note said in the user's
// language, the engine's words as they are.
folium_engine::js::Line error_line(folium_js::Outcome& outcome) {
  if (outcome.error_note) return folium_engine::js::Line::note(std::move(*outcome.error_note));
  return folium_engine::js::Line(std::move(*outcome.error));
}

}  // namespace

void js_ui::JsConsole::add(std::string line) {
  output.push_back(std::move(line));
  if (output.size() > kMaxLines)
    output.erase(output.begin(), output.begin() + static_cast<std::ptrdiff_t>(output.size() - kMaxLines));
}

void ScriptConsole::run_console() {
  const auto id = documents_.active();
  if (!id) return;
  const std::string shown(ascii::trim(console.input));
  if (shown.empty()) return;
  console.add("> " + shown);
  auto ran = documents_.run_script(*id, console.input, std::nullopt);
  if (!ran) {
    console.add(console_error_line(i18n::describe(ran.error())));
    return;
  }
  if (const auto* doc = documents_.document(*id); doc != nullptr) {
    if (canvas::DocView* view = documents_.view(*id)) view->document_changed(doc->info);
  }
  folium_js::Outcome& outcome = *ran;
  handle(*id,
         folium_engine::js::JsOutput{folium_engine::js::lines_of(std::move(outcome.messages)),
                                     folium_engine::js::lines_of(std::move(outcome.console)),
                                     std::move(outcome.requests), {}},
         js_ui::RunBy::User);
  if (outcome.error)
    console.add(console_error_line(i18n::describe(error_line(outcome))));
  else if (outcome.result)
    console.add(*outcome.result);
}

void ScriptConsole::run_button(folium_engine::DocId doc, const std::string& field,
                               const std::string& script) {
  if (!documents_.commit_typing()) return;
  auto ran = documents_.run_script(doc, script, field);
  if (!ran) {
    notices_.notify("{name}: {e}", {{"name", field}, {"e", i18n::describe(ran.error())}});
    return;
  }
  if (const auto* d = documents_.document(doc); d != nullptr) {
    if (canvas::DocView* view = documents_.view(doc)) view->document_changed(d->info);
  }
  folium_js::Outcome& outcome = *ran;
  folium_engine::js::JsOutput output{folium_engine::js::lines_of(std::move(outcome.messages)),
                                     folium_engine::js::lines_of(std::move(outcome.console)),
                                     std::move(outcome.requests), {}};
  if (outcome.error) output.errors.push_back(error_line(outcome));
  handle(doc, std::move(output), js_ui::RunBy::User);
}

void ScriptConsole::handle(folium_engine::DocId doc, folium_engine::js::JsOutput output,
                          js_ui::RunBy by) {
  canvas::DocView* view = documents_.view(doc);
  // 1. Scripts turned off after one ran too long: told once per tab.
  if (view != nullptr) {
    const folium_engine::Document* d = documents_.document(doc);
    if (d != nullptr && d->scripts_off && !tabs_[doc].off_noticed) {
      tabs_[doc].off_noticed = true;
      notices_.notify(
          "This form's scripts are turned off because one ran too long. Reopen the document to "
          "run them again.");
    }
  }
  // 2 and 3. Console lines, then the errors.
  for (const auto& line : output.console) console.add(i18n::describe(line));
  for (const auto& error : output.errors) console.add(console_error_line(i18n::describe(error)));
  // 4. The requests in order.
  const bool by_user = by == js_ui::RunBy::User;
  // Printing and saving run only from a click; otherwise the console says why not.
  auto only_by_user = [&](std::string_view command, std::string_view refusal) {
    if (by_user)
      workspace_.run_command(command);
    else
      console.add(console_error_line(refusal));
  };
  for (const auto& request : output.requests) {
    std::visit(
        [&](const auto& r) {
          using R = std::decay_t<decltype(r)>;
          namespace rq = folium_js::request;
          if constexpr (std::is_same_v<R, rq::Print>) {
            only_by_user("print.dialog",
                         i18n::t("a script may only print when a button is clicked; ignored"));
          } else if constexpr (std::is_same_v<R, rq::Save>) {
            only_by_user("file.save_as",
                         i18n::t("a script may only save when a button is clicked; ignored"));
          } else if constexpr (std::is_same_v<R, rq::Page>) {
            if (view != nullptr) view->go_to_page(r.page);
          } else if constexpr (std::is_same_v<R, rq::LaunchUrl>) {
            dialogs_.ask_open_url(r.url, LinkSource::Script);
          } else if constexpr (std::is_same_v<R, rq::Submit>) {
            // Nothing is sent anywhere: the user is told to save instead.
            notices_.notify(
                "The form asks to be submitted to {u}; Folium doesn't send form "
                "data. Save the document to keep your entries.",
                {{"u", r.url}});
          }
          // Form resets are applied by the session; focus and beep ask for nothing here.
        },
        request);
  }
  // 5. The last alert is the notification: a script's alert is the document's own words, a
  // note of the program's own is said in the user's language.
  if (!output.messages.empty()) {
    const folium_engine::js::Line& last = output.messages.back();
    notices_.notify(last.note() ? i18n::Text::of(last) : i18n::Text::quoting(last.text()));
  }
}

}  // namespace folium_ui
