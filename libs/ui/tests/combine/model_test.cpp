// The combine workspace's model: the pages a file gives and its cache, the page lists of
// expanded files, the natural order, the assessment of plain, protected, unlocked and
// noisy files, the extensions that may be added, rows and parts, the range writer and
// the folder listing with its limits.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "folium/engine/session.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/combine/model.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui::combine_ui {
namespace {

namespace fs = std::filesystem;

// Its constructor switches the current language to English, so a test that compares message text
// declares one before the first call that may produce a message. It has no destructor, so the
// language stays switched after the test.
struct EnglishModel {
  EnglishModel() { i18n::set_current(i18n::Lang::english()); }
};

// Sets only the name, the page count and the range text. Ids, source and lock keep their defaults,
// so a test that needs to tell files apart sets those itself.
CombineFile file_of(std::uint64_t pages, std::string range = {}) {
  CombineFile f;
  f.name = "a.pdf";
  f.page_count = pages;
  f.range = std::move(range);
  return f;
}

TEST(CombineModel, PagesTakenAndTheirCheck) {
  EnglishModel english;
  struct Row {
    std::uint64_t pages;
    std::string range;
    std::expected<PageIndices, std::string> want;
  };
  // Range text counts pages from 1 and the result counts from 0, so "1-3, 6" becomes 0, 1, 2, 5.
  // Empty or blank text takes every page, and "3-1" counts down and keeps that order.
  const Row rows[] = {
      {3, "", PageIndices{0, 1, 2}},
      {3, "   ", PageIndices{0, 1, 2}},
      {12, "1-3, 6", PageIndices{0, 1, 2, 5}},
      {5, "3-1", PageIndices{2, 1, 0}},
      {2, "3", std::unexpected(std::string("page 3 is out of range (1\u20132)"))},
  };
  for (const Row& row : rows) {
    CombineFile f = file_of(row.pages, row.range);
    using Said = std::expected<PageIndices, std::string>;
    const auto taken = f.pages_taken();
    // The error is reduced to its message, so that success and failure are both checked by one
    // comparison.
    const Said said = taken ? Said(*taken) : Said(std::unexpected(taken.error().message()));
    EXPECT_EQ(said, row.want) << row.range;
    // The check gives the number of pages and the first page taken, not the lowest one: "3-1"
    // gives 3 pages starting at index 2.
    const RangeCheck check = f.checked_range();
    if (row.want)
      EXPECT_EQ(check, (std::pair<std::uint64_t, std::uint64_t>{row.want->size(),
                                                                 row.want->front()}));
    else
      EXPECT_EQ(check.error().message(), row.want.error());
  }
  // A text that names no page at all is its own message.
  CombineFile none = file_of(4, ",");
  // Unlike blank text, which takes every page, a lone comma is an error for both calls.
  ASSERT_FALSE(none.pages_taken());
  EXPECT_FALSE(none.checked_range());
}

TEST(CombineModel, TheRangeCheckIsCachedUntilTheTextChanges) {
  CombineFile f = file_of(10, "2-4");
  EXPECT_EQ(f.checked_range()->first, 3u);
  // The cache answers for the same text even when the page count changed underneath.
  f.page_count = 2;
  // Against two pages "2-4" would be out of range, so a count of 3 can only come from the cache.
  EXPECT_EQ(f.checked_range()->first, 3u);
  // The cache compares the text itself, not the pages it names. One trailing space is enough to
  // run the check again, now against two pages, and it fails.
  f.range = "2-4 ";
  EXPECT_FALSE(f.checked_range());
  // Storing an assessment clears the cache.
  f.range = "1";
  (void)f.checked_range();
  // The text "1" stays the same, but the assessment sets the page count to 0. If the cached answer
  // survived, the next check would still succeed for a page that no longer exists.
  f.take(Assessed{nullptr, std::nullopt, {}, 0, Lock::None}, std::nullopt);
  EXPECT_FALSE(f.checked_range());
}

TEST(CombineModel, ExpandedFilesShowTwoTo2000Pages) {
  // The cache of lists is keyed by file id, so each file below gets its own id; with a shared one
  // a file could be answered with another's list.
  std::map<std::uint64_t, combine_grid::PageList> lists;
  CombineFile exact = file_of(2000);
  exact.id = 1;
  const auto shown = combine_grid::pages_shown(lists, exact);
  ASSERT_TRUE(shown);
  // 2000 pages is still shown and 2001 is not: the limit itself is allowed.
  EXPECT_EQ(shown->taken->size(), 2000u);
  CombineFile over = file_of(2001);
  over.id = 2;
  EXPECT_FALSE(combine_grid::pages_shown(lists, over));
  EXPECT_TRUE(lists.contains(2)) << "the list stays cached";
  CombineFile locked = file_of(5);
  locked.id = 3;
  locked.lock = Lock::NeedsPassword;
  // A file waiting for its password shows no pages, even though its count of 5 is within the
  // limit.
  EXPECT_FALSE(combine_grid::pages_shown(lists, locked));
  CombineFile reversed = file_of(5, "3-1");
  reversed.id = 4;
  const auto pages = combine_grid::pages_shown(lists, reversed);
  // Two lists come from one range: taken keeps the order as typed, and sorted holds the same pages
  // in rising order.
  EXPECT_EQ(*pages->taken, (PageIndices{2, 1, 0}));
  EXPECT_EQ(*pages->sorted, (PageIndices{0, 1, 2}));
}

TEST(CombineModel, NaturalOrder) {
  using std::weak_ordering;
  struct Row {
    std::string_view a, b;
    weak_ordering want;
  };
  // Runs of digits compare by value, so "page2" comes before "page10", where comparing characters
  // would put '1' before '2'. Letter case and leading zeros make no difference, which lets
  // different texts be equivalent: "x01" and "X1". A digit sorts before a letter, and a text
  // before its own extension, as "ab" before "abc".
  const Row rows[] = {
      {"Page 9", "page 10", weak_ordering::less},
      {"page2", "page10", weak_ordering::less},
      {"x01", "X1", weak_ordering::equivalent},
      {"a007", "A7", weak_ordering::equivalent},
      {"ab", "abc", weak_ordering::less},
      {"\xc3\x89", "\xc3\xa9", weak_ordering::equivalent},  // É and é
      {"a9c", "a10b", weak_ordering::less},
      {"File.PDF", "file.pdf", weak_ordering::equivalent},
      {"", "a", weak_ordering::less},
      {"b", "", weak_ordering::greater},
      {"1", "a", weak_ordering::less},
      {"000", "0", weak_ordering::equivalent},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(natural(row.a, row.b), row.want) << row.a << " / " << row.b;
    // The swapped call must give the mirrored answer, since sorting relies on the two agreeing.
    // Comparing 0 with an ordering flips it: less becomes greater, and equivalent stays.
    EXPECT_EQ(natural(row.b, row.a), 0 <=> row.want) << row.b << " / " << row.a;
  }
}

TEST(CombineModel, ExtensionsThatMayBeAdded) {
  for (std::string_view yes : {"pdf", "PDF", "Jpeg", "jpg", "tiff", "txt", "jp2", "TEXT"})
    EXPECT_TRUE(combinable(yes)) << yes;
  // The whole extension has to match, so "pdfx" is refused although it begins with "pdf".
  for (std::string_view no : {"docx", "", "pdfx", "xml"}) EXPECT_FALSE(combinable(no)) << no;
  // The last dot starts the extension, unless it is also the first character: ".hidden.pdf" has
  // one, ".pdf" has none.
  EXPECT_EQ(extension_of(".hidden.pdf"), "pdf");
  EXPECT_EQ(extension_of(".pdf"), std::nullopt);
  EXPECT_EQ(extension_of("report"), std::nullopt);
  // The title loses its extension only when that extension may be combined, so "notes.docx" stays
  // whole. ".pdf" has no extension to lose and never becomes an empty title.
  EXPECT_EQ(part_title("Scan.PDF"), "Scan");
  EXPECT_EQ(part_title("notes.docx"), "notes.docx");
  EXPECT_EQ(part_title(".pdf"), ".pdf");
}

TEST(CombineModel, AssessingPlainProtectedAndUnlockedFiles) {
  EnglishModel english;
  folium_engine::Session session;
  const std::string plain = folium_testing::blank_pdf(3);

  auto a = assess(folium_testing::buffer_of(plain), std::nullopt, session.faults);
  ASSERT_TRUE(std::holds_alternative<Assessed>(a));
  const auto& ok = std::get<Assessed>(a);
  EXPECT_FALSE(ok.problem);
  EXPECT_EQ(ok.page_count, 3u);
  // There is one size for each page, so the list is as long as the page count.
  ASSERT_EQ(ok.sizes->size(), 3u);
  EXPECT_EQ(ok.sizes->front(), (std::pair<float, float>{612, 792}));
  EXPECT_TRUE(ok.warnings.empty());

  // Bytes that are no PDF give a different alternative, not an Assessed with a problem set.
  EXPECT_TRUE(std::holds_alternative<Unreadable>(
      assess(folium_testing::buffer_of("not a pdf at all"), std::nullopt, session.faults)));

  // Skipping leaves the test at this point, so the checks above run even without the tool; only
  // the encrypted files below need it.
  if (!folium_testing::have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  // An owner password only: readable, and the combined file loses the protection.
  const auto owner_only =
      folium_testing::buffer_of(folium_testing::qpdf_encrypt(plain, "", "owner"));
  // The user password is empty, so the file opens with none given and only a warning remains.
  auto p = assess(owner_only, std::nullopt, session.faults);
  ASSERT_TRUE(std::holds_alternative<Assessed>(p));
  EXPECT_EQ(std::get<Assessed>(p).warnings,
            (std::vector<std::string>{
                "Protected: the combined file won't keep its security settings"}));

  const auto locked =
      folium_testing::buffer_of(folium_testing::qpdf_encrypt(plain, "user", "owner"));
  auto l = assess(locked, std::nullopt, session.faults);
  // A locked file is still an Assessed: the problem and the lock travel in it. A password that was
  // tried and failed is a separate alternative, WrongPassword.
  ASSERT_TRUE(std::holds_alternative<Assessed>(l));
  EXPECT_EQ(std::get<Assessed>(l).problem, "Password-protected");
  EXPECT_EQ(std::get<Assessed>(l).lock, Lock::NeedsPassword);
  EXPECT_TRUE(std::holds_alternative<WrongPassword>(
      assess(locked, std::string("nope"), session.faults)));
  auto u = assess(locked, std::string("user"), session.faults);
  ASSERT_TRUE(std::holds_alternative<Assessed>(u));
  EXPECT_FALSE(std::get<Assessed>(u).problem);
  EXPECT_EQ(std::get<Assessed>(u).page_count, 3u);
  EXPECT_EQ(std::get<Assessed>(u).warnings,
            (std::vector<std::string>{"Unlocked: the combined file won't be password-protected"}));
}

TEST(CombineModel, TwelveWarningsKeepTheFirstFive) {
  folium_engine::Session session;
  // Thirteen label ranges on page 1: each later one is reported, twelve warnings.
  std::string nums;
  for (int i = 0; i < 13; ++i) nums += "0 << /S /D >> ";
  const auto noisy = folium_testing::buffer_of(
      folium_testing::blank_pdf(2, "/PageLabels << /Nums [" + nums + "] >>"));
  auto a = assess(noisy, std::nullopt, session.faults);
  ASSERT_TRUE(std::holds_alternative<Assessed>(a));
  // Of the thirteen entries, all with key 0, twelve are reported, and the stored list is cut to
  // five.
  EXPECT_EQ(std::get<Assessed>(a).warnings.size(), 5u);
}

TEST(CombineModel, TakingAnAssessmentPutsTheNoteFirstAndDrawsAStamp) {
  CombineFile f = file_of(1);
  f.note = "Includes unsaved changes";
  f.take(Assessed{nullptr, std::nullopt, {"w1"}, 4, Lock::None}, std::string("pw"));
  // Each take draws a higher stamp, so a later assessment can be told from an earlier one.
  const std::uint64_t first = f.auth;
  EXPECT_GT(first, 0u);
  EXPECT_EQ(f.warnings, (std::vector<std::string>{"Includes unsaved changes", "w1"}));
  EXPECT_EQ(f.password, "pw");
  EXPECT_EQ(f.page_count, 4u);
  f.take(Assessed{}, std::nullopt);
  EXPECT_GT(f.auth, first);
  // Warnings are replaced, not appended: "w1" is gone, while the note, which is kept in its own
  // field, is put in front again.
  EXPECT_EQ(f.warnings, (std::vector<std::string>{"Includes unsaved changes"}));
}

TEST(CombineModel, RowsAndPartsGoBothWays) {
  std::uint64_t next = 100;
  int asked = 0;
  // Counts its calls, so the test can tell an id that was kept from one newly drawn.
  const auto fresh = [&] {
    ++asked;
    return next++;
  };
  // A part without page indices travels as one file row, the others as one row for each page.
  // Neighbours here have different sources, so nothing merges, and the trip there and back gives
  // equal parts without drawing an id.
  const std::vector<Part> parts{{PageIndices{0, 1}, 1, 1}, {std::nullopt, 2, 2},
                                {PageIndices{4, 2}, 3, 3}};
  EXPECT_EQ(parts_of(items_of(parts), parts, fresh), parts);
  EXPECT_EQ(asked, 0);

  // Two neighbours of one source come back as one part that keeps the first one's id.
  const std::vector<Part> split{{PageIndices{0}, 5, 5}, {PageIndices{2, 3}, 9, 5}};
  EXPECT_EQ(parts_of(items_of(split), split, fresh), (std::vector<Part>{{PageIndices{0, 2, 3}, 5, 5}}));

  // A page of A moved between two pages of B splits B: its second piece gets a new id.
  std::vector<Item> rows{PageRow{2, 2, 0, 0}, PageRow{1, 1, 0, 7}, PageRow{2, 2, 1, 1}};
  // Id 2 already names the first piece, so the second draws 100, the first number that fresh hands
  // out. Its source stays 2, which still ties both pieces to one file.
  EXPECT_EQ(parts_of(rows, {}, fresh),
            (std::vector<Part>{{PageIndices{0}, 2, 2}, {PageIndices{7}, 1, 1},
                               {PageIndices{1}, 100, 2}}));
  // A file row whose part is gone gives nothing.
  EXPECT_TRUE(parts_of({FileRow{42}}, parts, fresh).empty());
}

TEST(CombineModel, PageListsAsRangeText) {
  // Traced: 0, 1, 2 rises and becomes "1-3"; 5, 4, 3 falls and becomes "6-4"; 7 stands alone as
  // "8".
  EXPECT_EQ(range_text({0, 1, 2, 5, 4, 3, 7}), "1-3, 6-4, 8");
  EXPECT_EQ(range_text({2, 1, 0}), "3-1");
  EXPECT_EQ(range_text({4}), "5");
  // Only neighbouring pages form a run; steps of two are written one by one.
  EXPECT_EQ(range_text({0, 2, 4}), "1, 3, 5");
  EXPECT_EQ(range_text({}), "");
}

TEST(CombineModel, PartsOfTheList) {
  std::vector<CombineFile> files{file_of(3, "2-3"), file_of(2), file_of(4, "9")};
  files[1].lock = Lock::NeedsPassword;
  // The helper leaves the ids alone, so each file gets its index as id and source, making it its
  // own source.
  for (std::uint64_t i = 0; i < files.size(); ++i) files[i].id = files[i].source = i;
  // A part has page indices only when they can be worked out. The locked file and the one asking
  // for page 9 of 4 still give a part each, without indices, so the list keeps its length and
  // order.
  EXPECT_EQ(combine_parts(files), (std::vector<Part>{{PageIndices{1, 2}, 0, 0},
                                                     {std::nullopt, 1, 1},
                                                     {std::nullopt, 2, 2}}));
}

// The folder listing: the cap, the depth, dot folders, names that have no extension,
// links to folders and a pipe named like a PDF.
class CombineFolder : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so the files of one test don't show up in
  // another.
  folium_testing::TempDir dir;
  // Creates missing parent folders first. All files get the same bytes, so whatever the listing
  // leaves out, it leaves out for its name, kind or place and not for its content.
  void touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "%PDF-1.7\n";
  }
  std::vector<std::string> names(const FolderFiles& found) {
    std::vector<std::string> out;
    for (const auto& p : found.paths) out.push_back(fs::relative(p, dir.path()).string());
    return out;
  }
};

TEST_F(CombineFolder, OrderDotFoldersAndRegularFilesOnly) {
  touch(dir / "scan 10.pdf");
  touch(dir / "scan 2.pdf");
  touch(dir / "Scan 1.pdf");
  touch(dir / ".pdf");
  touch(dir / ".hidden.pdf");
  touch(dir / "notes.docx");
  touch(dir / ".git" / "inside.pdf");
  touch(dir / "sub" / "deeper.PNG");
  // If the link were followed, the picture in sub would be listed a second time under link-to-sub.
  fs::create_directory_symlink(dir / "sub", dir / "link-to-sub");
  // The pipe's name would pass the extension test; it must be dropped because it isn't a regular
  // file. Opening a pipe to read it can wait forever for a writer.
  ASSERT_EQ(::mkfifo((dir / "pipe.pdf").c_str(), 0600), 0);

  // The dot rule is for folders: ".hidden.pdf" is listed. ".pdf" is missing because it has no
  // extension, and the numbers sort by value, 2 before 10.
  EXPECT_EQ(names(combinable_in(dir.path(), false)),
            (std::vector<std::string>{".hidden.pdf", "Scan 1.pdf", "scan 2.pdf", "scan 10.pdf"}));
  const auto deep = combinable_in(dir.path(), true);
  EXPECT_EQ(names(deep), (std::vector<std::string>{".hidden.pdf", "Scan 1.pdf", "scan 2.pdf",
                                                   "scan 10.pdf", "sub/deeper.PNG"}));
  EXPECT_FALSE(deep.capped);
}

TEST_F(CombineFolder, AThousandFilesAndSixteenLevels) {
  for (int i = 0; i < 1000; ++i) touch(dir / ("f" + std::to_string(i) + ".pdf"));
  auto exact = combinable_in(dir.path(), false);
  EXPECT_EQ(exact.paths.size(), 1000u);
  // Exactly 1000 files is complete, so capped stays false; it turns true only when a file had to
  // be left out.
  EXPECT_FALSE(exact.capped);
  touch(dir / "one more.pdf");
  auto over = combinable_in(dir.path(), false);
  EXPECT_EQ(over.paths.size(), 1000u);
  EXPECT_TRUE(over.capped);

  // A second folder, because the first already holds more files than the cap.
  folium_testing::TempDir deep;
  fs::path at = deep.path();
  // The first file lies one folder below the root, so file and folder level have the same number,
  // and the root itself holds none.
  for (int level = 1; level <= 17; ++level) {
    at /= "d";
    touch(at / ("level" + std::to_string(level) + ".pdf"));
  }
  const auto found = combinable_in(deep.path(), true);
  std::set<std::string> levels;
  for (const auto& p : found.paths) levels.insert(p.filename().string());
  EXPECT_EQ(levels.size(), 16u);
  EXPECT_TRUE(levels.contains("level16.pdf"));
  EXPECT_FALSE(levels.contains("level17.pdf")) << "level 17 is below the deepest folder read";
}

}  // namespace
}  // namespace folium_ui::combine_ui
