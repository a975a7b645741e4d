// The field reader and the property readers every node kind shares.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/platform/base64.hpp"
#include "reader.hpp"
#include "xml_snippet.hpp"

namespace {

using namespace folium_xfa::model;
using folium_xfa::parse::parse_common;
using folium_xfa::parse::parse_events;
using folium_xfa::parse::parse_field;
using folium_xfa::parse::parse_value;
using folium_xfa::parse::Warnings;

// Reads one field from its XML. The snippet is gone when the caller looks at the result, and `out`
// is overwritten with this read's warnings, not added to.
Field field_of(const std::string& xml, Warnings* out = nullptr) {
  Snippet s(xml);
  Warnings w;
  Field f = parse_field(s.root(), w);
  if (out) *out = w;
  return f;
}

TEST(XfaFieldReader, ColumnSpanIsOneToSixtyFour) {
  // Numbers are clamped into 1 to 64, so 100 becomes 64. Text that is no number, or too long to
  // fit one, falls back to 1 and not to the upper bound. A plus sign and outer spaces are
  // accepted.
  const std::vector<std::pair<std::string, std::uint32_t>> cases = {
      {"-1", 1},  {"0", 1}, {"100", 64}, {"+3", 3}, {"99999999999999999999", 1},
      {" 5 ", 5}, {"x", 1},
  };
  for (const auto& [text, span] : cases) {
    Snippet s("<field colSpan=\"" + text + "\"/>");
    EXPECT_EQ(parse_common(s.root()).col_span, span) << text;
  }
}

TEST(XfaFieldReader, CommonNameIdAndMeasurements) {
  // An empty name counts as no name, while an empty id is kept as an empty string. One inch is 72
  // points. An unreadable width is left unset, but an unreadable inset becomes 0.
  Snippet s(
      "<field name=\"\" id=\"\" x=\"1in\" w=\"bad\" presence=\" hidden \">"
      "<margin topInset=\"2pt\" leftInset=\"x\"/></field>");
  const Common c = parse_common(s.root());
  EXPECT_EQ(c.name, std::nullopt);
  EXPECT_EQ(c.id, std::string());
  EXPECT_EQ(c.x, 72.0);
  EXPECT_EQ(c.w, std::nullopt);
  EXPECT_EQ(c.presence, Presence::Hidden);
  EXPECT_EQ(c.margin, (Margin{2, 0, 0, 0}));
  EXPECT_EQ(c.border, std::nullopt);
}

TEST(XfaFieldReader, TheUiElementDecidesTheKind) {
  const Field none = field_of("<field/>");
  EXPECT_EQ(none.ui, UiKind::TextEdit);
  EXPECT_EQ(none.widget_border, std::nullopt);
  EXPECT_EQ(none.widget_margin, Margin{});
  EXPECT_EQ(none.check_size, std::nullopt);

  // The picture element comes first but is not a widget, so the reader must look past it to
  // checkButton. Being empty, it also gives no picture.
  const Field check =
      field_of("<field><ui><picture/><checkButton shape=\"round\" size=\"10pt\"/></ui></field>");
  EXPECT_EQ(check.ui, UiKind::CheckButton);
  EXPECT_TRUE(check.round);
  EXPECT_EQ(check.check_size, 10.0);
  EXPECT_EQ(check.picture, std::nullopt);

  // An unknown widget becomes Other, yet its size, border, margin and multiLine are still read.
  const Field other = field_of(
      "<field><ui><slider multiLine=\"1\" size=\"3\"><border><edge/></border>"
      "<margin leftInset=\"4\"/></slider></ui></field>");
  EXPECT_EQ(other.ui, UiKind::Other);
  EXPECT_TRUE(other.multi_line);
  EXPECT_EQ(other.check_size, 3.0);
  EXPECT_TRUE(other.widget_border.has_value());
  EXPECT_EQ(other.widget_margin.left, 4.0);

  // With nothing but extras and a picture inside ui, the kind stays at the default, text edit.
  const Field only_extras = field_of("<field><ui><extras/><picture> p </picture></ui></field>");
  EXPECT_EQ(only_extras.ui, UiKind::TextEdit);
  EXPECT_EQ(only_extras.picture, "p");

  // "multiSelect" sets two flags, since such a list is shown open and takes several choices.
  const Field list =
      field_of("<field><ui><choiceList open=\"multiSelect\" textEntry=\"true\"/></ui></field>");
  EXPECT_TRUE(list.list_box && list.multi_select && list.text_entry);
}

TEST(XfaFieldReader, MaxCharsIsAPositiveUnsignedNumber) {
  // Zero and negative numbers mean no limit, the same as a missing attribute. Trailing letters
  // spoil the whole number: "12a" is not read as 12.
  const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> cases = {
      {"0", std::nullopt}, {"-5", std::nullopt}, {"12a", std::nullopt}, {" +12 ", 12}, {"7", 7},
  };
  for (const auto& [text, chars] : cases)
    EXPECT_EQ(field_of("<field><value><text maxChars=\"" + text + "\"/></value></field>").max_chars,
              chars)
        << text;
}

TEST(XfaFieldReader, ValuesByTheirFirstRecognisedChild) {
  struct Case {
    std::string value;
    Value expected;
    bool numeric;
  };
  // The expected rich text is one paragraph with a single unstyled run.
  RichText rich;
  folium_xfa::model::Run x;
  x.text = "x";
  rich.paragraphs.push_back({{x}, std::nullopt});
  Border rect;
  // A rectangle with one edge uses it on all four sides, and dashDot is mapped to Dashed.
  rect.top = rect.right = rect.bottom = rect.left = Edge{2, {}, Presence::Visible, Stroke::Dashed};
  // Elements that are not recognised are passed over, so the integer after <other> counts. Text
  // keeps its outer spaces. An empty decimal is an empty string but still marks the field as
  // numeric. Images are taken as Base64 unless the encoding is "none", and white space is dropped
  // either way: "TW Fu" decodes to Man.
  const std::vector<Case> cases = {
      {"<exData contentType=\"text/plain\">x</exData>", std::string("x"), false},
      {"<exData contentType=\"text/html\"><body><p>x</p></body></exData>", rich, false},
      {"<other>no</other><integer>5</integer>", std::string("5"), true},
      {"<text> a </text>", std::string(" a "), false},
      {"<decimal/>", std::string(), true},
      {"<line slope=\"/\"/>", LineValue{Edge{}, true}, false},
      {"<rectangle><edge thickness=\"2\" stroke=\"dashDot\"/></rectangle>", rect, false},
      {"<image contentType=\"image/png\"/>", ImageValue{"image/png", {}}, false},
      {"<image transferEncoding=\"none\">a b\nc</image>", ImageValue{"", {'a', 'b', 'c'}}, false},
      {"<image>TW Fu</image>", ImageValue{"", {'M', 'a', 'n'}}, false},
      {"<unknown/>", NoValue{}, false},
  };
  for (const auto& c : cases) {
    const Field f = field_of("<field><value>" + c.value + "</value></field>");
    EXPECT_EQ(f.value, c.expected) << c.value;
    EXPECT_EQ(f.numeric, c.numeric) << c.value;
  }
}

TEST(XfaFieldReader, ImagesPastTheirBoundOrUndecodableAreWarnedAboutAndLeftOut) {
  struct Case {
    std::string text;
    std::optional<std::string> warning;
  };
  // 44,739,244 characters of Base64 decode to 33,554,433 bytes, over the byte bound.
  const std::string at_limit(44739244, 'A');
  // This length is not a multiple of four and so is not valid Base64 either; the expected warning
  // shows that size is judged first.
  const std::string past_limit = at_limit + "A";
  // Four characters fewer decode to 33,554,430 bytes, two under the bound of 33,554,432.
  const std::string fits = std::string(44739240, 'A');
  const std::vector<Case> cases = {
      {fits, std::nullopt},
      {at_limit, "an image is larger than 32 MB; it is left out"},
      {past_limit, "an image is larger than 32 MB; it is left out"},
      {"TQ", "an image's base64 data could not be decoded; it is left out"},
  };
  for (const auto& c : cases) {
    Snippet s("<value><image>" + c.text + "</image></value>");
    Warnings w;
    const Value v = parse_value(s.root(), w);
    if (c.warning) {
      // Prints the length on failure, since the text itself can run to 44 million characters.
      EXPECT_EQ(w, (Warnings{*c.warning})) << c.text.size();
      EXPECT_TRUE(std::holds_alternative<NoValue>(v));
    } else {
      EXPECT_TRUE(w.empty());
      EXPECT_EQ(std::get<ImageValue>(v).data.size(), 33554430u);
    }
  }
}

TEST(XfaFieldReader, EdgesAssignedByTheirCount) {
  auto edge = [](double t) { return Edge{t, {}, Presence::Visible, Stroke::Solid}; };
  struct Case {
    int count;
    std::vector<double> trbl;  // top, right, bottom, left
  };
  // The sides follow the usual shorthand. With two edges the first is top and bottom, the second
  // right and left; with three, left repeats the second. No edges give the default thickness of
  // 0.5, and a fifth edge is ignored.
  const std::vector<Case> cases = {
      {0, {0.5, 0.5, 0.5, 0.5}}, {1, {1, 1, 1, 1}}, {2, {1, 2, 1, 2}},
      {3, {1, 2, 3, 2}},         {4, {1, 2, 3, 4}}, {5, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    std::string xml = "<field><border>";
    for (int i = 1; i <= c.count; ++i) xml += "<edge thickness=\"" + std::to_string(i) + "\"/>";
    xml += "</border></field>";
    Snippet s(xml);
    const Border b = *parse_common(s.root()).border;
    EXPECT_EQ(b.top, edge(c.trbl[0])) << c.count;
    EXPECT_EQ(b.right, edge(c.trbl[1])) << c.count;
    EXPECT_EQ(b.bottom, edge(c.trbl[2])) << c.count;
    EXPECT_EQ(b.left, edge(c.trbl[3])) << c.count;
  }
  // Of two edges the second lands on the left side, which is why its values are checked there. A
  // negative thickness becomes 0, an unreadable one the default 0.5, and a hidden fill counts as
  // none.
  Snippet odd(
      "<field><border><edge thickness=\"-2pt\"/><edge thickness=\"x\"><color value=\"255,0,0\"/>"
      "</edge><fill presence=\"hidden\"/></border></field>");
  const Border b = *parse_common(odd.root()).border;
  EXPECT_EQ(b.top.thickness, 0.0);
  EXPECT_EQ(b.left.thickness, 0.5);
  EXPECT_EQ(b.left.color, (Color{1, 0, 0}));
  EXPECT_EQ(b.fill, std::nullopt);
  // A fill without a color is white, not absent.
  Snippet white("<field><border><fill/></border></field>");
  EXPECT_EQ(parse_common(white.root()).border->fill, (Color{1, 1, 1}));
}

TEST(XfaFieldReader, FontAndParagraph) {
  // weight="normal" sets bold to false, whereas the posture is not given and italic stays unset. A
  // size of 0 and a negative line height are dropped, but a negative indent is valid and kept.
  Snippet s(
      "<field><font typeface=\" Arial \" size=\"0\" weight=\"normal\" underline=\"2\">"
      "<fill><color value=\"0,0,255\"/></fill></font>"
      "<para hAlign=\"right\" vAlign=\" middle \" lineHeight=\"-1\" textIndent=\"-3pt\"/></field>");
  const Common c = parse_common(s.root());
  EXPECT_EQ(c.font.typeface, "Arial");
  EXPECT_EQ(c.font.size, std::nullopt);
  EXPECT_EQ(c.font.bold, false);
  EXPECT_EQ(c.font.italic, std::nullopt);
  EXPECT_EQ(c.font.underline, true);
  EXPECT_EQ(c.font.color, (Color{0, 0, 1}));
  EXPECT_EQ(c.para.h_align, HAlign::Right);
  EXPECT_EQ(c.para.v_align, VAlign::Middle);
  EXPECT_EQ(c.para.line_height, std::nullopt);
  EXPECT_EQ(c.para.text_indent, -3.0);
}

TEST(XfaFieldReader, ChoiceItemsKeepAThousandWithOneWarning) {
  auto items = [](int n, const std::string& attrs) {
    std::string x = "<items" + attrs + ">";
    for (int i = 0; i < n; ++i) x += "<text>" + std::to_string(i) + "</text>";
    return x + "</items>";
  };
  Warnings w;
  // Both the displayed and the saved list pass the limit, yet the field gets a single warning.
  const Field f = field_of("<field name=\"Pick\"><ui><choiceList/></ui>" + items(1500, "") +
                               items(1200, " save=\"1\"") + "</field>",
                           &w);
  EXPECT_EQ(f.items.size(), 1000u);
  EXPECT_EQ(f.save_items.size(), 1000u);
  EXPECT_EQ(f.items.back(), "999");
  EXPECT_EQ(w, (Warnings{"the choice list Pick has more than 1000 items; the rest are left out"}));

  Warnings anonymous;
  (void)field_of("<field>" + items(1001, "") + "</field>", &anonymous);
  EXPECT_EQ(anonymous, (Warnings{"a choice list has more than 1000 items; the rest are left out"}));

  Snippet full("<field>" + items(1001, "") + "</field>");
  // With 100 warnings already collected no more are added, so a faulty form cannot grow the list
  // without end.
  Warnings crowded(100, "earlier");
  (void)parse_field(full.root(), crowded);
  EXPECT_EQ(crowded.size(), 100u);

  // A lone list marked save="1" serves as the displayed items, and no separate saved values are
  // kept.
  const Field save_only = field_of("<field>" + items(2, " save=\"1\"") + "</field>");
  EXPECT_EQ(save_only.items, (std::vector<std::string>{"0", "1"}));
  EXPECT_TRUE(save_only.save_items.empty());
}

TEST(XfaFieldReader, SavedValueMapsDisplayedItemsToSavedOnes) {
  Field f;
  f.ui = UiKind::ChoiceList;
  f.multi_select = true;
  f.items = {"A", "B"};
  f.save_items = {"1", "2"};
  // Lines may end in CRLF or LF. Each is mapped by position, A to 1 and B to 2, and the repeated A
  // is dropped.
  EXPECT_EQ(f.saved_value("A\r\nB\nA"), "1\n2");
  f.multi_select = false;
  // A single choice takes the first line that is not blank, trimmed, so B is used and A ignored.
  EXPECT_EQ(f.saved_value("\n  B \nA"), "2");
  // Text that matches no displayed item passes through, so a value already in saved form survives.
  EXPECT_EQ(f.saved_value("2"), "2");
  Field plain;
  plain.ui = UiKind::ChoiceList;
  EXPECT_EQ(plain.saved_value("C"), "C");
  Field text;
  // Outside choice lists the text is left exactly as typed, spaces and line ends included.
  EXPECT_EQ(text.saved_value(" as typed\n"), " as typed\n");
}

TEST(XfaFieldReader, EventsStopAfterSixtyFour) {
  std::string xml = "<field>";
  xml += "<event activity=\"enter\"/>";  // no script: counts all the same
  for (int i = 1; i < 64; ++i)
    xml += "<event activity=\"e" + std::to_string(i) + "\"><script>s</script></event>";
  xml += "<event activity=\"sixty-fifth\"><script>late</script></event></field>";
  const Field f = field_of(xml);
  // The limit counts event elements, not scripts: "enter" and e1 to e63 make 64, of which 63 carry
  // a script.
  ASSERT_EQ(f.events.size(), 63u);
  EXPECT_EQ(f.events.back().activity, "e63");
  // The content type is matched without regard to case. An event with no activity means click, and
  // a script with no content type is FormCalc.
  Snippet s(
      "<subform><event><script contentType=\"application/x-JavaScript\"> go() </script></event>"
      "<event activity=\"ready\"><script>1</script></event></subform>");
  const auto events = parse_events(s.root());
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], (Script{"click", "go()", Language::JavaScript}));
  EXPECT_EQ(events[1].language, Language::FormCalc);
}

TEST(XfaFieldReader, CaptionAccessToolTipAndScripts) {
  // A reserve of 0 is kept as a value, distinct from none given. For the validation message the
  // text named scriptTest wins over the unnamed one before it.
  const Field f = field_of(
      "<field access=\"readOnly\"><caption placement=\"top\" reserve=\"0\"><value><text>Name</text>"
      "</value></caption><assist><toolTip>  tip </toolTip></assist>"
      "<calculate><script>1+1</script></calculate>"
      "<validate><script>true</script><message><text>plain</text><text name=\"scriptTest\"> bad "
      "</text>"
      "</message></validate></field>");
  ASSERT_TRUE(f.caption.has_value());
  EXPECT_EQ(f.caption->placement, Placement::Top);
  EXPECT_EQ(f.caption->reserve, 0.0);
  EXPECT_EQ(f.caption->value, Value(std::string("Name")));
  EXPECT_EQ(f.access, Access::ReadOnly);
  EXPECT_EQ(f.tool_tip, "tip");
  EXPECT_EQ(f.calculate, (Script{"calculate", "1+1", Language::FormCalc}));
  EXPECT_EQ(f.validate->activity, "validate");
  EXPECT_EQ(f.validate_message, "bad");
}

}  // namespace
