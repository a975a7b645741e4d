// Page trees that list one page object at several places, or page dictionaries inside
// /Kids: the pages the session's model lists, the pages its summary shows and the pages
// qpdf and mutool read are the same, and an edit of one place stays on that place.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "folium/engine/edit.hpp"
#include "folium/model/pages.hpp"
#include "folium/testing/qpdf_json.hpp"
#include "helpers.hpp"

namespace folium_engine::test {
namespace {

const std::string CONTENT = "0 0 1 rg 20 20 60 60 re f";

std::string content_stream() {
  return "<< /Length " + std::to_string(CONTENT.size()) + " >>\nstream\n" + CONTENT + "\nendstream";
}

std::string page_of(int parent) {
  return "<< /Type /Page /Parent " + std::to_string(parent) +
         " 0 R /MediaBox [0 0 200 300] /Contents 3 0 R >>";
}

struct Fixture {
  std::string name;
  std::vector<std::string> objects;  // 1 the catalog, 3 the content
  std::vector<std::uint32_t> pages;  // the page objects at each place, as mutool lists them
  std::size_t first = 0;             // two places of one object
  std::size_t second = 1;
  std::optional<std::size_t> third;  // a place of another object, to delete
};

std::vector<Fixture> fixtures() {
  const std::string catalog = "<< /Type /Catalog /Pages 2 0 R >>";
  return {
      {"a page listed twice",
       {catalog, "<< /Type /Pages /Kids [4 0 R 4 0 R] /Count 2 >>", content_stream(), page_of(2)},
       {4, 4},
       0,
       1,
       std::nullopt},
      {"a page listed twice beside another",
       {catalog, "<< /Type /Pages /Kids [4 0 R 4 0 R 5 0 R] /Count 3 >>", content_stream(),
        page_of(2), page_of(2)},
       {4, 4, 5},
       0,
       1,
       2},
      {"a page listed twice lower down",
       {catalog, "<< /Type /Pages /Kids [4 0 R 5 0 R] /Count 4 >>", content_stream(),
        "<< /Type /Pages /Parent 2 0 R /Kids [6 0 R 7 0 R] /Count 2 >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [7 0 R 8 0 R] /Count 2 >>", page_of(4), page_of(4),
        page_of(5)},
       {6, 7, 7, 8},
       1,
       2,
       3},
  };
}

// One page as qpdf reads it: its own /Rotate and the subtypes of its annotations.
struct PageReading {
  std::int64_t rotate = 0;
  std::vector<std::string> annotations;
  friend bool operator==(const PageReading&, const PageReading&) = default;
};

std::string describe(const std::vector<PageReading>& pages) {
  std::ostringstream out;
  for (const auto& p : pages) {
    out << "[" << p.rotate;
    for (const auto& a : p.annotations) out << " " << a;
    out << "]";
  }
  return out.str();
}

std::vector<PageReading> qpdf_reading(const std::string& bytes) {
  // A repeated page is read with a warning (exit 3): qpdf lists a copy of it.
  const auto json = folium_testing::qpdf_json_of(bytes, {"--json-key=pages", "--json-key=qpdf"},
                                                 folium_testing::QpdfWarnings::Accept);
  std::vector<PageReading> out;
  if (json.is_null()) return out;
  const auto& objects = json["qpdf"][1];
  const auto object = [&](const nlohmann::json& ref) -> nlohmann::json {
    if (!ref.is_string()) return ref;
    const auto key = "obj:" + ref.get<std::string>();
    if (!objects.contains(key)) return nullptr;
    const auto& o = objects[key];
    return o.contains("value") ? o["value"] : o["stream"]["dict"];
  };
  for (const auto& page : json["pages"]) {
    const auto dict = object(page["object"]);
    PageReading r;
    if (dict.contains("/Rotate")) r.rotate = dict["/Rotate"].get<std::int64_t>();
    if (dict.contains("/Annots"))
      for (const auto& a : object(dict["/Annots"])) r.annotations.push_back(object(a)["/Subtype"]);
    out.push_back(std::move(r));
  }
  return out;
}

// The page objects qpdf lists, one per place; a place of an object listed before gets a
// copy of qpdf's own, under a number the file does not have.
std::vector<std::uint32_t> qpdf_pages(const std::string& bytes) {
  const auto json = folium_testing::qpdf_json_of(bytes, {"--json-key=pages"},
                                                 folium_testing::QpdfWarnings::Accept);
  std::vector<std::uint32_t> out;
  for (const auto& page : json["pages"])
    out.push_back(std::stoul(page["object"].get<std::string>()));
  return out;
}

// The page objects mutool lists, one per place.
std::vector<std::uint32_t> mutool_pages(const std::string& bytes) {
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "read.pdf", bytes);
  const auto shown =
      folium_testing::run_tool({"mutool", "show", (dir / "read.pdf").string(), "pages"});
  EXPECT_EQ(shown.exit_code, 0) << shown.err;
  std::vector<std::uint32_t> out;
  std::istringstream lines(shown.out);
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find(" = ");
    if (at != std::string::npos) out.push_back(std::stoul(line.substr(at + 3)));
  }
  return out;
}

// The width and height of each page mutool draws, from the PNG headers.
std::vector<std::pair<int, int>> mutool_drawn(const std::string& bytes) {
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "draw.pdf", bytes);
  const auto drawn =
      folium_testing::run_tool({"mutool", "draw", "-q", "-r", "72", "-o",
                                (dir / "page%d.png").string(), (dir / "draw.pdf").string()});
  EXPECT_EQ(drawn.exit_code, 0) << drawn.err;
  // mutool may warn about its own build (no ICC support); it must report no error.
  EXPECT_EQ(drawn.err.find("error"), std::string::npos) << drawn.err;
  std::vector<std::pair<int, int>> out;
  for (int i = 1;; ++i) {
    const auto path = dir / ("page" + std::to_string(i) + ".png");
    if (!std::filesystem::exists(path)) break;
    const std::string png = folium_testing::read_file(path);
    const auto be32 = [&](std::size_t at) {
      return (static_cast<unsigned char>(png[at]) << 24) |
             (static_cast<unsigned char>(png[at + 1]) << 16) |
             (static_cast<unsigned char>(png[at + 2]) << 8) |
             static_cast<unsigned char>(png[at + 3]);
    };
    out.emplace_back(be32(16), be32(20));
  }
  return out;
}

std::vector<std::uint32_t> model_pages(const Session& s, DocId id) {
  std::vector<std::uint32_t> out;
  const auto list = folium_model::page_list(s.get(id)->editor->store);
  for (const auto& page : *list) out.push_back(page.reference.num);
  return out;
}

TEST(SharedPages, ModelSummaryQpdfAndMutoolListTheSamePages) {
  FOLIUM_REQUIRE_TOOL("mutool");
  const bool have_qpdf = folium_testing::have_tool("qpdf");
  for (const Fixture& f : fixtures()) {
    const std::string pdf = folium_testing::write_pdf(f.objects);
    Session s;
    const DocId id = open_ok(s, pdf);
    ASSERT_NE(s.get(id), nullptr) << f.name;
    EXPECT_EQ(model_pages(s, id), f.pages) << f.name;
    EXPECT_EQ(mutool_pages(pdf), f.pages) << f.name;
    EXPECT_EQ(s.get(id)->info.pages.size(), f.pages.size()) << f.name;
    if (!have_qpdf) continue;
    const auto by_qpdf = qpdf_pages(pdf);
    ASSERT_EQ(by_qpdf.size(), f.pages.size()) << f.name;
    for (std::size_t i = 0; i < f.pages.size(); ++i) {
      const bool copy = by_qpdf[i] > f.objects.size();
      const bool repeat =
          std::find(f.pages.begin(), f.pages.begin() + static_cast<std::ptrdiff_t>(i),
                    f.pages[i]) != f.pages.begin() + static_cast<std::ptrdiff_t>(i);
      if (copy)
        EXPECT_TRUE(repeat) << f.name << ", page " << i + 1;
      else
        EXPECT_EQ(by_qpdf[i], f.pages[i]) << f.name << ", page " << i + 1;
    }
  }
}

TEST(SharedPages, AnEditOfOnePlaceStaysOnIt) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("mutool");
  for (const Fixture& f : fixtures()) {
    Session s;
    const DocId id = open_ok(s, folium_testing::write_pdf(f.objects));
    ASSERT_NE(s.get(id), nullptr) << f.name;
    std::vector<PageReading> want(f.pages.size());
    std::vector<std::vector<PageReading>> readings{qpdf_reading(text_of(s.get(id)->bytes))};
    ASSERT_EQ(readings.back(), want) << f.name;

    folium_annot::NewAnnotation square;
    square.shape = folium_annot::shapes::Rectangle{{30, 30, 90, 90}};
    square.page = static_cast<std::uint32_t>(f.first);
    std::vector<std::pair<std::string, Edit>> steps = {
        {"rotate the second place", Edit::RotatePages{{f.second}, 90}},
        {"a square on the first place", Edit::AddAnnotation{square}},
    };
    if (f.third) steps.emplace_back("delete another page", Edit::DeletePages{{*f.third}});
    for (const auto& [what, edit] : steps) {
      const std::string when = f.name + ", " + what;
      ASSERT_TRUE(s.apply(id, edit)) << when;
      if (what.starts_with("rotate")) want[f.second].rotate = 90;
      if (what.starts_with("a square")) want[f.first].annotations = {"/Square"};
      if (what.starts_with("delete"))
        want.erase(want.begin() + static_cast<std::ptrdiff_t>(*f.third));

      // The summary the window shows turns the page the edit turned, and only it.
      const auto& shown = s.get(id)->info.pages;
      ASSERT_EQ(shown.size(), want.size()) << when;
      for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(shown[i].rotation, want[i].rotate) << when << ", page " << i + 1;
      EXPECT_EQ(model_pages(s, id).size(), want.size()) << when;
      std::vector<std::size_t> commented;
      for (const auto& a : s.get(id)->info.annotations) commented.push_back(a.page);
      std::vector<std::size_t> want_commented;
      for (std::size_t i = 0; i < want.size(); ++i)
        if (!want[i].annotations.empty()) want_commented.push_back(i);
      EXPECT_EQ(commented, want_commented) << when;

      auto saved = s.save_bytes(id);
      ASSERT_TRUE(saved) << when;
      const std::string out = text_of(*saved);
      EXPECT_EQ(qpdf_check(out), "") << when;
      const auto read = qpdf_reading(out);
      EXPECT_EQ(read, want) << when << ": " << describe(read) << " for " << describe(want);
      EXPECT_EQ(mutool_pages(out).size(), want.size()) << when;
      const auto drawn = mutool_drawn(out);
      ASSERT_EQ(drawn.size(), want.size()) << when;
      for (std::size_t i = 0; i < want.size(); ++i) {
        const std::pair<int, int> size =
            want[i].rotate == 90 ? std::pair{300, 200} : std::pair{200, 300};
        EXPECT_EQ(drawn[i], size) << when << ", page " << i + 1;
      }
      readings.push_back(read);
    }
    // Each undo gives back the reading before its step.
    for (std::size_t step = steps.size(); step-- > 0;) {
      ASSERT_TRUE(s.undo(id)) << f.name << ", undo " << steps[step].first;
      auto saved = s.save_bytes(id);
      ASSERT_TRUE(saved) << f.name;
      EXPECT_EQ(qpdf_reading(text_of(*saved)), readings[step])
          << f.name << ", undo " << steps[step].first;
    }
  }
}

// An edit of places that still share their object: a comment lands on its place only, and
// both places turned at once turn once each, not the object twice.
TEST(SharedPages, AnEditOfASharedPlaceChangesThatPlaceOnly) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  folium_annot::NewAnnotation square;
  square.shape = folium_annot::shapes::Rectangle{{30, 30, 90, 90}};
  square.page = 1;
  const std::vector<std::pair<Edit, std::vector<PageReading>>> cases = {
      {Edit::RotatePages{{0, 1}, 90}, {{90, {}}, {90, {}}}},
      {Edit::AddAnnotation{square}, {{}, {0, {"/Square"}}}},
  };
  for (const auto& [edit, want] : cases) {
    Session s;
    const DocId id = open_ok(s, folium_testing::write_pdf(fixtures().front().objects));
    ASSERT_TRUE(s.apply(id, edit)) << describe(want);
    auto saved = s.save_bytes(id);
    ASSERT_TRUE(saved);
    const std::string out = text_of(*saved);
    EXPECT_EQ(qpdf_check(out), "") << describe(want);
    const auto read = qpdf_reading(out);
    EXPECT_EQ(read, want) << describe(read) << " for " << describe(want);
  }
}

// Pages written directly inside /Kids: a comment on the second saves, and the file read
// again has it on the second page.
TEST(SharedPages, ACommentOnADirectKidStaysOnItsPage) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  const std::string page = "<< /Type /Page /MediaBox [0 0 200 300] /Contents 3 0 R >>";
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [" + page + " " + page + "] /Count 2 >>", content_stream()};
  Session s;
  const DocId id = open_ok(s, folium_testing::write_pdf(objects));
  ASSERT_NE(s.get(id), nullptr);
  EXPECT_EQ(s.get(id)->info.pages.size(), 2u);
  folium_annot::NewAnnotation square;
  square.shape = folium_annot::shapes::Rectangle{{30, 30, 90, 90}};
  square.page = 1;
  ASSERT_TRUE(s.apply(id, Edit::AddAnnotation{square}));
  auto saved = s.save_bytes(id);
  ASSERT_TRUE(saved);
  const std::string out = text_of(*saved);
  EXPECT_EQ(qpdf_check(out), "");
  const std::vector<PageReading> want = {{}, {0, {"/Square"}}};
  EXPECT_EQ(qpdf_reading(out), want);

  Session again;
  const DocId reopened = open_ok(again, out);
  ASSERT_NE(again.get(reopened), nullptr);
  const auto& info = *again.get(reopened);
  ASSERT_EQ(info.info.pages.size(), 2u);
  ASSERT_EQ(info.info.annotations.size(), 1u);
  EXPECT_EQ(info.info.annotations[0].page, 1u);
}

TEST(SharedPages, PageMessagesCountFromOne) {
  Session s;
  const DocId id = open_ok(s, simple_pdf(3));
  const auto refused = s.apply(id, Edit::DeletePages{{4}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "page 5 does not exist");
}

}  // namespace
}  // namespace folium_engine::test
