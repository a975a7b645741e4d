#pragma once
// The control channel's requests as the frame answers them. The channel's threads hand
// each request over with a reply slot; the frame runs it through the request handler and
// keeps those whose answer depends on later frames (injected input still to be handled,
// a screenshot the window shell delivers a frame later) until they are answered or time
// out after 5 s.
//
// The roles of the types, as the protocol's documentation names them:
//   `Frames`       the UI half of the channel (`Control`: receiver, pending list and the
//                  next screenshot number);
//   `FrameShared`  the request channel towards the UI thread together with the pass count
//                  and the input queue (`ControlRequest` values travel in it);
//   `ReplySlot`    one request's reply channel;
//   `InputWait`    a reply that waits for input passes (`Pending::AfterInput`);
//   `ScreenshotWait` a reply that waits for the window image (`Pending::Screenshot`);
//   `AnswerNow`, `ErrorNow` a finished `Reply`; `AfterFrames` the `AfterInput` outcome;
//   `TakeScreenshot` the `Screenshot` outcome.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "folium/ui/control/tree.hpp"
#include "loom/ui/gui/context.hpp"
#include "loom/ui/gui/textures.hpp"

namespace folium_ui::control {

class Window;

// Seconds since a process-wide start taken on first use (monotonic).
double now_seconds();

using Reply = std::expected<nlohmann::json, std::string>;

// The one-answer hand-over to the thread that waits for a request's reply.
class ReplySlot {
 public:
  // False when the waiting side has gone (the answer is dropped).
  bool send(Reply reply);
  // The waiting side gives up; later answers are dropped.
  void abandon();
  // The answering side has gone without answering (the window closed): a waiter stops
  // waiting at once.
  void drop();
  // Waits up to `seconds` for the answer and takes it (the channel's threads, never the
  // UI thread); none when it has not come or will not come.
  std::optional<Reply> wait(double seconds);

 private:
  std::mutex lock_;
  std::condition_variable ready_;
  std::optional<Reply> value_;
  bool gone_ = false;
  bool dropped_ = false;
};

struct ControlRequest {
  nlohmann::json request;
  std::shared_ptr<ReplySlot> reply;
};

// One thing a script does to the window: an input event as the window system would send
// it, or an action on a widget of the tree (a click, taking the focus).
using Injected = std::variant<loom_ui::gui::InputEvent, loom_ui::gui::Action>;
// What one pass takes from the script's input.
using Batch = std::vector<Injected>;

// Shared with the channel's threads and the window's plug-in: new requests, the pass
// count, the input batches still to be fed to passes and the last pass's widget tree.
// `closed` is set when the UI half goes; `wake` asks the window for a frame and is called
// only under the lock while the UI half exists (the GUI context does not outlive it).
// `broken` is set when code holding the lock through `SharedGuard` failed half-way: the
// tree and the queue may then be half-changed and are no longer trusted.
struct FrameShared {
  std::mutex lock;
  std::deque<ControlRequest> requests;
  std::uint64_t passes = 0;
  std::deque<Batch> injected;
  AccessTree tree;
  bool broken = false;
  bool closed = false;
  std::function<void()> wake;
};

// Holds `FrameShared`'s lock; when the holder leaves by an exception, the record is
// marked broken (a mutex of the standard library does not tell the next holder).
class SharedGuard {
 public:
  explicit SharedGuard(FrameShared& shared)
      : shared_(shared), lock_(shared.lock), unwinding_(std::uncaught_exceptions()) {}
  ~SharedGuard() {
    if (std::uncaught_exceptions() > unwinding_) shared_.broken = true;
  }
  SharedGuard(const SharedGuard&) = delete;
  SharedGuard& operator=(const SharedGuard&) = delete;
  bool broken() const { return shared_.broken; }

 private:
  FrameShared& shared_;
  std::lock_guard<std::mutex> lock_;
  int unwinding_;
};

// Hands one request to the UI thread and wakes the window; never blocks. When the UI
// half has gone, the slot already holds the failure "the app has closed".
std::shared_ptr<ReplySlot> send(FrameShared& shared, nlohmann::json request);

// A region in points: x0, y0, x1, y1.
using Region = std::array<float, 4>;

// What the request handler decides for one request.
struct AnswerNow {
  nlohmann::json value;
};
struct ErrorNow {
  std::string text;
};
struct AfterFrames {
  nlohmann::json value;
  std::uint64_t frames = 0;
};
struct TakeScreenshot {
  std::optional<Region> region;
};
using Outcome = std::variant<AnswerNow, ErrorNow, AfterFrames, TakeScreenshot>;
using Handler = std::function<Outcome(Window&, loom_ui::gui::Context&, FrameShared&,
                                      const nlohmann::json& request)>;

struct InputWait {
  std::shared_ptr<ReplySlot> reply;
  nlohmann::json value;
  std::uint64_t target = 0;
  double start = 0;
};
struct ScreenshotWait {
  std::shared_ptr<ReplySlot> reply;
  std::uint64_t number = 0;
  std::optional<Region> region;
  double start = 0;
};
using Pending = std::variant<InputWait, ScreenshotWait>;

// A screenshot the window shell delivered, with the number it was asked with.
struct Shot {
  std::uint64_t number = 0;
  loom_ui::gui::Image image;  // physical pixels, premultiplied alpha
};

// The frame's side of the channel. When it is destroyed (the application state goes
// with the window), queued and waiting requests are dropped, so their connections answer
// at once, and later requests fail with "the app has closed".
struct Frames {
  std::shared_ptr<FrameShared> shared = std::make_shared<FrameShared>();
  std::vector<Pending> pending;
  std::uint64_t screenshots = 0;
  Handler handle;
  // The clock (replaceable in tests).
  std::function<double()> clock = now_seconds;

  Frames() = default;
  Frames(Frames&&) noexcept = default;
  Frames& operator=(Frames&& other) noexcept;
  ~Frames();

 private:
  void close() noexcept;
};

// "{what} did not happen within 5 s: the window is not being drawn (…); bring it to the
// front and retry".
std::string timed_out(std::string_view what);

// The answer for a delivered screenshot: the region cut to the image (in pixels), the
// pixels made straight-alpha, a PNG in Base64 with its size and the pixels per point.
// Error: "the region is outside the window", or the PNG encoder's text.
Reply screenshot_answer(const loom_ui::gui::Image& image, const std::optional<Region>& region,
                        float pixels_per_point);

// An 8-bit RGBA PNG of `rgba` (straight alpha).
std::expected<std::vector<std::uint8_t>, std::string> encode_png(
    int width, int height, const std::vector<std::uint8_t>& rgba);

// The control step of the frame logic, on the window the channel drives.
void frame_step(Window& window, loom_ui::gui::Context& ctx);

// One pass of the window has been drawn (the waits for input count these); the window's
// plug-in counts them, tests without one call this.
void count_pass(Frames& frames);

}  // namespace folium_ui::control
