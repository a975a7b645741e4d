// Printing, signing and a signature scan run as jobs of the jobs service, the first two over
// a snapshot of an open document: each reports its stage and hands back its value typed, one
// cancelled before it starts makes nothing, and a shutdown with a deadline ends them all,
// the running one stopping and the queued ones never run. The names hold "Thread" so the
// ThreadSanitizer run picks them.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "folium/engine/jobs.hpp"
#include "folium/engine/print.hpp"
#include "folium/engine/signature_scan.hpp"
#include "folium/engine/signing.hpp"
#include "folium/sign/keys.hpp"
#include "folium/sign/x509.hpp"
#include "helpers.hpp"
#include "job_polling.hpp"

// A named namespace: the test files of this library are compiled in batches.
namespace feature_jobs_test {

using namespace folium_engine;
using folium_engine::jobs::Jobs;
using folium_engine::jobs::Reporter;
using folium_engine::jobs::Result;
using folium_engine::jobs::Token;
using folium_engine::signature_scan::PhotoRect;
using folium_engine::signature_scan::Rgb;
using folium_engine::signature_scan::SignaturePhoto;
using folium_engine::test::open_ok;
using folium_engine::test::simple_pdf;
using namespace std::chrono_literals;

// What each job hands back: the size of what it made, or why it made nothing.
using Made = std::expected<std::size_t, std::string>;
using Body = std::function<Made(const Token&, Reporter&)>;

// A job's value, polled for at most a few seconds.
std::optional<Made> drain(Result<Made>& r) { return folium_engine::test::drain(r, 20s); }

// A job body that reports `stage`, gives up when stopped before its work, and reports the
// work done once `work` returns.
Body job(std::string stage, std::function<Made()> work) {
  return [stage = std::move(stage), work = std::move(work)](const Token& token, Reporter& report) -> Made {
    report.stage(stage);
    if (token.stop_requested()) return std::unexpected(std::string("stopped"));
    Made made = work();
    report.fraction(1.0F);
    return made;
  };
}

// The three features over one document and one photo.
struct Features3 {
  Session session;
  Snapshot doc;
  std::optional<folium_sign::pkcs12::DigitalId> signer;
  std::optional<SignaturePhoto> photo;

  Features3() {
    session.faults.processors = [] { return 2u; };
    session.clock = [] { return std::int64_t{86400}; };
    const DocId id = open_ok(session, simple_pdf(2), "jobs.pdf");
    doc = session.snapshot(id).value_or(Snapshot{});
    auto key = folium_sign::keys::PrivateKey::generate_p256();
    EXPECT_TRUE(key.has_value());
    if (key) {
      auto cert = folium_sign::x509::Certificate::self_signed(
          folium_sign::x509::Name::build("Jobs", "", "", "", ""), *key,
          folium_sign::der::Time::from_unix(0), 5, std::vector<std::uint8_t>{1});
      EXPECT_TRUE(cert.has_value());
      if (cert) signer = folium_sign::pkcs12::DigitalId{*key, *cert, {}, {}};
    }
    // A dark zigzag on white paper.
    Rgb rgb{400, 200, std::vector<std::uint8_t>(400 * 200 * 3, 255)};
    for (std::uint32_t x = 60; x < 260; ++x) {
      const std::uint32_t y = 80 + (x % 24 < 12 ? x % 12 : 12 - x % 12) * 3;
      for (std::uint32_t dy = 0; dy < 3; ++dy)
        for (std::uint32_t c = 0; c < 3; ++c) rgb.pixels[((y + dy) * 400 + x) * 3 + c] = 20;
    }
    photo = SignaturePhoto::from_rgb(std::move(rgb));
    EXPECT_TRUE(photo.has_value());
  }

  Body print() const {
    return job("printing", [doc = doc]() -> Made {
      folium_print::Settings settings;
      settings.pages = {0, 1};
      settings.paper = {612, 792};
      auto pdf = print_pdf(doc, settings);
      if (!pdf) return std::unexpected(pdf.error().message());
      return pdf->size();
    });
  }
  Body sign() const {
    return job("signing", [doc = doc, signer = signer]() -> Made {
      if (!signer) return std::unexpected(std::string("no digital ID"));
      auto bytes = folium_engine::sign(doc, *signer, {});
      if (!bytes) return std::unexpected(bytes.error().message());
      return (*bytes)->size();
    });
  }
  Body scan() const {
    return job("scanning", [photo = photo]() -> Made {
      if (!photo) return std::unexpected(std::string("no photo"));
      auto image = photo->scan(PhotoRect{0, 0, 400, 200}, 100, 2400);
      if (!image) return std::unexpected(image.error().message());
      return image->png->size();
    });
  }
  std::vector<std::pair<std::string, Body>> all() const {
    return {{"printing", print()}, {"signing", sign()}, {"scanning", scan()}};
  }
};

// A job that holds the only worker until the test lets it go or the service stops it.
struct Gate {
  std::mutex mutex;
  std::condition_variable_any changed;
  bool open = false;
  bool running = false;

  Body body() {
    return [this](const Token& token, Reporter&) -> Made {
      std::unique_lock lock(mutex);
      running = true;
      changed.notify_all();
      changed.wait(lock, token, [this] { return open; });
      return std::size_t{0};
    };
  }
  void await_running() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return running; });
  }
  void release() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

// The one worker held by a gate, and the three features queued behind it.
struct QueuedBehindAGate {
  const Features3 f;
  Jobs jobs{1};
  Gate gate;
  std::optional<Result<Made>> held;
  std::vector<std::pair<std::string, Result<Made>>> queued;

  // Holds the worker, then queues every feature, each cancelled at once when `cancel` says so.
  void queue(bool cancel) {
    auto gate_job = jobs.submit("gate", gate.body());
    ASSERT_TRUE(gate_job);
    held.emplace(std::move(*gate_job));
    gate.await_running();
    for (auto& [stage, body] : f.all()) {
      auto result = jobs.submit(stage, body);
      ASSERT_TRUE(result) << result.error();
      if (cancel) result->cancel();
      queued.emplace_back(stage, std::move(*result));
    }
  }
};

TEST(FeatureJobsThread, EachFeatureReportsItsStageAndHandsBackItsValue) {
  const Features3 f;
  Jobs jobs(2);
  for (auto& [stage, body] : f.all()) {
    SCOPED_TRACE(stage);
    auto result = jobs.submit(stage, body);
    ASSERT_TRUE(result) << result.error();
    const auto made = drain(*result);
    ASSERT_TRUE(made.has_value());
    ASSERT_TRUE(made->has_value()) << made->error();
    EXPECT_GT(**made, 0u);
    const auto progress = result->progress();
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->stage, stage);
    EXPECT_EQ(progress->fraction, std::optional<float>(1.0F));
  }
  EXPECT_TRUE(jobs.shutdown(5s));
}

TEST(FeatureJobsThread, AFeatureCancelledBeforeItStartsMakesNothing) {
  QueuedBehindAGate q;
  ASSERT_NO_FATAL_FAILURE(q.queue(true));
  q.gate.release();
  EXPECT_EQ(drain(*q.held), Made(0u));
  for (auto& [stage, result] : q.queued) {
    SCOPED_TRACE(stage);
    EXPECT_EQ(drain(result), Made(std::unexpected(std::string("stopped"))));
    ASSERT_TRUE(result.progress());
    EXPECT_EQ(result.progress()->fraction, std::nullopt);
  }
  EXPECT_TRUE(q.jobs.shutdown(5s));
}

TEST(FeatureJobsThread, AShutdownWithADeadlineStopsTheRunningJobAndDropsTheQueuedFeatures) {
  QueuedBehindAGate q;
  ASSERT_NO_FATAL_FAILURE(q.queue(false));
  // The gate is never released: its stop token ends it.
  EXPECT_TRUE(q.jobs.shutdown(5s));
  EXPECT_EQ(drain(*q.held), Made(0u));
  for (auto& [stage, result] : q.queued) {
    SCOPED_TRACE(stage);
    EXPECT_TRUE(result.ended() && result.failed());
    EXPECT_EQ(result.progress(), std::nullopt);
  }
  // The service refuses work once it has shut down.
  EXPECT_FALSE(q.jobs.submit("late", q.f.print()));
}

}  // namespace feature_jobs_test
