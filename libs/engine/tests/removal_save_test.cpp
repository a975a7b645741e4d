// Edits that remove content for good (PDF/A conversion, a camera page in place of a photo,
// redaction) leave the next save a file without the old revision: one cross-reference
// section, and nothing qpdf can find of what went, whatever edits come between and whether
// the save is to the file's own name or a new one.

#include <gtest/gtest.h>

#include "folium/engine/camera.hpp"
#include "folium/testing/text_count.hpp"
#include "helpers.hpp"

namespace folium_engine::test {
namespace {

using folium_testing::occurrences;

// One page drawing a picture whose bytes spell a word no other object has, a script run on
// opening and a link that launches a program.
std::string scripted_photo_pdf() {
  const std::string photo = "RAWPHOTOBYTES" + std::string(64, 'p');
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R /OpenAction << /S /JavaScript /JS (app.alert\\(1\\)) >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
      "/Resources << /XObject << /Im1 5 0 R >> >> /Annots [6 0 R] >>",
      folium_testing::stream_object("q 100 0 0 100 72 600 cm /Im1 Do Q"),
      "<< /Type /XObject /Subtype /Image /Width 3 /Height 1 /ColorSpace /DeviceGray "
      "/BitsPerComponent 8 /Length " +
          std::to_string(photo.size()) + " >>\nstream\n" + photo + "\nendstream",
      "<< /Type /Annot /Subtype /Link /Rect [72 500 200 520] /Border [0 0 0] "
      "/A << /S /Launch /F (calc.exe) >> >>",
  });
}

// The edit that replaces the first page with the page of a fresh one-page file, as the
// camera tool puts its scan in place of a photo.
Edit camera_page() {
  camera::CameraJob job;
  job.page = 0;
  return camera::camera_edit(job, buffer_of(simple_pdf(1)));
}

TEST(RemovalSave, TheNextSaveHoldsNoObjectOfTheOldRevision) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  struct Row {
    const char* what;
    std::vector<Edit> edits;
    std::vector<const char*> gone;
  };
  const Row rows[] = {
      {"PDF/A conversion", {Edit::ConvertPdfA{false}}, {"JavaScript", "Launch", "calc.exe"}},
      {"PDF/A conversion, then a rotation",
       {Edit::ConvertPdfA{false}, Edit::RotatePages{{0}, 90}},
       {"JavaScript", "Launch", "calc.exe"}},
      {"camera page", {camera_page()}, {"RAWPHOTOBYTES"}},
      {"camera page, then a rotation",
       {camera_page(), Edit::RotatePages{{0}, 90}},
       {"RAWPHOTOBYTES"}},
  };
  for (const Row& row : rows) {
    for (const bool new_name : {false, true}) {
      SCOPED_TRACE(std::string(row.what) + (new_name ? ", saved as" : ", saved"));
      Session s = test_session();
      const DocId id = open_ok(s, scripted_photo_pdf(), "p.pdf");
      for (const Edit& edit : row.edits) {
        auto applied = s.apply(id, edit);
        ASSERT_TRUE(applied) << applied.error().message();
      }
      EXPECT_TRUE(s.get(id)->editor->store.needs_full_rewrite);
      const auto saved = s.save_bytes(id);
      ASSERT_TRUE(saved) << saved.error().message();
      const std::string out = text_of(*saved);
      EXPECT_EQ(occurrences(out, "startxref"), 1u);
      EXPECT_EQ(qpdf_check(out), "");
      const std::string qdf =
          folium_testing::qpdf_rewrite(out, {"--qdf", "--object-streams=disable"});
      ASSERT_FALSE(qdf.empty());
      for (const char* word : row.gone) EXPECT_EQ(qdf.find(word), std::string::npos) << word;

      // Saved, the document is the file it was written to: the next save appends to it.
      ASSERT_TRUE(s.mark_saved(id, *saved,
                               new_name ? std::optional<std::string>("/tmp/q.pdf") : std::nullopt));
      EXPECT_FALSE(s.get(id)->editor->store.needs_full_rewrite);
      ASSERT_TRUE(s.apply(id, Edit::RotatePages{{0}, 180}));
      const auto again = s.save_bytes(id);
      ASSERT_TRUE(again);
      EXPECT_EQ(occurrences(text_of(*again), "startxref"), 2u);
    }
  }
}

// The mark stays through undoing and redoing a later edit, and goes with the edit that set it.
TEST(RemovalSave, TheMarkFollowsTheEditThatSetIt) {
  Session s = test_session();
  const DocId id = open_ok(s, scripted_photo_pdf(), "p.pdf");
  ASSERT_TRUE(s.apply(id, Edit::ConvertPdfA{false}));
  ASSERT_TRUE(s.apply(id, Edit::RotatePages{{0}, 90}));
  ASSERT_TRUE(s.undo(id));
  EXPECT_TRUE(s.get(id)->editor->store.needs_full_rewrite);
  ASSERT_TRUE(s.redo(id));
  EXPECT_TRUE(s.get(id)->editor->store.needs_full_rewrite);
  ASSERT_TRUE(s.undo(id));
  ASSERT_TRUE(s.undo(id));
  EXPECT_FALSE(s.get(id)->editor->store.needs_full_rewrite);
}

}  // namespace
}  // namespace folium_engine::test
