// Scales: their checks, calibration, the measure dictionary written and read back, page
// viewports and the scale in force at a point, and the view/user conversions.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/fixtures.hpp"
#include "folium/cos/parser.hpp"
#include "folium/measure/scale.hpp"

namespace folium_measure {
namespace {

using folium_cos::object::ObjRef;

// Helpers and tests that follow a scale from its making, through its PDF dictionary, to the point
// on a page where it applies. Dictionaries are parsed from text here or written by the scale
// itself; viewport tests put them on a page and ask which scale holds at a point. A text that
// fails to parse is reported as a test failure and gives an empty dictionary, so the caller can
// carry on.
Dict parse(const std::string& text) {
  folium_cos::parser::Lexer lexer(text);
  auto object = lexer.object();
  EXPECT_TRUE(object) << text;
  return object && object->as_dict() ? *object->as_dict() : Dict{};
}

// Drops the scale and keeps the error, so results of `make` fit in the same table column as those
// of `validate`.
std::expected<void, MeasureError> checked(const std::expected<Scale, MeasureError>& s) {
  if (!s) return std::unexpected(s.error());
  return {};
}

// An unexpected success turns into the word "accepted" and fails the comparison instead of reading
// an error that is not there.
std::string refusal(const std::expected<Scale, MeasureError>& s) {
  return s ? std::string("accepted") : s.error().message();
}

// Faults are tried both through `make` and by changing a field of a good scale and calling
// `validate`, since the fields can be set freely after making.
TEST(Scale, MadeAndCheckedWithTheirMessages) {
  Scale blank = *Scale::make(1, "cm", 2);
  blank.unit = "   ";
  Scale tab = *Scale::make(1, "cm", 2);
  tab.unit = "c\tm";
  Scale precise = *Scale::make(1, "cm", 2);
  precise.precision = 7;
  Scale ratio = *Scale::make(1, "cm", 2);
  ratio.ratio = std::string(257, 'r');
  Scale huge = *Scale::make(1, "cm", 2);
  huge.area_factor = 2e12;
  struct Case {
    std::string name;
    std::expected<void, MeasureError> checked;
    std::string message;
  };
  // The "24 characters" case passes 22 letters: `make` adds "^2" for the area unit, which brings
  // that label to exactly 24.
  const std::vector<Case> cases = {
      {"zero factor", checked(Scale::make(0, "cm", 2)),
       "scale factors must be finite and between 1e-12 and 1e12"},
      {"24 characters", checked(Scale::make(1, std::string(22, 'u'), 2)), ""},
      {"25 characters", checked(Scale::make(1, std::string(25, 'u'), 2)),
       "unit labels must be 1 to 24 printable characters"},
      {"blank unit", blank.validate(), "unit labels must be 1 to 24 printable characters"},
      {"tab in unit", tab.validate(), "unit labels must be 1 to 24 printable characters"},
      {"precision 7", precise.validate(), "precision must be between 0 and 6 decimal places"},
      {"long ratio", ratio.validate(), "invalid scale ratio"},
      {"huge area factor", huge.validate(), "scale factors must be finite and between 1e-12 and 1e12"},
  };
  for (const auto& c : cases) {
    if (c.message.empty()) {
      EXPECT_TRUE(c.checked) << c.name;
    } else {
      // Must stop the test here, because the next lines read the error.
      ASSERT_FALSE(c.checked) << c.name;
      EXPECT_EQ(c.checked.error().message(), c.message) << c.name;
      // Each refusal is a kind of its own whose template is the message.
      EXPECT_EQ(folium_feature::template_of(folium_measure::kMeasureTemplates,
                                            c.checked.error().kind()),
                c.message)
          << c.name;
    }
  }
  // A short label with blanks around it is kept as it is; the blanks count.
  const auto padded = Scale::make(1, " m ", 2);
  ASSERT_TRUE(padded);
  EXPECT_EQ(padded->unit, " m ");
  EXPECT_EQ(padded->area_unit, " m ^2");
  // `make` puts the conversion in the x factor and leaves the distance factor at 1.
  const auto cm = Scale::make(0.5, "cm", 3);
  EXPECT_EQ(cm->ratio, "1 pt = 0.5 cm");
  EXPECT_EQ(cm->x_factor, 0.5);
  EXPECT_EQ(cm->distance_factor, 1.0);
}

// Calibration divides the known distance by the length between the two points.
TEST(Scale, Calibration) {
  struct Case {
    Point a, b;
    double distance;
    std::string message;
  };
  // The third case has both faults, coinciding points and a negative distance, and the distance is
  // the one reported, so it is checked first.
  const std::vector<Case> cases = {
      {{0, 0}, {5e-7, 0}, 1, "calibration needs two distinct points"},
      {{0, 0}, {100, 0}, 0, "calibration distance must be finite and positive"},
      {{0, 0}, {0, 0}, -1, "calibration distance must be finite and positive"},
      {{0, 0}, {2e9, 0}, 1,
       "measurement geometry must be finite, within 1e9 user units, and have at most 2048 vertices"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(refusal(Scale::calibrate(c.a, c.b, c.distance, "m", 2)), c.message) << c.message;
  // The points lie sqrt(30^2 + 40^2) = 50 apart, so a distance of 10 m gives 10 / 50 = 0.2 m per
  // point.
  const auto s = Scale::calibrate({0, 0}, {30, 40}, 10, "m", 1);
  ASSERT_TRUE(s);
  EXPECT_DOUBLE_EQ(s->x_factor, 0.2);
  EXPECT_EQ(s->ratio, "1 pt = 0.2 m");
}

// Y and its companion CYX are written only when the two axes differ.
TEST(Scale, DictionaryReadsBackTheSameScale) {
  folium_cos::document::Document doc = folium_cos::document::Document::new_empty();
  Scale same = *Scale::make(2.54 / 72, "cm", 2);
  Scale differing = same;
  differing.y_factor = 0.5;
  Scale whole = *Scale::make(3, "ft", 0);
  for (const Scale& s : {same, differing, whole}) {
    const auto d = s.dictionary();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->contains("Y"), s.y_factor != s.x_factor);
    EXPECT_EQ(d->contains("CYX"), s.y_factor != s.x_factor);
    // Compares the result with a plain scale, so a refused read fails here as well.
    EXPECT_EQ(Scale::read(doc, *d), s) << s.ratio;
  }
  // The format is copied out, because the dictionary it comes from is a temporary that ends with
  // this statement.
  const Dict nf = *(*whole.dictionary()).get("D")->as_array()->at(0).as_dict();
  // No decimals are written as format R, rounding to whole numbers, and then D is left out.
  EXPECT_EQ(nf.name("F"), "R");
  EXPECT_FALSE(nf.contains("D"));
}

// Each case varies one part of an otherwise valid dictionary. An empty message means it must be
// read, with the precision given.
TEST(Scale, ReadingMeasureDictionaries) {
  folium_cos::document::Document doc = folium_cos::document::Document::new_empty();
  // Gives an array of one number format; `rest` adds further keys to it.
  const auto nf = [](const std::string& u, const std::string& rest) {
    return "[<< /Type /NumberFormat /U (" + u + ") /C 1 " + rest + " >>]";
  };
  // The area format stays fixed, so a case can only fail through X, D or the extra keys.
  const auto measure = [&](const std::string& x, const std::string& d, const std::string& extra = "") {
    return "<< /Type /Measure /Subtype /RL /R (1:1) /X " + x + " /D " + d + " /A " + nf("cm^2", "") +
           extra + " >>";
  };
  struct Case {
    std::string name, text, message;
    std::uint8_t precision = 2;
  };
  // D is a denominator and must be a power of ten: 100 gives 2 decimals, 1 gives 0 and 1000000
  // gives 6, while 250 is refused. A D of 2.5 is not whole and gives 2 decimals instead of an
  // error. Format R wins over D, so 1000 next to it still means 0 decimals.
  const std::vector<Case> cases = {
      {"D 100.0", measure(nf("cm", ""), nf("cm", "/D 100.0")), "", 2},
      {"D 1", measure(nf("cm", ""), nf("cm", "/D 1")), "", 0},
      {"F R", measure(nf("cm", ""), nf("cm", "/F /R /D 1000")), "", 0},
      {"D 2.5", measure(nf("cm", ""), nf("cm", "/D 2.5")), "", 2},
      {"D 1000000", measure(nf("cm", ""), nf("cm", "/D 1000000")), "", 6},
      {"D 250", measure(nf("cm", ""), nf("cm", "/D 250")), "unsupported measurement precision"},
      {"F T", measure(nf("cm", ""), nf("cm", "/F /T")), "fractional measurement formats are not supported yet"},
      {"units", measure(nf("cm", ""), nf("m", "")),
       "different coordinate and distance units are not supported yet"},
      {"compound", measure("[<< /C 1 >> << /C 2 >>]", nf("cm", "")),
       "compound measurement units are not supported yet"},
      {"no X", "<< /D " + nf("cm", "") + " /A " + nf("cm", "") + " >>", "measurement scale lacks a number format"},
      {"no C", measure("[<< /U (cm) >>]", nf("cm", "")), "missing conversion factor"},
      {"Y without CYX", measure(nf("cm", ""), nf("cm", ""), " /Y " + nf("cm", "")),
       "Y scale requires CYX for lengths and areas"},
      {"polar", "<< /Subtype /PL >>", "only rectilinear measurement scales are supported"},
  };
  for (const auto& c : cases) {
    const auto s = Scale::read(doc, parse(c.text));
    if (c.message.empty()) {
      ASSERT_TRUE(s) << c.name << ": " << s.error().message();
      EXPECT_EQ(s->precision, c.precision) << c.name;
    } else {
      EXPECT_EQ(refusal(s), c.message) << c.name;
    }
  }
  // A number in place of a dictionary gets its own message.
  EXPECT_EQ(refusal(Scale::read(doc, Object(3))), "invalid measure dictionary");
}

// These viewports carry no scale; they only fill up the page's list.
std::string viewports(int count) {
  std::string out = "/VP [";
  for (int i = 0; i < count; ++i) out += "<< /Type /Viewport /BBox [0 0 1 1] >> ";
  return out + "]";
}

// The limit includes the viewport being added: 1023 leave room for one more, 1024 do not.
TEST(Viewports, AtMost1024AndTheLastContainingWins) {
  const Scale cm = *Scale::make(0.1, "cm", 2);
  for (const auto& [count, message] : std::vector<std::pair<int, std::string>>{
           {1023, ""}, {1024, "page has too many measurement viewports"}}) {
    auto doc = test::one_page(viewports(count));
    const auto set = set_scale(doc, 0, {0, 0, 100, 100}, "Plan", cm);
    EXPECT_EQ(set ? std::string() : set.error().message(), message) << count;
  }
  // The two rectangles overlap between 50 and 100, and "Corner" is added last.
  auto doc = test::one_page();
  ASSERT_TRUE(set_scale(doc, 0, {0, 0, 100, 100}, "Whole", cm));
  const Scale m = *Scale::make(0.01, "m", 2);
  ASSERT_TRUE(set_scale(doc, 0, {50, 50, 150, 150}, "Corner", m));
  struct Case {
    Point at;
    std::string unit;
  };
  // (60, 60) lies in both, so the later metres win. (50, 20) is only in "Whole" and (140, 140)
  // only in "Corner". (190, 190) is in neither and gets the fallback, inches.
  for (const auto& c : std::vector<Case>{{{10, 10}, "cm"}, {{60, 60}, "m"}, {{100, 100}, "m"},
                                         {{50, 20}, "cm"}, {{140, 140}, "m"}, {{190, 190}, "in"}}) {
    const auto s = scale_at_or(doc, 0, c.at, 1.0 / 72, "in");
    ASSERT_TRUE(s) << s.error().message();
    EXPECT_EQ(s->unit, c.unit) << c.at[0] << "," << c.at[1];
  }
  // The first rectangle has no width, from 10 to 10. The NaN one gets the geometry message, so it
  // is not reported as an empty rectangle.
  const struct {
    std::array<double, 4> rect;
    std::string name, message;
  } refused[] = {
      {{10, 0, 10, 5}, "Empty", "viewport needs a positive rectangle and a name of at most 256 bytes"},
      {{0, 0, 1, 1}, std::string(257, 'n'), "viewport needs a positive rectangle and a name of at most 256 bytes"},
      {{0, 0, NAN, 1}, "NaN",
       "measurement geometry must be finite, within 1e9 user units, and have at most 2048 vertices"},
  };
  for (const auto& r : refused) EXPECT_EQ(set_scale(doc, 0, r.rect, r.name, cm).error().message(), r.message);
  // The page index starts at 0 and the document has one page, so 3 is out of range.
  EXPECT_EQ(set_scale(doc, 3, {0, 0, 1, 1}, "x", cm).error().message(), "measurement page does not exist");
}

TEST(Viewports, ReversedBoxesMissingScalesAndUserUnit) {
  // The box is given from its upper right corner to its lower left, and must still contain (50,
  // 50).
  auto reversed = test::one_page(
      "/VP [<< /BBox [100 100 0 0] /Measure << /X [<< /U (km) /C 1 >>] /D [<< /U (km) /C 1 >>] "
      "/A [<< /U (km2) /C 1 >>] >> >>]");
  EXPECT_EQ(scale_at_or(reversed, 0, {50, 50}, 1, "pt")->unit, "km");
  // A viewport without a scale that contains the point is an error; the fallback is for points
  // outside all viewports.
  auto bare = test::one_page("/VP [<< /BBox [0 0 100 100] >>]");
  EXPECT_EQ(scale_at_or(bare, 0, {50, 50}, 1, "pt").error().message(), "viewport has no measurement scale");
  // UserUnit multiplies the fallback factor, but is held between 1 and 75000: 0.5 counts as 1 and
  // 100000 as 75000.
  for (const auto& [unit, factor] : std::vector<std::pair<std::string, double>>{
           {"/UserUnit 2", 2}, {"/UserUnit 0.5", 1}, {"/UserUnit 100000", 75000}}) {
    auto doc = test::one_page(unit);
    const auto s = scale_at_or(doc, 0, {10, 10}, 0.5, "in");
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(s->x_factor, 0.5 * factor) << unit;
    EXPECT_EQ(s->precision, 2);
  }
  auto doubled = test::one_page("/UserUnit 2");
  // The ratio text shows the factor after UserUnit: 0.5 * 2 = 1.
  EXPECT_EQ(scale_at_or(doubled, 0, {10, 10}, 0.5, "in")->ratio, "1 pt = 1 in");
}

// The page is 300 by 200, so its width and height trade places at 90 and 270 degrees. The three
// points fit on it either way.
TEST(ViewCoordinates, RoundTripForEveryRotation) {
  for (int rotate : {0, 90, 180, 270}) {
    auto doc = test::one_page("/Rotate " + std::to_string(rotate), "", "[0 0 300 200]");
    for (Point view : {Point{0, 0}, Point{12.5, 40}, Point{150, 7}}) {
      const auto user = view_to_user(doc, 0, view);
      ASSERT_TRUE(user) << rotate;
      const auto back = user_to_view(doc, 0, *user);
      ASSERT_TRUE(back);
      EXPECT_NEAR((*back)[0], view[0], 1e-9) << rotate;
      EXPECT_NEAR((*back)[1], view[1], 1e-9) << rotate;
    }
  }
  auto plain = test::one_page();
  // View coordinates start at the top left with y going down, user space at the bottom left, so
  // the view's origin is y = 200 on this page.
  EXPECT_EQ(*view_to_user(plain, 0, {0, 0}), (Point{0, 200}));
  EXPECT_EQ(view_to_user(plain, 0, {NAN, 0}).error().message(),
            "measurement geometry must be finite, within 1e9 user units, and have at most 2048 vertices");
  EXPECT_EQ(user_to_view(plain, 2, {0, 0}).error().message(), "measurement page does not exist");
}

}  // namespace
}  // namespace folium_measure
