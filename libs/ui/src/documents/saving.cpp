// Saving a tab to its file or a new one, and writing prepared files into a folder.

#include <algorithm>
#include <filesystem>

#include "folium/engine/edit.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/saving.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/documents/file_watch.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/documents/recovery_service.hpp"
#include "folium/ui/documents/atomic_write.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/i18n/describe.hpp"

namespace folium_ui {

namespace {

bool is_xml_extension(std::string_view path) {
  const auto ext = editing::extension_of(path);
  if (!ext || ext->size() != 3) return false;
  std::string lower = *ext;
  for (auto& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower == "xml";
}

std::string file_name_or_path(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  return name.empty() ? path : name;
}

}  // namespace

namespace saving {

// The name Save As suggests: a ".xml"/".XML" or ".pdf"/".PDF" ending gives way to ".pdf".
std::string suggested_name(std::string_view name) {
  std::string base(name);
  if (is_xml_extension(base)) {
    if (base.ends_with(".xml") || base.ends_with(".XML")) base.resize(base.size() - 4);
  } else if (base.ends_with(".pdf") || base.ends_with(".PDF")) {
    base.resize(base.size() - 4);
  }
  return base + ".pdf";
}

}  // namespace saving

bool saving::save_view(FoliumApp& app, std::size_t tab, bool save_as) {
  if (tab >= app.tabs.size()) return false;
  const folium_engine::DocId id = app.tabs[tab]->view.doc;
  if (!app.commit_typing_in(id)) return false;
  const auto still = std::find_if(views_of(app.tabs).begin(), views_of(app.tabs).end(),
                                  [id](const canvas::DocView& v) { return v.doc == id; });
  const auto* doc = app.session.get(id);
  if (still == views_of(app.tabs).end() || doc == nullptr) return false;
  const std::string name = doc->display_name();
  const std::optional<std::string> path = doc->path;
  const bool ask_name = save_as || !path || editing::is_mail_temp_copy(*path) || is_xml_path(*path);
  if (!ask_name) return save_doc_to(app, id, *path);
  FileDialogRequest request;
  request.filters = {{"PDF", {"pdf"}}};
  request.file_name = saving::suggested_name(name);
  (void)app.file_dialogs->ask_one(
      pickers::AskKind::SaveFile, request, std::nullopt,
      [id](FoliumApp& app, std::string picked) { (void)saving::save_doc_to(app, id, picked); });
  return false;
}

bool saving::save_doc_to(FoliumApp& app, folium_engine::DocId id, const std::string& path) {
  if (is_xml_extension(path)) {
    app.notify(
        "Em hipótese alguma o sistema salva sobre um arquivo XML. Por favor, escolha um nome com "
        "extensão .pdf.");
    return false;
  }
  if (!app.commit_typing_in(id)) return false;
  // Without Fill & Sign marks there is nothing to flatten, and no empty undo step is made.
  const auto* marked = app.session.get(id);
  if (app.prefs.flatten_fill_sign && (marked == nullptr || !marked->added.empty())) {
    const auto* before = app.session.get(id);
    const bool held = before != nullptr;
    const std::uint64_t changes = held ? before->generation : 0;
    // The flatten is a step of the save rather than an edit of the frame: it may be of a
    // tab behind the active one, the save stops at its refusal, and the view holding the
    // document is brought up to date just below.
    if (held) {
      auto flattened = app.session.apply(id, folium_engine::Edit::FlattenFillSign{});
      if (!flattened) {
        app.notify_error(flattened.error());
        return false;
      }
    }
    if (const auto* after = app.session.get(id); after && (!held || after->generation != changes)) {
      for (auto& view : views_of(app.tabs))
        if (view.doc == id) {
          view.document_changed(after->info);
          break;
        }
    }
  }
  const auto* doc = app.session.get(id);
  if (doc == nullptr) {
    app.notify("The document was closed before it could be saved.");
    return false;
  }
  // The file already holds an unchanged document: writing it again would only move its
  // modification time, which backups and file watchers take for a change.
  if (!doc->modified && doc->path == path) {
    app.notify("Saved {name}", {{"name", file_name_or_path(path)}});
    return true;
  }
  auto bytes = app.session.save_bytes(id);
  if (!bytes) {
    app.notify("Couldn't save {name}: {e}",
               {{"name", doc->display_name()}, {"e", i18n::describe(bytes.error())}});
    return false;
  }
  const auto& data = **bytes;
  if (auto written = editing::write_atomically(path, data); !written) {
    app.notify("Couldn't save {name}: {e}", {{"name", path}, {"e", written.error().text}});
    return false;
  }
  // Our own write is not a change from outside.
  file_watch::known_now(app.known_stamps, id, path);
  if (auto saved = app.session.mark_saved(id, *bytes, path); !saved) {
    app.notify("Saved, but reopening failed: {e}", {{"e", i18n::describe(saved.error())}});
    return false;
  }
  app.recovery->forget(id);
  if (const auto* now = app.session.get(id)) {
    for (auto& view : views_of(app.tabs))
      if (view.doc == id) {
        view.document_changed(now->info);
        break;
      }
  }
  app.notify("Saved {name}", {{"name", file_name_or_path(path)}});
  return true;
}

bool saving::write_files(FoliumApp& app, std::vector<closing::OutFile> files, std::string title) {
  FileDialogRequest request;
  request.title = std::move(title);
  return app.file_dialogs->ask_one(pickers::AskKind::PickFolder, request, std::nullopt,
                                  [files = std::move(files)](FoliumApp& app, std::string folder) {
                                    saving::write_files_then(app, files, folder);
                                  });
}

void saving::write_files_then(FoliumApp& app, const std::vector<closing::OutFile>& files,
                              const std::string& folder) {
  for (const auto& file : files) {
    // A name is one file inside the folder: a separator or ".." would write elsewhere.
    if (file.name.empty() || file.name == "." || file.name == ".." ||
        file.name.find('/') != std::string::npos) {
      app.notify("Couldn't write {name}: {e}",
                 {{"name", file.name}, {"e", std::string(i18n::t("the file name is not valid"))}});
      return;
    }
    const std::string target = (std::filesystem::path(folder) / file.name).string();
    const std::span<const std::uint8_t> data =
        file.contents ? file.contents->span() : std::span<const std::uint8_t>{};
    if (auto written = editing::write_atomically(target, data); !written) {
      app.notify("Couldn't write {name}: {e}", {{"name", file.name}, {"e", written.error().text}});
      return;
    }
  }
  if (files.size() == 1)
    app.notify("Wrote 1 file to {dir}", {{"dir", folder}});
  else
    app.notify("Wrote {n} files to {dir}", {{"n", std::to_string(files.size())}, {"dir", folder}});
}

}  // namespace folium_ui
