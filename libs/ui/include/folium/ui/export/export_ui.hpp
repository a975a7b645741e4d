#pragma once
// Exporting from the window: the office formats, built on the user interface's thread and
// saved where the save dialog points; the Export dialog's options (kept until the program
// closes), its rows and its body; and the export job that writes page images, page text or
// embedded pictures into a chosen folder on a "folium-export" job, reporting through a
// shared progress slot that the frame reads without waiting.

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

#include "folium/engine/exporting.hpp"
#include "folium/ui/app/frame.hpp"
#include "folium/ui/app/state_names.hpp"
#include "folium/ui/dialogs/page_boxes.hpp"
#include "folium/ui/i18n/languages.hpp"

#include "loom/ui/gui/types.hpp"

namespace loom_ui::gui {
class Ui;
}  // namespace loom_ui::gui

namespace folium_ui {
class FoliumApp;
}  // namespace folium_ui

namespace folium_ui::export_ui {

// The Export dialog's options; they keep their values between openings.
struct ExportOptions {
  double dpi = 150;
  std::uint8_t format = 0;  // 0 PNG, 1 JPEG, 2 TIFF
  std::uint8_t quality = 85;
  std::uint32_t min_pixels = 0;  // 0: no limit
  pageboxes::PageRange pages;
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
// Exports the active document to the office format and asks where to save it.
void export_office_dialog(FoliumApp& app, std::uint8_t format);
// Writes the exported file where the save dialog pointed and says how it went.
void write_office(FoliumApp& app, std::span<const std::uint8_t> bytes, const std::string& path);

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
// Starts the worker of a job whose folder was chosen, and makes its slot the one the frame
// reads.
void launch(FoliumApp& app, ExportJob job, const std::string& folder);
// The Export dialog's Export: the job of its kind for the active document, then the folder.
void start_export(FoliumApp& app, Dialog::ExportPage kind);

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
