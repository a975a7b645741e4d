// Incremental updates: the original bytes stay, edits follow with a section of the
// newest section's kind, judged by qpdf and by reopening.

#include <gtest/gtest.h>

#include <map>

#include <folium/crypt/encryption_setup.hpp>

#include "document_fixtures.hpp"
#include "folium/cos/parser.hpp"
#include "folium/cos/writer.hpp"
#include "resident_memory.hpp"
#include "writer_judge.hpp"

namespace {

using namespace folium_cos;
using namespace folium_cos::writer;
using namespace writer_judge;
using document::Document;
using namespace object;

std::string table_pdf() {
  return doc_fixtures::classic_pdf(doc_fixtures::skeleton(), "/Root 1 0 R /ID [<AA> <BB>]");
}

// The same objects as qpdf writes them with `option`.
std::string qpdf_written(const char* option) {
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "a.pdf", table_pdf());
  auto r = folium_testing::run_tool(
      {"qpdf", option, (dir / "a.pdf").string(), (dir / "b.pdf").string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return folium_testing::read_file(dir / "b.pdf");
}

// The same objects saved by qpdf with a cross-reference stream.
std::string stream_pdf() { return qpdf_written("--object-streams=generate"); }

// The same objects linearized by qpdf.
std::string linearized_pdf() { return qpdf_written("--linearize"); }

// The first page's reference (qpdf may renumber what it writes).
ObjRef first_page(const Document& doc) {
  auto pages = doc.get(doc.root()->num)->as_dict()->reference("Pages");
  return *doc.get(pages->num)->as_dict()->get("Kids")->as_array()->at(0).as_ref();
}

// Changes the page's MediaBox and adds a new object that the catalog points to.
void small_edit(Document& doc) {
  ObjRef page = first_page(doc);
  ObjRef root = *doc.root();
  ASSERT_TRUE(doc.update_dict(page.num, page.gen, [](Dict& d) {
    d.set("MediaBox", object::Array{Object(0), Object(0), Object(300), Object(400)});
  }));
  Dict extra;
  extra.set("Note", PdfString{"hello", false});
  ObjRef added = doc.add(std::move(extra));
  ASSERT_TRUE(doc.update_dict(root.num, root.gen, [&](Dict& d) { d.set("FLNote", added); }));
}

void check_reopened(const std::string& out) {
  Document again = open_text(out);
  const Dict* page = again.get(first_page(again).num)->as_dict();
  ASSERT_TRUE(page);
  EXPECT_EQ(*page->get("MediaBox"),
            Object(object::Array{Object(0), Object(0), Object(300), Object(400)}));
  auto note = again.get(again.root()->num)->as_dict()->reference("FLNote");
  ASSERT_TRUE(note);
  EXPECT_EQ(*again.get(note->num)->as_dict()->get("Note"), Object(PdfString{"hello", false}));
}

TEST(Incremental, BothKindsKeepTheOriginalAndPassQpdf) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  for (bool stream_kind : {false, true}) {
    SCOPED_TRACE(stream_kind ? "xref stream" : "classic table");
    const std::string original = stream_kind ? stream_pdf() : table_pdf();
    Document doc = open_text(original);
    ASSERT_EQ(doc.revisions().back().is_stream, stream_kind);
    small_edit(doc);
    WriteOptions opts;
    opts.mod_date = pdf_date(1700000000);
    auto out = write_incremental(doc, opts);
    ASSERT_TRUE(out) << out.error().message();
    const std::string s = as_text(*out);
    ASSERT_GT(s.size(), original.size());
    EXPECT_EQ(s.substr(0, original.size()), original);
    const std::string update = s.substr(original.size());
    EXPECT_EQ(update.find("/Type /XRef") != std::string::npos, stream_kind);
    EXPECT_NE(update.find("/Prev " + std::to_string(doc_fixtures::startxref_of(original))),
              std::string::npos);
    auto check = qpdf_check(s);
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    check_reopened(s);
    Document again = open_text(s);
    EXPECT_EQ(again.revisions().size(), doc.revisions().size() + 1);
    auto info = again.trailer.reference("Info");
    ASSERT_TRUE(info);
    EXPECT_EQ(*again.get(info->num)->as_dict()->get("ModDate"),
              Object(PdfString{"D:20231114221320Z", false}));
    // The caller's document is not changed by saving, so saving again gives the same
    // bytes and the same /ID.
    EXPECT_FALSE(doc.trailer.contains("Info"));
    EXPECT_EQ(*write_incremental(doc, opts), *out);
  }
}

TEST(Incremental, NoEditsTableKindIsJustASection) {
  const std::string original = table_pdf();
  Document doc = open_text(original);
  auto out = write_incremental(doc, plain_options());
  ASSERT_TRUE(out);
  const std::string prev = std::to_string(doc_fixtures::startxref_of(original));
  EXPECT_EQ(as_text(*out),
            original + "xref\n0 0\ntrailer\n<</Size 4/Root 1 0 R/ID [<AA> <BB>]/Prev " + prev +
                ">>\nstartxref\n" + std::to_string(original.size()) + "\n%%EOF\n");
}

TEST(Incremental, NoEditsStreamKindHasOnlyItsOwnRow) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  const std::string original = stream_pdf();
  Document doc = open_text(original);
  auto out = write_incremental(doc, plain_options());
  ASSERT_TRUE(out);
  const std::string update = as_text(*out).substr(original.size());
  std::string num = std::to_string(doc.next_number);
  EXPECT_EQ(update.rfind(num + " 0 obj\n", 0), 0u) << update;
  EXPECT_NE(update.find("/Index [" + num + " 1]"), std::string::npos) << update;
}

TEST(Incremental, MissingFinalLineEndGetsOneCountedLf) {
  std::string original = table_pdf();
  original.pop_back();  // ends with "%%EOF"
  Document doc = open_text(original);
  small_edit(doc);
  auto out = write_incremental(doc, plain_options());
  ASSERT_TRUE(out);
  const std::string s = as_text(*out);
  EXPECT_EQ(s.substr(0, original.size()), original);
  EXPECT_EQ(s[original.size()], '\n');
  EXPECT_EQ(s.substr(original.size() + 1, 8), "1 0 obj\n");
  // The first entry of the new table points at the byte after the separator.
  EXPECT_NE(s.find(doc_fixtures::pad10(original.size() + 1) + " 00000 n \n"), std::string::npos);
  check_reopened(s);
}

TEST(Incremental, FreedObjectInBothKinds) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  for (bool stream_kind : {false, true}) {
    const std::string original = stream_kind ? stream_pdf() : table_pdf();
    Document doc = open_text(original);
    const std::uint32_t page = first_page(doc).num;
    doc.free(page, 0);
    auto out = write_incremental(doc, plain_options());
    ASSERT_TRUE(out);
    const std::string s = as_text(*out);
    if (!stream_kind) {
      EXPECT_NE(s.find("xref\n" + std::to_string(page) + " 1\n0000000000 00001 f \n"),
                std::string::npos);
    }
    document::XrefMap entries;
    auto section = Document::read_section(*out, document::FULL_DECODE_LIMIT,
                                          doc_fixtures::startxref_of(s), entries);
    ASSERT_TRUE(section) << section.error().message();
    EXPECT_EQ(section->second, stream_kind);
    EXPECT_EQ(entries.at(page), document::XrefEntry::free(1));
    Document again = open_text(s);
    EXPECT_TRUE(again.get(page)->is_null());
  }
}

TEST(Incremental, SizeIsTheLargerOfTrailerAndNextNumber) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  for (bool stream_kind : {false, true}) {
    Document doc = open_text(stream_kind ? stream_pdf() : table_pdf());
    doc.trailer.set("Size", 50.0);
    ASSERT_LT(doc.next_number, 50u);
    auto out = write_incremental(doc, plain_options());
    ASSERT_TRUE(out);
    const std::string s = as_text(*out);
    if (stream_kind) {
      EXPECT_NE(s.find("\n50 0 obj\n"), std::string::npos);
      EXPECT_NE(s.find("/Size 51"), std::string::npos);
    } else {
      EXPECT_NE(s.find("trailer\n<</Size 50/"), std::string::npos);
    }
  }
}

TEST(Incremental, InfoReferenceIsRewrittenUnderItsNumber) {
  std::vector<doc_fixtures::Obj> objs = doc_fixtures::skeleton();
  objs.push_back({4, 2, "<< /Title (Kept) /ModDate (old) >>"});
  const std::string original = doc_fixtures::classic_pdf(objs, "/Root 1 0 R /Info 4 2 R");
  Document doc = open_text(original);
  WriteOptions opts;
  opts.mod_date = "D:20000229000000Z";
  auto out = write_incremental(doc, opts);
  ASSERT_TRUE(out);
  const std::string update = as_text(*out).substr(original.size());
  EXPECT_EQ(update.rfind("4 2 obj\n<</Title (Kept)/ModDate (D:20000229000000Z)>>\nendobj\n", 0), 0u)
      << update;
}

TEST(Incremental, ReadOnlyAndFullRewriteHandOver) {
  const std::string original = table_pdf();
  auto limited = Document::open_with_stream_limit(buffer_of(original), std::nullopt, 1 << 20);
  ASSERT_TRUE(limited);
  for (auto r :
       {write_incremental(*limited, plain_options()), write_full(*limited, plain_options())}) {
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), CosError::Kind::ReadOnly);
    EXPECT_EQ(r.error().message(),
              "this document was opened read-only with a decode limit and cannot be saved");
  }

  Document empty = Document::new_empty();
  EXPECT_EQ(write_incremental(empty, plain_options()), write_full(empty, plain_options()));

  Document redacted = open_text(original);
  redacted.needs_full_rewrite = true;
  auto full = write_incremental(redacted, plain_options());
  ASSERT_TRUE(full);
  EXPECT_EQ(*full, *write_full(redacted, plain_options()));
  EXPECT_NE(as_text(*full).substr(0, original.size()), original);
}

TEST(Incremental, AesFileGetsChangedStringsEncrypted) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "a.pdf", table_pdf());
  auto enc = folium_testing::run_tool({"qpdf", "--encrypt", "u", "o", "256", "--",
                                       (dir / "a.pdf").string(), (dir / "b.pdf").string()});
  ASSERT_EQ(enc.exit_code, 0) << enc.err;
  const std::string original = folium_testing::read_file(dir / "b.pdf");
  Document doc = open_text(original, "u");
  ASSERT_TRUE(doc.security);
  Dict marked;
  marked.set("FLSecret", PdfString{"Changed text", false});
  ObjRef r = doc.add(std::move(marked));
  ASSERT_TRUE(doc.update_dict(doc.root()->num, 0, [&](Dict& d) { d.set("FLMark", r); }));
  auto out = write_incremental(doc, plain_options());
  ASSERT_TRUE(out);
  const std::string s = as_text(*out);
  EXPECT_EQ(s.substr(0, original.size()), original);
  EXPECT_EQ(s.find("Changed text"), std::string::npos);  // never in the clear on disk
  auto check = qpdf_check(s, "u");
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  auto shown = qpdf({"--password=u", "--show-object=" + std::to_string(r.num)}, s);
  EXPECT_EQ(shown.exit_code, 0) << shown.err;
  EXPECT_NE(shown.out.find("(Changed text)"), std::string::npos) << shown.out;
  Document again = open_text(s, "u");
  EXPECT_EQ(again.get(r.num)->as_dict()->get("FLSecret")->as_string()->bytes, "Changed text");
}

}  // namespace

namespace {

// A changed /Encrypt dictionary is written in the clear, or no reader could get a key.
TEST(Incremental, ChangedEncryptDictionaryStaysUnencrypted) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "a.pdf", table_pdf());
  auto enc = folium_testing::run_tool({"qpdf", "--encrypt", "u", "o", "128", "--use-aes=y", "--",
                                       (dir / "a.pdf").string(), (dir / "b.pdf").string()});
  ASSERT_EQ(enc.exit_code, 0) << enc.err;
  const std::string original = folium_testing::read_file(dir / "b.pdf");
  Document doc = open_text(original, "o");
  ASSERT_TRUE(doc.encrypt_num);
  const std::uint32_t n = *doc.encrypt_num;
  const std::string o_bytes = doc.get(n)->as_dict()->get("O")->as_string()->bytes;
  ASSERT_TRUE(doc.update_dict(n, doc.generation(n), [](Dict& d) { d.set("FLTouched", true); }));
  auto out = write_incremental(doc, plain_options());
  ASSERT_TRUE(out);
  const std::string s = as_text(*out);
  Document again = open_text(s, "u");
  EXPECT_EQ(again.get(n)->as_dict()->get("O")->as_string()->bytes, o_bytes);
  EXPECT_EQ(again.get(n)->as_dict()->get("FLTouched")->as_bool(), true);
  for (const char* pw : {"u", "o"}) {
    auto check = qpdf_check(s, pw);
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  }
}

}  // namespace

namespace {

// Bytes before the header (a mail or web server's wrapping): the file's tables may count
// from the header, as qpdf reads them, or from the first byte. The update keeps the frame
// the file uses, so that its /Prev and its own offsets agree.
TEST(Incremental, BytesBeforeTheHeaderKeepTheFilesOffsetFrame) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  const std::string junk = "Content-Type: application/pdf\r\n\r\n";
  struct Case {
    const char* name;
    std::string original;
    std::uint64_t origin;
  };
  const std::vector<Case> cases = {
      {"table counting from the header", junk + table_pdf(), junk.size()},
      {"stream counting from the header", junk + stream_pdf(), junk.size()},
      // The first-page table follows the padded linearization dictionary, so it is found at
      // its offset from either frame; only the main table shows the frame.
      {"linearized, counting from the header", junk + linearized_pdf(), junk.size()},
      {"table counting from the first byte",
       doc_fixtures::classic_pdf(doc_fixtures::skeleton(), "/Root 1 0 R /ID [<AA> <BB>]",
                                 junk + "%PDF-1.7\n"),
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc = open_text(c.original);
    ASSERT_FALSE(doc.revisions().empty());
    EXPECT_EQ(doc.offset_origin, c.origin);
    small_edit(doc);
    auto out = write_incremental(doc, plain_options());
    ASSERT_TRUE(out) << out.error().message();
    const std::string s = as_text(*out);
    EXPECT_EQ(s.substr(0, c.original.size()), c.original);
    if (c.origin != 0) {
      // qpdf reads offsets from the header in such files; without a warning it did not have
      // to rebuild the table.
      auto check = qpdf_check(s);
      EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
      EXPECT_EQ(check.err, "");
      EXPECT_NE(check.out.find("No syntax or stream encoding errors"), std::string::npos)
          << check.out;
    }
    // The new section is where startxref says, counted in the file's frame.
    document::XrefMap entries;
    auto section = Document::read_section(*out, document::FULL_DECODE_LIMIT,
                                          doc_fixtures::startxref_of(s) + c.origin, entries);
    ASSERT_TRUE(section) << section.error().message();
    for (const auto& [num, entry] : entries) {
      if (entry.kind != document::XrefEntry::Kind::InUse) continue;
      EXPECT_EQ(s.substr(entry.offset + c.origin, std::to_string(num).size() + 1),
                std::to_string(num) + " ")
          << "object " << num;
    }
    check_reopened(s);
    Document again = open_text(s);
    EXPECT_EQ(again.revisions().size(), doc.revisions().size() + 1);
    EXPECT_EQ(again.offset_origin, c.origin);
  }
}

}  // namespace

// An update for this program's own drawing lists the unchanged numbers in short gaps too,
// with the entries the file gives them, so that its section is one subsection instead of
// one a changed object; a saved update lists only what changed. Both read the same.
TEST(Incremental, JoinedSubsectionsListTheFilesOwnEntriesInShortGaps) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  // Forty small objects after the skeleton; every fourth one is changed, and one far past
  // the rest, beyond the longest gap that is joined.
  std::vector<doc_fixtures::Obj> objs = doc_fixtures::skeleton();
  for (std::uint32_t n = 4; n < 44; ++n) objs.push_back({n, 0, "<< /N " + std::to_string(n) + " >>"});
  for (std::uint32_t n = 44; n < 200; ++n) objs.push_back({n, 0, "<< /M " + std::to_string(n) + " >>"});
  const std::string junk = "Content-Type: application/pdf\r\n\r\n";
  // The catalog lists them all, so that qpdf keeps them when it writes object streams.
  std::string all;
  for (std::uint32_t n = 4; n < 200; ++n) all += std::to_string(n) + " 0 R ";
  objs[0].body = "<< /Type /Catalog /Pages 2 0 R /All [" + all + "] >>";
  const std::string table = doc_fixtures::classic_pdf(objs, "/Root 1 0 R /ID [<AA> <BB>]");
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "a.pdf", table);
  auto generated = folium_testing::run_tool(
      {"qpdf", "--object-streams=generate", (dir / "a.pdf").string(), (dir / "b.pdf").string()});
  ASSERT_EQ(generated.exit_code, 0) << generated.err;
  struct Case {
    const char* name;
    std::string original;
  };
  const std::vector<Case> cases = {
      {"classic table", table},
      {"object streams", folium_testing::read_file(dir / "b.pdf")},
      {"table counting from the header", junk + table},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Document base = open_text(c.original);
    std::vector<std::uint32_t> changed;
    for (std::uint32_t n = 4; n < 44; n += 4) changed.push_back(n);
    changed.push_back(190);
    for (bool joined : {false, true}) {
      SCOPED_TRACE(joined ? "joined" : "as saved");
      Document doc = base.clone();
      for (std::uint32_t n : changed)
        ASSERT_TRUE(doc.update_dict(n, 0, [](Dict& d) { d.set("Changed", true); }));
      WriteOptions opts = plain_options();
      opts.joined_subsections = joined;
      auto out = write_incremental(doc, opts);
      ASSERT_TRUE(out) << out.error().message();
      const std::string s = as_text(*out);
      auto check = qpdf_check(s);
      EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
      EXPECT_EQ(check.err, "");
      // What the new section lists, read on its own.
      document::XrefMap entries;
      ASSERT_TRUE(Document::read_section(*out, document::FULL_DECODE_LIMIT,
                                         doc_fixtures::startxref_of(s) + base.offset_origin,
                                         entries));
      for (std::uint32_t n = 4; n < 44; ++n)
        EXPECT_EQ(entries.contains(n), joined ? n <= 40 : n % 4 == 0) << n;
      // The far one stands alone either way.
      EXPECT_TRUE(entries.contains(190));
      EXPECT_FALSE(entries.contains(100));
      // Every object reads as it did, changed or not, by this reader and by qpdf.
      Document again = open_text(s);
      for (std::uint32_t n = 1; n < 200; ++n) {
        SCOPED_TRACE(n);
        auto before = base.get(n);
        auto after = again.get(n);
        ASSERT_TRUE(before && after);
        const bool edited = std::ranges::find(changed, n) != changed.end();
        if (edited)
          EXPECT_TRUE(again.dict(*after)->contains("Changed"));
        else
          EXPECT_EQ(*after, *before);
      }
      folium_testing::write_file(dir / "c.pdf", s);
      auto shown = folium_testing::run_tool({"qpdf", "--show-object=9", (dir / "c.pdf").string()});
      EXPECT_EQ(shown.exit_code, 0) << shown.err;
      folium_testing::write_file(dir / "o.pdf", c.original);
      EXPECT_EQ(shown.out, folium_testing::run_tool({"qpdf", "--show-object=9",
                                                      (dir / "o.pdf").string()}).out);
    }
  }
}

namespace {

// A file that refers to object numbers it does not hold, in several places.
struct DanglingCase {
  const char* where;
  std::vector<doc_fixtures::Obj> objs;
  std::vector<doc_fixtures::Obj> members;  // kept in an object stream
  std::string trailer;
  std::uint32_t highest_referenced;
};

std::vector<DanglingCase> dangling_cases() {
  const doc_fixtures::Obj catalog{1, 0, "<< /Type /Catalog /Pages 2 0 R >>"};
  const doc_fixtures::Obj pages{2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"};
  return {
      {"page resources",
       {catalog, pages,
        {3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
               "/Resources << /XObject << /X1 6 0 R /X2 10 0 R >> >> >>"}},
       {},
       "/Root 1 0 R",
       10},
      {"catalog",
       {{1, 0, "<< /Type /Catalog /Pages 2 0 R /Extra [5 0 R 9 0 R] >>"}, pages,
        {3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"}},
       {},
       "/Root 1 0 R",
       9},
      {"annotation",
       {catalog, pages,
        {3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>"},
        {4, 0, "<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /AP << /N 7 0 R >> >>"}},
       {},
       "/Root 1 0 R",
       7},
      {"trailer",
       {catalog, pages, {3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"}},
       {},
       "/Root 1 0 R /Info 8 0 R",
       8},
  };
}

TEST(Incremental, NewObjectsAreNumberedAboveEveryReferencedNumber) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  for (const auto& c : dangling_cases()) {
    SCOPED_TRACE(c.where);
    const std::string original = doc_fixtures::classic_pdf(c.objs, c.trailer);
    Document doc = open_text(original);
    Dict note;
    note.set("Note", PdfString{"new", false});
    const ObjRef first = doc.add(Dict(note));
    const ObjRef second = doc.add(std::move(note));
    EXPECT_GT(first.num, c.highest_referenced);
    EXPECT_GT(second.num, first.num);
    ObjRef root = *doc.root();
    ASSERT_TRUE(doc.update_dict(root.num, root.gen, [&](Dict& d) { d.set("FLNew", first); }));
    auto out = write_incremental(doc, plain_options());
    ASSERT_TRUE(out);
    folium_testing::TempDir dir;
    folium_testing::write_file(dir / "out.pdf", as_text(*out));
    // Every number the file referred to before still names nothing.
    for (std::uint32_t n = c.objs.size() + 1; n <= c.highest_referenced; ++n) {
      bool held = false;
      for (const auto& o : c.objs) held = held || o.num == n;
      if (held) continue;
      auto shown = folium_testing::run_tool(
          {"qpdf", "--show-object=" + std::to_string(n), (dir / "out.pdf").string()});
      EXPECT_EQ(shown.out.find("<<"), std::string::npos) << n << ": " << shown.out;
    }
  }
}

// Where a reference stands decides how the first new object's number is found: in a
// stream's dictionary (its data is never read for references), deep inside an object
// stream member, or in an object the index points to wrongly (read where a load finds it).
// The number is the one just above the highest reference, no higher.
TEST(Incremental, TheFirstNewNumberIsJustAboveTheHighestReferenceWhereverItStands) {
  const doc_fixtures::Obj catalog{1, 0, "<< /Type /Catalog /Pages 2 0 R >>"};
  const doc_fixtures::Obj pages{2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"};
  const doc_fixtures::Obj page{3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"};
  std::string wrong_offset =
      doc_fixtures::classic_pdf({catalog, pages, page, {4, 0, "<< /Thumb 30 0 R >>"}}, "/Root 1 0 R");
  wrong_offset.insert(wrong_offset.find("4 0 obj"), "xxxxx\n");
  const struct {
    const char* where;
    std::string file;
    std::uint32_t first;
  } cases[] = {
      {"a stream's dictionary",
       doc_fixtures::classic_pdf(
           {catalog, pages, page,
            {4, 0, doc_fixtures::stream_body("/FLRef 15 0 R", "40 0 R 41 0 obj << /X 90 0 R >>")}},
           "/Root 1 0 R"),
       16},
      {"deep inside an object stream member",
       doc_fixtures::stream_form_pdf(
           {catalog},
           {pages, page, {4, 0, "<< /A [[[ << /B [1 0 R 21 0 R (22 0 R)] >> ]] 3 0 R] >>"}}, 2,
           "/Root 1 0 R"),
       22},
      {"an object the index points to wrongly", wrong_offset, 31},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    Document doc = open_text(c.file);
    EXPECT_EQ(doc.add(Dict{}).num, c.first);
  }
}

// A file held in memory files has its objects read through windows of copied bytes: the
// first new number is the one the same file on the heap gives, wherever the highest reference
// stands (early, late, past the end of a window, in an object larger than a window's reach,
// in one written in a syntax the plain reading leaves to the general one, in a string that
// only looks like one), and the file's pages do not become resident for it.
TEST(Incremental, AFileInMemoryFilesIsNumberedAboveItsReferencesWithoutBeingMadeResident) {
  const doc_fixtures::Obj catalog{1, 0, "<< /Type /Catalog /Pages 2 0 R >>"};
  const doc_fixtures::Obj pages{2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"};
  const doc_fixtures::Obj page{3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"};
  constexpr std::uint32_t OBJECTS = 6000;
  // Each object's stream data differs in length, so that the objects fall at every place of
  // the windows; the data holds references that are none (a stream's data is never read).
  const auto file = [&](std::uint32_t at, const std::string& holder) {
    std::vector<doc_fixtures::Obj> objs{catalog, pages, page};
    for (std::uint32_t n = 4; n < 4 + OBJECTS; ++n) {
      const std::string data(static_cast<std::size_t>(100 + (n * 37) % 900), 'x');
      const std::string dict = n == at ? holder : "/Own " + std::to_string(n) + " 0 R";
      objs.push_back({n, 0, doc_fixtures::stream_body(dict, data + " 99999999 0 R")});
    }
    return doc_fixtures::classic_pdf(objs, "/Root 1 0 R");
  };
  const std::string padding(2000, ' ');
  const struct {
    const char* where;
    std::uint32_t at;
    std::string holder;
    std::uint32_t first;
  } cases[] = {
      {"early", 5, "/A 70000 0 R", 70001},
      {"late", 4 + OBJECTS - 1, "/A [1 0 R << /B 80000 0 R >>]", 80001},
      {"in the middle", 3001, "/A 75000 0 R", 75001},
      {"beyond a window's reach", 2500, "/A" + padding + "76000 0 R", 76001},
      {"after a real number", 4000, "/A [1.5 -2 .5] /B 77000 0 R", 77001},
      {"in a syntax left to the general reading", 4500, "/A +78000 0 R", 78001},
      {"only in a string", 5000, "/A (79000 0 R)", 4 + OBJECTS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    const std::string text = file(c.at, c.holder);
    auto on_heap = Document::open_with_password(buffer_of(text), std::nullopt);
    ASSERT_TRUE(on_heap.has_value());
    ASSERT_FALSE(on_heap->source()->mapped());
    const bytes::Buffer shared = bytes::shareable(buffer_of(text));
    ASSERT_TRUE(shared->mapped());
    auto mapped = Document::open_with_password(shared, std::nullopt);
    ASSERT_TRUE(mapped.has_value());
    const std::size_t before = cos_tests::resident_shared();
    EXPECT_EQ(mapped->add(Dict{}).num, c.first);
    EXPECT_LT(cos_tests::resident_shared(), before + text.size() / 4);
    EXPECT_EQ(on_heap->add(Dict{}).num, c.first);
  }
}

// The first new number of a file whose object-stream members an open read one by one (as
// its page walk skims every page) is the one stepping over every member gives, the streams
// decoded again: the readings' notes stand in for a stream where they cover each member the
// index names there, and for the members noted where they do not, and only the index's
// members count, wherever the highest
// reference stands (a value kept or stepped over, a later stream, a member that is no
// dictionary or one read beside it, one a later update replaced, a string that only looks
// like one, a stream the reading's limit no longer decodes).
TEST(Incremental, AnOpensReadingsOfObjectStreamMembersNumberAsSteppingOverThemDoes) {
  const std::vector<doc_fixtures::Obj> plain = {
      {1, 0, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, 0, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"}};
  const auto page = [](std::uint32_t num, const std::string& more) {
    return doc_fixtures::Obj{
        num, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + more + " >>"};
  };
  const std::vector<std::string_view> keys = {"Type",     "Parent",   "Kids",  "Count",
                                              "MediaBox", "Contents", "Annots"};
  const struct {
    const char* where;
    std::vector<doc_fixtures::Obj> members;
    std::size_t per_stream;
    std::optional<doc_fixtures::Obj> update;  // an object a later update writes anew
    std::uint64_t decode_limit;               // 0: as opened
    bool noted;                               // whether the notes stand in for every stream
    std::uint32_t first;
  } cases[] = {
      {"in a value stepped over",
       {page(3, "/Resources << /Font << /F1 90 0 R >> >>"), page(4, "")},
       10,
       std::nullopt,
       0,
       true,
       91},
      {"in a value kept",
       {page(3, ""), page(4, "/Contents [5 0 R 95 0 R]")},
       10,
       std::nullopt,
       0,
       true,
       96},
      {"in a later stream",
       {page(3, "/Contents 110 0 R"), page(4, "/Contents 120 0 R")},
       1,
       std::nullopt,
       0,
       true,
       121},
      {"only in a string", {page(3, "/A (99 0 R)"), page(4, "")}, 10, std::nullopt, 0, true, 7},
      {"in a member that is no dictionary",
       {page(3, ""), page(4, "/Thumb 6 0 R"), {6, 0, "[1 0 R 97 0 R]"}},
       10,
       std::nullopt,
       0,
       false,
       98},
      {"in a member read beside one that is no dictionary",
       {page(3, "/Contents 140 0 R"), page(4, "/Thumb 6 0 R"), {6, 0, "[1 0 R 2 0 R]"}},
       10,
       std::nullopt,
       0,
       false,
       141},
      {"in a member a later update replaced",
       {page(3, "/Thumb 300 0 R"), page(4, "")},
       10,
       page(3, "/Thumb 40 0 R"),
       0,
       false,
       41},
      {"in a stream the reading's limit no longer decodes",
       {page(3, "/Contents 130 0 R"), page(4, "")},
       10,
       std::nullopt,
       8,
       true,
       7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    std::string text = doc_fixtures::stream_form_pdf(plain, c.members, c.per_stream, "/Root 1 0 R");
    if (c.update) {
      Document older = open_text(text);
      older.set(c.update->num, 0, parser::Lexer(c.update->body).object().value());
      auto updated = write_incremental(older, plain_options());
      ASSERT_TRUE(updated);
      text = as_text(*updated);
    }
    Document fresh = open_text(text);
    Document read = open_text(text);
    // The open's walk: every member read for a page's keys, then the streams let go. Each
    // stream with the count of index entries naming it.
    std::map<std::uint32_t, std::pair<document::SharedObjStmData, std::size_t>> streams;
    for (const auto& [num, entry] : read.xref()) {
      if (entry.kind != document::XrefEntry::Kind::Compressed) continue;
      auto& [note, members] = streams[entry.stream];
      ++members;
      if (const auto skimmed = read.skim(num, keys); skimmed && skimmed->stream)
        note = skimmed->stream;
    }
    read.release_object_streams();
    bool all_noted = !streams.empty();
    for (const auto& [num, stream] : streams)
      all_noted = all_noted && stream.first && stream.first->members_references(stream.second);
    EXPECT_EQ(all_noted, c.noted);
    if (c.decode_limit != 0) fresh.decode_limit = read.decode_limit = c.decode_limit;
    EXPECT_EQ(fresh.add(Dict{}).num, c.first);
    EXPECT_EQ(read.add(Dict{}).num, c.first);
  }
}

TEST(Incremental, ObjectStreamMembersCountTheirReferences) {
  // The reference to the missing 12 sits inside an object stream only.
  const std::string original = doc_fixtures::stream_form_pdf(
      {{1, 0, "<< /Type /Catalog /Pages 2 0 R >>"}},
      {{2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
       {3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Thumb 12 0 R >>"}},
      2, "/Root 1 0 R");
  Document doc = open_text(original);
  EXPECT_GT(doc.add(Dict{}).num, 12u);
}

}  // namespace

// A copy that differs from the last one written by a few objects is written as an update on
// top of the last one's bytes: read back, it holds every object the copy holds, as a whole
// update of the copy does, and its own section lists only what differs.
TEST(Incremental, AnUpdateOnTopOfTheLastReadsAsTheWholeUpdateOfTheLaterCopy) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  for (bool stream_kind : {false, true}) {
    SCOPED_TRACE(stream_kind ? "xref stream" : "classic table");
    const std::string original = stream_kind ? stream_pdf() : table_pdf();
    const Document file = open_text(original);
    const ObjRef page = first_page(file);
    const ObjRef root = *file.root();
    // The last copy: the page's box changed, two objects added and named by the catalog.
    Document before = file.clone();
    ASSERT_TRUE(before.update_dict(page.num, page.gen, [](Dict& d) {
      d.set("MediaBox", object::Array{Object(0), Object(0), Object(300), Object(400)});
    }));
    const auto note = [](const char* text) {
      Dict d;
      d.set("Note", PdfString{text, false});
      return d;
    };
    const ObjRef kept = before.add(note("kept"));
    const ObjRef dropped = before.add(note("dropped"));
    ASSERT_TRUE(before.update_dict(root.num, root.gen, [&](Dict& d) {
      d.set("FLKept", kept);
      d.set("FLDropped", dropped);
    }));
    auto last = write_incremental_update(before, plain_options());
    ASSERT_TRUE(last) << last.error().message();
    // The later copy: the page's edit undone, one added object changed, one freed, a new one.
    Document now = before.clone();
    now.slots.erase(page.num);
    ASSERT_TRUE(now.update_dict(kept.num, kept.gen,
                                [](Dict& d) { d.set("Note", PdfString{"changed", false}); }));
    now.free(dropped.num, dropped.gen);
    const ObjRef fresh = now.add(note("new"));
    ASSERT_TRUE(now.update_dict(root.num, root.gen, [&](Dict& d) {
      d.remove("FLDropped");
      d.set("FLNew", fresh);
    }));

    auto layered = write_update_over(now, before, *last, 16, plain_options());
    ASSERT_TRUE(layered) << layered.error().message();
    const std::string bytes((*layered->bytes).begin(), (*layered->bytes).end());
    const std::string last_bytes((*last->bytes).begin(), (*last->bytes).end());
    ASSERT_EQ(bytes.compare(0, last_bytes.size(), last_bytes), 0);
    const std::string tail = bytes.substr(last_bytes.size());
    // The page, the changed and the new object and the catalog: four objects (and, in the
    // stream kind, the section's own stream).
    std::size_t objects = 0;
    for (std::size_t at = tail.find(" obj\n"); at != std::string::npos; at = tail.find(" obj\n", at + 1))
      ++objects;
    EXPECT_EQ(objects, stream_kind ? 5u : 4u);
    EXPECT_EQ(qpdf_check(bytes).exit_code, 0) << qpdf_check(bytes).out;

    auto whole = write_incremental(now, plain_options());
    ASSERT_TRUE(whole);
    const Document a = open_text(bytes);
    const Document b = open_text(as_text(*whole));
    EXPECT_EQ(*a.trailer.get("Root"), *b.trailer.get("Root"));
    EXPECT_EQ(*a.trailer.get("ID"), *b.trailer.get("ID"));
    for (std::uint32_t num = 1; num <= fresh.num; ++num) {
      SCOPED_TRACE(num);
      EXPECT_EQ(*a.get(num), *b.get(num));
    }
    EXPECT_EQ(*a.get(page.num)->as_dict()->get("MediaBox"),
              Object(object::Array{Object(0), Object(0), Object(612), Object(792)}));
    EXPECT_TRUE(a.get(dropped.num)->is_null());

    // What an update on top cannot describe is refused, for a whole update instead.
    auto dated = plain_options();
    dated.mod_date = pdf_date(1700000000);
    EXPECT_FALSE(write_update_over(now, before, *last, 16, dated));
    EXPECT_FALSE(write_update_over(now, before, *last, 3, plain_options()));
    const Document other = open_text(original);
    EXPECT_FALSE(write_update_over(other, before, *last, 16, plain_options()));
  }
}
