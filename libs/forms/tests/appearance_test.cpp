// The appearance streams: text layout, frames, check marks, the /AP merge, the undrawn
// mark and the request to viewers; and the widgets' mouse and focus actions.

#include <gtest/gtest.h>

#include <functional>

#include "folium/forms/actions.hpp"
#include "folium/forms/appearance.hpp"
#include "folium/forms/values.hpp"
#include "form_fixture.hpp"

namespace {

namespace ap = folium_forms::appearance;
using namespace folium_cos::object;
using folium_forms::FieldValue;
using forms_fixture::one_page;
using forms_fixture::open_pdf;

// A stream that fails to decode comes back as empty text.
std::string content(const folium_cos::object::Stream& s) {
  auto bytes = s.decoded();
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// Draws a document whose only field is also its only widget, object 5, so both lists can be
// indexed at 0. The second half of the result, the character that could not be drawn, is dropped
// here.
std::string drawn(const std::string& field, const std::vector<std::string>& values) {
  const auto doc = open_pdf(one_page("5 0 R", "/Fields [5 0 R]", {field}));
  const auto list = folium_forms::fields(doc);
  return content(ap::field_appearance_drawn(doc, list[0], list[0].widgets[0], values, true).first);
}

TEST(Appearance, NumbersAndDefaultAppearances) {
  // Coordinates are written with at most three decimals and no trailing zeros, so 0.0004 becomes a
  // plain 0.
  EXPECT_EQ(ap::n(2.0 / 3.0), "0.667");
  EXPECT_EQ(ap::n(0.0004), "0");
  EXPECT_EQ(ap::n(-1.25), "-1.25");
  EXPECT_EQ(ap::n(12), "12");
  // The size is held between 0 and 300, so 500 becomes 300 and -3 becomes 0, which in a /DA string
  // means automatic size. Missing parts default to Helv and black, and the colour operators are
  // kept as text.
  EXPECT_EQ(ap::parse_da("/Helv 500 Tf 0 0 1 rg"), (ap::Da{"Helv", "0 0 1 rg", 300}));
  EXPECT_EQ(ap::parse_da("/F1 -3 Tf"), (ap::Da{"F1", "0 g", 0}));
  EXPECT_EQ(ap::parse_da(""), (ap::Da{"Helv", "0 g", 0}));
  const auto doc = open_pdf(one_page("", "", {}));
  Dict w;
  Dict mk;
  // Rotation is reduced by full turns: 450 - 360 = 90.
  mk.set("R", 450);
  w.set("MK", mk);
  EXPECT_EQ(ap::mk_rotation(doc, w), 90);
}

TEST(Appearance, TextLayouts) {
  // Size 0 asks for an automatic size, which comes out as 12 in this box. The text starts 2 from
  // the left edge. The baseline centres it: Helvetica's ascender 0.718 less its descender 0.207 is
  // 0.511, and 10 - 6 * 0.511 = 6.934.
  EXPECT_EQ(drawn("<< /T (t) /FT /Tx /DA (/Helv 0 Tf 0 g) /Rect [0 0 100 20] >>", {"Hi"}),
            "/Tx BMC\nq\n0 0 100 20 re W n\nBT\n/Helv 12 Tf\n0 g\n1 0 0 1 2 6.934 Tm (Hi) Tj\nET\nQ\nEMC\n");
  // The flag 16777216 asks for a comb. With /MaxLen 5 the 100-wide box has five cells of 20, and
  // the sixth digit has no cell.
  const auto comb = drawn("<< /T (t) /FT /Tx /Ff 16777216 /MaxLen 5 /Rect [0 0 100 20] >>", {"123456"});
  std::size_t shows = 0;
  // Every comb character is shown by its own Tj, so counting the operators counts the cells drawn.
  for (auto at = comb.find(" Tj\n"); at != std::string::npos; at = comb.find(" Tj\n", at + 1)) ++shows;
  EXPECT_EQ(shows, 5u);
  // The first digit is centred in its cell of 20: a Helvetica digit is 0.556 wide, or 6.672 at
  // size 12.
  EXPECT_NE(comb.find("1 0 0 1 6.664 "), std::string::npos) << comb;   // (20 - 6.672) / 2
  EXPECT_NE(comb.find("(5) Tj"), std::string::npos);
  EXPECT_EQ(comb.find("(6) Tj"), std::string::npos);
  // The flag 8192 marks a password field, whose value is drawn as one asterisk for each character,
  // so the text never enters the stream.
  const auto password = drawn("<< /T (t) /FT /Tx /Ff 8192 /Rect [0 0 100 20] >>", {"abc"});
  EXPECT_NE(password.find("(***) Tj"), std::string::npos) << password;
  // The euro sign becomes the single byte 0x80 of WinAnsi. The Chinese character has no code there
  // and is drawn as a question mark.
  const auto euro = drawn("<< /T (t) /FT /Tx /Rect [0 0 100 20] >>", {"\u20AC and \u4E2D"});
  EXPECT_NE(euro.find("(\x80 and ?) Tj"), std::string::npos) << euro;
}

// A frame is returned as its drawing operators together with the border width that the content has
// to stay clear of.
TEST(Appearance, FramesAndChecks) {
  const auto doc = open_pdf(one_page("", "", {}));
  // Parsing the entries from a real document lets each case be written in PDF syntax. The box is
  // 50 wide and 20 high throughout.
  const auto frame_of = [&](const std::string& entries) {
    const auto d = open_pdf(one_page("", "", {"<< " + entries + " >>"}));
    const Dict w = *d.get(5)->as_dict();
    return ap::frame(d, w, 50, 20);
  };
  // A stroke straddles its path, so the rectangle is inset by half the width: 1 on each side
  // leaves 48 by 18. The dash pattern is reset afterwards, or later strokes would be dashed too.
  EXPECT_EQ(frame_of("/MK << /BC [0 0 0] >> /BS << /W 2 /S /D >>"),
            (std::pair<std::string, double>{"0 0 0 RG\n2 w\n[3] 0 d\n1 1 48 18 re S\n[] 0 d\n", 2}));
  // Colours have one, three or four components. Five make no colour, so there is no border and its
  // width is 0.
  EXPECT_EQ(frame_of("/MK << /BC [1 0 0 0.5 0.2] >>"), (std::pair<std::string, double>{"", 0}));
  // The underline style draws just the bottom edge, raised by half its width to stay inside the
  // box. Without /W the width is 1.
  EXPECT_EQ(frame_of("/MK << /BC [0] >> /BS << /S /U >>"),
            (std::pair<std::string, double>{"0 G\n1 w\n0 0.5 m 50 0.5 l S\n", 1}));
  // A background fills the box without needing a border, and the reported width stays 0.
  EXPECT_EQ(frame_of("/MK << /BG [1] >>"), (std::pair<std::string, double>{"1 g\n0 0 50 20 re f\n", 0}));
  // A colour alone does not make a border: width 0 suppresses it.
  EXPECT_EQ(frame_of("/MK << /BC [0] >> /BS << /W 0 >>"), (std::pair<std::string, double>{"", 0}));

  Dict w;
  Dict mk;
  // The caption is a ZapfDingbats character code, in which n is the filled square.
  mk.set("CA", folium_cos::object::PdfString{"n", false});
  w.set("MK", mk);
  EXPECT_EQ(folium_forms::author::of_widget(doc, w, folium_forms::FieldKind::CheckBox),
            folium_forms::author::CheckStyle::Square);
  // Without a caption the style follows the kind of field, and a radio button gets a circle.
  EXPECT_EQ(folium_forms::author::of_widget(doc, Dict{}, folium_forms::FieldKind::Radio),
            folium_forms::author::CheckStyle::Circle);
}

TEST(Appearance, RedrawMergesAndMarksUndrawnText) {
  // The old appearance has all three standard entries, an extra /X and a chosen state, so the
  // merge can be checked entry by entry.
  const std::string widget =
      "<< /T (t) /FT /Tx /Subtype /Widget /Rect [0 0 100 20] /AS /Old "
      "/AP << /N 6 0 R /D 6 0 R /R 6 0 R /X 6 0 R >> >>";
  const std::string stream = "<< /Length 0 >>\nstream\n\nendstream";
  // The same edit runs on a plain document and on one whose metadata declares PDF/A, as the two
  // differ in the request to viewers.
  for (bool pdfa : {false, true}) {
    const std::string xmp = "<x:xmpmeta><pdfaid:part>2</pdfaid:part></x:xmpmeta>";
    auto doc = open_pdf(one_page(
        "5 0 R", "/Fields [5 0 R]",
        {widget, stream, "<< /Type /Metadata /Length " + std::to_string(xmp.size()) + " >>\nstream\n" + xmp + "\nendstream"},
        pdfa ? "/Metadata 7 0 R" : ""));
    // The value is set even though the form's font cannot draw it. The failure is recorded rather
    // than returned as an error.
    ASSERT_TRUE(folium_forms::set_value(doc, "t", FieldValue::text("\u4E2D")));
    const Dict w = *doc.get(5)->as_dict();
    // Setting a value replaces /N and drops /D and /R, which would go on showing the old text when
    // pressed or hovered. Entries it does not know, such as /X, are kept, and /AS goes because a
    // text field has no named states.
    const Dict merged = *w.get("AP")->as_dict();
    EXPECT_TRUE(merged.contains("N"));
    EXPECT_FALSE(merged.contains("D"));
    EXPECT_FALSE(merged.contains("R"));
    EXPECT_TRUE(merged.contains("X"));
    EXPECT_FALSE(w.contains("AS"));
    // The mark names the field and the character that could not be drawn, and it is read back from
    // the document itself.
    EXPECT_EQ(folium_forms::undrawn_fields(doc),
              (std::vector<std::pair<std::string, char32_t>>{{"t", U'\u4E2D'}}));
    // Viewers are asked to draw the field themselves, except under PDF/A, which does not allow
    // that request to be true.
    EXPECT_EQ(folium_forms::need_appearances(doc), !pdfa) << pdfa;
    EXPECT_EQ(folium_forms::declares_pdfa(doc), pdfa);
    // A drawable value clears the mark of the earlier one. The request to viewers stays as it was,
    // since this edit does not take it back.
    ASSERT_TRUE(folium_forms::set_value(doc, "t", FieldValue::text("ok")));
    EXPECT_TRUE(folium_forms::undrawn_fields(doc).empty());
    EXPECT_EQ(folium_forms::need_appearances(doc), !pdfa);
  }
}

// The actions of a widget are spread over /A and /AA. Reading joins them into one list by trigger,
// and writing puts them back without touching entries that belong to the field's scripts.
TEST(FieldActionsOnWidgets, ReadWriteAndDescribe) {
  using folium_forms::actions::FieldAction;
  using folium_forms::actions::Trigger;
  auto doc = open_pdf(one_page(
      "5 0 R", "/Fields [5 0 R]",
      {"<< /T (b) /FT /Btn /Ff 65536 /Subtype /Widget /Rect [0 0 10 10] /A << /S /Named /N /Print >> "
       "/AA << /U << /S /URI /URI (x) >> /D << /S /Hide /T (a) >> /E << /S /Launch /F (a.exe) >> /K 6 0 R >> >>",
       "<< /S /JavaScript /JS (1) >>"}));
  const auto list = folium_forms::actions::field_actions(doc, "b");
  ASSERT_TRUE(list);
  // Five entries give three actions. /A and /AA /U both mean mouse up and /A wins, while /K is a
  // keystroke script, not a mouse or focus action.
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ((*list)[0], (std::pair{Trigger::MouseUp, FieldAction{FieldAction::Named{"Print"}}}));
  EXPECT_EQ((*list)[1].second.describe(), "Hide a field: a");
  // An action type that is not modelled keeps its type name alone, and that name is also its
  // description.
  EXPECT_EQ((*list)[2].second, (FieldAction{FieldAction::Other{"Launch"}}));
  EXPECT_EQ((*list)[2].second.describe(), "Launch");

  // The last entry is the Launch action exactly as it was read, as happens when a list is edited
  // and handed back.
  folium_forms::actions::ActionList next{{Trigger::MouseUp, FieldAction{FieldAction::GoTo{0}}},
                                         {Trigger::MouseDown, FieldAction{FieldAction::ResetForm{}}},
                                         (*list)[2]};
  ASSERT_TRUE(folium_forms::actions::set_field_actions(doc, "b", next));
  const Dict w = *doc.get(5)->as_dict();
  const Dict aa = *w.get("AA")->as_dict();
  // Mouse up is now stored in /A, so the old /U has to go, or two actions would answer one
  // trigger.
  EXPECT_FALSE(aa.contains("U"));
  // The keystroke script is outside the list, so replacing the list must not remove it.
  EXPECT_TRUE(aa.contains("K"));
  // Other holds no file name, so an entry written from it alone would lose the target; the
  // existing one stays.
  EXPECT_TRUE(aa.contains("E"));
  // The new action is an object of its own, and page index 0 is turned back into a reference to
  // page object 3 with a /Fit view.
  const Dict go = *doc.get(w.get("A")->as_ref()->num)->as_dict();
  EXPECT_EQ(*go.get("D"), Object(folium_cos::object::Array{Object(folium_cos::object::ObjRef{3, 0}),
                                                          Object::name("Fit")}));
  // With no names given, /Fields is left out, which in a PDF reset action means the whole form.
  const Dict reset = *doc.get(aa.get("D")->as_ref()->num)->as_dict();
  EXPECT_FALSE(reset.contains("Fields"));
  const auto again = folium_forms::actions::field_actions(doc, "b");
  EXPECT_EQ((*again)[0].second.describe(), "Go to a page view: page 1");
  EXPECT_EQ((*again)[1].second.describe(), "Reset a form");
  // Indexes start at 0 but messages count from 1, so index 5 is reported as page 6. The one-page
  // document makes it invalid.
  EXPECT_EQ(folium_forms::actions::set_field_actions(doc, "b", {{Trigger::MouseUp, FieldAction{FieldAction::GoTo{5}}}})
                .error()
                .message(),
            "the document has no page 6");
  EXPECT_EQ(folium_forms::actions::field_actions(doc, "zz").error().message(),
            "there is no field named \"zz\"");
}

}  // namespace

namespace {

// A /DR TrueType font that cannot encode the value gives way to Helv, keeping the size and
// colour of the DA; one that can is used under its own name.
TEST(Appearance, FieldFontsFallBackToHelvetica) {
  // These tests write the whole file because they need a /DR font of their own. The field is
  // object 4 and its font object 5.
  const auto draw = [](const std::string& value) {
    const auto doc = open_pdf(folium_testing::write_pdf(
        {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /DR << /Font << /F1 5 0 R >> >> >> >>",
         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>",
         "<< /T (t) /FT /Tx /DA (/F1 9 Tf 1 0 0 rg) /Subtype /Widget /Rect [0 0 100 20] >>",
         "<< /Type /Font /Subtype /TrueType /BaseFont /Arial /FirstChar 32 /LastChar 126 "
         "/Encoding /WinAnsiEncoding >>"}));
    const auto list = folium_forms::fields(doc);
    return ap::field_appearance_drawn(doc, list[0], list[0].widgets[0], {value}, true);
  };
  const auto [own, own_missing] = draw("abc");
  // The font named in /DA appears under its own name, followed by its size and colour, and no
  // missing character is reported.
  EXPECT_NE(content(own).find("/F1 9 Tf\n1 0 0 rg\n"), std::string::npos) << content(own);
  EXPECT_FALSE(own_missing.has_value());
  // Neither font has this character. The fallback is still chosen, and the character is reported
  // so that the caller can mark the field.
  const auto [fallback, missing] = draw("\u4E2D");
  EXPECT_NE(content(fallback).find("/Helv 9 Tf\n1 0 0 rg\n"), std::string::npos) << content(fallback);
  EXPECT_EQ(missing, std::optional<char32_t>(U'\u4E2D'));
  // The form's /DR has no Helv, so the stream must bring the font in its own resources, or the
  // name would point nowhere.
  const auto* fonts = fallback.dict.get("Resources")->as_dict()->get("Font")->as_dict();
  EXPECT_EQ(fonts->get("Helv")->as_dict()->name("BaseFont"), std::optional<std::string_view>("Helvetica"));
}

// A font of the form's own places the text by its own widths: "abc" at 10 pt in a font of
// 1000 units each is 30 wide, centred at 35 and set right at 68 in a box 100 wide.
TEST(Appearance, AFieldFontMeasuresByItsWidths) {
  // One width for each of the 95 codes from 32 to 126, matching /FirstChar and /LastChar.
  std::string widths;
  for (int code = 32; code <= 126; ++code) widths += "1000 ";
  // /Q 1 centres and /Q 2 sets right: (100 - 30) / 2 = 35, and 100 - 30 - 2 = 68 with the same
  // margin of 2 that text set left has.
  for (const auto& [q, x] : {std::pair{1, "35"}, std::pair{2, "68"}}) {
    const auto doc = open_pdf(folium_testing::write_pdf(
        {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /DR << /Font << /F1 5 0 R >> >> >> >>",
         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>",
         "<< /T (t) /FT /Tx /DA (/F1 10 Tf 0 g) /Q " + std::to_string(q) +
             " /Subtype /Widget /Rect [0 0 100 20] >>",
         "<< /Type /Font /Subtype /TrueType /BaseFont /Wide /FirstChar 32 /LastChar 126 /Widths [" + widths +
             "] /Encoding /WinAnsiEncoding >>"}));
    const auto list = folium_forms::fields(doc);
    const auto shown = content(ap::field_appearance_drawn(doc, list[0], list[0].widgets[0], {"abc"}, true).first);
    // The space after the number keeps 35 from also matching a position such as 35.5.
    EXPECT_NE(shown.find(std::string("1 0 0 1 ") + x + " "), std::string::npos) << q << "\n" << shown;
  }
}

// Widgets drawn with the fonts kept between them come out as drawn each on its own, whatever
// the font (widths, an encoding of its own, a direct dictionary, a composite font, none), and
// each font object is read once; a font edited between widgets is read again.
TEST(Appearance, FontsKeptBetweenWidgetsDrawTheSame) {
  struct Case {
    const char* font;
    const char* value;
  };
  // The row index ties everything together: row i is field fi, object 10 + i and list[i]. F9 is
  // not in the form's fonts, and the empty value draws with a font but no text.
  const std::vector<Case> cases = {
      {"F1", "Abc"},          {"F1", "\u00E9t\u00E9"}, {"F2", "A\u20AC"}, {"F2", "\u4E2D"},
      {"F3", "plain"},        {"F4", "direct"},        {"F4", "again"},     {"F5", "\u4E2D\u6587"},
      {"Helv", "Helvetica"},  {"F9", "missing font"},  {"F1", ""},
  };
  // The nine strings become objects 1 to 9, so the fonts F1, F2, F3 and F5 are objects 5 to 8 and
  // the widths of F1 are object 9. The blank entries are filled in below.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [] /DR << /Font << /F1 5 0 R /F2 6 0 R "
      "/F3 7 0 R /F4 << /Type /Font /Subtype /Type1 /BaseFont /Courier >> /F5 8 0 R >> >> >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "", "<< >>",
      "<< /Type /Font /Subtype /TrueType /BaseFont /Arial /FirstChar 32 /LastChar 126 "
      "/Widths 9 0 R /Encoding /WinAnsiEncoding >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding << /Type /Encoding "
      "/Differences [65 /Euro /A] >> >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Type /Font /Subtype /Type0 /BaseFont /HeiseiMin-W3 /Encoding /UniJIS-UCS2-H "
      "/DescendantFonts [] >>",
      ""};
  // The widths run from 400 to 494, no two alike, so centred text would shift if widths were lost
  // or mixed up between fonts.
  std::string widths = "[";
  for (int i = 0; i < 95; ++i) widths += std::to_string(400 + i) + " ";
  objects[8] = widths + "]";
  std::string annots = "[";
  std::string kids;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string num = std::to_string(10 + i);
    annots += num + " 0 R ";
    objects.push_back("<< /T (f" + std::to_string(i) + ") /FT /Tx /Subtype /Widget /DA (/" +
                      cases[i].font + " 9 Tf 0 g) /Q 1 /Rect [0 0 120 20] >>");
  }
  annots += "]";
  // The replaced text is 10 characters long. The widgets are their own fields, so one list serves
  // for both /Annots and /Fields.
  objects[0].replace(objects[0].find("/Fields []"), 10, "/Fields " + annots);
  objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots " + annots + " >>";
  auto doc = open_pdf(folium_testing::write_pdf(objects));
  const auto list = folium_forms::fields(doc);
  ASSERT_EQ(list.size(), cases.size());

  // One cache lives through the whole test, across the edits of the document, so it has to notice
  // on its own when a font it holds has changed.
  ap::FontMetricsCache kept;
  // Draws each field twice, with and without the cache, and compares content, resources and
  // missing character. The document is a parameter because the same field list is drawn again
  // after the fonts are edited.
  const auto same_as_alone = [&](const folium_cos::document::Document& d) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::vector<std::string> values = {cases[i].value};
      const auto alone = ap::field_appearance_drawn(d, list[i], list[i].widgets[0], values, true);
      const auto shared =
          ap::field_appearance_drawn(d, list[i], list[i].widgets[0], values, true, &kept);
      EXPECT_EQ(content(shared.first), content(alone.first)) << i;
      EXPECT_EQ(shared.first.dict, alone.first.dict) << i;
      EXPECT_EQ(shared.second, alone.second) << i;
    }
  };
  same_as_alone(doc);
  // F1, F2 and F3 by reference once each, the direct F4 at each of its two widgets.
  EXPECT_EQ(kept.reads(), 5u);
  same_as_alone(doc);
  // On the second pass the referenced fonts come from the cache, so just the two widgets with the
  // direct F4 add reads: 5 + 2 = 7.
  EXPECT_EQ(kept.reads(), 7u);

  // Keeps the drawing of F2 under its old encoding, in which code 65 was the euro sign and 66 the
  // letter A.
  const auto before = content(
      ap::field_appearance_drawn(doc, list[2], list[2].widgets[0], {cases[2].value}, true, &kept)
          .first);
  // The object keeps its number and changes its content, so a cache that compared numbers alone
  // would go on using the old encoding.
  ASSERT_TRUE(doc.update_dict(6, 0, [](Dict& font) {
                   Dict encoding;
                   encoding.set("Differences", Array{Object(66), Object::name("A")});
                   font.set("Encoding", std::move(encoding));
                 }).has_value());
  const std::size_t reads = kept.reads();
  same_as_alone(doc);
  // One read for the edited F2 and two for the direct F4; the other fonts are not read again.
  EXPECT_EQ(kept.reads(), reads + 1 + 2);
  // The drawing must change with the encoding. Without this check, two equally stale results would
  // still match each other.
  EXPECT_NE(content(ap::field_appearance_drawn(doc, list[2], list[2].widgets[0],
                                               {cases[2].value}, true, &kept)
                        .first),
            before);

  // The form's dictionary is read once while the catalog stays as it is; once the catalog
  // names another font under F1, it is read again and the widgets take that font.
  EXPECT_EQ(kept.form_reads(), 1u);
  // The font objects stay as they are here. What changes is which of them the name F1 means, so
  // the cached form dictionary has to be dropped.
  ASSERT_TRUE(doc.update_dict(1, 0, [](Dict& catalog) {
                   auto* form = catalog.get_mut("AcroForm")->as_dict_mut();
                   auto* fonts = form->get_mut("DR")->as_dict_mut()->get_mut("Font")->as_dict_mut();
                   fonts->set("F1", ObjRef{7, 0});
                 }).has_value());
  same_as_alone(doc);
  EXPECT_EQ(kept.form_reads(), 2u);
  const auto moved =
      ap::field_appearance_drawn(doc, list[0], list[0].widgets[0], {cases[0].value}, true, &kept);
  // The stream's resources must follow the new mapping, since the name F1 in the content is looked
  // up there.
  const auto* resources = moved.first.dict.get("Resources")->as_dict()->get("Font")->as_dict();
  EXPECT_EQ(*resources->get("F1"), Object(ObjRef{7, 0}));
}

// A check box 12 x 20 turned by /MK /R 90 is laid out 20 x 12 and turned back by its matrix;
// an old /D keeps only the states that still exist.
TEST(Appearance, CheckBoxStatesAndTheirMerge) {
  auto doc = open_pdf(one_page(
      "5 0 R", "/Fields [5 0 R]",
      {"<< /T (c) /FT /Btn /Subtype /Widget /Rect [0 0 12 20] /MK << /R 90 >> >>"}));
  const auto field = folium_forms::fields(doc)[0];
  // The two state streams are added to the document and returned as references under /N, but the
  // widget itself is not changed yet.
  const Dict states = ap::check_box_states(doc, field.widgets[0], field.kind, "Yes");
  const Dict* n = states.get("N")->as_dict();
  ASSERT_NE(n, nullptr);
  ASSERT_EQ(n->size(), 2u);
  // The checked state comes first, under the name passed in, followed by the fixed name Off.
  EXPECT_EQ(n->iter()[0].first, "Yes");
  EXPECT_EQ(n->iter()[1].first, "Off");
  const auto on = doc.get(n->get("Yes")->as_ref()->num);
  const auto& dict = on->as_stream()->dict;
  // The turn by 90 degrees swaps the sides, so content is laid out in a box 20 wide and 12 high.
  EXPECT_EQ(*dict.get("BBox"), Object(folium_cos::object::Array{Object(0.0), Object(0.0), Object(20.0), Object(12.0)}));
  // The matrix sends (x, y) to (12 - y, x). The corner (20, 12) lands on (0, 20) and the origin on
  // (12, 0), which fills the upright 12 x 20 box again.
  EXPECT_EQ(*dict.get("Matrix"), Object(folium_cos::object::Array{Object(0.0), Object(1.0), Object(-1.0),
                                                                  Object(0.0), Object(12.0), Object(0.0)}));
  // The check bend is sized from 12 and centred in the 20 x 12 box.
  EXPECT_NE(content(*on->as_stream()).find("1.2 w 1 J 1 j\n6.64 6 m 9.04 3.36 l 13.6 9 l S\n"),
            std::string::npos)
      << content(*on->as_stream());

  // The old appearance has a state, Maybe, that the new /N lacks. It sits beside valid states in
  // /D and alone in /R.
  Dict old_ap;
  Dict down;
  down.set("Yes", Object(1));
  down.set("Off", Object(1));
  down.set("Maybe", Object(1));
  old_ap.set("D", down);
  Dict rollover;
  rollover.set("Maybe", Object(1));
  old_ap.set("R", rollover);
  // The old appearance must be in the document first, because the merge reads it from the widget
  // object named by the reference.
  ASSERT_TRUE(doc.update_dict(5, 0, [&](Dict& d) { d.set("AP", old_ap); }));
  const Dict merged = folium_forms::merged_appearance(doc, {5, 0}, states);
  // Yes and Off survive, and Maybe is dropped because no /N state answers to it.
  EXPECT_EQ(merged.get("D")->as_dict()->size(), 2u);
  // Losing Maybe leaves the rollover entry empty, so it is removed altogether.
  EXPECT_FALSE(merged.contains("R"));
  EXPECT_TRUE(merged.contains("N"));
}

// A check box or radio button without a stream of its own is given both states for the
// display, so an unchecked one shows its border and background like the checked one; the
// state shown is the field's, and a box that has streams keeps them.
TEST(Appearance, BoxesWithoutStreamsAreDrawnCheckedOrNot) {
  // The three widgets are an unchecked box, a box whose checked state is named Sure by its /V, and
  // one that already has an /AP.
  const auto doc = open_pdf(one_page(
      "5 0 R 6 0 R 7 0 R", "/Fields [5 0 R 6 0 R 7 0 R]",
      {"<< /T (off) /FT /Btn /V /Off /Subtype /Widget /Rect [0 0 12 12] "
       "/MK << /BC [0 0 0] /BG [1 1 0] >> >>",
       "<< /T (on) /FT /Btn /V /Sure /Subtype /Widget /Rect [20 0 32 12] /MK << /BC [0 0 0] >> >>",
       "<< /T (kept) /FT /Btn /V /Off /Subtype /Widget /Rect [40 0 52 12] "
       "/AP << /N << /Off 8 0 R >> >> >>"}));
  // The appearances go into a copy made for display, and the source document is const and stays as
  // loaded.
  const auto copy = folium_forms::with_missing_widget_appearances(doc);
  ASSERT_TRUE(copy);
  // The content of the Off stream of widget `num`, and its shown state.
  const auto off_of = [&](std::uint32_t num, const char* on, std::string& shown) {
    const auto w = copy->get(num);
    const Dict* d = w ? w->as_dict() : nullptr;
    if (d == nullptr || !d->get("AS") || !d->get("AP")) return std::string();
    shown = std::string(*d->get("AS")->as_name());
    // The /AP may be direct or a reference, and resolving handles both.
    const auto ap = copy->resolve(*d->get("AP"));
    const Dict* n = ap->as_dict() && ap->as_dict()->get("N") ? ap->as_dict()->get("N")->as_dict()
                                                                : nullptr;
    if (n == nullptr || !n->contains(on) || !n->get("Off")) return std::string();
    const auto off = copy->get(n->get("Off")->as_ref()->num);
    return content(*off->as_stream());
  };
  std::string shown;
  const std::string unchecked = off_of(5, "Yes", shown);
  // With /V /Off no name for the checked state is known, so it is called Yes, and Off is the state
  // shown.
  EXPECT_EQ(shown, "Off");
  // The unchecked state draws the yellow background and the border, not nothing.
  EXPECT_NE(unchecked.find("1 1 0 rg"), std::string::npos) << unchecked;
  // The checked state takes its name from /V, so /AS and the key under /N agree on Sure.
  EXPECT_FALSE(off_of(6, "Sure", shown).empty());
  EXPECT_EQ(shown, "Sure");
  // A box with its own streams is left as it was.
  const auto kept = copy->get(7);
  const auto original = doc.get(7);
  // Comparing with the source shows that the entry was passed over, not replaced by an
  // equal-looking drawing. No /AS is added either.
  EXPECT_EQ(*kept->as_dict()->get("AP"), *original->as_dict()->get("AP"));
  EXPECT_FALSE(kept->as_dict()->contains("AS"));
}

}  // namespace

namespace reuse {

// A page of `count` text fields without appearances (objects 5 on) and a check box without
// streams (the last object), the form's font in its resources.
folium_cos::document::Document many_fields(int count) {
  std::string annots, fields;
  std::vector<std::string> objects;
  // The loop runs to count inclusive: the last turn adds the check box, as object 5 + count. Each
  // object is both an annotation and a field.
  for (int i = 0; i <= count; ++i) {
    const std::string ref = std::to_string(5 + i) + " 0 R ";
    annots += ref;
    fields += ref;
    objects.push_back(i < count ? "<< /Type /Annot /Subtype /Widget /FT /Tx /T (f" +
                                      std::to_string(i) + ") /V (value " + std::to_string(i) +
                                      ") /DA (/Helv 10 Tf 0 g) /Rect [72 600 300 620] >>"
                                : "<< /Type /Annot /Subtype /Widget /FT /Btn /T (box) /V /Yes "
                                  "/Rect [0 0 12 12] /MK << /BC [0 0 0] >> >>");
  }
  return open_pdf(one_page(annots, "/Fields [" + fields + "] /DR << /Font << /Helv << /Type "
                                   "/Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>",
                           objects));
}

// A square comment added to the page, as the comment tools add one.
void add_comment(folium_cos::document::Document& doc) {
  Dict square;
  square.set("Type", Object::name("Annot"));
  square.set("Subtype", Object::name("Square"));
  square.set("Rect", Object(Array{Object(100), Object(100), Object(200), Object(200)}));
  const ObjRef added = doc.add(std::move(square));
  // The page is object 3. Its array is copied, extended and set back, so the change is made
  // through the document's own update. The assertion can be used here because the function returns
  // nothing, as fatal assertions require.
  ASSERT_TRUE(doc.update_dict(3, 0, [&](Dict& page) {
    Array annots = *page.get("Annots")->as_array();
    annots.push_back(Object(added));
    page.set("Annots", Object(std::move(annots)));
  }));
}

// Every widget's normal appearance in `copy`, in PDF syntax (a check box's states by name).
std::vector<std::string> appearances(const folium_cos::document::Document& copy, int count) {
  std::vector<std::string> out;
  // Walks the same object numbers that many_fields gave out, the check box last, so two lists can
  // be compared position by position.
  for (int i = 0; i <= count; ++i) {
    const auto w = copy.get(static_cast<std::uint32_t>(5 + i));
    const Dict* d = w->as_dict();
    const Object* a = d ? d->get("AP") : nullptr;
    const Dict* apd = a ? a->as_dict() : nullptr;
    const Object* n = apd ? apd->get("N") : nullptr;
    // A widget without an appearance still takes a place in the list, so the later ones do not
    // shift.
    if (!n) {
      out.push_back("none");
    } else if (const auto ref = n->as_ref()) {
      out.push_back(content(*copy.get(ref->num)->as_stream()));
    } else if (const Dict* states = n->as_dict()) {
      std::string shown = forms_fixture::entry(copy, 5 + i, "AS");
      // A check box has a dictionary of states instead of a single stream. The shown state goes
      // first, so a wrong /AS also makes the lists differ.
      for (const auto& [state, stream] : *states)
        shown += " " + state + ": " + content(*copy.resolve(stream)->as_stream());
      out.push_back(shown);
    }
  }
  return out;
}

}  // namespace reuse

// The display copy made after an edit of comments alone takes the widgets' appearances from
// the last copy instead of reading and drawing every field again: on a large form a comment
// costs that comment. The copy is the one drawn afresh, comment included; any edit a field's
// drawing may read draws every field again.
TEST(Appearance, ACopyAfterACommentEditReusesTheFieldsAppearances) {
  constexpr int COUNT = 200;
  const auto doc = reuse::many_fields(COUNT);
  // The cache holds on to the last copy and counts widgets drawn and reused. The counts add up
  // over calls, so later checks compare with earlier totals.
  folium_forms::WidgetAppearanceCache cache;
  const auto first = folium_forms::with_missing_widget_appearances(doc, cache);
  ASSERT_TRUE(first);
  // The 200 text fields and the check box are all drawn the first time.
  EXPECT_EQ(cache.drawn, COUNT + 1u);
  EXPECT_EQ(cache.reused, 0u);
  // The overload without a cache draws from scratch and serves as the reference throughout this
  // test.
  EXPECT_EQ(reuse::appearances(*first, COUNT),
            reuse::appearances(*folium_forms::with_missing_widget_appearances(doc), COUNT));

  // The edits go into a clone, so the document behind the first copy is left unchanged.
  auto commented = doc.clone();
  // Two comments are added, taking the next free numbers: the check box is object 205, so they
  // become 206 and 207.
  reuse::add_comment(commented);
  reuse::add_comment(commented);
  const auto again = folium_forms::with_missing_widget_appearances(commented, cache);
  ASSERT_TRUE(again);
  // The drawn total has not moved since the first call, while the reused total rises from 0 to
  // 201.
  EXPECT_EQ(cache.drawn, COUNT + 1u) << "a comment edit drew the fields again";
  EXPECT_EQ(cache.reused, COUNT + 1u);
  const auto fresh = folium_forms::with_missing_widget_appearances(commented);
  EXPECT_EQ(reuse::appearances(*again, COUNT), reuse::appearances(*fresh, COUNT));
  // The page's list of annotations must match as well, since a reused copy with the old list would
  // leave the new comments out.
  EXPECT_EQ(forms_fixture::entry(*again, 3, "Annots"), forms_fixture::entry(*fresh, 3, "Annots"));
  // The comments keep their own numbers, none of the copy's.
  for (std::uint32_t num : {COUNT + 6u, COUNT + 7u})
    EXPECT_EQ(again->get(num)->as_dict()->name("Subtype"),
              std::optional<std::string_view>("Square"));

  struct Case {
    const char* what;
    std::function<void(folium_cos::document::Document&)> edit;
  };
  // Each of these edits may change how a field looks or which widgets there are, so taking over
  // the old appearances could show outdated content.
  const Case cases[] = {
      {"a value", [](auto& d) { (void)d.update_dict(5, 0, [](Dict& w) { w.set("V", Object(PdfString::text("new"))); }); }},
      {"the form's resources", [](auto& d) { (void)d.update_dict(4, 0, [](Dict& f) { f.remove("DR"); }); }},
      {"a widget on the page",
       [](auto& d) {
         Dict w;
         w.set("Type", Object::name("Annot"));
         w.set("Subtype", Object::name("Widget"));
         w.set("FT", Object::name("Tx"));
         w.set("T", Object(PdfString::text("late")));
         // The widget is added to the page alone, not to /Fields. A new annotation is harmless to
         // the cache when it is a comment, but not when it is a widget.
         const ObjRef added = d.add(std::move(w));
         (void)d.update_dict(3, 0, [&](Dict& page) {
           Array annots = *page.get("Annots")->as_array();
           annots.push_back(Object(added));
           page.set("Annots", Object(std::move(annots)));
         });
       }},
      {"the page's own entries", [](auto& d) { (void)d.update_dict(3, 0, [](Dict& p) { p.set("Rotate", Object(90)); }); }},
  };
  for (const Case& c : cases) {
    // Every case starts from the commented document, so one edit at a time separates it from the
    // copy in the cache.
    auto edited = commented.clone();
    c.edit(edited);
    // The total is noted before the call, because the cache never starts again from zero.
    const std::uint64_t drawn = cache.drawn;
    const auto copy = folium_forms::with_missing_widget_appearances(edited, cache);
    ASSERT_TRUE(copy) << c.what;
    EXPECT_GT(cache.drawn, drawn) << c.what;
    // Drawing again is not enough: the result must also equal a copy made without the cache.
    EXPECT_EQ(reuse::appearances(*copy, COUNT),
              reuse::appearances(*folium_forms::with_missing_widget_appearances(edited), COUNT))
        << c.what;
    // The next copy starts from the commented document again.
    (void)folium_forms::with_missing_widget_appearances(commented, cache);
  }
}
