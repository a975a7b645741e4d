// Files dropped on the window: each opens as a document, fiscal XML files in the XML
// viewer; the signature pad's Image and Scan tabs take the first one as a picture or a
// photo, and the combine workspace adds them to its list.

#include <filesystem>

#include "folium/cos/utf8.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/app/frame.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/fiscal/viewer.hpp"
#include "folium/ui/app/signing.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/i18n/describe.hpp"

namespace folium_ui {

namespace {

constexpr std::string_view kUnnamed = "dropped.pdf";

}  // namespace

std::string DroppedFile::display_name() const {
  if (path) {
    const std::string last = std::filesystem::path(*path).filename().string();
    if (!last.empty()) return files::valid_utf8(last);
  }
  if (name && !name->empty()) return files::valid_utf8(*name);
  return std::string(kUnnamed);
}

std::expected<std::vector<std::uint8_t>, files::ReadFailure> DroppedFile::read() const {
  if (bytes) return bytes();
  if (path && !path->empty()) return files::read_regular(*path);
  return std::unexpected(files::ReadFailure::of(files::ReadFailureKind::NothingHandedOver));
}

void FoliumApp::take_dropped_files() {
  std::vector<DroppedFile> files = std::exchange(dropped_files, {});
  if (!files.empty() && fill_sign::take_dropped_picture(*this, files.front())) return;
  // On the combine workspace the files join its list: a folder with its subfolders.
  if (combine_of(*this).showing()) {
    for (const DroppedFile& file : files) {
      const std::string name = file.display_name();
      if (file.path && !file.path->empty() && std::filesystem::path(*file.path).is_absolute()) {
        std::error_code ec;
        const auto path = std::filesystem::u8path(*file.path);
        if (std::filesystem::is_directory(path, ec))
          combine_of(*this).add_folder_path(path, true);
        else
          combine_of(*this).add_paths({*file.path});
        continue;
      }
      auto bytes = file.read();
      if (!bytes) {
        notify("Couldn't read {name}: {e}", {{"name", name}, {"e", i18n::describe(bytes.error())}});
        continue;
      }
      std::vector<std::pair<std::string, std::vector<std::uint8_t>>> named;
      named.emplace_back(name, std::move(*bytes));
      use_files(pickers::PickFor{pickers::PickPurpose::Combine, 0}, std::move(named));
    }
    return;
  }
  // Each file on its own: one that cannot be read or opened says so, and the next is
  // still handled.
  for (const DroppedFile& file : files) {
    const std::string name = file.display_name();
    if (file.path && !file.path->empty() && std::filesystem::path(*file.path).is_absolute()) {
      if (is_xml_path(*file.path))
        fiscal_of(*this).open_path(*file.path);
      else
        opener_of(*this).open_path(*file.path);
      continue;
    }
    auto bytes = file.read();
    if (!bytes) {
      notify("Couldn't read {name}: {e}", {{"name", name}, {"e", i18n::describe(bytes.error())}});
      continue;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (is_xml_path(name) && folium_cos::utf8::valid_utf8(text)) {
      (void)fiscal_of(*this).open_content(name, text);
      continue;
    }
    document_requested = true;
    auto opened = opener_of(*this).open_bytes_with_focus(name, std::nullopt, std::move(*bytes), true);
    if (!opened) notify("Couldn't open {name}: {e}", {{"name", name}, {"e", i18n::describe(opened.error())}});
  }
}

}  // namespace folium_ui
