#pragma once
// How the window is drawn: the renderer chosen by FOLIUM_RENDERER, the window options,
// the display-adapter list and the adapter selector of the GPU renderer (Vulkan).

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loom/ui/gui/textures.hpp"

namespace folium {

enum class RendererChoice { Gpu, OpenGl, Automatic };

// The choice for a FOLIUM_RENDERER value (null when unset): trimmed, ASCII-lowercased;
// "vulkan" is the GPU renderer, "gl" and "opengl" OpenGL, anything else automatic.
RendererChoice renderer_choice(const char* value);

// The renderer an automatic choice starts with. On a machine whose kernel lists no display
// adapter at all the GPU renderer could only draw on a software device; there, OpenGL's
// software rasteriser draws a scroll for about half the processor time (it keeps the last
// frame and draws again only what changed), so it is taken at once. A MESA_VK_DEVICE_SELECT
// in the environment names a Vulkan device and keeps the GPU renderer; an explicit choice
// stays as it is.
RendererChoice starting_renderer(RendererChoice choice, bool any_display_device,
                                 bool device_select_set);

// The number after `prefix` ("VEN_" or "DEV_") in a display-device identifier such as
// "PCI\VEN_8086&DEV_9A49&SUBSYS_...": the first piece (cut at "\" and "&") longer than
// the prefix that starts with it (ASCII case ignored) and continues with a hexadecimal
// number of at most 32 bits (an optional leading "+").
std::optional<std::uint32_t> pci_ids(std::string_view identifier, std::string_view prefix);

// One adapter that drives a display.
struct DisplayGpu {
  std::uint32_t vendor = 0;
  std::uint32_t device = 0;
  bool primary = false;
  friend bool operator==(const DisplayGpu&, const DisplayGpu&) = default;
};

// One enumerated display adapter, as the system reports it.
struct DisplayDevice {
  std::string identifier;  // "PCI\VEN_xxxx&DEV_xxxx"
  bool attached = false;   // drives a connected output
  bool primary = false;
};

// Folds enumerated adapters into the display list: unattached ones and those without
// both numbers are skipped; duplicates combine their primary flags.
std::vector<DisplayGpu> display_list(const std::vector<DisplayDevice>& devices);

// The adapters of the DRM cards under `drm_root` (at most 256): vendor and device from
// the card's PCI files, attached when one of its outputs is connected, primary when it
// is the boot display. An unreadable folder logs "display devices: {}" at debug level
// and keeps what was read.
std::vector<DisplayDevice> enumerate_display_devices(
    const std::filesystem::path& drm_root = "/sys/class/drm");

enum class DeviceType { Other, IntegratedGpu, DiscreteGpu, VirtualGpu, Cpu };
std::string_view device_type_name(DeviceType type);

// The device an OpenGL renderer string names (GL_RENDERER): Cpu for Mesa's software
// rasterisers ("llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer"),
// Other for anything else.
DeviceType gl_device_type(std::string_view renderer);

// One adapter the GPU API offers.
struct Adapter {
  std::string name;
  std::uint32_t vendor = 0;
  std::uint32_t device = 0;
  DeviceType type = DeviceType::Other;
  bool can_present = true;  // to the window's surface, when one was given
  std::uint32_t max_image_dimension_2d = 8192;
  std::string backend = "Vulkan";
};

// Chooses an adapter: among those that can present to the surface (all without one),
// the smallest key (off display, not primary, device-type rank), the earlier on ties.
// Logs "drawing on {} ({}, {})"; without candidates logs "no GPU can draw to this
// window; {} were considered" and fails with "no GPU can draw to this window".
std::expected<std::size_t, std::string> select_adapter(const std::vector<Adapter>& adapters,
                                                       bool surface_given,
                                                       const std::vector<DisplayGpu>& displays);

// What the renderer asks of the device it creates.
struct DeviceRequest {
  std::uint32_t max_texture_dimension_2d = 8192;
};

// The GPU renderer's setup: the device request for an adapter and, unless the GPU API's
// own device selection is in force, the adapter selector.
struct GpuSetup {
  std::function<DeviceRequest(const Adapter&)> device_request;
  std::function<std::expected<std::size_t, std::string>(const std::vector<Adapter>&,
                                                        bool surface_given)>
      selector;
  bool low_power = false;
};

// Installs the request wrapper (texture limit = the adapter's own) and, when
// MESA_VK_DEVICE_SELECT is unset, low power and the selector over `displays` (none
// when the list is empty).
void configure_gpu(GpuSetup& setup, const std::vector<DisplayGpu>& displays,
                   bool device_select_variable_set);

struct NativeOptions {
  std::string app_name = "Quire";
  std::string title = "Quire";
  std::string app_id = "quire";  // the X11 class
  float width = 1440, height = 920;
  float min_width = 820, min_height = 520;
  bool drag_and_drop = true;
  std::optional<loom_ui::gui::Image> icon;
  std::optional<std::filesystem::path> persistence_path;
  bool use_gpu = false;
  std::optional<GpuSetup> gpu;
};

// The storage file's name in the settings folder.
inline constexpr const char* kStorageFile = "storage.json";

// Builds the window options; the icon decodes from the built-in image.
NativeOptions native_options(bool use_gpu,
                             const std::optional<std::filesystem::path>& settings_folder);

// Decodes a PNG into 8-bit RGBA, or the decoder's error text.
std::expected<loom_ui::gui::Image, std::string> decode_png(const unsigned char* bytes,
                                                           std::size_t size);

}  // namespace folium
