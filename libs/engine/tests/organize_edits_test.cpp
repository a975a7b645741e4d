// The page and bookmark edits as the session runs them: each one an undo step, each
// written file read by qpdf in the order the edit made.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "helpers.hpp"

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
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "read.pdf", bytes);
  const auto shown = folium_testing::run_tool(
      {"qpdf", "--json", "--json-key=pages", "--json-key=outlines", (dir / "read.pdf").string()});
  EXPECT_EQ(shown.exit_code, 0) << shown.err;
  if (shown.exit_code != 0) return r;
  const auto json = nlohmann::json::parse(shown.out);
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
      {Edit::MovePages{{7}, 0}, "page 7 does not exist"},
      {Edit::RenameBookmark{{0}, "x"}, "there is no bookmark at [0]"},
      {Edit::AddBookmark{{}, " ", 0, 0}, "the title must not be empty"},
      {Edit::BookmarksFromStructure{}, "Reading headings is not built yet"},
  };
  for (const auto& [edit, text] : refused) {
    auto r = s.apply(id, edit);
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().message(), text);
  }
  EXPECT_EQ(text_of(s.get(id)->bytes), before);
  EXPECT_TRUE(s.get(id)->editor->undo.empty());
}

TEST(OrganizeEdits, HeadingsBecomeBookmarks) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Session s;
  s.features.edits.headings = [](const Store&) {
    return std::expected<std::vector<Heading>, std::string>(
        std::vector<Heading>{{"One", 1, 0}, {"One.a", 2, 1}, {"Two", 1, 1}});
  };
  const DocId id = open_ok(s, simple_pdf(2));
  ASSERT_TRUE(s.apply(id, Edit::BookmarksFromStructure{}));
  const Reading r = read_with_qpdf(text_of(s.get(id)->bytes));
  EXPECT_EQ(r.check, "");
  EXPECT_EQ(r.titles, (std::vector<std::string>{"Untitled", "  One", "    One.a", "  Two"}));
}

}  // namespace
}  // namespace folium_engine::test
