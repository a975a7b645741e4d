// The narrow services over the application's own state: what a family asks of the
// documents, the notice, the jobs, the dialogs, the preferences and the workspace.

#include "app/app_services.hpp"

#include <utility>

#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/modes.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/canvas/quick_bar.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/updates/updates.hpp"

namespace folium_ui {

std::optional<folium_engine::DocId> AppServices::active() const {
  const auto tab = app_.active_document();
  if (!tab) return std::nullopt;
  return app_.tabs[*tab]->view.doc;
}

canvas::DocView* AppServices::view(folium_engine::DocId id) {
  for (canvas::DocView& view : TabViews(app_.tabs))
    if (view.doc == id) return &view;
  return nullptr;
}

const folium_engine::Document* AppServices::document(folium_engine::DocId id) const {
  return std::as_const(app_.session).get(id);
}

const folium_engine::Session& AppServices::session() const { return app_.session; }

bool AppServices::apply(folium_engine::Edit edit, Refusal refusal) {
  return app_.apply_edit(std::move(edit), refusal == Refusal::ReasonOnly
                                              ? FoliumApp::Refusal::ReasonOnly
                                              : FoliumApp::Refusal::Labelled);
}

bool AppServices::set_hide_comments(folium_engine::DocId id, bool hide) {
  return app_.session.set_hide_comments(id, hide);
}

void AppServices::open_created(std::string name, folium_cos::bytes::Buffer bytes,
                               i18n::Text message) {
  app_.opener->open_created(std::move(name), std::move(bytes), std::move(message));
}

bool AppServices::commit_typing() { return app_.commit_form_typing(); }

bool AppServices::may_copy(folium_engine::DocId id) { return app_.may_copy(id); }

void AppServices::notify(i18n::Text text) { app_.notify(std::move(text)); }

folium_engine::jobs::Jobs& AppServices::jobs() { return app_.jobs; }

std::function<void()> AppServices::waking() {
  // The waker as it is now: one made for a later window is not this job's.
  std::shared_ptr<updates::Waker> waker = app_.update_check.waker;
  if (!waker) return {};
  return [waker = std::move(waker)] { waker->wake(); };
}

void AppServices::open(Dialog::Kind kind) { app_.dialog = Dialog{kind}; }

void AppServices::show(Dialog dialog) { app_.dialog = dialog; }

void AppServices::close() { app_.dialog.reset(); }

bool AppServices::is_open(Dialog::Kind kind) const {
  return app_.dialog && app_.dialog->kind == kind;
}

bool AppServices::ask_and_read(const pickers::DialogRequest& request,
                               std::optional<folium_engine::DocId> target, std::uint64_t limit,
                               ReadThen then) {
  return app_.file_dialogs->ask_and_read(
      request, target, limit,
      [then = std::move(then)](FoliumApp&, std::string path,
                               std::expected<std::vector<std::uint8_t>, files::ReadFailure> bytes) {
        then(std::move(path), std::move(bytes));
      });
}

bool AppServices::ask_path(pickers::AskKind kind, const pickers::DialogRequest& request,
                           std::function<void(std::string path)> then) {
  return app_.file_dialogs->ask_one(
      kind, request, std::nullopt,
      [then = std::move(then)](FoliumApp&, std::string path) { then(std::move(path)); });
}

const Preferences& AppServices::preferences() const { return app_.prefs; }

void AppServices::show_panel(RightPanel panel) { app_.choose_right_panel(panel); }

void AppServices::select_tool(std::string_view group) { modes::select_tool(app_, group); }

void AppServices::arm(const canvas::QuickTool& tool) {
  canvas::choose_select(app_);
  app_.quick_tool = tool;
  app_.pointer.tool = PointerTool::Other;
}

const canvas::QuickTool* AppServices::armed() const {
  return app_.pointer.tool == PointerTool::Other ? &app_.quick_tool : nullptr;
}

void AppServices::choose_select() { canvas::choose_select(app_); }

std::uint32_t AppServices::max_texture_side() const { return app_.max_texture_side; }

}  // namespace folium_ui
