// Link annotations: listing, the link edits and their refusals, and the address finder.

#include <gtest/gtest.h>

#include "tests/fixtures.hpp"
#include "folium/annot/links.hpp"

namespace folium_annot::test::link_tests {
namespace {

using namespace folium_annot::links;

// Two pages (3 and 4); page 3 holds the given annotation bodies as objects 5, 6, ...
Document linked(const std::vector<std::string>& annotations) {
  // Gives "5 0 R 6 0 R " for two bodies; with none, /Annots is an empty array.
  std::string refs;
  for (std::size_t i = 0; i < annotations.size(); ++i) refs += std::to_string(5 + i) + " 0 R ";
  std::vector<std::string> objects{
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Annots [" + refs + "] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] >>"};
  // The bodies must follow the four fixed objects directly, since the references above count from
  // 5.
  objects.insert(objects.end(), annotations.begin(), annotations.end());
  return open_objects(objects);
}

// Seven annotations give five items: the square is not a link, and the link whose /Rect has three
// numbers is left out.
TEST(Links, ListReadsActionsAndStyles) {
  const Document doc = linked({
      "<< /Subtype /Link /Rect [10 10 8 30] /Dest (name) >>",
      "<< /Subtype /Link /Rect [0 0 5 5] /Dest [4 0 R /Fit] /A << /S /URI /URI (x) >> >>",
      "<< /Subtype /Link /Rect [0 0 5 5] /A << /S /GoTo /D [2 /Fit] >> /Border [0 0 0] /H /I >>",
      "<< /Subtype /Link /Rect [0 0 5 5] /A << /S /URI /URI (https://e.org) >> /H /X "
      "/BS << /W 3 /S /D >> /C [1 0 0] >>",
      "<< /Subtype /Square /Rect [0 0 5 5] >>",
      "<< /Subtype /Link /Rect [0 0 5] >>",
      "<< /Subtype /Link /Rect [0 0 5 5] /A << /S /Launch >> /H /P >>",
  });
  const auto items = list(doc);
  ASSERT_EQ(items.size(), 5u);
  // The corners come back in order, lower left first: [10 10 8 30] is read as 8, 10, 10, 30.
  EXPECT_EQ(items[0].rect, (std::array<double, 4>{8, 10, 10, 30}));
  EXPECT_EQ(items[0].action, LinkAction(LinkAction::Other{"named destination"}));
  // With neither /Border nor /BS the link counts as visible, and without /C it is blue.
  EXPECT_EQ(items[0].style.visible, true);
  EXPECT_EQ(items[0].style.color, (Color{0, 0, 1}));
  EXPECT_EQ(items[0].object, (ObjRef{5, 0}));
  // Where a link has both /Dest and /A, /Dest wins. It names object 4, the second page, so the
  // index is 1.
  EXPECT_EQ(items[1].action, LinkAction(LinkAction::Page{1}));
  // A destination that gives its page as a number is taken as a 0-based index and is not compared
  // with the page count, which is 2 here.
  EXPECT_EQ(items[2].action, LinkAction(LinkAction::Page{2}));
  // A border width of 0 makes the link invisible, and the style then reports a width of 1 instead
  // of 0.
  EXPECT_FALSE(items[2].style.visible);
  EXPECT_EQ(items[2].style.width, 1);
  EXPECT_EQ(items[2].style.highlight, 1);
  EXPECT_EQ(items[3].action, LinkAction(LinkAction::Uri{"https://e.org"}));
  EXPECT_TRUE(items[3].style.dashed);
  EXPECT_EQ(items[3].style.width, 3);
  // /X is no known highlight and reads as 1, the same as /I above.
  EXPECT_EQ(items[3].style.highlight, 1);
  // The index is the place in the page's /Annots with the skipped entries counted, so it can be
  // handed straight to set() and remove().
  EXPECT_EQ(items[4].annot_index, 6u);
  EXPECT_EQ(items[4].action, LinkAction(LinkAction::Other{"Launch"}));
  EXPECT_EQ(items[4].style.highlight, 3);
}

TEST(Links, EditsRefuseWhatTheyCantDo) {
  Document doc = linked({"<< /Subtype /Square /Rect [0 0 5 5] >>"});
  std::vector<Object> entries = annots(doc, {3, 0});
  // This link is put in the array as a dictionary of its own, not as a reference, which is the
  // case set() refuses below.
  entries.emplace_back(Dict(parse("<< /Subtype /Link /Rect [0 0 5 5] >>")));
  ASSERT_TRUE(set_annots(doc, {3, 0}, entries));
  const LinkStyle style;
  const LinkAction web = LinkAction::Uri{"https://example.org"};
  // The add() calls run while this table is built, all on the same document, and each must fail.
  // Pages count from 0 in the calls and from 1 in the messages, so index 2 is "page 3", both as a
  // target and as the page to add to.
  const std::vector<std::pair<std::expected<std::size_t, AnnotError>, std::string>> adds = {
      {add(doc, 0, {NAN, 0, 10, 10}, web, style), "the link area must have finite coordinates"},
      {add(doc, 0, {0, 0, 1.5, 10}, web, style), "the link area is too small or too large"},
      {add(doc, 0, {0, 0, 10, 10}, LinkAction::Uri{"  \t"}, style), "type the web address first"},
      {add(doc, 0, {0, 0, 10, 10}, LinkAction::Other{"x"}, style), "choose a page or a web address"},
      {add(doc, 0, {0, 0, 10, 10}, LinkAction::Page{2}, style), "page 3 does not exist"},
      {add(doc, 2, {0, 0, 10, 10}, web, style), "page 3 does not exist"},
  };
  for (const auto& [result, message] : adds) {
    ASSERT_FALSE(result) << message;
    EXPECT_EQ(result.error().message(), message);
  }
  // Still the square and the inline link: a refused add() leaves the page's array alone.
  EXPECT_EQ(annots(doc, {3, 0}).size(), 2u);
  EXPECT_EQ(set(doc, 0, 1, {}, {}, style).error().message(), "an inline link can't be edited");
  EXPECT_EQ(remove(doc, 0, 0).error().message(), "that annotation isn't a link");
  EXPECT_EQ(remove(doc, 0, 7).error().message(), "there is no comment 8 on page 1");
}

TEST(Links, AddSetDeleteAndRemoveAll) {
  Document doc = linked({"<< /Subtype /Square /Rect [0 0 5 5] >>"});
  LinkStyle style;
  style.visible = true;
  // Width and colour are given out of range on purpose and are clamped: 40 becomes 12, and {2, -1,
  // 0.5} becomes {1, 0, 0.5}.
  style.width = 40;
  style.dashed = true;
  style.color = {2, -1, 0.5};
  const auto at = add(doc, 0, {10, 10, 8, 30}, LinkAction::Page{1}, style);
  ASSERT_TRUE(at);
  EXPECT_EQ(*at, 1u);
  auto items = list(doc);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].rect, (std::array<double, 4>{8, 10, 10, 30}));
  EXPECT_EQ(items[0].action, LinkAction(LinkAction::Page{1}));
  EXPECT_EQ(items[0].style.width, 12);
  EXPECT_EQ(items[0].style.color, (Color{1, 0, 0.5}));

  // The empty area and style keep their old values, and the blanks around the address are trimmed.
  ASSERT_TRUE(set(doc, 0, 1, {}, LinkAction::Uri{" https://a.org "}, {}));
  items = list(doc);
  EXPECT_EQ(items[0].action, LinkAction(LinkAction::Uri{"https://a.org"}));
  EXPECT_EQ(items[0].style.width, 12);  // the style stays
  const Dict d = annot_dict(doc, *items[0].object);
  // The old /Dest has to go when the action becomes an address, because list() prefers /Dest and
  // would still report the page.
  EXPECT_FALSE(d.contains("Dest"));
  EXPECT_FALSE(d.contains("M"));
  EXPECT_FALSE(d.contains("NM"));

  // One link is made for each rectangle, not for each address: two on page 0 and one on page 1
  // give 3, and the link from before makes 4.
  const std::vector<UrlLink> many = {{0, {{0, 0, 10, 10}, {20, 0, 30, 10}}, "https://b.org"},
                                     {1, {{0, 0, 10, 10}}, "https://c.org"}};
  EXPECT_EQ(*add_many(doc, many, {}), 3u);
  EXPECT_EQ(list(doc).size(), 4u);
  // Only page index 1 is cleared. Then remove() takes the first link of page 0, so two are left
  // for the call without a page; finding nothing after that gives 0, not an error.
  EXPECT_EQ(*remove_all(doc, std::vector<std::size_t>{1}), 1u);
  ASSERT_TRUE(remove(doc, 0, 1));
  EXPECT_EQ(*remove_all(doc, std::nullopt), 2u);
  EXPECT_EQ(*remove_all(doc, std::nullopt), 0u);
  EXPECT_EQ(annots(doc, {3, 0}).size(), 1u);  // the square stays
}

TEST(Links, FindUrlsRows) {
  struct Row {
    // Text is held as whole code points, so an accented letter counts as one position in the
    // matches.
    std::u32string text;
    std::vector<UrlMatch> matches;
  };
  // A match is start, end (exclusive) and address. In the first row "www" starts at 4 and 15
  // characters make the end 19, without the full stop. A letter or digit right before the scheme
  // rules a match out, as do a host without a dot, a one-letter last part and misplaced dots in a
  // mail address.
  const std::vector<Row> rows = {
      {U"see www.example.org.", {{4, 19, "http://www.example.org"}}},
      {U"(https://a.b/c), x", {{1, 14, "https://a.b/c"}}},
      {U"xhttp://a.org", {}},
      {U"http://localhost", {}},
      {U"WWW.A.BR!", {{0, 8, "http://WWW.A.BR"}}},
      {U"ação https://é.br/ü ok", {{5, 19, "https://é.br/ü"}}},
      {U"mail ana.b@x.com.br.", {{5, 19, "mailto:ana.b@x.com.br"}}},
      {U"ana@x.com_", {}},
      {U"ana@localhost", {}},
      {U"ana@x.c", {}},
      {U".ana@x.com", {}},
      {U"(ana@x.com)", {{1, 10, "mailto:ana@x.com"}}},
      {U"a..b@x.com", {}},
      {U"1https://a.org", {}},
  };
  for (const Row& row : rows) EXPECT_EQ(find_urls(row.text), row.matches);
}

}  // namespace
}  // namespace folium_annot::test::link_tests
