// The print copy of a document's snapshot: unsaved edits printed, the bytes read again
// without an editor, protection that forbids printing, a document that is not open, and a
// snapshot that keeps the moment it was taken.

#include <gtest/gtest.h>

#include <future>

#include "folium/engine/comment_summary.hpp"
#include "folium/engine/comparing.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/print.hpp"
#include "folium/model/pages.hpp"
#include "helpers.hpp"

namespace folium_engine::test {
namespace {

folium_print::Settings one_up(std::vector<std::uint64_t> pages) {
  folium_print::Settings s;
  s.pages = std::move(pages);
  s.paper = {612, 792};
  return s;
}

// The print copy of a document from a snapshot taken now.
std::expected<std::vector<std::uint8_t>, EditError> printed(
    const Session& s, DocId id, const folium_print::Settings& settings) {
  auto doc = s.snapshot(id);
  if (!doc) return std::unexpected(doc.error());
  return print_pdf(*doc, settings);
}

// The sheets of a print-ready file, as (width, height).
std::vector<std::pair<double, double>> sheets(const std::vector<std::uint8_t>& bytes) {
  auto doc = folium_cos::document::Document::open(folium_cos::bytes::make_buffer(bytes));
  EXPECT_TRUE(doc) << doc.error().message();
  std::vector<std::pair<double, double>> out;
  if (!doc) return out;
  for (const auto& page : folium_model::pages(*doc)) {
    const auto size = page.display_size(*doc);
    out.emplace_back(size.width, size.height);
  }
  return out;
}

TEST(PrintPdf, PrintsTheEditedStateAndTheBytesWithoutAnEditor) {
  Session s;
  const DocId id = open_ok(s, simple_pdf(2));
  ASSERT_TRUE(s.apply(id, Edit::RotatePages{{1}, 90}));
  auto edited = printed(s, id, one_up({0, 1}));
  ASSERT_TRUE(edited) << edited.error().message();
  // The turned page is landscape now and takes a landscape sheet.
  EXPECT_EQ(sheets(*edited), (std::vector<std::pair<double, double>>{{612, 792}, {792, 612}}));
  EXPECT_EQ(qpdf_check(text_of(folium_cos::bytes::make_buffer(*edited))), "");

  // Without an editor the document's bytes are what prints.
  const std::string wide = folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 500 300] >>"});
  s.get_mut(id)->editor.reset();
  s.get_mut(id)->bytes = buffer_of(wide);
  auto reread = printed(s, id, one_up({0}));
  ASSERT_TRUE(reread) << reread.error().message();
  EXPECT_EQ(sheets(*reread), (std::vector<std::pair<double, double>>{{792, 612}}));
}

TEST(PrintPdf, Refusals) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Session s;
  const std::string locked = qpdf_encrypt(simple_pdf(1), "user", "owner", {"--print=none"});
  const DocId as_user = open_ok(s, locked, "locked.pdf", "user");
  const DocId as_owner = open_ok(s, locked, "owner.pdf", "owner");
  const DocId plain = open_ok(s, simple_pdf(1), "plain.pdf");

  struct Row {
    DocId id;
    bool drop_editor;
    folium_print::Settings settings;
    std::string message;
  };
  const std::string refused =
      "the document's security settings don't allow printing; open it with the owner password "
      "to make this change";
  const std::vector<Row> rows{
      {as_user, false, one_up({0}), refused},
      {as_user, true, one_up({0}), refused},
      {DocId(999999), false, one_up({0}), "no such document"},
      {plain, false, one_up({7}), "there are no pages to print"},
      {as_owner, false, one_up({0}), ""},
  };
  for (const auto& r : rows) {
    if (r.drop_editor) s.get_mut(r.id)->editor.reset();
    auto out = printed(s, r.id, r.settings);
    EXPECT_EQ(out ? std::string() : out.error().message(), r.message);
  }
  // A document whose bytes can no longer be read.
  s.get_mut(plain)->editor.reset();
  s.get_mut(plain)->bytes = buffer_of("not a pdf");
  auto broken = printed(s, plain, one_up({0}));
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().message().starts_with("the edited document could not be written: "))
      << broken.error().message();
}

// A snapshot is the document as it stood: edits made after it do not reach what it prints,
// and it changes nothing in the session.
TEST(PrintPdf, ASnapshotKeepsItsMoment) {
  Session s;
  const DocId id = open_ok(s, simple_pdf(1), "moment.pdf");
  auto before = s.snapshot(id);
  ASSERT_TRUE(before);
  EXPECT_EQ(before->id, id);
  EXPECT_EQ(before->name, "moment.pdf");
  ASSERT_TRUE(before->summary);
  EXPECT_EQ(before->summary->pages.size(), 1u);
  ASSERT_TRUE(s.apply(id, Edit::RotatePages{{0}, 90}));
  auto old = print_pdf(*before, one_up({0}));
  ASSERT_TRUE(old) << old.error().message();
  EXPECT_EQ(sheets(*old), (std::vector<std::pair<double, double>>{{612, 792}}));
  auto now = printed(s, id, one_up({0}));
  ASSERT_TRUE(now) << now.error().message();
  EXPECT_EQ(sheets(*now), (std::vector<std::pair<double, double>>{{792, 612}}));
  EXPECT_EQ(s.get(id)->editor->undo.size(), 1u);
  EXPECT_EQ(s.snapshot(DocId(424242)).error().message(), "no such document");
}

// A snapshot read on another thread while the session goes on editing, undoing and saving
// the document: what that thread makes is what it makes of the moment the snapshot was taken,
// and the two threads share nothing they change.
TEST(PrintPdf, ASnapshotIsReadOnAnotherThreadWhileTheSessionEdits) {
  Session s;
  const DocId id = open_ok(s, simple_pdf(2), "moment.pdf");
  const auto before = s.snapshot(id);
  ASSERT_TRUE(before);
  struct Made {
    std::vector<std::pair<double, double>> sheets;
    std::size_t words = 0;
    bool summary = false;
  };
  const auto make = [](const Snapshot& doc) {
    Made out;
    if (auto pdf = print_pdf(doc, one_up({0, 1}))) out.sheets = sheets(*pdf);
    out.words = words(doc).size();
    out.summary = summarize_comments(doc, CommentOrder::Page).has_value();
    return out;
  };
  auto elsewhere = std::async(std::launch::async, make, *before);
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(s.apply(id, Edit::RotatePages{{0, 1}, 90}));
    ASSERT_TRUE(s.undo(id));
    ASSERT_TRUE(s.redo(id));
    ASSERT_TRUE(s.save_bytes(id));
  }
  const Made made = elsewhere.get();
  const Made here = make(*before);
  const std::vector<std::pair<double, double>> upright{{612, 792}, {612, 792}};
  EXPECT_EQ(made.sheets, upright);
  EXPECT_EQ(here.sheets, upright);
  EXPECT_EQ(made.words, here.words);
  EXPECT_TRUE(made.summary);
  auto now = printed(s, id, one_up({0, 1}));
  ASSERT_TRUE(now) << now.error().message();
  EXPECT_EQ(sheets(*now), (std::vector<std::pair<double, double>>{{792, 612}, {792, 612}}));
}

}  // namespace
}  // namespace folium_engine::test
