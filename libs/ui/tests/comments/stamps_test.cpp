// Stamps: the custom stamps' settings form and its Base64, placing a standard or custom
// stamp with one click, the stamp palette with its Custom section, the making of a custom
// stamp from a picked file, and the "quick" values that arm a stamp.

#include <gtest/gtest.h>

#include <fstream>

#include "canvas/app_fixture.hpp"
#include "canvas/surface_fixture.hpp"
#include "documents/scripted_pickers.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/app/options.hpp"
#include "folium/ui/comments/attach.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include <nlohmann/json.hpp>
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/pickers.hpp"
#include "folium/ui/comments/custom_stamps.hpp"
#include "folium/ui/canvas/stamps.hpp"
#include "folium/ui/comments/stamps_ui.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/panels/panels.hpp"
#include "folium/ui/comments/stamp_palette.hpp"
#include "folium/render/inspect/inspector.hpp"
#include "ui_harness.hpp"
#include "folium/ui/canvas/tools.hpp"
#include "screen_names.hpp"

namespace {

using folium_annot::StampKind;
using namespace screen_test_names;
using folium_ui::stamps_ui::CustomStamp;
using nlohmann::json;
namespace stamps_ui = folium_ui::stamps_ui;
namespace canvas = folium_ui::canvas;

// Follows stamps from settings text to the page: Base64 and JSON are decoded into CustomStamp
// values, a palette click or "quick" value arms a stamp as the quick tool, and a click on a page
// queues an edit. The codec tests call it directly, the placing tests draw just page_surface over
// made-up pages and read view.queued_edit, and the palette and dialog tests run a FoliumApp with
// scripted file pickers. There the steps share the app's custom stamps, quick tool, open dialog
// and notice text. A picked file takes effect when the dialog results are taken, not when the
// picker is asked; the attachment test at the end relies on the same order.
CustomStamp made_stamp(std::string category, std::string name, std::size_t size = 3) {
  return CustomStamp{std::move(category), std::move(name), "f.pdf", 0,
                     folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(size, 7))};
}

// ---- The settings form ----

TEST(StampBase64, OnlyTheCanonicalFormDecodes) {
  struct Case {
    std::string_view text;
    // nullopt means that the text must be refused. An empty vector is something else: the text is
    // valid and stands for no bytes.
    std::optional<std::vector<std::uint8_t>> bytes;
  };
  // Each letter carries six bits. "AQI=" is 0, 16, 8, or 000000 010000 001000, which gives the
  // bytes 1 and 2 with two zero bits left over. "AQJ=" ends in 001001, so the bits left over are
  // 01 and the text isn't the one serialize writes for those bytes.
  const Case cases[] = {
      {"", std::vector<std::uint8_t>{}},
      {"AQI=", std::vector<std::uint8_t>{1, 2}},
      {"AQID", std::vector<std::uint8_t>{1, 2, 3}},
      {"+/8=", std::vector<std::uint8_t>{0xfb, 0xff}},
      {"AQ==", std::vector<std::uint8_t>{1}},
      {"AQI", std::nullopt},       // padding missing
      {"AQ=I", std::nullopt},      // "=" inside
      {"AQ\nI=", std::nullopt},    // a line break
      {"AQ I", std::nullopt},      // a space
      {"AR==", std::nullopt},      // bits left over after the one byte
      {"AQJ=", std::nullopt},      // bits left over after the two bytes
      {"A===", std::nullopt},      // three "="
      {"-_8=", std::nullopt},      // the URL alphabet
      {"AQI=AQI=", std::nullopt},  // padding before the end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stamps_ui::b64::deserialize(c.text), c.bytes) << c.text;
    // A text that decodes must also be exactly what serialize writes, and decoded_size must tell
    // the number of bytes from the text. Refused texts aren't put to decoded_size.
    if (c.bytes) {
      EXPECT_EQ(stamps_ui::b64::serialize(*c.bytes), c.text);
      EXPECT_EQ(stamps_ui::b64::decoded_size(c.text), c.bytes->size());
    }
  }
  // 256 bytes are 85 groups of three and one byte more, so the round trip covers each byte value
  // and also ends in padding.
  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(stamps_ui::b64::deserialize(stamps_ui::b64::serialize(all)), all);
}

TEST(StampSettings, BadElementsAreSkippedAndTheRestLoad) {
  // Placed after the bad element in each case: if it loads, the bad one was passed over as a whole
  // and reading went on at the right place. It has no page, which must read as 0.
  const std::string good = R"({"category":"c","name":"ok","file":"o.pdf","data":"AQI="})";
  struct Case {
    std::string_view why;
    std::string element;
  };
  // The array form needs exactly five values: category, name, file, page, data. In the last case
  // (4194304 + 3) / 3 gives 1398102 groups of four letters, which stand for 4194306 bytes, two
  // past the limit.
  const Case skipped[] = {
      {"page -1", R"({"category":"c","name":"n","file":"f","page":-1,"data":"AQI="})"},
      {"page 1.5", R"({"category":"c","name":"n","file":"f","page":1.5,"data":"AQI="})"},
      {"page null", R"({"category":"c","name":"n","file":"f","page":null,"data":"AQI="})"},
      {"a line break", R"({"category":"c","name":"n","file":"f","data":"AQ\nI="})"},
      {"padding missing", R"({"category":"c","name":"n","file":"f","data":"AQI"})"},
      {"a numeric name", R"({"category":"c","name":5,"file":"f","data":"AQI="})"},
      {"no file", R"({"category":"c","name":"n","data":"AQI="})"},
      {"a repeated member", R"({"category":"c","name":"n","name":"m","file":"f","data":"AQI="})"},
      {"a repeated unknown member", R"({"x":1,"x":2,"category":"c","name":"n","file":"f","data":"AQI="})"},
      {"four values", R"(["c","n","f","AQI="])"},
      {"six values", R"(["c","n","f",0,"AQI=",1])"},
      {"a nested name", R"({"category":"c","name":["n"],"file":"f","data":"AQI="})"},
      {"a string", R"("stamp")"},
      {"over 4 MiB", R"({"category":"c","name":"n","file":"f","data":")" +
                         std::string((stamps_ui::kMaxStampBytes + 3) / 3 * 4, 'A') + "\"}"},
  };
  for (const auto& c : skipped) {
    const std::string text = R"({"a":1,"custom_stamps":[)" + c.element + "," + good + "]}";
    const auto got = stamps_ui::decode(text);
    ASSERT_EQ(got.size(), 1u) << c.why;
    EXPECT_EQ(got[0].name, "ok") << c.why;
    EXPECT_EQ(got[0].page, 0u) << c.why;
  }
  // What loads: the array form, an unknown member with any value, the largest page, a
  // stamp of exactly 4 MiB.
  const std::string exact(stamps_ui::kMaxStampBytes / 3 * 4 + 4, 'A');
  const std::string text =
      R"({"custom_stamps":[["c","arr","a.png",18446744073709551615,"AQID"],)"
      R"({"other":{"x":[1,{"y":2}]},"category":"","name":"","file":"","data":""},)"
      R"({"category":"c","name":"big","file":"b.pdf","page":3,"data":")" +
      exact.substr(0, exact.size() - 4) + "AA==\"}]}";
  const auto got = stamps_ui::decode(text);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].name, "arr");
  // This is the largest 64-bit unsigned value. A double can't hold it exactly, so a page read by
  // way of one would fail here.
  EXPECT_EQ(got[0].page, 18446744073709551615ull);
  EXPECT_EQ(got[0].size(), 3u);
  // Empty category, name, file and data are all accepted. That differs from a member that is
  // absent, which made the element without a file fail above.
  EXPECT_EQ(got[1].size(), 0u);
  EXPECT_EQ(got[2].size(), stamps_ui::kMaxStampBytes);
  EXPECT_EQ(got[2].page, 3u);
}

TEST(StampSettings, LongTextsReadTheSameWhereverTheyStand) {
  // 600 is a multiple of three, so the Base64 is 800 letters without "=", and text can be cut or
  // joined in the cases below without touching any padding.
  const std::string data = stamps_ui::b64::serialize(std::vector<std::uint8_t>(600, 0xab));
  const std::string long_name(300, 'N');
  // 0xff bytes are all "/" in Base64, which JSON may also write as "\/".
  const std::string slashes = stamps_ui::b64::serialize(std::vector<std::uint8_t>(600, 0xff));
  struct Case {
    std::string why, text;
    std::size_t count;
  };
  // In the escaped case, letter 300 is left out and its escaped form put in its place, so the
  // string still stands for 800 letters and 600 bytes. "-0e1" is a valid JSON number and must not
  // disturb the stamp after it. A raw 0x01 inside a string isn't valid JSON, so that text yields
  // no stamp at all.
  const Case cases[] = {
      {"a long name and data",
       R"({"custom_stamps":[{"category":"c","name":")" + long_name + R"(","file":"f","data":")" + data + "\"}]}",
       1},
      {"a long key", R"({")" + long_name + R"(":1,"custom_stamps":[["c","n","f",0,")" + data + "\"]]}", 1},
      {"a number like the mark", R"({"x":-0e1,"custom_stamps":[["c","n","f",0,")" + data + "\"]]}", 1},
      {"an escaped slash in the data",
       R"({"custom_stamps":[["c","n","f",0,")" + slashes.substr(0, 300) + "\\/" + slashes.substr(301) + "\"]]}",
       1},
      {"a long page", R"({"custom_stamps":[["c","n","f",")" + data + R"(",""]]})", 0},
      {"a long list value", R"({"custom_stamps":")" + data + "\"}", 0},
      {"a control character in the data", R"({"custom_stamps":[["c","n","f",0,")" + data + "\x01\"]]}", 0},
      {"a string left open", R"({"custom_stamps":[["c","n","f",0,")" + data, 0},
  };
  for (const auto& c : cases) {
    const auto got = stamps_ui::decode(c.text);
    ASSERT_EQ(got.size(), c.count) << c.why;
    if (c.count == 1) {
      EXPECT_EQ(got[0].size(), 600u) << c.why;
      // Compares the last of the 600 bytes, where data that was cut short or taken from the wrong
      // place would show.
      EXPECT_EQ(got[0].data->data()[599], c.why.starts_with("an escaped") ? 0xff : 0xab) << c.why;
    }
  }
  EXPECT_EQ(stamps_ui::decode(cases[0].text)[0].name, long_name);
}

TEST(StampSettings, ValuesThatAreNotListsAndTheTotalLimit) {
  // Wrong types, a missing member, a list left open and text that isn't JSON all give an empty
  // result, with no error for the caller to handle.
  for (const std::string text : {R"({"custom_stamps":{"category":"c"}})", R"({"custom_stamps":"x"})",
                                 R"({"custom_stamps":null})", R"({"other":[]})", R"([1,2])",
                                 R"({"custom_stamps":[)", "not json"})
    EXPECT_TRUE(stamps_ui::decode(text).empty()) << text;
  // A repeated settings member counts as its last occurrence, as for every other key.
  const auto last = stamps_ui::decode(
      R"({"custom_stamps":[["c","first","f",0,""]],"custom_stamps":[["c","second","f",0,""]]})");
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].name, "second");
  // Nine stamps of 4 MiB: the ninth would pass 32 MiB in all and is left out.
  const std::string data = stamps_ui::b64::serialize(std::vector<std::uint8_t>(stamps_ui::kMaxStampBytes, 1));
  json list = json::array();
  // Each stamp is named by its index, so the last name kept tells where the cut fell: 8 * 4 MiB is
  // exactly 32 MiB, which is still allowed.
  for (int i = 0; i < 9; ++i) list.push_back(json::array({"c", std::to_string(i), "f.png", 0, data}));
  const auto nine = stamps_ui::decode(json{{"custom_stamps", list}}.dump());
  ASSERT_EQ(nine.size(), 8u);
  EXPECT_EQ(nine.back().name, "7");

  // Written and read back by the application's settings.
  auto app = FoliumApp::create();
  // The second stamp has no category and no bytes, so the round trip also shows that an empty
  // stamp isn't lost.
  custom_stamps_of(*app).set_custom({made_stamp("Legal", "Seal", 5), made_stamp("", "Blank", 0)});
  const std::string text = app->persist();
  // Five bytes of 7 make one full group, "BwcH", and one padded group, "Bwc=".
  EXPECT_EQ(json::parse(text)["custom_stamps"][0],
            json({{"category", "Legal"}, {"name", "Seal"}, {"file", "f.pdf"}, {"page", 0},
                  {"data", "BwcHBwc="}}));
  auto back = FoliumApp::create();
  back->restore(text);
  EXPECT_EQ(custom_stamps_of(*back).custom(), custom_stamps_of(*app).custom());
}

// ---- Placing a stamp ----

struct StampOnPage {
  // 1000 points across show page 0 and the first 300 points of page 1, enough for a click at (750,
  // 50).
  folium_ui::testing::Harness h{{1000, 800}};
  // `count` pages of 600 × 400 turned by `rotate`, page i drawn at one pixel per point from
  // x = 700 i.
  folium_ui::testing::ShownPages shown;
  // A reference into shown, so shown must stay declared before it. What a test sets on in.route is
  // what run() draws with.
  canvas::SurfaceInput& in = shown.in;
  canvas::DocView view;
  explicit StampOnPage(std::int64_t rotate, std::size_t count = 1)
      : shown(folium_ui::testing::ShownPages::in_a_row(
            std::vector(count, folium_render::inspect::PageInfo::make("1", {0, 0, 600, 400},
                                                                      {0, 0, 600, 400}, rotate, 1)),
            700)) {}
  void run() {
    // What the surface decided is read from view afterwards, so its return value is dropped.
    folium_ui::testing::frame(h, 0, [&](loom_ui::gui::Ui& ui) { (void)canvas::page_surface(ui, in, view); });
  }
  void click(loom_ui::gui::Vec2 at) {
    folium_ui::testing::click_over_frames(h, at, [&] { run(); });
  }
};

TEST(StampPlacing, StandardStampsAreCentredUprightAndColoured) {
  // A page turned by 90: 400 × 600 on the screen, its centre is user (300, 200).
  StampOnPage p(90);
  p.in.route.tool.kind = canvas::QuickTool::Kind::Stamp;
  // The full name of the kind, with its prefix. The "quick" values leave the prefix out, as in
  // "stamp-signhere".
  p.in.route.tool.sub = "FLSignHere";
  p.in.route.author = "Ana";
  p.in.route.stamp_by_line = "By Ana at 9:00 am, Jan 01, 2026";
  p.click({200, 300});
  ASSERT_TRUE(p.view.queued_edit);
  const auto* add = p.view.queued_edit->get_if<folium_engine::Edit::AddAnnotation>();
  ASSERT_TRUE(add);
  const auto* s = add->annotation.shape.get<folium_annot::Shape::Stamp>();
  ASSERT_TRUE(s);
  // The rectangle is in the page's own coordinates, before turning. To stand upright on a page
  // turned by 90, the stamp's width on the screen has to run along the page's y axis, so x spans h
  // and y spans w.
  const auto [w, h] = StampKind(StampKind::SignHere).size();
  EXPECT_NEAR(s->rect[2] - s->rect[0], h, 0.01);  // swapped on the turned page
  EXPECT_NEAR(s->rect[3] - s->rect[1], w, 0.01);
  EXPECT_NEAR((s->rect[0] + s->rect[2]) / 2, 300, 0.01);
  EXPECT_NEAR((s->rect[1] + s->rect[3]) / 2, 200, 0.01);
  EXPECT_FALSE(s->by_line);
  EXPECT_EQ(add->annotation.color, (folium_annot::Color{0.85, 0.35, 0.05}));
  EXPECT_EQ(add->annotation.opacity, 1);
  EXPECT_EQ(add->annotation.width, 2);
  EXPECT_EQ(add->annotation.author, "Ana");
  EXPECT_TRUE(canvas::tool_state(p.h.ctx(), p.view).stamp_placed);

  // The by-line goes with the dynamic stamps only; green for both approvals.
  struct Case {
    std::string sub;
    bool by_line;
  };
  // Both kinds share one colour and differ in the by-line, so the colour can't be used to tell a
  // dynamic stamp from a plain one.
  for (const Case& c : {Case{"FLDynApproved", true}, Case{"Approved", false}}) {
    StampOnPage q(0);
    q.in.route.tool.kind = canvas::QuickTool::Kind::Stamp;
    q.in.route.tool.sub = c.sub;
    q.in.route.stamp_by_line = "By Ana";
    q.click({100, 100});
    ASSERT_TRUE(q.view.queued_edit) << c.sub;
    const auto& a = q.view.queued_edit->get_if<folium_engine::Edit::AddAnnotation>()->annotation;
    const auto* st = a.shape.get<folium_annot::Shape::Stamp>();
    EXPECT_EQ(st->by_line.has_value(), c.by_line) << c.sub;
    EXPECT_EQ(a.color, (folium_annot::Color{0.13, 0.55, 0.13})) << c.sub;
  }
}

TEST(StampPlacing, ASecondClickReplacesTheWaitingEditAndCustomStampsShareTheirBytes) {
  StampOnPage p(0, 2);
  p.in.route.tool.kind = canvas::QuickTool::Kind::CustomStamp;
  p.in.route.custom_stamp = made_stamp("c", "Seal");
  p.in.route.author = "Ana";
  p.click({100, 100});
  // This lies 50 points into page 1, which starts at x = 700. The page is 400 high and its y axis
  // points up, so the place on it is (50, 400 - 50) = (50, 350).
  p.click({750, 50});
  // Nothing takes the edit between the two clicks. There is one slot, so the edit for page 1
  // overwrites the one for page 0.
  ASSERT_TRUE(p.view.queued_edit);
  const auto* add = p.view.queued_edit->get_if<folium_engine::Edit::AddStamp>();
  ASSERT_TRUE(add);
  EXPECT_EQ(add->page, 1u);
  // Both corners are the same point: the edit says where the stamp was clicked and carries no
  // size, unlike the standard stamps above.
  EXPECT_EQ(add->rect[0], add->rect[2]);
  EXPECT_EQ(add->rect[1], add->rect[3]);
  EXPECT_NEAR(add->rect[0], 50, 0.01);
  EXPECT_NEAR(add->rect[1], 350, 0.01);
  EXPECT_EQ(add->name, "Seal");
  EXPECT_EQ(add->author, "Ana");
  EXPECT_EQ(add->picture.bytes, p.in.route.custom_stamp->data);  // the same buffer

  // Without the comment permission nothing is placed.
  StampOnPage locked(0);
  locked.in.route.tool.kind = canvas::QuickTool::Kind::Stamp;
  locked.in.route.tool.sub = "Draft";
  // The stamp is armed in the same way as in the cases that do place one, so the permission is
  // what stops the edit.
  locked.in.route.permissions.may_annotate = false;
  locked.click({100, 100});
  EXPECT_FALSE(locked.view.queued_edit);
}

TEST(StampPlacing, QuickValuesArmStamps) {
  auto app = FoliumApp::create();
  custom_stamps_of(*app).set_custom({made_stamp("c", "a"), made_stamp("c", "b")});
  struct Case {
    std::string value;
    // The message expected when the value is refused; the tool name is then not compared.
    std::optional<std::string> error;
    std::string tool;
  };
  // Kinds match whatever the case of their letters and read back in lower case. Custom stamps
  // count from 0: of two stamps, 1 is the last, 2 is past the end and is answered with their
  // number, and "x" is no index at all.
  const Case cases[] = {
      {"stamp-signhere", std::nullopt, "stamp-signhere"},
      {"stamp-SignHere", std::nullopt, "stamp-signhere"},
      {"stamp-DYNAPPROVED", std::nullopt, "stamp-dynapproved"},
      {"stamp-approved", std::nullopt, "stamp-approved"},
      {"stamp-flsignhere", "unknown stamp stamp-flsignhere", ""},
      {"stamp-", "unknown stamp stamp-", ""},
      {"custom-stamp-1", std::nullopt, "custom-stamp-1"},
      {"custom-stamp-2", "there are 2 custom stamps", ""},
      {"custom-stamp-x", "bad stamp custom-stamp-x", ""},
  };
  for (const auto& c : cases) {
    // Both are reset for each case, so a stamp armed by one case can't pass for the result of the
    // next.
    tools_of(*app).quick_tool = {};
    tools_of(*app).pointer.tool = folium_ui::PointerTool::Select;
    const auto set = folium_ui::options::set_option(*app, "quick", c.value);
    if (c.error) {
      ASSERT_FALSE(set) << c.value;
      EXPECT_EQ(set.error(), *c.error);
      continue;
    }
    ASSERT_TRUE(set) << c.value;
    EXPECT_EQ(canvas::quick_tool_name(canvas::quick_tool_of(*app)), c.tool);
  }
}

// ---- The palette and the Create Custom Stamp dialog in the application ----


struct StampPaletteApp : folium_ui::testing::BlankPageApp {
  // The installed pickers keep using these two: tests fill answers after the constructor has run,
  // and read asked to see the title and filters of each request.
  scripted_pickers::Asked asked;
  std::vector<folium_ui::pickers::DialogAnswer> answers;
  StampPaletteApp() {
    scripted_pickers::install(file_dialogs_of(*app).pickers, asked, answers);
    // Choosing the stamp tool brings up the palette. The frames that follow draw it, so a test can
    // look for its widgets at once.
    EXPECT_TRUE(folium_ui::options::set_option(*app, "tool", "stamp"));
    frame();
    frame();
  }
  std::vector<WidgetNode> all(Role role, std::optional<std::string_view> label = std::nullopt) {
    return folium_ui::testing::widgets_of(h, role, label);
  }
  // Empty when nothing matches and also when several widgets do. A label drawn twice, such as
  // "APPROVED", has to go through all() instead.
  std::optional<WidgetNode> one(Role role, std::string_view label) {
    auto found = all(role, label);
    if (found.size() != 1) return std::nullopt;
    return found[0];
  }
  // -1 stands for a widget that is absent or not unique. It would satisfy a "stands above"
  // comparison by accident, so check for 0 or more first.
  float y_of(Role role, std::string_view label) {
    const auto n = one(role, label);
    return n ? n->bounds.y0 : -1;
  }
  // Queues the action for the widget's id instead of moving the pointer. The first frame handles
  // it and the second draws the result.
  void click(const WidgetNode& n) {
    h.ctx().registry().queue({n.id, loom_ui::gui::ActionKind::Click, {}});
    frame();
    frame();
  }
  void secondary_click(const WidgetNode& n) {
    folium_ui::testing::click_over_frames(
        h, folium_ui::testing::centre(n.bounds), [&] { frame(); }, 1);
    frame();
  }
  std::string tool() { return canvas::quick_tool_name(canvas::quick_tool_of(*app)); }
};

TEST(StampPalette, SectionsRowsAndChoosingAKind) {
  StampPaletteApp a;
  ASSERT_TRUE(a.one(Role::Label, "Choose a stamp, then click on the page to place it."));
  // The headings cut the column into bands, and a row belongs to the band its top falls into.
  // "SIGN HERE" names both a heading and a stamp; the role keeps them apart.
  const float dynamic = a.y_of(Role::Label, "DYNAMIC"), sign = a.y_of(Role::Label, "SIGN HERE"),
              business = a.y_of(Role::Label, "STANDARD BUSINESS"),
              custom = a.y_of(Role::Label, "CUSTOM");
  ASSERT_GE(dynamic, 0);
  EXPECT_LT(dynamic, sign);
  EXPECT_LT(sign, business);
  EXPECT_LT(business, custom);
  std::size_t in_section[3] = {0, 0, 0};
  // all() finds both rows when two kinds share a label, so such a row is counted once for each
  // kind. The dynamic band has 5 rows, two of them shared, which makes 7; the SIGN HERE band has
  // no shared label and stays at 5.
  for (std::size_t k = 0; k < StampKind::COUNT; ++k) {
    const std::string label(StampKind(static_cast<StampKind::Value>(k)).label());
    for (const auto& n : a.all(Role::Button, label)) {
      EXPECT_LE(n.bounds.height(), 38.01f) << label;
      const float y = n.bounds.y0;
      if (y > dynamic && y < sign) ++in_section[0];
      else if (y > sign && y < business) ++in_section[1];
      else if (y > business && y < custom) ++in_section[2];
    }
  }
  // The two "APPROVED" and two "CONFIDENTIAL" rows are counted under each of their labels.
  EXPECT_EQ(in_section[0], 5u + 2);
  EXPECT_EQ(in_section[1], 5u);
  EXPECT_EQ(in_section[2], 12u + 2);
  const auto approved = a.all(Role::Button, "APPROVED");
  ASSERT_EQ(approved.size(), 2u);
  EXPECT_LT(approved[0].bounds.y0 < approved[1].bounds.y0 ? approved[0].bounds.y0 : approved[1].bounds.y0,
            sign);  // the dynamic one stands first

  // A click arms the stamp; a click on another kind changes only the kind.
  a.click(*a.one(Role::Button, "SIGN HERE"));
  EXPECT_EQ(a.tool(), "stamp-signhere");
  EXPECT_TRUE(a.one(Role::Button, "SIGN HERE")->flags.selected);
  a.click(*a.one(Role::Button, "WITNESS"));
  EXPECT_EQ(a.tool(), "stamp-witness");
  // Counts just the buttons between the first and last headings, so a selected button elsewhere in
  // the window isn't taken for a stamp.
  std::size_t selected = 0;
  for (const auto& n : a.all(Role::Button))
    if (n.flags.selected && n.bounds.y0 > dynamic && n.bounds.y0 < custom) ++selected;
  EXPECT_EQ(selected, 1u);
  EXPECT_TRUE(a.one(Role::Button, "WITNESS")->flags.selected);
}

TEST(StampPalette, LabelsFitTheirBox) {
  folium_ui::testing::Harness h{{400, 400}};
  std::string narrow, wide;
  folium_ui::testing::settle(h, 0, [&](loom_ui::gui::Ui& ui) {
    narrow = folium_ui::panels::stamp_preview_label(ui.ctx(), StampKind::NotForPublicRelease, 120);
    wide = folium_ui::panels::stamp_preview_label(ui.ctx(), StampKind::NotForPublicRelease, 1000);
  });
  // The three bytes are the ellipsis in UTF-8: in a box for 120 points the label is shortened.
  EXPECT_TRUE(narrow.ends_with("\xE2\x80\xA6")) << narrow;
  EXPECT_EQ(wide, "NOT FOR PUBLIC RELEASE");  // the box stops at 200 points
}

// The Custom section drawn alone, from the top of a 300-point column.
struct CustomSection {
  folium_ui::testing::Harness h{{300, 900}};
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  double now = 0;
  void frame() {
    // No other part of the window is drawn, so the buttons and labels counted in the tests are the
    // section's own.
    folium_ui::testing::frame(h, now += 0.016, [&](loom_ui::gui::Ui& ui) {
      (void)folium_ui::custom_stamps_of(*app).palette_section(ui, 0, {120, 120, 120, 255});
    });
  }
  std::vector<WidgetNode> all(Role role, std::optional<std::string_view> label = std::nullopt) {
    return folium_ui::testing::widgets_of(h, role, label);
  }
  float y_of(Role role, std::string_view label) {
    const auto found = all(role, label);
    return found.size() == 1 ? found[0].bounds.y0 : -1;
  }
  // Sends real presses, each step in its own frame. Button 0 chooses a row or a menu entry; button
  // 1 opens the row's menu. The extra frame at the end lets the registry show the outcome.
  void press_on(const WidgetNode& n, int button) {
    h.move(folium_ui::testing::centre(n.bounds));
    frame();
    h.press(button);
    frame();
    h.release(button);
    frame();
    frame();
  }
  std::string tool() { return canvas::quick_tool_name(canvas::quick_tool_of(*app)); }
};

TEST(StampPalette, CustomSectionHeadingsAndDeleting) {
  CustomSection c;
  c.frame();
  c.frame();
  // Without custom stamps: the heading and the button only.
  EXPECT_GE(c.y_of(Role::Label, "CUSTOM"), 0);
  EXPECT_EQ(c.all(Role::Button).size(), 1u);
  ASSERT_EQ(c.all(Role::Button, "Create custom stamp\xE2\x80\xA6").size(), 1u);

  // "Zeta" comes twice with another category between, and must still get a single heading. "Zeta "
  // with its trailing space is a category of its own, so names are compared untrimmed here. A
  // stamp without a category gets no heading and stands straight under CUSTOM.
  custom_stamps_of(*c.app).set_custom({made_stamp("Zeta", "z1"), made_stamp("alpha", "a1"), made_stamp("Zeta", "z2"),
                          made_stamp("", "none"), made_stamp("Zeta ", "spaced")});
  c.frame();
  EXPECT_EQ(c.all(Role::Label, "Zeta").size(), 1u);
  const float none = c.y_of(Role::Button, "none"), zeta = c.y_of(Role::Label, "Zeta"),
              z1 = c.y_of(Role::Button, "z1"), z2 = c.y_of(Role::Button, "z2"),
              spaced = c.y_of(Role::Label, "Zeta "), alpha = c.y_of(Role::Label, "alpha"),
              create = c.y_of(Role::Button, "Create custom stamp\xE2\x80\xA6");
  EXPECT_LT(c.y_of(Role::Label, "CUSTOM"), none);  // the empty category first
  EXPECT_LT(none, zeta);
  EXPECT_LT(zeta, z1);
  // Within a category the stamps keep the order of the list.
  EXPECT_LT(z1, z2);
  EXPECT_LT(z2, spaced);
  EXPECT_LT(spaced, alpha);  // "Z" before "a" in byte order
  EXPECT_LT(alpha, create);
  EXPECT_EQ(c.all(Role::Button, "z1")[0].bounds.height(), 28);

  // Two stamps of one name: only the armed index shows selected.
  custom_stamps_of(*c.app).set_custom({made_stamp("c", "one"), made_stamp("c", "two"), made_stamp("c", "two")});
  c.frame();
  // back() is the later of the two rows named "two", which is index 2 in the list. The tool refers
  // to the stamp by index, not by name.
  c.press_on(c.all(Role::Button, "two").back(), 0);
  EXPECT_EQ(c.tool(), "custom-stamp-2");
  std::size_t selected = 0;
  for (const auto& n : c.all(Role::Button, "two")) selected += n.flags.selected ? 1 : 0;
  EXPECT_EQ(selected, 1u);
  // Deleting index 0 of three: the others move up and the tool goes back to Select.
  c.press_on(c.all(Role::Button, "one")[0], 1);
  // The menu must be open by now, with its single entry for the row pressed.
  const auto del = c.all(Role::MenuItem, "Delete stamp");
  ASSERT_EQ(del.size(), 1u);
  c.press_on(del[0], 0);
  ASSERT_EQ(custom_stamps_of(*c.app).custom().size(), 2u);
  EXPECT_EQ(custom_stamps_of(*c.app).custom()[0].name, "two");
  // The armed tool was index 2. After the deletion two stamps remain, indices 0 and 1, so keeping
  // the tool would leave it pointing past the end.
  EXPECT_EQ(c.tool(), "select");
  EXPECT_TRUE(c.all(Role::MenuItem, "Delete stamp").empty());
}

TEST(CustomStamps, MakingAStampFromAPickedFile) {
  folium_testing::TempDir dir;
  StampPaletteApp a;
  // Ten bytes that are no real picture. They are stored as read, which the size of 10 further down
  // confirms.
  folium_testing::write_file(dir / "scan.jpeg", "JPEG bytes");
  // The answer holds two paths, and the second file is never written. The first alone is used.
  a.answers = {scripted_pickers::paths({(dir / "scan.jpeg").string(), (dir / "other.png").string()})};
  a.click(*a.one(Role::Button, "Create custom stamp\xE2\x80\xA6"));
  ASSERT_EQ(a.asked.size(), 1u);
  EXPECT_EQ(a.asked[0].second.title, "Select a file for the stamp");
  ASSERT_EQ(a.asked[0].second.filters.size(), 1u);
  EXPECT_EQ(a.asked[0].second.filters[0].first, "PDF or image");
  EXPECT_EQ(a.asked[0].second.filters[0].second.size(), 11u);
  ASSERT_TRUE(a.app->dialog);
  EXPECT_EQ(a.app->dialog->kind, folium_ui::DialogId{"CreateStamp"});
  // With no custom stamps yet, the category proposed is "My stamps". The name is the file name
  // without its last extension: "scan.jpeg" gives "scan", and "contract.final.pdf" below keeps
  // "contract.final".
  EXPECT_EQ(custom_stamps_of(*a.app).draft().category, "My stamps");
  EXPECT_EQ(custom_stamps_of(*a.app).draft().name, "scan");
  EXPECT_TRUE(a.one(Role::Label, "From scan.jpeg"));
  auto ok = a.one(Role::Button, "OK");
  ASSERT_TRUE(ok);
  EXPECT_FALSE(ok->flags.disabled);
  // A blank name keeps OK disabled; padded texts are stored trimmed.
  custom_stamps_of(*a.app).draft().name = "   ";
  // The draft was changed directly, not through the text field, so a frame has to be drawn before
  // the button's state follows.
  a.frame();
  EXPECT_TRUE(a.one(Role::Button, "OK")->flags.disabled);
  custom_stamps_of(*a.app).draft().name = " scan ";
  custom_stamps_of(*a.app).draft().category = "  Legal ";
  a.frame();
  a.click(*a.one(Role::Button, "OK"));
  // Accepting the dialog closes it, stores the stamp and arms it, so the user can place it without
  // going back to the palette.
  EXPECT_FALSE(a.app->dialog);
  ASSERT_EQ(custom_stamps_of(*a.app).custom().size(), 1u);
  EXPECT_EQ(custom_stamps_of(*a.app).custom()[0].category, "Legal");
  EXPECT_EQ(custom_stamps_of(*a.app).custom()[0].name, "scan");
  EXPECT_EQ(custom_stamps_of(*a.app).custom()[0].file, "scan.jpeg");
  EXPECT_EQ(custom_stamps_of(*a.app).custom()[0].page, 0u);
  EXPECT_EQ(custom_stamps_of(*a.app).custom()[0].size(), 10u);
  EXPECT_EQ(a.tool(), "custom-stamp-0");

  // The next proposal takes the last stamp's category; Cancel adds nothing.
  custom_stamps_of(*a.app).start_custom("contract.final.pdf", {1});
  EXPECT_EQ(custom_stamps_of(*a.app).draft().category, "Legal");
  EXPECT_EQ(custom_stamps_of(*a.app).draft().name, "contract.final");
  a.frame();
  a.click(*a.one(Role::Button, "Cancel"));
  // Cancelling leaves the stamp armed earlier as it was.
  EXPECT_EQ(custom_stamps_of(*a.app).custom().size(), 1u);
  EXPECT_EQ(a.tool(), "custom-stamp-0");

  // One click on the page places it once; the stamp is no longer armed.
  const auto& rect = a.app->tabs[0]->view.drawn.page_rects.at(0).second;
  // rect refers into the view's drawn pages; its centre is worked out before the first of these
  // frames runs.
  folium_ui::testing::click_over_frames(a.h, folium_ui::testing::centre(rect),
                                        [&] { a.frame(); });
  a.frame();
  EXPECT_EQ(a.tool(), "select");
}

TEST(CustomStamps, SizeLimits) {
  auto app = FoliumApp::create();
  // Exactly the limit still opens the dialog, so the comparison in start_custom must let equal
  // sizes through.
  custom_stamps_of(*app).start_custom("exact.png", std::vector<std::uint8_t>(stamps_ui::kMaxStampBytes));
  ASSERT_TRUE(app->dialog);
  // Both are cleared so that the refusal below can be seen: a dialog or a file name left from this
  // step would look as if the large file had been taken.
  app->dialog.reset();
  custom_stamps_of(*app).draft() = {};
  custom_stamps_of(*app).start_custom("big.pdf", std::vector<std::uint8_t>(stamps_ui::kMaxStampBytes + 1));
  EXPECT_FALSE(app->dialog);
  EXPECT_EQ(app->notice.text, "big.pdf is too large for a stamp (at most 4 MB)");
  // A refused file must leave the draft untouched, not just keep the dialog shut.
  EXPECT_TRUE(custom_stamps_of(*app).draft().file.empty());
  // Eight stamps of 4 MiB fill the room for all of them.
  for (int i = 0; i < 8; ++i) custom_stamps_of(*app).add_custom(made_stamp("c", "s", stamps_ui::kMaxStampBytes));
  // 8 * 4 MiB is the full 32 MiB, so even one byte is too much. The refusal comes before the
  // dialog, and the user doesn't fill in a form for nothing.
  custom_stamps_of(*app).start_custom("one.png", {1});
  EXPECT_FALSE(app->dialog);
  EXPECT_EQ(app->notice.text,
            "There is no room for another custom stamp (at most 32 MB in all); delete one first");

  // A file read from disk: one byte past the limit is refused without a dialog.
  folium_testing::TempDir dir;
  scripted_pickers::Asked asked;
  std::vector<folium_ui::pickers::DialogAnswer> answers;
  // A new app without stamps, so that the limit for all stamps together can't be what refuses the
  // file.
  auto picking = FoliumApp::create();
  scripted_pickers::install(file_dialogs_of(*picking).pickers, asked, answers);
  folium_testing::write_file(dir / "huge.pdf", std::string(stamps_ui::kMaxStampBytes + 1, 'x'));
  // The answers are used in order, one for each pick_file below. missing.pdf is never written.
  answers = {scripted_pickers::paths({(dir / "huge.pdf").string()}),
             scripted_pickers::paths({(dir / "missing.pdf").string()})};
  custom_stamps_of(*picking).pick_file();
  // No frames are drawn in this test, so the result has to be taken by hand before the notice can
  // appear.
  file_dialogs_of(*picking).take_file_dialog_results();
  EXPECT_EQ(picking->notice.text, "huge.pdf is too large for a stamp (at most 4 MB)");
  custom_stamps_of(*picking).pick_file();
  file_dialogs_of(*picking).take_file_dialog_results();
  ASSERT_TRUE(picking->notice.text);
  // What follows the colon is the reason for the failure, so just the start of the message is
  // compared.
  EXPECT_TRUE(picking->notice.text->starts_with("Couldn't read " + (dir / "missing.pdf").string() + ": "))
      << *picking->notice.text;
  EXPECT_FALSE(picking->dialog);
}

// ---- Files attached as comments ----

TEST(AttachFile, TheFirstPickedFileBecomesAnAttachmentComment) {
  folium_testing::TempDir dir;
  StampPaletteApp a;
  folium_testing::write_file(dir / "notes.txt", "hello, attachment");
  folium_testing::write_file(dir / "second.txt", "not this one");
  // Cancelled: nothing at all.
  folium_ui::comments::attach_file_comment(folium_ui::services_of(*a.app), folium_ui::comment_prefs_of(*a.app), folium_ui::comment_tools_of(*a.app), 0, {100, 700});
  // No answer has been scripted yet, which the picker reports as a cancelled dialog.
  file_dialogs_of(*a.app).take_file_dialog_results();
  EXPECT_FALSE(a.app->notice.text);
  a.answers = {scripted_pickers::paths({(dir / "notes.txt").string(), (dir / "second.txt").string()})};
  folium_ui::comments::attach_file_comment(folium_ui::services_of(*a.app), folium_ui::comment_prefs_of(*a.app), folium_ui::comment_tools_of(*a.app), 0, {100, 700});
  // The cancelled request is counted too, so the one looked at here has index 1.
  ASSERT_EQ(a.asked.size(), 2u);
  EXPECT_EQ(a.asked[1].first, folium_ui::pickers::AskKind::OpenFile);
  EXPECT_EQ(a.asked[1].second.title, "Attach a file");
  EXPECT_TRUE(a.asked[1].second.filters.empty());
  file_dialogs_of(*a.app).take_file_dialog_results();
  // The file is attached while the dialog results are taken, so the document is fetched after that
  // step.
  const folium_engine::Document* doc = a.app->session.get(a.app->tabs[0]->view.doc);
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->info.attachments.size(), 1u);
  EXPECT_EQ(doc->info.attachments[0].name, "notes.txt");
  // Reads the content back out of the document's bytes, which shows that the file itself was
  // written into it and not merely listed in info.
  const auto bytes = folium_render::inspect::attachment_data(doc->bytes, std::nullopt,
                                                             doc->info.attachments[0]);
  ASSERT_TRUE(bytes) << bytes.error().message();
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "hello, attachment");
  // The attachment must also stand on the page as one annotation, since it is made as a comment.
  std::size_t attached = 0;
  for (const auto& an : doc->info.annotations) attached += an.subtype == "FileAttachment" ? 1 : 0;
  EXPECT_EQ(attached, 1u);

  // A file over 256 MiB is refused before it is read; a missing one names its path.
  {
    // The inner block closes the new, empty file before it is resized by its path.
    std::ofstream big(dir / "big.bin");
  }
  // 256 shifted left by 20 is 256 MiB, and one byte more is the smallest size to be refused.
  // resize_file sets the length without the test having to build that much data.
  std::filesystem::resize_file(dir / "big.bin", (std::uintmax_t{256} << 20) + 1);
  a.answers = {scripted_pickers::paths({(dir / "big.bin").string()}),
               scripted_pickers::paths({(dir / "gone.txt").string()})};
  folium_ui::comments::attach_file_comment(folium_ui::services_of(*a.app), folium_ui::comment_prefs_of(*a.app), folium_ui::comment_tools_of(*a.app), 0, {100, 700});
  file_dialogs_of(*a.app).take_file_dialog_results();
  EXPECT_EQ(a.app->notice.text, "big.bin is too large to attach (at most 256 MB)");
  folium_ui::comments::attach_file_comment(folium_ui::services_of(*a.app), folium_ui::comment_prefs_of(*a.app), folium_ui::comment_tools_of(*a.app), 0, {100, 700});
  file_dialogs_of(*a.app).take_file_dialog_results();
  ASSERT_TRUE(a.app->notice.text);
  EXPECT_TRUE(a.app->notice.text->starts_with("Couldn't read " + (dir / "gone.txt").string() + ": "));
  // The document is asked for again instead of using the earlier pointer. One attachment means
  // that neither failed file changed it.
  EXPECT_EQ(a.app->session.get(a.app->tabs[0]->view.doc)->info.attachments.size(), 1u);
}

}  // namespace
