#pragma once
// Camera capture: a page holding a photo of a sheet of paper made into a clean scan. The
// command finds the paper's corners on a job and hands them to the view; the user drags
// them onto the sheet's edges on the page (camera/corners.cpp); the capture bar over the
// pages (camera/bar.cpp) leaves one request a frame in the view, which the frame's pending
// step carries out here: the enhancement and each change of level or strength run on a
// "folium-camera" job, and the frame that takes the result applies the new page. Built from
// the documents, notice, jobs and workspace services; the application owns one.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "folium/engine/camera.hpp"
#include "folium/engine/doc_id.hpp"
#include "folium/engine/jobs.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/page_route.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui {

namespace camera_ui {

using Corners = folium_engine::camera::Corners;
using canvas::CameraCorners;
using canvas::CameraPage;
using canvas::DocView;
using canvas::PageTurn;
using canvas::PageXform;
using canvas::Rect;
using canvas::RouteInput;
using canvas::Vec2;

// The corners laid out 5 % in from the edges of a page shown `size` points large.
CameraCorners laid_out(std::uint64_t page, Vec2 size);
// A corner of the page as shown (page-view points) on the screen, and back (clamped to the
// page).
Vec2 on_screen(const PageXform& xform, Vec2 corner);
Vec2 from_screen(const PageXform& xform, Vec2 point);
// The index of the corner within 12 px of `point` (the nearest; the lower on a tie).
std::optional<std::uint8_t> grabbed(const PageXform& xform, const CameraCorners& corners, Vec2 point);
// Page-view points of a page and user space, through the page's box and /Rotate.
Corners to_user(const folium_render::inspect::PageInfo& page, const std::array<Vec2, 4>& corners);
std::array<Vec2, 4> from_user(const folium_render::inspect::PageInfo& page, const Corners& corners);

// The corners' step on one page: lays them out, picks and drags them. True when it used
// the pointer.
bool corners_step(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn, DocView& view);
// The corners painted over the page: the page dimmed around them, their outline, handles.
void corners_overlay(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn,
                     const DocView& view);
// The capture bar's row: "Enhance page" and "Cancel" before the page is enhanced, the
// levels, "Clean-up", the turns, "Crop pages", "Organize pages" and "Done" after. Leaves at
// most one request in the view's pending slot; `enabled` clear disables what changes the
// page.
void capture_bar(loom_ui::gui::Ui& row, DocView& view, bool enabled, loom_ui::gui::Color icon);
// The bar floating over the pages of `area` while the view is in camera capture.
void floating_bar(loom_ui::gui::Context& ctx, DocView& view, loom_ui::gui::Rect area, bool enabled);

}  // namespace camera_ui

class CameraCapture : services::Held,
                      public commands::FamilyTable<CameraCapture, canvas::DocView*> {
 public:
  explicit CameraCapture(services::Services& services) : services::Held(services) {}

  // The requests of the capture bar, carried out in the frame's pending step for the view
  // of the active tab.
  void enhance(canvas::DocView& view);
  void change_level(canvas::DocView& view);
  void rotate(canvas::DocView& view, bool clockwise);
  void leave(canvas::DocView& view);
  // Once a frame: the job's end, its corners or its page put in.
  void poll();
  // Asks the job to stop; what it makes is not used.
  void cancel();
  // The progress text while a job works on `doc`.
  std::optional<std::string> running_on(folium_engine::DocId doc) const;

  // Runs the family's command `id`; false for an id it has no action for.
  bool run(std::string_view id, canvas::DocView* view);
  static std::span<const Entry> entries();
  void register_commands(CommandRegistry& registry);

  // What the running job is for.
  enum class Work : std::uint8_t { Corners, Enhance, Level };

 private:
  void start(canvas::DocView* view);
  // Starts `body` as the "folium-camera" job; false (and the notice) when it could not.
  template <class T, class F>
  bool submit(F body, folium_engine::jobs::Result<T>& slot);
  void finish_corners();
  void finish_page();
  // Puts the undone steps of a refused or failed change back and the bar's values with them.
  void restore(canvas::DocView& view);

  struct Running {
    Work work = Work::Corners;
    folium_engine::DocId doc;
    std::uint64_t generation = 0;
    folium_engine::camera::CameraJob job;
    std::uint64_t page = 0;
    canvas::CameraPage planned;
    std::uint32_t undone = 0;
  };
  std::optional<Running> running_;
  folium_engine::jobs::Result<std::optional<folium_engine::camera::Corners>> corners_;
  folium_engine::jobs::Result<std::expected<folium_cos::bytes::Buffer, folium_engine::EditError>> page_;
};

}  // namespace folium_ui
