// The application's side of the links a page activates: the canvas's link step over the
// application's services, and a link into another PDF file, which opens it in a tab of its
// own through the window's opening of documents (its password prompt, its change watch).

#include <filesystem>

#include "folium/ui/app/family_entries.hpp"
#include "folium/engine/links.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/canvas/link_actions.hpp"
#include "folium/ui/documents/document_links.hpp"
#include "folium/ui/documents/file_watch.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/documents/family.hpp"

namespace folium_ui::canvas {

namespace remote_links {

void fail_linked(FoliumApp& app, const folium_engine::links::RemoteDocumentPathError& error) {
  app.notify("Couldn't follow linked PDF: {reason}", {{"reason", i18n::describe(error)}});
}

}  // namespace remote_links

void follow_link_target(FoliumApp& app, DocView& view,
                        const folium_render::inspect::LinkTarget& target,
                        std::optional<RemoteLink>& kept) {
  follow_link_target(services_of(app), view, target, kept);
}

std::optional<file_watch::Stamp> linked_file_stamp(const std::filesystem::path& path) {
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(path, ec);
  if (ec || !std::filesystem::is_regular_file(status)) return std::nullopt;
  return file_watch::Stamp::at(path.string());
}

void follow_remote_link(FoliumApp& app, const RemoteLink& link) {
  std::optional<std::filesystem::path> source;
  if (const auto* doc = app.session.get(link.source); doc != nullptr && doc->path)
    source = std::filesystem::path(*doc->path);
  auto path = folium_engine::links::resolve_remote_document_path(source, link.file);
  if (!path) {
    remote_links::fail_linked(app, path.error());
    return;
  }
  std::string name = files::valid_utf8(path->filename().string());
  if (name.empty()) name = files::valid_utf8(path->string());
  const std::optional<file_watch::Stamp> stamp = linked_file_stamp(*path);
  app.document_requested = true;
  auto bytes = folium_engine::links::read_remote_document(*path);
  if (!bytes) {
    remote_links::fail_linked(app, bytes.error());
    return;
  }
  const std::size_t tabs = app.tabs.size();
  auto opened = opener_of(app).try_open(
      name, path->string(), folium_cos::bytes::make_buffer(std::move(*bytes)), std::nullopt, true);
  if (!opened) {
    app.notify("Couldn't open {name}: {e}", {{"name", name}, {"e", i18n::describe(opened.error())}});
    return;
  }
  // The file asks for a password: the destination waits with the prompt.
  if (document_files_of(app).passwords().password_prompt) {
    document_files_of(app).passwords().password_prompt->destination = link.destination;
    return;
  }
  if (app.tabs.size() <= tabs) return;
  if (stamp) document_files_of(app).known()[app.tabs.back()->view.doc.value] = *stamp;
  document_links::apply_remote_destination(app, link.destination);
}

}  // namespace folium_ui::canvas
