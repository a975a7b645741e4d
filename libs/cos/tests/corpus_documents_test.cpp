// Every real-world file of the corpus opens or is refused with an error value; for the
// ones that open, every object loads and every stream decodes or fails with its error.

#include <gtest/gtest.h>

#include <folium/crypt/security_handler.hpp>

#include <folium/cos/document.hpp>
#include <folium/testing/tools.hpp>

#include "document_judge.hpp"

#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>

namespace {

using folium_cos::document::Document;

TEST(DocumentCorpus, EveryFileOpensOrIsRefused) {
  auto files = folium_testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  std::size_t opened = 0, refused = 0, repaired = 0, objects = 0, load_errors = 0, streams = 0,
              decode_errors = 0;
  for (const auto& path : files) {
    std::string bytes = folium_testing::read_file(path);
    auto buf =
        folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    auto doc = Document::open(buf);
    if (!doc) {
      ++refused;
      EXPECT_FALSE(doc.error().message().empty()) << path;
      continue;
    }
    ++opened;
    if (!doc->repairs().empty()) ++repaired;
    for (const auto& item : doc->scan_objects()) {
      ++objects;
      if (item.error) ++load_errors;
      if (const auto* s = item.object->as_stream()) {
        ++streams;
        auto decoded = s->decoded_within(doc->decode_limit);
        if (!decoded) {
          ++decode_errors;
          EXPECT_FALSE(decoded.error().message().empty()) << path;
        }
      }
    }
    // A copy reads the same catalog.
    auto copy = doc->clone();
    EXPECT_EQ(copy.root(), doc->root()) << path;
  }
  std::cout << "[ corpus ] " << files.size() << " files: " << opened << " open (" << repaired
            << " repaired), " << refused << " refused; " << objects << " objects (" << load_errors
            << " failed to load), " << streams << " streams (" << decode_errors
            << " not decodable here)\n";
  EXPECT_GT(opened, 0u);
}

// Files that qpdf checks clean and that open without repairs must list exactly the
// objects qpdf lists.
TEST(DocumentCorpus, SoundFilesListTheObjectsQpdfLists) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  auto files = folium_testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  std::size_t compared = 0;
  for (const auto& path : files) {
    std::string bytes = folium_testing::read_file(path);
    auto doc = Document::open(doc_judge::buffer_of(bytes));
    if (!doc || !doc->repairs().empty() || doc->security) continue;
    if (folium_testing::run_tool({"qpdf", "--check", path.string()}).exit_code != 0) continue;
    ++compared;
    EXPECT_EQ(doc->object_numbers(), doc_judge::qpdf_numbers(path)) << path;
  }
  std::cout << "[ corpus ] " << compared << " sound files compared with qpdf\n";
  EXPECT_GT(compared, 0u);
}

// The corpus files that qpdf, mutool or pdfinfo open. Each of them must open here too;
// the only files of the corpus outside this list are the ones below and three that no
// tool opens at all.
const char* const MUST_OPEN[] = {
    "Embedded_font.pdf",
    "PDFBOX-4352-0.pdf",
    "annotation-highlight.pdf",
    "annotation-line-without-appearance-empty-Rect.pdf",
    "annotation-square-circle.pdf",
    "attachment.pdf",
    "bitmap-customat.pdf",
    "bitmap-halftone-10bpp-mmr.pdf",
    "bitmap-halftone-refine.pdf",
    "bitmap-halftone-skip-grid-template1.pdf",
    "bitmap-initially-unknown-size.pdf",
    "bitmap-symbol-big-segmentid.pdf",
    "bitmap-symbol-symhuffB5B3-texthuffB7B9B12.pdf",
    "bitmap-symbol-symhuffrefineone.pdf",
    "bitmap-symbol-symhuffrefineseveral.pdf",
    "bitmap-symbol-textcomposite.pdf",
    "bitmap-symbol-textrefine.pdf",
    "bitmap-template1-customat.pdf",
    "bomb_giant.pdf",
    "bug1001080.pdf",
    "bug1020858.pdf",
    "bug1050040.pdf",
    "bug1068432.pdf",
    "bug1250079.pdf",
    "bug1669097.pdf",
    "bug1815476.pdf",
    "bug1825002.pdf",
    "bug1844576.pdf",
    "bug1947248_text.pdf",
    "bug1980958.pdf",
    "bug2035197_1.pdf",
    "bug859204.pdf",
    "bug860632.pdf",
    "bug878026.pdf",
    "bug894572.pdf",
    "ccitt_EndOfBlock_false.pdf",
    "complex_ttf_font.pdf",
    "doc_actions.pdf",
    "empty_protected.pdf",
    "endchar.pdf",
    "extract_link.pdf",
    "fraction-highlight.pdf",
    "franz_2.pdf",
    "freetexts.pdf",
    "glyph_accent.pdf",
    "issue10900.pdf",
    "issue11131_reduced.pdf",
    "issue11555.pdf",
    "issue11768_reduced.pdf",
    "issue12706.pdf",
    "issue13003.pdf",
    "issue14415.pdf",
    "issue14502.pdf",
    "issue14705.pdf",
    "issue14755.pdf",
    "issue15441.pdf",
    "issue15590.pdf",
    "issue15716.pdf",
    "issue15789.pdf",
    "issue15815.pdf",
    "issue15977_reduced.pdf",
    "issue16021.pdf",
    "issue17871_top_right.pdf",
    "issue18956.pdf",
    "issue19484_2.pdf",
    "issue19505.pdf",
    "issue19550.pdf",
    "issue2017r.pdf",
    "issue21346.pdf",
    "issue21570.pdf",
    "issue3584.pdf",
    "issue3885.pdf",
    "issue4573.pdf",
    "issue4706.pdf",
    "issue5704.pdf",
    "issue6069.pdf",
    "issue6081.pdf",
    "issue6151.pdf",
    "issue6204.pdf",
    "issue6721_reduced.pdf",
    "issue7769.pdf",
    "issue7891_bc1.pdf",
    "issue8125.pdf",
    "issue8229.pdf",
    "issue8707.pdf",
    "issue9252.pdf",
    "issue9534_reduced.pdf",
    "jp2k-resetprob.pdf",
    "knockout_nested.pdf",
    "large_jpeg_downscale.pdf",
    "nested_outline.pdf",
    "poppler-395-0-fuzzed.pdf",
    "poppler-742-0-fuzzed.pdf",
    "poppler-91414-0-54.pdf",
    "resetform.pdf",
    "scan-bad.pdf",
    "structure_simple.pdf",
    "text_rise_eol_bug.pdf",
};

// Files some tool reads although their password is not known: pdfinfo skips the
// decryption (showing encrypted bytes as text) where we ask for the password instead.
const char* const NEEDS_PASSWORD[] = {
    "bug1782186.pdf",
    // Two files joined: the newest trailer is the encrypted one.
    "issue15893_reduced.pdf",
};

// Files that encrypt only their embedded files: they open without a password.
const char* const ATTACHMENTS_ENCRYPTED[] = {"auth-event-ef-open.pdf", "encrypted-attachment.pdf"};

std::optional<std::filesystem::path> corpus_file(std::string_view name) {
  for (const auto& path : folium_testing::corpus_files())
    if (path.filename() == name) return path;
  return std::nullopt;
}

// The corpus file `name` opened; none, and a failure, when the corpus lacks it.
std::optional<std::expected<Document, folium_cos::CosError>> open_corpus_file(
    std::string_view name) {
  auto path = corpus_file(name);
  if (!path) {
    ADD_FAILURE() << name << " is missing from the corpus";
    return std::nullopt;
  }
  return Document::open(doc_judge::buffer_of(folium_testing::read_file(*path)));
}

TEST(DocumentCorpus, FilesThatOutsideToolsOpenOpenHere) {
  if (folium_testing::corpus_files().empty()) GTEST_SKIP() << "no corpus";
  for (const char* name : MUST_OPEN) {
    auto opened = open_corpus_file(name);
    if (!opened) continue;
    auto& doc = *opened;
    ASSERT_TRUE(doc.has_value()) << name << ": " << doc.error().message();
    // Opening means a catalog: the root loads as a dictionary.
    auto root = doc->root();
    ASSERT_TRUE(root.has_value()) << name;
    EXPECT_NE(doc->get(root->num)->as_dict(), nullptr) << name;
  }
}

TEST(DocumentCorpus, EncryptedFilesAskForTheirPasswordUnlessOnlyAttachmentsAreEncrypted) {
  if (folium_testing::corpus_files().empty()) GTEST_SKIP() << "no corpus";
  for (const char* name : NEEDS_PASSWORD) {
    auto opened = open_corpus_file(name);
    if (!opened) continue;
    auto& doc = *opened;
    ASSERT_FALSE(doc.has_value()) << name;
    EXPECT_EQ(doc.error().kind(), folium_cos::CosError::Kind::PasswordRequired) << name;
  }
  for (const char* name : ATTACHMENTS_ENCRYPTED) {
    auto opened = open_corpus_file(name);
    if (!opened) continue;
    auto& doc = *opened;
    ASSERT_TRUE(doc.has_value()) << name << ": " << doc.error().message();
    ASSERT_TRUE(doc->security) << name;
    EXPECT_FALSE(doc->security->has_key()) << name;
  }
}

}  // namespace
