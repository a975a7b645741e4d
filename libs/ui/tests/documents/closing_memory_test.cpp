// Closing a document gives back what it held: twenty documents opened, drawn, edited and
// closed one after another in one application state leave the program's own counts where
// they were before the first, and the heap no bigger than after the first; ten kinds of file
// (a large JPEG page, an embedded two-byte font, a 300-page book, a scripted form, XFA forms
// and others) opened and closed three times each leave the heap at its level after the
// first round. What is still reachable is judged here; the leak checker at the end of the
// run finds what is not.

#include <gtest/gtest.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "folium/engine/edit.hpp"
#include "folium/engine/image_codecs.hpp"
#include "folium/engine/session.hpp"
#include "folium/render/raster/pool_state.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/text_pages.hpp"
#include "folium/testing/tools.hpp"
#include "folium/testing/xfa_forms.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/control_window.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/control/host.hpp"
#include "folium/ui/documents/closing_flow.hpp"
#include "folium/ui/panels/panels.hpp"
#include "loom/ui/gui/harness.hpp"
#include "ui_harness.hpp"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FOLIUM_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define FOLIUM_TEST_ASAN 1
#endif
#ifdef FOLIUM_TEST_ASAN
// The sanitizer runtime's own answers (its headers are not always installed).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace folium_ui {
namespace {

using nlohmann::json;

// The bytes the program holds on the heap now.
std::size_t heap_in_use() {
#ifdef FOLIUM_TEST_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

// Three letter pages of text, so that a page image, a text layer and a thumbnail exist.
std::string text_pdf() {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                                   "<< /Type /Pages /Kids [4 0 R 5 0 R 6 0 R] /Count 3 >>",
                                   "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  const std::string content = "BT /F1 24 Tf 72 700 Td (The quick brown fox) Tj ET";
  for (int page = 0; page < 3; ++page)
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R "
        ">> >> /Contents 7 0 R >>");
  objects.push_back(folium_testing::stream_object(content));
  return folium_testing::write_pdf(objects);
}

struct ClosingMemory : ::testing::Test {
  loom_ui::gui::Harness harness{{1280, 800}};
  folium_testing::TempDir dir;
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  ControlWindow window{*app};
  control::Host host{window};
  double now = 1;

  void SetUp() override {
    closing_of(*app).close_window = [] {};
  }
  void frame() {
    testing::frame(harness, now += 0.05, [&](loom_ui::gui::Ui&) {
      app->logic(harness.ctx());
      app->ui(harness.ctx());
    });
  }
  json memory() { return host.memory(harness.ctx()); }
  // Frames until the active tab shows its first page's image (false after 30 s).
  bool drawn() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
      frame();
      const auto tab = app->active_document();
      if (tab && app->tabs[*tab]->view.raster_memory().page_count > 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // Frames until the detached workers of closed pools have ended and the textures no
  // frame asked for are freed, so that the counts settle (false after 30 s).
  bool settled(std::size_t pools) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
      frame();
      if (folium_render::raster::live_pools() <= pools) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // Opens document `n`, draws it, makes one edit and closes it again.
  void cycle(int n) {
    const auto path = dir / ("doc" + std::to_string(n) + ".pdf");
    folium_testing::write_file(path, text_pdf());
    ASSERT_TRUE(host.open(path.string())) << n;
    // The Pages tab keeps state of its own for each document.
    ASSERT_TRUE(host.set("panel", "pages")) << n;
    ASSERT_TRUE(drawn()) << n;
    ASSERT_TRUE(app->session.apply(app->tabs.back()->view.doc,
                                   folium_engine::Edit::RotatePages{{0}, 90}));
    ASSERT_TRUE(drawn()) << n;
    const json open = memory();
    EXPECT_EQ(open["documents"], 1) << n;
    EXPECT_EQ(open["tabs"], 1) << n;
    EXPECT_EQ(open["undo_steps"], 1) << n;
    EXPECT_GT(open["images"].get<std::uint64_t>(), 0u) << n;
    EXPECT_GT(open["textures"].get<std::uint64_t>(), 0u) << n;
    EXPECT_FALSE(inspector_of(*app).pages.empty()) << n;
    closing_of(*app).close_tab(0);
  }
};

TEST_F(ClosingMemory, TwentyDocumentsOpenedAndClosedLeaveNothingOfThemBehind) {
  // The home screen's own textures and state come first.
  for (int i = 0; i < 3; ++i) frame();
  const std::size_t pools_before = folium_render::raster::live_pools();
  const json before = memory();
  ASSERT_EQ(before["documents"], 0);

  const auto settle_all = [&] {
    ASSERT_TRUE(settled(pools_before));
    for (int i = 0; i < 3; ++i) frame();
    malloc_trim(0);
  };
  // The first document also fills what every later one shares (fonts, glyph caches,
  // the rasteriser's tables): the heap after it is the one to keep to.
  const std::size_t heap_start = heap_in_use();
  cycle(0);
  settle_all();
  const std::size_t heap_after_one = heap_in_use();
  const json after_one = memory();
  // What one open document holds at its height, as the budget for all the others.
  const auto path = dir / "probe.pdf";
  folium_testing::write_file(path, text_pdf());
  ASSERT_TRUE(host.open(path.string()));
  ASSERT_TRUE(drawn());
  const std::size_t one_document = heap_in_use() - std::min(heap_in_use(), heap_after_one);
  closing_of(*app).close_tab(0);
  settle_all();

  for (int n = 1; n < 20; ++n) {
    cycle(n);
    if (HasFatalFailure()) return;
  }
  settle_all();

  const json after = memory();
  EXPECT_EQ(after["documents"], 0);
  EXPECT_EQ(after["tabs"], 0);
  EXPECT_EQ(after["undo_steps"], 0);
  EXPECT_EQ(after["images"], 0);
  EXPECT_EQ(after["image_bytes"], 0);
  EXPECT_EQ(after["textures"], after_one["textures"]) << before["textures"];
  EXPECT_EQ(folium_render::raster::live_pools(), pools_before);
  EXPECT_TRUE(inspector_of(*app).pages.empty());
  // Nineteen more documents may not add up to one: a share of each left behind would.
  const std::size_t heap_end = heap_in_use();
  EXPECT_LT(heap_end, heap_after_one + one_document)
      << "start " << heap_start << ", after one " << heap_after_one << ", one document "
      << one_document << ", after twenty " << heap_end;
}


// ---- Ten kinds of file, each opened and closed several times ----

// A page filled by one image: its dictionary without the closing brackets, and its bytes.
std::string image_page_pdf(const std::string& image_dict, const std::string& samples) {
  const std::string content = "q 612 0 0 792 0 0 cm /Im0 Do Q";
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im0 5 0 R "
       ">> >> /Contents 4 0 R >>",
       folium_testing::stream_object(content),
       image_dict + " /Length " + std::to_string(samples.size()) + " >>\nstream\n" + samples +
           "\nendstream"});
}

// A photograph-sized JPEG page: the rasteriser decodes it into a large buffer.
std::string jpeg_page_pdf() {
  folium_engine::codecs::Raster r{2400, 3200, 3, {}};
  r.samples.reserve(std::size_t{2400} * 3200 * 3);
  for (std::uint32_t y = 0; y < r.height; ++y)
    for (std::uint32_t x = 0; x < r.width; ++x)
      for (int c = 0; c < 3; ++c) r.samples.push_back(static_cast<std::uint8_t>(x / 9 + y / 7 + c * 80));
  const auto jpeg = folium_engine::codecs::encode_jpeg(r, 85, std::nullopt);
  if (!jpeg) return {};
  return image_page_pdf(
      "<< /Type /XObject /Subtype /Image /Width 2400 /Height 3200 /ColorSpace /DeviceRGB "
      "/BitsPerComponent 8 /Filter /DCTDecode",
      std::string(jpeg->begin(), jpeg->end()));
}

// Four uncompressed colour images on one page.
std::string images_pdf() {
  const std::string content =
      "q 300 0 0 390 0 0 cm /Im0 Do Q q 300 0 0 390 306 0 cm /Im1 Do Q "
      "q 300 0 0 390 0 400 cm /Im2 Do Q q 300 0 0 390 306 400 cm /Im3 Do Q";
  std::vector<std::string> objects{
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im0 5 0 R "
      "/Im1 6 0 R /Im2 7 0 R /Im3 8 0 R >> >> /Contents 4 0 R >>",
      folium_testing::stream_object(content)};
  for (int i = 0; i < 4; ++i) {
    std::string samples(std::size_t{600} * 800 * 3, '\0');
    for (std::size_t p = 0; p < samples.size(); ++p) samples[p] = static_cast<char>(p * (i + 3) / 7);
    objects.push_back("<< /Type /XObject /Subtype /Image /Width 600 /Height 800 /ColorSpace "
                      "/DeviceRGB /BitsPerComponent 8 /Length " +
                      std::to_string(samples.size()) + " >>\nstream\n" + samples + "\nendstream");
  }
  return folium_testing::write_pdf(objects);
}

// A whole TrueType font embedded and shown through two-byte glyph codes, as a Chinese,
// Japanese or Korean text's font is (empty when the system has no such font file).
std::string embedded_font_pdf() {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  const std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (font.empty()) return {};
  std::string text;
  for (int glyph = 36; glyph < 1200; glyph += 7) {
    char code[8];
    std::snprintf(code, sizeof code, "%04X", glyph);
    text += code;
  }
  const std::string content = "BT /F1 14 Tf 36 740 Td 16 TL <" + text.substr(0, 240) + "> Tj T* <" +
                              text.substr(240, 240) + "> Tj T* <" + text.substr(480) + "> Tj ET";
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> "
       ">> /Contents 4 0 R >>",
       folium_testing::stream_object(content),
       "<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans /Encoding /Identity-H "
       "/DescendantFonts [6 0 R] >>",
       "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /DejaVuSans /CIDSystemInfo << /Registry "
       "(Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor 7 0 R /CIDToGIDMap "
       "/Identity /DW 600 >>",
       "<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] "
       "/ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 8 0 R >>",
       folium_testing::stream_object(font)});
}

// A form whose field is calculated by a script, with a document-level script.
std::string scripted_form_pdf() {
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R] /CO [5 0 R] /DA (/Helv 0 "
       "Tf 0 g) >> /Names << /JavaScript << /Names [(init) 6 0 R] >> >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R] >>",
       "<< /T (a) /FT /Tx /V (1) /Subtype /Widget /F 4 /Rect [72 700 272 720] /P 3 0 R >>",
       "<< /T (total) /FT /Tx /V (2) /Subtype /Widget /F 4 /Rect [72 660 272 680] /P 3 0 R /AA << "
       "/C << /S /JavaScript /JS (event.value = Number\\(getField\\(\"a\"\\).value\\) + 1;) >> >> >>",
       "<< /S /JavaScript /JS (var ready = 1;) >>"});
}

// Comments of several kinds on a page of text.
std::string commented_pdf() {
  const std::string content = "BT /F1 24 Tf 72 700 Td (Comments on this page) Tj ET";
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> "
       ">> /Contents 4 0 R /Annots [6 0 R 7 0 R 8 0 R] >>",
       folium_testing::stream_object(content),
       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
       "<< /Type /Annot /Subtype /Text /Rect [400 700 420 720] /Contents (A note) /T (Ana) >>",
       "<< /Type /Annot /Subtype /Square /Rect [72 500 300 600] /C [1 0 0] /Contents (A box) >>",
       "<< /Type /Annot /Subtype /Highlight /Rect [72 695 350 725] /QuadPoints [72 725 350 725 72 "
       "695 350 695] /C [1 1 0] >>"});
}

// A book's outline, page labels and an attached file over a few pages.
std::string navigated_pdf() {
  std::vector<std::string> contents;
  for (int i = 0; i < 4; ++i)
    contents.push_back("BT /F1 24 Tf 72 700 Td (Chapter " + std::to_string(i + 1) + ") Tj ET");
  std::string pdf = folium_testing::text_pages_pdf(contents);
  return folium_testing::with_update(
      pdf, {{1, "<< /Type /Catalog /Pages 2 0 R /Outlines 12 0 R /PageLabels << /Nums [0 << /S /r "
                ">> 2 << /S /D >>] >> /Names << /EmbeddedFiles << /Names [(notes.txt) 15 0 R] >> "
                ">> >>"},
            {12, "<< /Type /Outlines /First 13 0 R /Last 14 0 R /Count 2 >>"},
            {13, "<< /Title (Start) /Parent 12 0 R /Next 14 0 R /Dest [4 0 R /Fit] >>"},
            {14, "<< /Title (End) /Parent 12 0 R /Prev 13 0 R /Dest [10 0 R /Fit] >>"},
            {15, "<< /Type /Filespec /F (notes.txt) /EF << /F 16 0 R >> >>"},
            {16, "<< /Type /EmbeddedFile /Length 11 >>\nstream\nsome notes\n\nendstream"}});
}

std::string book_pdf() {
  std::vector<std::string> contents;
  for (int i = 0; i < 300; ++i)
    contents.push_back("BT /F1 11 Tf 72 720 Td 14 TL (Page " + std::to_string(i + 1) +
                       " of a long book) Tj T* (with a second line of text) Tj ET");
  return folium_testing::text_pages_pdf(contents);
}

TEST_F(ClosingMemory, TenKindsOfFileOpenedAndClosedThreeTimesLeaveTheHeapAtItsLevel) {
  const std::vector<std::pair<const char*, std::string>> kinds{
      {"text", text_pdf()},
      {"book", book_pdf()},
      {"jpeg", jpeg_page_pdf()},
      {"images", images_pdf()},
      {"font", embedded_font_pdf()},
      {"script", scripted_form_pdf()},
      {"comments", commented_pdf()},
      {"navigation", navigated_pdf()},
      {"xfa", folium_testing::static_xfa_pdf()},
      {"dynamic-xfa", folium_testing::dynamic_xfa_pdf()},
  };
  for (int i = 0; i < 3; ++i) frame();
  const std::size_t pools_before = folium_render::raster::live_pools();
  const auto settle_all = [&] {
    ASSERT_TRUE(settled(pools_before));
    for (int i = 0; i < 3; ++i) frame();
    malloc_trim(0);
  };
  std::vector<std::filesystem::path> paths;
  for (const auto& [name, bytes] : kinds) {
    if (bytes.empty()) continue;  // the system lacks what the fixture needs
    paths.push_back(dir / (std::string(name) + ".pdf"));
    folium_testing::write_file(paths.back(), bytes);
  }
  ASSERT_GE(paths.size(), 8U);
  // One round opens, draws and closes every kind; the first also fills what later ones share.
  std::size_t largest = 0;
  const auto round = [&](bool measure) {
    for (const auto& path : paths) {
      const std::size_t before = heap_in_use();
      ASSERT_TRUE(host.open(path.string())) << path;
      ASSERT_TRUE(drawn()) << path;
      const json open = memory();
      EXPECT_EQ(open["documents"], 1) << path;
      EXPECT_GT(open["textures"].get<std::uint64_t>(), 0u) << path;
      if (measure) largest = std::max(largest, heap_in_use() - std::min(heap_in_use(), before));
      closing_of(*app).close_tab(0);
      settle_all();
    }
  };
  round(true);
  if (HasFatalFailure()) return;
  const std::size_t level = heap_in_use();
  const json after_one = memory();
  for (int n = 0; n < 2; ++n) {
    round(false);
    if (HasFatalFailure()) return;
  }
  const json after = memory();
  EXPECT_EQ(after["documents"], 0);
  EXPECT_EQ(after["tabs"], 0);
  EXPECT_EQ(after["images"], 0);
  EXPECT_EQ(after["image_bytes"], 0);
  EXPECT_EQ(after["textures"], after_one["textures"]);
  EXPECT_EQ(folium_render::raster::live_pools(), pools_before);
  // Twenty more opens may not keep a tenth of the largest document: a share of each kind
  // left behind would.
  const std::size_t end = heap_in_use();
  EXPECT_LT(end, level + largest / 10)
      << "after one round " << level << ", largest document " << largest << ", after three "
      << end;
}

}  // namespace
}  // namespace folium_ui
