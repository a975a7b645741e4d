#pragma once
// Building the application once the window and its renderer exist: the state with its
// defaults, the stored settings, the host hooks, the control channel when asked, the
// start-up notices, the documents and the command-line options.

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "folium/ui/forward.hpp"
#include "folium/ui/print/draft.hpp"
#include "folium/ui/updates/updates.hpp"

namespace folium_ui {
class StartOpens;

// The renderer as the creator sees it: the GPU adapter and device, or the OpenGL back
// end when `gpu` is false.
struct RendererInfo {
  bool gpu = false;
  std::string adapter_name;
  std::string device_type;  // "Cpu" for software rendering
  std::string backend;
  std::uint32_t max_texture_dimension_2d = 0;
};

// The portable folder that was asked for but cannot be written.
struct PortableProblem {
  std::filesystem::path folder;
  std::string error;
};

struct CreateInput {
  loom_ui::gui::Context* gui = nullptr;
  // The settings storage's text lookup by key; empty when there is no storage.
  std::function<std::optional<std::string>(std::string_view key)> stored;
  RendererInfo renderer;
  std::optional<PortableProblem> portable_problem;
  // From the command line.
  std::vector<std::string> paths;
  std::vector<std::pair<std::string, std::string>> options;
  std::optional<std::string> control_path;
  std::shared_ptr<std::atomic<bool>> created;
  bool create_images = false;
  // The files are read and opened on jobs, the window drawing meanwhile, and the options
  // wait for them (so are the files of File > Open and the recent list later); without it
  // they are open when the state is handed out.
  bool open_later = false;
  // With `open_later`: what those opens leave for later waits for the document's first page
  // on the screen (`Opener::hold_later_reads`).
  bool hold_later_reads = false;
  // The files of the start already begun before the window (with `open_later`): their opens
  // take over what was begun.
  std::shared_ptr<StartOpens> start_opens;
  // Host hooks.
  std::function<std::optional<bool>()> motion_source;
  updates::Source update_source;
  std::shared_ptr<const print_ui::PrinterSource> printer_source;
  // The single-instance reader, when this process serves later starts.
  std::function<std::vector<std::vector<std::string>>()> instance_inbox;
  // Commands the creator applies before it hands the state out (tests replace them).
  std::function<void(FoliumApp&)> prepare;
};

// The application, or the one message that ends the start (a control channel or file
// that could not be set up).
std::expected<std::unique_ptr<FoliumApp>, std::string> create_app(CreateInput input);

// Whether the system's store of signing identities can be opened: the NSS library loads
// and the user's database ($HOME/.pki/nssdb) is there.
bool nss_store_present();

}  // namespace folium_ui
