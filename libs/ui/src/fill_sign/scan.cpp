// The photo scans of the signature pad: the one-value channel, the worker thread, the
// single queued request and how a finished result lands in the draft.

#include "folium/ui/fill_sign/scan.hpp"

#include <thread>

#include "folium/platform/thread_name.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/updates/updates.hpp"

namespace folium_ui::fill_sign {

namespace {

std::atomic<std::uint64_t> photo_versions{1};

bool start_detached(std::function<void()> body) {
  try {
    std::thread([body = std::move(body)] {
      folium_platform::set_thread_name("signature-scan");
      body();
    }).detach();
    return true;
  } catch (...) {
    return false;
  }
}

std::atomic<ThreadStarter> thread_starter{&start_detached};

}  // namespace

ScanSender::~ScanSender() {
  if (channel_) channel_->close_sender();
}

void ScanSender::send(ScanResult value) {
  if (channel_) channel_->send(std::move(value));
}

std::uint64_t next_photo_version() { return photo_versions.fetch_add(1); }

void set_thread_starter(ThreadStarter starter) {
  thread_starter.store(starter != nullptr ? starter : &start_detached);
}

ScanDraft ScanDraft::make(SignaturePhoto photo, PhotoRect frame) {
  ScanDraft d;
  d.photo = std::move(photo);
  d.frame = frame;
  d.version = next_photo_version();
  return d;
}

void ScanDraft::rescan_in_background(std::optional<SignatureImage>& picture, bool final,
                                     const std::shared_ptr<updates::Waker>& waker) {
  const ScanRequest request{frame, sensitivity, final};
  result_current = false;
  if (worker) {
    queued = request;
    return;
  }
  if (!start(request, waker)) {
    worker.reset();
    queued.reset();
    apply(picture, request, run(photo, request));
  }
}

bool ScanDraft::start(const ScanRequest& request, const std::shared_ptr<updates::Waker>& waker) {
  auto channel = std::make_shared<ScanChannel>();
  // The thread's whole share: the photo (its pixels are shared, never written), a copy of
  // the request, the sending end and the waker, which is inert once the window is gone.
  auto sender = std::make_shared<ScanSender>(channel);
  std::function<void()> body = [photo = photo, request, sender, waker]() mutable {
    sender->send(run(photo, request));
    sender.reset();
    if (waker) waker->wake();
  };
  if (!thread_starter.load()(std::move(body))) return false;
  worker = ScanWorker{request, std::move(channel)};
  return true;
}

ScanResult ScanDraft::run(const SignaturePhoto& photo, const ScanRequest& request) {
  auto scanned = photo.scan(request.frame, request.sensitivity, request.size());
  if (!scanned) return ScanResult(std::move(scanned.error()));
  return ScanResult(std::move(*scanned));
}

void ScanDraft::poll(std::optional<SignatureImage>& picture,
                     const std::shared_ptr<updates::Waker>& waker) {
  if (!worker) return;
  std::optional<ScanResult> got;
  switch (worker->results->try_receive(got)) {
    case ScanChannel::Poll::Empty:
      return;
    case ScanChannel::Poll::Closed:
      got = ScanResult(std::string(i18n::t("the scan stopped unexpectedly")));
      break;
    case ScanChannel::Poll::Ready:
      break;
  }
  const ScanRequest ran = worker->request;
  worker.reset();
  const std::optional<ScanRequest> next = std::exchange(queued, std::nullopt);
  apply(picture, ran, std::move(*got));
  if (next && !start(*next, waker)) apply(picture, *next, run(photo, *next));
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
    if (error->kind() == ScanError::Kind::NoSignature)
      message = std::string(
          i18n::t("No signature was found in the frame. Move the frame over the signature or "
                  "raise the ink sensitivity."));
    else if (const auto& image_error = error->image_error())
      message = i18n::fmt(i18n::t(image_error->text()), {{"error", image_error->detail()}});
    else
      message = i18n::fmt(i18n::t(error->text()), {{"error", error->detail()}});
    return;
  }
  message = std::get<std::string>(result);
}

}  // namespace folium_ui::fill_sign
