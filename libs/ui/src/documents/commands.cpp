// The document commands: opening, the recent files, creating documents, saving, closing,
// reverting, the document's properties and its data files.

#include <array>

#include "folium/ui/command_registry.hpp"
#include "folium/ui/documents/family.hpp"

namespace folium_ui {

std::span<const DocumentFiles::Entry> DocumentFiles::entries() {
  static constexpr std::array<Entry, 20> kEntries{{
      // The comments' data files go through the form data exchange, as the fields' do.
      {"comment.export", &DocumentFiles::export_comments},
      {"comment.import", &DocumentFiles::import_data},
      {"form.export_data", &DocumentFiles::export_fields},
      {"form.import_data", &DocumentFiles::import_data},
      {"form.merge_data", &DocumentFiles::merge_data},
      {"file.open", &DocumentFiles::open},
      {"file.open_recent", &DocumentFiles::open_recent},
      {"file.clear_recent", &DocumentFiles::clear_recent},
      {"create.file", &DocumentFiles::open},
      {"create.blank", &DocumentFiles::create_blank},
      {"create.clipboard", &DocumentFiles::create_from_clipboard},
      {"create.images", &DocumentFiles::create_from_images},
      {"create.multiple", &DocumentFiles::create_combined},
      {"create.multiple_separate", &DocumentFiles::create_separate},
      {"file.save", &DocumentFiles::save},
      {"file.save_as", &DocumentFiles::save_as},
      {"file.close", &DocumentFiles::close},
      {"file.close_all", &DocumentFiles::close_all},
      {"file.revert", &DocumentFiles::revert},
      {"file.properties", &DocumentFiles::properties},
  }};
  return kEntries;
}

void DocumentFiles::register_commands(CommandRegistry& r) {
  add_family_commands(r, *this, entries());
}

void DocumentFiles::open() { store_.open_dialog(); }

void DocumentFiles::open_recent() {
  const auto path = store_.most_recent();
  if (!path) return notices_.notify("No recent files");
  store_.open_recent(*path);
}

void DocumentFiles::clear_recent() {
  if (!store_.most_recent()) return notices_.notify("No recent files");
  store_.clear_recent();
}

void DocumentFiles::create_blank() { store_.create(documents::Store::Creation::Blank); }

void DocumentFiles::create_from_clipboard() {
  store_.create(documents::Store::Creation::Clipboard);
}

void DocumentFiles::create_from_images() { store_.create(documents::Store::Creation::Images); }

void DocumentFiles::create_combined() {
  dialogs_.pick_files(pickers::PickPurpose::CreatePdf, true);
}

void DocumentFiles::create_separate() {
  dialogs_.pick_files(pickers::PickPurpose::ConvertToFolder, true);
}

void DocumentFiles::close() {
  if (const auto id = documents_.active()) closing_.request_close(*id);
}

void DocumentFiles::close_all() { closing_.close_all(); }

void DocumentFiles::revert() { dialogs_.open("Revert"); }

void DocumentFiles::properties() { dialogs_.show(Dialog::on_page("Properties", "Description")); }

void DocumentFiles::export_comments() { export_data(true, false); }

void DocumentFiles::export_fields() { export_data(false, true); }

}  // namespace folium_ui
