// Save as PDF/A through the session, judged from outside: every made file with embedded
// fonts converts to 2b and 3b, and the written copy passes our verifier, qpdf, pdffonts,
// mutool (it draws what the original drew) and pikepdf (the file's own metadata kept);
// a file the conversion cannot make conformant is refused, never declared, and unchanged.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "folium/engine/edit.hpp"
#include "folium/engine/pdfa_copy.hpp"
#include "folium/engine/session.hpp"
#include "folium/fonts/script.hpp"
#include "folium/preflight/xmp.hpp"
#include "folium/testing/cos_documents.hpp"
#include "folium/testing/tools.hpp"
#include "helpers.hpp"

namespace {

// Save as PDF/A's copy of the session's document as it stands.
std::expected<folium_engine::PdfaCopy, folium_engine::EditError> copy_as_pdfa(
    const folium_engine::Session& s, folium_engine::DocId id, folium_preflight::Level level) {
  auto snapshot = s.snapshot(id);
  if (!snapshot) return std::unexpected(snapshot.error());
  return folium_engine::pdfa_copy(*snapshot, level);
}

using folium_engine::Edit;
using folium_engine::EditError;
using folium_preflight::Level;
using folium_testing::stream_object;

constexpr const char* kPikepdf = "/usr/bin/python3";

// The parts one made file varies: what the catalog, the page and the trailer add, the
// objects from 9 on, and the header.
struct Made {
  std::string catalog;
  std::string page;
  std::string fonts;  // more font resources of the page
  std::vector<std::string> objects;
  std::string trailer = "/Info 8 0 R";
  std::string header = "%PDF-1.7\n";
  std::string content = "0.2 0.4 0.8 rg BT /F1 24 Tf 72 700 Td (Hello PDF/A) Tj ET 0 0 1 RG 72 650 200 20 re S";
};

std::string font_program() {
  const auto face = folium_fonts::script::INTER_REGULAR;
  const std::string data(reinterpret_cast<const char*>(face.data()), face.size());
  return "<< /Length " + std::to_string(data.size()) + " /Length1 " + std::to_string(data.size()) +
         " >>\nstream\n" + data + "\nendstream";
}

// A page drawing text in an embedded TrueType font (objects 1 to 8), and the extras.
std::string made_file(const Made& m) {
  std::vector<std::string> objects{
      "<< /Type /Catalog /Pages 2 0 R " + m.catalog + " >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 800] /Resources << /Font << /F1 4 0 R " + m.fonts + " >> >> "
      "/Contents 7 0 R " + m.page + " >>",
      "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Inter-Regular /FirstChar 32 /LastChar 126 "
      "/FontDescriptor 5 0 R /Encoding /WinAnsiEncoding >>",
      "<< /Type /FontDescriptor /FontName /ABCDEF+Inter-Regular /Flags 32 /FontBBox [0 -200 1000 900] "
      "/ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 /FontFile2 6 0 R >>",
      font_program(),
      stream_object(m.content),
      "<< /Title (Invoice 12 ) /Author (Ana) /Producer (tests) /Keywords (tax; invoice) "
      "/CreationDate (D:20240101120000Z) /ModDate (D:20240102120000Z) >>",
  };
  objects.insert(objects.end(), m.objects.begin(), m.objects.end());
  return folium_testing::write_pdf(objects, 1, m.trailer, m.header);
}

std::string packet(const std::string& description) {
  return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
         "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
         "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\" "
         "xmlns:inv=\"http://example.com/inv/\" xmlns:pdfaExtension=\"http://www.aiim.org/pdfa/ns/extension/\" "
         "xmlns:pdfaSchema=\"http://www.aiim.org/pdfa/ns/schema#\" "
         "xmlns:pdfaProperty=\"http://www.aiim.org/pdfa/ns/property#\">" +
         description + "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

const std::string kExtension =
    "<pdfaExtension:schemas><rdf:Bag><rdf:li rdf:parseType=\"Resource\">"
    "<pdfaSchema:schema>Invoices</pdfaSchema:schema><pdfaSchema:namespaceURI>http://example.com/inv/"
    "</pdfaSchema:namespaceURI><pdfaSchema:prefix>inv</pdfaSchema:prefix><pdfaSchema:property><rdf:Seq>"
    "<rdf:li rdf:parseType=\"Resource\"><pdfaProperty:name>Number</pdfaProperty:name>"
    "<pdfaProperty:valueType>Text</pdfaProperty:valueType><pdfaProperty:category>external"
    "</pdfaProperty:category><pdfaProperty:description>n</pdfaProperty:description></rdf:li>"
    "</rdf:Seq></pdfaSchema:property></rdf:li></rdf:Bag></pdfaExtension:schemas>";

std::string metadata_object(const std::string& description) {
  return stream_object(packet(description), "/Type /Metadata /Subtype /XML ");
}

// An appearance drawing `content` over a 100 by 20 box.
std::string appearance(const std::string& content) {
  return stream_object(content, "/Type /XObject /Subtype /Form /BBox [0 0 100 20] "
                                "/Resources << /Font << /F1 4 0 R >> >> ");
}

struct Row {
  std::string name;
  Made made;
  std::vector<Level> levels{Level::A2b, Level::A3b};
  // What the written copy must not hold, and pikepdf's reading of XMP fields it must keep.
  std::vector<std::string> gone;
  std::vector<std::pair<std::string, std::string>> kept_xmp;
  // The file the copy draws like, when not the original: the original without what the
  // conversion had to take off the page.
  std::optional<Made> drawn_like;
};

std::vector<Row> rows() {
  return {
      {"embedded fonts and RGB only: an sRGB intent, no CMYK", {}, {Level::A2b, Level::A3b}, {},
       {{"dc:title", "Invoice 12"}, {"pdf:Keywords", "tax; invoice"}, {"pdfaid:conformance", "B"}}},
      {"the file's own XMP with keywords and an extension schema",
       {.catalog = "/Metadata 9 0 R",
        .objects = {metadata_object("<pdf:Keywords>old</pdf:Keywords><xmpMM:DocumentID>uuid:1234"
                                    "</xmpMM:DocumentID><inv:Number>12</inv:Number>" + kExtension)}},
       {Level::A2b, Level::A3b}, {"<pdf:Keywords>old"},
       {{"xmpMM:DocumentID", "uuid:1234"}, {"{http://example.com/inv/}Number", "12"}, {"pdf:Keywords", "tax; invoice"},
        {"dc:creator", "['Ana']"}}},
      {"a PDF 2.0 file with XMP only",
       {.catalog = "/Metadata 9 0 R",
        .objects = {metadata_object("<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Relatório</rdf:li>"
                                    "</rdf:Alt></dc:title><dc:creator><rdf:Seq><rdf:li>Bia</rdf:li></rdf:Seq>"
                                    "</dc:creator><dc:language><rdf:Bag><rdf:li>pt-BR</rdf:li></rdf:Bag>"
                                    "</dc:language>")},
        .trailer = "",
        .header = "%PDF-2.0\n"},
       {Level::A2b, Level::A3b}, {},
       {{"dc:title", "Relatório"}, {"dc:creator", "['Bia']"}, {"dc:language", "['pt-BR']"}}},
      {"hidden annotations and hidden widgets",
       {.catalog = "/AcroForm << /Fields [10 0 R] >>",
        .page = "/Annots [9 0 R 10 0 R 11 0 R 13 0 R]",
        .objects = {"<< /Type /Annot /Subtype /Square /Rect [50 100 150 120] /F 6 /AP << /N 12 0 R >> >>",
                    "<< /Type /Annot /Subtype /Widget /FT /Tx /T (helper) /V (-1) /Rect [50 200 150 220] "
                    "/F 2 /P 3 0 R /AP << /N 14 0 R >> >>",
                    "<< /Type /Annot /Subtype /Text /Rect [50 300 70 320] /F 34 /Contents (reviewer) "
                    "/AP << /N 12 0 R >> >>",
                    appearance("1 0 0 rg 0 0 100 20 re f"),
                    "<< /Type /Annot /Subtype /Square /Rect [200 100 300 120] /F 4 /AP << /N 12 0 R /D 12 0 R >> >>",
                    appearance("0 g BT /F1 12 Tf 2 5 Td (-1) Tj ET")}},
       {Level::A2b, Level::A3b}, {"(reviewer)"}, {}},
      {"Screen and Sound annotations",
       {.page = "/Annots [9 0 R 10 0 R]",
        .objects = {"<< /Type /Annot /Subtype /Screen /Rect [0 0 50 50] /F 4 >>",
                    "<< /Type /Annot /Subtype /Sound /Rect [60 0 90 50] /F 4 >>"}},
       {Level::A2b, Level::A3b}, {"/Screen", "/Sound"}, {}, Made{}},
      {"JavaScript and a Launch action",
       {.catalog = "/Names << /JavaScript << /Names [(a) 9 0 R] >> >> /OpenAction 9 0 R",
        .page = "/Annots [10 0 R]",
        .objects = {"<< /S /JavaScript /JS (app.alert\\(1\\)) >>",
                    "<< /Subtype /Link /Rect [0 0 50 50] /Border [0 0 0] /A << /S /Launch /F (calc.exe) >> >>"}},
       {Level::A2b, Level::A3b}, {"app.alert", "calc.exe", "/Launch"}, {}},
      {"a PDF/A-3 attachment",
       {.catalog = "/Names << /EmbeddedFiles << /Names [(invoice.xml) 9 0 R] >> >>",
        .objects = {"<< /Type /Filespec /EF << /F 10 0 R >> >>",
                    stream_object("<nfe/>", "/Type /EmbeddedFile /Params << /ModDate (D:20240101000000Z) >> ")}},
       {Level::A3b}, {}, {}},
      {"a font only the form's resources name",
       {.catalog = "/AcroForm << /Fields [] /DR << /Font << /Helv 9 0 R >> >> >>",
        .objects = {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}},
       {Level::A2b, Level::A3b}, {}, {}},
  };
}

std::string level_code(Level level) { return level == Level::A3b ? "3b" : "2b"; }

// The page drawn by mutool as a PPM image.
std::string drawn(const folium_testing::TempDir& dir, const std::string& name, const std::string& pdf) {
  const auto in = dir / (name + ".pdf");
  const auto out = dir / (name + ".ppm");
  folium_testing::write_file(in, pdf);
  const auto r = folium_testing::run_tool({"mutool", "draw", "-q", "-r", "36", "-o", out.string(), in.string(), "1"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return folium_testing::read_file(out);
}

// pdffonts' embedded column, one entry per font listed.
std::vector<std::string> embedded_column(const folium_testing::TempDir& dir, const std::string& pdf) {
  const auto in = dir / "fonts.pdf";
  folium_testing::write_file(in, pdf);
  const auto r = folium_testing::run_tool({"pdffonts", in.string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> out;
  std::istringstream lines(r.out);
  std::string line;
  std::size_t at = std::string::npos;
  while (std::getline(lines, line)) {
    if (line.starts_with("name")) at = line.find("emb");
    if (line.starts_with("---") || at == std::string::npos || line.starts_with("name")) continue;
    out.push_back(line.substr(at, 3));
  }
  return out;
}

// What pikepdf reads in the XMP for each field, one "key=value" line each.
std::string pikepdf_reads(const folium_testing::TempDir& dir, const std::string& pdf,
                          const std::vector<std::pair<std::string, std::string>>& fields) {
  const auto in = dir / "meta.pdf";
  folium_testing::write_file(in, pdf);
  std::string script =
      "import sys, pikepdf\npdf = pikepdf.open(sys.argv[1])\nm = pdf.open_metadata()\n"
      "intent = pdf.Root.OutputIntents[0]\n"
      "print('intent=' + str(intent.S) + ' N=' + str(intent.DestOutputProfile.N))\n"
      "for k in sys.argv[2:]:\n  v = m.get(k)\n  print(k + '=' + (str(list(v)) if isinstance(v, (list, set)) else str(v)))\n";
  std::vector<std::string> argv{kPikepdf, "-c", script, in.string()};
  for (const auto& [key, value] : fields) argv.push_back(key);
  const auto r = folium_testing::run_tool(argv);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out;
}

TEST(PdfaFiles, EveryMadeFileConvertsAndTheOutsideJudgesAgree) {
  const bool judges = folium_testing::have_tool("qpdf") && folium_testing::have_tool("pdffonts") &&
                      folium_testing::have_tool("mutool");
  const bool pikepdf = std::filesystem::exists(kPikepdf) &&
                       folium_testing::run_tool({kPikepdf, "-c", "import pikepdf"}).exit_code == 0;
  folium_testing::TempDir dir;
  for (const Row& row : rows()) {
    const std::string original = made_file(row.made);
    for (const Level level : row.levels) {
      SCOPED_TRACE(row.name + " " + level_code(level));
      auto s = folium_engine::test::test_session();
      const auto id = folium_engine::test::open_ok(s, original);
      const auto copy = copy_as_pdfa(s, id, level);
      ASSERT_TRUE(copy) << copy.error().message();
      ASSERT_TRUE(copy->report.converted()) << copy->report.remaining.front().message;
      ASSERT_TRUE(copy->bytes);
      // The open document and its bytes stay as they were.
      EXPECT_FALSE(s.get(id)->modified);
      EXPECT_EQ(s.get(id)->standards(), folium_preflight::Declared{});
      EXPECT_EQ(folium_engine::test::text_of(*s.save_bytes(id)), original);

      const std::string written = folium_engine::test::text_of(*copy->bytes);
      const auto reopened = folium_testing::open_text(written);
      EXPECT_EQ(folium_preflight::verify(reopened, level), std::vector<folium_preflight::Issue>{});
      EXPECT_EQ(folium_preflight::declared(reopened).pdfa,
                (std::pair<std::uint8_t, std::string>{folium_preflight::level_part(level), "B"}));
      EXPECT_EQ(folium_testing::occurrences(written, "startxref"), 1u);
      EXPECT_TRUE(folium_preflight::pdfa_intent_profile(reopened).present);
      const auto xml = folium_preflight::metadata(reopened);
      ASSERT_TRUE(xml);
      EXPECT_EQ(folium_preflight::xmp::value(*xml, "xmp:ModifyDate"),
                folium_preflight::xmp::iso_date(*folium_preflight::xmp::info(reopened, "ModDate")));
      if (!judges) continue;
      EXPECT_EQ(folium_engine::test::qpdf_check(written), "");
      // What was removed is in none of the file's objects, compressed ones included.
      const std::string plain = folium_testing::qpdf_rewrite(written, {"--qdf", "--object-streams=disable"});
      ASSERT_FALSE(plain.empty());
      for (const std::string& gone : row.gone) EXPECT_EQ(plain.find(gone), std::string::npos) << gone;
      const auto fonts = embedded_column(dir, written);
      EXPECT_FALSE(fonts.empty());
      for (const std::string& emb : fonts) EXPECT_EQ(emb, "yes");
      const std::string like = row.drawn_like ? made_file(*row.drawn_like) : original;
      EXPECT_TRUE(drawn(dir, "before", like) == drawn(dir, "after", written))
          << "the copy draws differently";
      if (!pikepdf) continue;
      std::string want = "intent=/GTS_PDFA1 N=3\n";
      for (const auto& [key, value] : row.kept_xmp) want += key + "=" + value + "\n";
      EXPECT_EQ(pikepdf_reads(dir, written, row.kept_xmp), want);
    }
  }
}

TEST(PdfaFiles, AFileThatCannotConformIsRefusedAndUnchanged) {
  struct Refused {
    std::string name;
    Made made;
    Level level;
    std::string clause;
  };
  const std::vector<Refused> refusals{
      {"an unembedded Helvetica",
       {.fonts = "/F2 9 0 R", .objects = {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
        .content = "BT /F2 12 Tf 72 700 Td (x) Tj ET"},
       Level::A2b, "6.2.11.4"},
      {"an LZW stream",
       {.objects = {"<< /Length 1 /Filter /LZWDecode >>\nstream\nx\nendstream"}}, Level::A2b, "6.1.7.2"},
      {"CMYK without an intent", {.content = "0 0 0 1 k 0 0 9 9 re f"}, Level::A2b, "6.2.4.3"},
      {"an attachment in PDF/A-2",
       {.catalog = "/Names << /EmbeddedFiles << /Names [(a.xml) 9 0 R] >> >>",
        .objects = {"<< /Type /Filespec /F (a.xml) /EF << /F 10 0 R >> >>", stream_object("<a/>", "/Type /EmbeddedFile ")}},
       Level::A2b, "6.8"},
  };
  for (const Refused& row : refusals) {
    SCOPED_TRACE(row.name);
    const std::string original = made_file(row.made);
    auto s = folium_engine::test::test_session();
    const auto id = folium_engine::test::open_ok(s, original);
    const auto copy = copy_as_pdfa(s, id, row.level);
    ASSERT_TRUE(copy) << copy.error().message();
    EXPECT_FALSE(copy->bytes);
    ASSERT_FALSE(copy->report.converted());
    EXPECT_TRUE(std::ranges::any_of(copy->report.remaining,
                                    [&](const auto& issue) { return issue.clause == row.clause; }));
    const auto refused = s.apply(id, Edit::ConvertPdfA{row.level == Level::A3b});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().find("The document wasn't converted to"), 0u)
        << refused.error().message();
    EXPECT_FALSE(s.get(id)->modified);
    EXPECT_EQ(s.get(id)->standards(), folium_preflight::Declared{});
    EXPECT_EQ(folium_engine::test::text_of(*s.save_bytes(id)), original);
  }
}

// An encrypted original: the copy is written without protection when the permissions allow
// changes, the document keeps its protection, and without the permission nothing is made.
TEST(PdfaFiles, AnEncryptedOriginalStaysProtected) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  const std::string plain = made_file({});
  {
    auto s = folium_engine::test::test_session();
    const auto id = folium_engine::test::open_ok(s, folium_testing::qpdf_encrypt(plain), "e.pdf", "owner");
    const auto copy = copy_as_pdfa(s, id, Level::A2b);
    ASSERT_TRUE(copy && copy->bytes) << (copy ? "" : copy.error().message());
    const std::string written = folium_engine::test::text_of(*copy->bytes);
    EXPECT_EQ(written.find("/Encrypt"), std::string::npos);
    EXPECT_EQ(folium_engine::test::qpdf_check(written), "");
    EXPECT_TRUE(s.get(id)->editor->store.trailer.contains("Encrypt"));
    EXPECT_FALSE(s.get(id)->modified);
  }
  {
    auto s = folium_engine::test::test_session();
    const auto id = folium_engine::test::open_ok(
        s, folium_testing::qpdf_encrypt(plain, "user", "owner", {"--modify=none"}), "e.pdf", "user");
    const auto copy = copy_as_pdfa(s, id, Level::A2b);
    ASSERT_FALSE(copy);
    EXPECT_TRUE(copy.error().get_if<EditError::NotPermitted>()) << copy.error().message();
  }
}

// The undoable conversion of the open document writes it whole on its next save, with the
// two modification dates equal.
TEST(PdfaFiles, TheConvertedDocumentIsWrittenWhole) {
  auto s = folium_engine::test::test_session();
  s.clock = [] { return std::int64_t{1700000000}; };
  const auto id = folium_engine::test::open_ok(s, made_file({.page = "/Annots [9 0 R]",
      .objects = {"<< /Type /Annot /Subtype /Screen /Rect [0 0 50 50] /F 4 >>"}}));
  ASSERT_TRUE(s.apply(id, Edit::ConvertPdfA{false}));
  const std::string saved = folium_engine::test::text_of(*s.save_bytes(id));
  EXPECT_EQ(folium_testing::occurrences(saved, "startxref"), 1u);
  EXPECT_EQ(saved.find("/Screen"), std::string::npos);
  const auto reopened = folium_testing::open_text(saved);
  EXPECT_TRUE(folium_preflight::verify(reopened, Level::A2b).empty());
  EXPECT_EQ(folium_preflight::xmp::value(*folium_preflight::metadata(reopened), "xmp:ModifyDate"),
            "2023-11-14T22:13:20Z");
}

// The outside corpus at both levels: every copy the session writes passes our verifier once
// reopened; qpdf's check and pdffonts judge it no worse than its original (a broken original
// stays broken where the conversion does not repair), and every font pdffonts lists in it is
// embedded; a refusal comes with its reasons. The counts are reported.
TEST(PdfaFilesCorpus, EveryCopyWrittenPassesTheVerifierAndTheOutsideJudges) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdffonts");
  const auto files = folium_testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  folium_testing::TempDir dir;
  std::size_t written = 0, refused = 0;
  for (const auto& path : files) {
    const std::string bytes = folium_testing::read_file(path);
    if (bytes.size() > (8u << 20)) continue;  // the large files add time, not cases
    const bool sound = folium_engine::test::qpdf_check(bytes).empty();
    const auto original = dir / "original.pdf";
    folium_testing::write_file(original, bytes);
    const bool fonts_read = folium_testing::run_tool({"pdffonts", original.string()}).exit_code == 0;
    for (const Level level : {Level::A2b, Level::A3b}) {
      SCOPED_TRACE(path.filename().string() + " " + level_code(level));
      auto s = folium_engine::test::test_session();
      auto id = s.open(path.filename().string(), path.string(), folium_engine::test::buffer_of(bytes),
                       std::nullopt);
      if (!id || !s.get(*id)->editor) continue;
      const auto copy = copy_as_pdfa(s, *id, level);
      if (!copy) continue;  // a protected or unreadable file, refused with the session's error
      if (!copy->bytes) {
        EXPECT_FALSE(copy->report.remaining.empty());
        ++refused;
        continue;
      }
      ++written;
      const std::string out = folium_engine::test::text_of(*copy->bytes);
      EXPECT_EQ(folium_preflight::verify(folium_testing::open_text(out), level),
                std::vector<folium_preflight::Issue>{});
      if (sound) EXPECT_EQ(folium_engine::test::qpdf_check(out), "");
      if (fonts_read)
        for (const std::string& emb : embedded_column(dir, out)) EXPECT_EQ(emb, "yes");
    }
  }
  std::printf("PDF/A copies of the corpus: %zu written, %zu refused\n", written, refused);
  EXPECT_GT(written, 0u);
}

}  // namespace
