// Sniffing, text decoding, text layout and blank documents, judged by qpdf and pdftotext.

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <cmath>
#include <limits>

#include "folium/cos/document.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/create/create.hpp"
#include "support.hpp"

namespace {

using folium_create::SourceKind;
using folium_testing::run_tool;
using folium_testing::TempDir;

// Feeds tables of byte strings and page sizes to `folium_create` and checks what comes back at
// three depths. Sniffing and decoding are compared as returned values. Layout is checked on the
// decoded content stream that `create_test::page_content` extracts, so expectations there are
// literal PDF operators in the font's single-byte encoding. The last step saves the made document
// into a `TempDir` and lets outside tools read it; those tests skip themselves when a required
// tool is absent.
std::string pad(std::size_t n) { return std::string(n, ' '); }

// A recognised signature wins over the name, so JPEG bytes called "photo.txt" are an image; the
// extension, in any letter case, decides when no signature matches. The "%PDF-" marker must end
// within the first 1024 bytes: after 1019 spaces its five bytes end exactly there, after 1020 they
// run one past. Literals holding zero bytes carry an explicit length, since the string would
// otherwise stop at the first zero.
TEST(SourceKind, TellsFilesApartByBytesThenName) {
  const std::string jpeg = "\xFF\xD8\xFF\xE0";
  std::string bmp64 = "BM" + std::string(16, '\0');
  // Offset 14 of a BMP holds the low byte of its info header size. "BM" alone is not enough: the
  // same 18 bytes are refused with 64 there and taken as an image with 40.
  bmp64[14] = 64;
  std::string bmp40 = bmp64;
  bmp40[14] = 40;
  struct Row {
    std::string name, bytes;
    std::optional<SourceKind> kind;
  } rows[] = {
      {"photo.txt", jpeg, SourceKind::Image},
      {"NOTES.TXT", "hello", SourceKind::Text},
      {"notes.Text", "hello", SourceKind::Text},
      {"notes.md", "hello", std::nullopt},
      {"", "hello", std::nullopt},
      {"a.bin", pad(1019) + "%PDF-1.7", SourceKind::Pdf},
      {"a.bin", pad(1020) + "%PDF-1.7", std::nullopt},
      {"a.bin", bmp64, std::nullopt},
      {"a.bin", bmp40, SourceKind::Image},
      {"a.bin", std::string("\x89PNG\r\n\x1A\n", 8), SourceKind::Image},
      {"a.bin", std::string("II\x2A\x00", 4), SourceKind::Image},
      {"a.bin", "GIF89a", SourceKind::Image},
      {"a.bin", std::string("\x00\x00\x00\x0CjP  \r\n\x87\n", 12), SourceKind::Image},
      {"a.bin", "\xFF\x4F\xFF\x51", SourceKind::Image},
      {"x.txt", "%PDF-1.4", SourceKind::Pdf},
  };
  for (const auto& row : rows)
    EXPECT_EQ(folium_create::source_kind(row.name, row.bytes), row.kind) << row.name << " " << row.bytes.size();
}

// A byte order mark decides first, then valid UTF-8, then a guess between windows-1252 and
// windows-1254. FE reads as U+015F beside FC, but one E1 in the text tips the same bytes to
// windows-1252, where FE is U+00FE. Broken input after a mark, such as a stray FF or a lone
// surrogate, becomes U+FFFD instead of failing. Just the first mark is dropped; a second one stays
// as a character. Literals are split after some hex escapes because a following "e" or "b" would
// be read as another hex digit.
TEST(DecodeText, FollowsTheMarksAndGuessesTheCodePage) {
  struct Row {
    std::string bytes, text;
  } rows[] = {
      {"A\xE9", "A\xC3\xA9"},
      {"G\xFCzel \xFE" "e", "G\xC3\xBCzel \xC5\x9F" "e"},
      {"G\xFCzel \xFE" "e\xE1", "G\xC3\xBCzel \xC3\xBE" "e\xC3\xA1"},
      {"\xFF\xFE", ""},
      {"\xEF\xBB\xBF" "a\xFF", "a\xEF\xBF\xBD"},
      {std::string("\xFF\xFE" "A\0\x3D\xD8\x00\xDE", 8), "A\xF0\x9F\x98\x80"},
      {std::string("\xFE\xFF\x00" "A\xD8\x3D", 6), "A\xEF\xBF\xBD"},
      {std::string("\xFF\xFE\xFF\xFE" "b\0", 6), "\xEF\xBB\xBF" "b"},
      {"plain \xC3\xA9", "plain \xC3\xA9"},
      {"\x80\x9E", "\xE2\x82\xAC\xC5\xBE"},
  };
  for (const auto& row : rows) EXPECT_EQ(folium_create::decode_text(row.bytes), row.text);
}

// The single-byte tables agree with ICU's converters wherever those define a character.
TEST(DecodeText, CodePageTablesAgreeWithIcu) {
  for (const char* name : {"windows-1252", "windows-1254"}) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(name, &status);
    ASSERT_TRUE(U_SUCCESS(status)) << name;
    for (int b = 0x80; b <= 0xFF; ++b) {
      // A byte that selects the code page (windows-1254 needs one of its own letters).
      std::string input = "a" + std::string(1, static_cast<char>(b));
      // The added byte also keeps the input from being valid UTF-8: FE never occurs there, and a
      // final E1 is a lead byte without its continuation. Without it, some values of `b` might not
      // reach the code page tables.
      if (std::string_view(name) == "windows-1254") input += "\xFE";
      else input += "\xE1";
      const std::string ours = folium_create::decode_text(input);
      char16_t out[8];
      // A fresh status is needed for each byte, because ICU calls do nothing when handed a status
      // that already holds a failure.
      UErrorCode st = U_ZERO_ERROR;
      // Stopping on unmapped bytes turns them into a failure that the loop can skip, in place of
      // ICU's default substitution character.
      ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &st);
      // ICU receives just the byte under test, past the leading "a". That is why `ours` is
      // compared from index 1 and by prefix: the selecting byte still follows.
      const int32_t n = ucnv_toUChars(conv, reinterpret_cast<UChar*>(out), 8, input.data() + 1, 1, &st);
      if (U_FAILURE(st) || n != 1 || out[0] == 0xFFFD || out[0] == 0x1A) continue;
      const char32_t c = out[0];
      const std::string expected = folium_cos::utf8::from_utf32(std::u32string(1, c));
      if (b >= 0x80 && b <= 0x9F && c < 0xA0) continue;  // undefined bytes: WHATWG keeps C1 controls
      EXPECT_TRUE(ours.substr(1).starts_with(expected)) << name << " byte " << b;
    }
    // The checks inside the byte loop are `EXPECT`, which carry on after a failure, so the
    // converter opened for this code page is closed even then.
    ucnv_close(conv);
  }
}

// Reads the /Count that the page tree root declares and does not walk /Kids. The catalog and its
// /Pages reference must exist, as nothing here tests for them.
std::size_t page_count(const folium_create::Document& doc) {
  const auto pages = doc.get(doc.get(doc.root()->num)->as_dict()->reference("Pages")->num);
  return static_cast<std::size_t>(*pages->as_dict()->integer("Count"));
}

TEST(FromText, RefusesTheFirstCharacterTheFontCannotDraw) {
  auto made = folium_create::from_text("t", "one\ntwo\nthree\nfour \xE4\xB8\xAD\n", 612, 792, 11);
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().message(),
            "the standard fonts can't draw \"\xE4\xB8\xAD\" (U+4E2D) in the text (line 4); only Western "
            "European characters can be written there for now");
  EXPECT_TRUE(folium_create::from_text("t", "a\fb\tc\r\n", 612, 792, 11));
  EXPECT_FALSE(folium_create::from_text("t", "a\x7F", 612, 792, 11));
}

// Compatibility forms are a fallback for what the font can't draw. The superscript two stays B2
// and does not become "2", whereas the fi ligature turns into two letters and "e" plus a combining
// accent into E9.
TEST(FromText, WritesCompatibilityCharactersAsTheirLetters) {
  struct Row {
    const char* what;
    std::string text;
    std::string line;  // the first line as the page's content writes it
  } rows[] = {
      {"the fi ligature", "\xEF\xAC\x81nal", "(final)"},
      {"the ffl ligature", "wa\xEF\xAC\x84" "e", "(waffle)"},
      {"full-width letters", "\xEF\xBC\xA1\xEF\xBC\xA2", "(AB)"},
      {"a letter and a combining accent", "cafe\xCC\x81", "(caf\xE9)"},
      {"a superscript the font draws stays", "m\xC2\xB2", "(m\xB2)"},
      {"the ellipsis the font draws stays", "a\xE2\x80\xA6", "(a\x85)"},
      {"a no-break space stays", "a\xC2\xA0\xEF\xAC\x81", "(a\xA0" "fi)"},
  };
  for (const auto& row : rows) {
    auto made = folium_create::from_text("t", row.text, 612, 792, 11);
    ASSERT_TRUE(made) << row.what << ": " << made.error().message();
    const std::string content = create_test::page_content(*made, 0);
    // The leading newline anchors the match to the start of a shown line, right after the
    // operators that open the stream.
    EXPECT_NE(content.find("\n" + row.line + " Tj T*"), std::string::npos)
        << row.what << ": " << content;
  }
  // What has no drawable compatibility form is still refused, named as it was written.
  auto refused = folium_create::from_text("t", "\xEF\xAC\x81\n\xE2\x84\x96 \xE4\xB8\xAD", 612, 792, 11);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message().find("\"\xE4\xB8\xAD\" (U+4E2D) in the text (line 2)"),
            std::string::npos)
      << refused.error().message();
}

// The result pairs the document with the number of characters replaced. The note and an empty line
// come before the text, and are left out when that number is 0.
TEST(FromText, EscapedWritesCodePointsUnderANote) {
  auto made = folium_create::from_text_escaped("t", "x\xE2\x98\x83", 612, 792, 11);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->second, 1u);
  const std::string content = create_test::page_content(made->first, 0);
  EXPECT_NE(content.find("(Characters Helvetica can't draw are written as [U+XXXX] code points.) Tj T*\n() Tj T*\n(x[U+2603]) Tj T*"),
            std::string::npos)
      << content;
  auto plain = folium_create::from_text_escaped("t", "plain", 612, 792, 11);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->second, 0u);
  EXPECT_EQ(create_test::page_content(plain->first, 0).find("Characters"), std::string::npos);
}

TEST(SetText, ClampsTheSizeAndStartsTheStream) {
  struct Row {
    double size;
    std::string head;
  } rows[] = {
      {0, "BT /F1 11 Tf 13.750 TL 72 709.000 Td\n"},
      {-1, "BT /F1 11 Tf 13.750 TL 72 709.000 Td\n"},
      {std::nan(""), "BT /F1 11 Tf 13.750 TL 72 709.000 Td\n"},
      {2, "BT /F1 4 Tf 5.000 TL 72 716.000 Td\n"},
      {100, "BT /F1 72 Tf 90.000 TL 72 648.000 Td\n"},
      {10.5, "BT /F1 10.5 Tf 13.125 TL 72 709.500 Td\n"},
  };
  for (const auto& row : rows) {
    auto made = folium_create::set_text("t", "hi", 612, 792, row.size);
    ASSERT_TRUE(made);
    EXPECT_TRUE(create_test::page_content(*made, 0).starts_with(row.head)) << row.size;
  }
}

// A form feed at either end still yields a page, holding one empty line, and empty text gives one
// page. On a page 100 points high the first baseline is at 100 - 72 - 11 = 17, yet a line is
// placed, so layout always advances. Parentheses and backslashes must be escaped inside a PDF
// string.
TEST(SetText, FormFeedsAndShortPagesBreakPages) {
  struct Row {
    std::string text;
    double height;
    std::vector<std::string> pages;
  } rows[] = {
      {"", 792, {"() Tj T*\n"}},
      {"a\fb", 792, {"(a) Tj T*\n", "(b) Tj T*\n"}},
      {"a\f", 792, {"(a) Tj T*\n", "() Tj T*\n"}},
      {"\fa", 792, {"() Tj T*\n", "(a) Tj T*\n"}},
      {"a\nb", 144, {"(a) Tj T*\n", "(b) Tj T*\n"}},
      {"a\nb", 100, {"(a) Tj T*\n", "(b) Tj T*\n"}},
      {"(x)\\\ty", 792, {"(\\(x\\)\\\\    y) Tj T*\n"}},
  };
  for (const auto& row : rows) {
    auto made = folium_create::set_text("t", row.text, 612, row.height, 11);
    ASSERT_TRUE(made);
    // Has to stop the test on a mismatch, because the loop below indexes the document's pages by
    // the expected count.
    ASSERT_EQ(page_count(*made), row.pages.size()) << row.text;
    for (std::size_t i = 0; i < row.pages.size(); ++i) {
      const std::string content = create_test::page_content(*made, i);
      // Drops the opening line with font and position, which the size test covers, so rows list
      // just the shown lines.
      const auto body = content.substr(content.find('\n') + 1);
      EXPECT_EQ(body, row.pages[i] + "ET\n") << row.text << " page " << i;
    }
  }
}

TEST(FromText, OutsideToolsReadTheDocument) {
  if (!folium_testing::have_tool("qpdf") || !folium_testing::have_tool("pdftotext"))
    GTEST_SKIP() << "qpdf or pdftotext missing";
  std::string text = "Caf\xC3\xA9 \xE2\x82\xAC 5\n";
  for (int i = 0; i < 120; ++i) text += "line " + std::to_string(i) + " of a long text\n";
  auto made = folium_create::from_text("Relat\xC3\xB3rio", text, 612, 792, 11);
  ASSERT_TRUE(made);
  TempDir dir;
  const std::string path = create_test::saved(dir, *made);
  // qpdf exits with a nonzero code for warnings as well as errors, so 0 demands a file it reads
  // without complaint.
  EXPECT_EQ(run_tool({"qpdf", "--check", path}).exit_code, 0);
  const auto out = run_tool({"pdftotext", "-layout", path, "-"}).out;
  EXPECT_NE(out.find("Caf\xC3\xA9 \xE2\x82\xAC 5"), std::string::npos) << out.substr(0, 200);
  EXPECT_NE(out.find("line 119 of a long text"), std::string::npos);
  const auto info = run_tool({"pdfinfo", path}).out;
  EXPECT_NE(info.find("Title:           Relat\xC3\xB3rio"), std::string::npos) << info;
  EXPECT_NE(info.find("Producer:        Folium"), std::string::npos);
  // The text has 121 lines; at a leading of 13.75 they need 1663.75 points, more than two
  // 792-point pages offer.
  EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
  EXPECT_NE(info.find("612 x 792 pts"), std::string::npos);
  const auto fonts = run_tool({"pdffonts", path}).out;
  EXPECT_NE(fonts.find("Helvetica"), std::string::npos);
  EXPECT_NE(fonts.find("Type 1"), std::string::npos);
}

// The ligatures are stored as separate letters, so extracted text matches a plain search for
// "oficio".
TEST(FromText, PdftotextReadsTheLettersOfALigature) {
  if (!folium_testing::have_tool("pdftotext")) GTEST_SKIP() << "pdftotext missing";
  auto made = folium_create::from_text("t", "o\xEF\xAC\x81" "cio de\xEF\xAC\x82" "ex\xC3\xA3o\n", 612, 792, 11);
  ASSERT_TRUE(made);
  TempDir dir;
  const auto out = run_tool({"pdftotext", create_test::saved(dir, *made), "-"}).out;
  EXPECT_NE(out.find("oficio deflex\xC3\xA3o"), std::string::npos) << out;
}

// Both limits are inclusive: sides from 3 to 14400 points and counts from 1 to 10000. The rows
// step just outside them, and an infinite side is refused with the same message.
TEST(Blank, ChecksSizeAndCount) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    double w, h;
    std::uint32_t count;
    bool ok;
  } rows[] = {{612, 792, 0, false},  {612, 792, 10001, false}, {2.9, 792, 1, false},
              {14400.5, 792, 1, false}, {612, inf, 1, false},   {3, 3, 1, true},
              {14400, 14400, 10000, true}};
  for (const auto& row : rows) {
    auto made = folium_create::blank(row.w, row.h, row.count);
    EXPECT_EQ(made.has_value(), row.ok) << row.w << " " << row.h << " " << row.count;
    if (!made) EXPECT_EQ(made.error().message(), "invalid page size or count");
    else EXPECT_EQ(page_count(*made), row.count);
  }
}

TEST(Blank, QpdfReadsTheLetterPage) {
  if (!folium_testing::have_tool("qpdf")) GTEST_SKIP() << "qpdf missing";
  auto made = folium_create::blank(612, 792, 2);
  ASSERT_TRUE(made);
  TempDir dir;
  const std::string path = create_test::saved(dir, *made);
  EXPECT_EQ(run_tool({"qpdf", "--check", path}).exit_code, 0);
  // The option prints the bare number and a newline, which allows an exact comparison.
  EXPECT_EQ(run_tool({"qpdf", "--show-npages", path}).out, "2\n");
  const auto json = run_tool({"qpdf", "--json", "--json-key=pages", path}).out;
  EXPECT_NE(json.find("\"pages\""), std::string::npos);
}

}  // namespace
