#pragma once
// The UI control channel's start and its connection file. The channel listens on
// 127.0.0.1 at a port the system picks and admits only holders of a random token; the
// token reaches the client through a file only the user can read.

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "folium/engine/jobs.hpp"
#include "folium/ui/control/frames.hpp"

namespace folium_ui::control {

// The state shared between the UI thread and the channel's thread.
struct Shared {
  std::string token;
  std::uint16_t port = 0;
};

struct Control {
  std::shared_ptr<Shared> shared = std::make_shared<Shared>();
  // The requests the frame answers.
  Frames frames;
};

// The channel without a window to drive (its passes are counted by hand).
Control attach();
// The channel for the window of `ctx`: its plug-in feeds the queued input into the
// window's passes, counts them and keeps each pass's widget tree.
Control attach(loom_ui::gui::Context& ctx);

struct Served {
  std::string token;  // 32 lowercase hexadecimal digits
  std::uint16_t port = 0;
};

// What one server allows: how long a connection waits for the UI thread's answer, how
// long a peer has to authenticate and how many connections may be open at once (a
// further one is closed at once). Tests shorten them.
struct Limits {
  double answer_seconds = 30;
  double auth_seconds = 10;
  int connections = 16;
};

// Binds 127.0.0.1:0, draws a 16-byte token and starts the "folium-control" service job of
// `jobs`, which serves each connection on a service job of its own and hands
// authenticated requests to `control`'s frames. Stopping the jobs shuts the sockets down,
// which ends the listener and the connections. The token and port are also kept in
// `control.shared`.
std::expected<Served, std::string> serve(Control& control, folium_engine::jobs::Jobs& jobs,
                                         Limits limits = {});

// SipHash-1-3 of `message` under the 128-bit key (k0, k1).
std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, const std::uint8_t* message,
                        std::size_t length);

// {"pid":…,"port":…,"token":"…"} written compactly.
std::string connection_json(long pid, std::uint16_t port, const std::string& token);

// Writes `text` to `path` through a temporary file beside it that is created new, only
// for the user (0600, never through a symbolic link), and then renamed into place.
// Errors: "not a file name" when the path has no file-name part, "no free name for the
// control file's temporary copy" after 16 taken names, else the system's error text.
std::expected<void, std::string> write_private_file(const std::filesystem::path& path,
                                                    const std::string& text);

// Whether the folder of `path` lets its group or others write into it.
bool folder_open_to_others(const std::filesystem::path& path);

}  // namespace folium_ui::control
