// The engine: its messages, loading, the pixel buffers it takes, the words it cuts from
// the engine's lines, and recognition through one shared engine on several threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/ocr/ocr.hpp"
#include "folium/render/raster/renderer.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"

namespace {

using folium_ocr::Line;
using folium_ocr::Models;
using folium_ocr::Ocr;
using folium_ocr::OcrError;
using folium_ocr::Symbol;
using folium_ocr::Word;

// The engine is built on the first call and kept for the whole run, as a function's static is set
// up once even when threads race for it. The pointer is null both when the folder lacks a model
// file and when loading refuses the files, so callers must check it before use.
std::shared_ptr<const Ocr> test_engine() {
  static const auto engine = [] {
    std::shared_ptr<const Ocr> out;
    if (auto models = Models::in_dir(FOLIUM_TEST_MODELS_DIR))
      if (auto loaded = Ocr::load(*models)) out = *loaded;
    return out;
  }();
  return engine;
}

// Declares the named variable in the caller's scope, so it must stand as statements of its own in
// the test body. The skip returns from the enclosing function: inside a helper it would end only
// the helper, and the test would go on with a null engine.
#define NEED_ENGINE(engine)                                                                   \
  const auto engine = test_engine();                                                          \
  if (!engine) GTEST_SKIP() << "the text recognition models are not in " FOLIUM_TEST_MODELS_DIR \
                               " (install tesseract-ocr-eng and tesseract-ocr-por)"

// A Letter page of Helvetica lines, drawn at 300 dpi as RGBA.
struct Picture {
  // Four bytes a pixel, so pixel i begins at i * 4 and the size is width * height * 4.
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
// Writes a one-page PDF in memory and renders it. The lines go into PDF strings unescaped, so a
// backslash or an unpaired parenthesis in one would alter the page's content.
Picture page_picture(const std::vector<std::string>& lines) {
  // The ' operator moves down by the leading (30) before it shows its string, so the first line
  // stands at 700 - 30 = 670 and the second at 640. Expected positions in the tests start from
  // 670, not 700.
  std::string content = "BT /F1 24 Tf 72 700 Td 30 TL";
  for (const auto& line : lines) content += " (" + line + ") '";
  content += " ET";
  // The objects refer to each other by their place in this list, counted from one: 4 0 R is the
  // content stream, 5 0 R the font. One inserted in the middle would shift the references after
  // it.
  const std::string pdf = folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
       "/Resources << /Font << /F1 5 0 R >> >> >>",
       folium_testing::stream_object(content),
       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"});
  folium_render::raster::PageRenderer renderer(
      folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(pdf.begin(), pdf.end())), {});
  folium_render::raster::RenderRequest request;
  // A PDF unit is 1/72 inch, so the 612 by 792 page comes out at about 2550 by 3300 pixels.
  request.scale = 300.0F / 72.0F;
  auto rendered = renderer.render(request);
  // EXPECT rather than ASSERT, since a fatal assertion returns without a value and this function
  // has one to return.
  EXPECT_FALSE(rendered.error) << rendered.error.value_or("");
  const auto bytes = rendered.pixels.bytes();
  return {{bytes.begin(), bytes.end()}, rendered.width, rendered.height};
}

// Flattens the lines into one list of words in reading order. Line breaks and boxes are lost, so a
// test that cares about them must check the lines as well.
std::vector<std::string> texts(const std::vector<Line>& lines) {
  std::vector<std::string> out;
  for (const auto& line : lines)
    for (const auto& word : line.words) out.push_back(word.text);
  return out;
}

TEST(OcrError, Messages) {
  const std::vector<std::pair<OcrError, std::string>> cases = {
      {OcrError::not_installed(),
       "the text recognition models are not installed (reinstall Folium, or set FOLIUM_MODELS to "
       "the folder that holds them)"},
      {OcrError::load("/m/a.traineddata", "broken"), "loading /m/a.traineddata: broken"},
      {OcrError::failed("no"), "text recognition failed: no"},
      {OcrError::empty_image(), "the image is empty"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(error.message(), text);
}

TEST(Alphabet, AsciiTheEuroAndTheAccentedLetters) {
  // The size and offsets count UTF-8 bytes, not characters: the euro sign takes three (43 to 45),
  // A follows at 46, and 46 + 26 capitals puts a at 72.
  EXPECT_EQ(folium_ocr::ALPHABET.size(), 198u);
  EXPECT_EQ(folium_ocr::ALPHABET.substr(0, 12), " 0123456789!");
  // The literal is split because a hex escape takes in every hex digit that follows, and A would
  // be read as part of \xAC.
  EXPECT_EQ(folium_ocr::ALPHABET.substr(43, 4), "\xE2\x82\xAC" "A");
  EXPECT_EQ(folium_ocr::ALPHABET.substr(72, 26), "abcdefghijklmnopqrstuvwxyz");
  // Every letter Portuguese writes with a mark.
  for (const char* letter : {"á", "à", "â", "ã", "é", "ê", "í", "ó", "ô", "õ", "ú", "ü", "ç", "Á",
                             "À", "Â", "Ã", "É", "Ê", "Í", "Ó", "Ô", "Õ", "Ú", "Ç", "ª", "º"})
    EXPECT_NE(folium_ocr::ALPHABET.find(letter), std::string_view::npos) << letter;
}

TEST(Ocr, LoadRefusesFilesThatAreNotModels) {
  folium_testing::TempDir tmp;
  folium_testing::write_file(tmp / "text-detection.traineddata", "not a model");
  folium_testing::write_file(tmp / "text-recognition.traineddata", "");
  // The search for models checks that both files exist, not what they hold, so these two get
  // through and it is left to load to refuse them.
  const auto models = Models::in_dir(tmp.path());
  ASSERT_TRUE(models);
  auto loaded = Ocr::load(*models);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().kind(), OcrError::Kind::NotModelData);
  // Both files are bad here, and the error names the detection model: that one is reported first.
  EXPECT_EQ(loaded.error().what, models->detection.string());

  // A good detection model and a broken recognition model: the second path is named.
  if (auto real = Models::in_dir(FOLIUM_TEST_MODELS_DIR)) {
    // Pairs the real detection model with the empty recognition file, so the refusal can come only
    // from the second. Without the real models this half is passed over and the checks above still
    // count.
    auto half = Ocr::load({real->detection, models->recognition});
    ASSERT_FALSE(half);
    EXPECT_EQ(half.error().what, models->recognition.string());
  }
}

TEST(Ocr, LinesCutAtSpaces) {
  // The bottom edge grows with x (20 + x), so characters of one word have different heights. This
  // shows whether a word's box is a true union or just its first character's box.
  auto s = [](std::string text, int x) { return Symbol{std::move(text), x, 10, x + 8, 20 + x}; };
  struct Case {
    // The outer list is the engine's lines, the inner one the characters of a line.
    std::vector<std::vector<Symbol>> symbols;
    std::vector<Line> lines;
  };
  // In "hi" the boxes {0, 10, 8, 20} and {8, 10, 16, 28} join into {0, 10, 16, 28}. Two spaces in
  // a row give no empty word between them, and a line left without words gives no line at all.
  const std::vector<Case> cases = {
      {{{s("a", 0), s(" ", 8), s(" ", 16), s("b", 24)}},
       {{{Word{"a", {0, 10, 8, 20}}, Word{"b", {24, 10, 32, 44}}}}}},
      {{{s(" ", 0), s(" ", 8)}}, {}},
      {{{}}, {}},
      // A word's box holds all its characters; a word of white space only is dropped.
      {{{s("h", 0), s("i", 8), s(" ", 16), s("\xC2\xA0", 24)}, {s("x", 40)}},
       {{{Word{"hi", {0, 10, 16, 28}}}}, {{Word{"x", {40, 10, 48, 60}}}}}},
  };
  for (const auto& c : cases) EXPECT_EQ(folium_ocr::lines_of(c.symbols), c.lines);
}

TEST(Ocr, PixelBuffers) {
  NEED_ENGINE(engine);
  struct Case {
    std::size_t bytes;
    std::uint32_t width;
    std::uint32_t height;
    std::optional<std::string> error;
  };
  const std::string channels = "text recognition failed: channel count is not 1, 3 or 4";
  const std::string multiple =
      "text recognition failed: data length is not a multiple of `width * height`";
  // The channel count is bytes / (width * height): 16 / 4 is 4, while 8 / 4 is 2 and is refused,
  // and 10 / 4 leaves a remainder. Emptiness has to be settled first, because a zero side would
  // make the divisor zero; hence 10 bytes at 0 by 0 is an empty image and not a bad length.
  const std::vector<Case> cases = {
      {16, 2, 2, std::nullopt},  // RGBA, recognised as RGB
      {12, 2, 2, std::nullopt},  // RGB
      {4, 2, 2, std::nullopt},   // grey
      {8, 2, 2, channels},
      {10, 2, 2, multiple},
      {0, 2, 2, "the image is empty"},
      {16, 0, 2, "the image is empty"},
      {16, 2, 0, "the image is empty"},
      {10, 0, 0, "the image is empty"},
      {20, 1, 1, channels},
  };
  for (const auto& c : cases) {
    // Every byte is 255, a blank white picture, so an accepted buffer reads as an empty list of
    // lines and not as an error.
    const std::vector<std::uint8_t> pixels(c.bytes, 255);
    auto read = engine->recognize(pixels, c.width, c.height);
    if (c.error) {
      ASSERT_FALSE(read) << c.bytes;
      EXPECT_EQ(read.error().message(), *c.error) << c.bytes;
    } else {
      ASSERT_TRUE(read) << c.bytes << ": " << read.error().message();
      EXPECT_TRUE(read->empty());
    }
  }
}

TEST(Ocr, ReadsAPage) {
  NEED_ENGINE(engine);
  const Picture picture = page_picture({"Quick brown foxes", "jump over 42 lazy dogs"});
  auto read = engine->recognize(picture.rgba, picture.width, picture.height);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(texts(*read),
            (std::vector<std::string>{"Quick", "brown", "foxes", "jump", "over", "42", "lazy", "dogs"}));
  // The word list above would be the same if both lines had run together, so the count is checked
  // too. It also guards the front() calls below.
  ASSERT_EQ(read->size(), 2u);
  // "Quick" starts one inch in and stands on the first baseline, 670 pt up.
  const Word& first = read->front().words.front();
  // 72 pt is one inch, 300 pixels at this scale; the tolerance of 12 pixels is about 2.9 pt.
  EXPECT_NEAR(first.rect.x0, 300, 12);
  // PDF heights run up from the bottom and pixel rows down from the top, so the baseline lies (792
  // - 670) * 300 / 72, about 508 pixels, down the picture.
  EXPECT_NEAR(first.rect.y1, (792 - 670) * 300.0 / 72, 12);
  for (const auto& line : *read)
    for (const auto& word : line.words) {
      EXPECT_LT(word.rect.x0, word.rect.x1);
      EXPECT_LT(word.rect.y0, word.rect.y1);
    }
}

// A Portuguese page keeps its accents: the engine reads what `tesseract -l por` reads of the
// same picture, lines of DejaVu Sans written in WinAnsi ("\363" is ó, "\347" ç, "\343" ã).
TEST(Ocr, PortugueseKeepsItsAccents) {
  NEED_ENGINE(engine);
  FOLIUM_REQUIRE_TOOL("tesseract");
  const char* font_file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(font_file)) GTEST_SKIP() << font_file << " is not installed";
  const std::string program = folium_testing::read_file(font_file);
  // The doubled backslashes leave the octal escapes for the PDF reader to decode, each into a
  // single WinAnsi byte.
  const std::string content =
      "BT /F1 28 Tf 72 700 Td (Relat\\363rio de avalia\\347\\343o) Tj "
      "0 -48 Td (Conclus\\365es e recomenda\\347\\365es) Tj ET";
  // The font program is embedded as object 7, reached through the descriptor, object 6. Its
  // /Length must be the exact byte count of the file, because the raw bytes follow unencoded.
  const std::string pdf = folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
       "/Resources << /Font << /F1 5 0 R >> >> >>",
       folium_testing::stream_object(content),
       "<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /Encoding /WinAnsiEncoding "
       "/FontDescriptor 6 0 R >>",
       "<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] "
       "/ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 7 0 R >>",
       "<< /Length " + std::to_string(program.size()) + " /Length1 " +
           std::to_string(program.size()) + " >>\nstream\n" + program + "\nendstream"});
  folium_render::raster::PageRenderer renderer(
      folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(pdf.begin(), pdf.end())), {});
  folium_render::raster::RenderRequest request;
  request.scale = 300.0F / 72.0F;
  const auto rendered = renderer.render(request);
  ASSERT_FALSE(rendered.error) << rendered.error.value_or("");
  const auto bytes = rendered.pixels.bytes();
  const std::vector<std::uint8_t> rgba(bytes.begin(), bytes.end());
  auto read = engine->recognize(rgba, rendered.width, rendered.height);
  ASSERT_TRUE(read) << read.error().message();
  const std::vector<std::string> expected = {"Relatório", "de", "avaliação", "Conclusões", "e",
                                             "recomendações"};
  EXPECT_EQ(texts(*read), expected);

  // The judge reads the same picture, as grey.
  folium_testing::TempDir dir;
  // A binary PGM: size and highest value as text, then one raw byte a pixel.
  std::string pgm = "P5\n" + std::to_string(rendered.width) + " " + std::to_string(rendered.height) + "\n255\n";
  // The text is black on white, so red, green and blue agree and the green byte can stand for the
  // grey.
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) pgm.push_back(static_cast<char>(rgba[i + 1]));
  folium_testing::write_file(dir / "page.pgm", pgm);
  const auto judged = folium_testing::run_tool({"tesseract", (dir / "page.pgm").string(), "-", "-l", "por"});
  ASSERT_EQ(judged.exit_code, 0) << judged.err;
  std::vector<std::string> words;
  std::string word;
  // The added space closes the last word, which would otherwise be lost if the output ended
  // without a separator. The form feed is the tool's page break.
  for (const char c : judged.out + " ") {
    if (c == ' ' || c == '\n' || c == '\f') {
      if (!word.empty()) words.push_back(std::exchange(word, {}));
    } else {
      word.push_back(c);
    }
  }
  // Both readers are held to the same list, so a failure here and not above points to the picture
  // or the tool rather than the engine.
  EXPECT_EQ(words, expected);
}

// However a picture's pixels are laid out, the engine reads the same words in the same
// places: an RGBA page is read as its red, green and blue, whether it is grey (handed on
// as one byte a pixel), coloured (handed on as it is) or partly transparent.
TEST(Ocr, EveryPixelLayoutReadsTheSameWords) {
  NEED_ENGINE(engine);
  const Picture page = page_picture({"Quick brown foxes", "jump over 42 lazy dogs"});
  const std::size_t area = std::size_t{page.width} * page.height;
  // Builds a buffer of the same area with another number of channels, handing the callback each
  // source pixel (four bytes) and the place for its copy.
  auto layout = [&](std::size_t channels, auto&& pixel) {
    std::vector<std::uint8_t> out(area * channels);
    for (std::size_t i = 0; i < area; ++i) pixel(&page.rgba[i * 4], &out[i * channels]);
    return out;
  };
  const auto rgb = layout(3, [](const std::uint8_t* in, std::uint8_t* out) {
    std::copy(in, in + 3, out);
  });
  const auto grey = layout(1, [](const std::uint8_t* in, std::uint8_t* out) { *out = in[0]; });
  // Blue paper with dark blue ink, opaque.
  const auto tinted = [](const std::uint8_t* in, std::uint8_t* out) {
    // White becomes 191, 223, 255 and black 0, 0, 64. The last sum peaks at 64 + 191 = 255, so it
    // still fits a byte.
    out[0] = static_cast<std::uint8_t>(in[0] * 3 / 4);
    out[1] = static_cast<std::uint8_t>(in[1] * 7 / 8);
    out[2] = static_cast<std::uint8_t>(64 + in[2] * 3 / 4);
  };
  const auto blue_rgba = layout(4, [&](const std::uint8_t* in, std::uint8_t* out) {
    tinted(in, out);
    out[3] = 255;
  });
  const auto blue_rgb = layout(3, tinted);
  // The grey page with its alpha varying across it: the alpha is not read.
  std::vector<std::uint8_t> faded = page.rgba;
  // The alpha runs from 0 to 255 and starts over along the pixels. If it were blended in, the ink
  // and paper would change and the words or boxes with them.
  for (std::size_t i = 0; i < area; ++i) faded[i * 4 + 3] = static_cast<std::uint8_t>(i % 256);

  // A failed read is recorded and returned as an empty list, since a fatal assertion cannot be
  // used in a lambda that returns a value.
  auto read = [&](const std::vector<std::uint8_t>& pixels) {
    auto lines = engine->recognize(pixels, page.width, page.height);
    EXPECT_TRUE(lines) << lines.error().message();
    return lines.value_or(std::vector<Line>{});
  };
  const auto as_rgb = read(rgb);
  // The reference reading must be right before anything is compared with it; the cases below then
  // compare whole lines, boxes included.
  ASSERT_EQ(texts(as_rgb),
            (std::vector<std::string>{"Quick", "brown", "foxes", "jump", "over", "42", "lazy", "dogs"}));
  struct Case {
    const char* what;
    const std::vector<std::uint8_t>* pixels;
    const std::vector<Line>* expected;
  };
  // The tinted page has its own reference, as its contrast differs from the grey page's. It must
  // not be empty, or two failed reads would pass as equal.
  const auto blue_as_rgb = read(blue_rgb);
  ASSERT_FALSE(blue_as_rgb.empty());
  const std::vector<Case> cases = {
      {"grey RGBA", &page.rgba, &as_rgb},
      {"grey", &grey, &as_rgb},
      {"grey RGBA, alpha varying", &faded, &as_rgb},
      {"coloured RGBA, opaque", &blue_rgba, &blue_as_rgb},
  };
  for (const auto& c : cases) EXPECT_EQ(read(*c.pixels), *c.expected) << c.what;
}

// A cancel asked for while the engine reads stops it between words; one asked for before
// it starts stops it at once; and the engine reads the next page as before.
TEST(Ocr, ACancelStopsTheEngineWhileItReads) {
  NEED_ENGINE(engine);
  std::vector<std::string> lines;
  // Twelve lines give the engine enough to read that it asks about a cancel along the way.
  for (int i = 0; i < 12; ++i) lines.push_back("Quick brown foxes jump over 42 lazy dogs");
  const Picture picture = page_picture(lines);
  std::size_t asked = 0;
  // The first question is the library's own before it starts; the engine asks the rest.
  const std::function<bool()> after_start = [&asked] { return ++asked > 1; };
  auto read = engine->recognize(picture.rgba, picture.width, picture.height, after_start);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), OcrError::of(OcrError::Kind::Cancelled));
  // The first answer is no (1 > 1) and the second yes (2 > 1), so a count above 2 means the
  // question came again after the first yes. The callback must therefore keep answering yes.
  EXPECT_GT(asked, 2u);  // the engine itself asked
  std::size_t before = 0;
  read = engine->recognize(picture.rgba, picture.width, picture.height, [&before] {
    ++before;
    return true;
  });
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), OcrError::of(OcrError::Kind::Cancelled));
  // One question and no more: the yes given before the start keeps the engine from asking any of
  // its own.
  EXPECT_EQ(before, 1u);
  // The same engine object reads on after two cancelled runs, so a cancel must leave no state
  // behind in it.
  read = engine->recognize(picture.rgba, picture.width, picture.height, [] { return false; });
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_FALSE(read->empty());
}

TEST(Ocr, ThreadsShareOneEngine) {
  NEED_ENGINE(engine);
  const Picture a = page_picture({"Recognition on two threads", "gives the same words"});
  const Picture b = page_picture({"as one after another", "Numbers 2026 and 7"});
  const auto alone_a = engine->recognize(a.rgba, a.width, a.height);
  const auto alone_b = engine->recognize(b.rgba, b.width, b.height);
  // Each page is first read alone as the reference. Stopping here on a failure keeps two equal
  // errors from passing as a match below.
  ASSERT_TRUE(alone_a && alone_b);
  std::expected<std::vector<Line>, OcrError> together_a, together_b;
  // Each thread writes only its own result. Nothing between here and the joins may return early,
  // because destroying a thread that has not been joined ends the program.
  std::thread first([&] { together_a = engine->recognize(a.rgba, a.width, a.height); });
  std::thread second([&] { together_b = engine->recognize(b.rgba, b.width, b.height); });
  first.join();
  second.join();
  EXPECT_EQ(together_a, alone_a);
  EXPECT_EQ(together_b, alone_b);
  EXPECT_FALSE(alone_a->empty());
}

}  // namespace
