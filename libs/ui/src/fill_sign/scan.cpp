// The photo scans of the signature pad: the scan's job, the single queued request and how
// a finished result lands in the draft.

#include "folium/ui/fill_sign/scan.hpp"

#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui::fill_sign {

namespace {

std::atomic<std::uint64_t> photo_versions{1};

}  // namespace

std::uint64_t next_photo_version() { return photo_versions.fetch_add(1); }

ScanDraft ScanDraft::make(SignaturePhoto photo, PhotoRect frame) {
  ScanDraft d;
  d.photo = std::move(photo);
  d.frame = frame;
  d.version = next_photo_version();
  return d;
}

void ScanDraft::rescan_in_background(std::optional<SignatureImage>& picture, bool final,
                                     const std::function<void()>& wake) {
  const ScanRequest request{frame, sensitivity, final};
  result_current = false;
  if (worker) {
    queued = request;
    return;
  }
  if (!start(request, wake)) {
    worker.reset();
    queued.reset();
    apply(picture, request, run(photo, request));
  }
}

bool ScanDraft::start(const ScanRequest& request, const std::function<void()>& wake) {
  if (jobs == nullptr) return false;
  // The job's whole share: the photo (its pixels are shared, never written), a copy of the
  // request and the wake-up call, which is inert once the window is gone.
  auto job = jobs->submit(
      "signature-scan",
      [photo = photo, request](const folium_engine::jobs::Token&) { return run(photo, request); },
      [wake] {
        if (wake) wake();
      });
  if (!job) return false;
  worker = ScanWorker{request, std::move(*job)};
  return true;
}

ScanResult ScanDraft::run(const SignaturePhoto& photo, const ScanRequest& request) {
  auto scanned = photo.scan(request.frame, request.sensitivity, request.size());
  if (!scanned) return ScanResult(std::move(scanned.error()));
  return ScanResult(std::move(*scanned));
}

void ScanDraft::poll(std::optional<SignatureImage>& picture,
                     const std::function<void()>& wake) {
  if (!worker) return;
  // Read before the value: a job that ended left its value first.
  const bool ended = worker->result.ended();
  std::optional<ScanResult> got = worker->result.try_take();
  if (!got && !ended) return;
  if (!got) got = ScanResult(ScanStopped::of(ScanStopped::Kind::Stopped));
  const ScanRequest ran = worker->request;
  worker.reset();
  const std::optional<ScanRequest> next = std::exchange(queued, std::nullopt);
  apply(picture, ran, std::move(*got));
  if (next && !start(*next, wake)) apply(picture, *next, run(photo, *next));
}

void ScanDraft::apply(std::optional<SignatureImage>& picture, const ScanRequest& ran,
                      ScanResult result) {
  result_current = ran.final && ran.frame == frame && ran.sensitivity == sensitivity;
  if (auto* image = std::get_if<SignatureImage>(&result)) {
    picture = std::move(*image);
    message.reset();
    return;
  }
  picture.reset();
  if (const auto* error = std::get_if<ScanError>(&result)) {
    message = i18n::describe(*error);
    return;
  }
  message = i18n::describe(std::get<ScanStopped>(result));
}

}  // namespace folium_ui::fill_sign
