// Files dropped on the window: each opens as a document, fiscal XML files in the XML
// viewer; the signature pad's Image and Scan tabs take the first one as a picture or a
// photo, the combine workspace adds them to its list, and a page grid takes their pages
// where they were dropped.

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
#include "folium/ui/app/tab.hpp"
#include "folium/ui/app/family_entries.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/page_route.hpp"
#include "folium/ui/pages/page_operations.hpp"
#include "folium/engine/session.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui {

namespace {

constexpr std::string_view kUnnamed = "dropped.pdf";

// The document of the tab in front when it is shown as a page grid, no dialog is open and
// its pages may be changed or assembled; none otherwise.
std::optional<folium_engine::DocId> grid_document(FoliumApp& app) {
  if (app.dialog) return std::nullopt;
  const auto tab = app.active_document();
  if (!tab || *tab >= app.tabs.size() || !app.tabs[*tab]->view.organize_grid) return std::nullopt;
  const folium_engine::DocId id = app.tabs[*tab]->view.doc;
  const folium_engine::Document* doc = app.session.get(id);
  if (doc == nullptr || !doc->editor) return std::nullopt;
  const auto security = doc->security_summary();
  const bool restricted = security && !security->full_access;
  if (!canvas::tool_permissions(true, restricted, restricted ? security->permissions : 0)
           .may_change_pages)
    return std::nullopt;
  return id;
}

}  // namespace

// A drop on a page grid goes in once the grid has told the gap under the pointer, which it
// does while it draws, after this frame's logic; without one within a second it goes after
// the last page.
void FoliumApp::complete_grid_drop() {
  auto& waiting = pages_of(*this).grid_drop();
  if (!waiting) return;
  const auto id = grid_document(*this);
  if (!id || *id != waiting->doc) {
    waiting.reset();
    notify("The document changed while you were choosing a file, so nothing was changed.");
    return;
  }
  canvas::DocView& view = tabs[*active_document()]->view;
  const auto gap = pages_of(*this).tabs()[*id].grid.file_drop_gap;
  const double now = ctx != nullptr ? ctx->time() : waiting->deadline;
  if (!gap && now < waiting->deadline) {
    if (ctx != nullptr) ctx->request_repaint();
    return;
  }
  const std::size_t at = gap ? static_cast<std::size_t>(*gap) : view.page_count;
  auto files = std::move(waiting->files);
  waiting.reset();
  (void)pages_of(*this).insert_files_at(*id, std::move(files), at);
}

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
  // On a page grid the files' pages go where they were dropped: all of them, or none when
  // one cannot be read.
  if (const auto id = !files.empty() ? grid_document(*this) : std::nullopt) {
    PageCommands::GridDrop drop{*id, {}, (ctx != nullptr ? ctx->time() : 0) + 1.0};
    for (const DroppedFile& file : files) {
      const std::string name = file.display_name();
      auto bytes = file.read();
      if (!bytes) {
        notify("Couldn't read {name}: {e}", {{"name", name}, {"e", i18n::describe(bytes.error())}});
        return;
      }
      drop.files.emplace_back(name, folium_cos::bytes::make_buffer(std::move(*bytes)));
    }
    pages_of(*this).grid_drop() = std::move(drop);
    if (ctx != nullptr) ctx->request_repaint();
    return;
  }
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
