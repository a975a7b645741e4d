// The page and bookmark edits as the session runs them: each one an undo step, each
// written file read by qpdf in the order the edit made.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "folium/engine/edit.hpp"
#include "folium/testing/qpdf_json.hpp"
#include "helpers.hpp"
#include "folium/organize/boxes.hpp"

namespace folium_engine::test {
namespace {

// qpdf's view of a written file: its check passed, its pages ("5 0 R", ...) and its
// outline titles depth first, two spaces per level.
struct Reading {
  std::string check;
  std::vector<std::string> pages;
  std::vector<std::string> titles;
};

Reading read_with_qpdf(const std::string& bytes) {
  Reading r;
  r.check = qpdf_check(bytes);
  const auto json = folium_testing::qpdf_json_of(bytes, {"--json-key=pages", "--json-key=outlines"});
  if (json.is_null()) return r;
  for (const auto& page : json["pages"]) r.pages.push_back(page["object"]);
  const auto add = [&](const auto& self, const nlohmann::json& items, int depth) -> void {
    for (const auto& item : items) {
      r.titles.push_back(std::string(2 * depth, ' ') + item["title"].get<std::string>());
      self(self, item["kids"], depth + 1);
    }
  };
  add(add, json["outlines"], 0);
  return r;
}

TEST(OrganizeEdits, EachEditIsAStepQpdfReads) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  struct Step {
    Edit edit;
    std::vector<std::string> pages;  // "new" stands for the page the blank insert made
    std::vector<std::string> titles;
  };
  const std::vector<std::string> start{"5 0 R", "6 0 R", "7 0 R", "8 0 R", "9 0 R"};
  const std::vector<std::string> moved{"7 0 R", "8 0 R", "9 0 R", "5 0 R", "6 0 R"};
  const std::vector<std::string> deleted{"7 0 R", "8 0 R", "9 0 R", "5 0 R"};
  const std::vector<std::string> blank{"new", "7 0 R", "8 0 R", "9 0 R", "5 0 R"};
  const std::vector<Step> steps = {
      {Edit::AddBookmark{{}, "Intro", 0, 0}, start, {"Intro"}},
      {Edit::AddBookmark{{}, "End", 1, 4}, start, {"Intro", "End"}},
      {Edit::MovePages{{0, 1}, 3}, moved, {"Intro", "End"}},
      {Edit::RotatePages{{1, 3}, -90}, moved, {"Intro", "End"}},
      {Edit::DeletePages{{4}}, deleted, {"Intro", "End"}},
      {Edit::InsertBlankPage{0, 595.28, 841.89}, blank, {"Intro", "End"}},
      {Edit::RenameBookmark{{0}, "Start"}, blank, {"Start", "End"}},
      {Edit::MoveBookmark{{1}, {0}, 0}, blank, {"Start", "  End"}},
      {Edit::SetBookmarkPage{{0, 0}, 2}, blank, {"Start", "  End"}},
      {Edit::DeleteBookmark{{0, 0}}, blank, {"Start"}},
  };
  Session s;
  const DocId id = open_ok(s, simple_pdf(5));
  std::string made;  // the blank page's reference once inserted
  const auto expect_reads = [&](const std::string& bytes, const Step& step,
                                const std::string& when) {
    const Reading r = read_with_qpdf(bytes);
    EXPECT_EQ(r.check, "") << when;
    ASSERT_EQ(r.pages.size(), step.pages.size()) << when;
    for (std::size_t i = 0; i < r.pages.size(); ++i) {
      if (step.pages[i] != "new") {
        EXPECT_EQ(r.pages[i], step.pages[i]) << when << ", page " << i;
      } else if (made.empty()) {
        made = r.pages[i];
      } else {
        EXPECT_EQ(r.pages[i], made) << when;
      }
    }
    EXPECT_EQ(r.titles, step.titles) << when;
  };
  std::vector<std::string> written;
  for (const Step& step : steps) {
    const std::string label = step.edit.label().text();
    auto applied = s.apply(id, step.edit);
    ASSERT_TRUE(applied) << label << ": " << applied.error().message();
    written.push_back(text_of(s.get(id)->bytes));
    expect_reads(written.back(), step, label);
  }
  EXPECT_EQ(s.get(id)->editor->undo.size(), steps.size());
  // Undone step by step, the file is each earlier one again; redone, the last.
  for (std::size_t i = steps.size(); i-- > 1;) {
    ASSERT_TRUE(s.undo(id));
    EXPECT_EQ(text_of(s.get(id)->bytes), written[i - 1]) << "undoing step " << i;
  }
  for (std::size_t i = 1; i < steps.size(); ++i) ASSERT_TRUE(s.redo(id));
  expect_reads(text_of(s.get(id)->bytes), steps.back(), "redone");
}

TEST(OrganizeEdits, RefusalsLeaveTheDocument) {
  Session s;
  const DocId id = open_ok(s, simple_pdf(2));
  const std::string before = text_of(s.get(id)->bytes);
  const std::vector<std::pair<Edit, std::string>> refused = {
      {Edit::DeletePages{{0, 1}}, "a document must keep at least one page"},
      {Edit::RotatePages{{0}, 45}, "rotation must be a multiple of 90 degrees"},
      {Edit::MovePages{{7}, 0}, "page 8 does not exist"},
      {Edit::RenameBookmark{{0}, "x"}, "there is no bookmark at [0]"},
      {Edit::AddBookmark{{}, " ", 0, 0}, "the title must not be empty"},
      {Edit::BookmarksFromStructure{}, "this document has no tagged headings to make bookmarks from"},
  };
  for (const auto& [edit, text] : refused) {
    auto r = s.apply(id, edit);
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().message(), text);
  }
  EXPECT_EQ(text_of(s.get(id)->bytes), before);
  EXPECT_TRUE(s.get(id)->editor->undo.empty());
}

// A refusal keeps page organisation's own error, its kind and its arguments, so that the
// interface can say it in the user's language; a sentence alone would read as "invalid".
TEST(OrganizeEdits, RefusalsKeepTheLibrarysErrorWhole) {
  Session s;
  const DocId id = open_ok(s, simple_pdf(2));
  using folium_organize::OrganizeError;
  const std::vector<std::pair<Edit, EditError>> refused = {
      {Edit::DeletePages{{0, 1}}, EditError::Organize{OrganizeError::last_page()}},
      {Edit::MovePages{{7}, 0}, EditError::Organize{OrganizeError::no_such_page(7)}},
  };
  for (const auto& [edit, error] : refused) {
    auto r = s.apply(id, edit);
    ASSERT_FALSE(r) << error;
    EXPECT_EQ(r.error(), error);
  }
}

// The information and initial-view edits the Properties dialog sends: one undo step each,
// read back by the session's queries and, once written, by qpdf.
TEST(OrganizeEdits, InformationAndInitialViewAreWritten) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Session s;
  const DocId id = open_ok(s, simple_pdf(3));
  folium_organize::view::InitialView view;
  view.page = 2;
  view.zoom = folium_organize::view::OpenZoom::of(folium_organize::view::OpenZoom::Kind::FitWidth);
  view.layout = folium_organize::view::Layout::OneColumn;
  view.lang = "pt-BR";
  Edit::Batch batch{"Change document properties", {}};
  batch.edits.emplace_back(Edit::SetInfo{"Title", " Quarterly report"});
  batch.edits.emplace_back(Edit::SetInitialView{view});
  ASSERT_TRUE(s.apply(id, Edit(batch)));
  const Document& doc = *s.get(id);
  EXPECT_EQ(doc.info_value("Title"), "Quarterly report");
  EXPECT_EQ(doc.initial_view(), view);
  EXPECT_EQ(doc.editor->undo.size(), 1u);
  const std::string bytes = text_of(doc.bytes);
  EXPECT_EQ(qpdf_check(bytes), "");
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "props.pdf", bytes);
  const auto shown =
      folium_testing::run_tool({"qpdf", "--json", "--json-key=qpdf", (dir / "props.pdf").string()});
  EXPECT_NE(shown.out.find("\"u:Quarterly report\""), std::string::npos);
  EXPECT_NE(shown.out.find("/OneColumn"), std::string::npos);
  ASSERT_TRUE(s.undo(id));
  EXPECT_EQ(s.get(id)->info_value("Title"), "Original");
  EXPECT_EQ(s.get(id)->initial_view(), folium_organize::view::InitialView{});
}

// A crop is one undo step that the page-boxes query and qpdf read on that page only;
// a box that can't be set is refused with the library's message and leaves the file.
TEST(OrganizeEdits, CroppingSetsTheBoxOfThePagesNamed) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Session s;
  const DocId id = open_ok(s, simple_pdf(3));
  const std::string before = text_of(s.get(id)->bytes);
  Edit::SetPageBox crop{{2}, Edit::BoxKind::CropBox, {Rect{50, 60, 300, 400}}};
  EXPECT_EQ(Edit(crop).label().text(), "Crop page");
  ASSERT_TRUE(s.apply(id, crop));
  const auto boxes = s.get(id)->page_boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[2].crop, (Rect{50, 60, 300, 400}));
  EXPECT_EQ(boxes[1].crop, boxes[1].media);
  const std::string bytes = text_of(s.get(id)->bytes);
  EXPECT_EQ(qpdf_check(bytes), "");
  const auto json = folium_testing::qpdf_json_of(bytes, {"--json-key=qpdf"});
  ASSERT_FALSE(json.is_null());
  int cropped = 0;
  for (const auto& [key, value] : json["qpdf"][1].items())
    if (value.contains("value") && value["value"].is_object() &&
        value["value"].contains("/CropBox")) {
      ++cropped;
      EXPECT_EQ(value["value"]["/CropBox"], (nlohmann::json{50, 60, 300, 400})) << key;
    }
  EXPECT_EQ(cropped, 1);
  const Edit::SetPageBox tiny{{0}, Edit::BoxKind::CropBox, {Edit::BoxSetting::Margins{306, 0, 306, 0}}};
  auto refused = s.apply(id, tiny);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "page 1 would be smaller than a point");
  ASSERT_TRUE(s.undo(id));
  EXPECT_EQ(text_of(s.get(id)->bytes), before);
}

// Numbering pages is one undo step: the document's page labels and qpdf read the new
// numbering, and the pages after the span keep their plain numbers.
TEST(OrganizeEdits, NumberingPagesWritesTheirLabels) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Session s;
  const DocId id = open_ok(s, simple_pdf(4));
  const Edit::NumberPages numbering{0, 1, folium_organize::labels::LabelStyle::LowerRoman, "", 1};
  EXPECT_EQ(Edit(numbering).label().text(), "Number pages");
  ASSERT_TRUE(s.apply(id, numbering));
  std::vector<std::string> shown;
  for (const auto& page : s.get(id)->info.pages) shown.push_back(page.label);
  EXPECT_EQ(shown, (std::vector<std::string>{"i", "ii", "3", "4"}));
  const std::string bytes = text_of(s.get(id)->bytes);
  EXPECT_EQ(qpdf_check(bytes), "");
  const auto json = folium_testing::qpdf_json_of(bytes, {"--json-key=pagelabels"});
  ASSERT_FALSE(json.is_null());
  EXPECT_EQ(json["pagelabels"],
            nlohmann::json::parse(R"([{"index": 0, "label": {"/S": "/r", "/St": 1}},
                                      {"index": 2, "label": {"/S": "/D", "/St": 3}}])"));
  const Edit::NumberPages past{0, 4, folium_organize::labels::LabelStyle::Decimal, "", 1};
  auto refused = s.apply(id, past);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "page 5 does not exist");
  ASSERT_TRUE(s.undo(id));
  EXPECT_EQ(s.get(id)->info.pages[0].label, "1");
}

// Bookmarks from the structure read the headings through the tagging library: a document
// without tagged headings is refused with the bookmark builder's own error and no tree is
// begun.
TEST(OrganizeEdits, HeadingsBecomeBookmarksThroughTheTaggingLibrary) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Session s;
  const DocId id = open_ok(s, simple_pdf(2));
  auto refused = s.apply(id, Edit::BookmarksFromStructure{});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), EditError(EditError::Outline{folium_organize::outline::OutlineError::of(
                                 folium_organize::outline::OutlineError::Kind::NoHeadings)}));
  const Reading r = read_with_qpdf(text_of(s.get(id)->bytes));
  EXPECT_EQ(r.check, "");
  EXPECT_TRUE(r.titles.empty());
  EXPECT_TRUE(s.get(id)->editor->undo.empty());
}

// One page with a text field named `name` (widget 5 on page 4).
std::string one_field_pdf(const std::string& name) {
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [3 0 R] >> >>",
      "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
      "<< /FT /Tx /T (" + name + ") /Kids [5 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R] /Contents 6 0 R "
      "/Resources << /Font << /F1 7 0 R >> >> >>",
      "<< /Type /Annot /Subtype /Widget /Rect [10 10 100 30] /Parent 3 0 R /P 4 0 R >>",
      "<< /Length 36 >>\nstream\nBT /F1 12 Tf 72 720 Td (Field) Tj ET\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  });
}

// qpdf's reading of a file: each page's content streams, and the fields' full names.
struct PagesAndFields {
  std::vector<std::vector<std::string>> contents;
  std::vector<std::string> fields;
};

PagesAndFields pages_and_fields(const std::string& bytes) {
  PagesAndFields out;
  const auto json = folium_testing::qpdf_json_of(bytes, {"--json-key=pages", "--json-key=acroform"});
  if (json.is_null()) return out;
  for (const auto& page : json["pages"]) {
    std::vector<std::string> streams;
    for (const auto& c : page["contents"]) streams.push_back(c);
    out.contents.push_back(std::move(streams));
  }
  for (const auto& f : json["acroform"]["fields"]) out.fields.push_back(f["fullname"]);
  return out;
}

TEST(OrganizeEdits, PagesComeFromAnotherFileAndFromTheDocumentItself) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Session s;
  const DocId id = open_ok(s, one_field_pdf("total"));
  const std::string other = one_field_pdf("total");
  std::vector<std::string> written{text_of(s.get(id)->bytes)};
  // Inserted after the page, the clashing field is renamed and the step says so.
  ASSERT_TRUE(s.apply(id, Edit::ImportPages{"other.pdf", buffer_of(other), std::nullopt, 1, false}));
  EXPECT_EQ(s.get(id)->editor->undo.back().label.text(),
            "Insert pages from other.pdf \u2014 1 field renamed");
  written.push_back(text_of(s.get(id)->bytes));
  auto read = pages_and_fields(written.back());
  EXPECT_EQ(qpdf_check(written.back()), "");
  EXPECT_EQ(read.contents.size(), 2u);
  EXPECT_EQ(read.fields, (std::vector<std::string>{"total", "total-1"}));
  // The inserted page's text and font are the ones the document holds: stored once.
  ASSERT_EQ(read.contents[1].size(), 1u);
  EXPECT_EQ(read.contents[1], read.contents[0]);

  // Duplicated: the copy comes after the page and shares its content stream.
  ASSERT_TRUE(s.apply(id, Edit::DuplicatePages{{0}}));
  written.push_back(text_of(s.get(id)->bytes));
  read = pages_and_fields(written.back());
  EXPECT_EQ(qpdf_check(written.back()), "");
  ASSERT_EQ(read.contents.size(), 3u);
  EXPECT_EQ(read.contents[1], read.contents[0]);

  // Replaced: the page keeps its place and takes the other file's content.
  const std::string plain = simple_pdf(1);
  ASSERT_TRUE(s.apply(id, Edit::ReplacePages{{2}, "plain.pdf", buffer_of(plain), {0}}));
  written.push_back(text_of(s.get(id)->bytes));
  read = pages_and_fields(written.back());
  EXPECT_EQ(qpdf_check(written.back()), "");
  ASSERT_EQ(read.contents.size(), 3u);
  EXPECT_NE(read.contents[2], read.contents[0]);
  auto refused = s.apply(id, Edit::ReplacePages{{0}, "plain.pdf", buffer_of(plain), {0, 0}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "2 pages can't replace 1");

  // Each step undoes to the file before it and redoes to the last.
  for (std::size_t i = written.size(); i-- > 1;) {
    ASSERT_TRUE(s.undo(id));
    EXPECT_EQ(text_of(s.get(id)->bytes), written[i - 1]) << "undoing step " << i;
  }
  for (std::size_t i = 1; i < written.size(); ++i) ASSERT_TRUE(s.redo(id));
  EXPECT_EQ(text_of(s.get(id)->bytes), written.back());
}

}  // namespace
}  // namespace folium_engine::test
