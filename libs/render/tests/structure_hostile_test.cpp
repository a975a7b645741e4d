// Damaged input never crashes structure access or the inspector: a small file cut short
// and with bytes overwritten, read through both sources and every inspector operation.

#include <gtest/gtest.h>

#include <random>

#include "folium/render/inspect/inspector.hpp"
#include "structure_fixtures.hpp"

namespace {

using namespace structure_fixtures;
namespace in = folium_render::inspect;

std::string sample() {
  auto b = with_pages({3, 4},
                      "/Names << /Dests 10 0 R /EmbeddedFiles 11 0 R >> "
                      "/AcroForm << /Fields [20 0 R] >> /Outlines 30 0 R");
  // Replaces the plain page 3 from with_pages, since obj() overwrites by number. Page 4 keeps its
  // plain form.
  b.obj(3,
        "<< /Type /Page /Parent 2 0 R /Annots [21 0 R 22 0 R] "
        "/Resources << /Font << /F1 23 0 R >> >> >>");
  // The node names itself in /Kids, so a walk has to notice nodes it has already visited. The
  // value of (b) is the string (a), which is itself a destination name and needs a second lookup.
  b.obj(10, "<< /Names [(a) [3 0 R /XYZ 1 2 3] (b) (a)] /Kids [10 0 R] >>");
  b.obj(11, "<< /Names [(f) 12 0 R] >>");
  b.obj(12, "<< /F (f.txt) /EF << /F 13 0 R >> >>");
  b.flate_stream(13, "/Params << /Size 11 >>", "hello world");
  b.obj(20, "<< /T (x) /FT /Tx /Kids [21 0 R] >>");
  b.obj(21, "<< /Subtype /Widget /Parent 20 0 R /Rect [0 0 1 1] >>");
  b.obj(22, "<< /Subtype /FileAttachment /FS 12 0 R >>");
  b.obj(23, "<< /Type /Font /BaseFont /Helvetica >>");
  b.obj(30, "<< /First 31 0 R >>");
  b.obj(31, "<< /Title (t) /Dest (a) /A << /S /GoToR /F (r.pdf) /D [0 /Fit] >> >>");
  return b.bytes();
}

void exercise(const st::Structure& s) {
  in::Inspector inspector(s);
  for (const auto& page : inspector.page_ids()) (void)s.get_page_fonts(page);
  auto cat = s.catalog();
  if (!cat) return;
  // Each catalog value goes to the readers whatever its type, so they also meet values they were
  // not meant for.
  for (const auto& [key, value] : **cat) {
    (void)inspector.dest(value, 0);
    (void)inspector.text(**cat, key);
    if (const st::Dict* d = inspector.dict(value)) {
      (void)inspector.remote_go_to(*d);
      (void)inspector.layer_state(*d);
      // A fresh set for each value, so that nodes visited under one key do not cut short the walk
      // under the next.
      in::Inspector::VisitedDicts visited;
      (void)inspector.name_tree(*d, visited, 0);
    }
  }
  std::vector<in::Field> fields;
  std::unordered_set<st::ObjId> visited;
  // Numbers 0 to 39 run past the highest object, 31, and include gaps, so references to absent
  // objects are tried too.
  for (std::uint32_t n = 0; n < 40; ++n) {
    st::Object ref(st::ObjId{n, 0});
    inspector.field(ref, nullptr, fields, visited, 0);
    (void)inspector.attachment("p", ref, {in::AttachmentSource::Named{"f"}});
  }
  for (const auto& f : fields) {
    if (f.page) {
      // Even from damaged input, a field's page has to be a usable index into the page list.
      EXPECT_LT(*f.page, inspector.page_count());
    }
  }
}

TEST(StructureHostile, DamagedFilesNeverCrash) {
  const std::string good = sample();
  // The fixed seed makes each run damage the same bytes, so a crash can be reproduced.
  std::mt19937 rng(20261216);
  std::vector<std::string> inputs;
  // The first cut is at 0, so empty input is covered as well.
  for (std::size_t cut = 0; cut < good.size(); cut += 37) inputs.push_back(good.substr(0, cut));
  for (int i = 0; i < 120; ++i) {
    std::string bad = good;
    int flips = 1 + static_cast<int>(rng() % 6);
    for (int k = 0; k < flips; ++k) {
      // The 14 characters are mostly PDF delimiters and parts of numbers and references, so an
      // overwrite tends to change the structure and not just some text. The modulus must match the
      // length of the string.
      bad[rng() % bad.size()] = "0 R[]<>/()\n9-."[rng() % 14];
    }
    inputs.push_back(std::move(bad));
  }
  const in::Attachment entry{11, "f.txt", std::nullopt, {in::AttachmentSource::Named{"f"}}};
  for (const auto& input : inputs) {
    auto bytes = buffer(input);
    if (auto doc = folium_cos::document::Document::open(bytes)) {
      if (auto s = st::LazyStructure::create(std::move(*doc))) exercise(**s);
    }
    if (auto s = st::QpdfStructure::open(bytes, std::nullopt)) exercise(**s);
    auto data = in::attachment_data(bytes, std::nullopt, entry);
    // Failing to extract is fine for a damaged file, but data that does come out has to be the
    // complete original text.
    if (data) {
      EXPECT_EQ(std::string(data->begin(), data->end()), "hello world");
    }
  }
}

}  // namespace
