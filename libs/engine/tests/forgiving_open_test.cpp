// Files whose page tree or cross-reference data other readers forgive open in the session
// as those readers show them: the page count the outside judges give, the first page drawn
// with ink, and a comment added and saved into a file qpdf judges no worse than the input.

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "folium/annot/annot.hpp"
#include "folium/engine/edit.hpp"
#include "folium/model/pages.hpp"
#include "folium/render/raster/renderer.hpp"
#include "helpers.hpp"

namespace folium_engine::test {
namespace {

const std::string HELVETICA =
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";

// A letter-size page under `parent` drawn by content object `content` in font object `font`.
std::string text_page(int parent, int content, int font) {
  return "<< /Type /Page /Parent " + std::to_string(parent) +
         " 0 R /MediaBox [0 0 612 792] /Contents " + std::to_string(content) +
         " 0 R /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >> >>";
}

// Large words near the top of the page, so that a drawing at a low resolution has ink.
std::string words(const std::string& text) {
  const std::string drawn = "BT /F1 48 Tf 72 680 Td (" + text + ") Tj ET";
  return folium_testing::stream_object(drawn);
}

// 108 nested /Pages nodes with one page at the bottom.
std::string deep_tree() {
  constexpr int NODES = 108;
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
  for (int i = 0; i < NODES; ++i) {
    const int num = 2 + i;
    const std::string parent = i == 0 ? "" : "/Parent " + std::to_string(num - 1) + " 0 R ";
    objects.push_back("<< /Type /Pages " + parent + "/Kids [" + std::to_string(num + 1) +
                      " 0 R] /Count 1 >>");
  }
  const int page = 2 + NODES;
  objects.push_back(text_page(page - 1, page + 1, page + 2));
  objects.push_back(words("Deep page"));
  objects.push_back(HELVETICA);
  return folium_testing::write_pdf(objects);
}

// A real page beside a branch that loops (3 -> 4 -> 5 -> 3), the root's /Count `count`.
std::string looping_branch(int count) {
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [6 0 R 3 0 R] /Count " + std::to_string(count) + " >>",
      "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] /Count 0 >>",
      "<< /Type /Pages /Parent 3 0 R /Kids [5 0 R] /Count 0 >>",
      "<< /Type /Pages /Parent 4 0 R /Kids [3 0 R] /Count 0 >>",
      text_page(2, 7, 8),
      words("Real page"),
      HELVETICA,
  });
}

// The catalog's /Pages names the page itself, whose /Parent is the /Pages node listing it.
std::string pages_names_a_page() {
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 3 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      text_page(2, 4, 5),
      words("Named page"),
      HELVETICA,
  });
}

// A /Count of 9,999,999,999 over one kid.
std::string huge_count() {
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 9999999999 >>",
      text_page(2, 4, 5),
      words("Counted page"),
      HELVETICA,
  });
}

// The objects of one page whose words are `text`: catalog 1, tree 2, page 3, content 4,
// font 5.
std::vector<std::string> one_page(const std::string& text) {
  return {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
          text_page(2, 4, 5), words(text), HELVETICA};
}

// The catalog written into the trailer instead of named by reference.
std::string direct_root(const std::string& text) {
  std::string pdf = folium_testing::write_pdf(one_page(text));
  const auto at = pdf.rfind("/Root 1 0 R");
  pdf.replace(at, 11, "/Root << /Type /Catalog /Pages 2 0 R >>");
  return pdf;
}

// `pdf` with every offset of its cross-reference table moved by `by` bytes.
std::string offsets_moved(std::string pdf, int by) {
  std::size_t at = pdf.find("0000000000 65535 f \n");
  if (at == std::string::npos) return pdf;
  at += 20;
  while (at + 20 <= pdf.size() && pdf[at + 17] == 'n') {
    const long offset = std::stol(pdf.substr(at, 10)) + by;
    char field[11];
    std::snprintf(field, sizeof field, "%010ld", std::max(0L, offset));
    pdf.replace(at, 10, field);
    at += 20;
  }
  return pdf;
}

// Five pages whose cross-reference table is wrong throughout.
std::string wrong_table() {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  for (int i = 0; i < 5; ++i) {
    const int page = 3 + 2 * i;
    kids += std::to_string(page) + " 0 R ";
    objects.push_back(text_page(2, page + 1, 13));
    objects.push_back(words("Page " + std::to_string(i + 1)));
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count 5 >>";
  objects.push_back(HELVETICA);
  return offsets_moved(folium_testing::write_pdf(objects), 7);
}

// Two pages, the second's content stream damaged: its /Length runs past the stream and its
// data is no deflate stream although it says so.
std::string damaged_content() {
  std::vector<std::string> objects = one_page("Sound page");
  objects[1] = "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 >>";
  objects.push_back(text_page(2, 7, 5));
  objects.push_back(
      "<< /Length 900 /Filter /FlateDecode >>\nstream\nnot deflate at all\nendstream");
  return folium_testing::write_pdf(objects);
}

// `pdf` encrypted by qpdf with an empty open password and the owner password "owner".
std::string empty_password(const std::string& pdf, const std::vector<std::string>& how) {
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "plain.pdf", pdf);
  std::vector<std::string> argv{"qpdf", "--allow-weak-crypto", "--encrypt", "", "owner"};
  argv.insert(argv.end(), how.begin(), how.end());
  argv.insert(argv.end(), {"--", (dir / "plain.pdf").string(), (dir / "locked.pdf").string()});
  const auto made = folium_testing::run_tool(argv);
  EXPECT_EQ(made.exit_code, 0) << made.err;
  return folium_testing::read_file(dir / "locked.pdf");
}

// How many pages qpdf's own walk lists (its JSON page list), and failing that how many
// pdfinfo reports; nothing when neither can tell.
std::optional<std::size_t> judged_pages(const std::filesystem::path& file) {
  const auto listed =
      folium_testing::run_tool({"qpdf", "--json=2", "--json-key=pages", file.string()});
  if (listed.exit_code == 0 || listed.exit_code == 3) {
    const auto json = nlohmann::json::parse(listed.out, nullptr, false);
    if (!json.is_discarded() && json.contains("pages")) return json["pages"].size();
  }
  const auto info = folium_testing::run_tool({"pdfinfo", file.string()});
  std::istringstream lines(info.out);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("Pages:")) return std::stoul(line.substr(6));
  return std::nullopt;
}

// qpdf's verdict as a rank: 0 clean, 1 warnings, 2 errors.
int qpdf_rank(const std::filesystem::path& file) {
  const int code = folium_testing::run_tool({"qpdf", "--check", file.string()}).exit_code;
  return code == 0 ? 0 : code == 3 ? 1 : 2;
}

// Whether `mutool draw` puts ink on page 1 of `file` (false when it cannot draw it).
bool mutool_ink(const std::filesystem::path& file, const std::filesystem::path& out) {
  const auto drawn = folium_testing::run_tool(
      {"mutool", "draw", "-q", "-F", "pgm", "-r", "18", "-o", out.string(), file.string(), "1"});
  if (drawn.exit_code != 0) return false;
  const std::string pgm = folium_testing::read_file(out);
  // "P5\n<w> <h>\n255\n" and then a byte per pixel.
  std::size_t at = 0;
  for (int lines = 0; lines < 3 && at != std::string::npos; ++lines) at = pgm.find('\n', at) + 1;
  if (at == 0 || at >= pgm.size()) return false;
  return std::any_of(pgm.begin() + static_cast<std::ptrdiff_t>(at), pgm.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 128; });
}

// Whether the session's own renderer puts ink on page 1 of the document.
bool session_ink(const Document& doc) {
  folium_render::raster::PageRenderer renderer(doc.display_bytes, doc.render);
  folium_render::raster::RenderRequest request;
  request.scale = 0.25F;
  const auto drawn = renderer.render(request);
  if (drawn.error) return false;
  const auto pixels = drawn.pixels.bytes();
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
    if (pixels[i + 3] > 0 && std::min({pixels[i], pixels[i + 1], pixels[i + 2]}) < 128) return true;
  return false;
}

folium_annot::NewAnnotation comment_box() {
  folium_annot::NewAnnotation a;
  a.contents = "checked";
  a.shape = folium_annot::shapes::Rectangle{{100, 100, 200, 200}};
  return a;
}

struct Forgiven {
  const char* name;
  std::string pdf;
  std::size_t pages;
  // What the repair notes say of the tree (empty: nothing need be said).
  std::string note = {};
  // Whether the outside judges count the pages as walked. For a loop under a /Count that
  // counts it, qpdf refuses the walk and pdfinfo repeats the /Count, while both show the
  // one real page.
  bool judged = true;
};

// The checks of one file, as the test below states them.
void expect_forgiven(const Forgiven& c) {
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "in.pdf", c.pdf);
  const auto counted = judged_pages(dir / "in.pdf");
  ASSERT_TRUE(counted.has_value());
  if (c.judged) {
    EXPECT_EQ(*counted, c.pages);
  }
  const std::size_t* judged = &c.pages;

  Session s = test_session();
  auto opened = s.open("in.pdf", (dir / "in.pdf").string(), buffer_of(c.pdf), std::nullopt);
  ASSERT_TRUE(opened.has_value()) << opened.error().message();
  Document* doc = s.get_mut(*opened);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->info.pages.size(), *judged);
  ASSERT_TRUE(doc->editor.has_value());
  EXPECT_EQ(folium_model::page_list(doc->editor->store)->size(), *judged);
  const auto& notes = doc->editor->store.repairs();
  const bool noted = std::any_of(notes.begin(), notes.end(), [&](const std::string& n) {
    return n.find(c.note) != std::string::npos;
  });
  if (!c.note.empty()) {
    EXPECT_TRUE(noted) << c.note;
  }
  const bool outside_ink = mutool_ink(dir / "in.pdf", dir / "in.pgm");
  EXPECT_TRUE(session_ink(*doc)) << "mutool draws ink: " << outside_ink;

  ASSERT_TRUE(s.apply(*opened, Edit::AddAnnotation{comment_box()}));
  auto saved = s.save_bytes(*opened);
  ASSERT_TRUE(saved.has_value()) << saved.error().message();
  folium_testing::write_file(dir / "saved.pdf", text_of(*saved));
  EXPECT_LE(qpdf_rank(dir / "saved.pdf"), qpdf_rank(dir / "in.pdf"));
  Session again = test_session();
  const DocId reopened = open_ok(again, text_of(*saved));
  const Document* back = again.get(reopened);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->info.pages.size(), *judged);
  EXPECT_EQ(back->info.annotations.size(), 1u);
}

// Every tree and table below opens without a prompt, lists the pages qpdf (or pdfinfo)
// lists, draws its first page with ink wherever mutool does and even where mutool cannot,
// and takes a comment whose save qpdf judges no worse than the file it came from.
TEST(ForgivingOpen, OutsideReadersFilesOpenDrawAndSave) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("mutool");
  FOLIUM_REQUIRE_TOOL("pdfinfo");
  const std::string sound = folium_testing::write_pdf(one_page("Locked page"));
  const std::vector<Forgiven> cases{
      {"a tree 108 levels deep", deep_tree(), 1},
      {"a looping branch beside a real page", looping_branch(1), 1, "at object 3 loops back"},
      {"a looping branch that /Count counts", looping_branch(2), 1, "at object 3 loops back",
       false},
      {"/Pages naming a /Page", pages_names_a_page(), 1},
      {"a /Count of 9,999,999,999 over one kid", huge_count(), 1},
      {"a direct /Root", direct_root("Direct root"), 1},
      {"a direct /Root over a wrong table", offsets_moved(direct_root("Moved root"), 5), 1},
      {"a table wrong throughout", wrong_table(), 5},
      {"a damaged content stream", damaged_content(), 2},
      {"an empty open password, RC4 40 bits", empty_password(sound, {"40"}), 1},
      {"an empty open password, RC4 128 bits", empty_password(sound, {"128", "--use-aes=n"}), 1},
      {"an empty open password, AES 128 bits", empty_password(sound, {"128", "--use-aes=y"}), 1},
      {"an empty open password, AES 256 bits (R5)", empty_password(sound, {"256", "--force-R5"}),
       1},
      {"an empty open password, AES 256 bits", empty_password(sound, {"256"}), 1},
  };
  for (const Forgiven& c : cases) {
    SCOPED_TRACE(c.name);
    expect_forgiven(c);
  }
}

// The everyday edit over the outside corpus: every file the object layer opens with pages
// (with the empty password where there is one) opens in the session with the pages that
// layer's walk lists, takes a comment on its first page (unless its permissions forbid it)
// and saves it into a file that opens again with the comment, qpdf judging it no worse than
// the file it came from. The counts of
// both are reported side by side.
TEST(ForgivingOpenCorpus, EveryFileTheObjectLayerOpensTakesAnEverydayEdit) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  const auto files = folium_testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  std::size_t object_layer = 0;
  std::size_t session = 0;
  std::size_t forbidden = 0;  // of those, files whose permissions forbid the comment
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    const Buffer bytes = buffer_of(folium_testing::read_file(path));
    auto store = Store::open(bytes);
    if (!store || folium_model::page_list(*store)->empty()) continue;
    ++object_layer;
    const std::size_t walked = folium_model::page_list(*store)->size();
    Session s = test_session();
    auto id = s.open(path.filename().string(), path.string(), bytes, std::nullopt);
    if (!id) {
      ADD_FAILURE() << "the session refuses it: " << id.error().message();
      continue;
    }
    const Document* doc = s.get(*id);
    EXPECT_EQ(doc->info.pages.size(), walked);
    if (!doc->editor) {
      ADD_FAILURE() << "read-only: " << (doc->edit_error ? doc->edit_error->message() : "");
      continue;
    }
    const std::size_t comments = doc->info.annotations.size();
    if (auto applied = s.apply(*id, Edit::AddAnnotation{comment_box()}); !applied) {
      // A file whose permissions forbid comments opens all the same; the refusal is its own.
      if (applied.error().kind() == EditErrorKind::NotPermitted) {
        ++forbidden;
        ++session;
      } else {
        ADD_FAILURE() << "the comment was refused: " << applied.error().message();
      }
      continue;
    }
    auto saved = s.save_bytes(*id);
    if (!saved) {
      ADD_FAILURE() << "the save failed: " << saved.error().message();
      continue;
    }
    folium_testing::TempDir dir;
    folium_testing::write_file(dir / "saved.pdf", text_of(*saved));
    EXPECT_LE(qpdf_rank(dir / "saved.pdf"), qpdf_rank(path));
    Session again = test_session();
    auto reopened = again.open("saved.pdf", std::nullopt, *saved, std::nullopt);
    if (!reopened) {
      ADD_FAILURE() << "the saved file does not open: " << reopened.error().message();
      continue;
    }
    EXPECT_EQ(again.get(*reopened)->info.pages.size(), walked);
    EXPECT_EQ(again.get(*reopened)->info.annotations.size(), comments + 1);
    ++session;
  }
  std::cout << "object layer opens " << object_layer << " of " << files.size()
            << " files with pages; the session opens " << session << " of them and edits, saves "
            << "and reopens all but the " << forbidden << " whose permissions forbid comments\n";
  RecordProperty("object_layer", static_cast<int>(object_layer));
  RecordProperty("session", static_cast<int>(session));
  RecordProperty("forbidden", static_cast<int>(forbidden));
  EXPECT_EQ(session, object_layer);
}

}  // namespace
}  // namespace folium_engine::test
