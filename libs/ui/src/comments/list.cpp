// What the Comments tab lists: kind names and keys, the search test, reply threads, the
// filtered, sorted and grouped listing, the header's filter rows, and the cache that
// keeps them between frames.

#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "folium/cos/utf8.hpp"
#include "folium/render/text/search.hpp"
#include "folium/ui/comments/panel.hpp"
#include "folium/ui/comments/swatches.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui::comments_panel {

namespace list_detail {

// The derived values of one record, made once per document generation: its folded
// search fields, its sort keys and, for a top-level comment, its thread.
struct RecordFacts {
  // These fields are folded with the same fold_case as the query, so a plain substring find
  // decides a match. A field the record lacks stays empty, which a non-empty query cannot match.
  std::string folded_author, folded_contents, folded_kind;
  std::string lower_author;
  std::string colour_key;
  Thread thread;
};

// derived runs parallel to the records it was made from: derived[i] belongs to records[i], replies
// included. The indices in top and in each Thread point into that same vector, so a RecordBase is
// meaningful only next to those records.
struct RecordBase {
  std::vector<RecordFacts> derived;
  std::vector<std::size_t> top;  // top-level records, document order
  std::vector<std::size_t> page_counts;
};

}  // namespace list_detail

namespace {

using list_detail::RecordBase;
using list_detail::RecordFacts;


// Makes the author's sort key. The root locale keeps the result the same whatever language the
// interface runs in.
std::string lower_for_sort(std::string_view text) {
  icu::UnicodeString u =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

bool listed_key(const std::vector<std::string>& list, std::string_view key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

int key_channel(float c) {
  const float v = std::min(255.0f, std::max(0.0f, c * 255.0f));
  return std::isfinite(v) ? static_cast<int>(v) : 0;
}

// Works in two passes, because a reply may stand before its parent in the vector. The first folds
// the text, makes the keys and sorts records into replies and top-level ones; the second hands
// each named top-level record the replies that point at its name.
RecordBase derive_records(const std::vector<Annotation>& records, std::size_t pages) {
  RecordBase b;
  b.derived.resize(records.size());
  b.page_counts.assign(pages, 0);
  // The keys are views into the records' own in_reply_to strings, which works because records
  // stays unchanged for the whole function.
  std::unordered_map<std::string_view, std::vector<std::size_t>> replies;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Annotation& a = records[i];
    RecordFacts& d = b.derived[i];
    if (a.author) {
      d.folded_author = folium_render::text::fold_case(*a.author);
      d.lower_author = lower_for_sort(*a.author);
    }
    if (a.contents) d.folded_contents = folium_render::text::fold_case(*a.contents);
    d.folded_kind = folium_render::text::fold_case(kind_label(a));
    d.colour_key = colour_key(a.color);
    if (a.in_reply_to) {
      replies[*a.in_reply_to].push_back(i);
    } else {
      b.top.push_back(i);
      // The count is taken before any search or filter, so it stays the page's full number of
      // top-level comments. A page number past the end is left out of the counts, though its
      // record is still listed.
      if (a.page < b.page_counts.size()) ++b.page_counts[a.page];
    }
  }
  for (std::size_t i : b.top) {
    const Annotation& a = records[i];
    // A comment without a name cannot be pointed at by a reply, so its thread keeps its defaults.
    if (!a.name) continue;
    const auto found = replies.find(*a.name);
    if (found == replies.end()) continue;
    Thread& t = b.derived[i].thread;
    t.replies = found->second;
    bool status_seen = false, check_seen = false;
    // Walks the replies backwards so that the last state in document order wins. The checkmark and
    // the review status are tracked apart: with Accepted, Marked, Rejected in that order, the walk
    // meets Rejected and sets the status, then Marked sets checked, and Accepted is passed over.
    for (auto r = t.replies.rbegin(); r != t.replies.rend(); ++r) {
      const auto& state = records[*r].state;
      if (!state) continue;
      if (*state == "Marked" || *state == "Unmarked") {
        if (!check_seen) t.checked = *state == "Marked";
        check_seen = true;
      } else if (!status_seen) {
        t.status = *state;
        status_seen = true;
      }
    }
    // A reply that carries a state only changes the thread's status or checkmark; the others are
    // the ones a card draws as text.
    for (std::size_t r : t.replies)
      if (!records[r].state) t.text_replies.push_back(r);
  }
  return b;
}

bool folded_record_match(const RecordFacts& d, const std::string& folded_query) {
  return d.folded_author.find(folded_query) != std::string::npos ||
         d.folded_contents.find(folded_query) != std::string::npos ||
         d.folded_kind.find(folded_query) != std::string::npos;
}

// The value whose change starts a group; none for the date order.
std::optional<std::string> group_value_of(const Annotation& a, const RecordFacts& d, Sort sort) {
  switch (sort) {
    case Sort::Page:
      return std::to_string(a.page);
    case Sort::Author:
      return a.author ? *a.author : std::string("Unknown author");
    case Sort::Date:
      return std::nullopt;
    case Sort::Type:
      return std::string(kind_label(a));
    case Sort::Color:
      return d.colour_key.empty() ? std::string("No colour") : "#" + d.colour_key;
  }
  return std::nullopt;
}

// Filters, sorts and then marks the groups, in that order, since a group start depends on which
// row ends up above it. It reads the prepared facts in base, which must have been derived from
// these same records.
Listing listing_from(const std::vector<Annotation>& records, const RecordBase& base, const Query& q) {
  Listing out;
  out.no_records = records.empty();
  out.page_counts = base.page_counts;
  const std::string folded = q.query ? folium_render::text::fold_case(*q.query) : std::string();
  for (std::size_t i : base.top) {
    const Annotation& a = records[i];
    const RecordFacts& d = base.derived[i];
    // A comment also stays when one of its replies matches, so a search can list a card whose own
    // text lacks the query. State replies are searched here too, as the whole replies list is
    // used.
    if (q.query && !folded_record_match(d, folded) &&
        std::none_of(d.thread.replies.begin(), d.thread.replies.end(), [&](std::size_t r) {
          return folded_record_match(base.derived[r], folded);
        }))
      continue;
    if (listed_key(q.hidden_types, kind_label(a))) continue;
    // A comment without an author is filtered under the empty key, the same key filter_rows_from
    // gives it.
    if (listed_key(q.hidden_authors, a.author ? std::string_view(*a.author) : std::string_view()))
      continue;
    // A thread without a status counts as "None", the English key that the filter menu stores, not
    // its translation.
    if (listed_key(q.hidden_statuses, d.thread.status ? std::string_view(*d.thread.status) : "None"))
      continue;
    if (listed_key(q.hidden_colors, d.colour_key)) continue;
    if (listed_key(q.hidden_checks, d.thread.checked ? "Checked" : "Unchecked")) continue;
    out.rows.push_back(Row{i, d.thread, false});
  }
  // The sort is stable, so rows with equal keys keep their document order.
  const auto by = [&](auto key) {
    std::stable_sort(out.rows.begin(), out.rows.end(),
                     [&](const Row& x, const Row& y) { return key(x.record) < key(y.record); });
  };
  switch (q.sort) {
    // The rows already stand in the order of base.top, which the page order takes as it is.
    case Sort::Page:
      break;
    case Sort::Author:
      by([&](std::size_t i) -> const std::string& { return base.derived[i].lower_author; });
      break;
    case Sort::Date:
      std::stable_sort(out.rows.begin(), out.rows.end(), [&](const Row& x, const Row& y) {
        const auto& mx = records[x.record].modified;
        const auto& my = records[y.record].modified;
        // Larger modified values come first, and comments without one go last, in document order
        // among themselves.
        if (mx && my) return *mx > *my;
        return mx.has_value() && !my.has_value();
      });
      break;
    case Sort::Type:
      by([&](std::size_t i) { return kind_label(records[i]); });
      break;
    case Sort::Color:
      by([&](std::size_t i) -> const std::string& { return base.derived[i].colour_key; });
      break;
  }
  std::optional<std::string> last;
  for (std::size_t k = 0; k < out.rows.size(); ++k) {
    Row& row = out.rows[k];
    auto value = group_value_of(records[row.record], base.derived[row.record], q.sort);
    // A row opens a group when its value differs from the row above, and the first row opens one
    // whenever it has a value. Pages 0, 0, 2 give true, false, true; the date order has no values
    // and so no groups.
    row.starts_group = value && (k == 0 || value != last);
    last = std::move(value);
  }
  return out;
}

// Collects the values of top-level comments only, as replies have no rows of their own to hide.
// The keys must be made as listing_from makes them, or a hidden key would match no row.
FilterLists filter_rows_from(const std::vector<Annotation>& records) {
  FilterLists f;
  for (const Annotation& a : records) {
    if (a.in_reply_to) continue;
    f.types.emplace_back(kind_label(a));
    f.authors.push_back(a.author.value_or(std::string()));
    f.colours.emplace_back(colour_key(a.color), a.color);
  }
  const auto unique_sorted = [](std::vector<std::string>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
  };
  unique_sorted(f.types);
  unique_sorted(f.authors);
  // Being stable, the sort keeps document order among colours with one key, so unique leaves the
  // first of them as the swatch. Colours that differ slightly can share a key, since channels are
  // cut to whole numbers.
  std::stable_sort(f.colours.begin(), f.colours.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  f.colours.erase(std::unique(f.colours.begin(), f.colours.end(),
                              [](const auto& x, const auto& y) { return x.first == y.first; }),
                  f.colours.end());
  return f;
}

}  // namespace

// ---- Kinds and keys ----

std::string_view subtype_label(std::string_view subtype) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"Text", i18n::en("Note")},
      {"FreeText", i18n::en("Text box")},
      {"Ink", i18n::en("Drawing")},
      {"Square", i18n::en("Rectangle")},
      {"Circle", i18n::en("Oval")},
      {"PolyLine", i18n::en("Polyline")},
      {"StrikeOut", i18n::en("Strikethrough")},
      {"Caret", i18n::en("Insert text")},
      {"FileAttachment", i18n::en("Attachment")}};
  // The subtypes that are their own names, listed so that the catalogues name them too.
  static constexpr std::string_view kOwnNames[] = {
      i18n::en("Highlight"), i18n::en("Underline"), i18n::en("Squiggly"), i18n::en("Line"),
      i18n::en("Polygon"),   i18n::en("Stamp"),     i18n::en("Redact")};
  for (std::string_view own : kOwnNames)
    if (own == subtype) return own;
  for (const auto& [from, to] : kNames)
    if (from == subtype) return to;
  // An unknown subtype comes back as the caller's own view, while the names above are static. The
  // result may therefore live only as long as the string passed in.
  return subtype;
}

// A known intent wins over the subtype: a FreeText with the intent FreeTextCallout is a "Callout",
// not a "Text box". The label stays in English, since it serves as filter and sort key, and is
// translated where it is drawn.
std::string_view kind_label(const Annotation& a) {
  if (a.intent) {
    if (*a.intent == "FreeTextTypeWriter") return i18n::en("Typewriter");
    if (*a.intent == "FreeTextCallout") return i18n::en("Callout");
    if (*a.intent == "PolygonCloud") return i18n::en("Cloud");
  }
  return subtype_label(a.subtype);
}

// Takes the raw subtype, not the label from kind_label. Text and unknown subtypes get the speech
// bubble at the end.
std::string_view kind_icon(std::string_view subtype) {
  static constexpr std::pair<std::string_view, std::string_view> kIcons[] = {
      {"Ink", "pencil"},           {"Line", "move-right"},
      {"Caret", "text-select"},    {"Stamp", "stamp"},
      {"Square", "square"},        {"Circle", "circle"},
      {"Redact", "rectangle-horizontal"}, {"Polygon", "pen-tool"},
      {"PolyLine", "pen-tool"},    {"Squiggly", "spline"},
      {"FreeText", "type"},        {"Highlight", "highlighter"},
      {"Underline", "underline"},  {"StrikeOut", "strikethrough"},
      {"FileAttachment", "paperclip"}};
  for (const auto& [from, icon] : kIcons)
    if (from == subtype) return icon;
  return "message-square-text";
}

// Writes two upper-case hex digits a channel, high half first: {1, 0.5, 0} gives "FF7F00". No
// colour gives an empty key, which sorts before the others.
std::string colour_key(const std::optional<Colour3>& colour) {
  if (!colour) return {};
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (float c : *colour) {
    const int v = key_channel(c);
    out.push_back(kHex[v >> 4]);
    out.push_back(kHex[v & 15]);
  }
  return out;
}

// Rounds where colour_key cuts off, so a channel of 0.5 is painted as 128 but has the key 7F. A
// channel that is not finite becomes 0.
theme::Color opaque(const Colour3& colour) {
  const auto channel = [](float c) {
    const float v = std::round(std::clamp(std::isfinite(c) ? c : 0.0f, 0.0f, 1.0f) * 255.0f);
    return static_cast<std::uint8_t>(v);
  };
  return theme::Color{channel(colour[0]), channel(colour[1]), channel(colour[2]), 255};
}

// On a light theme a bright tint would fade into the grey disc, so it is darkened. Yellow (255,
// 255, 0) has a luminance near 236.6, above 150, and becomes (140, 140, 0).
theme::Color badge_tint(theme::Color tint, bool dark) {
  if (dark) return tint;
  const double luminance = 0.2126 * tint.r + 0.7152 * tint.g + 0.0722 * tint.b;
  if (luminance <= 150) return tint;
  const auto darker = [](std::uint8_t c) { return static_cast<std::uint8_t>(c * 0.55); };
  return theme::Color{darker(tint.r), darker(tint.g), darker(tint.b), 255};
}

// Takes the first character of the first two words: "red blue green" gives "RB". A missing, empty
// or blank author gives "?".
std::string initials(const std::optional<std::string>& author) {
  if (!author) return "?";
  const icu::UnicodeString u = icu::UnicodeString::fromUTF8(
      icu::StringPiece(author->data(), static_cast<int32_t>(author->size())));
  icu::UnicodeString picked;
  bool in_word = false;
  int words = 0;
  // Steps by whole code points, so a character stored as two UTF-16 units is not split.
  for (int32_t i = 0; i < u.length() && words < 2; i = u.moveIndex32(i, 1)) {
    const UChar32 c = u.char32At(i);
    if (u_isUWhiteSpace(c)) {
      in_word = false;
      continue;
    }
    if (!in_word) {
      picked.append(c);
      ++words;
    }
    in_word = true;
  }
  if (words == 0) return "?";
  picked.toUpper(icu::Locale::getRoot());
  std::string out;
  picked.toUTF8String(out);
  return out;
}

// Compares the state names as stored, in English. Other values, such as "None", give no chip.
std::optional<Chip> status_chip(const std::optional<std::string>& status) {
  if (!status) return std::nullopt;
  constexpr theme::Color kGreen{45, 157, 91, 255};
  if (*status == "Accepted") return Chip{"thumbs-up", kGreen};
  if (*status == "Rejected") return Chip{"thumbs-down", theme::Color{211, 47, 47, 255}};
  if (*status == "Cancelled") return Chip{"circle-x", theme::Color{142, 142, 142, 255}};
  if (*status == "Completed") return Chip{"check", kGreen};
  return std::nullopt;
}

std::optional<std::string_view> palette_name(const Colour3& colour) {
  const comments::NamedColour* named = comments::palette_colour({colour[0], colour[1], colour[2]});
  if (named == nullptr) return std::nullopt;
  return named->name;
}

// ---- Search and the listing ----

bool matches(const Annotation& a, std::string_view query) {
  // Tests one record alone, without its replies, and folds its fields on each call; listing_from
  // uses the folded copies instead.
  const std::string q = folium_render::text::fold_case(query);
  if (a.author && folium_render::text::fold_case(*a.author).find(q) != std::string::npos)
    return true;
  if (a.contents && folium_render::text::fold_case(*a.contents).find(q) != std::string::npos)
    return true;
  return folium_render::text::fold_case(kind_label(a)).find(q) != std::string::npos;
}

Query Query::of(const CommentView& view) {
  Query q;
  // A search of white space alone counts as no search. Otherwise the text is kept as typed, so
  // spaces at its ends take part in the match.
  if (view.search && !folium_cos::utf8::trim_white_space(*view.search).empty())
    q.query = view.search;
  q.sort = view.sort;
  q.hidden_types = view.hidden_types;
  q.hidden_authors = view.hidden_authors;
  q.hidden_statuses = view.hidden_statuses;
  q.hidden_colors = view.hidden_colors;
  q.hidden_checks = view.hidden_checks;
  return q;
}

// The uncached way to a listing: it derives the facts of all records on each call.
Listing build_listing(const std::vector<Annotation>& records, std::size_t pages,
                      const Query& query) {
  return listing_from(records, derive_records(records, pages), query);
}

FilterLists filter_lists(const std::vector<Annotation>& records) { return filter_rows_from(records); }

// Finds where a new note goes: 44 units in from the right edge and 24 down from the top of the
// page as size gives it, mapped back through the rotation into the visible box.
std::pair<double, double> note_position(const PageInfo& page) {
  const float w = page.size[0], h = page.size[1];
  const float fx = (w - 44) / std::max(w, 0.001f);
  const float fy = 24 / std::max(h, 0.001f);
  const auto [u, v] = folium_render::inspect::unturned_fraction(fx, fy, page.rotation);
  const auto& b = page.visible_box;
  const float x = b[0] + (b[2] - b[0]) * u;
  // The box's y runs upwards while v runs down. On a 612 by 792 page whose box starts at 0, 0,
  // with the fractions unchanged by rotation, x is 568 and y is 792 - 24 = 768.
  const float y = b[3] - (b[3] - b[1]) * v;
  return {static_cast<double>(x), static_cast<double>(y)};
}

// ---- The cache ----

struct ListCache::State {
  // What the derived values were made from.
  std::uint64_t doc = 0, generation = 0;
  // Compared as an address only, to notice that the caller passes another vector; it is not read
  // through.
  const Annotation* data = nullptr;
  std::size_t size = 0, pages = 0;
  bool have_base = false;
  list_detail::RecordBase base;
  std::optional<FilterLists> filters;
  std::optional<Query> query;
  Listing listing;
  std::uint64_t builds = 0;

  // Leaves the page count out, because filters() is not given one; listing() compares it
  // separately.
  bool same(std::uint64_t d, std::uint64_t g, const std::vector<Annotation>& r) const {
    return have_base && doc == d && generation == g && data == r.data() && size == r.size();
  }
  // Drops the filter lists and the query along with the old facts. Clearing the query is what
  // makes the next listing() call rebuild its rows.
  void rebase(std::uint64_t d, std::uint64_t g, const std::vector<Annotation>& r, std::size_t p) {
    doc = d, generation = g, data = r.data(), size = r.size(), pages = p;
    base = derive_records(r, p);
    have_base = true;
    filters.reset();
    query.reset();
  }
};

ListCache::ListCache() : state_(std::make_unique<State>()) {}
// The destructor and the moves are defined here because unique_ptr needs the complete State to
// destroy it.
ListCache::~ListCache() = default;
ListCache::ListCache(ListCache&&) noexcept = default;
ListCache& ListCache::operator=(ListCache&&) noexcept = default;

// Rebuilds in two stages: new records or pages derive everything again, a changed query only
// filters and sorts anew. The returned reference is to the cached listing, which a later call may
// overwrite.
const Listing& ListCache::listing(std::uint64_t doc, std::uint64_t generation,
                                  const std::vector<Annotation>& records, std::size_t pages,
                                  const Query& query) {
  State& s = *state_;
  if (!s.same(doc, generation, records) || s.pages != pages) s.rebase(doc, generation, records, pages);
  if (!s.query || *s.query != query) {
    s.listing = listing_from(records, s.base, query);
    s.query = query;
    ++s.builds;
  }
  return s.listing;
}

const FilterLists& ListCache::filters(std::uint64_t doc, std::uint64_t generation,
                                      const std::vector<Annotation>& records) {
  State& s = *state_;
  // Passes on the page count already held, since this call has none. If listing() then brings
  // another count, it derives the records once more and these lists are dropped, so the returned
  // reference should not be kept past that call.
  if (!s.same(doc, generation, records)) s.rebase(doc, generation, records, s.pages);
  if (!s.filters) s.filters = filter_rows_from(records);
  return *s.filters;
}

// Counts the listings built, not the calls that were answered from the cache.
std::uint64_t ListCache::builds() const { return state_->builds; }

}  // namespace folium_ui::comments_panel
