#pragma once
// Camera capture: a page holding a photo of a sheet of paper made into a clean scan. The
// command finds the paper's corners on a job and hands them to the view; the user drags
// them onto the sheet's edges on the page (camera/corners.cpp); the capture bar over the
// pages (camera/bar.cpp) leaves one request a frame in the tab's record, which the family's
// step of the frame carries out here: the enhancement and each change of level or strength run on a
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
using canvas::DocView;
using canvas::Vec2;

// The four corners of the paper on a camera photo page, while they are being placed: in
// page-view points (origin at the top-left of the page as shown, the view's rotation
// applied), top-left, top-right, bottom-right, bottom-left as first laid out.
struct CameraCorners {
  enum class State : std::uint8_t { Unset, Idle, Dragging };
  State state = State::Unset;
  std::uint8_t dragged = 0;
  std::uint64_t page = 0;
  std::array<Vec2, 4> corners{};
  friend bool operator==(const CameraCorners&, const CameraCorners&) = default;
};

// A camera page once enhanced: the corners the warp used (user space), the page, the quarter
// turns since, how many steps at the top of the undo history are the enhancement's (one
// "Enhance camera image", then any "Rotate page"), the level (0 Original to 3 Black and
// white) and strength wanted and those the page shows.
struct CameraPage {
  std::array<std::array<double, 2>, 4> corners{};
  std::uint64_t page = 0;
  int rotation = 0;
  std::uint32_t steps = 1;
  std::uint8_t level = 1;
  std::uint8_t strength = 50;
  std::uint8_t applied_level = 1;
  std::uint8_t applied_strength = 50;
  // Whether the capture bar's slider was being dragged last frame.
  bool slider_held = false;
  friend bool operator==(const CameraPage&, const CameraPage&) = default;
};

// What the capture bar asked for in a frame, carried out by the family's next step: the
// enhancement, a change of level or strength, a quarter turn, or the end of the capture
// (then, for the shortcuts, the command `then`).
struct CameraRequest {
  enum class Kind : std::uint8_t { Enhance, Level, Rotate, Leave };
  Kind kind = Kind::Leave;
  bool clockwise = false;
  std::string then;
  friend bool operator==(const CameraRequest&, const CameraRequest&) = default;
};

// The camera's record of one tab: the paper's corners being placed on the photo page, once
// the page is enhanced what that used and what the bar shows, and the bar's request.
struct CameraTab {
  CameraCorners corners;
  std::optional<CameraPage> page;
  std::optional<CameraRequest> request;
};
using canvas::PageTurn;
using canvas::PageXform;
using canvas::Rect;
using canvas::RouteInput;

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
bool corners_step(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn, const DocView& view);
// The corners painted over the page: the page dimmed around them, their outline, handles.
void corners_overlay(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn,
                     const DocView& view);
// The capture bar's row: "Enhance page" and "Cancel" before the page is enhanced, the
// levels, "Clean-up", the turns, "Crop pages", "Organize pages" and "Done" after. Leaves at
// most one request in the tab's record; `enabled` clear disables what changes the page.
void capture_bar(loom_ui::gui::Ui& row, CameraTab& tab, bool enabled, loom_ui::gui::Color icon);
// The bar floating over the pages of `area` while the view is in camera capture.
void floating_bar(loom_ui::gui::Context& ctx, CameraTab& tab, loom_ui::gui::Rect area, bool enabled);

}  // namespace camera_ui

class CameraCapture : services::Held,
                      public commands::FamilyTable<CameraCapture, canvas::DocView*> {
 public:
  explicit CameraCapture(services::Services& services) : services::Held(services) {}

  // The camera's record of the tab showing `doc`, and all of them for the tabs' lifecycle.
  camera_ui::CameraTab& tab(folium_engine::DocId doc) { return tabs_[doc]; }
  services::PerTab<camera_ui::CameraTab>& tabs() { return tabs_; }

  // The requests of the capture bar, carried out by `poll` for the view of the active tab.
  void enhance(canvas::DocView& view);
  void change_level(canvas::DocView& view);
  void rotate(canvas::DocView& view, bool clockwise);
  void leave(canvas::DocView& view);
  // Once a frame: the active tab's request carried out (once that document's page reads are
  // made), then the job's end, its corners or its page put in.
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
  void take_request();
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
    camera_ui::CameraPage planned;
    std::uint32_t undone = 0;
  };
  services::PerTab<camera_ui::CameraTab> tabs_;
  std::optional<Running> running_;
  folium_engine::jobs::Result<std::optional<folium_engine::camera::Corners>> corners_;
  folium_engine::jobs::Result<std::expected<folium_cos::bytes::Buffer, folium_engine::EditError>> page_;
};

}  // namespace folium_ui
