// Pictures and photos in the signature pad: the file read within its bound, the white
// made transparent, a picked file that arrives for another tab, a photo's first frame,
// the one queued scan, when a result counts as final, and a draft dropped mid-scan.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <functional>
#include <thread>

#include "../documents/scripted_pickers.hpp"
#include "folium/engine/signature_image.hpp"
#include "folium/engine/signature_scan.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/frame.hpp"
#include "folium/ui/app/signing.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/fill_sign/fill_sign.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/look/theme.hpp"
#include "../held_jobs.hpp"
#include "../i18n_test_support.hpp"
#include "test_names.hpp"
#include "../ui_harness.hpp"

namespace {

using namespace fill_sign_test_names;
using folium_engine::signature_scan::PhotoRect;
using folium_engine::signature_scan::Rgb;
using folium_engine::signature_scan::SignaturePhoto;
using folium_ui::fill_sign::ScanDraft;
using folium_ui::fill_sign::ScanRequest;
namespace si = folium_engine::signature_image;
using Bytes = std::vector<std::uint8_t>;

// Scan jobs kept instead of run, so that a test decides when a scan finishes.
std::deque<folium_engine::jobs::Jobs::Task>& held() {
  static std::deque<folium_engine::jobs::Jobs::Task> tasks;
  return tasks;
}
folium_engine::jobs::Started hold_thread(folium_engine::jobs::Jobs::Task task) {
  held().push_back(std::move(task));
  return {};
}
folium_engine::jobs::Started refuse_thread(folium_engine::jobs::Jobs::Task) {
  return std::unexpected(folium_engine::jobs::JobsError::no_thread());
}
void run_held() {
  auto task = std::move(held().front());
  held().pop_front();
  task();
}

// The jobs service the scans of a test run on, started as the test says.
folium_engine::jobs::Jobs& scan_jobs() {
  static folium_engine::jobs::Jobs jobs(1);
  return jobs;
}

struct Starter {
  using Start = folium_engine::jobs::Started (*)(folium_engine::jobs::Jobs::Task);
  folium_engine::jobs::Jobs& jobs;
  explicit Starter(Start s, folium_engine::jobs::Jobs& on = scan_jobs()) : jobs(on) {
    jobs.set_starter(s);
  }
  ~Starter() {
    held().clear();
    jobs.set_starter(nullptr);
  }
};

Rgb flat(std::uint32_t w, std::uint32_t h) { return {w, h, Bytes(std::size_t{w} * h * 3, 240)}; }

// A vertical stroke 3 pixels wide, `length` high, at (250, 300).
SignaturePhoto stroke_photo(int length) {
  Rgb rgb = flat(500, 700);
  for (int y = 300; y < 300 + length; ++y)
    for (int x = 250; x < 253; ++x) {
      auto* p = &rgb.pixels[(static_cast<std::size_t>(y) * 500 + x) * 3];
      p[0] = 20, p[1] = 40, p[2] = 160;
    }
  return *SignaturePhoto::from_rgb(std::move(rgb));
}

// Black ink on white: a bar across the middle.
Bytes ink_png(std::uint32_t w, std::uint32_t h, bool ink = true) {
  Bytes rgba(std::size_t{w} * h * 4, 255);
  if (ink)
    for (std::uint32_t y = h / 3; y < 2 * h / 3; ++y)
      for (std::uint32_t x = 0; x < w; ++x) std::fill_n(&rgba[(std::size_t{y} * w + x) * 4], 3, 0);
  return *si::encode_rgba_png(rgba, w, h);
}

struct PadPictures : ::testing::Test {
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  std::deque<folium_ui::pickers::DialogAnswer> answers;
  std::vector<std::vector<std::pair<std::string, std::vector<std::string>>>> filters;

  void SetUp() override {
    folium_ui::i18n::set_current(folium_ui::i18n::Lang::english());
    scripted_pickers::answer_from(
        file_dialogs_of(*app).pickers, answers,
        [this](folium_ui::pickers::AskKind, const folium_ui::pickers::DialogRequest& request) {
          filters.push_back(request.filters);
        });
    fsg::open_pad(*app, false, false);
  }
  SigDraft& draft() { return signing_state_of(*app).sig_draft; }
  std::string note() const { return app->notice.text.value_or(""); }
  void pick(const std::filesystem::path& path) {
    answers.push_back({folium_ui::pickers::DialogAnswer::State::Paths, {path.string()}});
    fsg::pick_signature_image(*app);
  }
};

TEST_F(PadPictures, PicturesAreReadWithinTheBoundAndLoseTheirWhite) {
  const Starter starter(&refuse_thread, app->jobs);
  const folium_testing::TempDir dir;
  const Bytes small = ink_png(40, 20);
  const auto padded = [&](std::size_t size) {
    Bytes b = small;
    b.resize(size, 0);  // the decoder stops at the picture's end
    return std::string(b.begin(), b.end());
  };
  const std::string too_large =
      "Couldn't import the signature image: Choose an image smaller than 4 MiB and 32 "
      "megapixels (at most 8192 pixels per side).";
  const struct {
    const char* name;
    std::string bytes;
    const char* notice;  // empty: the picture is taken
  } rows[] = {
      {"ink.png", std::string(small.begin(), small.end()), ""},
      {"exact.png", padded(si::MAX_INPUT_BYTES), ""},
      {"over.png", padded(si::MAX_INPUT_BYTES + 1), too_large.c_str()},
      {"text.png", "not a picture", "Couldn't import the signature image: Choose a PNG or JPEG image."},
  };
  for (const auto& row : rows) {
    draft() = SigDraft::make(false, "");
    draft().image_tab = true;
    app->notice.text = "earlier";
    folium_testing::write_file(dir / row.name, row.bytes);
    pick(dir / row.name);
    file_dialogs_of(*app).take_file_dialog_results();
    if (*row.notice == 0) {
      ASSERT_TRUE(draft().image) << row.name << ": " << note();
      EXPECT_FALSE(app->notice.text) << row.name;
      // The white paper is gone, the ink kept opaque.
      const auto& px = *draft().image->rgba;
      EXPECT_EQ(px[3], 0) << row.name;
      EXPECT_EQ(px[(std::size_t{10} * 40 + 5) * 4 + 3], 255) << row.name;
    } else {
      EXPECT_FALSE(draft().image) << row.name;
      EXPECT_EQ(note(), row.notice) << row.name;
    }
  }
  // The dialog offered pictures only.
  ASSERT_FALSE(filters.empty());
  EXPECT_EQ(filters.back().front().first, "Image");
  EXPECT_EQ(filters.back().front().second, (std::vector<std::string>{"png", "jpg", "jpeg"}));

  // A page of white is still a picture: fully transparent.
  draft().image.reset();
  fsg::use_signature_image(*app, *si::SignatureImage::from_bytes(ink_png(8, 8, false)));
  ASSERT_TRUE(draft().image);
  const auto& px = *draft().image->rgba;
  for (std::size_t i = 3; i < px.size(); i += 4) ASSERT_EQ(px[i], 0) << i;
}

TEST_F(PadPictures, APickedFileIsUsedOnlyByThePadThatAskedForIt) {
  const Starter starter(&refuse_thread, app->jobs);
  const folium_testing::TempDir dir;
  const Bytes png = ink_png(40, 20);
  folium_testing::write_file(dir / "ink.png", std::string(png.begin(), png.end()));
  const struct {
    const char* what;
    std::function<void(FoliumApp&)> meanwhile;
    bool used;
  } rows[] = {
      {"nothing changed", [](FoliumApp&) {}, true},
      {"switched to the Scan tab", [](FoliumApp& a) { signing_state_of(a).sig_draft.scan_tab = true; }, false},
      {"switched to the initials", [](FoliumApp& a) { signing_state_of(a).sig_draft.initials = true; }, false},
      {"pad closed", [](FoliumApp& a) { a.dialog.reset(); }, false},
      {"another dialog came between", [](FoliumApp& a) { ++a.dialog_host.generation; }, false},
  };
  for (const auto& row : rows) {
    fsg::open_pad(*app, false, false);
    draft().image_tab = true;
    pick(dir / "ink.png");
    row.meanwhile(*app);
    file_dialogs_of(*app).take_file_dialog_results();
    EXPECT_EQ(draft().image.has_value(), row.used) << row.what;
    EXPECT_FALSE(draft().scan) << row.what;
  }
}

TEST_F(PadPictures, APhotoStartsWithItsFrameAndAFinalScan) {
  const Starter starter(&hold_thread, app->jobs);
  const struct {
    const char* what;
    SignaturePhoto photo;
    std::uint32_t width;  // after the first turn, if any
    std::optional<PhotoRect> frame;
  } rows[] = {
      {"blank 700 x 1000", *SignaturePhoto::from_rgb(flat(700, 1000)), 700, PhotoRect{100, 350, 500, 300}},
      {"exactly twice as tall", stroke_photo(50), 500, std::nullopt},
      {"more than twice as tall", stroke_photo(51), 700, std::nullopt},
  };
  std::uint64_t last_version = 0;
  for (const auto& row : rows) {
    draft() = SigDraft::make(false, "");
    draft().scan_tab = true;
    app->notice.text = "earlier";
    fsg::use_signature_photo(*app, row.photo);
    ASSERT_TRUE(draft().scan) << row.what;
    const ScanDraft& scan = *draft().scan;
    EXPECT_EQ(scan.photo.width(), row.width) << row.what;
    if (row.frame) {
      EXPECT_EQ(scan.frame, *row.frame) << row.what;
    }
    EXPECT_EQ(scan.sensitivity, 50);
    EXPECT_GT(scan.version, last_version) << row.what;
    last_version = scan.version;
    ASSERT_TRUE(scan.worker) << row.what;
    EXPECT_EQ(scan.worker->request, (ScanRequest{scan.frame, 50, true})) << row.what;
    EXPECT_FALSE(scan.result_current);
    EXPECT_FALSE(app->notice.text);
  }
  // A photo that cannot be read leaves the draft as it was.
  fsg::use_signature_photo(*app, std::unexpected(folium_engine::signature_scan::ScanError::unsupported()));
  EXPECT_EQ(note(), "Couldn't use the photo: Choose a PNG or JPEG photo.");
  EXPECT_EQ(draft().scan->version, last_version);
}

TEST_F(PadPictures, ScansQueueOneRequestAndOnlyAFinalMatchingResultCounts) {
  const Starter starter(&hold_thread, app->jobs);
  Rgb rgb = flat(600, 400);
  for (int y = 180; y < 220; ++y)
    for (int x = 100; x < 400; x += 2) std::fill_n(&rgb.pixels[(static_cast<std::size_t>(y) * 600 + x) * 3], 3, 0);
  draft().scan_tab = true;
  fsg::use_signature_photo(*app, *SignaturePhoto::from_rgb(std::move(rgb)));
  ScanDraft& scan = *draft().scan;
  ASSERT_EQ(held().size(), 1u);
  // Three moves during the first scan: only the last waits.
  for (std::uint32_t x : {10u, 20u, 30u}) {
    scan.frame = {x, 150, 450, 100};
    scan.rescan_in_background(draft().image, false, nullptr);
  }
  ASSERT_TRUE(scan.queued);
  EXPECT_EQ(scan.queued->frame.x, 30u);
  EXPECT_EQ(held().size(), 1u);
  run_held();
  scan.poll(draft().image, nullptr);
  // The final scan of the first frame is shown but is stale; the last move runs next.
  EXPECT_TRUE(draft().image);
  EXPECT_FALSE(scan.result_current);
  ASSERT_TRUE(scan.worker);
  EXPECT_EQ(scan.worker->request, (ScanRequest{{30, 150, 450, 100}, 50, false}));
  EXPECT_FALSE(scan.queued);
  run_held();
  scan.poll(draft().image, nullptr);
  EXPECT_TRUE(draft().image);
  EXPECT_FALSE(scan.result_current);  // a preview
  EXPECT_FALSE(draft().ready());
  scan.rescan_in_background(draft().image, true, nullptr);
  EXPECT_FALSE(draft().ready());  // running
  run_held();
  scan.poll(draft().image, nullptr);
  EXPECT_TRUE(scan.result_current);
  EXPECT_TRUE(draft().ready());
  ASSERT_TRUE(draft().saved());

  // How a finished result is taken, whatever it is.
  using folium_engine::signature_scan::ScanError;
  const ScanRequest now{scan.frame, scan.sensitivity, true};
  const auto moved = [&] {
    ScanRequest r = now;
    ++r.frame.x;
    return r;
  }();
  const auto softer = [&] {
    ScanRequest r = now;
    r.sensitivity = 10;
    return r;
  }();
  const struct {
    const char* what;
    ScanRequest ran;
    fsg::ScanResult result;
    bool current;
    bool picture;
    std::optional<std::string> message;
  } rows[] = {
      {"final of the present frame", now, *draft().image, true, true, std::nullopt},
      {"preview", ScanRequest{now.frame, now.sensitivity, false}, *draft().image, false, true, std::nullopt},
      {"stale frame", moved, *draft().image, false, true, std::nullopt},
      {"stale sensitivity", softer, *draft().image, false, true, std::nullopt},
      {"no ink", now, ScanError::no_signature(), true, false,
       "No signature was found in the frame. Move the frame over the signature or raise the ink "
       "sensitivity."},
      {"unreadable", now, ScanError::decode("bad huffman code"), true, false,
       "Couldn't decode the photo: bad huffman code"},
      {"worker gone", now, fsg::ScanStopped::of(fsg::ScanStopped::Kind::Stopped), true, false,
       "the scan stopped unexpectedly"},
  };
  for (const auto& row : rows) {
    scan.message = "earlier";
    scan.apply(draft().image, row.ran, row.result);
    EXPECT_EQ(scan.result_current, row.current) << row.what;
    EXPECT_EQ(draft().image.has_value(), row.picture) << row.what;
    EXPECT_EQ(scan.message, row.message) << row.what;
    if (!draft().image) draft().image = std::get<si::SignatureImage>(rows[0].result);
  }
}

TEST_F(PadPictures, WithoutAThreadScansRunHereAndAVanishedWorkerIsReported) {
  {
    const Starter starter(&refuse_thread, app->jobs);
    draft().scan_tab = true;
    fsg::use_signature_photo(*app, *SignaturePhoto::from_rgb(flat(300, 200)));
    ASSERT_TRUE(draft().scan);
    EXPECT_FALSE(draft().scan->worker);
    EXPECT_FALSE(draft().scan->queued);
    EXPECT_TRUE(draft().scan->result_current);
    EXPECT_FALSE(draft().image);  // blank paper: nothing found
    ASSERT_TRUE(draft().scan->message);
  }
  const Starter starter(&hold_thread, app->jobs);
  draft().scan->rescan_in_background(draft().image, true, nullptr);
  ASSERT_EQ(held().size(), 1u);
  held().clear();
  // The scan's job ends without a value (its body failed).
  folium_engine::jobs::Jobs broken;
  folium_ui::testing::HeldJobs failing(broken);
  draft().scan->worker->result = failing.ended_without<fsg::ScanResult>();
  draft().scan->poll(draft().image, nullptr);
  EXPECT_FALSE(draft().scan->worker);
  EXPECT_EQ(draft().scan->message, "the scan stopped unexpectedly");
}

TEST_F(PadPictures, DroppedFilesGoToTheImageAndScanTabs) {
  const Starter starter(&refuse_thread, app->jobs);
  const Bytes png = ink_png(40, 20);
  const auto dropped = [&](Bytes bytes) {
    folium_ui::DroppedFile f;
    f.name = "ink.png";
    f.bytes = [bytes] { return std::expected<Bytes, folium_ui::files::ReadFailure>(bytes); };
    return f;
  };
  const std::size_t tabs_before = app->tabs.size();
  draft().image_tab = true;
  app->dropped_files.push_back(dropped(png));
  app->take_dropped_files();
  EXPECT_TRUE(draft().image);
  // One byte past the bound is refused before decoding.
  Bytes big = png;
  big.resize(si::MAX_INPUT_BYTES + 1, 0);
  draft().image.reset();
  app->dropped_files.push_back(dropped(big));
  app->take_dropped_files();
  EXPECT_FALSE(draft().image);
  EXPECT_EQ(note(),
            "Couldn't import the signature image: Choose an image smaller than 4 MiB and 32 "
            "megapixels (at most 8192 pixels per side).");
  draft().scan_tab = true;
  app->dropped_files.push_back(dropped(png));
  app->take_dropped_files();
  ASSERT_TRUE(draft().scan);
  EXPECT_EQ(draft().scan->photo.width(), 40u);
  // On the Type tab a dropped file is a document again.
  draft().scan_tab = draft().image_tab = false;
  app->dropped_files.push_back(dropped(folium_testing::blank_pdf_bytes()));
  app->take_dropped_files();
  EXPECT_EQ(app->tabs.size(), tabs_before + 1);
}

// A dropped file that could not be read is told by the tab's decoder, with the system's
// reason, each part in the interface language at the moment it is shown.
TEST_F(PadPictures, ADroppedFileThatCannotBeReadIsToldInTheInterfaceLanguage) {
  struct Case {
    bool scan;
    std::string_view language;
    std::string note;
  };
  const Case cases[] = {
      {false, "en",
       "Couldn't import the signature image: Couldn't read the signature image: No such file or "
       "directory"},
      {true, "en", "Couldn't use the photo: Couldn't read the photo: No such file or directory"},
      {false, "pt-br",
       "Não foi possível importar a imagem da assinatura: Não foi possível ler a imagem de "
       "assinatura: Arquivo ou pasta inexistente"},
      {true, "pt-br",
       "Não foi possível usar a foto: Não foi possível ler a foto: Arquivo ou pasta inexistente"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + (c.scan ? " scan" : " image"));
    const i18n_test::LanguageScope language(c.language);
    draft().image_tab = !c.scan;
    draft().scan_tab = c.scan;
    draft().image.reset();
    draft().scan.reset();
    folium_ui::DroppedFile f;
    f.name = "ink.png";
    f.bytes = [] {
      return std::expected<Bytes, folium_ui::files::ReadFailure>(
          std::unexpected(folium_ui::files::ReadFailure::system(ENOENT)));
    };
    app->dropped_files.push_back(std::move(f));
    app->take_dropped_files();
    EXPECT_EQ(note(), c.note);
    EXPECT_FALSE(draft().image);
    EXPECT_FALSE(draft().scan);
  }
}

// The Scan tab of a signature pad drawn alone, frame by frame.
struct ScanPad {
  loom_ui::gui::Harness h{{800, 900}};
  SigDraft draft;
  fsg::PreviewCache preview;
  fsg::PhotoTexture photo;
  double now = 0;

  ScanPad() { draft.scan_tab = true; }
  void frame() {
    now += 0.05;
    folium_ui::testing::frame(h, now, [&](loom_ui::gui::Ui& root) {
      loom_ui::gui::Ui ui = root.child("pad", {20, 20, 540, 880});
      (void)fsg::signature_pad(ui, folium_ui::theme::Tokens::light_set(), draft, preview, &photo);
    });
  }
  const loom_ui::gui::WidgetNode* node(loom_ui::gui::Role role, std::string_view label) {
    for (const auto& n : h.ctx().registry().last_frame())
      if (n.role == role && n.label == label) return &n;
    return nullptr;
  }
  // A 300 x 200 photo with a dark stroke, framed and scanning.
  void take_photo() {
    Rgb rgb = flat(300, 200);
    for (int x = 60; x < 240; ++x)
      for (int y = 95; y < 105; ++y)
        std::fill_n(&rgb.pixels[(static_cast<std::size_t>(y) * 300 + x) * 3], 3, 0);
    draft.scan = ScanDraft::make(*SignaturePhoto::from_rgb(std::move(rgb)), {40, 80, 220, 40});
    draft.scan->jobs = &scan_jobs();
    draft.scan->rescan_in_background(draft.image, true, nullptr);
  }
};

// The Scan tab drawn with a photo: the turn buttons, the ink slider and Clear, pressed
// through the registry; scans run here since no thread is given.
TEST(ScanTab, TurnsSensitivityAndClearWorkOnThePhoto) {
  const Starter starter(&refuse_thread);
  ScanPad pad;
  auto& h = pad.h;
  auto& draft = pad.draft;
  auto& photo = pad.photo;
  const auto frame = [&] { pad.frame(); };
  const auto node = [&](loom_ui::gui::Role role, std::string_view label) { return pad.node(role, label); };
  const auto press = [&](loom_ui::gui::Role role, std::string_view label) {
    const auto* n = node(role, label);
    ASSERT_NE(n, nullptr) << label;
    h.ctx().registry().queue({n->id, loom_ui::gui::ActionKind::Click, {}});
    frame();
  };
  using loom_ui::gui::Role;
  frame();
  frame();
  EXPECT_NE(node(Role::Button, "Choose photo…"), nullptr);
  EXPECT_EQ(node(Role::Button, "Rotate clockwise"), nullptr);  // nothing to turn yet
  EXPECT_EQ(node(Role::Slider, "Ink sensitivity"), nullptr);

  pad.take_photo();
  frame();
  frame();
  ASSERT_TRUE(draft.image);
  EXPECT_TRUE(draft.ready());
  EXPECT_FALSE(node(Role::Button, "Apply")->flags.disabled);
  EXPECT_EQ(photo.version, draft.scan->version);  // the thumbnail is made once per version

  const std::uint64_t version = draft.scan->version;
  press(Role::Button, "Rotate clockwise");
  EXPECT_EQ(draft.scan->photo.width(), 200u);
  EXPECT_EQ(draft.scan->frame, (PhotoRect{80, 40, 40, 220}));
  EXPECT_GT(draft.scan->version, version);
  EXPECT_TRUE(draft.scan->result_current);  // scanned again at once, here
  press(Role::Button, "Rotate counterclockwise");
  EXPECT_EQ(draft.scan->frame, (PhotoRect{40, 80, 220, 40}));

  // A sensitivity typed into the slider asks for a final scan of it.
  const auto* slider = node(Role::Slider, "Ink sensitivity");
  ASSERT_NE(slider, nullptr);
  h.ctx().registry().queue({slider->id, loom_ui::gui::ActionKind::SetValue, std::string("80")});
  frame();
  EXPECT_EQ(draft.scan->sensitivity, 80);
  EXPECT_TRUE(draft.scan->result_current);

  press(Role::Button, "Clear");
  EXPECT_FALSE(draft.scan);
  EXPECT_FALSE(draft.image);
  frame();
  EXPECT_TRUE(node(Role::Button, "Apply")->flags.disabled);
}

// A frame dragged over the photo asks for quick scans while it moves and one final scan on
// release; Apply waits for that one.
TEST(ScanTab, DraggingTheFrameScansQuicklyThenFinally) {
  const Starter starter(&hold_thread);
  ScanPad pad;
  auto& h = pad.h;
  auto& draft = pad.draft;
  const auto frame = [&] { pad.frame(); };
  const auto node = [&](loom_ui::gui::Role role, std::string_view label) { return pad.node(role, label); };
  const auto finish_scans = [&] {
    while (!held().empty()) {
      run_held();
      frame();
    }
    frame();
  };
  using loom_ui::gui::Role;
  pad.take_photo();
  frame();
  finish_scans();
  ASSERT_TRUE(draft.ready());
  const auto* area = node(Role::Group, "Photo");
  ASSERT_NE(area, nullptr);
  // The photo fitted into the area inset 8, centred.
  const float iw = area->bounds.x1 - area->bounds.x0 - 16, ih = area->bounds.y1 - area->bounds.y0 - 16;
  const float s = std::min(iw / 300, ih / 200);
  const loom_ui::gui::Vec2 p0{(area->bounds.x0 + area->bounds.x1 - 300 * s) / 2,
                              (area->bounds.y0 + area->bounds.y1 - 200 * s) / 2};
  const loom_ui::gui::Vec2 grab{p0.x + 150 * s, p0.y + 100 * s};  // the frame's middle
  h.move(grab);
  frame();
  h.press();
  frame();
  for (float dx : {10.0f, 20.0f, 30.0f}) {
    h.move({grab.x + dx, grab.y});
    frame();
    EXPECT_EQ(draft.scan->drag, fsg::FrameDragMode::Move);
    EXPECT_FALSE(draft.ready());
    EXPECT_TRUE(node(Role::Button, "Apply")->flags.disabled);
  }
  // Quick scans only while it moves: one running, the newest waiting.
  ASSERT_TRUE(draft.scan->worker);
  EXPECT_FALSE(draft.scan->worker->request.final);
  ASSERT_TRUE(draft.scan->queued);
  EXPECT_FALSE(draft.scan->queued->final);
  h.release();
  frame();
  EXPECT_EQ(draft.scan->drag, fsg::FrameDragMode::None);
  ASSERT_TRUE(draft.scan->queued);
  EXPECT_TRUE(draft.scan->queued->final);
  const PhotoRect moved = draft.scan->frame;
  EXPECT_EQ(moved.x, static_cast<std::uint32_t>(std::lround(40 + 30 / s)));
  EXPECT_EQ(moved.y, 80u);
  EXPECT_EQ(moved.width, 220u);
  EXPECT_EQ(moved.height, 40u);
  finish_scans();
  EXPECT_TRUE(draft.scan->result_current);
  EXPECT_TRUE(draft.ready());
  EXPECT_FALSE(node(Role::Button, "Apply")->flags.disabled);
}

// Run by the thread sanitizer too: the job holds only the photo and its request, so
// dropping the draft while it scans leaves nothing for it to write into, and a shutdown
// waits for the scans within its deadline.
TEST(SignatureScanThread, ADraftDroppedMidScanLeavesTheWorkerNothingToTouch) {
  folium_engine::jobs::Jobs jobs(2);
  for (int i = 0; i < 4; ++i) {
    std::optional<si::SignatureImage> picture;
    ScanDraft scan = ScanDraft::make(*SignaturePhoto::from_rgb(flat(800, 600)), {0, 0, 800, 600});
    scan.jobs = &jobs;
    scan.rescan_in_background(picture, true, nullptr);
    ASSERT_TRUE(scan.worker);
  }
  // Every scan finishes on its own; the service ends with all of them.
  EXPECT_TRUE(jobs.shutdown(std::chrono::seconds(30)));
  EXPECT_EQ(jobs.threads_running(), 0u);
}

}  // namespace
