/*
 * Opens a PDF in a session made for it alone. The overload without bytes reads the file and passes
 * them to the other, which does the opening; either way the caller owns session and document
 * together, or gets only a message.
 */
#include "folium/probe/session.hpp"

#include <filesystem>
#include <utility>

#include "folium/probe/probe.hpp"

namespace folium_probe {

std::expected<std::unique_ptr<SessionDocument>, std::string> open_in_session(
    const std::string& path, std::optional<std::string> password) {
  auto bytes = read_buffer(path);
  if (!bytes) return std::unexpected("cannot read " + path);
  return open_in_session(path, std::move(*bytes), std::move(password));
}

std::expected<std::unique_ptr<SessionDocument>, std::string> open_in_session(
    const std::string& path, folium_cos::bytes::Buffer bytes,
    std::optional<std::string> password) {
  auto opened = std::make_unique<SessionDocument>();
  auto id = opened->session.open(std::filesystem::path(path).filename().string(), path,
                                 std::move(bytes), std::move(password));
  if (!id) return std::unexpected(id.error().message());
  // Set only after the open succeeded, so a returned SessionDocument never carries the default id.
  opened->id = *id;
  return opened;
}

}  // namespace folium_probe
