// Text recognition in the session: the coverage rule, the engine slot, the recognition
// scale, the job copied out of the session, the pages recognised from it (with a stand-in
// engine) and the words applied as one undo step. The capture probe's tests judge a real
// scan with outside tools.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "folium/engine/ocr.hpp"
#include "folium/engine/page_images.hpp"
#include "folium/render/raster/renderer.hpp"
#include "folium/testing/text_pages.hpp"
#include "folium/testing/word_agreement.hpp"
#include "helpers.hpp"
#include "ocr_slot.hpp"

namespace folium_engine::test {
namespace {

using folium_ocr::Line;
using folium_ocr::OcrError;
using folium_ocr::Word;
using ocr::Box;
using ocr::OcrJob;
using ocr::OcrPage;
using ocr::Scan;
using folium_testing::text_pages_pdf;

constexpr float OCR_NAN = std::numeric_limits<float>::quiet_NaN();
constexpr float OCR_INF = std::numeric_limits<float>::infinity();

Session ocr_session() {
  Session s;
  s.faults.processors = [] { return 2u; };
  return s;
}

// A stand-in engine that records the images it is given and answers `lines`.
struct OcrFakeEngine {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
  std::function<std::expected<std::vector<Line>, OcrError>(std::size_t call)> answer;
  ocr::Recognizer recognizer() {
    return [this](std::span<const std::uint8_t> pixels, std::uint32_t w, std::uint32_t h)
               -> std::expected<std::vector<Line>, OcrError> {
      EXPECT_EQ(pixels.size(), std::size_t{w} * h * 4);
      sizes.emplace_back(w, h);
      if (!answer) return std::vector<Line>{};
      return answer(sizes.size() - 1);
    };
  }
};

TEST(OcrCovered, Rows) {
  struct Case {
    Box rect;
    std::vector<Box> rects;
    float expected;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0, 10}, {{0, 0, 10, 10}}, 0},                       // no width
      {{0, 0, 10, 10}, {}, 0},                                    // nothing over it
      {{2, 2, 4, 4}, {{0, 0, 10, 10}}, 1},                        // inside one
      {{0, 0, 10, 10}, {{0, 0, 5, 10}}, 0.5},                     // half
      {{0, 0, 10, 10}, {{0, 0, 5, 10}, {0, 0, 5, 10}}, 1},        // the same half twice: capped
      {{0, 0, 10, 10}, {{0, 0, 2, 10}, {8, 0, 10, 10}}, 0.4},     // two strips
      {{0, 0, 10, 10}, {{OCR_NAN, 0, 5, 10}}, 0.5},                   // a missing edge is the rect's
      {{0, 0, 10, 10}, {{-OCR_INF, -OCR_INF, OCR_INF, OCR_INF}}, 1},              // clipped to the rect
      {{0, 0, OCR_INF, 10}, {{0, 0, 5, 10}}, 0},                      // an area that is not finite
      {{OCR_NAN, 0, 10, 10}, {{0, 0, 5, 10}}, 0},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(ocr::covered(c.rect, c.rects), c.expected) << c.rect[0] << " " << c.rect[2];
}

TEST(OcrEngineSlot, AFailureIsNotKept) {
  if (!folium_ocr::Models::find()) GTEST_SKIP() << "the text recognition models are not installed";
  folium_testing::TempDir tmp;
  ocr::detail::EngineSlot slot;
  int searches = 0;
  const auto find = [&]() -> std::expected<ocr::detail::EngineSlot::Handle, OcrError> {
    ++searches;
    auto models = folium_ocr::Models::in_dir(tmp.path());
    if (!models) return std::unexpected(OcrError::not_installed());
    return folium_ocr::Ocr::load(*models);
  };
  auto missing = slot.get(find);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), OcrError::not_installed());
  // The models are installed while the program runs: the next call finds them.
  const auto real = *folium_ocr::Models::find();
  std::filesystem::create_symlink(real.detection, tmp / "text-detection.traineddata");
  std::filesystem::create_symlink(real.recognition, tmp / "text-recognition.traineddata");
  auto loaded = slot.get(find);
  ASSERT_TRUE(loaded) << loaded.error().message();
  auto again = slot.get(find);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->get(), loaded->get());
  EXPECT_EQ(searches, 2);
}

TEST(OcrScale, Rows) {
  struct Case {
    float dpi;
    Scan scan;
    float scale;
  };
  const std::vector<Case> cases = {
      {300, {true, 300.0F / 72}, 300.0F / 72}, {600, {true, 300.0F / 72}, 300.0F / 72},
      {300, {true, 150.0F / 72}, 150.0F / 72}, {300, {true, 50.0F / 72}, 1},
      {300, {}, 300.0F / 72},                  {20, {}, 1},
      {1000, {}, 600.0F / 72},                 {300, {false, 0.5F}, 300.0F / 72},
      {OCR_NAN, {}, 1},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(ocr::recognition_scale(c.dpi, c.scan), c.scale) << c.dpi;
}

TEST(OcrJob, PagesAndPictures) {
  Session s = ocr_session();
  // Object 10 is a picture of 1250 × 1650 pixels, object 11 one of a single pixel row.
  // Page 0 draws the picture over 300 × 792 points: 1250 px over 300 pt gives 4.1667 px/pt
  // (the height gives only 2.08). Page 1 draws it again over 250 × 330 points, the sharper
  // drawing (5 px/pt), and the row, which does not count. Page 2 moves its drawing farther
  // than any picture may lie, so that its pictures cannot be listed.
  std::string pdf;
  {
    const std::vector<std::string> contents = {
        "q 300 0 0 792 0 0 cm /I Do Q",
        "q 300 0 0 792 0 0 cm /I Do Q q 250 0 0 330 0 0 cm /I Do Q q 1 0 0 1 0 0 cm /R Do Q",
        "q 10000000000000 0 0 1 0 0 cm /I Do Q"};
    std::vector<std::string> objects;
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [4 0 R 6 0 R 8 0 R] /Count 3 >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (int i = 0; i < 3; ++i) {
      objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                        std::to_string(5 + 2 * i) +
                        " 0 R /Resources << /Font << /F1 3 0 R >> /XObject << /I 10 0 R /R 11 0 R "
                        ">> >> >>");
      const std::string& c = contents[static_cast<std::size_t>(i)];
      objects.push_back("<< /Length " + std::to_string(c.size()) + " >>\nstream\n" + c +
                        "\nendstream");
    }
    objects.push_back("<< /Type /XObject /Subtype /Image /Width 1250 /Height 1650 "
                      "/ColorSpace /DeviceGray /BitsPerComponent 8 /Length 0 >>\nstream\n\nendstream");
    objects.push_back("<< /Type /XObject /Subtype /Image /Width 3000 /Height 1 "
                      "/ColorSpace /DeviceGray /BitsPerComponent 8 /Length 0 >>\nstream\n\nendstream");
    pdf = folium_testing::write_pdf(objects, 1);
  }
  const DocId id = open_ok(s, pdf);
  ASSERT_FALSE(listed_page_images(s.get(id)->editor->store, 2));

  EXPECT_FALSE(ocr_job(s, DocId{9999}, {}, {}));
  auto all = ocr_job(s, id, {}, {"pt", 150, false});
  ASSERT_TRUE(all);
  EXPECT_EQ(all->selected, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(all->pages.size(), 3u);
  EXPECT_EQ(all->options, (ocr::OcrOptions{"pt", 150, false}));
  EXPECT_EQ(all->bytes, s.get(id)->bytes);
  ASSERT_EQ(all->scans.size(), 3u);
  EXPECT_TRUE(all->scans[0].has_images);
  EXPECT_NEAR(all->scans[0].resolution, 1250.0 / 300, 1e-4);
  EXPECT_NEAR(all->scans[1].resolution, 5, 1e-4);
  EXPECT_FALSE(all->scans[2].has_images);  // listing failed

  auto some = ocr_job(s, id, {2, 7, 0, 2}, {});
  ASSERT_TRUE(some);
  EXPECT_EQ(some->selected, (std::vector<std::size_t>{2, 0, 2}));
  EXPECT_FALSE(some->scans[1].has_images);  // not selected: not looked at
  auto none = ocr_job(s, id, {3, 9}, {});
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->selected.empty());
}

TEST(OcrPages, RenderedAtTheScaleOfTheirPictures) {
  Session s = ocr_session();
  const DocId id = open_ok(s, text_pages_pdf({"q Q"}));
  auto job = *ocr_job(s, id, {}, {"en", 300, true});
  struct Case {
    float dpi;
    Scan scan;
    std::uint32_t width;
  };
  const std::vector<Case> cases = {
      {300, {true, 300.0F / 72}, 2550}, {600, {true, 300.0F / 72}, 2550},
      {300, {true, 150.0F / 72}, 1275}, {300, {true, 50.0F / 72}, 612},
      {300, {}, 2550},                  {20, {}, 612},
  };
  for (const auto& c : cases) {
    job.options.dpi = c.dpi;
    job.scans[0] = c.scan;
    OcrFakeEngine engine;
    const auto pages = ocr::recognize_pages(job, engine.recognizer());
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_FALSE(pages[0].note) << *pages[0].note;
    ASSERT_EQ(engine.sizes.size(), 1u);
    EXPECT_NEAR(engine.sizes[0].first, c.width, 1) << c.dpi << " " << c.scan.resolution;
  }
}

// The union of the boxes of a page's text, in view-space points.
Box ocr_text_union(const Buffer& bytes, std::size_t page) {
  folium_render::raster::PageRenderer renderer(bytes, {});
  folium_render::raster::RenderRequest request;
  request.page = page;
  request.kind = folium_render::raster::RequestKind::Text;
  auto rendered = renderer.render(request);
  Box box{OCR_INF, OCR_INF, -OCR_INF, -OCR_INF};
  if (!rendered.text) return box;
  for (const auto& g : rendered.text->glyphs()) {
    box = {std::min(box[0], g.rect.x0), std::min(box[1], g.rect.y0), std::max(box[2], g.rect.x1),
           std::max(box[3], g.rect.y1)};
  }
  return box;
}

TEST(OcrPages, PagesWithTextAndCoveredWords) {
  Session s = ocr_session();
  const DocId id = open_ok(s, text_pages_pdf({"BT /F1 24 Tf 72 700 Td (Hello) Tj ET",
                                         "BT /F1 24 Tf 72 700 Td (   ) Tj ET", "q Q"}));
  const Box hello = ocr_text_union(s.get(id)->bytes, 0);
  ASSERT_LT(hello[0], hello[2]);
  const float k = 300.0F / 72;
  auto pixels = [&](Box b) {
    return folium_ocr::PixelRect{b[0] * k, b[1] * k, b[2] * k, b[3] * k};
  };
  const float mid = (hello[1] + hello[3]) / 2;
  OcrFakeEngine engine;
  engine.answer = [&](std::size_t) {
    return std::vector<Line>{{{Word{"Hello", pixels(hello)},  // under the page's text
                               Word{"third", pixels({hello[0], mid, hello[2], hello[3] + (hello[3] - mid) * 2})},
                               Word{"away", pixels({300, 400, 380, 420})}}}};
  };

  // Skipping pages with text: only the first page has any (spaces count as none).
  auto job = *ocr_job(s, id, {}, {"en", 300, true});
  auto pages = ocr::recognize_pages(job, engine.recognizer());
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].note, "the page already contains text");
  EXPECT_TRUE(pages[0].words.empty());
  EXPECT_EQ(pages[0].skipped, 0u);
  EXPECT_EQ(engine.sizes.size(), 2u);
  for (std::size_t p : {1, 2}) {
    EXPECT_FALSE(pages[p].note);
    EXPECT_EQ(pages[p].words.size(), 3u);
    EXPECT_EQ(pages[p].page, p);
  }

  // Without skipping: the words at least half under the page's text are left out.
  job.options.skip_pages_with_text = false;
  engine.sizes.clear();
  pages = ocr::recognize_pages(job, engine.recognizer());
  EXPECT_EQ(pages[0].skipped, 1u);
  std::vector<std::string> kept;
  for (const auto& w : pages[0].words) kept.push_back(w.text);
  EXPECT_EQ(kept, (std::vector<std::string>{"third", "away"}));

  // The kept word's box in user space: origin bottom-left, along to the right, up upwards.
  const auto& away = pages[0].words[1];
  EXPECT_NEAR(away.origin.x, 300, 0.01);
  EXPECT_NEAR(away.origin.y, 792 - 420, 0.01);
  EXPECT_NEAR(away.along.x, 80, 0.01);
  EXPECT_NEAR(away.along.y, 0, 0.01);
  EXPECT_NEAR(away.up.x, 0, 0.01);
  EXPECT_NEAR(away.up.y, 20, 0.01);
}

TEST(OcrPages, RecognisingWhileAskedStopsBeforeAPageAndReportsTheEnd) {
  Session s = ocr_session();
  const DocId id = open_ok(s, text_pages_pdf({"q Q", "q Q", "q Q"}));
  const auto job = *ocr_job(s, id, {}, {"en", 72, true});
  struct Case {
    std::size_t stop_at;  // the first (done, total) answered with no
    std::size_t pages;
    std::vector<std::pair<std::size_t, std::size_t>> asked;
  };
  using P = std::pair<std::size_t, std::size_t>;
  const std::vector<Case> cases = {
      {99, 3, {P{0, 3}, P{1, 3}, P{2, 3}, P{3, 3}}},
      {2, 2, {P{0, 3}, P{1, 3}, P{2, 3}, P{3, 3}}},
      {0, 0, {P{0, 3}, P{3, 3}}},
  };
  for (const auto& c : cases) {
    OcrFakeEngine engine;
    std::vector<P> asked;
    const auto pages = ocr::recognize_pages_while(job, engine.recognizer(),
                                                  [&](std::size_t done, std::size_t total) {
                                                    asked.emplace_back(done, total);
                                                    return done < c.stop_at || done == total;
                                                  });
    EXPECT_EQ(pages.size(), c.pages) << c.stop_at;
    EXPECT_EQ(engine.sizes.size(), c.pages) << c.stop_at;
    EXPECT_EQ(asked, c.asked) << c.stop_at;
  }
}

TEST(OcrPages, RotatedPagesTurnTheirWords) {
  Session s = ocr_session();
  const DocId id = open_ok(s, text_pages_pdf({"q Q"}, {"/Rotate 90"}));
  auto job = *ocr_job(s, id, {}, {"en", 72, true});
  OcrFakeEngine engine;
  engine.answer = [](std::size_t) {
    return std::vector<Line>{{{Word{"up", {100, 200, 180, 220}}}}};
  };
  const auto pages = ocr::recognize_pages(job, engine.recognizer());
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(engine.sizes.size(), 1u);
  EXPECT_EQ(engine.sizes[0].first, 792u);  // the page as shown, turned
  ASSERT_EQ(pages[0].words.size(), 1u);
  const auto& w = pages[0].words[0];
  EXPECT_NEAR(w.along.x, 0, 0.01);
  EXPECT_NEAR(w.along.y, 80, 0.01);
  EXPECT_NEAR(w.up.x, -20, 0.01);
  EXPECT_NEAR(w.up.y, 0, 0.01);
  const std::string layer = folium_ocr::text_layer(pages[0].words);
  EXPECT_NE(layer.find("\n0 "), std::string::npos) << layer;
}

// The pdftotext words of a document's bytes.
std::vector<std::string> ocr_pdftotext_words(const std::string& bytes) {
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "in.pdf", bytes);
  auto r = folium_testing::run_tool({"pdftotext", "-q", (dir / "in.pdf").string(), "-"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return folium_testing::words_of(r.out);
}

TEST(OcrApply, OneUndoStepForEveryPage) {
  FOLIUM_REQUIRE_TOOL("pdftotext");
  Session s = ocr_session();
  const DocId id = open_ok(s, text_pages_pdf({"q Q", "q Q", "q Q"}));
  OcrFakeEngine engine;
  engine.answer = [](std::size_t call) -> std::expected<std::vector<Line>, OcrError> {
    if (call == 1) return std::unexpected(OcrError::failed("the engine could not read the image"));
    return std::vector<Line>{{{Word{call == 0 ? "Alpha" : "Omega", {300, 300, 700, 400}}}}};
  };
  s.faults.recognize_text = [&](const OcrJob& job)
      -> std::expected<std::vector<OcrPage>, OcrError> {
    return ocr::recognize_pages(job, engine.recognizer());
  };
  const std::size_t undo_before = s.get(id)->editor->undo.size();
  auto pages = recognize_text(s, id, {}, {"en", 300, true});
  ASSERT_TRUE(pages) << pages.error();
  ASSERT_EQ(pages->size(), 3u);
  EXPECT_EQ((*pages)[1].note, "text recognition failed: the engine could not read the image");
  EXPECT_EQ(s.get(id)->editor->undo.size(), undo_before + 1);
  EXPECT_EQ(s.get(id)->editor->undo.back().label.text(), "Recognize text");

  auto saved = s.save_bytes(id);
  ASSERT_TRUE(saved);
  const std::string text = text_of(*saved);
  EXPECT_EQ(qpdf_check(text), "");
  EXPECT_EQ(ocr_pdftotext_words(text), (std::vector<std::string>{"Alpha", "Omega"}));

  // Undoing the one step takes both layers away.
  ASSERT_TRUE(s.undo(id));
  auto undone = s.save_bytes(id);
  ASSERT_TRUE(undone);
  EXPECT_TRUE(ocr_pdftotext_words(text_of(*undone)).empty());

  // Nothing to add: nothing applied.
  const std::size_t undo_now = s.get(id)->editor->undo.size();
  auto nothing = ocr::apply_words(s, id, {OcrPage{{}, "the page already contains text", 0, 0}});
  ASSERT_TRUE(nothing);
  EXPECT_EQ(*nothing, 0u);
  auto out_of_range = recognize_text(s, id, {5, 9}, {"en", 300, true});
  ASSERT_TRUE(out_of_range);
  EXPECT_TRUE(out_of_range->empty());
  EXPECT_EQ(s.get(id)->editor->undo.size(), undo_now);

  // A page the document does not have fails the edit, and the document stays as it was.
  const folium_ocr::PlacedWord word{"x", {0, 0}, {10, 0}, {0, 10}};
  EXPECT_FALSE(ocr::apply_words(s, id, {OcrPage{{word}, std::nullopt, 7, 0}}));
  EXPECT_EQ(s.get(id)->editor->undo.size(), undo_now);

  auto unknown = recognize_text(s, DocId{9999}, {}, {});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), EditError::no_such_document());

  ocr::FileResult file{*pages, *saved};
  EXPECT_EQ(file.words(), 2u);

  // Open for viewing only: the reason, and no page is looked at.
  s.get_mut(id)->editor.reset();
  s.get_mut(id)->edit_error = Reason::diagnostic("the file could not be read");
  engine.sizes.clear();
  auto viewing = recognize_text(s, id, {}, {"en", 300, false});
  ASSERT_FALSE(viewing);
  EXPECT_EQ(viewing.error().message(), "this document can't be edited: the file could not be read");
  EXPECT_TRUE(engine.sizes.empty());
}

}  // namespace
}  // namespace folium_engine::test
