#pragma once
// Fixtures shared by the session tests.

#include <gtest/gtest.h>

#include <expected>
#include <string>
#include <vector>

#include "folium/engine/edit.hpp"
#include "folium/engine/recognition.hpp"
#include "folium/engine/session.hpp"
#include "folium/engine/session_steps.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/store_changes.hpp"
#include "folium/testing/text_count.hpp"
#include "folium/testing/tools.hpp"

namespace folium_engine::test {

namespace store_changes = folium_testing::store_changes;

// The session's inner steps, which the tests run one at a time.
using Steps = detail::SessionSteps;

inline Buffer buffer_of(const std::string& s) {
  return folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(s.begin(), s.end()));
}
inline std::string text_of(const Buffer& b) { return std::string(b->begin(), b->end()); }

// A document of `pages` pages with some text on the first, an /Info dictionary, and
// `padding` more bytes in an unused stream.
inline std::string simple_pdf(int pages = 1, std::size_t padding = 0) {
  std::vector<std::string> objects;
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(5 + i) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  objects.push_back("<< /Title (Original) /Producer (tests) >>");
  const std::string content = "BT /F1 12 Tf 72 720 Td (Hello) Tj ET";
  objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                    "\nendstream");
  for (int i = 0; i < pages; ++i)
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>");
  if (padding > 0)
    objects.push_back("<< /Length " + std::to_string(padding) + " >>\nstream\n" +
                      std::string(padding, 'x') + "\nendstream");
  std::string out = folium_testing::write_pdf(objects, 1);
  // The trailer names the information dictionary.
  const auto at = out.rfind("/Root 1 0 R");
  out.insert(at, "/Info 3 0 R ");
  // Keep the startxref offset right: the trailer comes after the table.
  return out;
}

// How many revisions (%%EOF markers) a file holds.
inline int revisions(const std::string& bytes) {
  return static_cast<int>(folium_testing::occurrences(bytes, "%%EOF"));
}

// The texts of a document's undo steps, oldest first.
inline std::vector<std::string> undo_labels(const Session& s, DocId id) {
  std::vector<std::string> out;
  for (const auto& step : s.get(id)->editor->undo) out.push_back(step.label.text());
  return out;
}

// Runs `qpdf --check` on `bytes`; empty when it passes, else its output.
inline std::string qpdf_check(const std::string& bytes, const std::string& password = {}) {
  folium_testing::TempDir dir;
  const auto file = dir / "check.pdf";
  folium_testing::write_file(file, bytes);
  std::vector<std::string> argv{"qpdf", "--check"};
  if (!password.empty()) argv.push_back("--password=" + password);
  argv.push_back(file.string());
  auto r = folium_testing::run_tool(argv);
  if (r.exit_code == 0) return {};
  return "exit " + std::to_string(r.exit_code) + ": " + r.out + r.err;
}

using folium_testing::qpdf_encrypt;

// The document saved, as text, with qpdf finding nothing wrong in it; why not when the
// save failed.
inline std::expected<std::string, std::string> save_checked(Session& s, DocId id) {
  const auto saved = s.save_bytes(id);
  if (!saved) return std::unexpected(saved.error().message());
  std::string bytes = text_of(*saved);
  EXPECT_EQ(qpdf_check(bytes), "");
  return bytes;
}

// A session over the real libraries with a fixed processor count.
// One page whose annotations are text fields: each is its name and further entries of its
// widget (a mark of a character it could not draw, say). The form's /Fields lists the first
// `listed` of them; the pages alone list the rest.
inline std::string fields_pdf(const std::vector<std::pair<std::string, std::string>>& fields,
                              std::size_t listed) {
  std::string annots, in_form;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string ref = std::to_string(4 + i) + " 0 R ";
    annots += ref;
    if (i < listed) in_form += ref;
  }
  std::vector<std::string> objects{
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + in_form + "] >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + annots + "] >>"};
  double y = 700;
  for (const auto& [name, extra] : fields) {
    objects.push_back("<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + name + ") /Rect [72 " +
                      std::to_string(y) + " 272 " + std::to_string(y + 20) + "] /P 3 0 R " +
                      extra + " >>");
    y -= 30;
  }
  return folium_testing::write_pdf(objects, 1);
}

inline Session test_session() {
  Session s;
  s.faults.processors = [] { return 2u; };
  return s;
}

inline DocId open_ok(Session& s, const std::string& bytes, const std::string& name = "doc.pdf",
                     std::optional<std::string> password = std::nullopt) {
  auto id = s.open(name, "/tmp/" + name, buffer_of(bytes), std::move(password));
  EXPECT_TRUE(id.has_value()) << (id ? "" : id.error().message());
  return id.value_or(DocId());
}

// What recognising the document's pages reads, from a snapshot taken now; nothing for an
// unknown document.
inline std::optional<ocr::OcrJob> ocr_job(const Session& s, DocId id,
                                          const std::vector<std::size_t>& pages,
                                          const ocr::OcrOptions& options) {
  auto doc = s.snapshot(id);
  if (!doc) return std::nullopt;
  return ocr::job_of(*doc, pages, options);
}

// The document's pages recognised with the session's engine from a snapshot taken now, and
// their words applied as one undo step: every page's result, or why not.
inline std::expected<std::vector<ocr::OcrPage>, EditError> recognize_text(
    Session& s, DocId id, const std::vector<std::size_t>& pages, const ocr::OcrOptions& options) {
  auto doc = s.snapshot(id);
  if (!doc) return std::unexpected(std::move(doc.error()));
  auto results = ocr::recognize(*doc, pages, options, s.faults);
  if (!results) return std::unexpected(std::move(results.error()));
  if (auto applied = ocr::apply_words(s, id, *results); !applied)
    return std::unexpected(std::move(applied.error()));
  return results;
}

// What a test reads of page 1's text after an edit: its lines, or its paragraphs.
using PageTexts = std::vector<std::string> (*)(const Session&, DocId);

// `edit` is one undoable step named "Edit text": once applied, and again once redone, `texts`
// reads `after`, once undone `before`, and the save holds one revision more that qpdf checks
// clean.
inline void expect_one_undoable_text_edit(Session& s, DocId id, const Edit& edit,
                                          PageTexts texts, const std::vector<std::string>& before,
                                          const std::vector<std::string>& after) {
  ASSERT_TRUE(s.apply(id, edit));
  EXPECT_EQ(texts(s, id), after);
  const std::string saved = text_of(*s.save_bytes(id));
  EXPECT_EQ(revisions(saved), 2);
  EXPECT_EQ(qpdf_check(saved), "");
  const auto undone = s.undo(id);
  ASSERT_TRUE(undone);
  EXPECT_EQ(undone->text(), "Edit text");
  EXPECT_EQ(texts(s, id), before);
  ASSERT_TRUE(s.redo(id));
  EXPECT_EQ(texts(s, id), after);
}

}  // namespace folium_engine::test
