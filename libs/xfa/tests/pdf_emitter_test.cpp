// Writing laid-out pages and widgets as PDF: the number and colour formats, the content of
// each item kind, the resources, pictures written once, and every kind of widget.

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/names.hpp"
#include "folium/xfa/pdf.hpp"
#include "picture_files.hpp"

namespace {

using namespace folium_cos::names;
using namespace folium_xfa::layout;
using folium_xfa::pdf::Emitter;
using folium_xfa::text::Family;
using folium_xfa::text::TextStyle;

// Apart from the document, the emitter starts out empty, so the warnings, pictures and fields
// found later come from the test's own calls.
Emitter emitter(Document& doc) { return Emitter{doc, {}, {}, {}, {}, {}, {}, 0}; }

// Returns a copy, which a test can keep while further calls add objects to the document.
Dict dict(const Document& doc, ObjRef ref) { return *doc.get(ref.num)->dict_view(); }

std::string content_of(const Document& doc, ObjRef page) {
  const auto contents = dict(doc, page).reference("Contents");
  // Decoded first, so that the searches for drawing operators work whether or not the stream is
  // compressed.
  const auto bytes = doc.get(contents->num)->as_stream()->decoded();
  return std::string(bytes->begin(), bytes->end());
}

// A missing entry or one that is not a string comes back as "?", so it shows up as a failed
// comparison and not as a null pointer being followed.
std::string text_of(const Object* o) { return o && o->as_string() ? o->as_string()->to_text() : "?"; }

std::vector<double> numbers(const Object* o) {
  std::vector<double> out;
  if (o && o->as_array())
    for (const Object& v : *o->as_array()) out.push_back(v.as_f64().value_or(-1));
  return out;
}

// Numbers get at most three decimals, and zeros are dropped from the end of the fraction alone:
// -2.10 becomes "-2.1" while 100 stays "100". A value that rounds to zero loses its minus sign, so
// -0.0004 gives "0", and infinity, which PDF cannot express, gives "0" too.
TEST(PdfValues, FormatNumbersAndColours) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{12, "12"},         {0.5, "0.5"},   {1.23456, "1.235"}, {-2.10, "-2.1"},
               {100, "100"},       {0.0004, "0"},  {-0.0004, "0"},     {1.0 / 0.0, "0"},
               {-0.0001, "0"},     {722, "722"},   {0.1, "0.1"}};
  for (const auto& c : cases) EXPECT_EQ(folium_xfa::pdf::n(c.value), c.text) << c.value;
  EXPECT_EQ(folium_xfa::pdf::rgb({1, 0.5, 0}), "1 0.5 0");
}

TEST(PdfValues, WritesTheLargestNumbersInFull) {
  // The largest double has 309 digits before the point, so a short fixed buffer would cut it. PDF
  // has no exponent notation, which is why the text may hold nothing but digits and a sign.
  for (const double value : {std::numeric_limits<double>::max(), -1e300, 1e70}) {
    const std::string text = folium_xfa::pdf::n(value);
    // Every integer digit is kept, none cut from the end, and the text reads back as the value.
    EXPECT_EQ(text.find_first_not_of("-0123456789"), std::string::npos) << text;
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
  }
}

TEST(PdfValues, NameStandardFontsAndButtonStates) {
  EXPECT_EQ(folium_xfa::pdf::font_name(Family::Times, true, true).resource, "TiBI");
  EXPECT_EQ(folium_xfa::pdf::font_name(Family::Courier, false, true).base_font, "Courier-Oblique");
  EXPECT_EQ(folium_xfa::pdf::font_name(Family::Helvetica, false, false).resource, "Helv");
  // Twelve is three families times the four combinations of bold and italic.
  EXPECT_EQ(folium_xfa::pdf::standard_fonts().size(), 12u);
  struct Case {
    const char* on;
    // The name Off is taken by the unchecked state, so a button whose on value is "Off" uses
    // "Yes", as does a blank one. Otherwise the ends are trimmed, and blanks, slashes, number
    // signs and control characters inside become underscores, so " a/b#c " gives "a_b_c". Bytes
    // beyond ASCII stay.
    const char* state;
  } cases[] = {{"1", "1"},           {"Off", "Yes"},   {"", "Yes"},  {"  ", "Yes"},
               {"yes please", "yes_please"}, {" a/b#c ", "a_b_c"}, {"caf\xc3\xa9", "caf\xc3\xa9"},
               {"x\ty\x7f", "x_y_"}};
  for (const auto& c : cases) EXPECT_EQ(folium_xfa::pdf::state_name(c.on), c.state) << c.on;
  const Dict js = folium_xfa::pdf::js_action("AFDate_FormatEx(\"mm/dd/yyyy\");");
  EXPECT_EQ(js.name("S"), "JavaScript");
  EXPECT_EQ(js.get("JS")->as_string()->bytes, "AFDate_FormatEx(\"mm/dd/yyyy\");");
}

Page page_of(std::vector<Item> items) {
  Page p;
  p.items = std::move(items);
  return p;
}

items::Text text_item(std::string text, Family family = Family::Helvetica, bool bold = false,
                      bool italic = false) {
  TextStyle s;
  s.size = 12;
  s.family = family;
  s.bold = bold;
  s.italic = italic;
  // The text starts at x 72, y 100, measured down from the top of the page.
  return items::Text{std::move(text), s, 72, 100};
}

TEST(PdfPage, DrawsEachItemKind) {
  Document doc = Document::new_empty();
  Emitter e = emitter(doc);
  const ObjRef parent = doc.add(Dict{});
  // Layout measures y down from the top and PDF up from the bottom, so positions are flipped
  // against the height of 792: the rectangle's lower edge is 792 - 20 - 50 = 722, and the line and
  // the text at y 100 land on 692.
  const auto ref = e.page(page_of({items::Rect{10, 20, 100, 50, {0, 0, 1}},
                                   items::Line{0, 100, 200, 100, 0.5, {0, 0, 0}, true},
                                   text_item("TiBI", Family::Times, true, true),
                                   text_item("a(b)"), text_item("Stra\xc3\x9f" "e"),
                                   text_item("\xce\xa9mega"), text_item("\xce\xa9 again")}),
                          parent);
  ASSERT_TRUE(ref.has_value());
  const std::string c = content_of(doc, *ref);
  EXPECT_NE(c.find("0 0 1 rg 10 722 100 50 re f\n"), std::string::npos) << c;
  EXPECT_NE(c.find("q 0 0 0 RG 0.5 w [2 2] 0 d 0 692 m 200 692 l S Q\n"), std::string::npos);
  EXPECT_NE(c.find("BT /TiBI 12 Tf 0 0 0 rg 1 0 0 1 72 692 Tm (TiBI) Tj ET\n"), std::string::npos);
  EXPECT_NE(c.find("(a\\(b\\))"), std::string::npos);
  // The two UTF-8 bytes of the sharp s become the single byte DF, as the font's one-byte encoding
  // needs. The omega has no place in that encoding and is drawn as a question mark.
  EXPECT_NE(c.find("(Stra\xdf" "e)"), std::string::npos);
  EXPECT_NE(c.find("(?mega)"), std::string::npos);
  // Two items hold an omega, but the emitter gives one warning that names the first such
  // character.
  ASSERT_EQ(e.warnings.size(), 1u);
  EXPECT_NE(e.warnings[0].find("\"\xce\xa9\" (U+03A9)"), std::string::npos) << e.warnings[0];
  const Dict page = dict(doc, *ref);
  EXPECT_EQ(page.name("Type"), "Page");
  EXPECT_EQ(page.reference("Parent"), parent);
  EXPECT_EQ(numbers(page.get("MediaBox")), (std::vector<double>{0, 0, 612, 792}));
  const Dict* fonts = page.get("Resources")->as_dict()->get("Font")->as_dict();
  std::vector<std::string> names;
  for (const auto& [k, v] : *fonts) names.push_back(k);
  // The fonts listed are the ones the page uses. Helv comes first although the Times text is drawn
  // before it, so the list does not follow the order of use.
  EXPECT_EQ(names, (std::vector<std::string>{"Helv", "TiBI"}));
  EXPECT_EQ(fonts->get("TiBI")->as_dict()->name("BaseFont"), "Times-BoldItalic");
  EXPECT_FALSE(page.get("Resources")->as_dict()->contains("XObject"));
  EXPECT_FALSE(page.contains("Annots"));
}

TEST(PdfPage, NamesTheFirstUndrawableCharacterOnce) {
  // The character is shown as itself when it can be seen, and as an escape when it cannot: a
  // combining accent and a zero-width space are escaped, the emoji is not. In the last case the
  // tab and the line feed come earlier but are not reported.
  struct Case {
    std::string text;
    std::string named;
  } cases[] = {
      {"e\xcc\x81", "(the first is \"\\u{301}\" (U+0301))"},
      {"ok \xf0\x9f\x98\x80", "(the first is \"\xf0\x9f\x98\x80\" (U+1F600))"},
      {"a\tb\n\xe2\x80\x8b", "(the first is \"\\u{200b}\" (U+200B))"},
  };
  for (const auto& c : cases) {
    // A new emitter for each case, because the warning is given once per emitter and would stay
    // silent from the second case on. The omega in the second item checks that it is not repeated.
    Document doc = Document::new_empty();
    Emitter e = emitter(doc);
    ASSERT_TRUE(e.page(page_of({text_item(c.text), text_item("\xce\xa9")}), doc.add(Dict{})));
    ASSERT_EQ(e.warnings.size(), 1u) << c.text;
    EXPECT_NE(e.warnings[0].find(c.named), std::string::npos) << e.warnings[0];
    EXPECT_NE(e.warnings[0].find("they are shown as ? until Folium can embed fonts for them"),
              std::string::npos);
  }
}

std::shared_ptr<const std::vector<std::uint8_t>> shared(std::vector<std::uint8_t> bytes) {
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

TEST(PdfPage, WritesEachPictureOnceAndWarnsOfTheOthers) {
  Document doc = Document::new_empty();
  Emitter e = emitter(doc);
  const ObjRef parent = doc.add(Dict{});
  // Four components with the Adobe marker set: this is what leads to DeviceCMYK and the inverted
  // Decode array checked below.
  const auto jpeg = shared(picture_files::jpeg(4, 3, 4, true));
  picture_files::Png rgba;
  // Colour type 6 is RGB with alpha. The first of the two pixels has alpha 128, so the picture is
  // partly transparent and needs a soft mask.
  rgba.width = 2;
  rgba.color_type = 6;
  rgba.rows = {255, 0, 0, 128, 0, 255, 0, 255};
  const auto png = shared(picture_files::png(rgba));
  const auto bmp = shared({'B', 'M', 0, 0, 0, 0});
  auto widget = std::make_shared<Widget>();
  widget->name = "w";
  widget->kind = kinds::Text{};
  // A picture is named after its place among the page's items, not after its count among pictures:
  // the JPEG is item 1 and becomes Im1, the PNG is item 3 and becomes Im3. The same JPEG is Im0 on
  // the second page, where it comes first.
  const auto first = e.page(page_of({text_item("x"), items::Image{"image/jpeg", jpeg, 0, 0, 10, 10},
                                     items::WidgetRef{widget},
                                     items::Image{"image/png", png, 0, 0, 5, 5},
                                     items::Image{"image/bmp", bmp, 0, 0, 5, 5},
                                     items::Image{"", shared({'G', 'I', 'F', '8', '9'}), 0, 0, 1, 1}}),
                            parent);
  const auto second = e.page(page_of({items::Image{"image/jpeg", jpeg, 1, 1, 2, 2}}), parent);
  ASSERT_TRUE(first && second);
  const Dict p1 = dict(doc, *first);
  const Dict* x1 = p1.get("Resources")->as_dict()->get("XObject")->as_dict();
  const Dict p2 = dict(doc, *second);
  const Dict* x2 = p2.get("Resources")->as_dict()->get("XObject")->as_dict();
  ASSERT_TRUE(x1->reference("Im1") && x2->reference("Im0"));
  EXPECT_EQ(x1->reference("Im1"), x2->reference("Im0")) << "one object for the same picture";
  // PDF draws a picture into a unit square, so the matrix holds its size and its lower left
  // corner: 792 - 0 - 10 = 782.
  EXPECT_NE(content_of(doc, *first).find("q 10 0 0 10 0 782 cm /Im1 Do Q"), std::string::npos);
  ASSERT_TRUE(p1.get("Annots") && p1.get("Annots")->as_array());
  // The widget reference draws nothing into the content and goes into the page's annotations
  // instead.
  EXPECT_EQ(p1.get("Annots")->as_array()->size(), 1u);

  const auto jpeg_obj = doc.get(x1->reference("Im1")->num);
  const Dict& jd = jpeg_obj->as_stream()->dict;
  EXPECT_EQ(jd.iter().front().first, "FLXfaSHA256");
  // A SHA-256 hash of 32 bytes written as 64 hex digits, kept in the picture's dictionary.
  EXPECT_EQ(jd.get("FLXfaSHA256")->as_string()->bytes.size(), 64u);
  EXPECT_EQ(jd.name("ColorSpace"), "DeviceCMYK");
  // CMYK JPEGs with the Adobe marker hold inverted values; each pair 1 0 turns one of the four
  // channels back.
  EXPECT_EQ(numbers(jd.get("Decode")), (std::vector<double>{1, 0, 1, 0, 1, 0, 1, 0}));
  EXPECT_EQ(jd.name("Filter"), "DCTDecode");
  EXPECT_EQ(jd.integer("Width"), 4);

  const auto png_obj = doc.get(x1->reference("Im3")->num);
  const Dict& pd = png_obj->as_stream()->dict;
  EXPECT_EQ(pd.name("ColorSpace"), "DeviceRGB");
  // A PDF picture has no alpha channel, so the alpha values are written as a separate grey picture
  // that the colour picture refers to.
  ASSERT_TRUE(pd.reference("SMask"));
  EXPECT_EQ(doc.get(pd.reference("SMask")->num)->as_stream()->dict.name("ColorSpace"),
            "DeviceGray");
  // The declared type appears in the message just when there is one. The second picture holds five
  // bytes, one short of the six-byte GIF signature, so it is not recognised as a GIF.
  EXPECT_EQ(e.warnings, (std::vector<std::string>{
                            "an image of type image/bmp is not a JPEG, PNG or GIF and is left out",
                            "an image is not a JPEG, PNG or GIF and is left out"}));
  // The index holds the JPEG and the PNG. Pictures that were left out are not entered.
  EXPECT_EQ(e.images.size(), 2u);

  // A JPEG without an Adobe marker gets no Decode; an index entry that no longer names an
  // image is written anew.
  const auto plain = shared(picture_files::jpeg(4, 3, 4, false));
  e.images.begin()->second = parent;
  const auto third = e.page(page_of({items::Image{"image/jpeg", plain, 0, 0, 1, 1},
                                     items::Image{"image/jpeg", jpeg, 0, 0, 1, 1}}),
                            parent);
  const Dict p3 = dict(doc, *third);
  const Dict* x3 = p3.get("Resources")->as_dict()->get("XObject")->as_dict();
  EXPECT_FALSE(doc.get(x3->reference("Im0")->num)->as_stream()->dict.contains("Decode"));
  EXPECT_NE(x3->reference("Im1"), x1->reference("Im1"));
}

// A JPEG header claiming more than 20 million pixels is left out as PNG and GIF are, even
// though JPEG pictures are never decoded here; one just under the bound is written.
TEST(PdfPage, LeavesOutAJpegPastTheBoundOfPixels) {
  struct Case {
    std::uint16_t w, h;
    bool written;
  };
  // 65535 by 65535 is 4,294,836,225 pixels, which does not fit a signed 32-bit product, so the
  // size has to be worked out in a wider type. The other two stand on either side of the limit:
  // 5000 by 4001 is 20,005,000 and refused, while 5000 by 4000 is exactly 20 million and still
  // accepted.
  const Case cases[] = {{65535, 65535, false}, {5000, 4001, false}, {5000, 4000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Document doc = Document::new_empty();
    Emitter e = emitter(doc);
    const ObjRef parent = doc.add(Dict{});
    const auto jpeg = shared(picture_files::jpeg(c.w, c.h, 3));
    const auto page = e.page(page_of({items::Image{"image/jpeg", jpeg, 0, 0, 10, 10}}), parent);
    ASSERT_TRUE(page);
    const Dict p = dict(doc, *page);
    const Object* resources = p.get("Resources");
    // A page whose picture was left out may have no XObject entry, so each step is checked before
    // it is followed.
    const Dict* xobjects = resources && resources->as_dict() && resources->as_dict()->get("XObject")
                               ? resources->as_dict()->get("XObject")->as_dict()
                               : nullptr;
    EXPECT_EQ(xobjects && xobjects->reference("Im0"), c.written);
    EXPECT_EQ(e.warnings.empty(), c.written);
    if (!c.written)
      EXPECT_EQ(e.warnings, (std::vector<std::string>{
                                "an image has more than 20 million pixels and is left out"}));
  }
}

Widget widget_of(WidgetKind kind, std::string name = "Name") {
  Widget w;
  w.name = std::move(name);
  // Has to come after the name is set, since the parameter has been moved from by then and the
  // path is built from the widget's own copy.
  w.som = "form1[0]." + w.name + "[0]";
  w.kind = std::move(kind);
  w.x = 100;
  w.y = 200;
  w.w = 150;
  w.h = 20;
  return w;
}

TEST(PdfWidget, WritesTextFieldsWithTheirFlags) {
  Document doc = Document::new_empty();
  Emitter e = emitter(doc);
  Widget name = widget_of(kinds::Text{});
  name.value = "Ann";
  // The arguments after the widget are the page height, used to flip y, and the object number of
  // the page. With y 200 and height 20 the rectangle runs from 792 - 200 - 20 = 572 up to 592, and
  // the 7 comes back as the P reference.
  const Dict d = dict(doc, e.widget(name, 792, 7));
  EXPECT_EQ(numbers(d.get("Rect")), (std::vector<double>{100, 572, 250, 592}));
  EXPECT_EQ(d.name("FT"), "Tx");
  EXPECT_EQ(text_of(d.get("V")), "Ann");
  EXPECT_EQ(text_of(d.get("T")), "Name");
  EXPECT_EQ(text_of(d.get("FLSom")), "form1[0].Name[0]");
  EXPECT_EQ(d.get("DA")->as_string()->bytes, "/Helv 10 Tf 0 0 0 rg");
  EXPECT_EQ(d.reference("P"), (ObjRef{7, 0}));
  // Entries that would hold their default are left out: no Q for left alignment and no Ff when no
  // flag is set.
  EXPECT_FALSE(d.contains("Q") || d.contains("Ff"));
  EXPECT_EQ(d.iter().back().first, "T");

  struct Case {
    const char* what;
    WidgetKind kind;
    bool read_only, multi_line;
    std::optional<std::uint64_t> max_chars;
    std::optional<std::int64_t> ff, max_len;
  } cases[] = {
      {"read-only multi-line text", kinds::Text{}, true, true, std::nullopt, 4097, std::nullopt},
      {"password", kinds::Password{}, false, false, std::nullopt, 8192, std::nullopt},
      {"long text", kinds::Text{}, false, false, 500000, std::nullopt, 100000},
      {"short text", kinds::Text{}, false, false, 12, std::nullopt, 12},
  };
  for (auto& c : cases) {
    Widget w = widget_of(c.kind);
    w.read_only = c.read_only;
    w.multi_line = c.multi_line;
    w.max_chars = c.max_chars;
    const Dict got = dict(doc, e.widget(w, 792, 7));
    EXPECT_EQ(got.integer("Ff"), c.ff) << c.what;
    EXPECT_EQ(got.integer("MaxLen"), c.max_len) << c.what;
  }
  // The first widget and the four from the table; each text field counts once and stands at the
  // top level.
  EXPECT_EQ(e.field_count, 5u);
  EXPECT_EQ(e.top_fields.size(), 5u);
}

TEST(PdfWidget, WritesBordersTipsAndDates) {
  Document doc = Document::new_empty();
  Emitter e = emitter(doc);
  Widget w = widget_of(kinds::Date{"mm/dd/yyyy"});
  w.tool_tip = "Data de nascimento \xe2\x80\x94 dia";
  // Both colour and width are out of range on purpose: the fill 1.2, 0.5, -1 is clamped to 1, 0.5,
  // 0, and the width 20 is cut to 12.
  w.border = WidgetBorder{folium_xfa::model::Color{1, 0, 0}, folium_xfa::model::Color{1.2, 0.5, -1},
                          20, BorderStyle::Solid};
  w.align = folium_xfa::model::HAlign::Right;
  const Dict d = dict(doc, e.widget(w, 792, 1));
  // The dash is outside ASCII, so the tip is written as UTF-16BE, which starts with the mark FE
  // FF. The plain tip further down keeps its single bytes.
  EXPECT_EQ(d.get("TU")->as_string()->bytes.substr(0, 2), "\xfe\xff");
  EXPECT_EQ(d.get("BS")->as_dict()->get("W")->as_f64(), 12.0);
  EXPECT_EQ(numbers(d.get("MK")->as_dict()->get("BG")), (std::vector<double>{1, 0.5, 0}));
  EXPECT_EQ(d.integer("Q"), 2);
  const Dict* aa = d.get("AA")->as_dict();
  // F holds the script that formats the finished value and K the one that checks each keystroke.
  // Both have to carry the same date pattern, or typed text could be accepted that the formatter
  // then cannot read.
  EXPECT_EQ(aa->get("F")->as_dict()->get("JS")->as_string()->bytes,
            "AFDate_FormatEx(\"mm/dd/yyyy\");");
  EXPECT_EQ(aa->get("K")->as_dict()->get("JS")->as_string()->bytes,
            "AFDate_KeystrokeEx(\"mm/dd/yyyy\");");

  Widget none = widget_of(kinds::Text{});
  none.tool_tip = "plain";
  // A style of None overrides the width of 3 and the colour: the width is written as an explicit
  // 0, because PDF assumes a width of 1 when the entry is missing, and the MK dictionary is
  // dropped.
  none.border = WidgetBorder{folium_xfa::model::Color{1, 0, 0}, std::nullopt, 3, BorderStyle::None};
  const Dict n = dict(doc, e.widget(none, 792, 1));
  EXPECT_EQ(n.get("TU")->as_string()->bytes, "plain");
  EXPECT_EQ(n.get("BS")->as_dict()->get("W")->as_f64(), 0.0);
  EXPECT_EQ(n.get("BS")->as_dict()->name("S"), "S");
  EXPECT_FALSE(n.contains("MK"));
}

TEST(PdfWidget, WritesChoicesWithTheirOptionsAndSelections) {
  Document doc = Document::new_empty();
  Emitter e = emitter(doc);
  kinds::Choice drop{{{"1", "One"}, {"2", "2"}}, false, false, false};
  const Dict d = dict(doc, e.widget(widget_of(drop), 792, 1));
  // An option whose stored value and shown text differ is written as a pair, value first; when
  // both are the same, as with "2", one string is enough.
  const Array& opt = *d.get("Opt")->as_array();
  ASSERT_EQ(opt.size(), 2u);
  EXPECT_EQ(text_of(&(*opt[0].as_array())[0]), "1");
  EXPECT_EQ(text_of(&(*opt[0].as_array())[1]), "One");
  EXPECT_EQ(text_of(&opt[1]), "2");
  EXPECT_EQ(d.integer("Ff"), 131072);
  // The combo flag is 131072, and letting the user type adds the edit flag 262144, which makes
  // 393216.
  drop.text_entry = true;
  EXPECT_EQ(dict(doc, e.widget(widget_of(drop), 792, 1)).integer("Ff"), 393216);

  // A list box has no combo flag, so what remains is the multiple selection flag, 2097152.
  kinds::Choice list{{{"a", "A"}, {"b", "B"}, {"c", "C"}}, true, true, false};
  struct Case {
    const char* value;
    std::vector<std::string> v;  // one element: a single string
    std::optional<std::vector<double>> i;
  } cases[] = {
      {"c\na", {"c", "a"}, std::vector<double>{0, 2}},
      {"a\na", {"a", "a"}, std::vector<double>{0}},
      {"a", {"a"}, std::vector<double>{0}},
      {"x", {"x"}, std::nullopt},
  };
  for (const auto& c : cases) {
    Widget w = widget_of(list);
    w.value = c.value;
    const Dict got = dict(doc, e.widget(w, 792, 1));
    EXPECT_EQ(got.integer("Ff"), 2097152) << c.value;
    const Object* v = got.get("V");
    if (c.v.size() == 1) {
      EXPECT_EQ(text_of(v), c.v[0]) << c.value;
    } else {
      ASSERT_TRUE(v->as_array()) << c.value;
      std::vector<std::string> texts;
      for (const Object& o : *v->as_array()) texts.push_back(text_of(&o));
      EXPECT_EQ(texts, c.v) << c.value;
    }
    if (c.i)
      EXPECT_EQ(numbers(got.get("I")), *c.i) << c.value;
    else
      EXPECT_FALSE(got.contains("I")) << c.value;
  }
}

TEST(PdfWidget, WritesButtonsWithTheirStatesAndActions) {
  Document doc = Document::new_empty();
  Emitter e = emitter(doc);
  Widget box = widget_of(kinds::CheckBox{"1", false});
  box.value = "1";
  box.items = {"1", "0"};
  const Dict on = dict(doc, e.widget(box, 792, 1));
  EXPECT_EQ(on.name("V"), "1");
  EXPECT_EQ(on.name("AS"), "1");
  const Dict* n = on.get("AP")->as_dict()->get("N")->as_dict();
  // The appearance states are written with the on state first and Off second; V and AS have to
  // name one of these keys for the box to show its state.
  EXPECT_EQ(n->iter()[0].first, "1");
  EXPECT_EQ(n->iter()[1].first, "Off");
  EXPECT_EQ(on.get("FLItems")->as_array()->size(), 2u);
  box.value.reset();
  // With no value the box is written as unchecked and not left without a V.
  EXPECT_EQ(dict(doc, e.widget(box, 792, 1)).name("V"), "Off");

  struct Case {
    const char* what;
    std::optional<Action> action;
    bool read_only;
    std::optional<std::string> s, named;
    bool click;
  } cases[] = {
      {"script", Action{actions::ClickScript{"app.alert(1)"}}, false, std::nullopt, std::nullopt, true},
      {"web", Action{actions::Uri{"https://example.org/a"}}, false, "URI", std::nullopt, false},
      {"mail", Action{actions::Uri{"MAILTO:a@example.org"}}, false, "URI", std::nullopt, false},
      {"file", Action{actions::Uri{"file:///etc/passwd"}}, false, std::nullopt, std::nullopt, false},
      {"print", Action{actions::Print{}}, true, "Named", "Print", false},
      {"reset", Action{actions::ResetForm{}}, false, "ResetForm", std::nullopt, false},
      {"nothing", std::nullopt, false, std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases) {
    Widget b = widget_of(kinds::Button{"Go"});
    b.action = c.action;
    b.read_only = c.read_only;
    const Dict d = dict(doc, e.widget(b, 792, 1));
    // The push button flag is 65536, and read-only adds 1.
    EXPECT_EQ(d.integer("Ff"), c.read_only ? 65537 : 65536) << c.what;
    EXPECT_EQ(text_of(d.get("MK")->as_dict()->get("CA")), "Go") << c.what;
    EXPECT_EQ(d.contains("FLXfaClick"), c.click) << c.what;
    const Dict* a = d.get("A") ? d.get("A")->as_dict() : nullptr;
    // A missing action gives no value, while an action without a type would give an empty text, so
    // the two cannot be confused in the comparison.
    EXPECT_EQ(a ? std::optional<std::string>(a->name("S").value_or("")) : std::nullopt, c.s)
        << c.what;
    if (c.named) {
      EXPECT_EQ(a->name("N"), *c.named) << c.what;
    }
  }
  // The file address is the one action in the table that leaves a warning, and the warning quotes
  // the address.
  ASSERT_EQ(e.warnings.size(), 1u);
  EXPECT_NE(e.warnings[0].find("file:///etc/passwd"), std::string::npos);

  // A picture field is written as a push button, and the private FLXfaImage entry marks it apart
  // from an ordinary one.
  const Dict image = dict(doc, e.widget(widget_of(kinds::Image{}), 792, 1));
  EXPECT_EQ(image.get("FLXfaImage")->as_bool(), true);
  EXPECT_EQ(image.integer("Ff"), 65536);
}

TEST(PdfWidget, GathersRadioButtonsUnderOneParent) {
  Document doc = Document::new_empty();
  Emitter e = emitter(doc);
  std::vector<ObjRef> kids;
  for (const char* on : {"a", "b", "c"}) {
    Widget w = widget_of(kinds::Radio{"Choice1", on, false}, "opt");
    w.som = "form1[0].grp[0].opt[0]";
    // Just the middle button has a value, so the group's selection must be picked up from a widget
    // that is neither the first nor the last.
    if (std::string(on) == "b") w.value = "b";
    kids.push_back(e.widget(w, 792, 1));
  }
  ASSERT_EQ(e.top_fields.size(), 1u);
  // Three widgets count as one field, because the parent is the field and the buttons are its
  // kids.
  EXPECT_EQ(e.field_count, 1u);
  const auto& [parent, listed] = e.radio_groups.at("Choice1");
  EXPECT_EQ(listed, kids);
  EXPECT_EQ(e.top_fields[0], parent);
  EXPECT_EQ(e.radio_values.at("Choice1"), "b");
  const Dict p = dict(doc, parent);
  // The sum of 32768, which makes the buttons radio buttons, and 16384, which stops a click from
  // switching the chosen one off.
  EXPECT_EQ(p.integer("Ff"), 49152);
  EXPECT_EQ(text_of(p.get("T")), "Choice1");
  // The parent is written with the first button, before its kids and the selection are known. At
  // this point its V is still Off and its Kids are empty, although "b" is selected; both facts are
  // held in the emitter's radio_groups and radio_values.
  EXPECT_EQ(p.name("V"), "Off");
  EXPECT_TRUE(p.get("Kids")->as_array()->empty());
  // The parent's path is the button's path without its last step, which names the group.
  EXPECT_EQ(text_of(p.get("FLSom")), "form1[0].grp[0]");
  const Dict k = dict(doc, kids[1]);
  EXPECT_EQ(k.reference("Parent"), parent);
  EXPECT_EQ(k.name("AS"), "b");
  // A kid without a T of its own is a widget of its parent and not a separate field, and it
  // inherits the field type from there.
  EXPECT_FALSE(k.contains("T") || k.contains("DA") || k.contains("FT"));
}

TEST(PdfWidget, KeepsTheSignatureOfASignedField) {
  Document doc = Document::new_empty();
  Emitter e = emitter(doc);
  const ObjRef sig = doc.add(Dict{});
  Dict ap;
  ap.set("N", sig);
  // Signatures are looked up by the widget's path, so this key has to match the one widget_of
  // builds for the name Sign.
  e.signed_fields.emplace("form1[0].Sign[0]", folium_xfa::pdf::Signed{ap, sig});
  const Dict kept = dict(doc, e.widget(widget_of(kinds::Signature{}, "Sign"), 792, 1));
  EXPECT_EQ(kept.reference("V"), sig);
  EXPECT_TRUE(kept.get("AP")->as_dict());
  // A field that keeps its signature is made read-only; the unsigned one below gets neither a
  // value nor a flag.
  EXPECT_EQ(kept.integer("Ff"), 1);
  const Dict fresh = dict(doc, e.widget(widget_of(kinds::Signature{}, "Other"), 792, 1));
  EXPECT_EQ(fresh.name("FT"), "Sig");
  EXPECT_FALSE(fresh.contains("V") || fresh.contains("Ff"));
}

}  // namespace
