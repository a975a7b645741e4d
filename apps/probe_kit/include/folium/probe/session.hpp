#pragma once
// A document opened through the session as the program opens it, for the probes that drive
// the session rather than the object layer.

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "folium/cos/bytes.hpp"
#include "folium/engine/session.hpp"

namespace folium_probe {

// A session of its own and the one document open in it.
struct SessionDocument {
  folium_engine::Session session;
  folium_engine::DocId id{};
};

// The PDF at `path` opened in a new session under its file name (with `password` when given),
// or the message why not: "cannot read PATH", or the session's own.
std::expected<std::unique_ptr<SessionDocument>, std::string> open_in_session(
    const std::string& path, std::optional<std::string> password = std::nullopt);

// The same for the bytes of the file at `path` that the probe has already read: the session's
// own message why not.
std::expected<std::unique_ptr<SessionDocument>, std::string> open_in_session(
    const std::string& path, folium_cos::bytes::Buffer bytes,
    std::optional<std::string> password = std::nullopt);

}  // namespace folium_probe
