// The content walk over a table of contents that every caller meets: nesting past the
// bound, unbalanced Q, forms nested past the limit and a form that draws itself, inline
// images in every abbreviation, TJ with kerning, Tz, Tc, Tw and Ts, a Type3 font's
// matrix, and marked content; each row says what a caller sees.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "folium/content/walk.hpp"
#include "folium/cos/document.hpp"
#include "folium/testing/cos_documents.hpp"

namespace {

namespace walk = folium_content::walk;
using folium_content::Matrix;
using folium_content::Op;
using folium_cos::object::Dict;
using folium_cos::object::Object;
using folium_cos::object::ObjRef;

// One byte per code; every code `unit` wide, or as the font's /Widths from 65 on say, then
// scaled by the first entry of /FontMatrix (a Type3 font's) when there is one.
class TestFont final : public walk::Font {
 public:
  // Only the first entry of /FontMatrix counts, and a missing, empty or non-numeric one leaves
  // 0.001. With font 5's 0.01 and a width of 50, A is 0.5 text units wide, so 5 at size 10.
  explicit TestFont(const Dict& d) {
    if (const Object* m = d.get("FontMatrix"); m && m->as_array() && !m->as_array()->empty())
      scale_ = m->as_array()->front().as_f64().value_or(0.001);
    if (const Object* w = d.get("Widths"); w && w->as_array())
      for (const Object& e : *w->as_array()) widths_.push_back(e.as_f64().value_or(0));
    vertical_ = d.name("Encoding") == std::optional<std::string_view>("Identity-V");
  }
  // The cast keeps bytes from 0x80 up as codes 128 to 255; a signed char would turn them into huge
  // ones.
  void codes(std::string_view bytes, std::vector<Code>& out) const override {
    for (const char c : bytes) out.push_back({static_cast<unsigned char>(c), 1});
  }
  // A code outside /Widths is 500 units, so a font without them gives 0.5 text units, or 5 at size
  // 10, for each glyph: the step behind many of the expected positions below.
  double width(std::uint32_t code) const override {
    if (code >= 65 && code - 65 < widths_.size()) return widths_[code - 65] * scale_;
    return 500 * scale_;
  }
  // The box that EachGlyphIsPlacedBitForBitWhereTheMovesBeforeItPutIt expects has these two
  // figures as its top and bottom, so they must change together.
  double ascent() const override { return 0.75; }
  double descent() const override { return -0.25; }
  bool vertical() const override { return vertical_; }

 private:
  double scale_ = 0.001;
  std::vector<double> widths_;
  bool vertical_ = false;
};

// Counts the calls to `font` alone, so that a test can tell how often a font was asked for;
// handing out the fallback is not counted.
class TestFonts final : public walk::FontSource {
 public:
  std::shared_ptr<const walk::Font> font(std::string_view, const Dict& d, std::optional<ObjRef>) override {
    ++loaded;
    return std::make_shared<TestFont>(d);
  }
  std::shared_ptr<const walk::Font> fallback() override { return std::make_shared<TestFont>(Dict{}); }
  int loaded = 0;
};

// Two decimals without the trailing zeros: 117.50 gives 117.5 and 100.00 gives 100. The point
// stops the loop, so zeros of the whole part stay. Values that would round to zero are made 0
// first, or a small negative one would print as -0.
std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", std::fabs(v) < 0.005 ? 0.0 : v);
  std::string s = b;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

// What the walk told: each event a word, glyphs as code@x,y in user space.
class Recorder final : public walk::Visitor {
 public:
  std::string log;
  bool enter_forms = true;

  // Logs nothing but MP, which the cases use as a probe where the state matters. Only the two
  // scales and the offset of the CTM are written, so a turned or skewed matrix would not show as
  // one.
  void operation(const Op& op, walk::Operator o, const walk::Machine& m) override {
    // "/At MP": the state here.
    if (o == walk::Operator::marked_point) {
      const auto& s = m.state();
      add("ctm(" + num(s.ctm.a) + "," + num(s.ctm.d) + "," + num(s.ctm.e) + "," + num(s.ctm.f) + ")");
      (void)op;
    }
  }
  void text(const Op&, const walk::Shown& shown, const walk::Machine&) override {
    std::string t = "text";
    for (std::size_t i = 0; i < shown.glyphs.size(); ++i)
      t += " " + std::string(1, static_cast<char>(shown.glyphs[i].code)) + "@" + num(shown.placed.at(i).x()) + "," +
           num(shown.placed.at(i).y());
    add(t);
  }
  // A name is logged with its value, an array with its names and `_` for any other element, and
  // anything else by its key alone. The position is the CTM's offset, the corner where the image's
  // unit square starts.
  void image(const Op&, const Dict& d, const walk::Machine& m) override {
    std::string t = "image";
    for (const auto& [k, v] : d) {
      t += " " + k;
      if (const auto n = v.as_name()) t += "=" + std::string(*n);
      if (const auto* a = v.as_array()) {
        t += "=[";
        for (const Object& e : *a) t += e.as_name() ? std::string(*e.as_name()) + " " : std::string("_ ");
        t += "]";
      }
    }
    add(t + " at " + num(m.state().ctm.e) + "," + num(m.state().ctm.f));
  }
  bool enter(std::string_view, const walk::Form&, std::size_t, const walk::Machine&) override { return enter_forms; }
  void entered(std::string_view name, std::size_t depth) override {
    add("enter " + std::string(name) + " " + std::to_string(depth));
  }
  void left(std::string_view, std::size_t) override { add("leave"); }
  void skipped(std::string_view name, walk::Skip why) override {
    add("skip " + std::string(name) +
        (why == walk::Skip::cycle ? " cycle" : why == walk::Skip::too_deep ? " deep" : " unreadable"));
  }
  // The stack comes as the operator leaves it: the EMC that closes Span logs `EMC [P+ ]`. A plus
  // sign marks a tag that has properties.
  void marked(const Op& op, std::span<const walk::Marked> stack) override {
    std::string t = op.operator_ + " [";
    for (const auto& m : stack) t += m.tag + (m.properties ? "+" : "") + " ";
    add(t + "]");
  }

 private:
  void add(const std::string& s) { log += (log.empty() ? "" : "; ") + s; }
};

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Objects: 1 catalog, 2 pages, 3 page, 4 a font of 500 units, 5 a Type3 font of matrix 0.01
// with A 50 wide, then the forms: 6 draws itself, 7 to 20 each draw the next (20 shows text).
folium_cos::document::Document doc() {
  // Place in this list is the object number, counted from 1, so an object put in between shifts
  // the references here and in `resources`.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Even >>",
      "<< /Type /Font /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] /FirstChar 65 /Widths [50 80] >>",
      folium_testing::stream_object("/At MP /Self Do", "/Type /XObject /Subtype /Form /BBox [0 0 10 10] "
                                    "/Resources << /XObject << /Self 6 0 R >> >> "),
  };
  // The chain has 14 forms, more than the 12 levels the walk enters: /Deep is form 7 at depth 1,
  // form 18 is at depth 12 and form 19 is refused. Form 20 names an object 21 that does not exist,
  // but its content never draws /Next.
  for (int i = 7; i <= 20; ++i) {
    const std::string body = i < 20 ? "/Next Do" : "BT /F1 10 Tf (A) Tj ET";
    objects.push_back(folium_testing::stream_object(
        body, "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Matrix [1 0 0 1 1 0] /Resources << /Font << /F1 4 0 R >> "
              "/XObject << /Next " + std::to_string(i + 1) + " 0 R >> >> "));
  }
  return folium_testing::open_objects(objects);
}

Dict resources(folium_cos::document::Document& d) {
  Dict fonts;
  fonts.set("F1", Object(ObjRef{4, 0}));
  fonts.set("T3", Object(ObjRef{5, 0}));
  Dict xobjects;
  xobjects.set("Self", Object(ObjRef{6, 0}));
  xobjects.set("Deep", Object(ObjRef{7, 0}));
  Dict r;
  r.set("Font", Object(std::move(fonts)));
  r.set("XObject", Object(std::move(xobjects)));
  (void)d;
  return r;
}

std::string walked(const std::string& content, bool enter = true) {
  auto d = doc();
  const auto parsed = folium_content::parse(content);
  TestFonts fonts;
  Recorder r;
  r.enter_forms = enter;
  walk::walk(d, parsed.ops, resources(d), fonts, r);
  return r.log;
}

TEST(ContentWalk, WhatEachCallerSees) {
  struct Case {
    const char* what;
    std::string content;
    std::string want;
  };
  const std::string deep_forms = [] {
    std::string s = "enter Deep 1";
    for (int d = 2; d <= 12; ++d) s += "; enter Next " + std::to_string(d);
    s += "; skip Next deep";
    for (int d = 0; d < 12; ++d) s += "; leave";
    return s;
  }();
  // Kerning: A is 5 wide, so B is at 105; after B, -500 adds 500 / 1000 × 10 = 5 and C is at 115;
  // 250 takes 2.5 back and D is at 117.5. Tz halves every move: A takes (5 + 1) / 2 = 3 and the
  // space, with Tw, (5 + 1 + 2) / 2 = 4, so B is at 7. Of 257 q, 256 are saved: the first Q closes
  // the unsaved one and leaves the scale at 2, the second brings back 1.
  const std::vector<Case> cases = {
      {"balanced nesting", "q 2 0 0 2 0 0 cm q 1 0 0 1 5 5 cm /At MP Q /At MP Q /At MP",
       "ctm(2,2,10,10); ctm(2,2,0,0); ctm(1,1,0,0)"},
      {"an unbalanced Q is ignored", "q 2 0 0 2 0 0 cm Q Q 3 0 0 3 0 0 cm /At MP", "ctm(3,3,0,0)"},
      {"nesting past the bound: the Q closing an unsaved q restores nothing",
       repeat("q ", 257) + "2 0 0 2 0 0 cm Q /At MP Q /At MP " + repeat("Q ", 255) + "/At MP Q /At MP",
       "ctm(2,2,0,0); ctm(1,1,0,0); ctm(1,1,0,0); ctm(1,1,0,0)"},
      {"deep nesting comes back to the page", repeat("q ", 1000) + "4 0 0 4 0 0 cm " + repeat("Q ", 1000) + "/At MP",
       "ctm(1,1,0,0)"},
      {"forms nested past the limit", "/Deep Do", deep_forms},
      {"a form that draws itself is entered once", "/Self Do", "enter Self 1; ctm(1,1,0,0); skip Self cycle; leave"},
      {"a name the resources lack", "/Nothing Do", ""},
      {"TJ with kerning", "BT /F1 10 Tf 100 700 Td [(AB) -500 (C) 250 (D)] TJ ET",
       "text A@100,700 B@105,700 C@115,700 D@117.5,700"},
      {"Tz, Tc, Tw and Ts", "BT /F1 10 Tf 50 Tz 1 Tc 2 Tw 3 Ts (A B) Tj ET", "text A@0,3  @3,3 B@7,3"},
      {"Tw only for the one-byte space, T* and TL", "BT /F1 10 Tf 12 TL 5 Tw (  ) Tj T* (A) Tj ET",
       "text  @0,0  @10,0; text A@0,-12"},
      {"' and \" move down a line and set the spacing", "BT /F1 10 Tf 0 -20 TD (A) ' 3 1 (AA) \" (A) Tj ET",
       "text A@0,-40; text A@0,-60 A@6,-60; text A@12,-60"},
      {"the text matrix under the CTM", "1 0 0 1 100 200 cm BT 2 0 0 2 10 0 Tm /F1 10 Tf (AA) Tj ET",
       "text A@110,200 A@120,200"},
      {"a Type3 font's matrix", "BT /T3 10 Tf (ABA) Tj ET", "text A@0,0 B@5,0 A@13,0"},
      {"inline images in every abbreviation",
       "q 10 0 0 10 50 60 cm BI /W 1 /H 1 /BPC 8 /CS /G /F [/AHx /A85 /LZW /Fl /RL /CCF /DCT] /DP null "
       "/IM false /I true /D [0 1] /L 2 ID 00> EI Q "
       "BI /W 1 /H 1 /BPC 8 /CS [/I /RGB 0 <000000>] /F /Fl ID x EI BI /W 1 /H 1 /CS /CMYK ID xxxx EI",
       "image Width Height BitsPerComponent ColorSpace=DeviceGray Filter=[ASCIIHexDecode ASCII85Decode LZWDecode "
       "FlateDecode RunLengthDecode CCITTFaxDecode DCTDecode ] DecodeParms ImageMask Interpolate Decode=[_ _ ] "
       "Length at 50,60; image Width Height BitsPerComponent ColorSpace=[Indexed DeviceRGB _ _ ] "
       "Filter=FlateDecode at 0,0; image Width Height ColorSpace=DeviceCMYK at 0,0"},
      {"marked content, an unbalanced EMC ignored", "/P <</MCID 0>> BDC /Span BMC EMC EMC EMC /X BMC",
       "BDC [P+ ]; BMC [P+ Span ]; EMC [P+ ]; EMC []; BMC [X ]"},
      {"text with no font measures with the fallback", "BT 10 0 0 10 0 0 Tm (AA) Tj ET", "text A@0,0 A@0,0"},
  };
  for (const auto& c : cases) EXPECT_EQ(walked(c.content), c.want) << c.what;
  EXPECT_EQ(walked("/Self Do", false), "") << "no form is entered unless the caller asks";
}

TEST(ContentWalk, MarkedContentPastItsBoundIsNotTracked) {
  // A tag left on the stack would stand before B in the last bracket, so the ending alone shows
  // that the stack was empty when /B opened.
  const std::string log = walked(repeat("/A BMC ", 300) + repeat("EMC ", 300) + "/B BMC");
  // 256 opened and closed again, the 44 past the bound silent, then B alone.
  EXPECT_TRUE(log.ends_with("EMC []; BMC [B ]")) << log.substr(log.size() - 100);
}

TEST(ContentWalk, OperatorNamesAreKnownOnce) {
  EXPECT_EQ(walk::operator_of("q"), walk::Operator::save);
  EXPECT_EQ(walk::operator_of("Q"), walk::Operator::restore);
  EXPECT_EQ(walk::operator_of("TJ"), walk::Operator::show_spaced);
  EXPECT_EQ(walk::operator_of("\""), walk::Operator::spaced_next_line_show);
  EXPECT_EQ(walk::operator_of("scn"), walk::Operator::fill_color_n);
  EXPECT_EQ(walk::operator_of("re"), walk::Operator::rectangle);
  EXPECT_EQ(walk::operator_of("W*"), walk::Operator::clip_even_odd);
  EXPECT_EQ(walk::operator_of("Tx"), walk::Operator::other);
  EXPECT_EQ(walk::operator_of(""), walk::Operator::other);
  // `n` counts as painting since it ends the path like the rest, though it leaves no mark. W and
  // W* only mark the path for clipping, and sh and Do draw without one.
  for (const char* p : {"S", "s", "f", "F", "f*", "B", "B*", "b", "b*", "n"})
    EXPECT_TRUE(walk::paints_path(walk::operator_of(p))) << p;
  for (const char* p : {"W", "W*", "m", "re", "sh", "Do"}) EXPECT_FALSE(walk::paints_path(walk::operator_of(p))) << p;
  for (const char* p : {"m", "l", "c", "v", "y", "h", "re"}) EXPECT_TRUE(walk::builds_path(walk::operator_of(p))) << p;
}

}  // namespace

namespace {

// The text matrix moves past each glyph and each TJ number along its own axes, by the
// same amount whether the machine places the glyphs or gives codes and advances only. The
// matrix is turned a quarter, so the moves show in f alone; every figure is exact.
TEST(ContentMachine, TheTextMatrixMovesAlongItsOwnAxesWithOrWithoutPlacing) {
  auto d = doc();
  TestFonts fonts;
  const Dict r = resources(d);
  // `f` is where the matrix ends, from a start of 200. In the last row A moves it 3, the number
  // takes back 500 / 1000 × 10 × 0.5 = 2.5, B moves it 3, and without Tc each A moves it 2.5:
  // 208.5.
  const struct {
    const char* shows;
    double f;
  } cases[] = {
      {"(AB) Tj", 206},                  // two glyphs of (5 + 1) × 0.5
      {"[(A) -1000 (B)] TJ", 211},       // and a number moving 1000 / 1000 × 10 × 0.5
      {"2 Tw (A B) Tj", 210},            // the space adds Tw
      {"[(A) 500 (B)] TJ 0 Tc (AA) Tj", 208.5},  // a number moving back, then no Tc
  };
  for (const auto& c : cases) {
    for (const bool placing : {true, false}) {
      SCOPED_TRACE(std::string(c.shows) + (placing ? ", placing" : ", codes only"));
      walk::Machine m(fonts, r, d);
      m.place_glyphs(placing);
      const std::string content =
          std::string("BT /F1 10 Tf 1 Tc 50 Tz 0 1 -1 0 100 200 Tm ") + c.shows + " ET";
      for (const Op& op : folium_content::parse(content).ops) {
        if (op.operator_ == "ET") break;
        m.step(op);
      }
      EXPECT_EQ(m.text_matrix().a, 0);
      EXPECT_EQ(m.text_matrix().b, 1);
      EXPECT_EQ(m.text_matrix().c, -1);
      EXPECT_EQ(m.text_matrix().d, 0);
      EXPECT_EQ(m.text_matrix().e, 100);
      EXPECT_EQ(m.text_matrix().f, c.f);
    }
  }
}

// Every glyph lands where the text matrix, moved past the glyphs before it by
// [1 0 0 1 tx 0] × Tm one glyph at a time, puts it, to the last bit: on a matrix the move
// leaves as it is and on one whose negative zeros it turns positive.
TEST(ContentMachine, EachGlyphIsPlacedBitForBitWhereTheMovesBeforeItPutIt) {
  auto d = doc();
  TestFonts fonts;
  const Dict r = resources(d);
  // Comparing the bytes tells -0.0 from 0.0, which == takes as equal.
  const auto same = [](const Matrix& x, const Matrix& y) {
    return std::memcmp(&x, &y, sizeof(Matrix)) == 0;
  };
  // The decimals of the first matrix have no exact binary form, so summing the advances before
  // multiplying could differ in the last bits. In the second, one move makes d 0 × 1 + 1 × -0.0,
  // which is +0.0.
  const char* matrices[] = {"0.3 1.7 -1.1 0.9 100.1 200.7", "-0.0 1 -1 -0.0 100 200", "-0.0 -0.0 -0.0 -0.0 3 4",
                            "1 0 0 1 0.1 0.2"};
  for (const char* tm : matrices) {
    for (const bool placing : {true, false}) {
      SCOPED_TRACE(std::string(tm) + (placing ? ", placing" : ", codes only"));
      walk::Machine m(fonts, r, d);
      m.place_glyphs(placing);
      const std::string content = std::string("0.5 0.25 -0.25 0.5 7 9 cm BT /F1 9.7 Tf 0.3 Tc 1.1 Tw 83 Tz 0.4 Ts ") +
                                  tm + " Tm (B A) Tj [(AB C) -333 (DA)] TJ ET";
      Matrix expected;
      for (const Op& op : folium_content::parse(content).ops) {
        // The expected matrix starts over at Tm and is then moved by the test alone, never copied
        // from the machine, so drift over a run of glyphs would show.
        if (op.operator_ == "Tm") expected = *Matrix::from_operands(op.operands);
        const walk::Shown* shown = m.step(op);
        if (!shown) continue;
        const auto& t = m.state().text;
        // Takes a glyph to text space: font size with Tz across, font size alone upwards, and Ts
        // as the lift.
        const Matrix size{t.size * t.scale, 0, 0, t.size, 0, t.rise};
        ASSERT_EQ(shown->placed.size(), placing ? shown->glyphs.size() : 0);
        std::size_t g = 0;
        // A glyph's `element` counts within the array of a TJ; a Tj has its string as the only
        // operand, so there it is 0.
        const auto elements = op.operator_ == "TJ" ? std::span<const Object>(*op.operands[0].as_array())
                                                   : std::span<const Object>(op.operands);
        for (std::size_t e = 0; e < elements.size(); ++e) {
          if (!elements[e].as_string()) {
            // A number moves against its sign: -333 goes 0.333 × 9.7 × 0.83, about 2.68, forward
            // along the line. The factors are taken in this order because the comparison is to the
            // last bit.
            expected = Matrix{1, 0, 0, 1, -*elements[e].as_f64() / 1000 * t.size * t.scale, 0}.then(expected);
            continue;
          }
          // `g` runs on through all elements, so the glyphs must come in the order of their
          // strings. One with a wrong `element` would stop the loop early and leave the end matrix
          // off.
          for (; g < shown->glyphs.size() && shown->glyphs[g].element == e; ++g) {
            const walk::Glyph& glyph = shown->glyphs[g];
            if (placing) {
              EXPECT_TRUE(same(shown->placed[g].trm, size.then(expected).then(m.state().ctm))) << "glyph " << g;
              EXPECT_EQ(shown->placed[g].box, shown->placed[g].trm.bbox({0, -0.25, glyph.width, 0.75}));
            }
            // Moved only after the check, since a glyph stands where the moves before it lead.
            // `advance` has Tc and Tw in it but not Tz, which is applied here.
            expected = Matrix{1, 0, 0, 1, glyph.advance * t.scale, 0}.then(expected);
          }
        }
        EXPECT_TRUE(same(shown->end, expected));
        EXPECT_TRUE(same(m.text_matrix(), expected));
      }
    }
  }
}

// The machine stepped one operation at a time, as a caller that rewrites content steps it.
TEST(ContentMachine, TextStateAndRenderModes) {
  auto d = doc();
  TestFonts fonts;
  const Dict r = resources(d);
  struct Case {
    const char* content;
    std::int64_t render;
    bool valid;
  };
  // A real with a whole value is a valid mode; 3.5 is cut to 3 and marked not valid, and a name or
  // a missing operand gives 0, also not valid. Q brings the mode back with the rest of the state.
  const std::vector<Case> cases = {
      {"3 Tr", 3, true},     {"7.0 Tr", 7, true}, {"3.5 Tr", 3, false},
      {"/X Tr", 0, false},   {"Tr", 0, false},    {"q 2 Tr Q", 0, true},
  };
  for (const auto& c : cases) {
    walk::Machine m(fonts, r, d);
    for (const Op& op : folium_content::parse(c.content).ops) m.step(op);
    EXPECT_EQ(m.state().text.render, c.render) << c.content;
    EXPECT_EQ(m.state().text.render_valid, c.valid) << c.content;
  }
  walk::Machine m(fonts, r, d);
  // The q is left open: the Q stepped further down needs it to bring back `rg`, which `1 g` has
  // replaced by then.
  for (const Op& op : folium_content::parse("BT /F1 12 Tf 2 Tc 3 Tw 90 Tz 14 TL 1 Ts 0 0 1 rg q 1 g").ops) m.step(op);
  const auto& t = m.state().text;
  EXPECT_EQ(t.font_name, "F1");
  // The machines above share `fonts`, but their content has no Tf, so this one load is the only
  // one.
  EXPECT_EQ(fonts.loaded, 1);
  EXPECT_DOUBLE_EQ(t.size, 12);
  EXPECT_DOUBLE_EQ(t.char_spacing, 2);
  EXPECT_DOUBLE_EQ(t.word_spacing, 3);
  EXPECT_DOUBLE_EQ(t.scale, 0.9);
  EXPECT_DOUBLE_EQ(t.leading, 14);
  EXPECT_DOUBLE_EQ(t.rise, 1);
  ASSERT_EQ(m.state().fill.size(), 1u);
  EXPECT_EQ(m.state().fill[0].operator_, "g");
  m.step(folium_content::parse("Q").ops[0]);
  ASSERT_EQ(m.state().fill.size(), 1u);
  EXPECT_EQ(m.state().fill[0].operator_, "rg") << "Q restores the fill colour";
  // The placement a show returns stays until the next step; the text matrix moves past it.
  const auto* shown = m.step(folium_content::parse("(AB) Tj").ops[0]);
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->glyphs.size(), 2u);
  // A is 0.5 × 12 = 6 wide, plus Tc 2, times 0.9: B starts at 7.2 and the matrix ends at 14.4. Tw
  // adds nothing, as no space is shown.
  EXPECT_NEAR(shown->placed.at(1).x(), (6 + 2) * 0.9, 1e-9);
  EXPECT_NEAR(m.text_matrix().e, 2 * (6 + 2) * 0.9, 1e-9);
  EXPECT_EQ(m.step(folium_content::parse("ET").ops[0]), nullptr);
}

}  // namespace
