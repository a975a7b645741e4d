// Opening files into a session: passwords, read-only documents, faults, form repairs,
// XFA data and scripts, and every file of the outside corpus.

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <thread>

#include "folium/annot/annot.hpp"
#include "folium/cos/security.hpp"
#include "folium/edit/text.hpp"
#include "folium/engine/edit.hpp"
#include "folium/model/pages.hpp"
#include "folium/render/inspect/inspect.hpp"
#include "folium/render/raster/renderer.hpp"
#include "folium/render/text/queries.hpp"
#include "folium/engine/comparing.hpp"
#include "folium/engine/open_warning.hpp"
#include "folium/engine/reads.hpp"
#include "folium/crypt/security_handler.hpp"
#include "helpers.hpp"

namespace folium_engine::test {
namespace {

using folium_render::OpenError;

// `simple_pdf` encrypted by qpdf with revision 3 (128-bit RC4).
std::string encrypted_r3(folium_testing::TempDir& dir) {
  folium_testing::write_file(dir / "plain.pdf", simple_pdf());
  auto r = folium_testing::run_tool({"qpdf", "--allow-weak-crypto", "--encrypt", "user", "owner",
                                     "128", "--use-aes=n", "--", (dir / "plain.pdf").string(),
                                     (dir / "r3.pdf").string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return folium_testing::read_file(dir / "r3.pdf");
}

// A tree of `count` pages under one node, each with its own line of text, written with the
// pages numbered up the Kids array or down it.
std::string numbered_pages(int count, bool descending) {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  for (int i = 0; i < count; ++i) {
    const int page = descending ? 2 + 2 * (count - i) - 1 : 3 + 2 * i;
    kids += std::to_string(page) + " 0 R ";
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>";
  for (int i = 0; i < count; ++i) {
    const std::string text = "BT /F1 12 Tf 72 700 Td (page " + std::to_string(i) + ") Tj ET";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(300 + i) +
                      " 400] /Rotate " + std::to_string(i % 4 * 90) + " /Contents " +
                      std::to_string(objects.size() + 2) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text +
                      "\nendstream");
  }
  return folium_testing::write_pdf(objects);
}

// The open reads the summary over its store, from the pages the store's walk read and
// through the store's own cross-reference table, and lets go of the object streams the walk
// parsed (all but the catalog's). The summary is the one read from the bytes alone, however
// the pages are numbered and wherever they are stored, and a comment added and saved after
// it reads back whole.
TEST(Open, TheSummaryOverTheStoreIsTheOneReadFromTheBytes) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  struct Case {
    const char* what;
    bool descending;
    std::vector<std::string> qpdf;  // how qpdf rewrites the file, when it does
  };
  const std::vector<Case> cases = {
      {"classic, ascending", false, {}},
      {"classic, descending", true, {}},
      {"object streams", true, {"--object-streams=generate"}},
      {"object streams, linearized", false, {"--object-streams=generate", "--linearize"}},
  };
  constexpr int PAGES = 250;
  const auto faults = Faults::defaults();
  for (const Case& c : cases) {
    std::string pdf = numbered_pages(PAGES, c.descending);
    if (!c.qpdf.empty()) {
      pdf = folium_testing::qpdf_rewrite(pdf, c.qpdf);
      ASSERT_FALSE(pdf.empty()) << c.what;
    }
    const Buffer bytes = buffer_of(pdf);
    auto store = faults.open_store(bytes, std::nullopt, folium_cos::document::FULL_DECODE_LIMIT);
    ASSERT_TRUE(store.has_value()) << c.what;
    EXPECT_LE(store->cached_object_streams(), 1u) << c.what;
    const auto alone = inspect_summary(bytes, std::nullopt, nullptr, nullptr);
    const auto over = inspect_summary(bytes, std::nullopt, &*store, nullptr);
    ASSERT_TRUE(alone.has_value() && over.has_value()) << c.what;
    ASSERT_EQ(over->pages.size(), std::size_t{PAGES}) << c.what;
    EXPECT_EQ(*over, *alone) << c.what;
    EXPECT_EQ(over->pages[5].visible_box[2], c.descending ? 300.0F + PAGES - 6 : 305.0F) << c.what;

    Session s;
    s.faults.processors = [] { return 2u; };
    const DocId id = open_ok(s, pdf);
    folium_annot::NewAnnotation box;
    box.contents = "box";
    box.shape = folium_annot::shapes::Rectangle{{100, 100, 200, 200}};
    box.page = PAGES - 1;
    ASSERT_TRUE(s.apply(id, Edit::AddAnnotation{box}).has_value()) << c.what;
    const auto saved = s.save_bytes(id);
    ASSERT_TRUE(saved.has_value()) << c.what;
    EXPECT_EQ(qpdf_check(text_of(*saved)), "") << c.what;
    auto reopened = Store::open(*saved);
    ASSERT_TRUE(reopened.has_value()) << c.what;
    EXPECT_EQ(folium_model::page_list(*reopened)->size(), std::size_t{PAGES}) << c.what;
  }
}

TEST(Open, PlainFileGivesAnEditableDocument) {
  Session s = test_session();
  const std::string pdf = simple_pdf(3);
  const DocId id = open_ok(s, pdf, "three.pdf");
  const Document* doc = s.get(id);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->name, "three.pdf");
  EXPECT_EQ(doc->info.pages.size(), 3u);
  EXPECT_EQ(doc->info.title, std::optional<std::string>("Original"));
  ASSERT_TRUE(doc->editor.has_value());
  EXPECT_FALSE(doc->edit_error.has_value());
  EXPECT_EQ(text_of(doc->bytes), pdf);
  EXPECT_EQ(doc->display_bytes, doc->bytes);  // nothing missing: the same buffer
  EXPECT_EQ(doc->generation, 0u);
  EXPECT_FALSE(doc->modified);
  EXPECT_TRUE(doc->warnings.empty());
}

TEST(Open, UnreadableBytesAddNothing) {
  Session s = test_session();
  auto r = s.open("junk.pdf", std::nullopt, buffer_of("this is not a PDF at all"), std::nullopt);
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().unreadable());
  EXPECT_TRUE(s.documents().empty());
  EXPECT_EQ(s.last_id, 0u);
}

// The open in two halves: made ready with the session's settings of that moment, read on
// another thread without the session, then taken in under the next identifier; it gives what
// the one-call open gives, and an error passes through without using an identifier.
TEST(Open, APreparedOpenRunsOnAnotherThreadAndIsTakenIn) {
  Session s = test_session();
  const std::string pdf = simple_pdf(3);
  const DocId first = open_ok(s, pdf, "first.pdf");
  PreparedOpen prepared = s.prepare_open("three.pdf", "/docs/three.pdf", std::nullopt);
  // Settings changed after it was made do not reach it.
  s.faults.read_gate = [](const ReadAsk&) -> std::optional<OpenError> {
    return OpenError::of(OpenError::Kind::NotAPdf);
  };
  std::optional<std::expected<Document, OpenError>> read;
  std::thread([&] { read.emplace(prepared.run(buffer_of(pdf))); }).join();
  ASSERT_TRUE(read && read->has_value());
  EXPECT_TRUE(s.get(DocId(2)) == nullptr);
  auto id = s.adopt(std::move(*read));
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(id->value, first.value + 1);
  const Document* doc = s.get(*id);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->name, "three.pdf");
  EXPECT_EQ(doc->path, std::optional<std::string>("/docs/three.pdf"));
  EXPECT_EQ(doc->info, s.get(first)->info);
  EXPECT_TRUE(doc->editor.has_value());

  auto junk = s.adopt(prepared.run(buffer_of("this is not a PDF at all")));
  ASSERT_FALSE(junk.has_value());
  EXPECT_TRUE(junk.error().unreadable());
  EXPECT_EQ(s.last_id, id->value);
  EXPECT_EQ(std::ranges::distance(s.documents()), 2);
}

TEST(Open, Passwords) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  folium_testing::TempDir dir;
  const std::string pdf = encrypted_r3(dir);
  Session s = test_session();
  auto none = s.open("r3.pdf", std::nullopt, buffer_of(pdf), std::nullopt);
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().message(), "the document is protected by a password");
  auto wrong = s.open("r3.pdf", std::nullopt, buffer_of(pdf), std::string("nope"));
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error().message(), "the password is incorrect");
  EXPECT_TRUE(s.documents().empty());

  const DocId id = open_ok(s, pdf, "r3.pdf", std::string("user"));
  const Document* doc = s.get(id);
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->info.encrypted);
  EXPECT_EQ(doc->password, std::optional<std::string>("user"));
  EXPECT_EQ(doc->editor->keys, (Keys{std::string("user"), std::string("user")}));
  ASSERT_TRUE(s.autosave_snapshots().empty());
}

TEST(Open, OwnerPasswordTheInspectorRefusesUsesTheRecoveredUserPassword) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  folium_testing::TempDir dir;
  const std::string pdf = encrypted_r3(dir);
  Session s = test_session();
  // The rasteriser accepts owner passwords itself; a reader that only takes the user
  // password shows the recovery path.
  s.faults.read_gate = [](const ReadAsk& ask) -> std::optional<OpenError> {
    if (ask.kind == ReadKind::Summary && ask.password == std::optional<std::string>("owner"))
      return OpenError::wrong_password();
    return std::nullopt;
  };
  const DocId id = open_ok(s, pdf, "r3.pdf", std::string("owner"));
  const Document* doc = s.get(id);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->password, std::optional<std::string>("user"));
  ASSERT_TRUE(doc->render.password);
  EXPECT_EQ(*doc->render.password, "user");
  EXPECT_EQ(doc->editor->keys, (Keys{std::string("user"), std::string("owner")}));

  // A wrong password has nothing to recover.
  auto wrong = s.open("r3.pdf", std::nullopt, buffer_of(pdf), std::string("other"));
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error().kind(), OpenError::Kind::WrongPassword);
}

// Page 0 of a document as its render configuration draws it: the error, and the text of a
// text request.
struct Drawn {
  std::optional<std::string> error;
  std::uint32_t width = 0;
  std::string text;
};
Drawn draw_first_page(const Document& doc) {
  folium_render::raster::PageRenderer renderer(doc.display_bytes, doc.render);
  Drawn out;
  const auto raster = renderer.render(folium_render::raster::RenderRequest{});
  out.error = raster.error;
  out.width = raster.width;
  folium_render::raster::RenderRequest text;
  text.kind = folium_render::raster::RequestKind::Text;
  const auto extracted = renderer.render(text);
  if (extracted.error && !out.error) out.error = extracted.error;
  if (extracted.text) out.text = folium_render::text::plain_text(*extracted.text);
  return out;
}

// An AES-256 file whose owner password is empty opens as qpdf and pdfinfo open it: without
// a password, with full access, its pages drawn; the empty password typed opens it too.
TEST(Open, AesFileWhoseOwnerPasswordIsEmptyOpensWithoutAsking) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  const std::string pdf = folium_testing::qpdf_rewrite(
      simple_pdf(1), {"--encrypt", "secretU", "", "256", "--allow-insecure", "--"});
  ASSERT_FALSE(pdf.empty());
  for (const std::optional<std::string>& typed :
       {std::optional<std::string>(), std::optional<std::string>("")}) {
    SCOPED_TRACE(typed ? "empty password typed" : "no password");
    Session s = test_session();
    auto id = s.open("owner-empty.pdf", std::nullopt, buffer_of(pdf), typed);
    ASSERT_TRUE(id.has_value()) << id.error().message();
    const Document* doc = s.get(*id);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->info.encrypted);
    ASSERT_TRUE(doc->editor);
    ASSERT_TRUE(doc->editor->store.security);
    EXPECT_FALSE(doc->editor->store.security->restricted());
    EXPECT_EQ(doc->info.pages.size(), 1u);
    const Drawn drawn = draw_first_page(*doc);
    EXPECT_FALSE(drawn.error) << *drawn.error;
    EXPECT_NE(drawn.text.find("Hello"), std::string::npos) << drawn.text;
    // Only the drawing reads a copy in the clear: a save stays encrypted as it was.
    folium_annot::NewAnnotation box;
    box.shape = folium_annot::shapes::Rectangle{{100, 100, 200, 200}};
    ASSERT_TRUE(s.apply(*id, Edit::AddAnnotation{box}));
    EXPECT_TRUE(s.get(*id)->info.encrypted);
    auto saved = s.save_bytes(*id);
    ASSERT_TRUE(saved.has_value()) << saved.error().message();
    EXPECT_EQ(qpdf_check(text_of(*saved)), "");
    folium_testing::TempDir dir;
    folium_testing::write_file(dir / "saved.pdf", text_of(*saved));
    const auto shown =
        folium_testing::run_tool({"qpdf", "--show-encryption", (dir / "saved.pdf").string()});
    EXPECT_NE(shown.out.find("R = 6"), std::string::npos) << shown.out;
  }
}

// A page tree deeper than the session's walk descends (1,100 levels over one page, which
// pdfinfo and mutool read) opens for viewing, its page drawn; edits are refused with the
// depth limit as the reason, not as a cycle, and saving keeps the file as it is.
TEST(Open, APageTreeTooDeepIsRefusedForItsDepth) {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
  for (int k = 0; k < 1100; ++k)
    objects.push_back("<< /Type /Pages /Kids [" + std::to_string(k + 3) + " 0 R] /Count 1 >>");
  objects.push_back("<< /Type /Page /MediaBox [0 0 612 792] >>");
  const std::string pdf = folium_testing::write_pdf(objects, 1);
  Session s = test_session();
  const DocId id = open_ok(s, pdf, "deep.pdf");
  const Document* doc = s.get(id);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->info.pages.size(), 1u);
  EXPECT_FALSE(draw_first_page(*doc).error);
  EXPECT_FALSE(doc->editor);
  folium_annot::NewAnnotation box;
  box.shape = folium_annot::shapes::Rectangle{{100, 100, 200, 200}};
  const auto refused = s.apply(id, Edit::AddAnnotation{box});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(),
            "this document can't be edited: the page tree is nested more than 1024 levels deep");
  auto saved = s.save_bytes(id);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(text_of(*saved), pdf);
}

// A text field with colours and a value but no appearance stream (as form generators
// write them, leaving the drawing to the viewer) is drawn from the bytes given to the
// renderer: its border, background and value show, while the saved file stays without an
// appearance. One with an appearance of its own is drawn from that.
TEST(Open, AFieldWithoutAnAppearanceIsDrawnFromItsValueAndColours) {
  const auto form = [](const std::string& widget_extra) {
    return folium_testing::write_pdf(
        {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /NeedAppearances true"
         " /DA (/Helv 0 Tf 0 g) >> >>",
         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Annots [4 0 R] >>",
         "<< /T (Name) /FT /Tx /V (Hello) /Subtype /Widget /F 4 /Rect [20 20 180 60]"
         " /MK << /BC [1 0 0] /BG [1 1 0] >> /DA (/Helv 12 Tf 0 g) " +
             widget_extra + " >>",
         "<< /Length 0 >>\nstream\n\nendstream"});
  };
  struct Case {
    const char* name;
    std::string pdf;
    bool drawn;
  };
  for (const Case& c : {Case{"without an appearance", form(""), true},
                        Case{"with an empty appearance", form("/AP << /N 5 0 R >>"), false}}) {
    SCOPED_TRACE(c.name);
    Session s;
    s.faults.processors = [] { return 2u; };
    const DocId id = open_ok(s, c.pdf);
    const Document* doc = s.get(id);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->display_bytes != doc->bytes, c.drawn);
    folium_render::raster::PageRenderer renderer(doc->display_bytes, doc->render);
    const auto raster = renderer.render(folium_render::raster::RenderRequest{});
    ASSERT_FALSE(raster.error) << raster.error.value_or("");
    ASSERT_EQ(raster.width, 200u);
    const auto pixel = [&](std::uint32_t x, std::uint32_t y_from_top) {
      const std::uint32_t v = raster.pixels.data()[y_from_top * raster.width + x];
      return std::array<unsigned, 3>{v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF};
    };
    const std::array<unsigned, 3> white{255, 255, 255};
    // The border's left edge at x 20.5, the background inside it (page y 55 is 45 from the top).
    const auto border = pixel(20, 60);
    const auto inside = pixel(30, 45);
    if (c.drawn) {
      EXPECT_GT(border[0], 200u);
      EXPECT_LT(border[1], 80u);
      EXPECT_LT(border[2], 80u);
      EXPECT_GT(inside[0], 200u);
      EXPECT_GT(inside[1], 200u);
      EXPECT_LT(inside[2], 80u);
    } else {
      EXPECT_EQ(border, white);
      EXPECT_EQ(inside, white);
    }
    folium_render::raster::RenderRequest text;
    text.kind = folium_render::raster::RequestKind::Text;
    const auto extracted = renderer.render(text);
    ASSERT_TRUE(extracted.text);
    EXPECT_EQ(folium_render::text::plain_text(*extracted.text).find("Hello") != std::string::npos,
              c.drawn);
    // Nothing of the drawing reaches the file.
    auto saved = s.save_bytes(id);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(text_of(*saved).find("/AP") != std::string::npos, !c.drawn);
  }
}

// The catalog (1), page tree (2), page (3), its text (4) and font (5) of a one-page file.
std::vector<std::string> hello_objects(const std::string& words) {
  const std::string content = "BT /F1 24 Tf 72 700 Td (" + words + ") Tj ET";
  return {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R "
      ">> >> /Contents 4 0 R >>",
      folium_testing::stream_object(content),
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
}

// The encryption dictionary of a file qpdf protects with the open password "user".
std::string foreign_encryption(folium_testing::TempDir& dir) {
  const std::string file = encrypted_r3(dir);
  const std::size_t filter = file.find("/Filter /Standard");
  const std::size_t start = file.rfind(" obj", filter) + 4;
  return file.substr(start, file.find("endobj", filter) - start);
}

// Files that the object layer reads, with repairs, and the rasteriser refuses: the pages
// are drawn from the object layer's repaired bytes (a full rewrite in memory), before and
// after a refresh, while the document's own bytes stay what was read.
TEST(Open, FileTheRasteriserRefusesIsDrawnFromTheRepairedBytes) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("mutool");
  folium_testing::TempDir dir;
  // No header, and an object at offset 0 that the table cannot name: only a rebuild reads it.
  std::string headerless = folium_testing::write_pdf(hello_objects("Headerless page"));
  headerless.erase(0, headerless.find("1 0 obj"));
  // Revision 3 with a /Length that no revision 3 key has (qpdf takes 128 bits).
  folium_testing::write_file(dir / "plain.pdf",
                             folium_testing::write_pdf(hello_objects("Odd key")));
  auto made = folium_testing::run_tool({"qpdf", "--allow-weak-crypto", "--object-streams=disable",
                                        "--encrypt", "", "owner", "128", "--use-aes=n", "--",
                                        (dir / "plain.pdf").string(), (dir / "r3.pdf").string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  std::string odd_key = folium_testing::read_file(dir / "r3.pdf");
  const auto length_at =
      odd_key.find("/Length 128", odd_key.rfind("<<", odd_key.find("/Filter /Standard")));
  ASSERT_NE(length_at, std::string::npos);
  odd_key.replace(length_at, 11, "/Length 127");
  // AES-128 whose crypt filter names a 40-bit key: qpdf takes the dictionary's 128 bits.
  folium_testing::write_file(dir / "short.pdf",
                             folium_testing::write_pdf(hello_objects("Short key")));
  made = folium_testing::run_tool({"qpdf", "--object-streams=disable", "--encrypt", "", "owner",
                                   "128", "--use-aes=y", "--", (dir / "short.pdf").string(),
                                   (dir / "r4.pdf").string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  std::string short_key = folium_testing::read_file(dir / "r4.pdf");
  const auto filter_at = short_key.find("/CFM /AESV2 /Length 16");
  ASSERT_NE(filter_at, std::string::npos);
  short_key.replace(filter_at + 20, 2, "5 ");
  // Plain objects under the encryption dictionary of another, protected file.
  std::vector<std::string> locked = hello_objects("Plain under a lock");
  locked.push_back(foreign_encryption(dir));
  const std::string foreign =
      folium_testing::write_pdf(locked, 1, "/Encrypt " + std::to_string(locked.size()) + " 0 R");

  struct Case {
    const char* name;
    std::string pdf;
    const char* words;
    bool updated;
  };
  for (const Case& c : {Case{"no header", headerless, "Headerless page", false},
                        Case{"key length unfit for its revision", odd_key, "Odd key", true},
                        Case{"key length its crypt filter misstates", short_key, "Short key", true},
                        Case{"encryption that does not fit plain objects", foreign,
                             "Plain under a lock", false}}) {
    SCOPED_TRACE(c.name);
    Session s = test_session();
    const DocId id = open_ok(s, c.pdf);
    Document* doc = s.get_mut(id);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->drawn_from_rewrite);
    EXPECT_EQ(text_of(doc->bytes), c.pdf);
    EXPECT_EQ(doc->info.pages.size(), 1u);
    EXPECT_FALSE(doc->editor->store.repairs().empty());
    for (int round = 0; round < 2; ++round) {
      const Drawn drawn = draw_first_page(*doc);
      EXPECT_FALSE(drawn.error) << drawn.error.value_or("");
      EXPECT_EQ(drawn.width, 612u);
      EXPECT_EQ(drawn.text, c.words);
      // What is drawn is a sound file that both outside judges read.
      EXPECT_EQ(qpdf_check(text_of(doc->display_bytes)), "");
      folium_testing::write_file(dir / "shown.pdf", text_of(doc->display_bytes));
      auto shown = folium_testing::run_tool({"mutool", "info", (dir / "shown.pdf").string()});
      EXPECT_NE(shown.out.find("Pages: 1"), std::string::npos) << shown.out << shown.err;
      if (round == 0) {
        ASSERT_TRUE(Steps::refresh(s, *doc).has_value());
      }
    }
    // Saving keeps the bytes of a file nobody changed; the key length written into the
    // encryption dictionary is a change, saved as an update. Either way, what is saved or
    // fully rewritten is read by qpdf and drawn without a rewrite.
    auto saved = s.save_bytes(id);
    ASSERT_TRUE(saved.has_value());
    if (c.updated) {
      EXPECT_EQ(qpdf_check(text_of(*saved)), "");
    } else {
      EXPECT_EQ(text_of(*saved), c.pdf);
    }
    auto full = s.save_full_bytes(id);
    ASSERT_TRUE(full.has_value()) << full.error().message();
    EXPECT_EQ(qpdf_check(text_of(*full)), "");
    for (const std::string& written : {text_of(*full), c.updated ? text_of(*saved) : ""}) {
      if (written.empty()) continue;
      Session again = test_session();
      const Document* reopened = again.get(open_ok(again, written));
      ASSERT_NE(reopened, nullptr);
      EXPECT_FALSE(reopened->drawn_from_rewrite);
      EXPECT_EQ(draw_first_page(*reopened).text, c.words);
    }
  }
}

// A file whose encryption dictionary does not fit its plain objects opens without a prompt
// and says so in its repair notes; a file protected by a real open password still asks for
// it, and a wrong password is still refused, for both.
TEST(Open, EncryptionThatDoesNotFitPlainObjectsOpensWithANote) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  folium_testing::TempDir dir;
  std::vector<std::string> locked = hello_objects("Plain under a lock");
  locked.push_back(foreign_encryption(dir));
  const std::string foreign =
      folium_testing::write_pdf(locked, 1, "/Encrypt " + std::to_string(locked.size()) + " 0 R");
  const std::string protected_file = encrypted_r3(dir);
  struct Case {
    const char* name;
    std::string pdf;
    bool opens;
  };
  for (const Case& c : {Case{"foreign dictionary", foreign, true},
                        Case{"real open password", protected_file, false}}) {
    SCOPED_TRACE(c.name);
    Session s = test_session();
    auto wrong = s.open("doc.pdf", std::nullopt, buffer_of(c.pdf), std::string("nope"));
    ASSERT_FALSE(wrong.has_value());
    EXPECT_EQ(wrong.error().kind(), OpenError::Kind::WrongPassword);
    auto none = s.open("doc.pdf", std::nullopt, buffer_of(c.pdf), std::nullopt);
    if (!c.opens) {
      ASSERT_FALSE(none.has_value());
      EXPECT_EQ(none.error().kind(), OpenError::Kind::PasswordRequired);
      continue;
    }
    ASSERT_TRUE(none.has_value()) << none.error().message();
    const Document* doc = s.get(*none);
    EXPECT_FALSE(doc->info.encrypted);
    EXPECT_EQ(doc->info.pages.size(), 1u);
    const auto notes = doc->repair_log();
    EXPECT_NE(std::find(notes.begin(), notes.end(), folium_cos::security::IGNORED_ENCRYPTION_NOTE),
              notes.end());
  }
}

// The encrypted files of the outside corpus open as the outside readers open them: with the
// empty password, or without an /Encrypt that names no dictionary; those whose streams are
// ciphertext that no password given decrypts still ask for one, as mutool does.
TEST(OpenCorpus, EncryptedFilesOpenAsTheirPeersDo) {
  FOLIUM_REQUIRE_TOOL("mutool");
  struct Case {
    const char* file;
    std::size_t pages;  // 0: asks for a password
  } cases[] = {
      {"PDFBOX-4352-0.pdf", 1}, {"bug1815476.pdf", 1},    {"empty_protected.pdf", 1},
      {"bug1782186.pdf", 0},    {"issue15893_reduced.pdf", 0}, {"issue3371.pdf", 0},
      {"issue6010_2.pdf", 0},   {"saslprep-r6.pdf", 0},
  };
  std::size_t found = 0;
  for (const Case& c : cases) {
    const auto path = folium_testing::corpus_dir() / c.file;
    if (!std::filesystem::exists(path)) continue;
    ++found;
    SCOPED_TRACE(c.file);
    Session s = test_session();
    auto id = s.open(c.file, path.string(), buffer_of(folium_testing::read_file(path)),
                     std::nullopt);
    auto judged = folium_testing::run_tool({"mutool", "info", path.string()});
    if (c.pages == 0) {
      ASSERT_FALSE(id.has_value());
      EXPECT_EQ(id.error().kind(), OpenError::Kind::PasswordRequired);
      EXPECT_NE(judged.err.find("cannot authenticate password"), std::string::npos) << judged.err;
      continue;
    }
    ASSERT_TRUE(id.has_value()) << id.error().message();
    EXPECT_EQ(s.get(*id)->info.pages.size(), c.pages);
  }
  if (found == 0) GTEST_SKIP() << "no corpus";
}

// A one-page file whose objects are numbered from 8388608: the object layer reads it as it
// is, while the rasteriser's reader (and its repair) takes no object number that high.
std::string high_numbered_page(const std::string& words) {
  constexpr std::uint32_t first = 8388608;
  const std::string content = "BT /F1 24 Tf 72 700 Td (" + words + ") Tj ET";
  const auto ref = [&](std::uint32_t i) { return std::to_string(first + i) + " 0 R"; };
  return folium_testing::write_pdf_numbered_from(
      first,
      {"<< /Type /Catalog /Pages " + ref(1) + " >>",
       "<< /Type /Pages /Kids [" + ref(2) + "] /Count 1 >>",
       "<< /Type /Page /Parent " + ref(1) + " /MediaBox [0 0 612 792] /Resources << /Font << /F1 " +
           ref(4) + " >> >> /Contents " + ref(3) + " >>",
       folium_testing::stream_object(content),
       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
}

// The text of page 0 as the document's render workers give it; the error when they fail.
std::string pool_text(Document& doc) {
  folium_render::raster::RenderRequest text;
  text.kind = folium_render::raster::RequestKind::Text;
  doc.pool.set_queue({text});
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until) {
    if (auto page = doc.pool.try_recv()) {
      if (page->error) return "error: " + *page->error;
      return page->text ? folium_render::text::plain_text(*page->text) : "";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return "error: no answer";
}

// A plain file (read without repairs) that the rasteriser refuses opens without asking the
// rasteriser; when its first page is drawn the refusal shows, and the page is drawn from the
// object layer's rewrite instead, by the workers and by a renderer of the document's own, before
// and after an edit's refresh. The document's own bytes stay those that were read.
TEST(Open, PlainFileTheRasteriserRefusesIsDrawnFromARewriteWhenFirstDrawn) {
  FOLIUM_REQUIRE_TOOL("mutool");
  folium_testing::TempDir dir;
  const std::string pdf = high_numbered_page("High numbers");
  folium_testing::write_file(dir / "high.pdf", pdf);
  // The outside judges: the rasteriser's own tool refuses the file, qpdf reads it.
  EXPECT_NE(folium_testing::run_tool({"mutool", "info", (dir / "high.pdf").string()}).exit_code, 0);
  EXPECT_EQ(qpdf_check(pdf), "");

  Session s = test_session();
  const DocId id = open_ok(s, pdf);
  Document* doc = s.get_mut(id);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->editor);
  EXPECT_TRUE(doc->editor->store.repairs().empty());
  EXPECT_FALSE(doc->drawn_from_rewrite);  // listed without the rasteriser
  EXPECT_EQ(doc->info.pages.size(), 1u);
  EXPECT_EQ(text_of(doc->bytes), pdf);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(pool_text(*doc), "High numbers");
    const Drawn drawn = draw_first_page(*doc);
    EXPECT_FALSE(drawn.error) << drawn.error.value_or("");
    EXPECT_EQ(drawn.width, 612u);
    EXPECT_EQ(drawn.text, "High numbers");
    if (round == 0) {
      // What the workers were handed is what the rasteriser refuses.
      folium_render::raster::RenderConfig bare = doc->render;
      bare.refused = nullptr;
      EXPECT_FALSE(folium_render::raster::PageRenderer(doc->display_bytes, bare).has_document());
      // A content refresh asks the rasteriser for the page count and meets the refusal:
      // the document goes on from the rewrite.
      ASSERT_TRUE(Steps::refresh_content(s, *doc, std::optional<Rescan>{}).has_value());
      EXPECT_TRUE(doc->drawn_from_rewrite);
      EXPECT_EQ(text_of(doc->bytes), pdf);
    }
  }
  // The words of the comparison and of field detection read the document's own bytes.
  std::vector<std::string> words;
  for (const auto& w : folium_engine::words(*s.snapshot(id))) words.push_back(w.text);
  EXPECT_EQ(words, (std::vector<std::string>{"High", "numbers"}));
  // Without an object layer that can read them, refused bytes stay refused.
  folium_render::raster::RenderConfig config = doc->render;
  folium_render::raster::PageRenderer refused(buffer_of("%PDF-1.7\nnothing here\n"), config);
  EXPECT_FALSE(refused.has_document());
}

// A revision 6 password that SASLprep changes ("SªSL\u00ADprep" is "SaSLprep"): the object
// layer prepares it itself, the rasteriser and qpdf take the bytes they are given, so every
// reader is handed the prepared form.
TEST(Open, RevisionSixPasswordIsHandedOnPrepared) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "plain.pdf",
                             folium_testing::write_pdf(hello_objects("Prepared password")));
  auto made = folium_testing::run_tool({"qpdf", "--encrypt", "SaSLprep", "owner", "256", "--",
                                        (dir / "plain.pdf").string(), (dir / "r6.pdf").string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const std::string pdf = folium_testing::read_file(dir / "r6.pdf");
  const std::string typed = "S\u00AASL\u00ADprep";
  EXPECT_NE(folium_testing::run_tool(
                {"qpdf", "--show-npages", "--password=" + typed, (dir / "r6.pdf").string()})
                .exit_code,
            0);
  Session s = test_session();
  const DocId id = open_ok(s, pdf, "r6.pdf", typed);
  Document* doc = s.get_mut(id);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->password, std::optional<std::string>("SaSLprep"));
  ASSERT_TRUE(doc->render.password);
  EXPECT_EQ(*doc->render.password, "SaSLprep");
  EXPECT_EQ(doc->info.pages.size(), 1u);
  Drawn drawn = draw_first_page(*doc);
  EXPECT_FALSE(drawn.error) << drawn.error.value_or("");
  EXPECT_EQ(drawn.text, "Prepared password");
  ASSERT_TRUE(Steps::refresh(s, *doc).has_value());
  detail::adopt_keys(*doc);
  EXPECT_EQ(*doc->render.password, "SaSLprep");
  drawn = draw_first_page(*doc);
  EXPECT_FALSE(drawn.error) << drawn.error.value_or("");
}

// Pages written directly inside /Kids, and a catalog written into the trailer: every page
// lists in the session's store as qpdf and mutool count them, and a save writes them as
// objects that qpdf checks without a warning.
// The session's summary takes the page-tree objects its own page walk read; it must be the
// summary a fresh inspection of the same bytes gives, with the pages in object streams
// behind an inner node, a comment and a field, plain and encrypted (AES-256, opened with
// the user password and with the owner password).
TEST(Open, SummaryIsTheFreshInspectionsWithPagesInObjectStreams) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [9 0 R] >> >>",
      "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 3 >>",
      "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] /Count 2 /Rotate 90 "
      "/MediaBox [0 0 300 400] >>",
      "<< /Type /Page /Parent 3 0 R /Contents 7 0 R /Annots [8 0 R 9 0 R] >>",
      "<< /Type /Page /Parent 3 0 R /Contents 7 0 R /CropBox [10 10 200 300] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 7 0 R >>",
      "<< /Length 34 >>\nstream\nBT /F1 12 Tf 72 720 Td (Hi) Tj ET\nendstream",
      "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (A note) /T (Ana) >>",
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Bea) /Rect [50 50 150 70] >>"};
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "plain.pdf", folium_testing::write_pdf(objects));
  const auto make = [&](std::vector<std::string> args, const std::string& name) {
    args.insert(args.begin(), "qpdf");
    args.push_back((dir / "plain.pdf").string());
    args.push_back((dir / name).string());
    auto r = folium_testing::run_tool(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return folium_testing::read_file(dir / name);
  };
  const std::string streams = make({"--object-streams=generate"}, "streams.pdf");
  const std::string locked =
      make({"--object-streams=generate", "--encrypt", "user", "owner", "256", "--"}, "locked.pdf");
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {streams, std::nullopt}, {locked, std::string("user")}, {locked, std::string("owner")}};
  for (const auto& [pdf, password] : cases) {
    Session s = test_session();
    const DocId id = open_ok(s, pdf, "streams.pdf", password);
    const Document* doc = s.get(id);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->info.pages.size(), 3u);
    ASSERT_EQ(doc->info.annotations.size(), 1u);
    auto fresh = folium_render::inspect::inspect(doc->bytes, doc->password);
    ASSERT_TRUE(fresh.has_value());
    EXPECT_TRUE(doc->info == *fresh) << password.value_or("no password");
  }
}

TEST(Open, DirectPagesAndCatalogListEveryPage) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  auto objects = hello_objects("Direct");
  const std::string page =
      "<< /Type /Page /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 "
      "R >> >> /Contents 4 0 R >>";
  objects[1] = "<< /Type /Pages /Kids [" + page + " " + page + "] /Count 2 >>";
  std::string direct_kids = folium_testing::write_pdf(objects);
  objects = hello_objects("Direct");
  std::string direct_root = folium_testing::write_pdf(objects);
  const auto root_at = direct_root.rfind("/Root 1 0 R");
  direct_root.replace(root_at, 11, "/Root << /Type /Catalog /Pages 2 0 R >>");
  for (const auto& [pdf, pages] : {std::pair{direct_kids, 2u}, std::pair{direct_root, 1u}}) {
    Session s = test_session();
    const DocId id = open_ok(s, pdf);
    const Document* doc = s.get(id);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->info.pages.size(), pages);
    EXPECT_EQ(folium_model::page_list(doc->editor->store)->size(), pages);
    auto saved = s.save_bytes(id);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(qpdf_check(text_of(*saved)), "");
    folium_testing::TempDir dir;
    folium_testing::write_file(dir / "saved.pdf", text_of(*saved));
    auto checked = folium_testing::run_tool({"qpdf", "--check", (dir / "saved.pdf").string()});
    EXPECT_EQ(checked.err, "");
    auto count = folium_testing::run_tool({"qpdf", "--show-npages", (dir / "saved.pdf").string()});
    EXPECT_EQ(count.out, std::to_string(pages) + "\n");
  }
}

TEST(Open, FaultsAreGuarded) {
  Session s = test_session();
  s.faults.read_gate = [](const ReadAsk&) -> std::optional<OpenError> {
    throw std::runtime_error("boom");
  };
  auto r = s.open("a.pdf", std::nullopt, buffer_of(simple_pdf()), std::nullopt);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(),
            "the file is not a readable PDF: reading it failed unexpectedly (boom)");
  EXPECT_TRUE(s.documents().empty());

  Session t = test_session();
  t.faults.open_store = [](Buffer, const std::optional<std::string>&,
                             std::uint64_t) -> std::expected<Store, folium_cos::CosError> {
    throw std::logic_error("inside");
  };
  const DocId id = open_ok(t, simple_pdf());
  const Document* doc = t.get(id);
  EXPECT_FALSE(doc->editor.has_value());
  ASSERT_TRUE(doc->edit_error.has_value());
  EXPECT_EQ(doc->edit_error->message(), "the document structure could not be read for editing");
}

TEST(Open, ObjectLayerRefusalOpensReadOnly) {
  Session s = test_session();
  s.faults.open_store = [](Buffer, const std::optional<std::string>&,
                             std::uint64_t) -> std::expected<Store, folium_cos::CosError> {
    return std::unexpected(folium_cos::CosError::syntax("bad xref", 9));
  };
  const DocId id = open_ok(s, simple_pdf());
  const std::string why = folium_cos::CosError::syntax("bad xref", 9).message();
  const Document* doc = s.get(id);
  ASSERT_TRUE(doc->edit_error.has_value());
  EXPECT_EQ(doc->edit_error->message(), why);
  EXPECT_EQ(doc->display_bytes, doc->bytes);
  auto full = s.save_full_bytes(id);
  ASSERT_FALSE(full.has_value());
  EXPECT_EQ(full.error().message(), "this document can't be edited: " + why);
  // Saving incrementally hands back the file as it is; refreshing changes nothing.
  EXPECT_EQ(s.save_bytes(id).value(), doc->bytes);
  EXPECT_TRUE(Steps::refresh(s, *s.get_mut(id)).has_value());
}

TEST(Open, FileOnlyTheInspectorReadsOpensReadOnly) {
  // The catalog and the page tree's root written as streams, and the offsets after them
  // shifted: the object layer finds neither a catalog nor a page tree to hang a new one
  // on, the rasteriser's reader repairs its way to the pages.
  std::string pdf = simple_pdf();
  const std::string catalog = "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\n";
  pdf.replace(pdf.find(catalog), catalog.size(),
              "1 0 obj\n<< /Type /Catalog /Pages 2 0 R /Length 0 >>stream\n\nendstream");
  const std::string tree = "/Count 1 >>\n";
  pdf.replace(pdf.find(tree), tree.size(), "/Count 1 /Length 0 >>stream\n\nendstream");
  Session s = test_session();
  const DocId id = open_ok(s, pdf);
  const Document* doc = s.get(id);
  ASSERT_NE(doc, nullptr);
  ASSERT_FALSE(doc->editor.has_value());
  const auto refused = Store::open(buffer_of(pdf));
  ASSERT_FALSE(refused.has_value());
  ASSERT_TRUE(doc->edit_error.has_value());
  EXPECT_EQ(doc->edit_error->message(), refused.error().message());
  EXPECT_EQ(doc->info.pages.size(), 1u);
  EXPECT_EQ(s.save_full_bytes(id).error().message(),
            "this document can't be edited: " + refused.error().message());
}

TEST(Open, OmittedFieldsAreNotedAsRepairs) {
  const std::pair<std::size_t, const char*> cases[] = {
      {1, "the form's /Fields list omits 1 field; it was read from the page annotations"},
      {2, "the form's /Fields list omits 2 fields; they were read from the page annotations"}};
  for (auto [n, sentence] : cases) {
    Session s = test_session();
    // `n` fields that only the page lists.
    std::vector<std::pair<std::string, std::string>> fields;
    for (std::size_t i = 0; i < n; ++i) fields.emplace_back("only" + std::to_string(i), "");
    const Document* doc = s.get(open_ok(s, fields_pdf(fields, 0)));
    const auto& repairs = doc->editor->store.repairs();
    EXPECT_NE(std::find(repairs.begin(), repairs.end(), sentence), repairs.end()) << sentence;
    EXPECT_EQ(doc->fields->size(), n);
  }
}

// A one-page form with an XFA entry: a dynamic one, to be laid out (it asks to be rendered
// and has no fields of its own), or a static one with a text field.
std::string xfa_pdf(bool needs_layout) {
  const std::string xml = "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\"></xdp:xdp>";
  std::vector<std::string> objects{
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" +
          std::string(needs_layout ? "" : "4 0 R") + "] /XFA 5 0 R >>" +
          (needs_layout ? " /NeedsRendering true" : "") + " >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]" +
          std::string(needs_layout ? "" : " /Annots [4 0 R]") + " >>",
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [72 700 272 720] /P 3 0 R >>",
      folium_testing::stream_object(xml)};
  return folium_testing::write_pdf(objects, 1);
}

// An XFA form opens through the XFA library: a dynamic form is laid out, a static one takes
// the values of its data. Packets that hold no template lay nothing out, which is said as a
// warning, and a static form without data takes nothing: either file opens as it is, with no
// layout report, no template and its scripts on.
TEST(OpenXfa, PacketsWithoutATemplateOpenTheFileAsItIs) {
  const struct {
    bool needs_layout;
    bool javascript_off;
    std::optional<std::string> warning;
  } cases[] = {
      {false, false, std::nullopt},
      {false, true, std::nullopt},
      {true, false,
       "This dynamic XFA form could not be laid out: the XFA template could not be read: the XFA "
       "packets hold no template"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.warning.value_or("static") + (c.javascript_off ? " (scripts off)" : ""));
    Session s = test_session();
    s.javascript_off = c.javascript_off;
    const std::string pdf = xfa_pdf(c.needs_layout);
    const Document* doc = s.get(open_ok(s, pdf));
    if (c.warning) {
      ASSERT_FALSE(doc->warnings.empty());
      EXPECT_EQ(doc->warnings.back().message(), *c.warning);
    } else {
      EXPECT_TRUE(doc->warnings.empty()) << doc->warnings.front().message();
    }
    EXPECT_EQ(text_of(doc->bytes), pdf);
    EXPECT_FALSE(doc->xfa_report != nullptr);
    EXPECT_EQ(doc->template_, nullptr);
    EXPECT_FALSE(doc->scripts_off);
    EXPECT_TRUE(doc->script_output.empty());
    EXPECT_TRUE(doc->editor->store.slots.empty());
  }
}

// A page of an XFA form is turned and saved: an edit that changes no field never needs the
// form's data writer. The saved file is an update of the original that qpdf passes.
TEST(OpenXfa, AnEditThatChangesNoFieldSaves) {
  Session s = test_session();
  const std::string pdf = xfa_pdf(false);
  const DocId id = open_ok(s, pdf);
  ASSERT_TRUE(s.get(id)->info.xfa.has_value());
  ASSERT_TRUE(s.apply(id, Edit::RotatePages{{0}, 90}));
  const auto saved = save_checked(s, id);
  ASSERT_TRUE(saved) << saved.error();
  const std::string& bytes = *saved;
  EXPECT_EQ(bytes.substr(0, pdf.size()), pdf);
}

// A line of an XFA form's page is rewritten, the page turned and the file saved: neither
// touches a field, so neither needs the form's data writer; a field edit goes through though
// the packets hold no datasets to take its value.
TEST(OpenXfa, ATextLineEditAndATurnSave) {
  const std::string xml = "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\"></xdp:xdp>";
  const std::string content = "BT /F1 12 Tf 72 650 Td (Name of the applicant) Tj ET";
  const std::string pdf = folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /XFA 5 0 R >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] /Contents 6 0 R "
       "/Resources << /Font << /F1 7 0 R >> >> >>",
       "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [72 700 272 720] /P 3 0 R >>",
       folium_testing::stream_object(xml),
       folium_testing::stream_object(content),
       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"},
      1);
  Session s = test_session();
  const DocId id = open_ok(s, pdf);
  ASSERT_TRUE(s.get(id)->info.xfa.has_value());
  const auto line = s.apply(id, Edit::ReplaceLine{0, 0, "Name of the owner"});
  ASSERT_TRUE(line) << line.error().message();
  ASSERT_TRUE(s.apply(id, Edit::RotatePages{{0}, 90}));
  const std::size_t undo = s.get(id)->editor->undo.size();
  const auto filled = s.apply(id, Edit::SetFieldValue{"name", folium_forms::FieldValue::text("1")});
  ASSERT_TRUE(filled) << filled.error().message();
  EXPECT_EQ(s.get(id)->editor->undo.size(), undo + 1);
  const auto saved = save_checked(s, id);
  ASSERT_TRUE(saved) << saved.error();
  const std::string& bytes = *saved;
  EXPECT_EQ(bytes.substr(0, pdf.size()), pdf);
  auto reread = folium_cos::document::Document::open(buffer_of(bytes));
  ASSERT_TRUE(reread);
  const auto lines = folium_edit::text::text_lines(*reread, 0);
  ASSERT_TRUE(lines && lines->size() == 1);
  EXPECT_EQ((*lines)[0].text, "Name of the owner");
}

// Every outside file opens, refreshes and saves, or fails with its message.
TEST(OpenCorpus, EveryFileOpensRefreshesAndSaves) {
  const auto files = folium_testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  const bool judge = folium_testing::have_tool("qpdf");
  int opened = 0, read_only = 0, rewritten = 0;
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    Session s = test_session();
    const std::string bytes = folium_testing::read_file(file);
    auto id = s.open(file.filename().string(), file.string(), buffer_of(bytes), std::nullopt);
    if (!id) {
      EXPECT_FALSE(id.error().message().empty());
      continue;
    }
    ++opened;
    Document* doc = s.get_mut(*id);
    if (!doc->editor) {
      ++read_only;
      EXPECT_FALSE(doc->edit_error->message().empty());
      continue;
    }
    store_changes::set_info(doc->editor->store, "Title", "Corpus");
    auto refreshed = Steps::refresh_scoped(s, *doc, Scope::Info);
    if (!refreshed) {
      EXPECT_FALSE(refreshed.error().message().empty());
      continue;
    }
    auto saved = s.save_bytes(*id);
    if (!saved) {
      EXPECT_FALSE(saved.error().message().empty());
      continue;
    }
    // The original bytes stay in front of the update, unless the object layer found no
    // usable cross-reference section to append to (it rebuilt the file), or the file was
    // read with repairs (or with a page tree other readers read otherwise): it is then
    // written whole, as the program reads it, and qpdf counts the pages the program shows.
    const bool incremental = text_of(*saved).compare(0, bytes.size(), bytes) == 0;
    if (!incremental) {
      ++rewritten;
      const Store& store = doc->editor->store;
      EXPECT_TRUE(store.revisions().empty() || !doc->repair_log().empty() ||
                  !folium_model::page_list(store)->shape().plain());
      if (judge && !doc->info.encrypted) {
        folium_testing::TempDir dir;
        folium_testing::write_file(dir / "saved.pdf", text_of(*saved));
        const auto counted =
            folium_testing::run_tool({"qpdf", "--show-npages", (dir / "saved.pdf").string()});
        EXPECT_EQ(counted.out, std::to_string(doc->info.pages.size()) + "\n");
      }
    }
    if (judge && !doc->info.encrypted) {
      // qpdf judges the update only where it accepts the original.
      folium_testing::TempDir dir;
      folium_testing::write_file(dir / "in.pdf", bytes);
      if (folium_testing::run_tool({"qpdf", "--check", (dir / "in.pdf").string()}).exit_code == 0) {
        EXPECT_EQ(qpdf_check(text_of(*saved)), "");
      }
    }
    auto marked = s.mark_saved(*id, *saved, std::nullopt);
    EXPECT_TRUE(marked.has_value()) << (marked ? "" : marked.error().message());
  }
  EXPECT_GT(opened, 0);
  std::printf("corpus: %zu files, %d opened, %d read-only, %d rewritten whole\n", files.size(),
              opened, read_only, rewritten);
}

}  // namespace
}  // namespace folium_engine::test
