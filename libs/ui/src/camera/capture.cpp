// Camera capture in the application: the command that starts it, the capture bar's
// requests, and the "folium-camera" job whose result the frame takes: the paper's corners
// handed to the view, or the enhanced page put in place of the photo as one undo step (and
// the turns made since applied again as one more).

#include <algorithm>
#include <utility>

#include "folium/engine/document.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/camera/capture.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui {

namespace {

constexpr std::string_view kEnhance = i18n::en("Enhance camera image");
constexpr std::string_view kRotate = i18n::en("Rotate page");
constexpr std::string_view kHint = i18n::en("Drag the corners onto the document's edges, then choose Enhance page.");
constexpr std::string_view kWorking = i18n::en("Enhancing the camera image…");
constexpr std::string_view kFinding = i18n::en("Finding the document's corners…");

using folium_engine::camera::ScanLevel;

}  // namespace

std::span<const CameraCapture::Entry> CameraCapture::entries() {
  // The table is static because the returned span points into it. Both run and register_commands
  // read it, so a command added here is reachable by both.
  static constexpr std::array<Entry, 1> kTable{{
      {{"ocr.enhance_camera", when::Modify, "Enhance camera image", "camera"},
       &CameraCapture::start},
  }};
  return kTable;
}

bool CameraCapture::run(std::string_view id, canvas::DocView* view) {
  return run_family_command(*this, entries(), id, view);
}

void CameraCapture::register_commands(CommandRegistry& r) { add_family_commands(r, *this, entries()); }

// Starts the job and puts its handle into the slot. On failure the user is told, the slot keeps
// what it had and false is returned, so callers set running_ only after a true.
template <class T, class F>
bool CameraCapture::submit(F body, folium_engine::jobs::Result<T>& slot) {
  auto started = jobs_.jobs().submit("folium-camera", std::move(body));
  if (!started) {
    notices_.notify(i18n::Text::already_translated(
        i18n::fmt(i18n::t("{label} failed: {e}"),
                  {{"label", i18n::action_label(kEnhance)}, {"e", i18n::describe(started.error())}})));
    return false;
  }
  slot = std::move(*started);
  return true;
}

void CameraCapture::start(canvas::DocView* view) {
  workspace_.choose_page_tool(PageTool::EnhanceCamera);
  notices_.notify(kHint);
  // The tool and the hint come first, so they appear even without a view or while another job
  // runs; in those cases the tab's camera record is left as it is.
  if (view == nullptr || running_) return;
  camera_ui::CameraTab& tab = tabs_[view->doc];
  tab.corners = {};
  tab.page.reset();
  auto job = folium_engine::camera::corners_job(documents_.session(), view->doc, view->page);
  if (!job) return;
  Running running{Work::Corners, view->doc, 0, {}, view->page, {}, 0};
  // The document's generation is noted now and compared when the result arrives; a difference
  // means the document changed meanwhile and the corners found no longer apply.
  if (const auto* doc = documents_.document(view->doc)) running.generation = doc->generation;
  if (!submit([job = std::move(*job)](const folium_engine::jobs::Token&) {
        return folium_engine::camera::detect_corners(job);
      }, corners_))
    return;
  running_ = std::move(running);
  poll();
}

void CameraCapture::enhance(canvas::DocView& view) {
  const camera_ui::CameraTab& tab = tabs_[view.doc];
  if (running_ || tab.corners.state == camera_ui::CameraCorners::State::Unset) return;
  const folium_engine::Document* doc = documents_.document(view.doc);
  const std::uint64_t page = tab.corners.page;
  if (doc == nullptr || page >= doc->info.pages.size()) return;
  // The corners are kept in the page's user space from here on, both for the job and in the
  // planned record, so change_level can use them again without converting.
  const auto corners = camera_ui::to_user(doc->info.pages[page], tab.corners.corners);
  auto job = folium_engine::camera::camera_job(documents_.session(), view.doc, page, corners,
                                               ScanLevel::Colour, 50);
  if (!job) {
    notices_.notify(i18n::Text::already_translated(i18n::fmt(
        i18n::t("{label} failed: {e}"), {{"label", i18n::action_label(kEnhance)}, {"e", i18n::describe(job.error())}})));
    return;
  }
  camera_ui::CameraPage planned;
  for (std::size_t i = 0; i < 4; ++i) planned.corners[i] = {corners[i].x, corners[i].y};
  planned.page = page;
  // Copies the job into the record before the lambda below moves it away; finish_page needs that
  // copy to build the edit.
  Running running{Work::Enhance, view.doc, doc->generation, *job, page, planned, 0};
  if (!submit([job = std::move(*job)](const folium_engine::jobs::Token& stop) {
        return folium_engine::camera::enhance(job, stop);
      }, page_))
    return;
  running_ = std::move(running);
  poll();
}

void CameraCapture::change_level(canvas::DocView& view) {
  camera_ui::CameraTab& tab = tabs_[view.doc];
  if (running_ || !tab.page) return;
  camera_ui::CameraPage& camera = *tab.page;
  const folium_engine::Document* doc = documents_.document(view.doc);
  if (doc == nullptr || !doc->editor) return;
  // The enhancement's steps are taken back by their labels: the turns above it, then it;
  // another edit on top means the user went on, and the change is refused.
  std::uint32_t undone = 0;
  for (std::uint32_t k = 0; k < camera.steps; ++k) {
    doc = documents_.document(view.doc);
    if (doc == nullptr || !doc->editor || doc->editor->undo.empty()) break;
    const bool deepest = k + 1 == camera.steps;
    // With three steps, the top two must be labelled as turns and the third as the enhancement.
    // The labels checked are those set by the edits, so kEnhance and kRotate must stay equal to
    // them.
    if (doc->editor->undo.back().label.text() != (deepest ? kEnhance : kRotate)) break;
    if (!documents_.undo_step(view.doc)) break;
    ++undone;
  }
  if (undone != camera.steps) {
    // Only part of the steps could be taken back, so those are redone and the bar's choices return
    // to the applied values. With three steps and one undone, one redo follows.
    for (std::uint32_t k = 0; k < undone; ++k) (void)documents_.redo_step(view.doc);
    camera.level = camera.applied_level;
    camera.strength = camera.applied_strength;
    return;
  }
  folium_engine::camera::Corners corners{};
  for (std::size_t i = 0; i < 4; ++i) corners[i] = {camera.corners[i][0], camera.corners[i][1]};
  // The job is made after the undo, so it reads the page as it was before enhancement and levels
  // do not pile up on one another.
  auto job = folium_engine::camera::camera_job(documents_.session(), view.doc, camera.page, corners,
                                               static_cast<ScanLevel>(camera.level), camera.strength);
  // Fetched again because the undo steps may have changed the generation; the older number would
  // make finish_page discard the result.
  doc = documents_.document(view.doc);
  Running running{Work::Level, view.doc, doc ? doc->generation : 0, job ? *job : folium_engine::camera::CameraJob{},
                  camera.page, camera, undone};
  if (!job || !submit([job = *job](const folium_engine::jobs::Token& stop) {
        return folium_engine::camera::enhance(job, stop);
      }, page_)) {
    if (!job)
      notices_.notify(i18n::Text::already_translated(i18n::fmt(
          i18n::t("{label} failed: {e}"), {{"label", i18n::action_label(kEnhance)}, {"e", i18n::describe(job.error())}})));
    // restore reads the number of undone steps from running_, so the record is set for that one
    // call and cleared again.
    running_ = std::move(running);
    restore(view);
    running_.reset();
    return;
  }
  running_ = std::move(running);
  poll();
}

// Needs running_ to be set. The undone steps are redone even if the tab's camera page is gone, as
// after leave; the level and strength are reset only if it is still there.
void CameraCapture::restore(canvas::DocView& view) {
  for (std::uint32_t k = 0; k < running_->undone; ++k) (void)documents_.redo_step(view.doc);
  if (auto& page = tabs_[view.doc].page) {
    page->level = page->applied_level;
    page->strength = page->applied_strength;
  }
}

void CameraCapture::rotate(canvas::DocView& view, bool clockwise) {
  auto& page = tabs_[view.doc].page;
  if (running_ || !page) return;
  const int degrees = clockwise ? 90 : -90;
  if (!documents_.apply(folium_engine::Edit::RotatePages{{page->page}, degrees})) return;
  // The angle adds up with its sign while steps counts the edits: right, right, left gives 90
  // degrees in 3 steps. change_level undoes the 3, and finish_page puts back one turn of 90.
  page->rotation += degrees;
  page->steps += 1;
}

void CameraCapture::leave(canvas::DocView& view) {
  // Only asks the job to stop. running_ stays set until poll sees the end, which lets finish_page
  // redo the steps a level change had undone.
  if (running_ && running_->doc == view.doc) cancel();
  camera_ui::CameraTab& tab = tabs_[view.doc];
  tab.corners = {};
  tab.page.reset();
  tab.request.reset();
  if (workspace_.page_tool() == PageTool::EnhanceCamera) workspace_.set_page_tool(PageTool::None);
}

void CameraCapture::cancel() {
  corners_.cancel();
  page_.cancel();
}

std::optional<std::string> CameraCapture::running_on(folium_engine::DocId doc) const {
  if (!running_ || running_->doc != doc) return std::nullopt;
  return std::string(i18n::t(running_->work == Work::Corners ? kFinding : kWorking));
}

void CameraCapture::finish_corners() {
  auto found = corners_.try_take();
  // An empty take from a job that has not ended means wait for a later frame. An ended job without
  // a result goes on, so that running_ and the progress notice are cleared.
  if (!found && !corners_.ended()) return;
  const Running running = *std::exchange(running_, std::nullopt);
  notices_.end_progress(i18n::t(kFinding));
  canvas::DocView* view = documents_.view(running.doc);
  const folium_engine::Document* doc = documents_.document(running.doc);
  // A view moved on (another tool, a change of the document, corners being dragged) keeps
  // what it has.
  camera_ui::CameraTab& tab = tabs_[running.doc];
  if (view == nullptr || doc == nullptr || doc->generation != running.generation || !found || !*found ||
      workspace_.page_tool() != PageTool::EnhanceCamera || tab.page ||
      tab.corners.state == camera_ui::CameraCorners::State::Dragging || running.page >= doc->info.pages.size())
    return;
  camera_ui::CameraCorners corners;
  corners.state = camera_ui::CameraCorners::State::Idle;
  corners.page = running.page;
  corners.corners = camera_ui::from_user(doc->info.pages[running.page], **found);
  tab.corners = corners;
}

void CameraCapture::finish_page() {
  auto made = page_.try_take();
  if (!made && !page_.ended()) return;
  // running_ is emptied before anything else, so each early return below leaves the way free for a
  // new job.
  Running running = *std::exchange(running_, std::nullopt);
  notices_.end_progress(i18n::t(kWorking));
  canvas::DocView* view = documents_.view(running.doc);
  const folium_engine::Document* doc = documents_.document(running.doc);
  const bool still = view != nullptr && doc != nullptr && doc->generation == running.generation &&
                     documents_.active() == running.doc;
  const auto put_back = [&] {
    // Only a level change undid steps beforehand; a first enhancement has nothing to put back.
    if (view == nullptr || running.work != Work::Level) return;
    running_ = running;
    restore(*view);
    running_.reset();
  };
  if (!made || !still) {
    // Cancelled, or the document changed or closed meanwhile: nothing is applied.
    if (still) put_back();
    return;
  }
  if (!*made) {
    // A cancelled job is no news to the user, so it gets no notice, but its undone steps are still
    // put back.
    if (made->error().kind() != folium_engine::EditError::Kind::Cancelled)
      notices_.notify(i18n::Text::already_translated(i18n::fmt(
          i18n::t("{label} failed: {e}"), {{"label", i18n::action_label(kEnhance)}, {"e", i18n::describe(made->error())}})));
    put_back();
    return;
  }
  if (!documents_.apply(folium_engine::camera::camera_edit(running.job, **made))) {
    put_back();
    return;
  }
  camera_ui::CameraPage next = running.planned;
  next.steps = 1;
  // Brings the summed turns into 0 to 359: -90 becomes 270, and four right turns, 360, become 0
  // and need no edit.
  const int turn = ((next.rotation % 360) + 360) % 360;
  if (running.work == Work::Level && turn != 0 &&
      documents_.apply(folium_engine::Edit::RotatePages{{next.page}, turn}))
    next.steps = 2;
  // A first enhancement has no turns of its own yet. After a level change the angle is kept, so
  // the next change can apply it again.
  if (running.work == Work::Enhance) next.rotation = 0;
  next.applied_level = next.level;
  next.applied_strength = next.strength;
  next.slider_held = false;
  camera_ui::CameraTab& tab = tabs_[running.doc];
  tab.page = next;
  tab.corners = {};
}

void CameraCapture::take_request() {
  const auto active = documents_.active();
  // Only the active tab's request is taken; one left in another tab stays there until that tab is
  // active.
  if (!active) return;
  camera_ui::CameraTab& tab = tabs_[*active];
  if (!tab.request) return;
  // A request for a document whose page reads are still being made waits for them.
  if (const auto* doc = documents_.document(*active); doc && doc->reads_pending()) return;
  // The request is cleared before it is carried out, because enhance and change_level call poll,
  // which comes back here; otherwise the same request would run again.
  const camera_ui::CameraRequest request = *std::exchange(tab.request, std::nullopt);
  canvas::DocView* view = documents_.view(*active);
  if (view == nullptr) return;
  using K = camera_ui::CameraRequest::Kind;
  switch (request.kind) {
    case K::Enhance:
      enhance(*view);
      break;
    case K::Level:
      change_level(*view);
      break;
    case K::Rotate:
      rotate(*view, request.clockwise);
      break;
    case K::Leave:
      // Capture ends before the command runs, so the crop tool starts from a plain view.
      leave(*view);
      if (!request.then.empty()) workspace_.run_command(request.then);
      break;
  }
}

// Requests are taken before the job is looked at, so a job started in this call may already be
// finished in it.
void CameraCapture::poll() {
  take_request();
  if (!running_) return;
  if (running_->work == Work::Corners)
    finish_corners();
  else
    finish_page();
  if (running_) {
    notices_.show_progress(ProgressText{std::string(*running_on(running_->doc)), 0, true});
    // Asks for another frame while the job runs, so its result is picked up even if the user does
    // nothing.
    notices_.repaint_after(0.1);
  }
}

}  // namespace folium_ui
