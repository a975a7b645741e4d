// The About dialog's credit pages: the order of the contributor records under every
// view, the number texts, and both pages drawn through the widget registry.

#include "folium/ui/dialogs/credits.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "ui_harness.hpp"

namespace folium_ui::credits {
namespace {

using testing::settle;

// In the order of their first commit, as the built table is.
const Contributor kTable[] = {
    {"zed", "2021-01-01T00:00:00Z", "2024-01-01T00:00:00Z", std::nullopt, "Ana", 3, 10, 500, 100, 2,
     0},
    {"@@Bob", "2022-01-01T00:00:00Z", "2023-01-01T00:00:00Z", "Bobby", std::nullopt, 3, 10, 50, 400,
     0, 1},
    {"bob", "", "", std::nullopt, std::nullopt, 1, 5, 0, 0, 1500, 0},
    {"\u00c9lise", "2023-06-01T00:00:00Z", "2023-06-02T00:00:00Z", std::nullopt, "Zoe", 7, 1, 1, 1,
     0, 0},
};

std::vector<std::string> logins(const View& v) {
  std::vector<std::string> out;
  for (const Contributor* c : sorted(v, kTable)) out.emplace_back(c->login);
  return out;
}

TEST(Credits, SortedUnderEveryView) {
  struct Case {
    View view;
    std::vector<std::string> want;
  } cases[] = {
      // First commit ascending: an empty time comes last...
      {{}, {"zed", "@@Bob", "\u00c9lise", "bob"}},
      // ...and descending reverses the whole comparison, so it comes first.
      {{false, Layout::GrabBag, Show::Username, 8}, {"bob", "\u00c9lise", "@@Bob", "zed"}},
      // Names without their leading "@", lower-cased by full Unicode rules; equal names
      // by login, byte by byte ("@@Bob" < "bob").
      {{true, Layout::GrabBag, Show::Username, 0}, {"@@Bob", "bob", "zed", "\u00c9lise"}},
      // Real name shown: a record without one sorts by its login.
      {{true, Layout::GrabBag, Show::RealName, 0}, {"zed", "@@Bob", "bob", "\u00c9lise"}},
      // Equal PRs keep name order, then login, also descending.
      {{false, Layout::GrabBag, Show::Username, 1}, {"\u00c9lise", "@@Bob", "zed", "bob"}},
      // The delta is signed: 50 − 400 is below 0 − 0.
      {{true, Layout::GrabBag, Show::Username, 5}, {"@@Bob", "bob", "\u00c9lise", "zed"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(logins(c.view), c.want) << int(c.view.key) << " " << c.view.ascending;
}

TEST(Credits, ChoosingAndClickingKeys) {
  View v;
  choose_key(v, 1);  // "Merged PRs" sorts descending
  EXPECT_EQ(v.key, 1);
  EXPECT_FALSE(v.ascending);
  click_header(v, 1);  // its own header flips
  EXPECT_TRUE(v.ascending);
  choose_key(v, 1);  // chosen again from the list: descending again
  EXPECT_FALSE(v.ascending);
  click_header(v, 9);  // another header: that key's own direction
  EXPECT_EQ(v.key, 9);
  EXPECT_TRUE(v.ascending);
}

TEST(Credits, NumberAndTimeTexts) {
  const std::pair<std::uint64_t, std::string> groups[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {1234567, "1,234,567"},
      {std::numeric_limits<std::uint64_t>::max(), "18,446,744,073,709,551,615"}};
  for (const auto& [n, want] : groups) EXPECT_EQ(group(n), want);
  EXPECT_EQ(signed_group(0), "+0");
  EXPECT_EQ(signed_group(-1500), "\u22121,500");
  EXPECT_EQ(signed_group(-static_cast<__int128>(std::numeric_limits<std::uint64_t>::max())),
            "\u221218,446,744,073,709,551,615");
  EXPECT_EQ(date_part(""), "\u2014");
  EXPECT_EQ(date_part("2024-05-01"), "2024-05-01");
  EXPECT_EQ(date_part("2024-05-01T10:00:00Z"), "2024-05-01");
  // The eleventh byte continues a character: the text stays whole.
  EXPECT_EQ(date_part("2024-05-0\u00e9x"), "2024-05-0\u00e9x");
  EXPECT_EQ(kTable[2].summary(),
            "@bob: 1 PRs, 5 commits, +0 / \u22120 lines (\u0394 +0), +1500 / \u22120 binary "
            "assets, \u2014 \u2013 \u2014");
  EXPECT_EQ(kTable[1].summary().substr(0, 6), "@@@Bob");
  // The share is against the larger of the commit total and the best model.
  const ModelCredit models[] = {{"A", "m", "1", 30, 0, 0}, {"B", "n", "", 5, 0, 0}};
  EXPECT_EQ(share(models[0], 20, models), "100%");
  EXPECT_EQ(share(models[1], 20, models), "17%");
  EXPECT_EQ(share(models[1], 0, std::span<const ModelCredit>{}), "0%");
}

struct Page {
  mutable loom_ui::gui::Harness h{{900, 700}};
  double now = 1;
  std::vector<std::string> opened;
  std::span<const Contributor> table = kTable;
  void draw() {
    settle(h, now, [this](loom_ui::gui::Ui& ui) {
      contributors_ui(ui, 10, table, 26, [this](const std::string& a) { opened.push_back(a); });
    });
    now += 0.1;
  }
  std::vector<std::string> labels(Role role) const {
    std::vector<std::string> out;
    for (const auto& n : h.ctx().registry().last_frame())
      if (n.role == role) out.push_back(n.label);
    return out;
  }
  bool shows(std::string_view text) const {
    for (const auto& n : h.ctx().registry().last_frame())
      if (n.label == text) return true;
    return false;
  }
  void press(Role role, std::string_view label) {
    folium_ui::testing::click_widget(h, role, label, [&] { draw(); });
  }
};

TEST(Credits, ContributorsPageLinksSortsAndSwitchesLayout) {
  Page p;
  p.draw();
  EXPECT_TRUE(p.shows("4 contributors \u00b7 26 commits"));
  EXPECT_EQ(p.labels(Role::Link),
            (std::vector<std::string>{"@zed", "@@@Bob", "@\u00c9lise", "@bob"}));
  p.press(Role::Link, "@bob");
  EXPECT_EQ(p.opened, std::vector<std::string>{profile_address("bob")});
  EXPECT_EQ(profile_address("bob").substr(profile_address("").size()), "bob");
  p.press(Role::Button, "Display name");
  EXPECT_EQ(p.labels(Role::Link),
            (std::vector<std::string>{"@zed", "Bobby", "@\u00c9lise", "@bob"}));
  // The sort list: "Commits" sorts descending.
  p.press(Role::Button, "First commit");
  p.press(Role::MenuItem, "Commits");
  EXPECT_EQ(p.labels(Role::Link).front(), "Bobby");
  // The table: ten headers, the current key marked; its header flips the direction.
  p.press(Role::Button, "Table");
  p.draw();
  EXPECT_TRUE(p.shows("Commits \u25bc"));
  EXPECT_TRUE(p.shows("Name"));
  EXPECT_TRUE(p.shows("\u2212Bin"));
  p.press(Role::Button, "Commits \u25bc");
  EXPECT_TRUE(p.shows("Commits \u25b2"));
  EXPECT_EQ(p.labels(Role::Link).front(), "@\u00c9lise");
  EXPECT_TRUE(p.shows("\u2212350"));  // Bobby's delta
  // The view lives on in the toolkit's memory from frame to frame.
  p.draw();
  EXPECT_TRUE(p.shows("Commits \u25b2"));
}

TEST(Credits, TheViewOutlivesTheTabButNotTheProgram) {
  Page p;
  p.draw();
  p.press(Role::Button, "Display name");
  p.press(Role::Button, "Table");
  p.draw();
  ASSERT_TRUE(p.shows("First \u25b2"));
  // The dialog closed for a while (frames without the page) and opened again.
  for (int i = 0; i < 3; ++i) settle(p.h, p.now += 0.1, [](loom_ui::gui::Ui&) {});
  p.draw();
  EXPECT_TRUE(p.shows("First \u25b2"));
  EXPECT_EQ(p.labels(Role::Link).at(1), "Bobby");
  // A new start: the grab bag, usernames, ascending by first commit.
  Page fresh;
  fresh.draw();
  EXPECT_FALSE(fresh.shows("First \u25b2"));
  EXPECT_EQ(fresh.labels(Role::Link),
            (std::vector<std::string>{"@zed", "@@@Bob", "@\u00c9lise", "@bob"}));
}

TEST(Credits, EmptyTablesStillDraw) {
  Page p;
  p.table = {};
  p.draw();
  EXPECT_TRUE(p.shows("0 contributors \u00b7 26 commits"));
  EXPECT_TRUE(p.shows("No contributor data was built into this copy."));
  loom_ui::gui::Harness h{{900, 700}};
  const ModelCredit models[] = {{"Acme", "Writer", "2", 13, 1200, 30}};
  settle(h, 1, [&](loom_ui::gui::Ui& ui) { models_ui(ui, 10, models, 26); });
  std::vector<std::string> texts;
  for (const auto& n : h.ctx().registry().last_frame()) texts.push_back(n.label);
  for (const char* want :
       {"Company", "% of all commits", "Acme", "Writer", "50%", "+1,200 / \u221230"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), want), texts.end()) << want;
}

}  // namespace
}  // namespace folium_ui::credits
