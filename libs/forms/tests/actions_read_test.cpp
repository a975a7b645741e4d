// The actions the field walk reads: standard calls and custom scripts of /AA, the script
// text of an action, and the recognised action of push buttons.

#include <gtest/gtest.h>

#include "folium/forms/forms.hpp"
#include "form_fixture.hpp"

namespace {

namespace af = folium_forms::af;
using namespace folium_cos::object;
using forms_fixture::named;
using forms_fixture::one_page;
using forms_fixture::open_pdf;

// The three actions of one field are read in a fixed precedence. A recognised /F settles the
// format and /K is then ignored, while /V and /C are judged on their own. Without /F, the format
// is taken from a recognised /K.
TEST(FieldActions, StandardCallsAndCustomScriptsAreKept) {
  // The listed objects are numbered from 5 in order, so w is object 7 and its single kid is object
  // 8. /Fields has to match that numbering.
  const auto doc = open_pdf(one_page(
      "", "/Fields [5 0 R 6 0 R 7 0 R]",
      {"<< /T (n) /FT /Tx /Rect [0 0 1 1] /AA << /F << /S /JavaScript /JS (AFNumber_Format(2, 0, 0, 0, \"\", true);) >> "
       "/K << /S /JavaScript /JS (if (x) event.rc = false;) >> /V << /JS (check\\(\\);) >> /C << /JS (  ) >> >> >>",
       "<< /T (m) /FT /Tx /Rect [0 0 1 1] /AA << /K << /JS (AFSpecial_KeystrokeEx\\(\"99\"\\);) >> "
       "/C << /JS (AFSimple_Calculate\\(\"SUM\", \"n\"\\);) >> >> >>",
       "<< /T (w) /FT /Tx /Kids [8 0 R] >>",
       "<< /Parent 7 0 R /Rect [0 0 1 1] /AA << /V << /JS (AFRange_Validate\\(false, 0, true, 5\\)) >> >> >>"}));
  const auto list = folium_forms::fields(doc);
  const auto* n = named(list, "n");
  ASSERT_NE(n, nullptr);
  EXPECT_TRUE(std::holds_alternative<af::Format::Number>(n->actions.format.kind));
  EXPECT_FALSE(n->actions.keystroke_script.has_value());  // F recognised: K not looked at
  // The blank /C script counts as no script, and the custom /K is not reported either because /F
  // was recognised, so validate stands alone.
  EXPECT_EQ(n->actions.custom, std::vector<std::string>{"validate"});
  // This action has no /S entry and its text is still read. The escaped parentheses of the PDF
  // string come out plain.
  EXPECT_EQ(n->actions.validate_script, std::optional<std::string>("check();"));
  const auto* m = named(list, "m");
  EXPECT_EQ(m->actions.format, (af::Format{af::Format::Mask{"99"}}));
  EXPECT_EQ(m->actions.calculate,
            (af::Calculate{af::Calculate::Simple{af::Calculate::Op::Sum, {"n"}}}));
  // The only widget's /AA stands in for the field's.
  const auto* w = named(list, "w");
  // The first flag is false, so its 0 is not a bound. The second is true, so 5 becomes the upper
  // one.
  EXPECT_EQ(w->actions.validate, (af::Validate{af::Validate::Range{std::nullopt, 5.0}}));
}

TEST(FieldActions, ScriptsAreReadFromStringsAndCompressedStreams) {
  auto doc = open_pdf(one_page("", "/Fields []", {}));
  Dict d;
  // The text sits in a Flate stream reached through a reference, so reading it takes both a lookup
  // and a decode.
  const auto stream = doc.add(folium_cos::object::Stream::flate(Dict{}, std::string_view("app.alert(1);")));
  Dict action;
  action.set("S", Object::name("JavaScript"));
  action.set("JS", stream);
  EXPECT_EQ(folium_forms::script(doc, Object(action)), std::optional<std::string>("app.alert(1);"));
  // A number is not script text, even in an action whose /S is JavaScript.
  action.set("JS", Object(std::int64_t{7}));
  EXPECT_EQ(folium_forms::script(doc, Object(action)), std::nullopt);
  // An action that is not a dictionary yields no script instead of an error.
  EXPECT_EQ(folium_forms::script(doc, Object(std::int64_t{1})), std::nullopt);
}

// The /Ff value 65536 is the push button flag. The field check leaves it out, so its otherwise
// valid action gives no button.
TEST(ButtonActions, PushButtonsGetTheirRecognisedAction) {
  using B = af::ButtonAction;
  // 5..12 buttons; 13 an optional-content group stand-in; 14 address, 15 address.city.
  const auto doc = open_pdf(one_page(
      "", "/Fields [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R 14 0 R]",
      {"<< /T (print) /FT /Btn /Ff 65536 /Rect [0 0 1 1] /A << /S /JavaScript /JS (this.print\\(\\);) >> >>",
       "<< /T (widget) /FT /Btn /Ff 65536 /Kids [16 0 R] >>",
       "<< /T (layers) /FT /Btn /Ff 65536 /Rect [0 0 1 1] /A << /S /SetOCGState /State "
       "[13 0 R /ON 13 1 R /Toggle 13 2 R /Foo 13 3 R] >> >>",
       "<< /T (outside) /FT /Btn /Ff 65536 /Rect [0 0 1 1] /A << /S /GoTo /D [13 0 R /Fit] >> >>",
       "<< /T (xfa) /FT /Btn /Ff 65536 /Rect [0 0 1 1] /FLXfaImage true /A << /S /Named /N /Print >> >>",
       "<< /T (hide) /FT /Btn /Ff 65536 /Rect [0 0 1 1] /A << /S /Hide /T 15 0 R >> >>",
       "<< /T (reset) /FT /Btn /Ff 65536 /Rect [0 0 1 1] /A << /S /ResetForm /Fields [15 0 R (x)] /Flags 1.0 >> >>",
       "<< /T (check) /FT /Btn /Rect [0 0 1 1] /A << /S /Named /N /Print >> >>",
       "<< /Type /OCG /Name (L) >>",
       "<< /T (address) /Kids [15 0 R] >>",
       "<< /T (city) /FT /Tx /Parent 14 0 R /Rect [0 0 1 1] >>",
       "<< /Parent 6 0 R /Rect [0 0 1 1] /AA << /U << /S /GoTo /D [3 0 R /XYZ 0 0 0] >> >> >>"}));
  const auto list = folium_forms::fields(doc);
  EXPECT_EQ(named(list, "print")->button, std::optional<B>(B{B::Named{"Print"}}));
  // This button has no /A. Its action comes from the /U entry of its only widget, object 16, and
  // the page reference 3 0 R becomes the zero-based page index 0.
  EXPECT_EQ(named(list, "widget")->button, std::optional<B>(B{B::GoTo{0}}));
  // A reference counts under the last operation name before it. 13 0 R precedes any name and 13 3
  // R follows the unknown /Foo, so both are dropped. The generations merely tell the four
  // references apart.
  EXPECT_EQ(named(list, "layers")->button,
            std::optional<B>(B{B::SetLayers{
                {{af::LayerOp::On, ObjRef{13, 1}}, {af::LayerOp::Toggle, ObjRef{13, 2}}}, true}}));
  // The destination points at object 13, which is not a page.
  EXPECT_EQ(named(list, "outside")->button, std::nullopt);
  // The /FLXfaImage entry wins over the /A action, which on its own would mean printing.
  EXPECT_EQ(named(list, "xfa")->button, std::optional<B>(B{B::ImportIcon{}}));
  // A field given by reference is turned into its full dotted name. With no /H entry the action
  // hides, hence true.
  EXPECT_EQ(named(list, "hide")->button, std::optional<B>(B{B::Hide{{"address.city"}, true}}));
  // Here the reference becomes the field's own /T, and the string x is kept as written. The real
  // number 1.0 in /Flags counts as the flag being set.
  EXPECT_EQ(named(list, "reset")->button, std::optional<B>(B{B::ResetForm{{"city", "x"}, true}}));
  EXPECT_EQ(named(list, "check")->button, std::nullopt);  // not a push button
}

}  // namespace
