#pragma once
// A photo of a signature on paper in the signature pad: the frame over the ink, the ink
// sensitivity, and the scans that lift the ink off the paper. Scans run as jobs of the
// application's jobs service that hold only the shared photo and the request; the UI
// thread looks for the result once a frame and never waits for it.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "folium/engine/jobs.hpp"
#include "folium/engine/signature_image.hpp"
#include "folium/engine/signature_scan.hpp"
#include "folium/feature/kinds.hpp"
#include "folium/ui/screen_error.hpp"

namespace folium_ui::fill_sign {

using folium_engine::signature_image::SignatureImage;
using folium_engine::signature_scan::PhotoRect;
using folium_engine::signature_scan::ScanError;
using folium_engine::signature_scan::SignaturePhoto;

// The working sizes of a final scan and of a quick one while something is dragged.
inline constexpr std::uint32_t kFinalScanSize = 2400;
inline constexpr std::uint32_t kPreviewScanSize = 900;

struct ScanRequest {
  PhotoRect frame;
  std::uint8_t sensitivity = 50;
  bool final = false;
  std::uint32_t size() const { return final ? kFinalScanSize : kPreviewScanSize; }
  friend bool operator==(const ScanRequest&, const ScanRequest&) = default;
};

// What a scan gives: the picture, why there is none, or (UI side only) the text of a
// worker that ended without delivering.
// The scan's job ended without giving an answer.
enum class ScanStopKind : std::uint8_t { Stopped };
inline constexpr folium_feature::Templates<ScanStopKind, 1> kScanStopTemplates{{
    {ScanStopKind::Stopped, "the scan stopped unexpectedly"},
}};
static_assert(folium_feature::in_kind_order(kScanStopTemplates));
using ScanStopped = ScreenError<ScanStopKind, kScanStopTemplates>;

using ScanResult = std::variant<SignatureImage, ScanError, ScanStopped>;

struct ScanWorker {
  ScanRequest request;
  folium_engine::jobs::Result<ScanResult> result;
};

enum class FrameDragMode : std::uint8_t { None, Move, Resize };

struct ScanDraft {
  // Where the scans run; none runs them here.
  folium_engine::jobs::Jobs* jobs = nullptr;
  std::optional<ScanWorker> worker;
  std::optional<ScanRequest> queued;
  std::optional<std::string> message;
  SignaturePhoto photo;  // copies share the pixels
  PhotoRect frame;
  std::uint64_t version = 0;
  FrameDragMode drag = FrameDragMode::None;
  std::array<float, 2> drag_point{};  // the grab offset of a move, the fixed corner of a resize
  bool result_current = false;
  std::uint8_t sensitivity = 50;
  // The ink slider was being dragged in the last frame.
  bool slider_held = false;

  // A draft of `photo` with its frame and a fresh version; nothing scanned yet.
  static ScanDraft make(SignaturePhoto photo, PhotoRect frame);

  // Asks for a scan of the present frame and sensitivity: started now, or queued behind
  // the running one (replacing what waited there), or run here when no job starts.
  void rescan_in_background(std::optional<SignatureImage>& picture, bool final,
                            const std::function<void()>& wake);
  // Takes in the running worker's result, if it has one, and starts what was queued.
  void poll(std::optional<SignatureImage>& picture, const std::function<void()>& wake);
  // Starts a job for `request`; false when none could be started.
  bool start(const ScanRequest& request, const std::function<void()>& wake);
  static ScanResult run(const SignaturePhoto& photo, const ScanRequest& request);
  void apply(std::optional<SignatureImage>& picture, const ScanRequest& ran, ScanResult result);
  // Whether the present settings' final result is what the pad shows and nothing more is
  // on its way.
  bool settled() const {
    return !worker && !queued && drag == FrameDragMode::None && result_current;
  }
};

// One process-wide counter: every new or turned photo takes the next value.
std::uint64_t next_photo_version();

}  // namespace folium_ui::fill_sign
