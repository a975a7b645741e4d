// Carrying out activated links: the target of this frame's link, and the link into
// another PDF file that the frame follows last.

#include "folium/ui/canvas/link_actions.hpp"

#include <type_traits>
#include <variant>

#include "folium/engine/links.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/document_links.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/documents/file_watch.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/canvas/tips.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui::canvas {

namespace {

using folium_render::inspect::LinkTarget;

void fail_linked(FoliumApp& app, const folium_engine::links::RemoteDocumentPathError& error) {
  app.notify("Couldn't follow linked PDF: {reason}", {{"reason", i18n::describe(error)}});
}

}  // namespace

void follow_link_target(FoliumApp& app, DocView& view, const LinkTarget& target,
                        std::optional<RemoteLink>& kept) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, LinkTarget::Page>) {
          if (const auto* doc = app.session.get(view.doc))
            view.go_to_dest(v.page, v.view, doc->info.pages);
        } else if constexpr (std::is_same_v<T, LinkTarget::Uri>) {
          document_links::request_document_url(app, v.address, LinkSource::Link);
        } else if constexpr (std::is_same_v<T, LinkTarget::Layers>) {
          std::vector<folium_engine::LayerStateChange> changes;
          changes.reserve(v.changes.size());
          for (const auto& c : v.changes)
            changes.push_back({static_cast<std::uint8_t>(c.switch_to), c.group});
          // Pages are drawn again only when some layer really changed.
          if (app.session.set_layer_state(view.doc, changes, v.preserve_rb))
            view.invalidate_content();
        } else if constexpr (std::is_same_v<T, LinkTarget::Remote>) {
          kept = RemoteLink{v.file, v.dest, view.doc};
        } else {
          app.notify("This PDF uses the unsupported {s} action.", {{"s", document_text(v.kind)}});
        }
      },
      target.value);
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
    fail_linked(app, path.error());
    return;
  }
  std::string name = files::valid_utf8(path->filename().string());
  if (name.empty()) name = files::valid_utf8(path->string());
  const std::optional<file_watch::Stamp> stamp = linked_file_stamp(*path);
  app.document_requested = true;
  auto bytes = folium_engine::links::read_remote_document(*path);
  if (!bytes) {
    fail_linked(app, bytes.error());
    return;
  }
  const std::size_t tabs = app.tabs.size();
  auto opened = app.opener->try_open(
      name, path->string(), folium_cos::bytes::make_buffer(std::move(*bytes)), std::nullopt, true);
  if (!opened) {
    app.notify("Couldn't open {name}: {e}", {{"name", name}, {"e", opened.error()}});
    return;
  }
  // The file asks for a password: the destination waits with the prompt.
  if (app.password_prompt) {
    app.password_prompt->destination = link.destination;
    return;
  }
  if (app.tabs.size() <= tabs) return;
  if (stamp) app.known_stamps[app.tabs.back()->view.doc.value] = *stamp;
  document_links::apply_remote_destination(app, link.destination);
}

}  // namespace folium_ui::canvas
