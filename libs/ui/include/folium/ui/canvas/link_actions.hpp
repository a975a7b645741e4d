#pragma once
// What the document area does with a link the user activated on a page: a page of this
// document is shown, an address waits for the user's confirmation, layers are switched,
// an action the program does not carry out is named, and a link into another PDF file
// is kept until the end of the frame, when that file opens in a tab of its own.

#include <filesystem>
#include <optional>
#include <string>

#include "folium/engine/doc_id.hpp"
#include "folium/render/inspect/link_target.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/forward.hpp"

namespace folium_ui::file_watch {
struct Stamp;
}  // namespace folium_ui::file_watch

namespace folium_ui::canvas {

// A link into another PDF file, kept from the link step to the end of the frame: the
// file specification as the link gives it, the destination in that file and the
// document that holds the link.
struct RemoteLink {
  std::string file;
  folium_render::inspect::RemoteDestination destination;
  folium_engine::DocId source;
  friend bool operator==(const RemoteLink&, const RemoteLink&) = default;
};

// Carries out the target of a link activated in `view`; a link into another PDF file is
// left in `kept` (replacing what was there) for `follow_remote_link`.
void follow_link_target(services::Services& services, DocView& view,
                        const folium_render::inspect::LinkTarget& target,
                        std::optional<RemoteLink>& kept);

// The change-watch stamp of a linked file: only for a regular file reached without a
// symbolic link; none otherwise, or when its metadata cannot be read.
std::optional<file_watch::Stamp> linked_file_stamp(const std::filesystem::path& path);

}  // namespace folium_ui::canvas
