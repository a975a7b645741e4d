// The field properties draft without a window: what opening reads from a field, the one
// edit OK makes of what changed (and nothing for an untouched draft), the default
// appearance readers, the action the Actions tab composes and its refusals, and the rules
// the tabs follow (format categories and their Example line, ranges, calculated fields,
// rotation, comb, items, flag boxes).

#include <gtest/gtest.h>

#include <functional>

#include "folium/ui/forms/field_props.hpp"

namespace {

namespace P = folium_ui::prepare;
namespace af = folium_forms::af;
using folium_forms::Field;
using folium_forms::FieldKind;
using FA = folium_forms::actions::FieldAction;
using folium_forms::actions::Trigger;
using namespace folium_forms::author;

// The base field for most draft tests. Its rectangle sorts to left 100, bottom 100, right 300, top
// 120, so a draft of widget 0 holds the position {100, 100, 200, 20}. The appearance string gives
// font size 12, and the period in the name splits it into the parent "order" and the partial name
// "total". Changing any of these numbers changes the expected values in the tests below.
Field text_field() {
  Field f;
  f.name = "order.total";
  f.kind = FieldKind::Text;
  f.da = "/Helv 12 Tf 0 g";
  f.flags = folium_forms::FF_REQUIRED;
  folium_forms::Widget w;
  w.rect = {300, 120, 100, 100};  // corners in any order
  w.rotation = 0;
  f.widgets.push_back(w);
  return f;
}

// Each option is a pair, and the draft shows the second half: "Apple" and "Banana", not "a" and
// "b".
Field list_field() {
  Field f;
  f.name = "pick";
  f.kind = FieldKind::List;
  f.options = {{"a", "Apple"}, {"b", "Banana"}};
  // One default widget, so that index 0 exists when a draft is made of this field.
  f.widgets.emplace_back();
  return f;
}

TEST(FieldDraftOpen, ReadsTheFieldAndItsWidget) {
  Field f = text_field();
  f.tooltip = "Sum";
  f.max_len = 8;
  f.quadding = 2;
  // Two default values are stored, and the draft takes the first.
  f.default_value = {"1", "2"};
  f.actions.format.kind = af::Format::Date{"m/d"};
  P::FieldDraft d = P::FieldDraft::create(f, 0);
  EXPECT_EQ(d.full_name, "order.total");
  EXPECT_EQ(d.partial_name, "total");
  EXPECT_EQ(d.tooltip, "Sum");
  EXPECT_TRUE(d.required);
  EXPECT_FALSE(d.read_only);
  EXPECT_TRUE(d.has_limit);
  EXPECT_EQ(d.max_len, 8u);
  EXPECT_EQ(d.alignment, 2);
  EXPECT_EQ(d.default_value, "1");
  // A position is left, bottom, width and height, while a widget's rect holds two corners: 300 -
  // 100 gives the width 200 and 120 - 100 the height 20.
  EXPECT_EQ(d.position, (std::array<double, 4>{100, 100, 200, 20}));
  EXPECT_EQ(d.font_size, 12);
  EXPECT_EQ(d.format, f.actions.format);
  ASSERT_NE(d.snapshot.get(), nullptr);
  // The snapshot is a draft too, but its own snapshot is empty, so the nesting ends after one
  // level.
  EXPECT_EQ(d.snapshot.get()->snapshot.get(), nullptr);
  EXPECT_EQ(d.tab, 0);
  // A widget index past the list: nothing of a widget.
  P::FieldDraft past = P::FieldDraft::create(f, 5);
  // The index 5 is kept as asked, although the field has one widget, and the position stays at
  // zeros.
  EXPECT_EQ(past.position, (std::array<double, 4>{0, 0, 0, 0}));
  EXPECT_EQ(past.widget, 5u);
  EXPECT_EQ(P::FieldDraft::create(list_field(), 0).options,
            (std::vector<std::string>{"Apple", "Banana"}));
}

TEST(FieldDraftOpen, FontSizeAndFontOfTheDefaultAppearance) {
  // The last Tf operator with a readable size wins: 9 then 11 gives 11, while 9 then "x" stays at
  // 9. A size that is negative, infinite or unreadable, or an appearance with no Tf at all, gives
  // 0.
  const std::vector<std::pair<std::string, double>> sizes{
      {"/Helv 0 Tf 0 g", 0},         {"/Helv -3 Tf 0 g", 0},  {"/Helv x Tf", 0},
      {"/Helv 9 Tf /Helv 11 Tf", 11}, {"/Helv 9 Tf /Helv x Tf", 9},
      {"/Helv inf Tf", 0},           {"/Helv -0 Tf", 0},      {"0 g", 0},
      {"/F1 10.5 Tf 0 g", 10.5}};
  for (const auto& [da, size] : sizes) {
    Field f = text_field();
    f.da = da;
    EXPECT_EQ(P::FieldDraft::create(f, 0).font_size, size) << da;
  }
  // The font follows the same rule as the size, the last Tf counting. Without a Tf the name falls
  // back to "Helv", and extra leading slashes are dropped.
  EXPECT_EQ(P::da_font("0 g /TiRo 9 Tf"), "TiRo");
  EXPECT_EQ(P::da_font("0 g"), "Helv");
  EXPECT_EQ(P::da_font("//F1 9 Tf"), "F1");
  EXPECT_EQ(P::da_font("/Cour 9 Tf /TiRo 8 Tf"), "TiRo");
}

// Each case opens a fresh draft, changes it, and compares what props() returns with the wanted
// edit. props() weighs the draft against the snapshot taken when it was opened, so a case names
// just the members that should differ.
TEST(FieldDraftProps, OnlyWhatChangedIsSent) {
  struct Case {
    const char* name;
    std::function<Field()> field;
    std::function<void(P::FieldDraft&)> change;
    std::function<void(FieldProps&)> want;  // the wanted edit from an empty one; null: none
  };
  const auto none = std::function<void(FieldProps&)>{};
  // The blanks are in the stored name itself, so this draft differs from its trimmed form before
  // anything is typed.
  Field padded = text_field();
  padded.name = " spaced ";
  Field limited = text_field();
  limited.max_len = 5;
  Field check = text_field();
  check.kind = FieldKind::CheckBox;
  // The default equals the widget's on state, which is how the check box counts as checked by
  // default.
  check.widgets[0].on_state = "Yes";
  check.default_value = {"Yes"};
  Field ranged = text_field();
  ranged.actions.validate.range = af::Validate::Range{0.0, 10.0};
  // Several cases pin a limit or a rounding rule. A width of 1 is raised to 4, so the left edge
  // 100 gives the right edge 104. A font size that moved by 0.0000005 counts as unchanged. In the
  // flags case three bits are set, but the edit lists two: 524288 before 2097152, and nothing for
  // 0x80000000.
  const std::vector<Case> cases = {
      {"untouched", text_field, [](P::FieldDraft&) {}, none},
      {"a name typed with blanks is sent trimmed", text_field,
       [](P::FieldDraft& d) { d.partial_name = "  grand \t"; },
       [](FieldProps& p) { p.name = "grand"; }},
      {"a stored name with blanks is trimmed untouched", [&] { return padded; },
       [](P::FieldDraft&) {}, [](FieldProps& p) { p.name = "spaced"; }},
      {"only blanks send an empty name", text_field,
       [](P::FieldDraft& d) { d.partial_name = " \u3000 "; }, [](FieldProps& p) { p.name = ""; }},
      {"12 to 12.0000005 is not sent", text_field,
       [](P::FieldDraft& d) { d.font_size = 12.0000005; }, none},
      {"12 to 12.1 is sent", text_field, [](P::FieldDraft& d) { d.font_size = 12.1; },
       [](FieldProps& p) { p.font_size = 12.1; }},
      {"a width of 1 point goes 4 points wide", text_field,
       [](P::FieldDraft& d) { d.position[2] = 1; },
       [](FieldProps& p) { p.rect = {0, {100, 100, 104, 120}}; }},
      {"a limit on with 0 sends no limit", text_field, [](P::FieldDraft& d) { d.has_limit = true; },
       [](FieldProps& p) { p.max_len = std::optional<std::size_t>(); }},
      {"a limit turned off sends no limit", [&] { return limited; },
       [](P::FieldDraft& d) { d.has_limit = false; },
       [](FieldProps& p) { p.max_len = std::optional<std::size_t>(); }},
      {"a new limit", [&] { return limited; }, [](P::FieldDraft& d) { d.max_len = 9; },
       [](FieldProps& p) { p.max_len = std::optional<std::size_t>(9); }},
      {"unchecking a check box's default sends none", [&] { return check; },
       [](P::FieldDraft& d) { d.default_value.clear(); },
       [](FieldProps& p) { p.default_value = std::optional<std::string>(); }},
      {"sort and multiple selection in bit order", list_field,
       [](P::FieldDraft& d) { d.flags |= 2097152u | 524288u | 0x80000000u; },
       [](FieldProps& p) { p.flag_changes = {{524288, true}, {2097152, true}}; }},
      {"required, read-only and the tooltip", text_field,
       [](P::FieldDraft& d) {
         d.required = false;
         d.read_only = true;
         d.tooltip = "Tip";
       },
       [](FieldProps& p) {
         p.tooltip = "Tip";
         p.read_only = true;
         p.required = false;
       }},
      {"a range removed sends no validation", [&] { return ranged; },
       [](P::FieldDraft& d) { d.validate.range.reset(); },
       [](FieldProps& p) { p.validate = af::Validate{}; }},
      {"a range kept equal sends nothing", [&] { return ranged; },
       [](P::FieldDraft& d) { d.validate.range = af::Validate::Range{0.0, 10.0}; }, none},
      {"a look equal to the opened one is not sent",
       text_field,
       [](P::FieldDraft& d) {
         // The look is set before the snapshot is taken again, so both sides hold one. The second
         // assignment then puts in a separate but equal Look, which shows that looks are compared
         // by value.
         d.look = Look{};
         d.snapshot.set(d);
         d.look = Look{};
       },
       none},
      {"a changed look is sent whole", text_field,
       [](P::FieldDraft& d) {
         // The snapshot is taken between the two looks, so the fill is the one difference. The
         // wanted edit still carries the complete Look, not the fill alone.
         d.look = Look{};
         d.snapshot.set(d);
         d.look->fill = folium_forms::author::Colour{1, 1, 0};
       },
       [](FieldProps& p) {
         Look l;
         l.fill = folium_forms::author::Colour{1, 1, 0};
         p.look = l;
       }},
      {"a rotation", text_field, [](P::FieldDraft& d) { d.rotation = 90; },
       [](FieldProps& p) { p.rotation = {0, 90}; }},
      {"unlocking", text_field, [](P::FieldDraft& d) { d.locked = true; },
       [](FieldProps& p) { p.locked = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The draft is made anew from the field for each case, so no change leaks into the next one.
    P::FieldDraft d = P::FieldDraft::create(c.field(), 0);
    c.change(d);
    const auto got = d.props();
    // An empty function stands for "no edit". props() must then return nothing, which is different
    // from returning an edit with no members set.
    if (!c.want) {
      EXPECT_FALSE(got.has_value());
      continue;
    }
    // The wanted edit starts empty, so comparing it whole also fails when props() sends a member
    // that the case did not name.
    FieldProps want;
    c.want(want);
    EXPECT_EQ(got, want);
  }
  // Without a snapshot nothing is sent, whatever changed.
  P::FieldDraft bare = P::FieldDraft::create(text_field(), 0);
  // The snapshot is the base of the comparison. With it gone, the new name "x" has nothing to
  // differ from, and props() returns nothing.
  bare.snapshot.reset();
  bare.partial_name = "x";
  EXPECT_FALSE(bare.props());
  // A copy of a draft carries its own snapshot.
  P::FieldDraft copy = P::FieldDraft::create(text_field(), 0);
  // Copying makes a second snapshot with equal contents at another address. If the two drafts
  // shared one, setting it again on one draft would change what the other sends.
  P::FieldDraft other = copy;
  other.partial_name = "changed";
  ASSERT_NE(other.snapshot.get(), copy.snapshot.get());
  EXPECT_EQ(other.snapshot.get()->partial_name, "total");
}

// The kind picks how the text is read. Scripts keep their blanks, while URLs, names and page
// numbers are trimmed. Lists split at commas and drop empty parts, so "a, , b" gives "a" and "b".
// An empty list is accepted for a form reset but refused for hiding fields.
TEST(FieldDraftActions, TheComposedActionOrItsRefusal) {
  using R = std::expected<FA, std::string>;
  // Wraps a message as a failed result, so that the table can hold actions and refusals in one
  // column.
  const auto refused = [](const char* why) { return R(std::unexpected(std::string(why))); };
  struct Case {
    std::uint8_t kind;
    std::string text;
    R want;
  };
  // Page numbers are typed from 1 and stored from 0: "+3" becomes 2 and " 1 " becomes 0. Zero,
  // signs without digits, trailing letters and a number too long for any integer type are refused
  // with the same message instead of being cut short or wrapped. An empty name for kind 3 falls
  // back to "Print".
  const std::vector<Case> cases = {
      {0, "  app.alert(1) ", FA{FA::JavaScript{"  app.alert(1) "}}},
      {0, "", FA{FA::JavaScript{""}}},
      {1, " \t ", refused("Enter a URL")},
      {1, " https://example.com/a ", FA{FA::Uri{"https://example.com/a"}}},
      {2, "a, , b", FA{FA::ResetForm{{"a", "b"}}}},
      {2, "", FA{FA::ResetForm{}}},
      {3, "", FA{FA::Named{"Print"}}},
      {3, " NextPage ", FA{FA::Named{"NextPage"}}},
      {4, "+3", FA{FA::GoTo{2}}},
      {4, " 1 ", FA{FA::GoTo{0}}},
      {4, "0", refused("Enter a page number")},
      {4, "-1", refused("Enter a page number")},
      {4, "+", refused("Enter a page number")},
      {4, "3a", refused("Enter a page number")},
      {4, "99999999999999999999999", refused("Enter a page number")},
      {4, "", refused("Enter a page number")},
      {5, "x,y", FA{FA::Hide{{"x", "y"}, false}}},
      {6, " x ", FA{FA::Hide{{"x"}, true}}},
      {6, "  ", refused("Enter the field names")},
      {7, "", refused("Enter a URL")},
      {7, " https://example.com/submit ", FA{FA::SubmitForm{"https://example.com/submit"}}},
  };
  for (const Case& c : cases) {
    P::ActionDraft a{c.text, c.kind, Trigger::MouseUp};
    const auto made = a.action();
    // A refusal is an object with a message. Both sides are turned into the same expected type, so
    // one comparison covers the action and the refusal text.
    EXPECT_EQ(made ? R(*made) : R(std::unexpected(made.error().message())), c.want)
        << int(c.kind) << " " << c.text;
  }
}

// Adding for a trigger that already has an action replaces that action where it stands; a new
// trigger adds an entry.
TEST(FieldDraftActions, AddingKeepsOneActionPerTriggerInTriggerOrder) {
  P::FieldDraft d = P::FieldDraft::create(text_field(), 0);
  d.field_actions = {{Trigger::MouseUp, FA{FA::Named{"Print"}}},
                     {Trigger::MouseExit, FA{FA::Named{"NextPage"}}}};
  // MouseUp already holds "Print", so this add must replace it and leave the MouseExit entry
  // alone.
  d.action = {"https://a.example", 1, Trigger::MouseUp};
  // An empty result means the action was added. Otherwise add_action returns the refusal, which is
  // turned into its message here.
  EXPECT_EQ(P::add_action(d).transform(&P::ActionRefusal::message), std::nullopt);
  d.action.trigger = Trigger::OnFocus;
  d.action.text = "https://b.example";
  EXPECT_EQ(P::add_action(d).transform(&P::ActionRefusal::message), std::nullopt);
  const folium_forms::actions::ActionList want{
      {Trigger::MouseUp, FA{FA::Uri{"https://a.example"}}},
      {Trigger::MouseExit, FA{FA::Named{"NextPage"}}},
      {Trigger::OnFocus, FA{FA::Uri{"https://b.example"}}}};
  EXPECT_EQ(d.field_actions, want);
  // A successful add clears the text but keeps the kind. The next add therefore asks for a web
  // link with no address, which is the refusal checked below.
  EXPECT_EQ(d.action.text, "");
  EXPECT_EQ(d.action.kind, 1);
  // A refusal changes nothing and says why.
  EXPECT_EQ(P::add_action(d).transform(&P::ActionRefusal::message), std::optional<std::string>("Enter a URL"));
  EXPECT_EQ(d.field_actions, want);
  // The edit carries the list.
  EXPECT_EQ(d.props()->field_actions, want);
}

TEST(FieldDraftFormat, CategoriesSpecialsAndTheExampleLine) {
  af::Format f;
  f.kind = af::Format::Mask{"999-999"};
  // The two numbers are positions in the dialog's lists: category 5 is "Special", and choice 4
  // within it is the arbitrary mask. A mask is thus shown as one of the special formats although
  // it is a separate alternative in the variant.
  EXPECT_EQ(P::format_category(f), 5);
  EXPECT_EQ(P::special_choice(f), 4);
  P::choose_category(f, 5);  // "Special" again keeps the mask
  EXPECT_TRUE(std::holds_alternative<af::Format::Mask>(f.kind));
  EXPECT_EQ(P::format_example(f), std::nullopt);
  P::choose_special(f, 0);  // Zip Code
  EXPECT_EQ(f, (af::Format{af::Format::Special{0}}));
  // After the zip code was chosen the format holds no mask any more, so "999-999" is the mask that
  // this choice starts with.
  P::choose_special(f, 4);
  EXPECT_EQ(f, (af::Format{af::Format::Mask{"999-999"}}));

  af::Format n{af::Format::Number{"\u20ac", true, 4, 1, 2}};
  // Choosing the category that is already set keeps its details, here the euro sign. Leaving for
  // category 2 and coming back gives a default Number, so the earlier currency and decimals are
  // lost.
  P::choose_category(n, 1);
  EXPECT_EQ(std::get<af::Format::Number>(n.kind).currency, "\u20ac");
  P::choose_category(n, 2);
  P::choose_category(n, 1);
  EXPECT_EQ(n, (af::Format{af::Format::Number{}}));

  af::Format d;
  P::choose_category(d, 3);
  EXPECT_EQ(d, (af::Format{af::Format::Date{"mm/dd/yyyy"}}));
  struct Example {
    af::Format format;
    std::optional<std::string> shown;
  };
  // The examples come from fixed sample values, so they don't depend on the day the test runs. The
  // date is 1 October 2026, shown as "10/01" with two-digit days and "10/1" without. The number is
  // -1234.5, which two decimals, grouping and "$" turn into "-$1,234.50". The None format has no
  // example line.
  const std::vector<Example> examples = {
      {af::Format{af::Format::Date{"mm/dd/yyyy"}}, "10/01/2026"},
      {af::Format{af::Format::Date{"m/d/yy"}}, "10/1/26"},
      {af::Format{af::Format::Date{"yyyy"}}, "10/1/2026"},
      {af::Format{af::Format::Number{"$", true, 2, 0, 0}}, "-$1,234.50"},
      {af::Format{af::Format::Special{2}}, "(555) 123-4567"},
      {af::Format{af::Format::Special{1}}, "12345-6789"},
      {af::Format{af::Format::Special{0}}, "123456789"},
      {af::Format{af::Format::None{}}, std::nullopt},
  };
  for (const auto& e : examples) EXPECT_EQ(P::format_example(e.format), e.shown) << e.shown.value_or("-");
  af::Format t;
  P::choose_category(t, 4);
  EXPECT_EQ(t, (af::Format{af::Format::Time{"HH:MM"}}));
}

TEST(FieldDraftRules, RangesCalculationsAndTheOptionsTabs) {
  af::Validate v;
  // Switching a range on fills in 0 to 100, but just when there is none yet. The second call finds
  // a range whose upper end was removed and leaves that end open.
  P::set_range(v, true);
  EXPECT_EQ(v.range, (af::Validate::Range{0.0, 100.0}));
  v.range->max.reset();
  P::set_range(v, true);
  EXPECT_EQ(v.range, (af::Validate::Range{0.0, std::nullopt}));
  P::set_range(v, false);
  EXPECT_FALSE(v.range);

  af::Calculate c;
  P::choose_calculate_mode(c, 1);
  // This refers to the alternative inside c's variant. It is dead once the mode changes to 2
  // below, which replaces the alternative, so it is read for the last time before that.
  auto& simple = std::get<af::Calculate::Simple>(c.kind);
  // B and A are checked, B is unchecked and then checked again. It ends up in the list once, after
  // A.
  P::check_field(simple, "B", true);
  P::check_field(simple, "A", true);
  P::check_field(simple, "B", false);
  P::check_field(simple, "B", true);
  EXPECT_EQ(simple.fields, (std::vector<std::string>{"A", "B"}));
  P::choose_calculate_mode(c, 2);
  EXPECT_EQ(c, (af::Calculate{af::Calculate::Notation{}}));

  P::FieldDraft d = P::FieldDraft::create(text_field(), 0);
  // The box turns about its centre, (200, 110). A quarter turn swaps 200 by 20 for 20 by 200, so
  // the left edge is 200 - 10 = 190 and the bottom is 110 - 100 = 10. Going from 90 to 270 is a
  // half turn, which leaves the box where it is.
  d.position = {100, 100, 200, 20};
  P::rotate_to(d, 90);
  EXPECT_EQ(d.position, (std::array<double, 4>{190, 10, 20, 200}));
  P::rotate_to(d, 270);
  EXPECT_EQ(d.position, (std::array<double, 4>{190, 10, 20, 200}));
  EXPECT_EQ(d.rotation, 270);

  d.multiline = true;
  // A comb needs a character limit and can't stand beside multiline, password or the third bit set
  // here. keep_comb turns those off and, as no limit was set, adds one of 10.
  d.flags |= folium_forms::FF_PASSWORD | folium_forms::FF_COMB | 1048576u;
  P::keep_comb(d);
  EXPECT_TRUE(d.has_limit);
  EXPECT_EQ(d.max_len, 10u);
  EXPECT_FALSE(d.multiline);
  EXPECT_EQ(d.flags & (folium_forms::FF_PASSWORD | 1048576u), 0u);

  // The typed item is trimmed to "Pear" before it joins the options. An item of blanks is refused,
  // and its text stays in the box.
  d.new_item = "  Pear ";
  EXPECT_TRUE(P::add_item(d));
  d.new_item = "   ";
  EXPECT_FALSE(P::add_item(d));
  EXPECT_EQ(d.new_item, "   ");
  EXPECT_EQ(d.options, (std::vector<std::string>{"Pear"}));

  // The third argument marks an inverted box, which is checked while its bit is clear. Unchecking
  // "Scroll long text" therefore sets the bit, and checking it clears the bit again.
  std::uint32_t flags = 0;
  EXPECT_TRUE(P::flag_checked(flags, 8388608, true));  // "Scroll long text" on a clear bit
  P::set_flag(flags, 8388608, true, false);
  EXPECT_EQ(flags, 8388608u);
  P::set_flag(flags, 8388608, true, true);
  EXPECT_EQ(flags, 0u);

  // Widths between the named choices get a label too: 1.5 counts as "Medium", and 4 as "Thick".
  for (auto [w, label] : std::vector<std::pair<double, std::string_view>>{
           {0, "Thin"}, {1, "Thin"}, {1.5, "Medium"}, {2, "Medium"}, {4, "Thick"}})
    EXPECT_EQ(P::thickness_label(w), label) << w;
  // The numbers are tab ids in the order they are shown. A push button has no value to set up, so
  // it goes from 2 straight to 7, while a dropdown has the full row.
  EXPECT_EQ(P::tabs_for(FieldKind::PushButton), (std::vector<std::uint8_t>{0, 1, 2, 7}));
  EXPECT_EQ(P::tabs_for(FieldKind::Combo), (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(P::tabs_for(FieldKind::Radio), (std::vector<std::uint8_t>{0, 1, 2, 3, 7}));
}

}  // namespace
