// Opening from bytes: refusals, the repair notes of damaged files (built byte by byte
// from sound ones), the section chain, hybrid files, revision ends, next numbers, and
// catalogs found only in the trailer or by the rebuild.

#include <gtest/gtest.h>

#include <folium/cos/document.hpp>

#include "folium/testing/buffers.hpp"
#include "document_fixtures.hpp"
#include "folium/cos/writer.hpp"
#include "writer_judge.hpp"

namespace {

using folium_cos::CosError;
using namespace folium_cos::document;
using folium_cos::object::Object;
using namespace doc_fixtures;

std::expected<Document, CosError> try_open(const std::string& s) { return Document::open(folium_testing::buffer_of(s)); }

std::string sound() { return classic_pdf(skeleton(), "/Root 1 0 R"); }

TEST(DocumentOpen, Refusals) {
  struct Case {
    std::string name, bytes, message;
  } cases[] = {
      {"empty", "", "not a PDF file (no %PDF- header)"},
      {"text", "hello world, no pdf here\n", "not a PDF file (no %PDF- header)"},
      {"header only", "%PDF-1.4\n%%EOF\n", "syntax error at byte 0: no objects found"},
      {"objects without catalog",
       "%PDF-1.4\n1 0 obj\n<< /Type /Page >>\nendobj\n2 0 obj\n[1 2]\nendobj\n%%EOF\n",
       "syntax error at byte 0: no document catalog found"},
      {"header past 1024", std::string(1020, ' ') + "%PDF-1.4\n",
       "not a PDF file (no %PDF- header)"},
  };
  for (const auto& c : cases) {
    auto r = try_open(c.bytes);
    ASSERT_FALSE(r.has_value()) << c.name;
    EXPECT_EQ(r.error().message(), c.message) << c.name;
  }
}

TEST(DocumentOpen, HeaderWindowAndVersion) {
  std::string body = sound().substr(std::string("%PDF-1.7\n").size());
  // At byte 1019 the five bytes fit the 1024-byte window.
  auto at1019 = try_open(std::string(1019, ' ') + "%PDF-1.7\n" + body);
  ASSERT_TRUE(at1019.has_value());
  EXPECT_EQ(at1019->header_offset, 1019u);
  EXPECT_EQ(at1019->version, "1.7");

  auto v110 = try_open("%PDF-1.10\n" + body);
  ASSERT_TRUE(v110.has_value());
  EXPECT_EQ(v110->version, "1.1");

  // No header but an object header near the start: read anyway as 1.4.
  std::string headerless = sound().substr(sound().find("1 0 obj"));
  auto h = try_open(headerless);
  ASSERT_TRUE(h.has_value()) << h.error().message();
  EXPECT_EQ(h->version, "1.4");
  ASSERT_FALSE(h->repairs().empty());
  EXPECT_EQ(h->repairs()[0], "the %PDF- header is missing; reading the file as PDF 1.4");
}

TEST(DocumentOpen, SoundFileHasNoNotes) {
  auto d = try_open(sound());
  ASSERT_TRUE(d.has_value()) << d.error().message();
  EXPECT_TRUE(d->repairs().empty());
  ASSERT_EQ(d->revisions().size(), 1u);
  EXPECT_FALSE(d->revisions()[0].is_stream);
  EXPECT_EQ(d->root()->num, 1u);
  EXPECT_EQ((std::vector<std::uint32_t>{1, 2, 3}), d->object_numbers());
  EXPECT_EQ(d->next_number, 4u);
}

// Damaged copies of real bytes, each with the exact notes opening records.
TEST(DocumentOpen, DamageTable) {
  const std::string good = sound();
  const uint64_t sx = startxref_of(good);
  const std::string junk(300, 'J');

  std::string two = append_update(good, {{3, 0, "<< /Type /Page /Parent 2 0 R /Rotate 90 >>"}}, sx,
                                  "/Root 1 0 R");
  const uint64_t sx2 = startxref_of(two);

  // Two sections whose /Prev values name each other: the older trailer's placeholder is
  // overwritten in place, so no offset moves.
  std::string loop = classic_pdf(skeleton(), "/Root 1 0 R /Prev 0000000000");
  const uint64_t loop_sx1 = startxref_of(loop);
  loop = append_update(loop, {{3, 0, "<< /Type /Page /Parent 2 0 R >>"}}, loop_sx1, "/Root 1 0 R");
  const uint64_t loop_sx2 = startxref_of(loop);
  loop.replace(loop.find("/Prev 0000000000"), 16, "/Prev " + pad10(loop_sx2));

  std::string no_startxref = good.substr(0, good.rfind("startxref"));
  std::string wrong_offset = good;
  {
    std::string key = "startxref\n" + std::to_string(sx);
    wrong_offset.replace(wrong_offset.rfind(key), key.size(),
                         "startxref\n" + std::to_string(sx - 7));
  }
  std::string real_startxref = good;
  {
    std::string key = "startxref\n" + std::to_string(sx);
    real_startxref.replace(real_startxref.rfind(key), key.size(),
                           "startxref\n" + std::to_string(sx) + ".0");
  }
  std::string truncated = good.substr(0, good.find("xref\n") + 20);
  std::string bad_root = classic_pdf(skeleton(), "/Root 3 0 R");
  std::string older_broken = two;
  older_broken.replace(sx, 4, "xxxx");

  auto n = std::to_string(sx);
  struct Case {
    std::string name, bytes;
    std::vector<std::string> notes;
  } cases[] = {
      {"junk prefix",
       junk + good,
       {"xref at " + n + " unreadable (syntax error at byte " + n +
        ": expected object header); retrying relative to the header"}},
      {"junk prefix, two sections",
       junk + two,
       {"xref at " + std::to_string(sx2) + " unreadable (syntax error at byte " +
            std::to_string(sx2) + ": expected object header); retrying relative to the header",
        "xref at " + n + " unreadable (syntax error at byte " + n +
            ": expected object header); retrying relative to the header"}},
      {"no startxref",
       no_startxref,
       {"cross-reference data unreadable (syntax error at byte " +
            std::to_string(no_startxref.size()) + ": no startxref); rebuilding from object headers",
        "rebuilt cross-reference index from 3 object headers"}},
      {"prev loop",
       loop,
       {"cross-reference chain loops at offset " + std::to_string(loop_sx2) + "; stopped"}},
      {"wrong offset",
       wrong_offset,
       {"cross-reference data unreadable (syntax error at byte " + std::to_string(sx - 7) +
            ": expected object header); rebuilding from object headers",
        "rebuilt cross-reference index from 3 object headers"}},
      {"real startxref",
       real_startxref,
       {"cross-reference data unreadable (syntax error at byte " +
            std::to_string(real_startxref.rfind("startxref")) +
            ": bad startxref value); rebuilding from object headers",
        "rebuilt cross-reference index from 3 object headers"}},
      {"truncated",
       truncated,
       {"cross-reference data unreadable (syntax error at byte " +
            std::to_string(truncated.size()) + ": no startxref); rebuilding from object headers",
        "rebuilt cross-reference index from 3 object headers"}},
      {"root not a catalog",
       bad_root,
       {"cross-reference data does not lead to a valid catalog; rebuilding from object headers",
        "rebuilt cross-reference index from 3 object headers"}},
      {"older section unreadable",
       older_broken,
       {"older cross-reference section at " + n + " is unreadable: syntax error at byte " + n +
            ": expected object header",
        "cross-reference data does not lead to a valid catalog; rebuilding from object headers",
        "rebuilt cross-reference index from 3 object headers"}},
  };
  for (const auto& c : cases) {
    auto d = try_open(c.bytes);
    ASSERT_TRUE(d.has_value()) << c.name << ": " << d.error().message();
    EXPECT_EQ(d->repairs(), c.notes) << c.name;
    // Every damaged file still leads to its catalog and pages.
    auto cat = d->dict(Object(*d->root()));
    ASSERT_TRUE(cat.has_value()) << c.name;
    EXPECT_EQ(cat->name("Type"), "Catalog") << c.name;
    auto pages = d->dict(*cat->get("Pages"));
    ASSERT_TRUE(pages.has_value()) << c.name;
    EXPECT_EQ(pages->integer("Count"), 1) << c.name;
  }
}

TEST(DocumentOpen, JunkPrefixKeepsUnadjustedRevisionOffsets) {
  const std::string good = sound();
  std::string two = append_update(good, {{4, 0, "(new)"}}, startxref_of(good), "/Root 1 0 R");
  auto d = try_open(std::string(300, 'J') + two);
  ASSERT_TRUE(d.has_value());
  ASSERT_EQ(d->revisions().size(), 2u);
  EXPECT_EQ(d->revisions()[0].offset, startxref_of(good));
  EXPECT_EQ(d->revisions()[1].offset, startxref_of(two));
  EXPECT_EQ(d->header_offset, 300u);
  // Objects are found relative to the header.
  EXPECT_EQ(d->get(4)->as_string()->bytes, "new");
  EXPECT_EQ(d->dict(*d->get(3))->name("Type"), "Page");
}

TEST(DocumentOpen, ChainMergesNewestFirst) {
  const std::string good = classic_pdf({{1, 0, "<< /Type /Catalog /Pages 2 0 R >>"},
                                        {2, 0, "<< /Type /Pages /Kids [] /Count 0 >>"},
                                        {5, 0, "(old five)"},
                                        {6, 0, "(old six)"}},
                                       "/Root 1 0 R /Info 6 0 R");
  std::string two = good;
  uint64_t prev = startxref_of(good);
  // The update frees 5, replaces 6 and drops /Info from the trailer.
  size_t at6 = two.size();
  two += "6 0 obj\n(new six)\nendobj\n";
  size_t xref_at = two.size();
  two += "xref\n5 2\n0000000000 00001 f \n" + pad10(at6) + " 00000 n \n";
  two += "trailer\n<< /Size 7 /Root 1 0 R /Prev " + std::to_string(prev) + " >>\nstartxref\n" +
         std::to_string(xref_at) + "\n%%EOF\n";
  auto d = try_open(two);
  ASSERT_TRUE(d.has_value()) << d.error().message();
  EXPECT_TRUE(d->repairs().empty());
  EXPECT_TRUE(d->get(5)->is_null());
  EXPECT_EQ(d->get(6)->as_string()->bytes, "new six");
  EXPECT_FALSE(d->trailer.contains("Info"));
  EXPECT_FALSE(d->trailer.contains("Prev"));
  EXPECT_EQ(d->xref_entry(5), XrefEntry::free(1));
  EXPECT_EQ((std::vector<std::uint32_t>{1, 2, 6}), d->object_numbers());
}

// The index of a chain: each number's entry from the newest section that lists it (a free
// one included), and within one section the first row of a number, whatever the order of its
// subsections.
TEST(DocumentOpen, ChainIndexTakesEachNumbersNewestEntry) {
  const std::string base = classic_pdf({{1, 0, "<< /Type /Catalog /Pages 2 0 R >>"},
                                        {2, 0, "<< /Type /Pages /Kids [] /Count 0 >>"},
                                        {3, 0, "(three)"},
                                        {4, 0, "(four)"}},
                                       "/Root 1 0 R");
  const auto section = [](std::string& out, const std::string& rows, std::uint64_t prev) {
    const std::size_t at = out.size();
    out += "xref\n" + rows + "trailer\n<< /Size 10 /Root 1 0 R /Prev " + std::to_string(prev) +
           " >>\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
    return static_cast<std::uint64_t>(at);
  };
  std::string f = base;
  const std::uint64_t middle = section(
      f, "8 2\n0000000300 00000 n \n0000000400 00000 n \n4 1\n0000000000 00002 f \n",
      startxref_of(base));
  section(f,
          "9 1\n0000000100 00003 n \n3 1\n0000000000 00001 f \n9 1\n0000000200 00000 n \n"
          "4 1\n0000000500 00002 n \n",
          middle);
  auto d = try_open(f);
  ASSERT_TRUE(d.has_value()) << d.error().message();
  auto first = try_open(base);
  ASSERT_TRUE(first.has_value());
  std::vector<XrefIndex::value_type> expected(first->xref().begin(), first->xref().end());
  ASSERT_EQ(expected.size(), 5u);  // 0 to 4
  expected[3].second = XrefEntry::free(1);
  expected[4].second = XrefEntry::in_use(2, 500);
  expected.emplace_back(8, XrefEntry::in_use(0, 300));
  expected.emplace_back(9, XrefEntry::in_use(3, 100));
  EXPECT_EQ(std::vector<XrefIndex::value_type>(d->xref().begin(), d->xref().end()), expected);
  EXPECT_EQ(d->revisions().size(), 3u);

  // Small older updates below a larger newest section: the newer of two updates that list a
  // number still wins over the older one.
  std::string g = base;
  const std::uint64_t u1 = section(
      g, "20 2\n0000001000 00000 n \n0000001100 00000 n \n", startxref_of(base));
  const std::uint64_t u2 =
      section(g, "21 2\n0000000000 00005 f \n0000001200 00000 n \n", u1);
  std::string forty = "100 40\n";
  for (int i = 0; i < 40; ++i) forty += pad10(2000 + i) + " 00000 n \n";
  section(g, forty, u2);
  auto e = try_open(g);
  ASSERT_TRUE(e.has_value()) << e.error().message();
  std::vector<XrefIndex::value_type> chained(first->xref().begin(), first->xref().end());
  chained.emplace_back(20, XrefEntry::in_use(0, 1000));
  chained.emplace_back(21, XrefEntry::free(5));
  chained.emplace_back(22, XrefEntry::in_use(0, 1200));
  for (std::uint32_t i = 0; i < 40; ++i)
    chained.emplace_back(100 + i, XrefEntry::in_use(0, 2000 + i));
  EXPECT_EQ(std::vector<XrefIndex::value_type>(e->xref().begin(), e->xref().end()), chained);
  EXPECT_EQ(e->revisions().size(), 4u);
}

// Many small updates below a large newest table, as a file edited and saved again and again
// may have: every update's numbers reach the index, and a number in the newest table keeps
// the newest entry.
TEST(DocumentOpen, LongChainOfSmallUpdatesBelowALargeTable) {
  const std::string base = sound();
  auto first = try_open(base);
  ASSERT_TRUE(first.has_value());
  std::string f = base;
  std::uint64_t prev = startxref_of(base);
  constexpr std::uint32_t UPDATES = 2000, LARGE = 20000, FROM = 100;
  for (std::uint32_t i = 0; i < UPDATES; ++i) {
    const std::size_t at = f.size();
    // Each update lists a number of its own and one the newest table lists too.
    f += "xref\n" + std::to_string(FROM + LARGE + i) + " 1\n" + pad10(1000 + i) + " 00000 n \n" +
         std::to_string(FROM + i) + " 1\n" + pad10(5000 + i) + " 00000 n \n";
    f += "trailer\n<< /Size 3 /Root 1 0 R /Prev " + std::to_string(prev) + " >>\n";
    prev = at;
  }
  const std::size_t at = f.size();
  f += "xref\n" + std::to_string(FROM) + " " + std::to_string(LARGE) + "\n";
  for (std::uint32_t i = 0; i < LARGE; ++i) f += pad10(9000 + i) + " 00000 n \n";
  f += "trailer\n<< /Size 3 /Root 1 0 R /Prev " + std::to_string(prev) + " >>\nstartxref\n" +
       std::to_string(at) + "\n%%EOF\n";
  auto d = try_open(f);
  ASSERT_TRUE(d.has_value()) << d.error().message();
  std::vector<XrefIndex::value_type> expected(first->xref().begin(), first->xref().end());
  for (std::uint32_t i = 0; i < LARGE; ++i)
    expected.emplace_back(FROM + i, XrefEntry::in_use(0, 9000 + i));
  for (std::uint32_t i = 0; i < UPDATES; ++i)
    expected.emplace_back(FROM + LARGE + i, XrefEntry::in_use(0, 1000 + i));
  EXPECT_EQ(std::vector<XrefIndex::value_type>(d->xref().begin(), d->xref().end()), expected);
  EXPECT_EQ(d->revisions().size(), UPDATES + 2);
}

TEST(DocumentOpen, PrevThatIsNotAnOffsetEndsTheChainQuietly) {
  for (std::string prev : {"-1", "12.5", "/Name"}) {
    std::string f = classic_pdf(skeleton(), "/Root 1 0 R /Prev " + prev);
    auto d = try_open(f);
    ASSERT_TRUE(d.has_value()) << prev;
    EXPECT_TRUE(d->repairs().empty()) << prev;
    EXPECT_EQ(d->revisions().size(), 1u);
  }
}

TEST(DocumentOpen, NextNumberFromIndexAndSize) {
  auto objs = skeleton();
  objs.push_back({12, 0, "null"});
  std::string base = classic_pdf(objs, "/Root 1 0 R");
  // classic_pdf writes /Size 13; rewrite it.
  for (auto [size, expected] :
       std::vector<std::pair<std::string, uint32_t>>{{"40", 40}, {"5", 13}, {"0", 13}}) {
    std::string f = base;
    f.replace(f.find("/Size 13"), 8,
              "/Size " + size + std::string(2 - std::min<size_t>(2, size.size()), ' '));
    auto d = try_open(f);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->next_number, expected) << size;
  }
}

TEST(DocumentOpen, RevisionEnds) {
  std::string first = sound();
  first.back() = '\r';
  first += "\n";  // %%EOF CR LF
  std::string two = append_update(first, {{4, 0, "(x)"}}, startxref_of(first), "/Root 1 0 R");
  two.pop_back();  // the second ends in %%EOF at the very end
  auto d = try_open(two);
  ASSERT_TRUE(d.has_value());
  auto ends = d->revision_ends();
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_EQ(ends[0], first.size());
  EXPECT_EQ(ends[1], two.size());

  // The first revision's prefix opens as that revision.
  auto earlier = try_open(two.substr(0, ends[0]));
  ASSERT_TRUE(earlier.has_value());
  EXPECT_TRUE(earlier->repairs().empty());
  EXPECT_TRUE(earlier->get(4)->is_null());
  EXPECT_EQ(earlier->revisions().size(), 1u);
}

TEST(DocumentOpen, RebuildKeepsLaterHeaderAndFindsCatalogWithoutTrailer) {
  std::string f =
      "%PDF-1.5\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n"
      "4 0 obj\n(first)\nendobj\n4 0 obj\n(second)\nendobj\n";
  auto d = try_open(f);
  ASSERT_TRUE(d.has_value()) << d.error().message();
  EXPECT_EQ(d->get(4)->as_string()->bytes, "second");
  EXPECT_EQ(d->trailer.reference("Root"), (folium_cos::object::ObjRef{1, 0}));
  EXPECT_EQ(d->trailer.size(), 1u);
  EXPECT_TRUE(d->revisions().empty());
  ASSERT_EQ(d->repairs().size(), 2u);
  EXPECT_EQ(d->repairs()[1], "rebuilt cross-reference index from 3 object headers");
}

TEST(DocumentOpen, HybridFile) {
  // Object 7 lives in object stream 8; the table knows 7 as free (or in use).
  std::string members = "7 0 (seven from stream)";
  std::string objstm = stream_body("/Type /ObjStm /N 1 /First 4", members);
  for (bool table_in_use : {false, true}) {
    std::string out = "%PDF-1.5\n";
    auto offs = put_objects(out, {{1, 0, "<< /Type /Catalog /Pages 2 0 R >>"},
                                  {2, 0, "<< /Type /Pages /Kids [] /Count 0 >>"},
                                  {8, 0, objstm},
                                  {7, 0, "(seven in use)"}});
    // The cross-reference stream: rows for 7 (type 2 in 8, index 0), W [1 2 1].
    std::string rows = std::string("\x02\x00\x08\x00", 4);
    size_t xs_at = out.size();
    out += "10 0 obj\n" + stream_body("/Type /XRef /W [1 2 1] /Index [7 1] /Size 11", rows) +
           "\nendobj\n";
    size_t xref_at = out.size();
    out += "xref\n0 3\n0000000000 65535 f \n" + pad10(offs[1].first) + " 00000 n \n" +
           pad10(offs[2].first) + " 00000 n \n";
    out += "7 2\n";
    out +=
        table_in_use ? pad10(offs[7].first) + " 00000 n \n" : std::string("0000000000 00000 f \n");
    out += pad10(offs[8].first) + " 00000 n \n";
    out += "trailer\n<< /Size 11 /Root 1 0 R /XRefStm " + std::to_string(xs_at) +
           " >>\nstartxref\n" + std::to_string(xref_at) + "\n%%EOF\n";
    auto d = try_open(out);
    ASSERT_TRUE(d.has_value()) << d.error().message();
    EXPECT_TRUE(d->repairs().empty()) << d->repairs()[0];
    ASSERT_TRUE(d->try_get(7).has_value()) << d->try_get(7).error().message();
    ASSERT_NE(d->get(7)->as_string(), nullptr);
    EXPECT_EQ(d->get(7)->as_string()->bytes, table_in_use ? "seven in use" : "seven from stream");
    EXPECT_EQ(d->revisions().size(), 1u);
    EXPECT_FALSE(d->trailer.contains("XRefStm"));
  }
}

TEST(DocumentOpen, UnreadableHybridStreamIsNoted) {
  std::string f = classic_pdf(skeleton(), "/Root 1 0 R /XRefStm 5");
  auto d = try_open(f);
  ASSERT_TRUE(d.has_value());
  ASSERT_EQ(d->repairs().size(), 1u);
  EXPECT_EQ(d->repairs()[0].rfind("hybrid /XRefStm at 5 unreadable: syntax error at byte 5: ", 0),
            0u)
      << d->repairs()[0];
}

TEST(DocumentOpen, StreamLimitMakesAReadOnlyCopyThatStillReads) {
  std::string big(5000, 'b');
  auto objs = skeleton();
  objs.push_back({4, 0, stream_body("", big)});
  std::string f = classic_pdf(objs, "/Root 1 0 R");
  auto limited = Document::open_with_stream_limit(folium_testing::buffer_of(f), std::nullopt, 1000);
  ASSERT_TRUE(limited.has_value());
  EXPECT_EQ(limited->decode_limit, 1000u);
  auto s = limited->get(4)->as_stream();
  ASSERT_NE(s, nullptr);
  auto decoded = s->decoded_within(limited->decode_limit);
  ASSERT_FALSE(decoded.has_value());
  EXPECT_EQ(decoded.error().message(),
            "stream data could not be decoded: decoded output exceeds the limit of 1000 bytes");
  auto capped = Document::open_with_stream_limit(folium_testing::buffer_of(f), std::nullopt, 1ull << 40);
  ASSERT_TRUE(capped.has_value());
  EXPECT_EQ(capped->decode_limit, folium_cos::document::FULL_DECODE_LIMIT);
}

}  // namespace

// Catalogs that are not where an intact file keeps them: written straight into the trailer,
// found only by the rebuild, or missing over a page tree that is there. Each file opens with
// a note, its catalog becomes an object, and what the writers make of it is judged by qpdf
// and mutool.
namespace {

using writer_judge::as_text;
using writer_judge::mutool_draws;
using writer_judge::mutool_pages;
using writer_judge::plain_options;
using writer_judge::qpdf_check;
using writer_judge::qpdf_pages;

const std::string CATALOG_PAGE_TEXT = "BT /F1 24 Tf 72 700 Td (Catalog) Tj ET";

// A page tree (1), its page (2), the page's content (3) and font (4); no catalog.
std::vector<Obj> catalogless_tree() {
  return {{1, 0, "<< /Type /Pages /Kids [2 0 R] /Count 1 >>"},
          {2, 0,
           "<< /Type /Page /Parent 1 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 "
           "R >> >> /Contents 3 0 R >>"},
          {3, 0, stream_body("", CATALOG_PAGE_TEXT)},
          {4, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}};
}

// The objects alone, as a damaged file without table or startxref holds them, then `tail`.
std::string without_table_or_startxref(const std::vector<Obj>& objs, const std::string& tail) {
  std::string out = "%PDF-1.7\n";
  put_objects(out, objs);
  return out + tail;
}

const std::string DIRECT_ROOT_TRAILER = "/Root << /Type /Catalog /Pages 1 0 R >>";

TEST(CatalogRepair, DirectAndMissingCatalogsOpenOverTheirPageTree) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("mutool");
  struct Case {
    const char* name;
    std::string pdf;
    std::string note;
    bool peers_open;  // qpdf and mutool both show the page
  };
  const std::vector<Case> cases = {
      {"direct /Root in an intact file", classic_pdf(catalogless_tree(), DIRECT_ROOT_TRAILER),
       "the trailer's /Root is a direct dictionary; it is kept as object 5", true},
      {"direct /Root found by the rebuild",
       without_table_or_startxref(catalogless_tree(),
                                  "trailer\n<< /Size 5 " + DIRECT_ROOT_TRAILER + " >>\n%%EOF\n"),
       "the trailer's /Root is a direct dictionary; it is kept as object 5", true},
      // Neither qpdf 11 nor MuPDF 1.21 opens this one; the page is there all the same.
      {"no catalog over a page tree", without_table_or_startxref(catalogless_tree(), ""),
       "no document catalog found; object 5 is a new one over the page tree in object 1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.peers_open) {
      EXPECT_EQ(qpdf_pages(c.pdf), 1);
      EXPECT_EQ(mutool_pages(c.pdf), 1);
    }
    auto doc = Document::open(folium_testing::buffer_of(c.pdf));
    ASSERT_TRUE(doc) << doc.error().message();
    const auto& notes = doc->repairs();
    EXPECT_NE(std::find(notes.begin(), notes.end(), c.note), notes.end())
        << testing::PrintToString(notes);
    const auto root = doc->root();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->num, 5u);
    auto catalog = doc->dict(Object(*root));
    ASSERT_TRUE(catalog);
    EXPECT_EQ(catalog->reference("Pages"), (folium_cos::object::ObjRef{1, 0}));
    EXPECT_TRUE(doc->is_edited(5));

    // Both writers keep the catalog as an object: qpdf checks them clean and both peers see
    // and draw the page, also where they could not read the file itself.
    auto incremental = folium_cos::writer::write_incremental(*doc, plain_options());
    auto full = folium_cos::writer::write_full(*doc, plain_options());
    ASSERT_TRUE(incremental) << incremental.error().message();
    ASSERT_TRUE(full) << full.error().message();
    for (const std::string& saved : {as_text(*incremental), as_text(*full)}) {
      auto check = qpdf_check(saved);
      EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
      EXPECT_EQ(check.err, "");
      EXPECT_EQ(qpdf_pages(saved), 1);
      EXPECT_EQ(mutool_pages(saved), 1);
      EXPECT_TRUE(mutool_draws(saved));
      auto again = Document::open(folium_testing::buffer_of(saved));
      ASSERT_TRUE(again) << again.error().message();
      EXPECT_TRUE(again->repairs().empty()) << testing::PrintToString(again->repairs());
    }
  }
}

// A dictionary as /Root that is no catalog is the damage a rebuild looks past, and a
// /Pages node that has a parent is no tree of its own: neither becomes the catalog.
TEST(CatalogRepair, OnlyCatalogsAndTreeRootsAreTaken) {
  const std::string not_catalog = classic_pdf(catalogless_tree(), "/Root << /Type /Outlines >>");
  auto doc = Document::open(folium_testing::buffer_of(not_catalog));
  ASSERT_TRUE(doc) << doc.error().message();
  EXPECT_EQ(doc->root()->num, 5u);  // made over the page tree by the rebuild
  EXPECT_EQ(doc->repairs().back(),
            "no document catalog found; object 5 is a new one over the page tree in object 1");

  std::vector<Obj> inner = catalogless_tree();
  inner[0].body = "<< /Type /Pages /Parent 9 0 R /Kids [2 0 R] /Count 1 >>";
  auto none = Document::open(folium_testing::buffer_of(without_table_or_startxref(inner, "")));
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(), "syntax error at byte 0: no document catalog found");
}

}  // namespace
