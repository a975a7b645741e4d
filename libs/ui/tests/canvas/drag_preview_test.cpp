// The live preview of a picture signature being dragged: which selections get one, the
// picture's proportions on a turned page, when a background render is queued and at what
// scale, and how an applied move keeps the preview on screen.

#include <gtest/gtest.h>

#include "folium/ui/fill_sign/tool.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/engine/signature_image.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/drag_preview.hpp"
#include "folium/ui/documents/opener.hpp"

namespace {

namespace dp = folium_ui::drag_preview;
namespace si = folium_engine::signature_image;
using folium_engine::Edit;
using folium_render::inspect::Annotation;

// Three objects written in order, so the catalog is 1, the page tree 2 and the 612 × 792 page 3,
// as their references expect. Only the page's own turn varies.
std::vector<std::uint8_t> page_pdf(int rotate) {
  const std::string s = folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate " + std::to_string(rotate) + " >>",
  });
  return {s.begin(), s.end()};
}

// A page with a 40 × 20 picture signature placed on it.
struct SignedPage {
  std::unique_ptr<folium_ui::FoliumApp> app = folium_ui::FoliumApp::create();
  // Index of the placed stamp among the document's annotations; it stays 0 until the constructor
  // has found it.
  std::size_t stamp = 0;

  // Uses EXPECT throughout, because a fatal ASSERT returns from its function and cannot be used in
  // a constructor.
  explicit SignedPage(int rotate) {
    EXPECT_TRUE(opener_of(*app).open_bytes_with_focus("a.pdf", std::nullopt, page_pdf(rotate), true));
    std::vector<std::uint8_t> rgba(40 * 20 * 4, 0);
    // Sets every fourth byte, the alpha, from byte 3 to 3199 of 3200, which leaves 800 opaque
    // black pixels.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    const auto image = si::SignatureImage::from_pixels(std::move(rgba), 40, 20);
    EXPECT_TRUE(image);
    auto edit = image->edit(0, doc().info.pages[0], 200, 300, false, "Ada");
    EXPECT_TRUE(edit && app->apply_edit(std::move(*edit)));
    // The index is read back from the document once the edit is applied.
    for (const auto& a : doc().info.annotations)
      if (a.subtype == "Stamp") stamp = a.index;
  }
  folium_ui::canvas::DocView& view() { return app->tabs.front()->view; }
  folium_ui::fill_sign::FillSignView& fill() { return folium_ui::fill_tools_of(*app, view().doc); }
  const folium_engine::Document& doc() { return *app->session.get(view().doc); }
  // Reads the generation at each call, so a key taken after an edit differs from one taken before
  // it.
  dp::Key key() { return {doc().generation, 0, stamp}; }
};

TEST(SignatureDragPreview, OnlyAnUnlockedPictureStampOfTheSelectionGetsOne) {
  SignedPage page(0);
  const auto selected = std::optional<std::pair<std::uint64_t, std::uint64_t>>{{0, page.stamp}};
  // Which selections ask for a preview at all.
  EXPECT_EQ(dp::wanted_key(true, false, selected, 7), (dp::Key{7, 0, page.stamp}));
  // Each refusal changes one argument of the accepted call above, so a failure points at the
  // argument that was ignored.
  EXPECT_FALSE(dp::wanted_key(false, false, selected, 7));
  EXPECT_FALSE(dp::wanted_key(true, true, selected, 7));
  EXPECT_FALSE(dp::wanted_key(true, false, std::nullopt, 7));

  const struct {
    const char* what;
    void (*change)(Annotation&);
    bool preview;
  } rows[] = {
      {"the picture signature", [](Annotation&) {}, true},
      {"not a stamp", [](Annotation& a) { a.subtype = "Square"; }, false},
      {"a locked stamp", [](Annotation& a) { a.locked = true; }, false},
  };
  for (const auto& row : rows) {
    // The row changes a copy, which rebuild takes apart from the document. The document and its
    // key therefore stay the same for all rows.
    std::vector<Annotation> annotations = page.doc().info.annotations;
    for (auto& a : annotations)
      if (a.index == page.stamp) row.change(a);
    // Fresh for each row: the key is the same in all of them, so a shared cache could carry one
    // row's layers into the next.
    dp::Cache cache;
    dp::rebuild(cache, page.key(), page.doc(), annotations, page.doc().info.pages);
    // The key is recorded even when the stamp is refused, so a set key alone does not mean there
    // is a preview.
    EXPECT_EQ(cache.key, page.key()) << row.what;
    EXPECT_EQ(cache.layers.has_value(), row.preview) << row.what;
    EXPECT_EQ(cache.ratio_known, row.preview) << row.what;
  }
  // A stamp that is not a picture signature has none either.
  dp::Cache cache;
  dp::rebuild(cache, dp::Key{page.doc().generation, 0, page.stamp + 1}, page.doc(),
              page.doc().info.annotations, page.doc().info.pages);
  EXPECT_FALSE(cache.layers);
}

TEST(SignatureDragPreview, TheRatioIsTakenOnTheUprightPage) {
  const struct {
    const char* what;
    int rotate;       // the page's turn when the picture was placed
    int turned_later;  // the page turned after that
    // Width over height as the turned page shows the picture: 40 / 20 = 2. A quarter turn made
    // after placing lays it on its side, 20 / 40 = 0.5, while a half turn leaves 2.
    float ratio;
  } rows[] = {
      {"upright page", 0, 0, 2.0f},
      {"page turned 90 under an unturned picture", 0, 90, 0.5f},
      {"page turned 180 under an unturned picture", 0, 180, 2.0f},
      {"picture placed on a turned page", 90, 0, 2.0f},
  };
  for (const auto& row : rows) {
    SignedPage page(row.rotate);
    if (row.turned_later != 0) {
      // This must come before page.key() is taken below, since the edit moves the document to a
      // new generation.
      ASSERT_TRUE(page.app->apply_edit(Edit::RotatePages{{0}, row.turned_later})) << row.what;
    }
    dp::Cache cache;
    dp::rebuild(cache, page.key(), page.doc(), page.doc().info.annotations, page.doc().info.pages);
    ASSERT_TRUE(cache.layers) << row.what;
    ASSERT_TRUE(cache.ratio_known) << row.what;
    EXPECT_FLOAT_EQ(cache.ratio, row.ratio) << row.what;
  }
}

TEST(SignatureDragPreview, BackgroundsAreQueuedPerScaleKeyAndCapped) {
  SignedPage page(0);
  dp::Cache cache;
  const auto& pages = page.doc().info.pages;
  dp::rebuild(cache, page.key(), page.doc(), page.doc().info.annotations, pages);
  ASSERT_TRUE(cache.layers);
  const struct {
    // The steps share one cache and depend on their order: a request is queued only when its scale
    // key differs from the one last requested.
    float raster_scale;
    bool queued;
    std::uint64_t key;
  } steps[] = {
      {1.0f, true, 1000},
      {1.0000001f, false, 1000},  // a tiny zoom: the same scale key
      {1.5f, true, 1500},
      {10.0f, true, 2585},  // 2048 pixels over the page's 792 points
      {12.0f, false, 2585},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(dp::request_background(cache, pages, step.raster_scale), step.queued) << step.raster_scale;
    // The key is the scale in thousandths, cut rather than rounded: 2048 / 792 = 2.5858 gives
    // 2585. Scales 10 and 12 both meet that cap, so the second queues nothing.
    EXPECT_EQ(cache.requested, step.key) << step.raster_scale;
  }
  EXPECT_FLOAT_EQ(dp::background_scale(10, pages[0]) * 792, 2048);
  // Out-of-range scales are clamped at both ends, as converting such a float straight to an
  // unsigned integer is undefined in C++.
  EXPECT_EQ(dp::scale_key(-1), 0u);
  EXPECT_EQ(dp::scale_key(1e30f), std::numeric_limits<std::uint64_t>::max());
}

TEST(SignatureDragPreview, AnAppliedMoveHoldsThePreviewUntilTheSelectionChanges) {
  SignedPage page(0);
  // A reference to the application's own cache, not a local one, because apply_edit has to reach
  // it to set the hold.
  auto& cache = page.fill().signature_drag;
  const auto rebuild = [&](std::optional<std::pair<std::uint64_t, std::uint64_t>> selected) {
    // The generation is read when the lambda runs, so a rebuild after the move asks for the new
    // revision's key.
    dp::rebuild(cache, dp::wanted_key(true, false, selected, page.doc().generation), page.doc(),
                page.doc().info.annotations, page.doc().info.pages);
  };
  const auto selected = std::optional<std::pair<std::uint64_t, std::uint64_t>>{{0, page.stamp}};
  rebuild(selected);
  ASSERT_TRUE(cache.layers);
  // Kept to tell later whether the cache still has this same preview or has made another.
  const auto prepared = cache.layers->prepared;
  EXPECT_FALSE(cache.hold);
  ASSERT_TRUE(page.app->apply_edit(Edit::MoveAnnotation{0, page.stamp, {30, 10}}));
  EXPECT_TRUE(cache.hold);
  // Without the new key the next rebuild, which asks for the new generation, would not match the
  // cache.
  EXPECT_EQ(cache.key, page.key());  // stamped with the new revision
  // The next frames keep the same preview, still held.
  rebuild(selected);
  ASSERT_TRUE(cache.layers);
  EXPECT_EQ(cache.layers->prepared, prepared);
  EXPECT_TRUE(cache.hold);
  // Another selection drops it.
  rebuild(std::nullopt);
  // An empty wanted key clears layers and key together, leaving nothing for a later selection to
  // match.
  EXPECT_FALSE(cache.layers);
  EXPECT_FALSE(cache.key);
  // Selected again, it is made afresh and not held.
  rebuild(selected);
  ASSERT_TRUE(cache.layers);
  EXPECT_FALSE(cache.hold);
  // No edit came in between, so the key is the same as before the drop; only the cleared cache
  // explains the new preview.
  EXPECT_NE(cache.layers->prepared, prepared);
}

}  // namespace
