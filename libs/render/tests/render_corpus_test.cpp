// Every page of every corpus file renders at a small scale and gives its text, or fails with
// its message: no crash, no hang.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "folium/render/raster/renderer.hpp"
#include "folium/testing/tools.hpp"
#include "render_pdf_writer.hpp"

namespace {

using namespace folium_render::raster;

TEST(RenderCorpus, EveryPageRendersOrFailsWithItsMessage) {
  const auto files = folium_testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  std::size_t rendered = 0;
  for (const auto& path : files) {
    const auto started = std::chrono::steady_clock::now();
    // Printed before any work on the file, so after a crash or a hang the last name is the file
    // responsible.
    if (std::getenv("FOLIUM_CORPUS_TRACE"))
      std::fprintf(stderr, "corpus file %s\n", path.filename().c_str());
    const std::string bytes = folium_testing::read_file(path);
    PageRenderer renderer(render_tests::shared_bytes(bytes), {});
    RenderRequest probe;
    probe.scale = 0.2F;
    const std::size_t pages = renderer.has_document() ? 1 : 0;
    (void)pages;
    // The page count is not needed: the loop runs until a page fails, normally with "does not
    // exist", or until 50 pages are done.
    for (std::size_t page = 0; page < 50; ++page) {
      RenderRequest raster;
      raster.page = page;
      raster.scale = 0.2F;
      const RenderedPage out =
          renderer.render(raster, RenderLimits::within(std::chrono::seconds(20)));
      if (out.error) {
        const std::string& e = *out.error;
        // Messages count pages from 1 while requests count from 0, so a failure on request 0 reads
        // "page 1 does not exist".
        const bool known = e == "the document could not be parsed" ||
                           e == "page " + std::to_string(page + 1) + " does not exist" ||
                           e.find("took longer than its time limit") != std::string::npos ||
                           e.find("has an empty or invalid page box") != std::string::npos;
        EXPECT_TRUE(known) << path.filename() << ": " << e;
        // Any failure ends this file, including a timeout or a bad page box, so its later pages
        // are not tried.
        break;
      }
      EXPECT_EQ(out.pixels.size(), std::size_t{out.width} * out.height);
      ++rendered;
      RenderRequest text = raster;
      // Asks for the text of the page just drawn, with the other fields copied.
      text.kind = RequestKind::Text;
      const RenderedPage words =
          renderer.render(text, RenderLimits::within(std::chrono::seconds(20)));
      // This page has already rendered, so running out of time is the only failure still accepted.
      if (words.error) {
        EXPECT_NE(words.error->find("took longer than its time limit"), std::string::npos)
            << path.filename() << ": " << *words.error;
      } else {
        EXPECT_TRUE(words.text);
      }
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - started)
                        .count();
    // Slowness is only reported; it does not fail the test.
    if (ms > 2000)
      std::fprintf(stderr, "slow corpus file %s: %lld ms\n", path.filename().c_str(),
                   static_cast<long long>(ms));
  }
  // Guards against a run in which nearly everything fails with an accepted message. It counts
  // pages, not files, so a long file can make up for several failing ones.
  EXPECT_GT(rendered, files.size() / 2);
}

}  // namespace
