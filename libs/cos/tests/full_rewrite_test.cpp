// The full rewrite: breadth-first renumbering, object streams, the trailer it
// builds, encrypted documents, and the real-world corpus through both writers.

#include <gtest/gtest.h>

#include <folium/crypt/encryption_setup.hpp>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <thread>

#include "document_fixtures.hpp"
#include "folium/cos/writer.hpp"
#include "folium/testing/hex.hpp"
#include "writer_judge.hpp"

namespace {

using namespace folium_cos;
using namespace folium_cos::writer;
using namespace writer_judge;
using namespace document;
using namespace object;

// A one-page file with Helvetica text, an Info dictionary and a stream.
std::string text_pdf(const std::string& version = "1.7") {
  const std::string content = "BT /F1 24 Tf 72 700 Td (Hello writer) Tj ET";
  return doc_fixtures::classic_pdf(
      {{1, 0, "<< /Type /Catalog /Pages 2 0 R >>"},
       {2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
       {3, 0,
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>"},
       {4, 0, doc_fixtures::stream_body("", content)},
       {5, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
       {6, 0, "<< /Title (Kept title) /Author (Kept author) >>"}},
      "/Root 1 0 R /Info 6 0 R", "%PDF-" + version + "\n%\xE2\xE3\xCF\xD3\n");
}

std::map<std::uint32_t, XrefEntry> entries_of(const std::string& pdf) {
  document::XrefMap entries;
  auto r = Document::read_section(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(pdf.data()), pdf.size()),
      document::FULL_DECODE_LIMIT, doc_fixtures::startxref_of(pdf), entries);
  EXPECT_TRUE(r) << (r ? "" : r.error().message());
  return {entries.begin(), entries.end()};
}

TEST(FullRewrite, QpdfAcceptsBothLayoutsAndTextIsUnchanged) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("mutool");
  const std::string original = text_pdf();
  const std::string before = mutool_text(original);
  ASSERT_NE(before.find("Hello writer"), std::string::npos);
  for (bool streams : {true, false}) {
    Document doc = open_text(original);
    WriteOptions opts = plain_options(streams);
    opts.mod_date = pdf_date(0);
    auto out = write_full(doc, opts);
    ASSERT_TRUE(out) << out.error().message();
    const std::string s = as_text(*out);
    auto check = qpdf_check(s);
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    EXPECT_EQ(mutool_text(s), before);
    Document again = open_text(s);
    const Dict* info = again.get(again.trailer.reference("Info")->num)->as_dict();
    ASSERT_TRUE(info);
    EXPECT_EQ(*info->get("Title"), Object(PdfString{"Kept title", false}));
    EXPECT_EQ(*info->get("ModDate"), Object(PdfString{"D:19700101000000Z", false}));
    // Saving the same document twice gives the same bytes and the same /ID.
    EXPECT_EQ(*write_full(doc, opts), *out);
  }
}

TEST(FullRewrite, NewEmptyWithObjectStreams) {
  auto out = write_full(Document::new_empty(), plain_options(true));
  ASSERT_TRUE(out);
  const std::string s = as_text(*out);
  EXPECT_EQ(s.rfind("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n3 0 obj\n<</Type /ObjStm/N 2/First ", 0), 0u)
      << s;
  auto e = entries_of(s);
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(e[0], XrefEntry::free(65535));
  EXPECT_EQ(e[1], XrefEntry::compressed(3, 0));
  EXPECT_EQ(e[2], XrefEntry::compressed(3, 1));
  EXPECT_EQ(e[3].kind, XrefEntry::Kind::InUse);
  EXPECT_EQ(e[4].kind, XrefEntry::Kind::InUse);
  EXPECT_NE(s.find("\n4 0 obj\n<</Root 1 0 R/ID ["), std::string::npos);
  EXPECT_NE(s.find("/Type /XRef/Size 5/W [1 1 2]/Index [0 5]/Filter /FlateDecode"),
            std::string::npos);
  Document again = open_text(s);
  EXPECT_EQ(again.get(1)->as_dict()->name("Type"), "Catalog");
  EXPECT_EQ(again.get(2)->as_dict()->name("Type"), "Pages");
}

TEST(FullRewrite, NewEmptyWithClassicTable) {
  auto out = write_full(Document::new_empty(), plain_options(false));
  ASSERT_TRUE(out);
  const std::string s = as_text(*out);
  const std::string obj1 = "1 0 obj\n<</Type /Catalog/Pages 2 0 R>>\nendobj\n";
  const std::string obj2 = "2 0 obj\n<</Type /Pages/Kids []/Count 0>>\nendobj\n";
  const std::string head = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  const std::size_t xref_at = head.size() + obj1.size() + obj2.size();
  const std::string expected_start = head + obj1 + obj2 + "xref\n0 3\n0000000000 65535 f \n" +
                                     doc_fixtures::pad10(head.size()) + " 00000 n \n" +
                                     doc_fixtures::pad10(head.size() + obj1.size()) +
                                     " 00000 n \ntrailer\n<</Root 1 0 R/ID [<";
  EXPECT_EQ(s.substr(0, expected_start.size()), expected_start);
  const std::string end = ">]/Size 3>>\nstartxref\n" + std::to_string(xref_at) + "\n%%EOF\n";
  EXPECT_EQ(s.substr(s.size() - end.size()), end);
}

TEST(FullRewrite, OneHundredFiftyPlainObjectsGiveStreamsOfHundredAndFifty) {
  // The catalog, the page tree and 148 small dictionaries: 150 plain objects.
  Document doc = Document::new_empty();
  Array refs;
  for (int i = 0; i < 148; ++i) {
    Dict d;
    d.set("I", i);
    refs.push_back(doc.add(std::move(d)));
  }
  ASSERT_TRUE(doc.update_dict(2, 0, [&](Dict& d) { d.set("FLItems", refs); }));
  auto out = write_full(doc, plain_options(true));
  ASSERT_TRUE(out);
  std::map<std::uint32_t, int> members;
  for (const auto& [n, e] : entries_of(as_text(*out)))
    if (e.kind == XrefEntry::Kind::Compressed) ++members[e.stream];
  std::vector<int> sizes;
  for (auto& [s, c] : members) sizes.push_back(c);
  EXPECT_EQ(sizes, (std::vector<int>{100, 50}));
  EXPECT_EQ(members.begin()->first, 151u);  // streams are numbered after the objects
  Document again = open_text(as_text(*out));
  auto items = again.get(again.root()->num)->as_dict()->get("FLItems");
  ASSERT_TRUE(items && items->as_array());
  EXPECT_EQ(again.get(items->as_array()->at(147).as_ref()->num)->as_dict()->integer("I"), 147);
}

TEST(FullRewrite, RenumberingReferencesAndTrailer) {
  std::vector<doc_fixtures::Obj> objs = {
      {1, 0, "<< /Type /Catalog /Pages 7 0 R /A 9 0 R /B 9 0 R /Missing 40 0 R >>"},
      {7, 0, "<< /Type /Pages /Kids [] /Count 0 /Back 1 0 R >>"},
      {9, 0, "(shared)"},
      {12, 0, "(unreachable)"}};
  const std::string original = doc_fixtures::classic_pdf(objs, "/Root 1 0 R /FLOther 12 0 R");
  Document doc = open_text(original);
  auto out = write_full(doc, plain_options(false));
  ASSERT_TRUE(out);
  const std::string s = as_text(*out);
  EXPECT_NE(s.find("1 0 obj\n<</Type /Catalog/Pages 2 0 R/A 3 0 R/B 3 0 R/Missing null>>"),
            std::string::npos)
      << s;
  EXPECT_NE(s.find("2 0 obj\n<</Type /Pages/Kids []/Count 0/Back 1 0 R>>"), std::string::npos);
  EXPECT_NE(s.find("3 0 obj\n(shared)\n"), std::string::npos);
  EXPECT_EQ(s.find("unreachable"), std::string::npos);
  EXPECT_EQ(s.find("FLOther"), std::string::npos);
}

TEST(FullRewrite, DirectInfoSurvivesWithoutModDate) {
  for (bool streams : {true, false}) {
    Document doc = Document::new_empty();
    Dict info;
    info.set("Title", PdfString{"Direct title", false});
    info.set("FLLink", ObjRef{1, 0});  // the page tree
    doc.trailer.set("Info", info);
    auto out = write_full(doc, plain_options(streams));
    ASSERT_TRUE(out);
    Document again = open_text(as_text(*out));
    auto ref = again.trailer.reference("Info");
    ASSERT_TRUE(ref);
    const Dict* d = again.get(ref->num)->as_dict();
    ASSERT_TRUE(d);
    EXPECT_EQ(*d->get("Title"), Object(PdfString{"Direct title", false}));
    EXPECT_EQ(d->reference("FLLink"), again.get(again.root()->num)->as_dict()->reference("Pages"));
  }
}

// New AES-128 encryption with the user password "u" and the owner password "o".
folium_crypt::EncryptionSetup aes128_setup(std::uint8_t seed) {
  folium_crypt::EncryptionSetup setup;
  setup.seed.fill(seed);
  setup.user_password = "u";
  setup.owner_password = "o";
  setup.algorithm = folium_crypt::Algorithm::Aes128;
  return setup;
}

// A new information dictionary (the file has none, or a direct one) comes second, after the
// catalog, and takes no number a reference to nothing names: those stay null, the one that
// names object 0 included. Under encryption its strings are encrypted like the rest.
TEST(FullRewrite, ANewInformationDictionaryTakesNoNumberAReferenceNames) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  const std::vector<doc_fixtures::Obj> objects = {
      {1, 0, "<< /Type /Catalog /Pages 2 0 R /FLGone [0 65535 R 5 0 R 99 0 R 0 0 R] >>"},
      {2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
      {3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"}};
  struct Case {
    const char* name;
    const char* info;  // the trailer's direct /Info, or none
    bool dated;
    bool encrypted;
  };
  const Case cases[] = {
      {"no information, dated", nullptr, true, false},
      {"a direct one, dated", "<< /Title (Direct) /FLPage 3 0 R >>", true, false},
      {"a direct one, undated", "<< /Title (Direct) /FLPage 3 0 R >>", false, false},
      {"no information, undated", nullptr, false, false},
      {"no information, dated, encrypted", nullptr, true, true},
  };
  for (const Case& c : cases) {
    for (bool streams : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (streams ? ", object streams" : ", classic"));
      std::string trailer = "/Root 1 0 R";
      if (c.info) trailer += std::string(" /Info ") + c.info;
      Document doc = open_text(doc_fixtures::classic_pdf(objects, trailer));
      std::optional<std::string> password;
      if (c.encrypted) {
        ASSERT_TRUE(doc.set_encryption(aes128_setup(3)));
        password = "u";
      }
      WriteOptions opts = plain_options(streams);
      if (c.dated) opts.mod_date = pdf_date(0);
      auto out = write_full(doc, opts);
      ASSERT_TRUE(out) << out.error().message();
      const std::string s = as_text(*out);
      auto check = password ? qpdf_check(s, *password) : qpdf_check(s);
      EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
      EXPECT_EQ(*write_full(doc, opts), *out) << "the same bytes again";
      if (c.encrypted) EXPECT_EQ(s.find("D:1970"), std::string::npos);
      Document again = open_text(s, password);
      const Dict* catalog = again.get(again.root()->num)->as_dict();
      ASSERT_TRUE(catalog);
      EXPECT_EQ(*catalog->get("FLGone"), Object(Array{Object(), Object(), Object(), Object()}));
      const auto info_ref = again.trailer.reference("Info");
      if (!c.info && !c.dated) {
        EXPECT_FALSE(info_ref);
        continue;
      }
      ASSERT_TRUE(info_ref);
      EXPECT_EQ(info_ref->num, 2u);
      const Dict* info = again.get(info_ref->num)->as_dict();
      ASSERT_TRUE(info);
      if (c.dated)
        EXPECT_EQ(info->get("ModDate")->as_string()->bytes, "D:19700101000000Z");
      else
        EXPECT_FALSE(info->get("ModDate"));
      if (c.info) {
        EXPECT_EQ(info->get("Title")->as_string()->bytes, "Direct");
        const Dict* pages = again.get(catalog->reference("Pages")->num)->as_dict();
        EXPECT_EQ(info->reference("FLPage"), pages->get("Kids")->as_array()->at(0).as_ref());
      }
    }
  }
}

TEST(FullRewrite, HeaderVersion) {
  struct Case {
    std::string version;
    bool streams;
    std::string header;
  } cases[] = {
      {"1.4", true, "%PDF-1.5\n"},  {"1.4", false, "%PDF-1.4\n"}, {"1.7", true, "%PDF-1.7\n"},
      {"2.0", true, "%PDF-2.0\n"},  {"", true, "%PDF-1.7\n"},     {"", false, "%PDF-1.7\n"},
      {"x.y", false, "%PDF-1.7\n"}, {"1.", false, "%PDF-1.7\n"},  {"1.3abc", false, "%PDF-1.3\n"}};
  for (const auto& c : cases) {
    Document doc = Document::new_empty();
    doc.version = c.version;
    auto out = write_full(doc, plain_options(c.streams));
    ASSERT_TRUE(out);
    EXPECT_EQ(as_text(*out).substr(0, c.header.size()), c.header) << "version " << c.version;
  }
}

// A hex string as a PDF writes it.
std::string hex_of(const std::string& bytes) { return "<" + folium_testing::hex(bytes) + ">"; }

// A document under new AES-128 encryption whose /Encrypt names parts of itself
// indirectly: the whole encryption set must be written in the clear, also when the
// file is read back and rewritten under its own handler.
TEST(FullRewrite, EncryptionSetIsWrittenInTheClear) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  for (bool indirect_o : {false, true}) {
    SCOPED_TRACE(indirect_o ? "indirect /O and /CF" : "indirect /CF");
    Document doc = open_text(text_pdf());
    ASSERT_TRUE(doc.set_encryption(aes128_setup(7)));
    ObjRef enc = *doc.trailer.reference("Encrypt");
    const Dict enc_dict = *doc.get(enc.num)->as_dict();
    const std::string o_bytes = enc_dict.get("O")->as_string()->bytes;
    ObjRef cf_ref = doc.add(*enc_dict.get("CF"));
    std::optional<ObjRef> o_ref;
    if (indirect_o) o_ref = doc.add(*enc_dict.get("O"));
    ASSERT_TRUE(doc.update_dict(enc.num, enc.gen, [&](Dict& d) {
      d.set("CF", cf_ref);
      if (o_ref) d.set("O", *o_ref);
    }));

    auto first = write_full(doc, plain_options(true));
    ASSERT_TRUE(first);
    const std::string s1 = as_text(*first);
    EXPECT_EQ(s1.find("Kept title"), std::string::npos);  // the Info strings are encrypted
    EXPECT_NE(s1.find("/CFM /AESV2"), std::string::npos);
    EXPECT_NE(s1.find(hex_of(o_bytes)), std::string::npos);

    // Read back and rewritten under the file's own handler: the set comes out as the
    // file holds it, not "decrypted".
    Document again = open_text(s1, "o");
    auto second = write_full(again, plain_options(true));
    ASSERT_TRUE(second);
    const std::string s2 = as_text(*second);
    EXPECT_NE(s2.find(hex_of(o_bytes)), std::string::npos);
    Document third = open_text(s2, "u");
    EXPECT_EQ(third.get(third.trailer.reference("Info")->num)
                  ->as_dict()
                  ->get("Title")
                  ->as_string()
                  ->bytes,
              "Kept title");
    // qpdf reads an indirect /CF but treats an indirect /O string as encrypted, so it
    // judges the first variant only.
    if (!indirect_o) {
      for (const std::string* s : {&s1, &s2}) {
        auto check = qpdf_check(*s, "u");
        EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
      }
    }
  }
}

TEST(FullRewrite, QpdfEncryptedFileRewrittenUnderItsOwnHandler) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  for (std::string bits : {"40", "128", "256"}) {
    folium_testing::TempDir dir;
    folium_testing::write_file(dir / "a.pdf", text_pdf());
    auto enc = folium_testing::run_tool({"qpdf", "--allow-weak-crypto", "--encrypt", "u", "o", bits,
                                         "--", (dir / "a.pdf").string(), (dir / "b.pdf").string()});
    ASSERT_EQ(enc.exit_code, 0) << enc.err;
    Document doc = open_text(folium_testing::read_file(dir / "b.pdf"), "u");
    auto out = write_full(doc, plain_options(true));
    ASSERT_TRUE(out) << bits;
    auto check = qpdf_check(as_text(*out), "u");
    EXPECT_EQ(check.exit_code, 0) << bits << check.out << check.err;
  }
}

// An R4 file encrypted by qpdf (password "u") with its /ID's second string cut to 6 bytes.
std::string r4_with_short_id(const char* layout) {
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "a.pdf", text_pdf());
  auto enc = folium_testing::run_tool({"qpdf", "--encrypt", "u", "o", "128", "--use-aes=y",
                                       "--", layout, (dir / "a.pdf").string(),
                                       (dir / "b.pdf").string()});
  EXPECT_EQ(enc.exit_code, 0) << enc.err;
  std::string encrypted = folium_testing::read_file(dir / "b.pdf");
  // The trailer (or the cross-reference stream's dictionary) comes after every offset it
  // counts, so its length changes none.
  const auto id = encrypted.rfind("/ID");
  const auto second = id == std::string::npos ? id : encrypted.find("><", id);
  const auto close = second == std::string::npos ? second : encrypted.find('>', second + 2);
  if (close == std::string::npos) return {};
  encrypted.replace(second + 2, close - second - 2, "A1B2C3D4E5F6");
  EXPECT_EQ(qpdf_check(encrypted, "u").exit_code, 0);
  return encrypted;
}

// The same file damaged past its index, with a last trailer that names the catalog and
// neither /Encrypt nor /ID: the rebuild reads the catalog from that trailer and the key
// from the one before.
std::string r4_rebuilt_from_a_bare_trailer() {
  std::string pdf = r4_with_short_id("--object-streams=disable");
  const auto root = pdf.find("/Root ", pdf.rfind("trailer"));
  const auto end = pdf.find(" R", root);
  if (root == std::string::npos || end == std::string::npos) return {};
  const std::string catalog = pdf.substr(root, end + 2 - root);
  pdf.replace(pdf.rfind("startxref"), std::string::npos, "startxref\n1\n%%EOF\n");
  pdf += "trailer\n<< " + catalog + " >>\nstartxref\n1\n%%EOF\n";
  return pdf;
}

// An R4 file's key is made from the first string of its /ID: whenever /Encrypt is written,
// that /ID goes with it as it was read, a malformed one (its second string too short)
// included.
TEST(FullRewrite, EncryptedFileKeepsTheIdThatKeyedIt) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  const std::vector<std::pair<const char*, std::string>> inputs = {
      {"table", r4_with_short_id("--object-streams=disable")},
      {"stream", r4_with_short_id("--object-streams=generate")},
      {"rebuilt", r4_rebuilt_from_a_bare_trailer()},
  };
  for (const auto& [name, encrypted] : inputs) {
    ASSERT_FALSE(encrypted.empty()) << name;
    for (bool streams : {true, false}) {
      SCOPED_TRACE(std::string(name) + (streams ? " into streams" : " into a table"));
      Document doc = open_text(encrypted, "u");
      ASSERT_TRUE(doc.security);
      auto out = write_full(doc, plain_options(streams));
      ASSERT_TRUE(out);
      const std::string written = as_text(*out);
      auto check = qpdf_check(written, "u");
      EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
      Document again = open_text(written, "u");
      const Object* kept = again.trailer.get("ID");
      ASSERT_TRUE(kept);
      const auto* strings = kept->as_array();
      ASSERT_TRUE(strings && strings->size() == 2);
      EXPECT_EQ((*strings)[1].as_string()->bytes, std::string("\xA1\xB2\xC3\xD4\xE5\xF6"));
    }
  }
}

// A page tree that leads to no page and names objects that are not there is rewritten as an
// empty tree: written as it stands, its references to nothing would become nulls, which qpdf
// reports as errors ("operation for dictionary attempted on object of type null"), also
// where the file read had drawn only warnings.
TEST(FullRewrite, BrokenTreeWithoutPagesBecomesAnEmptyTree) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  const std::string info = "<< /Title (Kept) >>";
  struct Case {
    const char* name;
    std::vector<doc_fixtures::Obj> objects;
  };
  const std::vector<Case> cases = {
      {"/Pages names nothing", {{1, 0, "<< /Type /Catalog /Pages 9 0 R >>"}, {2, 0, info}}},
      {"no /Pages", {{1, 0, "<< /Type /Catalog >>"}, {2, 0, info}}},
      {"kids that name nothing",
       {{1, 0, "<< /Type /Catalog /Pages 3 0 R >>"},
        {2, 0, info},
        {3, 0, "<< /Type /Pages /Kids [8 0 R null 7] /Count 3 >>"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string original = doc_fixtures::classic_pdf(c.objects, "/Root 1 0 R /Info 2 0 R");
    Document doc = open_text(original);
    auto out = write_full(doc, plain_options(true));
    ASSERT_TRUE(out) << out.error().message();
    const std::string s = as_text(*out);
    auto check = qpdf_check(s);
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    EXPECT_EQ(check.err, "");
    EXPECT_EQ(qpdf_pages(s), 0);
    Document again = open_text(s);
    auto catalog = again.dict(Object(*again.root()));
    ASSERT_TRUE(catalog);
    auto tree = again.dict(*catalog->get("Pages"));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->name("Type"), "Pages");
    EXPECT_EQ(*tree->get("Kids"), Object(Array{}));
    EXPECT_EQ(tree->get("Count")->as_int(), 0);
    auto kept = again.dict(*again.trailer.get("Info"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->get("Title")->as_string()->bytes, "Kept");
  }
}

// What the corpus sweep found wrong with one file (empty when nothing).
std::string sweep_one(const std::filesystem::path& path, bool& judged) {
  const std::string name = path.filename().string() + ": ";
  const std::string original = folium_testing::read_file(path);
  auto opened = Document::open(buffer_of(original));
  if (!opened) return {};
  Document doc = std::move(*opened);
  auto full = write_full(doc, plain_options(true));
  if (auto root = doc.root()) {
    ObjRef r = *root;
    (void)doc.update_dict(r.num, r.gen, [](Dict& d) { d.set("FLSaved", true); });
  }
  WriteOptions stamped = plain_options(true);
  stamped.mod_date = pdf_date(1700000000);
  auto incremental = write_incremental(doc, stamped);
  std::string problems;
  for (const auto* out : {&full, &incremental}) {
    const char* which = out == &full ? "full: " : "incremental: ";
    if (!*out && out->error().kind() != CosError::Kind::Syntax)
      problems += name + which + out->error().message() + "\n";
  }
  // Damaged input that qpdf only reconstructs, or reads with warnings, is not a fair
  // baseline for a clean check; but what is written must not be worse than what was read:
  // no errors from qpdf where the input had at most warnings.
  const int baseline = qpdf_check(original).exit_code;
  if (baseline == 2) return problems;
  judged = baseline == 0;
  for (const auto* out : {&full, &incremental}) {
    const char* which = out == &full ? "full: " : "incremental: ";
    if (!*out) continue;
    const std::string bytes = as_text(**out);
    auto r = qpdf_check(bytes);
    if (r.exit_code != 0 && (baseline == 0 || r.exit_code == 2))
      problems += name + which + r.out + r.err + "\n";
    if (!Document::open(buffer_of(bytes))) problems += name + which + "does not reopen\n";
  }
  return problems;
}

// Every corpus file that opens survives both writers with output qpdf accepts
// whenever qpdf accepted the input. Files are swept on a few threads: qpdf's start-up
// dominates the time.
TEST(FullRewrite, CorpusThroughBothWriters) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  const auto files = folium_testing::corpus_files();
  std::vector<std::string> problems(files.size());
  std::vector<char> judged(files.size(), 0);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < files.size(); i = next++) {
      bool j = false;
      problems[i] = sweep_one(files[i], j);
      judged[i] = j;
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back(work);
  for (auto& t : threads) t.join();
  for (const auto& p : problems) EXPECT_TRUE(p.empty()) << p;
  if (!files.empty()) {
    EXPECT_GT(std::count(judged.begin(), judged.end(), 1), 0);
  }
}

}  // namespace
