// Files written by qpdf in every layout it makes, read back and judged by qpdf itself:
// the same object numbers and the same objects and decoded streams.

#include <gtest/gtest.h>

#include <folium/cos/document.hpp>
#include <folium/filters/filters.hpp>
#include <folium/testing/tools.hpp>

#include "document_fixtures.hpp"
#include "document_judge.hpp"

namespace {

using folium_cos::document::Document;
using folium_testing::read_file;
using folium_testing::run_tool;
using folium_testing::TempDir;
using folium_testing::write_file;
using namespace doc_fixtures;

// A small document with text strings, a compressed and a plain content stream, nested
// arrays and an /Info dictionary: enough variety for every layout qpdf writes.
std::string source_pdf() {
  std::string plain = "BT /F1 12 Tf 72 700 Td (Hello) Tj ET\n";
  std::string text = "q 1 0 0 rg 10 10 100 100 re f Q\n";
  // The cast only views the bytes of `text` as unsigned, so `text` has to stay alive until the
  // encoder returns its own buffer.
  auto flate = folium_filters::encode_flate(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  std::string compressed(flate.begin(), flate.end());
  // Object 8 exercises the string forms: escaped parentheses, a hex string holding UTF-16BE after
  // its byte order mark (0041 006C 00E9 reads "Alé"), and an array nested in an array with a real
  // and a negative number. The rebuild test below expects this exact /Title.
  return classic_pdf(
      {{1, 0, "<< /Type /Catalog /Pages 2 0 R >>"},
       {2, 0, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
       {3, 0,
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources << /Font "
        "<< /F1 7 0 R >> >> >>"},
       {4, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] /Contents 6 0 R >>"},
       {5, 0, stream_body("", plain)},
       {6, 0, stream_body("/Filter /FlateDecode", compressed)},
       {7, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
       {8, 0,
        "<< /Title (A title with \\(parens\\)) /Author <FEFF0041006C00E9> /Keywords [(one) (two) "
        "[3 4.5 -6]] >>"}},
      "/Root 1 0 R /Info 8 0 R");
}

// Each test gets its own directory with a fresh source.pdf, from which qpdf() makes the variants
// the test asks for.
class DocumentQpdf : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so no test goes on without its source
    // file.
    if (!folium_testing::have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
    write_file(dir_ / "source.pdf", source_pdf());
  }
  // Runs qpdf with the options first, then input and output, and returns the output path. A
  // non-zero exit is recorded as a failure but does not stop the caller, which still gets the
  // path.
  std::filesystem::path qpdf(const std::string& name, std::vector<std::string> options) {
    std::vector<std::string> argv{"qpdf"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back((dir_ / "source.pdf").string());
    argv.push_back((dir_ / name).string());
    auto r = run_tool(argv);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return dir_ / name;
  }
  TempDir dir_;
};

TEST_F(DocumentQpdf, EveryLayoutReadsAsQpdfReadsIt) {
  struct Layout {
    std::string name;
    std::vector<std::string> options;
    // Whether the last revision's cross-reference section is a stream. Object streams force this,
    // since a classic table has no entry type for an object inside a stream.
    bool streams;
  } layouts[] = {
      {"classic.pdf", {"--object-streams=disable"}, false},
      {"objstm.pdf", {"--object-streams=generate"}, true},
      {"linear.pdf", {"--linearize"}, false},
      {"linear-objstm.pdf", {"--linearize", "--object-streams=generate"}, true},
  };
  for (const auto& l : layouts) {
    auto path = qpdf(l.name, l.options);
    auto doc = Document::open(doc_judge::buffer_of(read_file(path)));
    ASSERT_TRUE(doc.has_value()) << l.name << ": " << doc.error().message();
    // Compared with an empty list rather than tested with empty(), so that a failure prints the
    // repair notes.
    EXPECT_EQ(doc->repairs(), std::vector<std::string>{}) << l.name;
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(doc->revisions().empty());
    EXPECT_EQ(doc->revisions().back().is_stream, l.streams) << l.name;
    doc_judge::expect_matches_qpdf(*doc, path, "", l.name);
  }
}

TEST_F(DocumentQpdf, ThreeRevisionsByAppendedUpdates) {
  auto path = qpdf("base.pdf", {"--object-streams=disable", "--static-id"});
  std::string bytes = read_file(path);
  auto base = Document::open(doc_judge::buffer_of(bytes));
  ASSERT_TRUE(base.has_value());
  // qpdf numbers objects afresh when it writes, so the catalog's number and the first unused one
  // are taken from the opened file, not from source_pdf().
  std::uint32_t root = base->root()->num;
  std::uint32_t fresh = base->next_number;
  std::string two = append_update(bytes, {{fresh, 0, "(added in revision two)"}},
                                  startxref_of(bytes), "/Root " + std::to_string(root) + " 0 R");
  // Built on `two` and its startxref, not on `bytes`, so the updates form a chain. `fresh` is
  // defined a second time here, and `fresh + 1` appears for the first time.
  std::string three =
      append_update(two, {{fresh, 0, "(changed in revision three)"}, {fresh + 1, 0, "[1 2 3]"}},
                    startxref_of(two), "/Root " + std::to_string(root) + " 0 R");
  // The document is opened from memory; the copy on disk is for qpdf, which needs a path.
  write_file(dir_ / "three.pdf", three);
  auto doc = Document::open(doc_judge::buffer_of(three));
  ASSERT_TRUE(doc.has_value());
  EXPECT_TRUE(doc->repairs().empty());
  EXPECT_EQ(doc->revisions().size(), 3u);
  // Updates only append, so each earlier file is a prefix of the next and its size is where that
  // revision ends, oldest first.
  EXPECT_EQ(doc->revision_ends(),
            (std::vector<std::uint64_t>{bytes.size(), two.size(), three.size()}));
  EXPECT_EQ(doc->get(fresh)->as_string()->bytes, "changed in revision three");
  doc_judge::expect_matches_qpdf(*doc, dir_ / "three.pdf", "", "three revisions");
}

// Damaged files whose only trailer is a cross-reference stream dictionary: the rebuild
// finds it (keeping /Info and /ID), indexes the object streams and reads every object
// as qpdf reads the intact file.
TEST_F(DocumentQpdf, RebuildFindsTheTrailerOfACrossReferenceStream) {
  for (std::string name : {"objstm.pdf", "linear-objstm.pdf"}) {
    auto path =
        qpdf(name, name == "objstm.pdf"
                       ? std::vector<std::string>{"--object-streams=generate"}
                       : std::vector<std::string>{"--linearize", "--object-streams=generate"});
    std::string bytes = read_file(path);
    std::string broken = bytes;
    // The replacement is also nine characters long, so no byte offset in the file moves. The last
    // keyword is the one to break, as a linearized file has another near its front.
    broken.replace(broken.rfind("startxref"), 9, "startxrex");
    auto doc = Document::open(doc_judge::buffer_of(broken));
    ASSERT_TRUE(doc.has_value()) << name << ": " << doc.error().message();
    ASSERT_FALSE(doc->repairs().empty());
    // rfind with position 0 tests for a prefix; what follows "from " is left open.
    EXPECT_EQ(doc->repairs().back().rfind("rebuilt cross-reference index from ", 0), 0u) << name;
    EXPECT_TRUE(doc->trailer.contains("Info")) << name;
    EXPECT_TRUE(doc->trailer.contains("ID")) << name;
    // /W describes the layout of the cross-reference stream itself, so it must not survive into
    // the document's trailer.
    EXPECT_FALSE(doc->trailer.contains("W")) << name;
    EXPECT_TRUE(doc->revisions().empty());
    // /Info is a reference, which dict() follows, so this also shows that the rebuilt index can
    // find the object.
    auto info = doc->dict(*doc->trailer.get("Info"));
    ASSERT_TRUE(info.has_value()) << name;
    EXPECT_EQ(info->get("Title")->as_string()->bytes, "A title with (parens)") << name;
    // `path` is still the intact file: only the copy in memory was damaged, so qpdf's answers do
    // not depend on its own recovery.
    doc_judge::expect_matches_qpdf(*doc, path, "", name + " rebuilt");
  }
}

}  // namespace
