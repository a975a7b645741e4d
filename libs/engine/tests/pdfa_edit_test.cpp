// Converting to PDF/A through the session: one undoable edit whose file qpdf accepts and
// which verifies clean, and a refusal that keeps the PDF/A library's error whole.

#include <gtest/gtest.h>

#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/preflight/xmp.hpp"
#include "helpers.hpp"
#include "folium/preflight/preflight.hpp"

namespace {

using folium_engine::Edit;
using folium_engine::EditError;
using folium_preflight::Level;

TEST(PdfaEdit, ConvertsInOneUndoableStep) {
  auto s = folium_engine::test::test_session();
  const auto id = folium_engine::test::open_ok(s, folium_engine::test::simple_pdf());
  const auto before = s.get(id)->pdfa_verify(Level::A2b);
  ASSERT_TRUE(before && !before->empty());
  ASSERT_TRUE(s.apply(id, Edit::ConvertPdfA{false}));
  EXPECT_EQ(s.get(id)->pdfa_verify(Level::A2b), std::vector<folium_preflight::Issue>{});
  EXPECT_EQ(s.get(id)->standards().pdfa, (std::pair<std::uint8_t, std::string>{2, "B"}));
  const std::string bytes = folium_engine::test::text_of(s.get(id)->bytes);
  if (folium_testing::have_tool("qpdf")) {
    EXPECT_EQ(folium_engine::test::qpdf_check(bytes), "");
  }
  EXPECT_EQ(folium_preflight::xmp::value(*folium_preflight::metadata(s.get(id)->editor->store),
                                         "dc:title"),
            "Original");
  ASSERT_TRUE(s.undo(id));
  EXPECT_EQ(s.get(id)->standards(), folium_preflight::Declared{});
}

TEST(PdfaEdit, ARefusalKeepsTheLibrarysError) {
  auto s = folium_engine::test::test_session();
  const auto id = folium_engine::test::open_ok(
      s, folium_testing::write_pdf({"<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>",
                                    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
                                    "[1 2 3]"}));
  const auto refused = s.apply(id, Edit::ConvertPdfA{true});
  ASSERT_FALSE(refused);
  ASSERT_TRUE(refused.error().get_if<EditError::Preflight>());
  EXPECT_EQ(refused.error().message(), "object 4 0 R is not a dictionary");
  EXPECT_EQ(s.get(id)->standards(), folium_preflight::Declared{});
}

}  // namespace
