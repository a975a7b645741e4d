#include "folium/ui/control/frames.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>

#include <mutex>
#include <nlohmann/json.hpp>
#include <span>
#include "folium/codec/png.hpp"
#include "folium/platform/base64.hpp"
#include "folium/ui/control/channel.hpp"
#include "folium/ui/control/input.hpp"
#include "folium/ui/control/window.hpp"
#include "loom/ui/gui/window_metrics.hpp"

namespace folium_ui::control {

namespace {

constexpr double kWaitSeconds = 5;

float window_pixels_per_point(loom_ui::gui::Context& ctx) {
  const auto metrics = loom_ui::gui::window_metrics(ctx);
  return metrics ? metrics->pixels_per_point : 1;
}

// One coordinate in pixels, within 0..limit; none for a coordinate that is not a number
// (an integer conversion of it would be undefined).
std::optional<long> pixel(float points, float ppp, long limit) {
  const double v = std::round(static_cast<double>(points) * static_cast<double>(ppp));
  if (!std::isfinite(v)) return std::nullopt;
  return static_cast<long>(std::clamp(v, 0.0, static_cast<double>(limit)));
}

}  // namespace

double now_seconds() {
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool ReplySlot::send(Reply reply) {
  std::lock_guard lock(lock_);
  if (gone_) return false;
  value_ = std::move(reply);
  ready_.notify_all();
  return true;
}

void ReplySlot::abandon() {
  std::lock_guard lock(lock_);
  gone_ = true;
}

void ReplySlot::drop() {
  std::lock_guard lock(lock_);
  dropped_ = true;
  ready_.notify_all();
}

std::optional<Reply> ReplySlot::wait(double seconds) {
  std::unique_lock lock(lock_);
  ready_.wait_for(lock, std::chrono::duration<double>(seconds),
                  [this] { return value_.has_value() || dropped_; });
  if (!value_) return std::nullopt;
  return std::move(value_);
}

std::shared_ptr<ReplySlot> send(FrameShared& shared, nlohmann::json request) {
  auto slot = std::make_shared<ReplySlot>();
  std::lock_guard lock(shared.lock);
  if (shared.closed) {
    (void)slot->send(std::unexpected(std::string("the app has closed")));
    return slot;
  }
  shared.requests.push_back({std::move(request), slot});
  if (shared.wake) shared.wake();
  return slot;
}

Frames& Frames::operator=(Frames&& other) noexcept {
  if (this != &other) {
    close();
    shared = std::move(other.shared);
    pending = std::move(other.pending);
    screenshots = other.screenshots;
    handle = std::move(other.handle);
    clock = std::move(other.clock);
  }
  return *this;
}

Frames::~Frames() { close(); }

void Frames::close() noexcept {
  for (auto& wait : pending) std::visit([](auto& w) { w.reply->drop(); }, wait);
  pending.clear();
  if (!shared) return;
  std::deque<ControlRequest> queued;
  {
    std::lock_guard lock(shared->lock);
    shared->closed = true;
    shared->wake = nullptr;
    queued.swap(shared->requests);
    shared->injected.clear();
  }
  for (auto& request : queued) request.reply->drop();
  shared.reset();
}

void count_pass(Frames& frames) {
  if (!frames.shared) return;
  std::lock_guard lock(frames.shared->lock);
  ++frames.shared->passes;
}

std::string timed_out(std::string_view what) {
  return std::string(what) +
         " did not happen within 5 s: the window is not being drawn (it may be hidden, "
         "minimized or covered); bring it to the front and retry";
}

std::expected<std::vector<std::uint8_t>, std::string> encode_png(
    int width, int height, const std::vector<std::uint8_t>& rgba) {
  if (width <= 0 || height <= 0 || width > 0x7fffffff / 4 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    return std::unexpected("the image has no pixels to encode");
  // A screenshot is answered while a script waits: the fastest compression, and the
  // filter that costs one subtraction a byte yet still turns flat runs into zeros,
  // keep a full window well under a tenth of a second at a size close to the default.
  auto png = folium_codec::encode_png(rgba, static_cast<std::uint32_t>(width),
                                      static_cast<std::uint32_t>(height), 4, {1, false, false});
  if (!png) {
    if (png.error().kind == folium_codec::CodecErrorKind::NotStarted)
      return std::unexpected("the PNG encoder could not start");
    return std::unexpected(std::move(png.error().message));
  }
  return std::move(*png);
}

Reply screenshot_answer(const loom_ui::gui::Image& image, const std::optional<Region>& region,
                        float ppp) {
  const long w = image.width, h = image.height;
  long x0 = 0, y0 = 0, x1 = w, y1 = h;
  if (region) {
    const auto a = pixel((*region)[0], ppp, w), b = pixel((*region)[1], ppp, h);
    const auto c = pixel((*region)[2], ppp, w), d = pixel((*region)[3], ppp, h);
    if (!a || !b || !c || !d) return std::unexpected("the region is outside the window");
    x0 = *a, y0 = *b, x1 = *c, y1 = *d;
  }
  if (x1 - x0 <= 0 || y1 - y0 <= 0 ||
      image.rgba.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4)
    return std::unexpected("the region is outside the window");
  const long rw = x1 - x0, rh = y1 - y0;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(rw) * static_cast<std::size_t>(rh) * 4);
  for (long y = 0; y < rh; ++y) {
    const std::uint8_t* p = &image.rgba[static_cast<std::size_t>(((y0 + y) * w + x0) * 4)];
    std::uint8_t* q = &out[static_cast<std::size_t>(y * rw * 4)];
    for (long x = 0; x < rw; ++x, p += 4, q += 4) {
      const unsigned a = p[3];
      if (a == 0 || a == 255) {
        std::memcpy(q, p, 4);
        continue;
      }
      // c * 255 / a rounded half up, in integers; a colour above its alpha (not a valid
      // premultiplied pixel) is held at 255.
      for (int i = 0; i < 3; ++i)
        q[i] = static_cast<std::uint8_t>(std::min(255u, (p[i] * 510u + a) / (2 * a)));
      q[3] = static_cast<std::uint8_t>(a);
    }
  }
  auto png = encode_png(static_cast<int>(rw), static_cast<int>(rh), out);
  if (!png) return std::unexpected(png.error());
  nlohmann::json answer;
  answer["png_base64"] = folium_platform::base64::encode(std::span(png->data(), png->size()));
  answer["width"] = rw;
  answer["height"] = rh;
  answer["pixels_per_point"] = std::isfinite(ppp) ? nlohmann::json(ppp) : nlohmann::json(nullptr);
  return answer;
}

void frame_step(Window& window, loom_ui::gui::Context& ctx) {
  std::optional<Control>& slot = window.channel();
  if (!slot) return;
  // Taken out for the stage: the handler may work on the application.
  Control control = std::move(*slot);
  slot.reset();
  Frames& frames = control.frames;

  std::vector<Shot> shots = window.take_screenshots();

  const std::uint64_t done = passes(*frames.shared);
  const double now = frames.clock();
  const float ppp = window_pixels_per_point(ctx);

  std::vector<Pending> still;
  for (auto& pending : frames.pending) {
    if (auto* shot = std::get_if<ScreenshotWait>(&pending)) {
      auto arrived = std::find_if(shots.begin(), shots.end(),
                                  [&](const Shot& s) { return s.number == shot->number; });
      if (arrived != shots.end())
        (void)shot->reply->send(screenshot_answer(arrived->image, shot->region, ppp));
      else if (now - shot->start > kWaitSeconds)
        (void)shot->reply->send(std::unexpected(timed_out("the screenshot")));
      else
        still.push_back(std::move(pending));
      continue;
    }
    auto& wait = std::get<InputWait>(pending);
    if (done >= wait.target) {
      (void)wait.reply->send(std::move(wait.value));
    } else if (now - wait.start > kWaitSeconds) {
      {
        // Input no pass took in time is dropped, so that it does not land later, at
        // some moment the script no longer expects.
        SharedGuard guard(*frames.shared);
        frames.shared->injected.clear();
      }
      (void)wait.reply->send(std::unexpected(timed_out("handling the input")));
    } else {
      still.push_back(std::move(pending));
    }
  }
  frames.pending = std::move(still);

  // While files are being opened on jobs, or their page reads are still being made, the
  // requests wait for them, so that a script sees the window as it is once they are open (as
  // when they opened before the first frame).
  std::deque<ControlRequest> arrived;
  if (!window.opening()) {
    std::lock_guard lock(frames.shared->lock);
    arrived.swap(frames.shared->requests);
  }
  for (auto& request : arrived) {
    if (!frames.handle) {
      (void)request.reply->send(std::unexpected(std::string("the control channel has no handler")));
      continue;
    }
    // A handler that throws answers with the fault; the channel and the window go on.
    Outcome outcome = ErrorNow{};
    try {
      outcome = frames.handle(window, ctx, *frames.shared, request.request);
    } catch (const std::exception& e) {
      outcome = ErrorNow{std::string("internal error: ") + e.what()};
    } catch (...) {
      outcome = ErrorNow{"internal error"};
    }
    if (auto* value = std::get_if<AnswerNow>(&outcome)) {
      (void)request.reply->send(std::move(value->value));
    } else if (auto* error = std::get_if<ErrorNow>(&outcome)) {
      (void)request.reply->send(std::unexpected(std::move(error->text)));
    } else if (auto* later = std::get_if<AfterFrames>(&outcome)) {
      frames.pending.emplace_back(InputWait{request.reply, std::move(later->value),
                                            passes(*frames.shared) + later->frames,
                                            frames.clock()});
    } else {
      const auto& shot = std::get<TakeScreenshot>(outcome);
      const std::uint64_t number = ++frames.screenshots;
      window.ask_screenshot(number);
      frames.pending.emplace_back(
          ScreenshotWait{request.reply, number, shot.region, frames.clock()});
    }
  }
  if (!frames.pending.empty()) ctx.request_repaint();
  window.channel() = std::move(control);
}

}  // namespace folium_ui::control
