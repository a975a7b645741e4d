// The form-data dialogs: exporting a document's form data or comments to a data file,
// importing a data file into it, and merging many data files into one spreadsheet. The
// native dialogs are the broker's; reading, merging and writing happen in the callbacks,
// on the UI thread.

#include "folium/engine/edit.hpp"
#include "folium/ui/documents/form_data.hpp"

#include "folium/engine/data_files.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/documents/atomic_write.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/i18n/describe.hpp"

namespace folium_ui {

namespace form_data {

std::string default_name(std::string_view document_name, bool xfa_form_data) {
  std::string_view stem = document_name;
  while (stem.ends_with(".pdf")) stem.remove_suffix(4);
  while (stem.ends_with(".PDF")) stem.remove_suffix(4);
  return std::string(stem) + (xfa_form_data ? ".xml" : ".xfdf");
}

folium_xfdf::Format format_of(std::string_view path) {
  std::string_view name = path;
  if (const auto slash = name.find_last_of('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return folium_xfdf::Format::Xfdf;
  return folium_xfdf::from_extension(name.substr(dot + 1)).value_or(folium_xfdf::Format::Xfdf);
}

}  // namespace form_data

namespace {

using Filters = std::vector<std::pair<std::string, std::vector<std::string>>>;

Filters export_filters(bool comments, bool xfa) {
  const std::string text(i18n::t("Text"));
  if (comments) return {{"XFDF", {"xfdf"}}, {"FDF", {"fdf"}}};
  if (xfa)
    return {{"XML", {"xml"}},   {"XDP", {"xdp"}}, {"XFDF", {"xfdf"}},
            {"FDF", {"fdf"}},   {"CSV", {"csv"}}, {text, {"txt"}}};
  return {{"XFDF", {"xfdf"}}, {"FDF", {"fdf"}}, {"XML", {"xml"}}, {"CSV", {"csv"}}, {text, {"txt"}}};
}

// Writes `bytes` to the chosen path and says how it went.
bool write_chosen(FoliumApp& app, const std::string& path, std::span<const std::uint8_t> bytes) {
  auto written = editing::write_atomically(path, bytes);
  if (!written) {
    app.notify("Couldn't write {name}: {e}", {{"name", path}, {"e", written.error().text}});
    return false;
  }
  return true;
}

}  // namespace

void form_data::export_data_dialog(FoliumApp& app, bool comments, bool fields) {
  if (!app.commit_form_typing()) return;
  const auto tab = app.active_document();
  if (!tab) return;
  const folium_engine::DocId id = app.tabs[*tab]->view.doc;
  const folium_engine::Document* doc = app.session.get(id);
  if (doc == nullptr) return;
  const bool xfa = doc->info.xfa.has_value();
  FileDialogRequest request;
  request.title = std::string(i18n::t(comments ? "Export comments" : "Export form data"));
  request.filters = export_filters(comments, xfa && !comments);
  request.file_name = form_data::default_name(doc->name, xfa && !comments);
  (void)app.file_dialogs->ask_one(
      pickers::AskKind::SaveFile, request, std::nullopt,
      [id, comments, fields](FoliumApp& app, std::string path) {
        if (!app.commit_typing_in(id)) return;
        auto snapshot = app.session.snapshot(id);
        if (!snapshot) {
          app.notify_error(snapshot.error());
          return;
        }
        auto bytes = folium_engine::export_data(*snapshot, form_data::format_of(path), comments, fields);
        if (!bytes) {
          app.notify_error(bytes.error());
          return;
        }
        if (write_chosen(app, path, (*bytes)->span()))
          app.notify("Exported to {path}", {{"path", path}});
      });
}

void form_data::import_data_dialog(FoliumApp& app) {
  FileDialogRequest request;
  request.title = std::string(i18n::t("Import data"));
  request.filters = {{std::string(i18n::t("Comment and form data")), {"xfdf", "fdf", "xml", "xdp", "csv", "txt"}}};
  std::optional<folium_engine::DocId> target;
  if (const auto tab = app.active_document()) target = app.tabs[*tab]->view.doc;
  (void)app.file_dialogs->ask_one(
      pickers::AskKind::OpenFile, request, target, [](FoliumApp& app, std::string path) {
        auto bytes = files::read_regular(path);
        if (!bytes) {
          app.notify("Couldn't read {name}: {e}", {{"name", path}, {"e", bytes.error()}});
          return;
        }
        auto data = folium_cos::bytes::make_buffer(std::move(*bytes));
        (void)app.apply_edit(folium_engine::Edit{
            folium_engine::Edit::ImportData{files::display_name(path, ""), std::move(data)}});
      });
}

void form_data::merge_data_dialog(FoliumApp& app) {
  FileDialogRequest request;
  request.title = std::string(i18n::t("Select data files to merge"));
  request.filters = {{std::string(i18n::t("Form data and PDF forms")), {"fdf", "xfdf", "pdf"}}};
  request.multiple = true;
  (void)app.file_dialogs
      ->ask(pickers::AskKind::OpenFiles, request, std::nullopt,
            [](FoliumApp& app, std::vector<std::string> paths) {
              std::vector<std::pair<std::string, std::vector<std::uint8_t>>> read;
              for (const auto& path : paths) {
                auto name = files::display_name(path, "");
                auto bytes = files::read_regular(path);
                if (!bytes) {
                  app.notify("Couldn't read {name}: {e}", {{"name", name}, {"e", bytes.error()}});
                  return;
                }
                read.emplace_back(std::move(name), std::move(*bytes));
              }
              if (!read.empty()) form_data::merge_data_files(app, std::move(read));
            });
}

void form_data::merge_data_files(
    FoliumApp& app, std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files) {
  std::vector<folium_engine::DataFile> data;
  data.reserve(files.size());
  for (auto& [name, bytes] : files) data.push_back({std::move(name), std::string(bytes.begin(), bytes.end())});
  auto table = folium_engine::merge_data_files(data);
  if (!table) {
    app.notify_error(table.error());
    return;
  }
  FileDialogRequest request;
  request.title = std::string(i18n::t("Save the spreadsheet"));
  request.filters = {{"CSV", {"csv"}}};
  request.file_name = "report.csv";
  (void)app.file_dialogs
      ->ask_one(pickers::AskKind::SaveFile, request, std::nullopt,
                [csv = std::move(*table), count = data.size()](FoliumApp& app, std::string path) {
                  const std::span bytes(reinterpret_cast<const std::uint8_t*>(csv.data()), csv.size());
                  if (!write_chosen(app, path, bytes)) return;
                  if (count == 1)
                    app.notify("Merged 1 file into {path}", {{"path", path}});
                  else
                    app.notify("Merged {n} files into {path}",
                               {{"n", std::to_string(count)}, {"path", path}});
                });
}

}  // namespace folium_ui
