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

#include "ascii_text.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/document_links.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/scripts/script_console.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/i18n/describe.hpp"

namespace folium_ui {

namespace {

std::string console_error_line(std::string_view error) {
  return i18n::fmt(i18n::t("Error: {e}"), {{"e", std::string(error)}});
}

std::optional<std::size_t> tab_showing(const std::vector<std::unique_ptr<Tab>>& tabs,
                                      folium_engine::DocId id) {
  for (std::size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i]->view.doc == id) return i;
  return std::nullopt;
}

}  // namespace

void js_ui::JsConsole::add(std::string line) {
  output.push_back(std::move(line));
  if (output.size() > kMaxLines)
    output.erase(output.begin(), output.begin() + static_cast<std::ptrdiff_t>(output.size() - kMaxLines));
}

void FoliumApp::open_print() { run_command("print.dialog"); }

void FoliumApp::detect_fields() {
  const auto tab = active_document();
  if (!tab) return;
  const folium_engine::DocId id = tabs[*tab]->view.doc;
  auto names = session.auto_detect_fields(id, {});
  if (!names) {
    notify_error(std::move(names.error()));
    return;
  }
  if (names->empty()) {
    notify("No form fields were detected");
    return;
  }
  if (const auto* doc = session.get(id); doc != nullptr) tabs[*tab]->view.document_changed(doc->info);
  notification = i18n::fmt(i18n::trn(i18n::current(), names->size(), "Detected {n} form field",
                                     "Detected {n} form fields"),
                           {{"n", std::to_string(names->size())}});
  notification_shown_at = 0;
}

void ScriptConsole::run_console() {
  const auto tab = app.active_document();
  if (!tab) return;
  const std::string shown(ascii::trim(console.input));
  if (shown.empty()) return;
  console.add("> " + shown);
  const folium_engine::DocId id = app.tabs[*tab]->view.doc;
  auto ran = app.session.run_javascript(id, console.input, std::nullopt);
  if (!ran) {
    console.add(console_error_line(i18n::describe(ran.error())));
    return;
  }
  if (const auto* doc = app.session.get(id); doc != nullptr) {
    if (const auto at = tab_showing(app.tabs, id)) app.tabs[*at]->view.document_changed(doc->info);
  }
  folium_js::Outcome& outcome = *ran;
  handle(id,
            folium_engine::js::JsOutput{std::move(outcome.messages), std::move(outcome.console),
                                        std::move(outcome.requests), {}},
            js_ui::RunBy::User);
  if (outcome.error)
    console.add(console_error_line(*outcome.error));
  else if (outcome.result)
    console.add(*outcome.result);
}

void ScriptConsole::run_button(folium_engine::DocId doc, const std::string& field,
                                  const std::string& script) {
  if (!app.commit_form_typing()) return;
  auto ran = app.session.run_javascript(doc, script, field);
  if (!ran) {
    app.notify("{name}: {e}", {{"name", field}, {"e", i18n::describe(ran.error())}});
    return;
  }
  if (const auto* d = app.session.get(doc); d != nullptr) {
    if (const auto at = tab_showing(app.tabs, doc)) app.tabs[*at]->view.document_changed(d->info);
  }
  folium_js::Outcome& outcome = *ran;
  folium_engine::js::JsOutput output{std::move(outcome.messages), std::move(outcome.console),
                                     std::move(outcome.requests), {}};
  if (outcome.error) output.errors.push_back(std::move(*outcome.error));
  handle(doc, std::move(output), js_ui::RunBy::User);
}

void ScriptConsole::handle(folium_engine::DocId doc, folium_engine::js::JsOutput output,
                          js_ui::RunBy by) {
  const auto tab = tab_showing(app.tabs, doc);
  // 1. Scripts turned off after one ran too long: told once per tab.
  if (tab) {
    const folium_engine::Document* d = app.session.get(doc);
    if (d != nullptr && d->scripts_off && !app.tabs[*tab]->view.scripts_off_noticed) {
      app.tabs[*tab]->view.scripts_off_noticed = true;
      app.notify(
          "This form's scripts are turned off because one ran too long. Reopen the document to "
          "run them again.");
    }
  }
  // 2 and 3. Console lines, then the errors.
  for (auto& line : output.console) console.add(std::move(line));
  for (const auto& error : output.errors) console.add(console_error_line(error));
  // 4. The requests in order.
  const bool by_user = by == js_ui::RunBy::User;
  for (const auto& request : output.requests) {
    std::visit(
        [&](const auto& r) {
          using R = std::decay_t<decltype(r)>;
          namespace rq = folium_js::request;
          if constexpr (std::is_same_v<R, rq::Print>) {
            if (by_user)
              app.open_print();
            else
              console.add(console_error_line(
                  i18n::t("a script may only print when a button is clicked; ignored")));
          } else if constexpr (std::is_same_v<R, rq::Save>) {
            if (by_user)
              app.run_command("file.save_as");
            else
              console.add(console_error_line(
                  i18n::t("a script may only save when a button is clicked; ignored")));
          } else if constexpr (std::is_same_v<R, rq::Page>) {
            if (tab) app.tabs[*tab]->view.go_to_page(r.page);
          } else if constexpr (std::is_same_v<R, rq::LaunchUrl>) {
            document_links::request_document_url(app, r.url, LinkSource::Script);
          } else if constexpr (std::is_same_v<R, rq::Submit>) {
            // Nothing is sent anywhere: the user is told to save instead.
            app.notify(
                "The form asks to be submitted to {u}; Folium doesn't send form "
                "data. Save the document to keep your entries.",
                {{"u", r.url}});
          }
          // Form resets are applied by the session; focus and beep ask for nothing here.
        },
        request);
  }
  // 5. The last alert is the notification.
  // A script's alert is the document's own words.
  if (!output.messages.empty()) app.notify(i18n::Text::quoting(output.messages.back()));
}

}  // namespace folium_ui
