// Hostile page trees end in their error, read whole or with the fonts left for later: a tree
// whose kid leads back to the root, and one whose shared nodes claim ten million pages in a
// file of a few hundred bytes (listing them one by one would take minutes and gigabytes).

#include <gtest/gtest.h>

#include "summary_fixtures.hpp"

namespace {

using namespace summary_fixtures;

// Seven levels of ten kids that are all one node: 10^7 pages, one page object.
std::string ten_million_pages() {
  PdfBuilder b;
  b.obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::uint32_t count = 10000000;
  for (std::uint32_t node = 2; node <= 8; ++node) {
    const std::uint32_t kid = node == 2 ? 10 : node + 8;
    std::string kids;
    for (int i = 0; i < 10; ++i) kids += std::to_string(kid) + " 0 R ";
    b.obj(node == 2 ? 2 : node + 7,
          "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
    count /= 10;
  }
  b.obj(16, "<< /Type /Page /Parent 15 0 R /MediaBox [0 0 612 792] >>");
  return b.bytes();
}

std::string loop() {
  PdfBuilder b;
  b.obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  b.obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  b.obj(4, "<< /Type /Pages /Kids [2 0 R] /Count 1 >>");
  return b.bytes();
}

TEST(SummaryPageTreeLimits, HostileTreesEndInTheirErrorEitherWay) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {loop(), "the file is not a readable PDF: the page tree could not be read: cycle in page tree"},
      {ten_million_pages(),
       "the file is not a readable PDF: the page tree could not be read: it lists more than "
       "1,000,000 pages"},
  };
  for (const auto& [pdf, message] : cases) {
    SCOPED_TRACE(message);
    const auto bytes = structure_fixtures::buffer(pdf);
    const auto whole = in::inspect(bytes, std::nullopt);
    in::FontsReading later;
    const auto lazily = in::inspect(bytes, std::nullopt, nullptr, &later);
    ASSERT_FALSE(whole);
    ASSERT_FALSE(lazily);
    EXPECT_EQ(whole.error().message(), message);
    EXPECT_EQ(lazily.error().message(), message);
    EXPECT_FALSE(later);
  }
}

}  // namespace
