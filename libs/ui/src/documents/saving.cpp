// Saving a tab to its file or a new one, and writing prepared files into a folder.

#include <algorithm>
#include <filesystem>


#include "folium/cos/ascii.hpp"
#include "folium/engine/document.hpp"
#include "folium/ui/i18n/system_reasons.hpp"
#include "folium/ui/documents/family.hpp"
#include "folium/ui/documents/saving.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/shared/atomic_write.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/i18n/describe.hpp"

namespace folium_ui {

namespace {

bool is_xml_extension(std::string_view path) {
  const auto ext = editing::extension_of(path);
  return ext && folium_cos::ascii::ascii_iequal(*ext, "xml");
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

void DocumentFiles::save() {
  if (const auto id = documents_.active()) (void)save_view(*id, false);
}

void DocumentFiles::save_as() {
  if (const auto id = documents_.active()) (void)save_view(*id, true);
}

bool DocumentFiles::save_view(folium_engine::DocId id, bool save_as) {
  if (!documents_.commit_typing_in(id)) return false;
  // Putting the typing in may have closed the tab.
  const auto* doc = documents_.document(id);
  if (documents_.view(id) == nullptr || doc == nullptr) return false;
  const std::string name = doc->display_name();
  const std::optional<std::string> path = doc->path;
  const bool ask_name = save_as || !path || editing::is_mail_temp_copy(*path) || is_xml_path(*path);
  if (!ask_name) return save_doc_to(id, *path);
  pickers::DialogRequest request;
  request.filters = {{"PDF", {"pdf"}}};
  request.file_name = saving::suggested_name(name);
  (void)dialogs_.ask_path(pickers::AskKind::SaveFile, request,
                          [this, id](std::string picked) { (void)save_doc_to(id, picked); });
  return false;
}

bool DocumentFiles::save_doc_to(folium_engine::DocId id, const std::string& path) {
  if (is_xml_extension(path)) {
    notices_.notify(
        "Em hipótese alguma o sistema salva sobre um arquivo XML. Por favor, escolha um nome com "
        "extensão .pdf.");
    return false;
  }
  if (!documents_.commit_typing_in(id)) return false;
  // Without Fill & Sign marks there is nothing to flatten, and no empty undo step is made.
  const auto* marked = documents_.document(id);
  if (prefs_.preferences().flatten_fill_sign && (marked == nullptr || !marked->added.empty())) {
    const auto* before = documents_.document(id);
    const bool held = before != nullptr;
    const std::uint64_t changes = held ? before->generation : 0;
    // The flatten is a step of the save rather than an edit of the frame: it may be of a
    // tab behind the active one, the save stops at its refusal, and the view holding the
    // document is brought up to date just below.
    if (held) {
      auto flattened = store_.flatten_fill_sign(id);
      if (!flattened) {
        notices_.notify_error(flattened.error());
        return false;
      }
    }
    if (const auto* after = documents_.document(id);
        after && (!held || after->generation != changes))
      documents_.refresh_views(id);
  }
  const auto* doc = documents_.document(id);
  if (doc == nullptr) {
    notices_.notify("The document was closed before it could be saved.");
    return false;
  }
  // The file already holds an unchanged document: writing it again would only move its
  // modification time, which backups and file watchers take for a change.
  if (!doc->modified && doc->path == path) {
    notices_.notify("Saved {name}", {{"name", file_name_or_path(path)}});
    return true;
  }
  auto bytes = store_.save_bytes(id);
  if (!bytes) {
    notices_.notify("Couldn't save {name}: {e}",
                    {{"name", doc->display_name()}, {"e", i18n::describe(bytes.error())}});
    return false;
  }
  const auto& data = **bytes;
  if (auto written = editing::write_atomically(path, data); !written) {
    notices_.notify("Couldn't save {name}: {e}", {{"name", path}, {"e", i18n::describe(written.error())}});
    return false;
  }
  // Our own write is not a change from outside.
  store_.wrote_file(id, path);
  if (auto saved = store_.mark_saved(id, *bytes, path); !saved) {
    notices_.notify("Saved, but reopening failed: {e}", {{"e", i18n::describe(saved.error())}});
    return false;
  }
  store_.forget_recovery(id);
  documents_.refresh_views(id);
  notices_.notify("Saved {name}", {{"name", file_name_or_path(path)}});
  return true;
}

bool DocumentFiles::write_files(std::vector<closing::OutFile> files, std::string title) {
  pickers::DialogRequest request;
  request.title = std::move(title);
  return dialogs_.ask_path(pickers::AskKind::PickFolder, request,
                           [this, files = std::move(files)](std::string folder) {
                             write_files_then(files, folder);
                           });
}

void DocumentFiles::write_files_then(const std::vector<closing::OutFile>& files,
                                     const std::string& folder) {
  for (const auto& file : files) {
    // A name is one file inside the folder: a separator or ".." would write elsewhere.
    if (file.name.empty() || file.name == "." || file.name == ".." ||
        file.name.find('/') != std::string::npos) {
      notices_.notify("Couldn't write {name}: {e}",
                      {{"name", file.name}, {"e", std::string(i18n::t("the file name is not valid"))}});
      return;
    }
    const std::string target = (std::filesystem::path(folder) / file.name).string();
    const std::span<const std::uint8_t> data =
        file.contents ? file.contents->span() : std::span<const std::uint8_t>{};
    if (auto written = editing::write_atomically(target, data); !written) {
      // The whole path: "No such file or directory" means nothing without the folder.
      notices_.notify("Couldn't write {name}: {e}",
                      {{"name", target}, {"e", i18n::describe(written.error())}});
      return;
    }
  }
  if (files.size() == 1)
    notices_.notify("Wrote 1 file to {dir}", {{"dir", folder}});
  else
    notices_.notify("Wrote {n} files to {dir}",
                    {{"n", std::to_string(files.size())}, {"dir", folder}});
}

}  // namespace folium_ui
