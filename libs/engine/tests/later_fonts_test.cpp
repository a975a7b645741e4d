// The summary's font list is read after the open, on a thread of its own: the document
// opens, draws and takes edits while it is read, the list it gives is the whole reading's,
// and a document that goes away stops its reading.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "folium/engine/edit.hpp"
#include "folium/render/inspect/inspect.hpp"
#include "folium/engine/reads.hpp"
#include "helpers.hpp"
#include "first_page.hpp"
#include "qpdf_page.hpp"

namespace folium_engine::test {
namespace {

using Fonts = LaterFonts::Fonts;

// `pages` pages sharing one font and one content stream.
std::string pages_with_a_font(int pages) {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", "",
                                   "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  const std::string content = "BT /F1 12 Tf 72 720 Td (Page) Tj ET";
  objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                    "\nendstream");
  std::string kids;
  for (int i = 0; i < pages; ++i) {
    kids += std::to_string(5 + i) + " 0 R ";
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << /Font << /F1 3 0 R >> >> >>");
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
  return folium_testing::write_pdf(objects, 1);
}

TEST(LaterFonts, TheListArrivesOnceAndGoingAwayStopsTheReading) {
  {
    LaterFonts later([](const std::stop_token&) -> std::optional<Fonts> {
      return Fonts{{"Helvetica", "Type1", std::nullopt, false, false}};
    });
    ASSERT_TRUE(later.pending());
    EXPECT_EQ(later.wait().size(), 1u);
    EXPECT_FALSE(later.pending());
    EXPECT_FALSE(later.try_take());
  }
  // A reading that runs until it is asked to stop.
  std::promise<void> started;
  std::promise<bool> ended;
  auto started_f = started.get_future();
  auto ended_f = ended.get_future();
  {
    LaterFonts later([&](const std::stop_token& stop) -> std::optional<Fonts> {
      started.set_value();
      std::mutex m;
      std::condition_variable_any cv;
      std::unique_lock lock(m);
      cv.wait(lock, stop, [] { return false; });
      ended.set_value(stop.stop_requested());
      return std::nullopt;
    });
    started_f.wait();
    EXPECT_TRUE(later.pending());
    EXPECT_FALSE(later.try_take());
    LaterFonts moved = std::move(later);
    EXPECT_FALSE(later.pending());
    EXPECT_TRUE(moved.pending());
  }
  EXPECT_TRUE(ended_f.get());
}

TEST(LaterFonts, TheSessionTakesInTheWholeReadingsList) {
  Session s;
  const std::string pdf = pages_with_a_font(3);
  const DocId id = open_ok(s, pdf);
  Document& doc = *s.get_mut(id);
  const auto whole = folium_render::inspect::inspect(buffer_of(pdf), std::nullopt);
  ASSERT_TRUE(whole);
  ASSERT_EQ(whole->fonts.size(), 1u);
  EXPECT_EQ(s.fonts(doc), whole->fonts);
  EXPECT_TRUE(Steps::settle_fonts(s, doc));
  EXPECT_FALSE(doc.later_fonts.pending());
  // A reading that ends only when it is asked to.
  const auto until_stopped = [](const std::stop_token& stop) -> std::optional<Fonts> {
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    cv.wait(lock, stop, [] { return false; });
    return std::nullopt;
  };
  // Turning a page reads that page again and keeps the list still being read; a summary
  // read in full after an edit holds its fonts itself, and the reading is dropped.
  doc.later_fonts = LaterFonts(until_stopped);
  ASSERT_TRUE(s.apply(id, Edit::RotatePages{{0}, 90}));
  EXPECT_TRUE(s.get(id)->later_fonts.pending());
  ASSERT_TRUE(s.apply(id, Edit::DeletePages{{2}}));
  EXPECT_FALSE(s.get(id)->later_fonts.pending());
  EXPECT_EQ(s.get(id)->info.fonts, whole->fonts);
}

// `pages` pages that use their fonts in each way a page can: its own resources, resources
// by reference, resources inherited from the tree (by reference, with the font list by
// reference), and a font written into the page; a subset with its file, a composite font
// whose descriptor is with its descendant, a Type3 font with an encoding of its own.
std::string pages_with_many_fonts(int pages) {
  const std::string content = "BT /F1 12 Tf 72 720 Td (Page) Tj ET";
  std::vector<std::string> objects{
      "<< /Type /Catalog /Pages 2 0 R >>",
      "",  // the tree, below
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      folium_testing::stream_object(content),
      "<< /Font << /F2 6 0 R >> >>",
      "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Arial /FontDescriptor 7 0 R >>",
      "<< /Type /FontDescriptor /FontName /ABCDEF+Arial /FontFile2 8 0 R >>",
      "<< /Length 4 >>\nstream\nfont\nendstream",
      "<< /Font 10 0 R >>",
      "<< /F3 11 0 R /F4 14 0 R >>",
      "<< /Type /Font /Subtype /Type0 /BaseFont /Mincho /Encoding /Identity-H "
      "/DescendantFonts [12 0 R] >>",
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Mincho /FontDescriptor 13 0 R >>",
      "<< /Type /FontDescriptor /FontName /Mincho /FontFile3 8 0 R >>",
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1 1] /FontMatrix [1 0 0 1 0 0] "
      "/CharProcs << >> /Encoding << /Differences [65 /a] >> >>",
      "<< /Type /Pages /Parent 2 0 R /Resources 9 0 R /Kids [] /Count 0 >>",  // below
  };
  const std::size_t inner = objects.size();  // object 15, the pages inheriting resources
  std::string kids;
  std::string inner_kids;
  int inheriting = 0;
  for (int i = 0; i < pages; ++i) {
    const std::string num = std::to_string(objects.size() + 1);
    std::string page = "<< /Type /Page /MediaBox [0 0 612 792] /Contents 4 0 R ";
    switch (i % 4) {
      case 0: page += "/Parent 2 0 R /Resources << /Font << /F1 3 0 R >> >>"; break;
      case 1: page += "/Parent 2 0 R /Resources 5 0 R"; break;
      case 2: page += "/Parent 15 0 R"; break;
      default:
        page += "/Parent 2 0 R /Resources << /Font << /F1 3 0 R /F9 << /Type /Font /Subtype "
                "/Type1 /BaseFont /Courier >> >> >>";
    }
    objects.push_back(page + " >>");
    if (i % 4 == 2) {
      inner_kids += num + " 0 R ";
      ++inheriting;
    } else {
      kids += num + " 0 R ";
    }
  }
  objects[inner - 1] = "<< /Type /Pages /Parent 2 0 R /Resources 9 0 R /Kids [" + inner_kids +
                       "] /Count " + std::to_string(inheriting) + " >>";
  objects[1] = "<< /Type /Pages /Kids [" + kids + "15 0 R] /Count " + std::to_string(pages) +
               " >>";
  return folium_testing::write_pdf(objects, 1);
}

TEST(LaterFonts, TheListReadAfterTheWalkLetItsStreamsGoIsTheWholeReadings) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  struct Case {
    const char* what;
    std::vector<std::string> qpdf;  // how qpdf rewrites the file, when it does
  };
  const std::vector<Case> cases = {
      {"classic", {}},
      {"object streams", {"--object-streams=generate"}},
      {"classic table, rewritten", {"--object-streams=disable"}},
  };
  // Enough pages for several object streams, so that the list's reading meets streams the
  // walk let go.
  constexpr int PAGES = 400;
  for (const Case& c : cases) {
    std::string pdf = pages_with_many_fonts(PAGES);
    if (!c.qpdf.empty()) {
      pdf = folium_testing::qpdf_rewrite(pdf, c.qpdf);
      ASSERT_FALSE(pdf.empty()) << c.what;
    }
    // The whole reading over a document of its own, which never lets a stream go.
    const auto whole = folium_render::inspect::inspect(buffer_of(pdf), std::nullopt);
    ASSERT_TRUE(whole) << c.what;
    const Fonts expected = {
        {"Arial", "TrueType", std::nullopt, true, true},
        {"Courier", "Type1", std::nullopt, false, false},
        {"Helvetica", "Type1", "WinAnsiEncoding", false, false},
        {"Mincho", "Type0", "Identity-H", true, false},
        {"(unnamed)", "Type3", "Custom", true, false},
    };
    Fonts sorted = expected;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.name < b.name; });
    EXPECT_EQ(whole->fonts, sorted) << c.what;

    Session s;
    const DocId id = open_ok(s, pdf);
    Document& doc = *s.get_mut(id);
    ASSERT_EQ(doc.info.pages.size(), std::size_t{PAGES}) << c.what;
    ASSERT_TRUE(doc.later_fonts.pending()) << c.what;
    ASSERT_TRUE(doc.editor) << c.what;
    s.await_reads(doc);
    EXPECT_EQ(s.fonts(doc), whole->fonts) << c.what;
    // What the list decoded again goes again once it is read: of the streams only the
    // catalog's is held, as after the open's walk.
    EXPECT_LE(doc.editor->store.cached_object_streams(), 1u) << c.what;
    // Read again over the store as it is now, the list is the same.
    const auto again =
        inspect_summary(buffer_of(pdf), std::nullopt, &doc.editor->store, nullptr);
    ASSERT_TRUE(again) << c.what;
    EXPECT_EQ(again->fonts, whole->fonts) << c.what;
  }
}

// A gate that holds every font reading of a session until it opens, and what the reading
// saw then.
struct Gate {
  std::promise<void> open;
  std::shared_future<void> opened = open.get_future().share();
  std::promise<bool> stopped;  // stopped at the gate
  std::promise<bool> gave;     // gave a list
};

TEST(LaterFonts, ALongDocumentDrawsAndTakesEditsWhileItsFontsAreRead) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Session s;
  auto gate = std::make_shared<Gate>();
  s.faults.read_gate = [gate](const ReadAsk& ask) -> std::optional<folium_render::OpenError> {
    if (ask.kind != ReadKind::Fonts) return std::nullopt;
    if (ask.ended) {
      gate->gave.set_value(ask.gave);
    } else {
      gate->opened.wait();
      gate->stopped.set_value(ask.stop.stop_requested());
    }
    return std::nullopt;
  };
  constexpr int PAGES = 50000;
  const DocId id = open_ok(s, pages_with_a_font(PAGES), "long.pdf");
  Document& doc = *s.get_mut(id);
  ASSERT_EQ(doc.info.pages.size(), std::size_t{PAGES});
  ASSERT_TRUE(doc.later_fonts.pending());

  // The first page is drawn while the summary's fonts are still to come.
  const auto drawn = first_page_drawn(doc);
  ASSERT_TRUE(drawn);
  EXPECT_FALSE(drawn->error) << *drawn->error;
  EXPECT_FALSE(drawn->pixels.empty());
  EXPECT_FALSE(Steps::settle_fonts(s, doc));

  // A comment on page 40,000 at once, saved and read back by qpdf.
  folium_annot::NewAnnotation box;
  box.contents = "far down";
  box.shape = folium_annot::shapes::Rectangle{{100, 100, 200, 200}};
  box.page = 39999;
  ASSERT_TRUE(s.apply(id, Edit::AddAnnotation{box}));
  auto saved = s.save_bytes(id);
  ASSERT_TRUE(saved);
  EXPECT_EQ(qpdf_check(text_of(*saved)), "");
  const QpdfComment comment = qpdf_comment(text_of(*saved), 39999, 0);
  const QpdfPage& page = comment.page;
  ASSERT_EQ(page.problem, "");
  ASSERT_EQ(page.page_count, std::size_t{PAGES});
  ASSERT_GE(page.annots.size(), 1u);
  EXPECT_NE(comment.object.find("/Contents (far down)"), std::string::npos) << comment.object;
  EXPECT_NE(comment.object.find("/Subtype /Square"), std::string::npos) << comment.object;

  // Closing the tab while the fonts are read stops the reading at its first page.
  auto stopped = gate->stopped.get_future();
  auto gave = gate->gave.get_future();
  s.close(id);
  gate->open.set_value();
  EXPECT_TRUE(stopped.get());
  EXPECT_FALSE(gave.get());
}

}  // namespace
}  // namespace folium_engine::test
