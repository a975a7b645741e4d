// Hostile bytes: sound files with bytes flipped, runs deleted or duplicated and tails cut
// must open or be refused with an error value, and every object must load or fail with
// one. The sanitizer build turns any overflow or leak into a failure here.

#include <gtest/gtest.h>

#include <folium/cos/document.hpp>
#include <folium/filters/filters.hpp>

#include <random>

#include "document_fixtures.hpp"

namespace {

using folium_cos::document::Document;
using namespace doc_fixtures;

// Builds a file whose objects 5 and 6 live in an object stream and whose index is a
// cross-reference stream, so damage also reaches compressed data and binary rows.
std::string with_streams() {
  std::string text = "BT (compressed) Tj ET";
  auto z = folium_filters::encode_flate(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  std::string members = "5 0 6 12 (member five) << /Six 6 >>";
  std::string out = "%PDF-1.5\n";
  auto offs = put_objects(
      out, {{1, 0, "<< /Type /Catalog /Pages 2 0 R >>"},
            {2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
            {3, 0, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /L 8 0 R >>"},
            {4, 0, stream_body("/Filter /FlateDecode", std::string(z.begin(), z.end()))},
            {7, 0, stream_body("/Type /ObjStm /N 2 /First 9", members)},
            {8, 0, "9"}});
  // Taken before object 9 is appended, so it is the offset of the cross-reference stream itself,
  // which row 9 and startxref both need.
  std::size_t xs = out.size();
  std::string rows;
  // Packs one four-byte row for /W [1 2 1], the middle field high byte first: offset 300 becomes
  // 1, 44. Offsets above 65535 would not fit.
  auto row = [&](int t, std::uint64_t f2, int f3) {
    rows += std::string{char(t), char((f2 >> 8) & 255), char(f2 & 255), char(f3)};
  };
  // Without /Index, rows count from object 0, so these ten must stay in number order and match
  // /Size 10.
  row(0, 0, 255);
  for (std::uint32_t n = 1; n <= 4; ++n) row(1, offs[n].first, 0);
  // Type 2 rows: 5 and 6 are at index 0 and 1 of object stream 7.
  row(2, 7, 0);
  row(2, 7, 1);
  row(1, offs[7].first, 0);
  row(1, offs[8].first, 0);
  row(1, xs, 0);
  out += "9 0 obj\n" + stream_body("/Type /XRef /W [1 2 1] /Size 10 /Root 1 0 R", rows) +
         "\nendobj\nstartxref\n" + std::to_string(xs) + "\n%%EOF\n";
  return out;
}

// Results are discarded because an error value is an acceptable outcome here.
void load_everything(const Document& doc) {
  for (const auto& item : doc.scan_objects()) {
    if (const auto* s = item.object->as_stream()) (void)s->decoded_within(1 << 20);
  }
  for (std::uint32_t n : doc.object_numbers()) (void)doc.try_get(n);
  (void)doc.revision_ends();
}

TEST(DocumentOpenMutations, DamagedBytesNeverCrash) {
  std::vector<std::string> bases = {
      classic_pdf(skeleton(), "/Root 1 0 R /Info << /T (x) >>"),
      append_update(classic_pdf(skeleton(), "/Root 1 0 R"),
                    {{3, 0, "<< /Type /Page /Parent 2 0 R >>"}},
                    startxref_of(classic_pdf(skeleton(), "/Root 1 0 R")), "/Root 1 0 R"),
      with_streams(),
  };
  // The fixed seed repeats the same edits on each run, so a failure can be reproduced.
  std::mt19937 rng(20261216);
  std::size_t opened = 0, refused = 0;
  for (const auto& base : bases) {
    {
      // Each base must first open without repair notes, so that later trouble comes from the edits
      // alone.
      auto d = Document::open(folium_cos::bytes::make_buffer({base.begin(), base.end()}));
      ASSERT_TRUE(d.has_value()) << d.error().message();
      EXPECT_TRUE(d->repairs().empty()) << d->repairs().front();
    }
    for (int round = 0; round < 600; ++round) {
      std::string m = base;
      int edits = 1 + static_cast<int>(rng() % 4);
      // A cut at 0 empties the string; stopping then avoids a modulo by zero below.
      for (int e = 0; e < edits && !m.empty(); ++e) {
        std::size_t at = rng() % m.size();
        switch (rng() % 5) {
          case 0:
            m[at] = static_cast<char>(rng() & 255);
            break;
          case 1:
            m.erase(at, 1 + rng() % 16);
            break;
          case 2:
            // Repeats up to 32 bytes in place, shifting later offsets.
            m.insert(at, m.substr(at, 1 + rng() % 32));
            break;
          case 3:
            m.resize(at);
            break;
          default:
            m[at] = "0123456789 <>[]/()%"[rng() % 19];
            break;
        }
      }
      auto d = Document::open(folium_cos::bytes::make_buffer({m.begin(), m.end()}));
      if (!d) {
        ++refused;
        EXPECT_FALSE(d.error().message().empty());
        continue;
      }
      ++opened;
      load_everything(*d);
    }
  }
  EXPECT_GT(opened, 0u);
  // Three bases times 600 rounds; the undamaged openings are not counted.
  EXPECT_EQ(refused + opened, 1800u);
}

}  // namespace
