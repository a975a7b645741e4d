/*
 * Pins down the JSON form of docking layouts, locations and actions: the exact text written, the
 * looser forms accepted, the error messages and the limits on size and depth. Writers build a JSON
 * value that dump turns into text; readers take such a value, or text in the parse functions, and
 * return either a result or an error with a message. Text and messages are compared in full, so a
 * change to member order, number format or wording fails here. Literals passed through *js::parse
 * must be well-formed JSON, because that result is dereferenced unchecked.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "docking_panel.hpp"

namespace {

using namespace docktest;
namespace js = loom_ui::docking::json;

// The application's default layout as the settings store it.
const std::string kDefaultText =
    R"({"floating":[],"root":{"Split":{"axis":"Horizontal","first":{"Tabs":{"active":0,)"
    R"("panels":["tools"]}},"second":{"Split":{"axis":"Horizontal","first":{"Tabs":)"
    R"({"active":0,"panels":["canvas"]}},"second":{"Tabs":{"active":0,"panels":)"
    R"(["inspector"]}},"size":{"FixedSecond":330.0}}},"size":{"FixedFirst":272.0}}}})";

// Success maps to "ok", so one string comparison covers both outcomes, and a text that is accepted
// by mistake shows up as "ok" against the expected message.
template <class T>
std::string error_of(const js::Read<T>& r) {
  return r ? std::string("ok") : r.error().message;
}

TEST(DockJson, DefaultLayoutRoundTripsByteForByte) {
  // As written out for people, with spaces; the reader takes either form.
  const std::string spaced =
      R"({"floating": [], "root": {"Split": {"axis": "Horizontal", "first": {"Tabs": {"active": 0, "panels": ["tools"]}}, "second": {"Split": {"axis": "Horizontal", "first": {"Tabs": {"active": 0, "panels": ["canvas"]}}, "second": {"Tabs": {"active": 0, "panels": ["inspector"]}}, "size": {"FixedSecond": 330.0}}}, "size": {"FixedFirst": 272.0}}}})";
  // Both spellings must yield the same value and the same compact text; the spacing of the input
  // is not preserved. Comparing with default_layout() as well catches a reader and a writer that
  // are wrong in matching ways.
  for (const std::string& input : {kDefaultText, spaced}) {
    auto l = js::parse_layout<Panel>(input);
    ASSERT_TRUE(l) << l.error().message;
    EXPECT_EQ(*l, default_layout());
    EXPECT_EQ(text(*l), kDefaultText);
  }
  EXPECT_EQ(text(default_layout()), kDefaultText);
}

TEST(DockJson, WritesSortedMembersAndNullForWhatIsNotFinite) {
  // hsplit takes the size first, yet "size" is written last, because members are sorted by name.
  EXPECT_EQ(js::write_node(hsplit(SplitSize::ratio(0.5f), tabs({C}), tabs({T}))).dump(),
            R"({"Split":{"axis":"Horizontal","first":{"Tabs":{"active":0,"panels":["canvas"]}},)"
            R"("second":{"Tabs":{"active":0,"panels":["tools"]}},"size":{"Ratio":0.5}}})");
  const Node st = Node::stack({{T, false, std::numeric_limits<float>::infinity()}});
  EXPECT_EQ(js::write_node(st).dump(),
            R"({"Stack":{"entries":[{"height":null,"open":false,"panel":"tools"}]}})");
  // JSON has no infinity, so this round trip is deliberately uneven: the infinite height is
  // written as null and comes back as no height.
  auto back = js::read_node<Panel>(*js::parse(js::write_node(st).dump()));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, Node::stack({{T, false, std::nullopt}}));

  // Every field of the location is filled, so every member appears in the text. The rectangle and
  // the stack state are written as plain arrays without names, which makes the order of their
  // elements part of the format.
  Location loc{
      m::FloatRect{1, 2, 3, 4},          C,     Placement::tab(I), SplitSize::fixed_second(30),
      m::StackState{true, std::nullopt}, {C, I}};
  const std::string written = js::write_location(loc).dump();
  EXPECT_EQ(
      written,
      R"({"anchor":"canvas","floating":[1.0,2.0,3.0,4.0],"placement":{"Tab":{"before":"inspector"}},)"
      R"("sibling":["canvas","inspector"],"size":{"FixedSecond":30.0},"stack":[true,null]})");
  EXPECT_EQ(*js::read_location<Panel>(*js::parse(written)), loc);
}

TEST(DockJson, ActionsRoundTrip) {
  // All ten kinds of action appear, and Open and ResizeStack appear twice, with and without their
  // optional value. The list is kept by hand: a new kind is not tested until it is added here.
  const std::vector<Action> actions{
      m::Move<Panel>{T, C, Placement::split(Zone::Left)},
      m::Float<Panel>{T, {1, 2, 300, 400}},
      m::Close<Panel>{I},
      m::Activate<Panel>{C},
      m::Open<Panel>{I, std::nullopt},
      m::Open<Panel>{I, T},
      m::OpenAt<Panel>{I, C, Placement::tab(T)},
      m::MoveFloating<Panel>{T, {5, 6, 7, 8}},
      m::ResizeSplit{{true, false}, SplitSize::fixed_first(120)},
      m::SetStackOpen<Panel>{T, false},
      m::ResizeStack<Panel>{T, 90.0f},
      m::ResizeStack<Panel>{T, std::nullopt},
  };
  for (const Action& a : actions) {
    const std::string t = js::write_action(a).dump();
    auto back = js::parse_action<Panel>(t);
    ASSERT_TRUE(back) << t << ": " << back.error().message;
    EXPECT_EQ(*back, a) << t;
  }
  const Action move = m::Move<Panel>{T, C, Placement::split(Zone::Left)};
  // An action is an object with one member, named after its kind, that holds the fields.
  EXPECT_EQ(js::write_action(move).dump(),
            R"({"Move":{"anchor":"canvas","panel":"tools","placement":{"Split":"Left"}}})");
  // A missing anchor and a null one both mean no anchor.
  auto open = js::parse_action<Panel>(R"({"Open": {"panel": "inspector"}})");
  ASSERT_TRUE(open);
  const Action want = m::Open<Panel>{I, std::nullopt};
  EXPECT_EQ(*open, want);
  EXPECT_EQ(*js::parse_action<Panel>(R"({"Open": {"panel": "inspector", "anchor": null}})"), *open);
}

TEST(DockJson, ReadsTheLenientForms) {
  auto node = [](std::string_view t) { return js::read_node<Panel>(*js::parse(t)); };
  // Members may come in any order, and an unknown one such as "note" is skipped.
  EXPECT_EQ(*node(R"({"Tabs": {"panels": ["tools"], "active": 0, "note": 1}})"), tabs({T}));
  // An integer is accepted where a float is expected.
  EXPECT_EQ(*js::read_split_size(*js::parse(R"({"Ratio": 1})")), SplitSize::ratio(1.0f));
  EXPECT_EQ(*js::read_axis(*js::parse(R"("Horizontal")")), SplitAxis::Horizontal);
  // A kind without content may be a bare string or an object with one member whose value is null.
  EXPECT_EQ(*js::read_axis(*js::parse(R"({"Vertical": null})")), SplitAxis::Vertical);
  EXPECT_EQ(*js::read_placement<Panel>(*js::parse(R"({"Tab": {}})")), Placement::tab());
  EXPECT_EQ(*js::read_placement<Panel>(*js::parse(R"({"Split": "Top"})")),
            Placement::split(Zone::Top));

  auto entry = [](std::string_view t) { return js::read_stack_entry<Panel>(*js::parse(t)); };
  EXPECT_EQ(*entry(R"({"panel": "tools", "open": true})"),
            (m::StackEntry<Panel>{T, true, std::nullopt}));
  EXPECT_EQ(*entry(R"({"panel": "tools", "open": true, "height": null})"),
            (m::StackEntry<Panel>{T, true, std::nullopt}));
  // A record may also be an array, with its fields by position: panel, open, height.
  EXPECT_EQ(*entry(R"(["tools", false, 12.5])"), (m::StackEntry<Panel>{T, false, 12.5f}));

  // root may be left out, but floating may not; its absence is an error in the test of refusals.
  auto layout = js::parse_layout<Panel>(R"({"floating": []})");
  ASSERT_TRUE(layout);
  EXPECT_EQ(*layout, Layout{});
  // From the outside in, the brackets are the layout, its list of floating windows, and one window
  // given as panels, active index and rectangle.
  auto arr = js::parse_layout<Panel>(R"([null, [[["tools"], 0, [1, 2, 3, 4]]]])");
  ASSERT_TRUE(arr) << arr.error().message;
  EXPECT_EQ(arr->floating.at(0), (m::Floating<Panel>{{T}, 0, {1, 2, 3, 4}}));

  // placement is the one member a location cannot do without; the others fall back to empty.
  auto loc = js::read_location<Panel>(*js::parse(R"({"placement": {"Split": "Right"}})"));
  ASSERT_TRUE(loc);
  EXPECT_EQ(*loc,
            (Location{std::nullopt, std::nullopt, Placement::split(Zone::Right), {}, {}, {}}));
  // In array form all six places must be present, so an absent value is written as null.
  auto loc_arr = js::read_location<Panel>(*js::parse(
      R"([null, "canvas", {"Tab": {"before": null}}, {"Ratio": 0.5}, [false, 3], ["canvas"]])"));
  ASSERT_TRUE(loc_arr) << loc_arr.error().message;
  EXPECT_EQ(*loc_arr, (Location{std::nullopt,
                                C,
                                Placement::tab(),
                                SplitSize::ratio(0.5f),
                                m::StackState{false, 3.0f},
                                {C}}));
  // Beyond the 32-bit range a number becomes infinite; validation refuses it later.
  auto huge = js::read_split_size(*js::parse(R"({"FixedFirst": 1e300})"));
  ASSERT_TRUE(huge);
  EXPECT_FALSE(m::valid_size(*huge));
}

TEST(DockJson, RefusesWithTheReadersMessages) {
  // Rows differ in small details, so what names the failing one. Some rows also fix the order of
  // checks: in "two members" both contents are empty and would fail too, but the number of keys is
  // reported. "content not an object" shows that a node's content has no array form, unlike a
  // layout, a floating window or a stack entry. An active index of -1 is an integer with a bad
  // value, while 1.5 is already the wrong type.
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  } layout_cases[] = {
      {"no floating", R"({"root": null})", "missing field `floating`"},
      {"short array", R"([null])", "invalid length 1, expected struct Layout with 2 elements"},
      {"long array", R"([null, [], 1])", "invalid length 3, expected fewer elements in array"},
      {"not a record", R"(true)", "invalid type: boolean `true`, expected struct Layout"},
      {"no open", R"({"floating": [], "root": {"Stack": {"entries": [{"panel": "tools"}]}}})",
       "missing field `open`"},
      {"duplicate panel",
       R"({"floating": [], "root": {"Stack": {"entries": [{"panel": "tools", "panel": "canvas", "open": true}]}}})",
       "duplicate field `panel`"},
      {"duplicate root", R"({"root": null, "floating": [], "root": null})",
       "duplicate field `root`"},
      {"unknown node", R"({"floating": [], "root": {"Tab": {}}})",
       "unknown variant `Tab`, expected one of `Split`, `Tabs`, `Stack`"},
      {"two members", R"({"floating": [], "root": {"Split": {}, "Tabs": {}}})",
       "invalid value: map, expected map with a single key"},
      {"node as a string", R"({"floating": [], "root": "Tabs"})",
       "invalid type: unit variant, expected struct variant"},
      {"node as a number", R"({"floating": [], "root": 3})",
       "invalid type: integer `3`, expected string or map"},
      {"content not an object", R"({"floating": [], "root": {"Tabs": [["tools"], 0]}})",
       "invalid type: sequence, expected struct variant"},
      {"ratio as a string",
       R"({"floating": [], "root": {"Split": {"axis": "Vertical", "size": {"Ratio": "0.5"}, "first": {"Tabs": {"panels": [], "active": 0}}, "second": {"Tabs": {"panels": [], "active": 0}}}}})",
       R"(invalid type: string "0.5", expected f32)"},
      {"unknown axis",
       R"({"floating": [], "root": {"Split": {"axis": "Diagonal", "size": {"Ratio": 0.5}, "first": {"Tabs": {"panels": [], "active": 0}}, "second": {"Tabs": {"panels": [], "active": 0}}}}})",
       "unknown variant `Diagonal`, expected `Horizontal` or `Vertical`"},
      {"unknown panel",
       R"({"floating": [], "root": {"Tabs": {"panels": ["document"], "active": 0}}})",
       "unknown variant `document`, expected one of `canvas`, `tools`, `inspector`"},
      {"negative active", R"({"floating": [], "root": {"Tabs": {"panels": [], "active": -1}}})",
       "invalid value: integer `-1`, expected usize"},
      {"fractional active", R"({"floating": [], "root": {"Tabs": {"panels": [], "active": 1.5}}})",
       "invalid type: floating point `1.5`, expected usize"},
      {"short rect", R"({"floating": [{"panels": ["tools"], "active": 0, "rect": [1, 2, 3]}]})",
       "invalid length 3, expected an array of length 4"},
      {"long rect",
       R"({"floating": [{"panels": ["tools"], "active": 0, "rect": [1, 2, 3, 4, 5]}]})",
       "invalid length 5, expected fewer elements in array"},
      {"short floating", R"({"floating": [[["tools"], 0]]})",
       "invalid length 2, expected struct Floating with 3 elements"},
  };
  for (const auto& c : layout_cases)
    EXPECT_EQ(error_of(js::parse_layout<Panel>(c.text)), c.message) << c.what;

  // The message lists the kinds in a fixed order, so adding or reordering kinds changes this text.
  EXPECT_EQ(error_of(js::parse_action<Panel>(R"({"Jump": {"panel": "tools"}})")),
            "unknown variant `Jump`, expected one of `Move`, `Float`, `Close`, `Activate`, `Open`, "
            "`OpenAt`, `MoveFloating`, `ResizeSplit`, `SetStackOpen`, `ResizeStack`");
  // Move requires its anchor, whereas Open may leave it out.
  EXPECT_EQ(error_of(js::parse_action<Panel>(
                R"({"Move": {"panel": "tools", "placement": {"Tab": {}}}})")),
            "missing field `anchor`");
  // The path is a list of booleans, and 1 is not converted to true.
  EXPECT_EQ(error_of(js::parse_action<Panel>(
                R"({"ResizeSplit": {"path": [1], "size": {"Ratio": 0.5}}})")),
            "invalid type: integer `1`, expected a boolean");
  // A size has to carry a number, so the bare string that works for an axis is refused here.
  EXPECT_EQ(error_of(js::read_split_size(*js::parse(R"("Ratio")"))),
            "invalid type: unit variant, expected newtype variant");
  EXPECT_EQ(error_of(js::read_axis(*js::parse(R"({"Vertical": 1})"))),
            "invalid type: integer `1`, expected unit");
  // The null anchor itself is fine; what fails is the missing placement.
  EXPECT_EQ(error_of(js::read_location<Panel>(*js::parse(R"({"anchor": null})"))),
            "missing field `placement`");
  // sibling may be left out but not set to null, because it is a list and not an optional value.
  EXPECT_EQ(error_of(js::read_location<Panel>(
                *js::parse(R"({"placement": {"Tab": {}}, "sibling": null})"))),
            "invalid type: null, expected a sequence");
  // Trailing elements cannot be dropped from the array form, even where the object form could omit
  // those members.
  EXPECT_EQ(error_of(js::read_location<Panel>(*js::parse(R"([null, null, {"Tab": {}}])"))),
            "invalid length 3, expected struct Location with 6 elements");
  EXPECT_EQ(error_of(js::read_stack_entry<Panel>(*js::parse(R"(["tools"])"))),
            "invalid length 1, expected struct StackEntry with 3 elements");
  // Input that ends early is refused, and so is a second value after a complete one.
  EXPECT_FALSE(js::parse(R"({"floating": [)"));
  EXPECT_FALSE(js::parse(R"({} {})"));
}

// Builds a chain of exactly depth nodes: a lone group for 1, and for 3 two splits above that
// group. The chain grows through "first", while "second" stays an empty group, so the depth rises
// by one per round.
std::string nested_layout(int depth) {
  std::string node = R"({"Tabs": {"panels": [], "active": 0}})";
  for (int i = 1; i < depth; ++i)
    node = R"({"Split": {"axis": "Horizontal", "size": {"Ratio": 0.5}, "first": )" + node +
           R"(, "second": {"Tabs": {"panels": [], "active": 0}}}})";
  return R"({"floating": [], "root": )" + node + "}";
}

TEST(DockJson, ReadingIsBounded) {
  const std::string limit = "docking layout exceeds its size or depth limit";
  // 64 is the last depth accepted. Its text nests braces and brackets 130 deep, two per node plus
  // the outer object and the panel list, so the parser's own nesting limit must not be lower than
  // that.
  EXPECT_EQ(error_of(js::parse_layout<Panel>(nested_layout(64))), "ok");
  EXPECT_EQ(error_of(js::parse_layout<Panel>(nested_layout(65))), limit);

  // 8193 nodes in a shallow tree: a balanced split of 4097 empty groups.
  std::vector<std::string> level(4097, R"({"Tabs":{"panels":[],"active":0}})");
  // Joining 4097 groups in pairs takes 4096 splits, which makes 8193 nodes. The tree ends up 14
  // nodes deep, far below the depth limit, so the refusal must come from the node count.
  while (level.size() > 1) {
    std::vector<std::string> next;
    for (std::size_t i = 0; i + 1 < level.size(); i += 2)
      next.push_back(R"({"Split":{"axis":"Vertical","size":{"Ratio":0.5},"first":)" + level[i] +
                     R"(,"second":)" + level[i + 1] + "}}");
    // The odd group moves up to the next round unchanged; without this line it would be lost and
    // the total would fall short.
    if (level.size() % 2) next.push_back(level.back());
    level = std::move(next);
  }
  EXPECT_EQ(error_of(js::parse_layout<Panel>(R"({"floating":[],"root":)" + level[0] + "}")), limit);

  // Deep nesting of plain arrays stops in the parser, without exhausting the stack.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_EQ(error_of(js::parse(deep)), limit);
  // parse_layout passes the parser's error on unchanged and does not turn it into a complaint
  // about the type.
  EXPECT_EQ(error_of(js::parse_layout<Panel>(deep)), limit);
}

TEST(DockJson, ReadsFromAnAlreadyParsedValue) {
  // This path bypasses js::parse: a value already parsed by nlohmann is converted, and read_layout
  // then has to give the same layout as it does from text.
  auto v = js::from_nlohmann(nlohmann::json::parse(kDefaultText));
  ASSERT_TRUE(v);
  EXPECT_EQ(*js::read_layout<Panel>(*v), default_layout());
}

}  // namespace
