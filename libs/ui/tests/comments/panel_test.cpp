// The Comments tab: kind names, keys and initials, the search test, the listing's filters,
// orders and groups (built fresh and kept between frames alike), the header's filter rows,
// and the tab drawn headless with its boxes, cards, card menu and header menus.

#include <gtest/gtest.h>
#include <algorithm>

#include "canvas/app_fixture.hpp"
#include "folium/engine/document.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/comments/panel.hpp"
#include "folium/ui/app/tab.hpp"
#include "i18n_test_support.hpp"
#include "ui_harness.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/comments/prefs.hpp"
#include "screen_names.hpp"

namespace comments_panel_test {

namespace cp = folium_ui::comments_panel;
using namespace screen_test_names;
using folium_render::inspect::Annotation;
using folium_render::inspect::DocInfo;
using namespace folium_ui;
using Sort = cp::Sort;

// The least a record needs. The name is built from page and index, for example "c0-3", and is what
// replies use to find their parent, so two comments of one test should not share both numbers.
Annotation comment(std::size_t page, std::size_t index, std::string subtype = "Text") {
  Annotation a;
  a.subtype = std::move(subtype);
  a.page = page;
  a.index = index;
  a.name = "c" + std::to_string(page) + "-" + std::to_string(index);
  a.rect = {10, 10, 30, 30};
  return a;
}
// No author and an empty author are different inputs here; the author order test uses both.
Annotation authored(std::size_t index, std::optional<std::string> author) {
  Annotation a = comment(0, index);
  a.author = std::move(author);
  return a;
}
// Links by the parent's name and takes over its page. With a state the reply sets a status or a
// checkmark; without one it is a text reply of the thread.
Annotation reply_to(const Annotation& parent, std::size_t index,
                    std::optional<std::string> state = std::nullopt) {
  Annotation r = comment(parent.page, index);
  r.in_reply_to = parent.name;
  r.state = std::move(state);
  return r;
}
// `record` is a position in the vector given to build_listing, not the comment's own index: in the
// page count test the comment on page 1 has index 0 but is record 4.
std::vector<std::size_t> records_of(const cp::Listing& l) {
  std::vector<std::size_t> out;
  for (const auto& r : l.rows) out.push_back(r.record);
  return out;
}
// True where a row begins a new group and so gets a header above it.
std::vector<bool> groups_of(const cp::Listing& l) {
  std::vector<bool> out;
  for (const auto& r : l.rows) out.push_back(r.starts_group);
  return out;
}
cp::Query sorted(Sort s) {
  cp::Query q;
  q.sort = s;
  return q;
}

// ---- Kinds, keys, badge and initials ----

TEST(CommentKinds, IntentDecidesFirstThenTheSubtypeName) {
  struct Case {
    std::string subtype;
    std::optional<std::string> intent;
    std::string_view want;
  };
  // A known intent beats the subtype, so a Square with a callout intent is a Callout. An unknown
  // intent, such as InkWhatever, falls back to the subtype's label, and a subtype without a label
  // of its own shows its raw name.
  const Case cases[] = {
      {"FreeText", "FreeTextTypeWriter", "Typewriter"},
      {"Polygon", "PolygonCloud", "Cloud"},
      {"Square", "FreeTextCallout", "Callout"},
      {"PolyLine", std::nullopt, "Polyline"},
      {"Polygon", std::nullopt, "Polygon"},
      {"Ink", "InkWhatever", "Drawing"},
      {"Text", std::nullopt, "Note"},
      {"Watermark", std::nullopt, "Watermark"},
  };
  for (const auto& c : cases) {
    Annotation a = comment(0, 0, c.subtype);
    a.intent = c.intent;
    EXPECT_EQ(cp::kind_label(a), c.want) << c.subtype;
  }
  EXPECT_EQ(cp::subtype_label("Caret"), "Insert text");
  EXPECT_EQ(cp::kind_icon("Ink"), "pencil");
  EXPECT_EQ(cp::kind_icon("Text"), "message-square-text");
  // An unknown subtype gets the same icon as a note.
  EXPECT_EQ(cp::kind_icon("Unknown"), "message-square-text");
}

TEST(CommentKinds, ColourKeysTruncateAndPaletteNamesAreClose) {
  // Channels are scaled by 255 and cut, not rounded: 0.82 gives 209.1, so D1, and both 0.5 (127.5)
  // and 0.501 (127.8) give 7F. Two colours that differ this little share one filter row and one
  // group.
  EXPECT_EQ(cp::colour_key(cp::Colour3{1, 0.82f, 0}), "FFD100");
  EXPECT_EQ(cp::colour_key(cp::Colour3{0.5f, 0.5f, 0.5f}), "7F7F7F");
  EXPECT_EQ(cp::colour_key(cp::Colour3{0.501f, 0.501f, 0.501f}), "7F7F7F");
  EXPECT_EQ(cp::colour_key(cp::Colour3{0.2f, 0.4f, 0.6f}), "336699");
  // Channels out of range are clamped first: -1 becomes 00 and 2 becomes FF.
  EXPECT_EQ(cp::colour_key(cp::Colour3{-1, 2, 0}), "00FF00");
  // The empty key stands for "no colour" in the filters and in the colour order.
  EXPECT_EQ(cp::colour_key(std::nullopt), "");
  // The name tolerates a small distance: green 0.94 and 0.955 are both Yellow. A colour near no
  // palette entry has no name.
  EXPECT_EQ(cp::palette_name({1, 0.94f, 0}), "Yellow");
  EXPECT_EQ(cp::palette_name({1, 0.955f, 0}), "Yellow");
  EXPECT_FALSE(cp::palette_name({0.2f, 0.4f, 0.6f}));
  EXPECT_EQ(cp::opaque({1, 0.82f, 0}), (folium_ui::theme::Color{255, 209, 0, 255}));
}

TEST(CommentKinds, BadgeDarkensOnlyBrightTintsInTheLightTheme) {
  using C = folium_ui::theme::Color;
  // A bright tint drops to about 55 per cent for the light theme: 255 becomes 140 and 209 becomes
  // 114. The dark theme keeps it, and the blue below is dark enough to stay as it is in both.
  EXPECT_EQ(cp::badge_tint(C{255, 209, 0, 255}, false), (C{140, 114, 0, 255}));
  EXPECT_EQ(cp::badge_tint(C{255, 209, 0, 255}, true), (C{255, 209, 0, 255}));
  EXPECT_EQ(cp::badge_tint(C{27, 99, 224, 255}, false), (C{27, 99, 224, 255}));
}

TEST(CommentKinds, InitialsOfReplyAuthors) {
  // The first letters of the first two words, so "maria da silva" gives MD and not MS; leading and
  // doubled spaces make no empty words. Upper-casing works on whole characters, and a sharp s
  // becomes the two letters SS. The literals are split after \x9F because a following "e" would be
  // read as another hex digit.
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {"ada lovelace", "AL"},     {" maria  da silva ", "MD"}, {"\xC3\xA9lodie", "\xC3\x89"},
      {"   ", "?"},              {std::nullopt, "?"},         {"stra\xC3\x9F" "e", "S"},
      {"\xC3\x9F" "x", "SS"}};
  for (const auto& [author, want] : cases) EXPECT_EQ(cp::initials(author), want);
}

TEST(CommentKinds, StatusChips) {
  const auto completed = cp::status_chip(std::string("Completed"));
  ASSERT_TRUE(completed);
  EXPECT_EQ(completed->icon, "check");
  EXPECT_EQ(completed->colour, (folium_ui::theme::Color{45, 157, 91, 255}));
  EXPECT_EQ(cp::status_chip(std::string("Rejected"))->colour,
            (folium_ui::theme::Color{211, 47, 47, 255}));
  EXPECT_EQ(cp::status_chip(std::string("Cancelled"))->icon, "circle-x");
  // "None" and unknown states give no chip, just like a missing state.
  EXPECT_FALSE(cp::status_chip(std::string("None")));
  EXPECT_FALSE(cp::status_chip(std::string("Whatever")));
  EXPECT_FALSE(cp::status_chip(std::nullopt));
}

// ---- Search and listing ----

TEST(CommentList, SearchFoldsCaseAndFindsKindsInEnglishInAnyLanguage) {
  // With Portuguese as the interface language the English kind names must still be found, so
  // "drawing" matches an Ink comment.
  i18n_test::LanguageScope pt("pt-BR");
  Annotation ink = comment(0, 0, "Ink");
  EXPECT_TRUE(cp::matches(ink, "drawing"));
  EXPECT_TRUE(cp::matches(ink, "DRAW"));
  Annotation note = authored(1, "\xC3\x89mile");
  note.contents = "Straße";
  EXPECT_TRUE(cp::matches(note, "\xC3\xA9mile"));
  // Neither the author nor the text contains "note"; the match comes from the kind's label.
  EXPECT_TRUE(cp::matches(note, "note"));
  EXPECT_FALSE(cp::matches(note, "zzz"));
}

TEST(CommentList, QueryKeepsItsSpacesAndBlankListsAll) {
  folium_ui::comments::CommentView v;
  // Leading spaces are part of the search, but a text of spaces alone counts as no search at all.
  v.search = "  note";
  EXPECT_EQ(cp::Query::of(v).query, "  note");
  v.search = "   ";
  EXPECT_FALSE(cp::Query::of(v).query);
  Annotation plain = comment(0, 0);
  plain.contents = "a note";
  Annotation spaced = comment(0, 1);
  spaced.contents = "x  note";
  const std::vector<Annotation> records{plain, spaced};
  cp::Query q;
  // Two spaces before the word: "a note" has one and fails, "x  note" has two and matches. Both
  // comments are of kind Note, and the label does not match either, since it has no spaces before
  // it.
  q.query = "  note";
  EXPECT_EQ(records_of(cp::build_listing(records, 1, q)), (std::vector<std::size_t>{1}));
  EXPECT_EQ(records_of(cp::build_listing(records, 1, cp::Query::of(v))),
            (std::vector<std::size_t>{0, 1}));
}

TEST(CommentList, OnlyOrphanRepliesListNothingYetAreRecords) {
  Annotation ghost = comment(0, 0);
  // No record has this name, so the reply belongs to no thread and gets no row. no_records stays
  // false, which lets the tab say that nothing matches instead of that there are no comments yet.
  ghost.in_reply_to = "gone";
  const auto l = cp::build_listing({ghost}, 1, {});
  EXPECT_FALSE(l.no_records);
  EXPECT_TRUE(l.rows.empty());
}

TEST(CommentList, RepliesFormTheThreadAndAReplyMatchCounts) {
  Annotation parent = comment(0, 0);
  // State replies form two separate series, and in each the last record wins. Accepted then
  // Rejected leaves the status Rejected; Marked, Unmarked, Marked leaves the checkmark on. Replies
  // 2 to 6 carry a state, so the thread's text replies are just record 1.
  const std::vector<Annotation> records{
      parent,
      [&] {
        auto r = reply_to(parent, 1);
        r.contents = "needle";
        return r;
      }(),
      reply_to(parent, 2, "Accepted"),
      reply_to(parent, 3, "Marked"),
      reply_to(parent, 4, "Rejected"),
      reply_to(parent, 5, "Unmarked"),
      reply_to(parent, 6, "Marked"),
  };
  cp::Query q;
  // The word stands only in reply 1, yet the row that is listed is the parent's.
  q.query = "needle";
  const auto l = cp::build_listing(records, 1, q);
  ASSERT_EQ(l.rows.size(), 1u);
  const cp::Thread& t = l.rows[0].thread;
  EXPECT_EQ(t.text_replies, (std::vector<std::size_t>{1}));
  EXPECT_EQ(t.status, "Rejected");
  EXPECT_TRUE(t.checked);
  // A state reply's text counts in the search too.
  q.query = "rejected";
  EXPECT_TRUE(cp::build_listing(records, 1, q).rows.empty());
  auto with_state_text = records;
  with_state_text[4].contents = "Rejected set by Ana";
  EXPECT_EQ(cp::build_listing(with_state_text, 1, q).rows.size(), 1u);
}

TEST(CommentList, FiltersHideByEachKey) {
  Annotation red = authored(0, "Ana");
  red.color = cp::Colour3{1, 0, 0};
  Annotation ink = comment(0, 1, "Ink");
  Annotation accepted = authored(2, "Bo");
  const std::vector<Annotation> records{red, ink, accepted, reply_to(accepted, 3, "Accepted")};
  struct Case {
    const char* what;
    std::function<void(cp::Query&)> set;
    std::vector<std::size_t> want;
  };
  // A filter names the keys to hide. The empty key hides comments without an author or colour,
  // whereas a missing status has the key "None". No comment here has a Marked reply, so hiding
  // "Unchecked" empties the list. Record 3 is a reply and is not expected in any case.
  const Case cases[] = {
      {"type", [](cp::Query& q) { q.hidden_types = {"Drawing"}; }, {0, 2}},
      {"no author", [](cp::Query& q) { q.hidden_authors = {""}; }, {0, 2}},
      {"author", [](cp::Query& q) { q.hidden_authors = {"Ana"}; }, {1, 2}},
      {"status", [](cp::Query& q) { q.hidden_statuses = {"Accepted"}; }, {0, 1}},
      {"no status", [](cp::Query& q) { q.hidden_statuses = {"None"}; }, {2}},
      {"colour", [](cp::Query& q) { q.hidden_colors = {"FF0000"}; }, {1, 2}},
      {"no colour", [](cp::Query& q) { q.hidden_colors = {""}; }, {0}},
      {"unchecked", [](cp::Query& q) { q.hidden_checks = {"Unchecked"}; }, {}},
  };
  for (const auto& c : cases) {
    cp::Query q;
    c.set(q);
    EXPECT_EQ(records_of(cp::build_listing(records, 1, q)), c.want) << c.what;
  }
}

TEST(CommentList, AuthorOrderLowerCasesAndGroupsByTheStoredText) {
  const std::vector<Annotation> records{authored(0, "Carol"), authored(1, "bob"),
                                        authored(2, std::nullopt), authored(3, "Alice"),
                                        authored(4, "alice"), authored(5, "Alice"),
                                        authored(6, "")};
  const auto l = cp::build_listing(records, 1, sorted(Sort::Author));
  // Compared in lower case, the three Alices tie and keep their record order 3, 4, 5, as do the
  // two comments without a name. Groups compare a row's stored text with the row before it, so the
  // same spelling can head two groups.
  EXPECT_EQ(records_of(l), (std::vector<std::size_t>{2, 6, 3, 4, 5, 1, 0}));
  // No author and the empty author sort together but head two groups; Alice, alice,
  // Alice head three.
  EXPECT_EQ(groups_of(l), (std::vector<bool>{true, true, true, true, true, true, true}));
}

TEST(CommentList, DateOrderNewestFirstUndatedLast) {
  Annotation old = comment(0, 0), none = comment(0, 1), recent = comment(0, 2);
  // Dates are written from the year down, so their text order is their time order.
  old.modified = "2023-12-31 23:59";
  recent.modified = "2024-05-01 09:00";
  const auto l = cp::build_listing({old, none, recent, comment(0, 3)}, 1, sorted(Sort::Date));
  // The two undated comments, 1 and 3, keep their record order at the end. The date order has no
  // groups, so no row starts one.
  EXPECT_EQ(records_of(l), (std::vector<std::size_t>{2, 0, 1, 3}));
  EXPECT_EQ(groups_of(l), (std::vector<bool>{false, false, false, false}));
}

TEST(CommentList, TypeAndColourOrders) {
  Annotation yellow = comment(0, 0);
  yellow.color = cp::Colour3{1, 0.82f, 0};
  Annotation plain = comment(0, 1, "Ink");
  Annotation other = comment(0, 2, "Square");
  other.color = cp::Colour3{1, 0.82f, 0};
  const std::vector<Annotation> records{yellow, plain, other};
  // The empty key sorts before "FFD100", so the comment without a colour comes first; 0 and 2
  // share a key and therefore one group.
  const auto by_colour = cp::build_listing(records, 1, sorted(Sort::Color));
  EXPECT_EQ(records_of(by_colour), (std::vector<std::size_t>{1, 0, 2}));
  EXPECT_EQ(groups_of(by_colour), (std::vector<bool>{true, true, false}));
  // The order follows the displayed labels. By raw subtype (Ink, Square, Text) it would be 1, 2,
  // 0.
  const auto by_type = cp::build_listing(records, 1, sorted(Sort::Type));
  EXPECT_EQ(records_of(by_type), (std::vector<std::size_t>{1, 0, 2}));  // Drawing, Note, Rectangle
}

TEST(CommentList, PageCountsCountEveryTopLevelComment) {
  Annotation a = comment(0, 0), b = comment(0, 1, "Ink"), c = comment(0, 2), d = comment(1, 0);
  cp::Query q;
  // The drawing is hidden from the rows but still counted: page 0 has three top-level comments
  // although two are listed. The reply is not counted.
  q.hidden_types = {"Drawing"};
  const auto l = cp::build_listing({a, b, c, reply_to(a, 3), d}, 2, q);
  EXPECT_EQ(l.page_counts, (std::vector<std::size_t>{3, 1}));
  EXPECT_EQ(records_of(l), (std::vector<std::size_t>{0, 2, 4}));
  // The default order groups by page: records 0 and 2 share page 0, and record 4 opens page 1.
  EXPECT_EQ(groups_of(l), (std::vector<bool>{true, false, true}));
}

TEST(CommentList, TheKeptListEqualsAFreshOneAfterEveryChange) {
  std::vector<Annotation> records;
  // The remainders mix pages, kinds, missing authors, colours, dates and replies in a fixed way,
  // so every query meets varied records and a failure can be repeated.
  for (std::size_t i = 0; i < 40; ++i) {
    Annotation a = authored(i, i % 3 ? std::optional<std::string>("A" + std::to_string(i % 5))
                                     : std::nullopt);
    // The page changes after the name was made, which does no harm: reply_to links by the name as
    // stored.
    a.page = i % 4;
    a.subtype = i % 2 ? "Ink" : "Text";
    if (i % 4 == 1) a.color = cp::Colour3{i / 40.0f, 0.5f, 0};
    if (i % 6 == 0) a.modified = "2024-0" + std::to_string(1 + i % 9);
    records.push_back(a);
    if (i % 7 == 0) records.push_back(reply_to(a, 100 + i, i % 2 ? "Accepted" : "Marked"));
  }
  // One cache serves all the queries in turn, so each must replace what the one before it left
  // behind. The fresh listing is the reference for every step.
  cp::ListCache cache;
  std::vector<cp::Query> queries(6);
  queries[1].sort = Sort::Author;
  queries[2].query = "a1";
  queries[3].hidden_types = {"Drawing"};
  queries[4].sort = Sort::Color;
  queries[4].hidden_statuses = {"Accepted"};
  queries[5].sort = Sort::Date;
  // Stands for the state of the records. It has to be raised with every change to them, as below,
  // because the cache is asked with it.
  std::uint64_t generation = 1;
  for (const auto& q : queries) {
    EXPECT_EQ(cache.listing(7, generation, records, 4, q), cp::build_listing(records, 4, q));
    const auto builds = cache.builds();
    (void)cache.listing(7, generation, records, 4, q);
    EXPECT_EQ(cache.builds(), builds);  // an unchanged frame rebuilds nothing
  }
  // Record 3 is the comment made at i = 2, since the reply to the first comment takes position 1.
  // Its author changes from A2 to Zed, which alters both the author order and the filter's author
  // list.
  records[3].author = "Zed";
  ++generation;
  EXPECT_EQ(cache.listing(7, generation, records, 4, queries[1]),
            cp::build_listing(records, 4, queries[1]));
  EXPECT_EQ(cache.filters(7, generation, records), cp::filter_lists(records));
}

TEST(CommentList, NotePositionNearTheShownTopRightCorner) {
  PageInfo page;
  page.visible_box = {0, 0, 612, 792};
  page.size = {612, 792};
  auto [x, y] = cp::note_position(page);
  // 612 - 568 = 44 points from the right edge and 792 - 768 = 24 from the top.
  EXPECT_NEAR(x, 568, 1e-3);
  EXPECT_NEAR(y, 768, 1e-3);
  // Turned by 90 degrees, the page shows its unrotated top-left corner at the top right. The same
  // distances then swap axes: x is 24 from the left edge and y is 792 - 748 = 44 from the top. The
  // visible box stays unrotated while the size is swapped.
  page.rotation = 90;
  page.size = {792, 612};
  std::tie(x, y) = cp::note_position(page);
  EXPECT_NEAR(x, 24, 1e-3);
  EXPECT_NEAR(y, 748, 1e-3);
}

TEST(CommentFilters, RowsComeFromTopLevelCommentsInByteOrder) {
  Annotation grey = authored(0, "Zoe");
  grey.color = cp::Colour3{0.5f, 0.5f, 0.5f};
  Annotation grey2 = authored(1, "adam");
  grey2.color = cp::Colour3{0.501f, 0.501f, 0.501f};
  Annotation e = authored(2, "\xC3\x89mile");
  Annotation none = authored(3, std::nullopt);
  // A reply with an author, colour and kind of its own, none of which may produce a filter row.
  Annotation reply = reply_to(grey, 4);
  reply.author = "Only a reply";
  reply.color = cp::Colour3{0, 0, 1};
  reply.subtype = "Ink";
  const auto f = cp::filter_lists({grey, grey2, e, none, reply});
  // Byte order puts capitals before small letters and accented letters after both: Zoe, adam,
  // Émile. The empty entry comes from the comment without an author.
  EXPECT_EQ(f.authors, (std::vector<std::string>{"", "Zoe", "adam", "\xC3\x89mile"}));
  EXPECT_EQ(f.types, (std::vector<std::string>{"Note"}));
  ASSERT_EQ(f.colours.size(), 2u);
  EXPECT_EQ(f.colours[0].first, "");
  // Both greys cut to 7F7F7F and share one row, which keeps the colour of the first comment that
  // had the key. The empty key comes from the two comments without a colour.
  EXPECT_EQ(f.colours[1].first, "7F7F7F");
  EXPECT_EQ(f.colours[1].second, grey.color);
}

// ---- The card menu ----

TEST(CommentCardMenu, EntriesFollowTheComment) {
  Annotation locked = comment(0, 0);
  locked.locked = true;
  auto entries = cp::card_menu_entries(locked, false);
  // Entries are addressed by position, here and in card_menu_choose, so inserting or moving one
  // shifts the numbers in both tests. Entry 6 is the one with an empty label, and entry 7 deletes,
  // which a locked comment does not allow.
  ASSERT_EQ(entries.size(), 8u);
  EXPECT_EQ(entries[0].label, "Edit");
  EXPECT_EQ(entries[2].label, "Mark with checkmark");
  EXPECT_TRUE(entries[5].enabled);  // a note has its tool
  EXPECT_TRUE(entries[6].label.empty());
  EXPECT_FALSE(entries[7].enabled);
  for (const char* subtype : {"Stamp", "Redact"})
    EXPECT_FALSE(cp::card_menu_entries(comment(0, 0, subtype), true)[5].enabled) << subtype;
  // The second argument says whether the comment is marked now; the label offers the opposite.
  EXPECT_EQ(cp::card_menu_entries(comment(0, 0), true)[2].label, "Remove checkmark");
  EXPECT_EQ(cp::status_order().back(), folium_annot::ReviewState::Rejected);
}

TEST(CommentCardMenu, ChoicesBuildTheirEditsAndRequests) {
  folium_ui::canvas::DocView view;
  folium_ui::comments::CommentView tools;
  // The selected id is that of the comment below, page 0 and index 2, so that deleting can be seen
  // to drop the selection.
  view.selected_comment = cp::CommentId{0, 2};
  Annotation a = comment(0, 2);
  std::optional<Edit> pending;
  std::optional<std::string> copied;
  // `true` means the comment is marked, so choosing the checkmark entry asks for it to be removed.
  // The calls share `pending`, and a later choice that makes an edit replaces the earlier one.
  cp::card_menu_choose(2, std::nullopt, a, true, "Ana", view, tools, pending, copied);
  ASSERT_TRUE(pending && pending->get_if<Edit::SetMarked>());
  EXPECT_FALSE(pending->get_if<Edit::SetMarked>()->marked);
  cp::card_menu_choose(1, folium_annot::ReviewState::Completed, a, true, "Ana", view, tools,
                       pending, copied);
  ASSERT_TRUE(pending->get_if<Edit::SetReviewState>());
  EXPECT_EQ(pending->get_if<Edit::SetReviewState>()->status, folium_annot::ReviewState::Completed);
  // A comment without text copies an empty string rather than nothing, and below its editor opens
  // empty.
  cp::card_menu_choose(3, std::nullopt, a, true, "Ana", view, tools, pending, copied);
  EXPECT_EQ(copied, "");
  cp::card_menu_choose(0, std::nullopt, a, true, "Ana", view, tools, pending, copied);
  ASSERT_TRUE(tools.comment_entry);
  EXPECT_EQ(tools.comment_entry->text, "");
  cp::card_menu_choose(4, std::nullopt, a, true, "Ana", view, tools, pending, copied);
  EXPECT_EQ(tools.props_request, (cp::CommentId{0, 2}));
  cp::card_menu_choose(7, std::nullopt, a, true, "Ana", view, tools, pending, copied);
  EXPECT_TRUE(pending->get_if<Edit::DeleteAnnotation>());
  // Deleting also clears the selection, which would otherwise name a comment that is gone.
  EXPECT_FALSE(view.selected_comment);
}

// ---- Drawn ----

struct Tab {
  folium_ui::Harness h{{380, 900}};
  double now = 0;
  DocInfo info;
  folium_ui::canvas::DocView view;
  folium_ui::comments::CommentView tools;
  folium_ui::comments::CommentPrefs prefs;
  bool can_annotate = true;
  bool hidden = false;
  std::uint64_t generation = 1;
  // What the list returned in the latest frame. Every frame() overwrites it, so read it before
  // drawing again.
  cp::ListOutcome last;
  std::optional<std::string> command;
  float top = 50;  // where the list starts, as its scrolling would move it

  // One page of 612 by 792 points, set in both the document info and the view. Its size decides
  // where typed notes land.
  Tab() {
    prefs.author = "Ana";
    PageInfo page;
    page.visible_box = {0, 0, 612, 792};
    page.label = "1";
    info.pages = {page};
    view.page_count = 1;
  }
  // Draws the header before the list, both from the same `tools`, so a search, filter or order
  // changed in the header is already in `tools` when the list is drawn.
  void frame() {
    folium_ui::testing::frame(h, now += 0.016, [&](folium_ui::Ui& ui) {
      float right = 370;
      command =
          cp::header_controls(ui, right, 20, info.annotations, generation, view, tools, hidden);
      folium_ui::Ui body = ui.child("body", {10, 50, 370, 900});
      float y = top;
      last = cp::show(body, y, folium_ui::theme::Tokens::get(ui.ctx()), info, generation, view,
                      tools, prefs, can_annotate);
    });
  }
  // Called after a test has changed the state directly and before it looks for widgets.
  void settle() {
    frame();
    frame();
  }
  // Without a label it returns every widget of the role, which the tests use for counting.
  std::vector<WidgetNode> all(Role role, std::optional<std::string_view> label = std::nullopt) {
    return folium_ui::testing::widgets_of(h, role, label);
  }
  bool has_label(std::string_view text) { return !all(Role::Label, text).empty(); }
  // The action is queued by widget id and carried out in the frame run here, so `last` and
  // `command` then hold its outcome.
  void act(const WidgetNode& n, folium_ui::ActionKind kind, std::string value = {}) {
    h.ctx().registry().queue({n.id, kind, std::move(value)});
    frame();
  }
  void type_into(std::string_view field, std::string text) {
    auto nodes = all(Role::TextField, field);
    // This ends the helper, not the test that called it; the test goes on with its next statement.
    ASSERT_EQ(nodes.size(), 1u) << field;
    act(nodes[0], folium_ui::ActionKind::Focus);
    // Looked up again, because the focus action has drawn a new frame since the first search.
    act(all(Role::TextField, field)[0], folium_ui::ActionKind::SetValue, std::move(text));
  }
  // Types `text` into the field and presses Enter in the next frame.
  void enter_into(std::string_view field, std::string text) {
    type_into(field, std::move(text));
    h.key(loom_ui::gui::Key::Enter);
    frame();
  }
};

TEST(CommentTab, EmptyDocumentShowsItsHintOnlyWhenItMayBeAnnotated) {
  Tab tab;
  tab.settle();
  EXPECT_TRUE(tab.has_label("No comments yet."));
  EXPECT_TRUE(tab.has_label("Pick a tool in the quick bar, or type above."));
  EXPECT_EQ(tab.all(Role::TextField, "Add a comment").size(), 1u);
  // Without the right to annotate, the box above the list goes away together with the hint that
  // points to it.
  tab.can_annotate = false;
  tab.settle();
  EXPECT_FALSE(tab.has_label("Pick a tool in the quick bar, or type above."));
  EXPECT_TRUE(tab.all(Role::TextField, "Add a comment").empty());
  // Orphan replies are records: nothing matches.
  Annotation ghost = comment(0, 0);
  ghost.in_reply_to = "gone";
  tab.info.annotations = {ghost};
  // The records were replaced, and the generation has to say so, since the list is kept between
  // frames.
  ++tab.generation;
  tab.settle();
  EXPECT_TRUE(tab.has_label("No comments match."));
}

TEST(CommentTab, TypedNoteIsTrimmedAndPlacedNearTheCorner) {
  Tab tab;
  tab.settle();
  tab.enter_into("Add a comment", " hello ");
  // enter_into ends with the frame that handled Enter, so `last` holds the edit it made.
  ASSERT_TRUE(tab.last.edit);
  const auto* add = tab.last.edit->get_if<Edit::AddAnnotation>();
  ASSERT_TRUE(add);
  EXPECT_EQ(add->annotation.contents, "hello");
  EXPECT_EQ(add->annotation.author, "Ana");
  const auto* note = add->annotation.shape.get<folium_annot::Shape::Note>();
  ASSERT_TRUE(note);
  // The spot that note_position gives for this page: 44 points from the right edge and 24 from the
  // top.
  EXPECT_NEAR(note->at[0], 568, 1e-3);
  EXPECT_NEAR(note->at[1], 768, 1e-3);
  // Text that was used leaves the box; text that was refused, below, stays exactly as typed.
  EXPECT_TRUE(tab.tools.comment_text.empty());
  // White space alone adds nothing and stays.
  tab.enter_into("Add a comment", "   ");
  EXPECT_FALSE(tab.last.edit);
  EXPECT_EQ(tab.tools.comment_text, "   ");
}

TEST(CommentTab, CardsAreButtonsAndHeadersNameTheirGroups) {
  Tab tab;
  Annotation a = authored(0, "Ana");
  // The percent sign and the ## must reach the label as plain characters, neither formatted nor
  // cut off.
  a.contents = "100% ##done";
  a.color = cp::Colour3{1, 0.82f, 0};
  Annotation b = authored(1, "Ana");
  b.contents = "100% ##done";
  tab.info.pages[0].label = "iii";
  tab.info.annotations = {a, b};
  tab.tools.search = "";
  tab.settle();
  const auto cards = tab.all(Role::Button, "Ana: 100% ##done");
  ASSERT_EQ(cards.size(), 2u);  // equal texts stay apart
  EXPECT_NE(cards[0].id, cards[1].id);
  EXPECT_TRUE(cards[0].flags.focusable);
  // The header uses the page's own label, not its number, and the "2" below counts its comments.
  EXPECT_TRUE(tab.has_label("Page iii"));
  EXPECT_TRUE(tab.has_label("2"));
  EXPECT_EQ(tab.all(Role::TextField, "Search comments").size(), 1u);
  EXPECT_EQ(tab.all(Role::Button, "Filter comments").size(), 1u);
  EXPECT_EQ(tab.all(Role::Button, "More options").size(), 1u);
  // The generation is not raised: the records are the same, and a changed order alone must give a
  // new list.
  tab.tools.sort = Sort::Color;
  tab.settle();
  // This colour has no palette name, so the header shows its key after a number sign.
  EXPECT_TRUE(tab.has_label("#FFD100"));
  EXPECT_TRUE(tab.has_label("No colour"));
}

TEST(CommentTab, ClickSelectsAndShowsDoubleClickEditsOnlyWhenAllowed) {
  Tab tab;
  Annotation a = authored(0, "Ana");
  a.contents = "text";
  tab.info.annotations = {a};
  tab.can_annotate = false;
  tab.settle();
  auto card = tab.all(Role::Button, "Ana: text").at(0);
  const auto centre = folium_ui::testing::centre(card.bounds);
  // One click both selects the card and asks the view to go to the comment's rectangle.
  folium_ui::testing::click_over_frames(tab.h, centre, [&] { tab.frame(); });
  EXPECT_EQ(tab.view.selected_comment, (cp::CommentId{0, 0}));
  ASSERT_TRUE(tab.last.nav);
  EXPECT_EQ(tab.last.nav->rect, a.rect);
  // A second press in the same place only a few hundredths of a second later, which makes a double
  // click. Where annotating is allowed it would open the editor.
  tab.h.press();
  tab.frame();
  tab.h.release();
  tab.frame();
  EXPECT_FALSE(tab.tools.comment_entry);  // may not be annotated: only selects
}

TEST(CommentTab, ReplySaveCancelAndTheMoreButton) {
  Tab tab;
  Annotation a = authored(0, "Ana");
  a.contents = "text";
  tab.info.annotations = {a};
  tab.view.selected_comment = cp::CommentId{0, 0};
  // A draft is already in the box; setting the value replaces it, so the reply is "ok" and not a
  // mixture of both.
  tab.tools.reply_text = "draft";
  tab.settle();
  tab.enter_into("Add a reply", " ok ");
  ASSERT_TRUE(tab.last.edit);
  const auto* reply = tab.last.edit->get_if<Edit::Reply>();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->text, "ok");
  EXPECT_EQ(reply->author, "Ana");
  EXPECT_TRUE(tab.tools.reply_text.empty());

  // "More" opens the menu and is no click on the card.
  tab.frame();
  const auto more = tab.all(Role::Button, "More");
  ASSERT_EQ(more.size(), 1u);
  // The button lies on the card, so a press that also reached the card would show up as a
  // navigation.
  tab.act(more[0], folium_ui::ActionKind::Click);
  EXPECT_FALSE(tab.last.nav);
  tab.frame();
  EXPECT_FALSE(tab.all(Role::MenuItem, "Set status").empty());

  // The editor keeps the text exactly; Escape discards it.
  tab.tools.comment_entry = folium_ui::comments::CommentEntry{0, 0, " new text\n"};
  tab.settle();
  tab.act(tab.all(Role::Button, "Save").at(0), folium_ui::ActionKind::Click);
  ASSERT_TRUE(tab.last.edit && tab.last.edit->get_if<Edit::SetContents>());
  EXPECT_EQ(tab.last.edit->get_if<Edit::SetContents>()->text, " new text\n");
  EXPECT_FALSE(tab.tools.comment_entry);
  tab.tools.comment_entry = folium_ui::comments::CommentEntry{0, 0, "x"};
  tab.settle();
  tab.h.key(loom_ui::gui::Key::Escape);
  tab.frame();
  EXPECT_FALSE(tab.tools.comment_entry);
  // Escape closes the editor without making an edit, so the changed text is lost.
  EXPECT_FALSE(tab.last.edit);
}

// The card's editor asks for the keyboard when it opens and never takes it back: a press
// elsewhere (where the user then places a note and types) leaves the keyboard there. One
// press of the real pointer on Save saves, whether or not the card is selected.
TEST(CommentTab, EditorTakesTheKeyboardOnceAndSaveTakesOneClick) {
  for (const bool selected : {false, true}) {
    SCOPED_TRACE(selected ? "selected card" : "card not selected");
    Tab tab;
    Annotation a = authored(0, "Ana");
    a.contents = "text";
    tab.info.annotations = {a};
    if (selected) tab.view.selected_comment = cp::CommentId{0, 0};
    // Opened by setting the state, as the menu's Edit entry does. The text differs from the stored
    // one, so the save below must come from the draft.
    tab.tools.comment_entry = folium_ui::comments::CommentEntry{0, 0, "draft"};
    tab.settle();
    const auto editor = tab.all(Role::TextField, "Edit");
    ASSERT_EQ(editor.size(), 1u);
    EXPECT_EQ(tab.h.ctx().focused(), editor[0].id);
    // Something else takes the keyboard (the page, a new note's composer): it stays away.
    tab.h.ctx().surrender_focus();
    // An editor that asked for the keyboard in every frame would have it back by now.
    for (int i = 0; i < 4; ++i) tab.frame();
    // Having no focus may be reported as an empty value or as id 0; both are accepted.
    EXPECT_TRUE(!tab.h.ctx().focused() || *tab.h.ctx().focused() == 0);
    // Losing the keyboard must not close the editor or drop its draft.
    ASSERT_TRUE(tab.tools.comment_entry);
    const auto save = tab.all(Role::Button, "Save");
    ASSERT_EQ(save.size(), 1u);
    const auto& bounds = save[0].bounds;
    // A real press and release over several frames, unlike act(), which addresses the widget by id
    // and could hide a press that the card takes first.
    folium_ui::testing::click_over_frames(
        tab.h, folium_ui::testing::centre(bounds), [&] { tab.frame(); });
    ASSERT_TRUE(tab.last.edit && tab.last.edit->get_if<Edit::SetContents>());
    EXPECT_EQ(tab.last.edit->get_if<Edit::SetContents>()->text, "draft");
    EXPECT_FALSE(tab.tools.comment_entry);
  }
}

TEST(CommentTab, AnOpenCardMenuStaysWhileItsCardIsOutOfSight) {
  Tab tab;
  // Enough cards that some are still in sight when the list starts 3000 pixels higher.
  for (std::size_t i = 0; i < 60; ++i) {
    Annotation a = authored(i, "Ana");
    a.contents = "note " + std::to_string(i);
    tab.info.annotations.push_back(a);
  }
  // The test needs the first card's "More" button, so that card is selected before drawing.
  tab.view.selected_comment = cp::CommentId{0, 0};
  tab.settle();
  tab.act(tab.all(Role::Button, "More").at(0), folium_ui::ActionKind::Click);
  tab.frame();
  ASSERT_FALSE(tab.all(Role::MenuItem, "Set status").empty());
  // The list moves far up: the first card is out of sight, its menu is not.
  tab.top = -3000;
  tab.settle();
  EXPECT_FALSE(tab.all(Role::MenuItem, "Set status").empty());
  // Cards out of sight are not made into widgets, so the menu cannot depend on its card being
  // drawn.
  EXPECT_TRUE(tab.all(Role::Button, "Ana: note 1").empty());
  const auto cards = tab.all(Role::Button);
  // The prefix fits notes 40 to 49 as well as note 4; finding one shows that the list really moved
  // and still draws cards.
  EXPECT_TRUE(std::any_of(cards.begin(), cards.end(),
                          [](const WidgetNode& n) { return n.label.starts_with("Ana: note 4"); }));
  // Closed, it stays away.
  tab.h.key(loom_ui::gui::Key::Escape);
  tab.settle();
  // With the list still moved away, nothing may bring the closed menu back.
  EXPECT_TRUE(tab.all(Role::MenuItem, "Set status").empty());
}

TEST(CommentTab, FilterMenuRowsAndShowAll) {
  Tab tab;
  tab.settle();
  tab.act(tab.all(Role::Button, "Filter comments").at(0), folium_ui::ActionKind::Click);
  tab.frame();
  for (const char* heading : {"Type", "Author", "Status", "Colour", "Checkmark"})
    EXPECT_TRUE(tab.has_label(heading)) << heading;
  // The document has no comments, so Type, Author and Colour have headings but no rows; the seven
  // boxes belong to Status and Checkmark.
  EXPECT_EQ(tab.all(Role::CheckBox).size(), 7u);
  EXPECT_TRUE(tab.all(Role::MenuItem, "Show all").empty());
  // Switching a row off hides the key; a key whose comments are gone keeps "Show all".
  tab.act(tab.all(Role::CheckBox, "Accepted").at(0), folium_ui::ActionKind::Click);
  EXPECT_EQ(tab.tools.hidden_statuses, (std::vector<std::string>{"Accepted"}));
  // No comment has this kind, so no row could switch it on again. "Show all" is the way out and
  // has to clear it along with the status.
  tab.tools.hidden_types = {"Gone"};
  tab.frame();
  tab.frame();
  ASSERT_EQ(tab.all(Role::MenuItem, "Show all").size(), 1u);
  // The button is marked as selected while anything is hidden, so a shortened list can be noticed
  // with the menu closed.
  EXPECT_TRUE(tab.all(Role::Button, "Filter comments").at(0).flags.selected);
  tab.act(tab.all(Role::MenuItem, "Show all").at(0), folium_ui::ActionKind::Click);
  EXPECT_TRUE(tab.tools.hidden_types.empty());
  EXPECT_TRUE(tab.tools.hidden_statuses.empty());
}

TEST(CommentTab, MoreOptionsSortsAndNamesTheHideCommand) {
  Tab tab;
  // With the comments hidden, the entry offers to show them again.
  tab.hidden = true;
  tab.settle();
  tab.act(tab.all(Role::Button, "More options").at(0), folium_ui::ActionKind::Click);
  tab.frame();
  ASSERT_EQ(tab.all(Role::MenuItem, "Show all comments").size(), 1u);
  tab.act(tab.all(Role::CheckBox, "Author").at(0), folium_ui::ActionKind::Click);
  EXPECT_EQ(tab.tools.sort, Sort::Author);
  tab.frame();
  // Choosing an order closes the menu, so it has to be opened again for the next choice.
  EXPECT_TRUE(tab.all(Role::MenuItem, "Show all comments").empty());  // closed
  tab.act(tab.all(Role::Button, "More options").at(0), folium_ui::ActionKind::Click);
  tab.frame();
  tab.act(tab.all(Role::MenuItem, "Show all comments").at(0), folium_ui::ActionKind::Click);
  // The same command serves both labels, because it flips the flag. The header only returns its
  // name; the caller has to run it.
  EXPECT_EQ(tab.command, "comment.hide_all");
}

}  // namespace comments_panel_test

// ---- In the whole application ----


namespace comments_panel_test {

// Runs the same kind of checks through the real application, where commands and edits are carried
// out and not just returned.
struct PanelApp : folium_ui::testing::BlankPageApp {
  void settle() {
    for (int i = 0; i < 3; ++i) frame();
  }
  // Reads the widgets of the latest frame; unlike Tab::all it always needs an exact label.
  std::vector<WidgetNode> all(Role role, std::string_view label) {
    std::vector<WidgetNode> out;
    for (const auto& n : h.ctx().registry().last_frame())
      if (n.role == role && n.label == label) out.push_back(n);
    return out;
  }
  void act(const WidgetNode& n, folium_ui::ActionKind kind, std::string value = {}) {
    h.ctx().registry().queue({n.id, kind, std::move(value)});
    frame();
  }
};

TEST(CommentCommands, ListShowsTheTabAndHideAllFlipsTheDocumentsFlag) {
  PanelApp s;
  s.settle();
  ASSERT_TRUE(s.app->execute("comment.list"));
  EXPECT_EQ(dock_of(*s.app).state().right, folium_ui::RightPanel::Comments);
  // Opening the tab leaves the comments on the pages visible.
  EXPECT_FALSE(s.doc().render.hide_comments);
  ASSERT_TRUE(s.app->execute("comment.hide_all"));
  EXPECT_TRUE(s.doc().render.hide_comments);
  // Every page image drawn so far is stale, so the pages are drawn again without comments
  // (however many had arrived before the command).
  for (const auto& [page, texture] : s.view().render.textures)
    EXPECT_EQ(texture.key, folium_ui::canvas::kStaleKey) << page;
  ASSERT_TRUE(s.app->execute("comment.hide_all"));
  EXPECT_FALSE(s.doc().render.hide_comments);
}

TEST(CommentCommands, ANoteTypedInTheTabIsOneUndoStepAndGetsItsCard) {
  PanelApp s;
  // Set before the note is typed, since the author is stored with the comment and begins its
  // card's label.
  comment_prefs_of(*s.app).author = "Ana";
  s.settle();
  s.app->execute("comment.list");
  s.settle();
  auto box = s.all(Role::TextField, "Add a comment");
  ASSERT_EQ(box.size(), 1u);
  s.act(box[0], folium_ui::ActionKind::Focus);
  // The focus action drew a frame, so the field is looked up anew. The value is set first and
  // Enter sent afterwards, as in Tab::enter_into.
  s.act(s.all(Role::TextField, "Add a comment").at(0), folium_ui::ActionKind::SetValue, "Hi");
  s.h.key(loom_ui::gui::Key::Enter);
  s.settle();
  ASSERT_EQ(s.doc().info.annotations.size(), 1u);
  EXPECT_EQ(s.doc().info.annotations[0].contents, "Hi");
  EXPECT_EQ(s.all(Role::Button, "Ana: Hi").size(), 1u);
  // One undo must take the note away completely; had typing and placing been separate steps,
  // something would remain. The card goes with it, which shows that the kept list follows the
  // document.
  s.app->execute("edit.undo");
  s.settle();
  EXPECT_TRUE(s.doc().info.annotations.empty());
  EXPECT_TRUE(s.all(Role::Button, "Ana: Hi").empty());
}

}  // namespace comments_panel_test
