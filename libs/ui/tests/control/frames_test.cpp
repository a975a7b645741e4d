// Control-channel requests in the frame: waits for frames, time-outs, screenshot numbers,
// regions, straight alpha and the PNG answer, read back through libpng.

#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <limits>

#include "folium/ui/app.hpp"
#include "folium/ui/app/control_window.hpp"
#include <mutex>
#include <nlohmann/json.hpp>
#include <tuple>
#include "folium/ui/control/frames.hpp"
#include "folium/platform/base64.hpp"
#include "folium/ui/control/channel.hpp"
#include "loom/ui/gui/harness.hpp"

namespace folium_ui::control {
namespace {

using loom_ui::gui::Image;

// The PNG read back: width, height and straight RGBA.
Image read_png(const std::string& base64_text) {
  // EXPECT does not stop the function, so text that fails to decode goes on to the check below and
  // yields an empty Image. The callers' ASSERTs on size then end the test before any pixel is
  // indexed.
  const auto bytes = folium_platform::base64::decode(base64_text);
  EXPECT_TRUE(bytes);
  png_image image{};
  // libpng's simplified API wants a zeroed png_image with its version set before reading begins.
  image.version = PNG_IMAGE_VERSION;
  if (!bytes || !png_image_begin_read_from_memory(&image, bytes->data(), bytes->size())) return {};
  // The format must be set before PNG_IMAGE_SIZE is used, because the macro works out the size
  // from it: four bytes a pixel for RGBA, so 40 by 20 takes 3200 bytes.
  image.format = PNG_FORMAT_RGBA;
  Image out{static_cast<int>(image.width), static_cast<int>(image.height),
            std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  // A row stride of 0 means rows packed without padding, which matches how Image stores them.
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr));
  return out;
}

Image solid(int w, int h, std::array<std::uint8_t, 4> px) {
  Image img{w, h, {}};
  for (int i = 0; i < w * h; ++i) img.rgba.insert(img.rgba.end(), px.begin(), px.end());
  return img;
}

TEST(ControlScreenshot, RegionsAndStraightAlpha) {
  // The picture handed in is premultiplied: 64 at alpha 128 stands for the straight value 64 * 255
  // / 128 = 127.5, which rounds to the 128 expected below.
  const Image img = solid(40, 20, {64, 64, 64, 128});
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::string outside = "the region is outside the window";
  // Each row holds a region in points, the pixels per point, and the expected size in pixels. A
  // region is two corners, not a corner and a size. At 2 pixels per point, {15, 5, 100, 100}
  // starts at pixel (30, 10) and is cut at (40, 20), which leaves 10 by 10.
  const std::tuple<std::optional<Region>, float, int, int> good[] = {
      {std::nullopt, 2.0f, 40, 20},
      {Region{0, 0, 10, 5}, 2.0f, 20, 10},
      {Region{15, 5, 100, 100}, 2.0f, 10, 10},  // cut to the window
  };
  for (const auto& [region, ppp, w, h] : good) {
    auto answer = screenshot_answer(img, region, ppp);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ((*answer)["width"], w);
    EXPECT_EQ((*answer)["height"], h);
    EXPECT_EQ((*answer)["pixels_per_point"], 2.0);
    const Image back = read_png((*answer)["png_base64"]);
    ASSERT_EQ(back.width, w);
    ASSERT_EQ(back.height, h);
    // The first pixel is enough, since the whole source has one colour.
    EXPECT_EQ(std::vector<std::uint8_t>(back.rgba.begin(), back.rgba.begin() + 4),
              (std::vector<std::uint8_t>{128, 128, 128, 128}));
  }
  // In turn: an empty region, one past the right edge (50 against a width of 40), a NaN corner,
  // infinite corners, and corners in reverse order. All share one message.
  for (const Region& bad : {Region{0, 0, 0, 0}, Region{50, 0, 60, 10}, Region{nan, 0, 5, 5},
                            Region{0, 0, inf, -inf}, Region{5, 5, 2, 2}})
    EXPECT_EQ(screenshot_answer(img, bad, 1.0f), std::unexpected(outside));
  // JSON has no NaN, so the scale is reported as null; with no region to convert, the picture
  // itself can still be answered.
  EXPECT_EQ((*screenshot_answer(img, std::nullopt, nan))["pixels_per_point"], nullptr);
}

TEST(ControlScreenshot, AlphaTable) {
  // Each row is the premultiplied input and the straight output. Alpha 0 leaves the colour alone,
  // which avoids a division by zero, and alpha 255 changes nothing. In the last row 200 * 255 /
  // 100 = 510 is capped at 255, and 1 * 255 / 100 = 2.55 rounds to 3.
  const std::pair<std::array<std::uint8_t, 4>, std::array<std::uint8_t, 4>> rows[] = {
      {{64, 64, 64, 128}, {128, 128, 128, 128}},
      {{10, 20, 30, 0}, {10, 20, 30, 0}},
      {{10, 20, 30, 255}, {10, 20, 30, 255}},
      {{200, 1, 0, 100}, {255, 3, 0, 100}},
  };
  for (const auto& [in, want] : rows) {
    const Image back =
        read_png((*screenshot_answer(solid(1, 1, in), std::nullopt, 1))["png_base64"]);
    ASSERT_EQ(back.rgba.size(), 4u);
    EXPECT_EQ((std::array{back.rgba[0], back.rgba[1], back.rgba[2], back.rgba[3]}), want);
  }
}

TEST(ControlScreenshot, AWindowSizedPictureComesBackPixelForPixel) {
  // Flat areas, fine detail and translucent pixels in a picture of a window's size: the
  // fast encoder settings must not change a pixel.
  Image img{1920, 1080, std::vector<std::uint8_t>(1920 * 1080 * 4)};
  std::uint32_t noise = 12345;
  for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
    const std::size_t p = i / 4, x = p % 1920, y = p / 1920;
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same picture on
    // each run.
    noise = noise * 1103515245u + 12345u;
    const bool page = x > 400 && x < 1500 && y > 60;
    // The top four bits are zero for about one value in sixteen, so the light page is sprinkled
    // with dark specks while the area around it keeps one grey.
    const std::uint8_t grey = page ? (noise >> 28 == 0 ? 20 : 250) : 40;
    img.rgba[i] = grey;
    // The cast keeps the low eight bits, so the ramp starts again every 256 pixels: x = 300 gives
    // 44.
    img.rgba[i + 1] = static_cast<std::uint8_t>(x);
    img.rgba[i + 2] = static_cast<std::uint8_t>(y);
    img.rgba[i + 3] = 255;
  }
  auto answer = screenshot_answer(img, std::nullopt, 1.0f);
  ASSERT_TRUE(answer) << answer.error();
  const Image back = read_png((*answer)["png_base64"]);
  ASSERT_EQ(back.width, 1920);
  ASSERT_EQ(back.height, 1080);
  EXPECT_TRUE(back.rgba == img.rgba);
  // And it is still compressed: well under the raw size.
  EXPECT_LT(folium_platform::base64::decode((*answer)["png_base64"].get<std::string>())->size(), img.rgba.size() / 2);
}

// Tests the frame step apart from any real method: the handler ignores the request and returns
// whatever next holds, and time is the clock member, which tests move by hand.
struct FrameRig {
  loom_ui::gui::Harness h;
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  ControlWindow window{*app};
  double clock = 100;
  Outcome next = AnswerNow{};
  FrameRig() {
    control_of(*app).channel.emplace();
    control_of(*app).channel->frames.clock = [this] { return clock; };
    control_of(*app).channel->frames.handle = [this](Window&, loom_ui::gui::Context&, FrameShared&,
                                         const nlohmann::json&) { return next; };
  }
  FrameShared& shared() { return *control_of(*app).channel->frames.shared; }
  // This only queues the request. The handler reads next when the frame runs, so if two requests
  // are queued before one frame, both get the outcome set last.
  std::shared_ptr<ReplySlot> ask(Outcome outcome) {
    next = std::move(outcome);
    auto slot = std::make_shared<ReplySlot>();
    std::lock_guard lock(shared().lock);
    shared().requests.push_back({nlohmann::json::object(), slot});
    return slot;
  }
  // The pass is counted after the frame, so frame_step sees the number of passes completed before
  // its own. Waits measured in frames depend on this order.
  void frame() {
    h.frame(clock, [&](loom_ui::gui::Ui&) { frame_step(window, h.ctx()); });
    std::lock_guard lock(shared().lock);
    ++shared().passes;
  }
  static std::optional<Reply> peek(const std::shared_ptr<ReplySlot>& slot) { return slot->wait(0); }
};

TEST(ControlFrames, AnswersNowAndAfterTwoFrames) {
  FrameRig rig;
  // This request is handled in the same frame as the next one, when next already holds the error,
  // so only the second slot is checked.
  auto now = rig.ask(AnswerNow{nlohmann::json{{"ok", 1}}});
  auto failed = rig.ask(ErrorNow{"no such method"});
  rig.frame();
  EXPECT_EQ(FrameRig::peek(failed), Reply(std::unexpected("no such method")));
  rig.next = AnswerNow{nlohmann::json{{"ok", 1}}};
  auto waited = rig.ask(AfterFrames{nlohmann::json("done"), 2});
  rig.frame();  // arrives at pass 1: answered at pass 3
  rig.frame();
  // Three passes have been counted by now, but the last frame_step ran while the count was still
  // 2. The wait is therefore still pending, and the next frame, which sees 3, answers it.
  ASSERT_EQ(control_of(*rig.app).channel->frames.pending.size(), 1u);
  rig.frame();
  EXPECT_EQ(FrameRig::peek(waited), Reply(nlohmann::json("done")));
  EXPECT_TRUE(control_of(*rig.app).channel->frames.pending.empty());
}

TEST(ControlFrames, AnInputWaitTimesOutAfterAMinimisedSpellAndDropsQueuedEvents) {
  FrameRig rig;
  // The 5 here counts frames; the 5 s in the expected message is the separate time limit.
  auto waited = rig.ask(AfterFrames{nlohmann::json("done"), 5});
  rig.frame();
  {
    std::lock_guard lock(rig.shared().lock);
    rig.shared().injected.push_back({loom_ui::gui::InputEvent{}});
  }
  // The clock goes from 100 to 110 with only one pass counted, so the time limit is reached long
  // before the fifth frame.
  rig.clock += 10;  // no frames while minimised
  rig.frame();
  EXPECT_EQ(FrameRig::peek(waited),
            Reply(std::unexpected(
                "handling the input did not happen within 5 s: the window is not being drawn (it "
                "may be hidden, minimized or covered); bring it to the front and retry")));
  std::lock_guard lock(rig.shared().lock);
  // Input left over from a wait that failed must not be played into the window later, after the
  // caller has been told it did not happen.
  EXPECT_TRUE(rig.shared().injected.empty());
}

TEST(ControlFrames, ScreenshotsAreNumberedAndAnsweredWhenDelivered) {
  FrameRig rig;
  auto first = rig.ask(TakeScreenshot{});
  auto second = std::make_shared<ReplySlot>();
  {
    // Pushed by hand so that next stays as it is; both requests become screenshots in the same
    // frame.
    std::lock_guard lock(rig.shared().lock);
    rig.shared().requests.push_back({nlohmann::json::object(), second});
  }
  rig.frame();
  EXPECT_EQ(control_of(*rig.app).screenshot_requests, (std::vector<std::uint64_t>{1, 2}));
  control_of(*rig.app).screenshot_requests.clear();
  // Only number 2 is delivered, which shows that a picture finds its request by number and not by
  // order of arrival.
  control_of(*rig.app).screenshot_events.push_back({2, solid(3, 2, {0, 0, 0, 255})});
  rig.frame();
  const auto got = FrameRig::peek(second);
  ASSERT_TRUE(got && *got);
  EXPECT_EQ((**got)["width"], 3);
  EXPECT_FALSE(FrameRig::peek(first));
  ASSERT_EQ(control_of(*rig.app).channel->frames.pending.size(), 1u);
  // The first request arrived at 100, so 105.5 is just past its 5 s limit.
  rig.clock += 5.5;
  rig.frame();
  ASSERT_EQ(control_of(*rig.app).channel->frames.pending.size(), 0u);
  EXPECT_EQ(FrameRig::peek(first),
            Reply(std::unexpected(
                "the screenshot did not happen within 5 s: the window is not being drawn (it may "
                "be hidden, minimized or covered); bring it to the front and retry")));
}

}  // namespace
}  // namespace folium_ui::control
