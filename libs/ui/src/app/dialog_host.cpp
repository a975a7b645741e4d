// The dialog host: the order of the prompts and the open dialog, the stack of their
// modal layers, the Properties preparation, the closing rule and the services' defaults.

#include <chrono>
#include <utility>

#include "app/dialog_host.hpp"
#include "dialogs/parts.hpp"
#include "folium/engine/edit.hpp"
#include "folium/ui/compare/family.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/passwords.hpp"
#include "folium/ui/documents/closing_flow.hpp"
#include "folium/ui/pages/page_operations.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/updates/updates.hpp"
#include "folium/ui/comments/custom_stamps.hpp"
#include "folium/ui/a11y/checker.hpp"
#include "folium/ui/a11y/standards_ui.hpp"
#include "folium/ui/actions/action_wizard.hpp"
#include "folium/ui/comments/comment_props.hpp"
#include "folium/ui/comments/comment_summary.hpp"
#include "folium/ui/export/family.hpp"
#include "folium/ui/optimize/optimize_ui.hpp"
#include "folium/ui/fill_sign/family.hpp"
#include "folium/ui/forms/family.hpp"
#include "folium/ui/ocr/recognition.hpp"
#include "folium/ui/redaction/family.hpp"
#include "folium/ui/scripts/script_console.hpp"
#include "folium/ui/sign/family.hpp"
#include "folium/ui/forms/field_drafts.hpp"
#include "folium/ui/documents/recovery_service.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/pages/page_boxes.hpp"
#include "folium/ui/pages/page_dialogs.hpp"
#include "folium/ui/content/marks.hpp"
#include "folium/ui/look/modal.hpp"
#include "folium/ui/dialogs/preferences.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/panels/docking.hpp"
#include "folium/ui/shared/dialog_registry.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/app/signing.hpp"
#include "folium/ui/sign/panel.hpp"
#include "folium/ui/dialogs/properties.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/print/family.hpp"
#include "folium/ui/sign/sign_ui.hpp"
#include "look/gui_names.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/chrome/family.hpp"
#include "folium/ui/documents/family.hpp"
#include "folium/ui/comments/prefs.hpp"
#include "folium/ui/canvas/document_area.hpp"

namespace folium_ui::dialogs {

Services& services(FoliumApp& app) {
  Services& s = app.dialog_host.services;
  if (!app.dialog_host.draft_changes) {
    app.dialog_host.draft_changes = [&app] { return draft_changes(app); };
  }
  if (!s.has_unsaved_work) {
    s.has_unsaved_work = [&app](std::size_t tab) { return app.has_unsaved_work(tab); };
  }
  if (!s.submit_unlock)
    s.submit_unlock = [&app](auto pw) { document_files_of(app).passwords().submit_unlock(std::move(pw)); };
  if (!s.apply_edit) {
    s.apply_edit = [&app](folium_engine::Edit edit) {
      return app.apply_edit(std::move(edit), FoliumApp::Refusal::ReasonOnly);
    };
  }
  if (!s.print_now) {
    s.print_now = [&app] { return printing_of(app).print_now(); };
  }
  if (!s.resolve_close) {
    // The prompt's answer is the closing flow's choice under the same numbers.
    static_assert(static_cast<int>(SaveChoice::DontSave) ==
                      static_cast<int>(closing::CloseChoice::DontSave) &&
                  static_cast<int>(SaveChoice::Save) == static_cast<int>(closing::CloseChoice::Save) &&
                  static_cast<int>(SaveChoice::Cancel) ==
                      static_cast<int>(closing::CloseChoice::Cancel));
    s.resolve_close = [&app](Context& ctx, SaveChoice choice) {
      closing_of(app).resolve_close(ctx, static_cast<closing::CloseChoice>(choice));
    };
  }
  if (!s.recover) s.recover = [&app](const std::vector<std::string>& keys) { document_files_of(app).recovery().recover(keys); };
  if (!s.discard_recovered) {
    s.discard_recovered = [&app](const std::vector<std::string>& keys) {
      document_files_of(app).recovery().discard(keys);
    };
  }
  if (!s.revert_active) s.revert_active = [&app] { closing_of(app).revert_active(); };
  if (!s.extract_selection) s.extract_selection = [&app] { pages_of(app).extract_selection(); };
  if (!s.replace_pages) s.replace_pages = [&app] { (void)pages_of(app).replace_with_draft(); };
  if (!s.rotate_pages) s.rotate_pages = [&app] { pages_of(app).rotate_with_draft(); };
  if (!s.split_active)
    s.split_active = [&app](const SplitPlan& plan) { pages_of(app).split_active(plan); };
  if (!s.apply_alt_text) s.apply_alt_text = [&app] { accessibility_of(app).apply_alt_text(); };
  if (!s.run_accessibility_check)
    s.run_accessibility_check = [&app] { accessibility_of(app).run_accessibility_check(); };
  if (!s.refresh_fonts) {
    s.refresh_fonts = [&app](folium_engine::DocId id) { (void)app.session.refresh_fonts(id); };
  }
  if (!s.recovery_copies) {
    s.recovery_copies = [&app] {
      std::vector<dialogs::RecoveryRow> rows;
      for (const recovery::RecoveryMeta& meta : document_files_of(app).recovery().metas)
        rows.push_back({meta.key, meta.name, meta.saved_at, meta.encrypted});
      return rows;
    };
  }
  if (!s.create_from_images) {
    s.create_from_images = [&app](std::vector<create_ui::ImageFile> files,
                                  std::optional<double> dpi) {
      opener_of(app).create_from_images_with_resolution(std::move(files), dpi);
    };
  }
  if (!s.open_revision) s.open_revision = [&app](std::uint32_t n) { sign_ui::open_revision(app, n); };
  if (!s.execute) s.execute = [&app](std::string_view id) { return app.execute(id); };
  if (!s.open_url) {
    s.open_url = [&app](const std::string& url) {
      if (app.shell.open_url) app.shell.open_url(url);
    };
  }
  if (!s.dialog_changed) {
    // The fields' shared draft goes with its dialog, also when another one took its place.
    s.dialog_changed = [&app](const std::optional<Dialog>& now) {
      if (!now || now->kind != DialogId{"BulkFieldProps"}) forms_of(app).drafts().shared.reset();
    };
  }
  return s;
}

namespace {

void prepare_properties(FoliumApp& app);

// The host over the application's own state, for this frame.
Host host_of(FoliumApp& app) {
  Host host{services_of(app), services(app), app.dialog, app.dialog_host.drafts, {}, {}, {}};
  host.now = [&app] { return app.dialog_host.now ? app.dialog_host.now() : 0; };
  host.draft_changes = [&app] {
    return app.dialog_host.draft_changes ? app.dialog_host.draft_changes()
                                         : std::vector<folium_engine::Edit>{};
  };
  host.bound = &app.dialog_host.bindings;
  return host;
}

}  // namespace

DraftStore& draft_store(FoliumApp& app) { return app.dialog_host.drafts; }
const DraftStore& draft_store(const FoliumApp& app) { return app.dialog_host.drafts; }

void apply_outcome(FoliumApp& app, DialogOutcome& outcome, std::optional<Dialog> at_start) {
  Host host = host_of(app);
  apply_outcome(host, outcome, std::move(at_start));
}

void open_page_boxes(FoliumApp& app) {
  if (auto* kept = draft<pageboxes::BoxesDialog>(app, "PageBoxes"))
    kept->draft.cached_box = pageboxes::kNothingRead;
  app.dialog = Dialog{"PageBoxes"};
}

namespace {

// Preferences over the application's own settings.
float draw_preferences(Ui& ui, FoliumApp& app, DialogOutcome& outcome) {
  js_ui::PreferenceBindings settings{.prefs = app.prefs,
                                     .view_defaults = document_area_of(app).view_defaults(),
                                     .author = comment_prefs_of(app).author,
                                     .dark = app.dark,
                                     .interface_zoom = chrome_of(app).state().interface_zoom,
                                     .reading_colors = document_area_of(app).reading_colors(),
                                     .session = app.session,
                                     .notices = services_of(app).notices};
  settings.reading_colors_changed = [&app] {
    // Every open tab in tab order; a tab whose colours changed draws its pages again.
    for (auto& view : views_of(app.tabs))
      if (app.session.set_reading_colors(view.doc, document_area_of(app).reading_colors())) view.invalidate_content();
  };
  settings.tools_on_right = [&app] { return dock_of(app).state().workspace.tools_on_right(); };
  settings.set_tools_on_right = [&app](bool right) -> std::expected<void, i18n::Text> {
    auto moved = dock_of(app).state().workspace.set_tools_on_right(right);
    if (!moved) return std::unexpected(i18n::Text::of(moved.error()));
    return {};
  };
  settings.run = [&app](std::string_view id) { (void)app.execute(id); };
  settings.date_text = [&app](std::optional<std::string_view> pattern) {
    return app.date_text(pattern);
  };
  return draw_preferences(ui, settings, outcome);
}

}  // namespace

void bind_dialogs(FoliumApp& app) {
  DialogBindings& bindings = app.dialog_host.bindings;
  bindings.bind("Preferences", {.body = [&app](Ui& ui, DialogOutcome& outcome) {
                  return draw_preferences(ui, app, outcome);
                }});
  comment_props_of(app).bind_dialogs(bindings);
  comment_summary_of(app).bind_dialogs(bindings);
  custom_stamps_of(app).bind_dialogs(bindings);
  script_console_of(app).bind_dialogs(bindings);
  action_wizard_of(app).bind_dialogs(bindings);
  printing_of(app).bind_dialogs(bindings);
  redaction_of(app).bind_dialogs(bindings);
  export_of(app).bind_dialogs(bindings);
  fill_sign_of(app).bind_dialogs(bindings);
  text_recognition_of(app).bind_dialogs(bindings);
  comparing_of(app).bind_dialogs(bindings);
  standards_of(app).bind_dialogs(bindings);
  accessibility_of(app).bind_dialogs(bindings);
  signing_of(app).bind_dialogs(bindings);
  forms_of(app).bind_dialogs(bindings);
  optimize_runs_of(app).bind_dialogs(bindings);
}

}  // namespace folium_ui::dialogs

namespace folium_ui::marks_ui {

void browse(FoliumApp& app, MarksKind kind) {
  dialogs::Host host = dialogs::host_of(app);
  browse(host, kind);
}

}  // namespace folium_ui::marks_ui

namespace folium_ui::dialogs {

std::vector<folium_engine::Edit> draft_changes(const FoliumApp& app) {
  // Reading the drafts and the documents changes nothing of the application.
  const Host host = host_of(const_cast<FoliumApp&>(app));
  return draft_changes(host);
}

namespace {

std::optional<std::size_t> close_target(FoliumApp& app) {
  if (!closing_of(app).pending_close) return std::nullopt;
  const Services& s = services(app);
  std::optional<std::size_t> tab;
  if (closing_of(app).pending_close->kind == CloseRequest::Kind::Tab) {
    for (std::size_t i = 0; i < app.tabs.size(); ++i) {
      if (app.tabs[i]->view.doc == closing_of(app).pending_close->doc) {
        tab = i;
        break;
      }
    }
  } else {
    for (std::size_t i = 0; i < app.tabs.size(); ++i) {
      if (s.has_unsaved_work(i)) {
        tab = i;
        break;
      }
    }
  }
  if (tab && app.session.get(app.tabs[*tab]->view.doc) == nullptr) tab.reset();
  return tab;
}

}  // namespace

std::vector<std::string_view> pending_layers(const FoliumApp& app) {
  auto& mutable_app = const_cast<FoliumApp&>(app);
  std::vector<std::string_view> layers;
  if (document_files_of(app).passwords().password_prompt) layers.push_back("password");
  if (closing_of(app).pending_close && close_target(mutable_app)) layers.push_back("save_prompt");
  if (app.dialog_host.link_request) layers.push_back("link_prompt");
  if (app.dialog_host.certified_change) layers.push_back("certified_change");
  if (update_check_of(app).show_updates) layers.push_back("updates");
  if (app.dialog) layers.push_back("dialog");
  if (signing_state_of(app).signatures.trust_asked) layers.push_back("trust_prompt");
  if (sign_ui::token_password_asked(app)) layers.push_back("token_password");
  if (document_files_of(app).passwords().unlock_prompt) layers.push_back("unlock");
  return layers;
}

void dialogs(FoliumApp& app, Context& ctx) {
  HostState& host = app.dialog_host;
  Services& s = services(app);
  widgets::declare_modals(ctx, pending_layers(app));

  // 1. The open password.
  if (document_files_of(app).passwords().password_prompt) {
    PasswordPrompt& prompt = *document_files_of(app).passwords().password_prompt;
    const std::string message =
        i18n::fmt(i18n::t("\u201c{name}\u201d is protected. Enter a password to open it."),
                  {{"name", prompt.name}});
    switch (password_modal(ctx, "password", i18n::t("Password required"), message, i18n::t("Open"),
                           prompt.password, prompt.error)) {
      case PromptAction::Submit: {
        std::string typed = prompt.password;
        wipe(prompt.password);
        document_files_of(app).passwords().submit_password(std::move(typed));
        break;
      }
      case PromptAction::Cancel:
        wipe(prompt.password);
        document_files_of(app).passwords().submit_password(std::nullopt);
        break;
      case PromptAction::None:
        break;
    }
  }

  // 2. Saving before a close.
  if (closing_of(app).pending_close) {
    if (const auto tab = close_target(app)) {
      const auto* doc = app.session.get(app.tabs[*tab]->view.doc);
      if (auto choice = save_prompt(ctx, doc->name)) s.resolve_close(ctx, *choice);
    } else {
      s.resolve_close(ctx, SaveChoice::DontSave);
    }
  }

  // 3. A link the document wants to open.
  if (host.link_request) {
    if (auto open = link_prompt(ctx, *host.link_request)) {
      LinkRequest request = std::move(*host.link_request);
      host.link_request.reset();
      if (*open) {
        host.last_url = request.url;
        s.open_url(request.url);
      }
    }
  }

  // 3b. The first change of a certified document that its certification does not permit.
  if (host.certified_change) {
    if (auto go = certified_change_prompt(ctx, host.certified_change->level)) {
      CertifiedChange change = std::move(*host.certified_change);
      host.certified_change.reset();
      const auto tab = app.active_document();
      // Agreed: the change is made on the document it was asked of, if that is still the
      // one in front; the user is not asked again for this reading of the file.
      if (*go && tab && app.tabs[*tab]->view.doc == change.doc) {
        document_files_of(app).tab_notices()[change.doc].certified_change_confirmed = true;
        (void)app.apply_edit(std::move(change.edit), change.reason_only
                                                         ? FoliumApp::Refusal::ReasonOnly
                                                         : FoliumApp::Refusal::Labelled);
      }
    }
  }

  // 4. The update dialog draws and answers itself.
  {
    Ui root = ctx.root();
    updates::dialog(update_check_of(app), root);
  }

  // 5. The open dialog.
  if (app.dialog) {
    prepare_properties(app);
    Host open = host_of(app);
    draw_open(open, ctx);
  }
  // 6. Without a dialog the Properties draft goes.
  if (!app.dialog) drop_draft(app, "Properties");
  // 7. Whether a certificate is to be trusted, above the dialog that asked.
  sign_ui::trust_prompt(app, ctx);
  // 8. The password of the token that holds a signing key, while the signing job waits.
  sign_ui::token_password_prompt(app, ctx);
  // What was typed into the digital ID dialog, its passwords above all, goes with it.
  if (!app.dialog || app.dialog->kind != DialogId{"Sign"}) sign_ui::drop_draft(app);
}

void show(FoliumApp& app, Context& ctx) {
  // The prompts' icons come from the icon set, whose decoder is installed on first use.
  struct IconsInstalled {
    bool done = false;
  };
  auto& icons_installed = ctx.memory<IconsInstalled>(0x6469'616c'6f67'6963ULL);
  if (!icons_installed.done) {
    icons::install_decoder(ctx);
    icons_installed.done = true;
  }
  if (!app.dialog_host.now) {
    app.dialog_host.now = [] {
      return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                           std::chrono::system_clock::now().time_since_epoch())
                                           .count());
    };
  }
  dialogs(app, ctx);
  // The frame's keyboard stage reads this flag for the permissions prompt.
  app.dialog_host.permissions_prompt_open = document_files_of(app).passwords().unlock_prompt.has_value();
  if (document_files_of(app).passwords().unlock_prompt) {
    UnlockPrompt& prompt = *document_files_of(app).passwords().unlock_prompt;
    const std::string message = i18n::fmt(
        i18n::t("\u201c{name}\u201d has security restrictions. Enter its permissions password "
                "to lift them."),
        {{"name", prompt.name}});
    switch (password_modal(ctx, "unlock", i18n::t("Permissions password"), message,
                           i18n::t("Unlock"), prompt.password, prompt.error)) {
      case PromptAction::Submit: {
        std::string typed = prompt.password;
        wipe(prompt.password);
        services(app).submit_unlock(std::move(typed));
        break;
      }
      case PromptAction::Cancel:
        wipe(prompt.password);
        services(app).submit_unlock(std::nullopt);
        break;
      case PromptAction::None:
        break;
    }
  }
}

namespace {

void prepare_properties(FoliumApp& app) {
  if (!app.dialog || app.dialog->kind != DialogId{"Properties"}) return;
  const auto tab = app.active_document();
  if (!tab) return;
  const folium_engine::DocId id = app.tabs[*tab]->view.doc;
  Services& s = services(app);
  if (*app.dialog == Dialog::on_page("Properties", "Fonts")) s.refresh_fonts(id);
  if (const auto* held = draft<PropertiesDraft>(app, "Properties"); held && held->info.doc == id)
    return;
  const auto* doc = app.session.get(id);
  if (doc == nullptr) return;
  PropertiesDraft* fresh = fresh_draft<PropertiesDraft>(app, "Properties");
  if (fresh == nullptr) return;
  InfoDraft& info = fresh->info;
  info.doc = id;
  ViewDraft& view = fresh->view;
  view.doc = id;
  if (doc->editor) {
    info.title = doc->info.title.value_or("");
    info.author = doc->info.author.value_or("");
    info.subject = doc->info.subject.value_or("");
    info.keywords = doc->info.keywords.value_or("");
    view.view = doc->initial_view();
  }
}

}  // namespace

}  // namespace folium_ui::dialogs
