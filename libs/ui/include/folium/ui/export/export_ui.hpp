#pragma once
// Exporting from the window: the office formats' names; the Export dialog's options and
// its rows; and the export job that writes page images, page text or embedded pictures
// into a chosen folder on a "folium-export" job, reporting through a shared progress slot
// that the frame reads without waiting. The export family (export/family.hpp) starts it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <mutex>

#include "folium/engine/exporting.hpp"
#include "folium/ui/shared/page_range.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/i18n/languages.hpp"

#include "loom/ui/gui/types.hpp"

namespace folium_ui {

// The progress of a running export, shared with its worker under `lock`.
struct ExportProgress {
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  // Set when the export ended; shown as it is.
  std::optional<std::string> final_message;
};
struct ExportSlot {
  std::mutex lock;
  std::optional<ExportProgress> value;
};

}  // namespace folium_ui

namespace folium_ui::export_ui {

// The Export dialog's pages: what it writes of the pages.
enum class ExportPage : std::uint8_t { Image, Text, AllImages };

// The Export dialog's options; they keep their values between openings.
struct ExportOptions {
  double dpi = 150;
  std::uint8_t format = 0;  // 0 PNG, 1 JPEG, 2 TIFF
  std::uint8_t quality = 85;
  std::uint32_t min_pixels = 0;  // 0: no limit
  // All pages or a span, each with only its even or odd pages if chosen.
  marks_ui::PageRange pages;
};

// The offered resolutions and smallest picture sizes, in their order.
inline constexpr double kResolutions[] = {72, 96, 150, 300, 600};
inline constexpr std::uint32_t kSmallestSides[] = {0, 16, 32, 64, 128, 256};
// The quality JPEG starts at when it is chosen.
inline constexpr std::uint8_t kFirstJpegQuality = 85;

// ---- Office formats ----

// The extension of an office format: 0 "docx", 1 "pptx", 2 "html", 3 "rtf".
std::string_view office_extension(std::uint8_t format);
// A document's name without every trailing ".pdf", then every trailing ".PDF".
std::string file_stem(std::string_view name);

// ---- The export job ----

struct ExportJob {
  std::filesystem::path folder;
  std::string folder_text;
  folium_engine::exporting::ExportSource source;
  std::vector<std::size_t> pages;
  std::string stem;
  std::uint8_t mode = 0;  // 0 page images, 1 text, 2 embedded pictures
  double dpi = 150;
  std::uint8_t format = 0;
  std::uint8_t quality = 85;
  std::uint32_t min_pixels = 0;
  i18n::Lang language;
  std::shared_ptr<ExportSlot> progress = std::make_shared<ExportSlot>();
};

// The extension of page images of a format: "png", "jpg" or "tif".
std::string_view image_extension(std::uint8_t format);
// Replaces the slot's progress.
void report(ExportSlot& slot, std::uint64_t total, std::uint64_t done,
            std::optional<std::string> message);
// Writes one file into the folder; the error names the file.
std::optional<std::string> write_file(const std::filesystem::path& folder, const std::string& name,
                                      std::span<const std::uint8_t> bytes);
// " (n at d dpi, the largest size they can be drawn at)" when pages had to be drawn
// smaller than asked, else empty.
std::string resolution_note(const ExportJob& job);
// The worker: writes the files of the job's mode and leaves its last message in the slot.
// A stop asked between two files ends it without a message.
void run(ExportJob& job, const std::stop_token& stop = {});

// ---- The dialog's rows ----

std::string resolution_label(double dpi);
std::string smallest_label(std::uint32_t pixels);
void resolution_choices(loom_ui::gui::Ui& ui, loom_ui::gui::Vec2 at, double& dpi);
// Choosing JPEG from another format starts it at kFirstJpegQuality.
void format_buttons(loom_ui::gui::Ui& ui, loom_ui::gui::Vec2 at, std::uint8_t& format,
                    std::uint8_t& quality);
void smallest_choices(loom_ui::gui::Ui& ui, loom_ui::gui::Vec2 at, std::uint32_t& pixels);
// True when the enabled button was clicked or activated.
bool export_button(loom_ui::gui::Ui& ui, loom_ui::gui::Vec2 at, bool enabled);

}  // namespace folium_ui::export_ui
