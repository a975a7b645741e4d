// A text line given new text through the session: one undoable edit whose saved file reads
// back with the new text, and refusals that leave the saved file exactly as it was.

#include <gtest/gtest.h>

#include "folium/edit/text_type3.hpp"
#include "folium/engine/edit.hpp"
#include "helpers.hpp"

namespace folium_engine::test {
namespace {

std::string two_lines() {
  const std::string content = "BT /F1 12 Tf 72 700 Td (Hello) Tj 0 -40 Td (World) Tj ET";
  return folium_testing::helvetica_page_pdf(content);
}

std::vector<std::string> line_texts(const Session& s, DocId id) {
  std::vector<std::string> out;
  for (const auto& l : s.get(id)->text_lines(0)) out.push_back(l.text);
  return out;
}

TEST(TextLineSession, ReplacingALineIsOneUndoableEdit) {
  Session s;
  const DocId id = open_ok(s, two_lines());
  expect_one_undoable_text_edit(s, id, Edit::ReplaceLine{0, 1, "Planet"}, line_texts,
                                {"Hello", "World"}, {"Hello", "Planet"});
}

TEST(TextLineSession, ARefusedEditAddsNoObject) {
  Session s;
  const DocId id = open_ok(s, two_lines());
  const std::string before = text_of(*s.save_bytes(id));
  struct Case {
    const char* what;
    Edit edit;
    std::string message;
  };
  std::vector<Case> cases;
  cases.push_back({"a line past the last", Edit::ReplaceLine{0, 2, "x"}, "page 1 has no line 3"});
  cases.push_back({"Hebrew", Edit::ReplaceLine{0, 0, "\xD7\xA9\xD7\x9C"},
                   "this text needs Folium's Hebrew fallback font (Noto Sans Hebrew), which this build doesn't "
                   "include (to build it in, set LOOM_FONTS_DIR to a loom-fonts checkout that has it)"});
  // With the machine's Japanese face, a character it lacks refuses only after the others
  // were drawn; without it, any Japanese text is refused.
  if (folium_edit::text::system_japanese_face()) {
    cases.push_back({"a glyph the face lacks", Edit::ReplaceLine{0, 0, "\xE3\x81\x82\xF3\xB0\x80\x80"},
                     "the Noto Sans CJK JP fallback font has no glyph for U+F0000"});
  } else {
    cases.push_back({"no Japanese face", Edit::ReplaceLine{0, 0, "\xE3\x81\x82"},
                     folium_edit::text::no_japanese_font().message()});
  }
  for (const Case& c : cases) {
    const auto refused = s.apply(id, c.edit.clone());
    ASSERT_FALSE(refused) << c.what;
    EXPECT_EQ(refused.error().kind(), EditError::Kind::Editing) << c.what;
    EXPECT_EQ(refused.error().message(), c.message) << c.what;
    EXPECT_EQ(text_of(*s.save_bytes(id)), before) << c.what;
  }
  EXPECT_EQ(s.undo(id).error().message(), "nothing to undo");
}

}  // namespace
}  // namespace folium_engine::test
