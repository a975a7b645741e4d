/*
 * Settles which renderer draws the window and which adapter it uses. For the GPU renderer,
 * native_options reads the cards from sysfs, folds them into a display list and has configure_gpu
 * store that list in a selector, which runs later, once the adapters are known. The selector
 * matches adapters to displays by vendor and device number alone. When MESA_VK_DEVICE_SELECT is
 * set, neither the listing nor the selector is used.
 */
#include "renderer_choice.hpp"

#include <stb_image.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include "app_icon.hpp"
#include "app_logger.hpp"
#include "folium/platform/log.hpp"
#include "folium/cos/utf8.hpp"
#include "text.hpp"

namespace folium {

namespace fs = std::filesystem;
namespace log = folium_platform::log;

namespace {

constexpr std::size_t kMaxDisplayDevices = 256;

// Independent of the locale, and bytes outside A to Z pass unchanged, so UTF-8 text stays intact.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A file that cannot be opened reads as an empty string, which hex_value rejects and which differs
// from "1" and "connected", so callers need no check for missing files.
std::string read_small(const fs::path& path) {
  std::ifstream in(path);
  std::string s;
  std::getline(in, s, '\0');
  if (s.size() > 64) s.resize(64);
  return std::string(text::trim(s));
}

std::optional<std::uint32_t> hex_value(std::string_view s) {
  if (s.starts_with("0x") || s.starts_with("0X")) s.remove_prefix(2);
  // Eight digits fill 32 bits exactly, so the loop cannot overflow. "0x8086" gives 32902.
  if (s.empty() || s.size() > 8) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : s) {
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  return v;
}

std::string hex4(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X", v);
  return buf;
}

}  // namespace

RendererChoice renderer_choice(const char* value) {
  if (value == nullptr || !folium_cos::utf8::valid_utf8(value)) return RendererChoice::Automatic;
  std::string v(text::trim(value));
  for (char& c : v) c = ascii_lower(c);
  if (v == "vulkan") return RendererChoice::Gpu;
  if (v == "gl" || v == "opengl") return RendererChoice::OpenGl;
  return RendererChoice::Automatic;
}

RendererChoice starting_renderer(RendererChoice choice, bool any_display_device,
                                 bool device_select_set) {
  if (choice != RendererChoice::Automatic || any_display_device || device_select_set)
    return choice;
  log::info(kLogTarget, "no display adapter is listed: drawing with OpenGL");
  return RendererChoice::OpenGl;
}

// With "PCI\VEN_8086&DEV_9A49" and the prefix "DEV_", the pieces are "PCI", "VEN_8086" and
// "DEV_9A49", and the last one gives 0x9A49. A piece that has the prefix but no valid number does
// not end the search; the next piece is tried.
std::optional<std::uint32_t> pci_ids(std::string_view identifier, std::string_view prefix) {
  std::size_t start = 0;
  // After a trailing separator start equals the size: substr then yields an empty piece and the
  // loop ends, where a larger start would make substr throw.
  while (start <= identifier.size()) {
    std::size_t cut = identifier.find_first_of("\\&", start);
    std::string_view piece = identifier.substr(
        start, cut == std::string_view::npos ? std::string_view::npos : cut - start);
    if (piece.size() > prefix.size() &&
        std::equal(prefix.begin(), prefix.end(), piece.begin(),
                   [](char a, char b) { return ascii_lower(a) == ascii_lower(b); })) {
      std::string_view rest = piece.substr(prefix.size());
      if (rest.starts_with('+')) rest.remove_prefix(1);
      std::uint64_t v = 0;
      bool ok = !rest.empty();
      for (char c : rest) {
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (d < 0) {
          ok = false;
          break;
        }
        v = v * 16 + static_cast<std::uint64_t>(d);
        // Tested after each digit, so the 64-bit value never wraps, and leading zeros do not count
        // against the limit.
        if (v > 0xffffffffull) {
          ok = false;
          break;
        }
      }
      if (ok) return static_cast<std::uint32_t>(v);
    }
    if (cut == std::string_view::npos) break;
    start = cut + 1;
  }
  return std::nullopt;
}

std::vector<DisplayGpu> display_list(const std::vector<DisplayDevice>& devices) {
  std::vector<DisplayGpu> list;
  for (const auto& d : devices) {
    if (!d.attached) continue;
    auto vendor = pci_ids(d.identifier, "VEN_");
    auto device = pci_ids(d.identifier, "DEV_");
    if (!vendor || !device) continue;
    // Two cards of the same model share both numbers and become one entry, so the list's size
    // counts distinct models, which select_adapter relies on when it asks for at least two.
    auto it = std::find_if(list.begin(), list.end(), [&](const DisplayGpu& g) {
      return g.vendor == *vendor && g.device == *device;
    });
    if (it != list.end()) {
      it->primary = it->primary || d.primary;
    } else {
      list.push_back({*vendor, *device, d.primary});
    }
  }
  return list;
}

std::vector<DisplayDevice> enumerate_display_devices(const fs::path& drm_root) {
  std::vector<DisplayDevice> devices;
  std::error_code ec;
  // The error_code form does not throw: a system without this folder gives an empty list.
  fs::directory_iterator it(drm_root, ec);
  if (ec) {
    log::debug(kLogTarget, "display devices: " + ec.message());
    return devices;
  }
  std::vector<fs::path> cards;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) {
      log::debug(kLogTarget, "display devices: " + ec.message());
      break;
    }
    std::string name = it->path().filename().string();
    // Outputs such as "card0-HDMI-A-1" lie beside the cards in this folder; the hyphen tells them
    // apart.
    if (name.starts_with("card") && name.find('-') == std::string::npos)
      cards.push_back(it->path());
  }
  // Directory order is unspecified, so sorting makes the result repeatable. The order is textual:
  // "card10" comes before "card2".
  std::sort(cards.begin(), cards.end());
  for (const auto& card : cards) {
    if (devices.size() >= kMaxDisplayDevices) break;
    auto vendor = hex_value(read_small(card / "device" / "vendor"));
    auto device = hex_value(read_small(card / "device" / "device"));
    DisplayDevice d;
    // A card without both numbers keeps an empty identifier. It still counts as a device here, but
    // display_list drops it.
    if (vendor && device) d.identifier = "PCI\\VEN_" + hex4(*vendor) + "&DEV_" + hex4(*device);
    d.primary = read_small(card / "device" / "boot_vga") == "1";
    std::string prefix = card.filename().string() + "-";
    for (fs::directory_iterator out(card, ec); !ec && out != fs::directory_iterator();
         out.increment(ec)) {
      if (out->path().filename().string().starts_with(prefix) &&
          read_small(out->path() / "status") == "connected") {
        d.attached = true;
      }
    }
    devices.push_back(std::move(d));
  }
  return devices;
}

DeviceType gl_device_type(std::string_view renderer) {
  const bool software = renderer.starts_with("llvmpipe") || renderer.starts_with("softpipe") ||
                        renderer.find("Software Rasterizer") != std::string_view::npos;
  return software ? DeviceType::Cpu : DeviceType::Other;
}

std::string_view device_type_name(DeviceType type) {
  switch (type) {
    case DeviceType::Other:
      return "Other";
    case DeviceType::IntegratedGpu:
      return "IntegratedGpu";
    case DeviceType::DiscreteGpu:
      return "DiscreteGpu";
    case DeviceType::VirtualGpu:
      return "VirtualGpu";
    case DeviceType::Cpu:
      return "Cpu";
  }
  return "Other";
}

// Keys compare from left to right, so being on a display outweighs being primary, and both
// outweigh the device type. With one primary display on the integrated GPU, that GPU gets {0, 0,
// 1} and an unlisted discrete one {1, 1, 2}, so the integrated GPU wins.
std::expected<std::size_t, std::string> select_adapter(const std::vector<Adapter>& adapters,
                                                       bool surface_given,
                                                       const std::vector<DisplayGpu>& displays) {
  std::optional<std::size_t> best;
  std::array<int, 3> best_key{};
  bool none_primary =
      std::none_of(displays.begin(), displays.end(), [](const DisplayGpu& g) { return g.primary; });
  for (std::size_t i = 0; i < adapters.size(); ++i) {
    const Adapter& a = adapters[i];
    if (surface_given && !a.can_present) continue;
    auto entry = std::find_if(displays.begin(), displays.end(), [&](const DisplayGpu& g) {
      return g.vendor == a.vendor && g.device == a.device;
    });
    bool listed = entry != displays.end();
    int type_rank = 3;
    switch (a.type) {
      case DeviceType::IntegratedGpu:
        type_rank = 1;
        break;
      case DeviceType::DiscreteGpu:
        // A discrete GPU passes an integrated one only if it drives a display, at least two GPUs
        // do, and none is marked primary: then {0, 1, 0} beats {0, 1, 1}. Otherwise its rank 2
        // loses to rank 1.
        type_rank = displays.size() >= 2 && none_primary && listed ? 0 : 2;
        break;
      case DeviceType::Other:
        type_rank = 3;
        break;
      case DeviceType::VirtualGpu:
        type_rank = 4;
        break;
      case DeviceType::Cpu:
        type_rank = 5;
        break;
    }
    // entry may be the end iterator, so listed has to be tested before it is read.
    std::array<int, 3> key{listed ? 0 : 1, listed && entry->primary ? 0 : 1, type_rank};
    // The strict comparison keeps the earlier adapter on equal keys.
    if (!best || key < best_key) {
      best = i;
      best_key = key;
    }
  }
  if (!best) {
    log::warn(kLogTarget, "no GPU can draw to this window; " + std::to_string(adapters.size()) +
                              " were considered");
    return std::unexpected(std::string("no GPU can draw to this window"));
  }
  const Adapter& a = adapters[*best];
  log::info(kLogTarget, "drawing on " + a.name + " (" + std::string(device_type_name(a.type)) +
                            ", " + a.backend + ")");
  return *best;
}

void configure_gpu(GpuSetup& setup, const std::vector<DisplayGpu>& displays,
                   bool device_select_variable_set) {
  // A request function that is already installed still runs first; only its texture limit is
  // replaced.
  auto previous = setup.device_request;
  setup.device_request = [previous](const Adapter& adapter) {
    DeviceRequest request = previous ? previous(adapter) : DeviceRequest{};
    request.max_texture_dimension_2d = adapter.max_image_dimension_2d;
    return request;
  };
  // MESA_VK_DEVICE_SELECT is the GPU API's own choice: when set, it decides.
  if (device_select_variable_set) return;
  setup.low_power = true;
  if (!displays.empty()) {
    // The list is captured by value because the selector outlives this call and the caller's list.
    setup.selector = [displays](const std::vector<Adapter>& adapters, bool surface_given) {
      return select_adapter(adapters, surface_given, displays);
    };
  }
}

std::expected<loom_ui::gui::Image, std::string> decode_png(const unsigned char* bytes,
                                                           std::size_t size) {
  // The decoder takes the length as an int, so a larger size must be refused before the cast.
  if (size > static_cast<std::size_t>(INT32_MAX))
    return std::unexpected(std::string("image too large"));
  int w = 0, h = 0, n = 0;
  // The final 4 forces RGBA whatever channels the file has, which the copy of w * h * 4 bytes
  // below depends on; n only receives the file's own channel count.
  unsigned char* pixels = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &n, 4);
  if (pixels == nullptr) {
    const char* why = stbi_failure_reason();
    return std::unexpected(std::string(why ? why : "cannot decode"));
  }
  // The image gets its own copy of the pixels, so the decoder's buffer can be freed right after.
  // Widening w first keeps the product out of int arithmetic.
  loom_ui::gui::Image image{
      w, h, std::vector<std::uint8_t>(pixels, pixels + static_cast<std::size_t>(w) * h * 4)};
  stbi_image_free(pixels);
  return image;
}

NativeOptions native_options(bool use_gpu, const std::optional<fs::path>& settings_folder) {
  NativeOptions o;
  auto icon = decode_png(kAppIconPng, kAppIconPngSize);
  if (icon) {
    o.icon = std::move(*icon);
  } else {
    // A broken icon is not fatal: the window options are still built, with the icon left at none.
    log::warn(kLogTarget, "app icon: " + icon.error());
  }
  if (settings_folder) o.persistence_path = *settings_folder / kStorageFile;
  o.use_gpu = use_gpu;
  if (use_gpu) {
    GpuSetup setup;
    bool select_set = std::getenv("MESA_VK_DEVICE_SELECT") != nullptr;
    std::vector<DisplayGpu> displays;
    // Skipped when the variable is set, since configure_gpu would not use the list.
    if (!select_set) displays = display_list(enumerate_display_devices());
    configure_gpu(setup, displays, select_set);
    o.gpu = std::move(setup);
  }
  return o;
}

}  // namespace folium
