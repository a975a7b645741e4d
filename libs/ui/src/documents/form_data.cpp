// The form-data dialogs: exporting a document's form data or comments to a data file,
// importing a data file into it, and merging many data files into one spreadsheet. The
// native dialogs are the broker's; reading, merging and writing happen in the callbacks,
// on the UI thread.

#include "folium/engine/edit.hpp"
#include "folium/ui/i18n/system_reasons.hpp"
#include "folium/ui/documents/form_data.hpp"

#include "folium/engine/data_files.hpp"
#include "folium/engine/document.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/shared/atomic_write.hpp"
#include "folium/ui/documents/family.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/i18n/describe.hpp"

namespace folium_ui {

namespace form_data {

// Moves form data and comments between documents and data files in two stages: each command fills
// a dialog request, and the callback given to the dialog does the work once a path is known.
// Callbacks hold ids, flags or finished data rather than document pointers, because the document
// may change or close while the dialog is open. The extension of the chosen path decides the
// export format, through format_of(), and default_name() and export_filters() propose matching
// defaults. Both writing commands end in write_chosen(), which reports its own failures.
std::string default_name(std::string_view document_name, bool xfa_form_data) {
  // Repeated endings go too: "scan.pdf.pdf" becomes "scan", and then "scan.xfdf".
  std::string_view stem = document_name;
  while (stem.ends_with(".pdf")) stem.remove_suffix(4);
  while (stem.ends_with(".PDF")) stem.remove_suffix(4);
  return std::string(stem) + (xfa_form_data ? ".xml" : ".xfdf");
}

// The folder part is cut first so that a dot in it is not taken for an extension:
// "/data.v2/report" has none and gives Xfdf. A leading dot does not count either, so ".csv" is
// Xfdf while "a.csv" looks up "csv". Unknown extensions also fall back to Xfdf.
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

// The first entry agrees with the ending default_name() gives: XML for XFA form data, XFDF
// otherwise. Comments are offered only in the two formats listed for them.
Filters export_filters(bool comments, bool xfa) {
  const std::string text(i18n::t("Text"));
  if (comments) return {{"XFDF", {"xfdf"}}, {"FDF", {"fdf"}}};
  if (xfa)
    return {{"XML", {"xml"}},   {"XDP", {"xdp"}}, {"XFDF", {"xfdf"}},
            {"FDF", {"fdf"}},   {"CSV", {"csv"}}, {text, {"txt"}}};
  return {{"XFDF", {"xfdf"}}, {"FDF", {"fdf"}}, {"XML", {"xml"}}, {"CSV", {"csv"}}, {text, {"txt"}}};
}

}  // namespace

// Writes `bytes` to the chosen path and says how it went.
bool DocumentFiles::write_chosen(const std::string& path, std::span<const std::uint8_t> bytes) {
  // The user has already been told of the failure when this returns false, so callers just stop.
  auto written = editing::write_atomically(path, bytes);
  if (!written) {
    notices_.notify("Couldn't write {name}: {e}", {{"name", path}, {"e", i18n::describe(written.error())}});
    return false;
  }
  return true;
}

void DocumentFiles::export_data(bool comments, bool fields) {
  // Text still being typed into the document has to be committed before it can be exported; if
  // that fails, no dialog opens.
  if (!documents_.commit_typing()) return;
  const auto active = documents_.active();
  if (!active) return;
  // The callback keeps this id. The pointer below serves only to fill in the request and is not
  // used after the dialog has been asked for.
  const folium_engine::DocId id = *active;
  const folium_engine::Document* doc = documents_.document(id);
  if (doc == nullptr) return;
  const bool xfa = doc->info.xfa.has_value();
  pickers::DialogRequest request;
  request.title = std::string(i18n::t(comments ? "Export comments" : "Export form data"));
  request.filters = export_filters(comments, xfa && !comments);
  request.file_name = form_data::default_name(doc->name, xfa && !comments);
  (void)dialogs_.ask_path(
      pickers::AskKind::SaveFile, request, [this, id, comments, fields](std::string path) {
        // Typing can have gone on since the command began, so it is committed again, this time for
        // the document the export was started on, which need not be the active one now. The
        // snapshot must come after this to include it.
        if (!documents_.commit_typing_in(id)) return;
        auto snapshot = documents_.session().snapshot(id);
        if (!snapshot) {
          notices_.notify_error(snapshot.error());
          return;
        }
        // The format follows the name the user ended up with, not the filter that was selected:
        // "a.fdf" chosen under the CSV filter is written as FDF.
        auto bytes =
            folium_engine::export_data(*snapshot, form_data::format_of(path), comments, fields);
        if (!bytes) {
          notices_.notify_error(bytes.error());
          return;
        }
        if (write_chosen(path, (*bytes)->span()))
          notices_.notify("Exported to {path}", {{"path", path}});
      });
}

void DocumentFiles::import_data() {
  pickers::DialogRequest request;
  request.title = std::string(i18n::t("Import data"));
  request.filters = {{std::string(i18n::t("Comment and form data")),
                      {"xfdf", "fdf", "xml", "xdp", "csv", "txt"}}};
  (void)store_.ask_file_for(documents_.active(), request, [this](std::string path) {
    auto bytes = files::read_regular(path);
    if (!bytes) {
      notices_.notify("Couldn't read {name}: {e}", {{"name", path}, {"e", i18n::describe(bytes.error())}});
      return;
    }
    // The bytes are not parsed here; the edit carries them, with the file's display name, to the
    // engine. A file that could not be read has returned above, so it leaves the document
    // untouched.
    auto data = folium_cos::bytes::make_buffer(std::move(*bytes));
    (void)documents_.apply(folium_engine::Edit{
        folium_engine::Edit::ImportData{files::display_name(path, ""), std::move(data)}});
  });
}

// One unreadable file ends the whole merge, so a spreadsheet is never made from part of the
// selection without the user knowing.
void DocumentFiles::merge_data() {
  pickers::DialogRequest request;
  request.title = std::string(i18n::t("Select data files to merge"));
  request.filters = {{std::string(i18n::t("Form data and PDF forms")), {"fdf", "xfdf", "pdf"}}};
  request.multiple = true;
  (void)dialogs_.ask_paths(
      pickers::AskKind::OpenFiles, request, [this](std::vector<std::string> paths) {
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> read;
        for (const auto& path : paths) {
          // Made before reading because the failure message needs it; on success it moves on into
          // the list.
          auto name = files::display_name(path, "");
          auto bytes = files::read_regular(path);
          if (!bytes) {
            notices_.notify("Couldn't read {name}: {e}", {{"name", name}, {"e", i18n::describe(bytes.error())}});
            return;
          }
          read.emplace_back(std::move(name), std::move(*bytes));
        }
        if (!read.empty()) merge_data_files(std::move(read));
      });
}

// Takes the files over and builds the table before asking where to save it, so a merge that fails
// is reported without a pointless save dialog.
void DocumentFiles::merge_data_files(
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files) {
  std::vector<folium_engine::DataFile> data;
  data.reserve(files.size());
  for (auto& [name, bytes] : files)
    data.push_back({std::move(name), std::string(bytes.begin(), bytes.end())});
  auto table = folium_engine::merge_data_files(data);
  if (!table) {
    notices_.notify_error(table.error());
    return;
  }
  // The callback can outlive this function, so it owns the CSV text and the file count; data
  // itself ends with the call.
  pickers::DialogRequest request;
  request.title = std::string(i18n::t("Save the spreadsheet"));
  request.filters = {{"CSV", {"csv"}}};
  request.file_name = "report.csv";
  (void)dialogs_.ask_path(
      pickers::AskKind::SaveFile, request,
      [this, csv = std::move(*table), count = data.size()](std::string path) {
        // A view of the text held by the callback, without a copy; it stays valid for the write
        // below.
        const std::span bytes(reinterpret_cast<const std::uint8_t*>(csv.data()), csv.size());
        if (!write_chosen(path, bytes)) return;
        if (count == 1)
          notices_.notify("Merged 1 file into {path}", {{"path", path}});
        else
          notices_.notify("Merged {n} files into {path}",
                          {{"n", std::to_string(count)}, {"path", path}});
      });
}

}  // namespace folium_ui
