// Images, inline images and form XObjects under marks, the names their copies take, and the
// tidying of a level's XObject resources.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interp_support.hpp"

namespace {

using namespace interp_test;
using folium_cos::object::Stream;

std::string flate_image(int w, int h) {
  return "<< /Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " +
         std::to_string(h) + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Length " +
         std::to_string(w * h) + " >>\nstream\n" + std::string(static_cast<std::size_t>(w * h), 'A') +
         "\nendstream";
}

std::string form(const std::string& content, const std::string& extra = "") {
  return "<< /Type /XObject /Subtype /Form " + extra + " /Length " +
         std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

Dict xobjects(std::initializer_list<std::pair<const char*, std::uint32_t>> entries) {
  Dict x;
  for (const auto& [name, num] : entries) x.set(name, Object(ObjRef{num, 0}));
  Dict resources = font_resources();
  resources.set("XObject", Object(std::move(x)));
  return resources;
}

TEST(XObjects, PartlyCoveredImagesAreClearedUnderFreshNames) {
  // Objects 11 and 12: two images 4 samples wide, each drawn 4 units wide.
  Document doc = fonts_doc({flate_image(4, 1), flate_image(4, 1)});
  const std::string content = "q 4 0 0 1 0 0 cm /A Do Q q 4 0 0 1 0 10 cm /B Do Q";
  const std::vector<Rect> marks = {{0, 0, 2, 1}, {0, 10, 2, 11}};
  const auto w = walk(doc, {content}, marks, xobjects({{"A", 11}, {"B", 12}}));
  ASSERT_EQ(w.out.new_xobjects.size(), 2u);
  EXPECT_EQ(w.out.new_xobjects[0].first, "FLRedacted1");
  EXPECT_EQ(w.out.new_xobjects[1].first, "FLRedacted2");
  EXPECT_EQ(w.out.dropped_xobjects, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(w.tally.images_cleared, 2u);
  EXPECT_EQ(w.stream(), "q\n4 0 0 1 0 0 cm\n/FLRedacted1 Do\nQ\nq\n4 0 0 1 0 10 cm\n/FLRedacted2 Do\nQ\n");
  const auto* cleared = doc.get(w.out.new_xobjects[0].second.num)->as_stream();
  ASSERT_TRUE(cleared);
  EXPECT_EQ(cleared->decoded_within(64).value(), (std::vector<std::uint8_t>{0, 0, 'A', 'A'}));

  // A name the page already uses is skipped.
  Document taken = fonts_doc({flate_image(4, 1), flate_image(4, 1)});
  const auto skipped = walk(taken, {"q 4 0 0 1 0 0 cm /A Do Q"}, marks,
                            xobjects({{"A", 11}, {"FLRedacted1", 12}}));
  ASSERT_EQ(skipped.out.new_xobjects.size(), 1u);
  EXPECT_EQ(skipped.out.new_xobjects[0].first, "FLRedacted2");
}

TEST(XObjects, ImagesInsideOrBesideAMark) {
  Document doc = fonts_doc({flate_image(4, 1)});
  const Dict resources = xobjects({{"A", 11}});
  const std::uint32_t objects = doc.object_numbers().back();
  // Inside a mark grown by 0.01: removed without clearing, so nothing is added.
  const auto inside = walk(doc, {"q 4 0 0 1 0 0 cm /A Do Q"}, {{0.005, 0.005, 3.995, 0.995}}, resources);
  EXPECT_EQ(inside.stream(), "q\n4 0 0 1 0 0 cm\nQ\n");
  EXPECT_EQ(inside.tally.images_removed, 1u);
  EXPECT_EQ(inside.tally.images_cleared, 0u);
  EXPECT_EQ(inside.out.dropped_xobjects, std::vector<std::string>{"A"});
  EXPECT_EQ(doc.object_numbers().back(), objects);
  // Touching along an edge: untouched.
  const auto touching = walk(doc, {"q 4 0 0 1 0 0 cm /A Do Q"}, {{4, 0, 8, 1}}, resources);
  EXPECT_EQ(touching.stream(), "=");
  // Counting leaves images alone.
  EXPECT_EQ(walk(doc, {"q 4 0 0 1 0 0 cm /A Do Q"}, {{0, 0, 2, 1}}, resources, {.count_only = true})
                .stream(),
            "=");
}

TEST(XObjects, InlineImagesUnderAMarkGoWholeOrAreClearedInPlace) {
  const std::string content = "q 10 0 0 10 0 0 cm BI /W 2 /H 1 /CS /G /BPC 8 ID AB EI Q";
  const auto removed = walk(content, {{0, 0, 10, 10}});
  EXPECT_EQ(removed.stream(), "q\n10 0 0 10 0 0 cm\nQ\n");
  EXPECT_EQ(removed.tally.images_removed, 1u);
  // Half under the mark: the covered sample is cleared, the other kept, still inline.
  const auto cleared = walk(content, {{0, 0, 5, 10}});
  EXPECT_EQ(cleared.stream(), std::string("q\n10 0 0 10 0 0 cm\nBI /W 2 /H 1 /CS /G /BPC 8 ID ") +
                                  std::string(1, '\0') + "B\nEI\nQ\n");
  EXPECT_EQ(cleared.tally.images_removed, 0u);
  EXPECT_EQ(cleared.tally.images_cleared, 1u);
  EXPECT_EQ(walk(content, {{20, 20, 30, 30}}).stream(), "=");
  EXPECT_EQ(walk(content, {}).stream(), "=");
  const auto counted = walk(content, {{0, 0, 5, 10}}, {.count_only = true});
  EXPECT_EQ(counted.out.found, 1u);
  EXPECT_EQ(counted.stream(), "=");
  // Checking the cleared copy finds nothing left under the mark.
  EXPECT_EQ(walk(cleared.stream(), {{0, 0, 5, 10}}, {.count_only = true}).out.found, 0u);
}

TEST(XObjects, AFormMeetingAMarkIsCopiedAndRewritten) {
  // Object 11: a form whose text lies under the mark; 12: the same far from it with a BBox
  // that says so; 13: a form without BBox whose content nothing covers.
  Document doc = fonts_doc({form("BT /F0 10 Tf 0 0 Td (AB) Tj ET", "/BBox [0 0 100 20]"),
                            form("0 0 10 10 re f", "/BBox [500 500 510 510]"),
                            form("500 500 10 10 re f")});
  const Dict resources = xobjects({{"T", 11}, {"Far", 12}, {"Loose", 13}});
  const auto w = walk(doc, {"/T Do /Far Do /Loose Do"}, {{5.5, -10, 9.5, 20}}, resources);
  EXPECT_EQ(w.stream(), "/FLRedacted1 Do\n/Far Do\n/Loose Do\n");
  EXPECT_EQ(w.tally.forms_rewritten, 1u);
  EXPECT_EQ(w.tally.glyphs_removed, 1u);
  ASSERT_EQ(w.out.forms.size(), 1u);
  EXPECT_EQ(w.out.forms[0].old_form, (ObjRef{11, 0}));
  EXPECT_EQ(w.out.forms[0].new_form, w.out.new_xobjects.at(0).second);
  const auto* copy = doc.get(w.out.forms[0].new_form.num)->as_stream();
  ASSERT_TRUE(copy);
  EXPECT_EQ(text(copy->decoded_within(1024).value()), "BT\n/F0 10 Tf\n0 0 Td\n[(A) -500] TJ\nET\n");
  // The form itself is never changed.
  EXPECT_FALSE(doc.is_edited(11));
  // A form without BBox is entered wherever it lies: its rectangle under a mark goes.
  const auto loose = walk(doc, {"/Loose Do"}, {{499, 499, 511, 511}}, resources);
  EXPECT_EQ(loose.tally.paths_removed, 1u);
  EXPECT_EQ(loose.stream(), "/FLRedacted1 Do\n");
  // One whose BBox misses every mark is not entered, whatever its content draws.
  EXPECT_EQ(walk(doc, {"/Far Do"}, {{0, 0, 10, 10}}, resources).stream(), "=");
}

// A chain of forms each drawing the next, the last drawing a rectangle under the mark.
Document chain(int length, bool self) {
  std::vector<std::string> more;
  for (int i = 0; i < length; ++i) {
    const int next = self ? 11 : 12 + i;
    const bool last = !self && i == length - 1;
    more.push_back(form(last ? "0 0 10 10 re f" : "/X Do",
                        last ? "" : "/Resources << /XObject << /X " + std::to_string(next) + " 0 R >> >>"));
  }
  return fonts_doc(more);
}

TEST(XObjects, NestingIsBounded) {
  struct Row {
    const char* what;
    int length;
    bool self;
    std::size_t removed, rewritten, paths;
  } rows[] = {
      {"thirteen nested forms", 13, false, 1, 12, 0},
      {"twelve nested forms", 12, false, 0, 12, 1},
      {"a form drawing itself", 1, true, 1, 12, 0},
  };
  for (const auto& row : rows) {
    Document doc = chain(row.length, row.self);
    const auto w = walk(doc, {"/X Do"}, {{0, 0, 10, 10}}, xobjects({{"X", 11}}));
    EXPECT_EQ(w.tally.forms_removed, row.removed) << row.what;
    EXPECT_EQ(w.tally.forms_rewritten, row.rewritten) << row.what;
    EXPECT_EQ(w.tally.paths_removed, row.paths) << row.what;
    // Counting neither removes nor copies.
    Document counted_doc = chain(row.length, row.self);
    const auto counted = walk(counted_doc, {"/X Do"}, {{0, 0, 10, 10}}, xobjects({{"X", 11}}),
                              {.count_only = true});
    EXPECT_EQ(counted.stream(), "=") << row.what;
    EXPECT_EQ(counted.tally.forms_removed, 0u) << row.what;
  }
}

// Forms that each draw the next ten times: the walk stops entering forms once the page's
// budget is spent and removes the rest, instead of working through every path of the tree.
TEST(XObjects, FormsDrawingFormsManyTimesOverAreBounded) {
  std::vector<std::string> more;
  for (int level = 0; level < 6; ++level) {
    std::string draws;
    for (int i = 0; i < 10; ++i) draws += "/X Do ";
    more.push_back(level == 5 ? form("0 0 10 10 re f")
                              : form(draws, "/Resources << /XObject << /X " +
                                                std::to_string(12 + level) + " 0 R >> >>"));
  }
  Document doc = fonts_doc(more);
  Tally tally;
  const std::vector<Rect> marks = {{0, 0, 10, 10}};
  Scope scope(marks, tally);
  scope.form_budget = 500;
  Dict resources = xobjects({{"X", 11}});
  const auto out = folium_redact::interp::process(doc, scope, {bytes("/X Do")}, resources, {});
  EXPECT_EQ(scope.form_budget, 0u);
  EXPECT_GT(tally.forms_removed, 0u);
  EXPECT_EQ(out.new_xobjects.size(), 1u);
}

TEST(XObjects, HiddenXObjectsGoInTheHiddenContentWalk) {
  Document doc = fonts_doc({form("0 0 1 1 re f", "/OC 8 0 R"), form("0 0 1 1 re f", "/OC 9 0 R")});
  const Dict resources = xobjects({{"H", 11}, {"V", 12}});
  const auto w = walk(doc, {"/H Do /V Do"}, {}, resources, {.hidden = {{8, 0}}});
  EXPECT_EQ(w.stream(), "/V Do\n");
  EXPECT_EQ(w.hidden_removed, 1u);
  EXPECT_EQ(w.out.dropped_xobjects, std::vector<std::string>{"H"});
}

TEST(XObjects, FreshNamesAndPruning) {
  Tally tally;
  Scope scope({}, tally);
  Dict x;
  x.set("FLRedacted2", Object(std::int64_t{1}));
  EXPECT_EQ(folium_redact::interp::fresh_name(scope, x), "FLRedacted1");
  EXPECT_EQ(folium_redact::interp::fresh_name(scope, x), "FLRedacted3");
  EXPECT_EQ(folium_redact::interp::fresh_name(scope, x), "FLRedacted4");

  Dict names;
  for (const char* n : {"A", "B", "C"}) names.set(n, Object(std::int64_t{1}));
  Dict pruned = names;
  folium_redact::interp::prune(pruned, {"A", "B"}, {bytes("/A Do"), bytes("q Q")});
  EXPECT_TRUE(pruned.contains("A"));
  EXPECT_FALSE(pruned.contains("B"));
  EXPECT_TRUE(pruned.contains("C"));
  Dict emptied = names;
  folium_redact::interp::prune(emptied, {"A", "B"}, {});
  EXPECT_EQ(emptied.size(), 1u);
}

}  // namespace
