// Page labels: reading the number tree within its budgets, checking and writing ranges.

#include "folium/organize/labels.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

#include "folium/cos/page_labels.hpp"
#include "folium/organize/page_tree.hpp"
#include "src/objects.hpp"

namespace folium_organize::labels {
namespace {

using folium_cos::document::SharedObject;
using namespace folium_cos::object;

// Kept in 64 bits so that sums of a 32-bit number and a page distance can be compared with it
// before they are narrowed.
constexpr std::uint64_t MAX_NUMBER = std::numeric_limits<std::uint32_t>::max();

OrganizeError fault(OrganizeErrorKind kind) { return OrganizeError::of(kind); }

constexpr auto TOO_MANY = OrganizeErrorKind::LabelsTooManyEntries;
constexpr auto TOO_DEEP = OrganizeErrorKind::LabelsTooDeep;
constexpr auto LABEL_TOO_LONG = OrganizeErrorKind::LabelsLabelTooLong;
constexpr auto PREFIX_TOO_LONG = OrganizeErrorKind::LabelsPrefixTooLong;

// A value reached through references: `object` points into `held` or at the value itself.
struct Reached {
  // Keeps the last followed object alive while `object` points into it. For a value that was no
  // reference it stays empty, and the caller's value must outlive this struct.
  SharedObject held;
  const Object* object = nullptr;
  const Object& operator*() const { return *object; }
  const Object* operator->() const { return object; }
};

// The object a value stands for once every reference in a row is followed: at most
// MAX_CHAIN references, none met twice.
std::expected<Reached, OrganizeError> follow(const Document& doc, const Object& value) {
  Reached reached{nullptr, &value};
  std::array<ObjRef, MAX_CHAIN> chain{};
  std::size_t length = 0;
  while (const auto ref = reached->as_ref()) {
    // Only the first `length` slots hold references met so far, so the search stops there. A chain
    // that is too long and one that returns to an earlier reference give the same error.
    if (length == MAX_CHAIN ||
        std::find(chain.begin(), chain.begin() + length, *ref) != chain.begin() + length)
      return std::unexpected(fault(OrganizeErrorKind::LabelsCyclicReference));
    chain[length++] = *ref;
    reached.held = doc.get(ref->num);
    reached.object = reached.held.get();
  }
  return reached;
}

// Takes `cost` from `budget`, or fails when too little is left.
std::expected<void, OrganizeError> charge(std::size_t& budget, std::size_t cost) {
  // Compared before subtracting, since an unsigned budget would wrap to a huge value.
  if (cost > budget) return std::unexpected(fault(TOO_MANY));
  budget -= cost;
  return {};
}

LabelStyle style_of(const Object* s) {
  const auto name = s ? s->as_name() : std::nullopt;
  // Only one-letter names can match, and case matters: R and r are different styles. Anything else
  // reads as a range without numbers.
  if (!name || name->size() != 1) return LabelStyle::None;
  switch ((*name)[0]) {
    case 'D':
      return LabelStyle::Decimal;
    case 'R':
      return LabelStyle::UpperRoman;
    case 'r':
      return LabelStyle::LowerRoman;
    case 'A':
      return LabelStyle::UpperLetters;
    case 'a':
      return LabelStyle::LowerLetters;
    default:
      return LabelStyle::None;
  }
}

const char* name_of(LabelStyle style) {
  switch (style) {
    case LabelStyle::Decimal:
      return "D";
    case LabelStyle::UpperRoman:
      return "R";
    case LabelStyle::LowerRoman:
      return "r";
    case LabelStyle::UpperLetters:
      return "A";
    case LabelStyle::LowerLetters:
      return "a";
    case LabelStyle::None:
      break;
  }
  // Null tells the writer to leave S out, which style_of reads back as None.
  return nullptr;
}

// One label dictionary as a range starting at `start`.
std::expected<LabelRange, OrganizeError> range_of(const Document& doc, const Dict& d,
                                                  std::size_t start, std::size_t& prefix_budget) {
  LabelRange range;
  range.start = start;
  if (const Object* p = d.get("P")) {
    auto value = follow(doc, *p);
    if (!value) return std::unexpected(std::move(value.error()));
    if (const PdfString* s = (*value)->as_string()) {
      // The raw size is bounded before decoding, so an oversized string is never converted. The
      // decoded text is measured again below because its length can differ from the raw one.
      if (s->bytes.size() > MAX_RAW_PREFIX)
        return std::unexpected(fault(OrganizeErrorKind::LabelsRawPrefix));
      range.prefix = s->to_text();
    }
  }
  if (range.prefix.size() > MAX_PREFIX)
    return std::unexpected(fault(OrganizeErrorKind::LabelsDecodedPrefix));
  if (range.prefix.size() > prefix_budget)
    return std::unexpected(fault(OrganizeErrorKind::LabelsPrefixesTotal));
  // The budget is shared by the whole tree, so many prefixes that are short enough one by one can
  // still exceed the total.
  prefix_budget -= range.prefix.size();
  range.style = style_of(d.get("S"));
  const Object* st = d.get("St");
  const auto n = st ? st->as_int() : std::nullopt;
  // A missing St, one that is no integer and one below 2 leave the default first number in place.
  if (n && *n >= 2) {
    // With St 5000000000, a range without a style is held at 4294967295, because no number is
    // shown for it, while a numbered style fails.
    if (static_cast<std::uint64_t>(*n) <= MAX_NUMBER)
      range.first = static_cast<std::uint32_t>(*n);
    else if (range.style == LabelStyle::None)
      range.first = static_cast<std::uint32_t>(MAX_NUMBER);
    else
      return std::unexpected(fault(OrganizeErrorKind::LabelsFirstNumber));
  }
  return range;
}

std::size_t digits(std::uint64_t n) {
  // Starts at one so that 0 counts as one digit; 999 gives 3 and 1000 gives 4.
  std::size_t count = 1;
  while (n >= 10) {
    n /= 10;
    ++count;
  }
  return count;
}

// The longest roman numeral of the remainders lo .. hi (0 <= lo <= hi <= 999): a sparse
// table over the lengths of 0 .. 999, built once.
std::size_t longest_remainder(std::size_t lo, std::size_t hi) {
  // Letters needed for a digit 0 to 9. The pattern is the same for units, tens and hundreds, so
  // one table serves the three: 888 takes 4 + 4 + 4 = 12 letters.
  constexpr std::array<std::uint8_t, 10> DIGIT{0, 1, 2, 3, 2, 1, 2, 3, 4, 2};
  constexpr std::size_t LEVELS = 10;  // 2^9 < 1000 <= 2^10
  static const auto table = [&] {
    std::array<std::array<std::uint8_t, 1000>, LEVELS> t{};
    for (std::size_t r = 0; r < 1000; ++r)
      t[0][r] = static_cast<std::uint8_t>(DIGIT[r / 100] + DIGIT[r / 10 % 10] + DIGIT[r % 10]);
    // Entry t[k][r] is the greatest length among the 2^k remainders from r on, taken from two
    // halves of the level below. Windows that would run past 999 are not filled, and the lookup
    // never asks for them.
    for (std::size_t k = 1; k < LEVELS; ++k)
      for (std::size_t r = 0; r + (std::size_t{1} << k) <= 1000; ++r)
        t[k][r] = std::max(t[k - 1][r], t[k - 1][r + (std::size_t{1} << (k - 1))]);
    return t;
  }();
  // Picks the largest window that fits, then covers the range with one from each end. For 5 .. 10
  // the width is 6, so k is 2 and the windows are 5 .. 8 and 7 .. 10; their overlap does not alter
  // a maximum. With hi below lo the width would wrap.
  std::size_t k = 0;
  while ((std::size_t{2} << k) <= hi - lo + 1) ++k;
  return std::max(table[k][lo], table[k][hi + 1 - (std::size_t{1} << k)]);
}

// The longest roman numeral of the numbers from..to (thousands as repeated letters).
std::uint64_t longest_roman(std::uint64_t from, std::uint64_t to) {
  const std::uint64_t top = to / 1000;
  const std::uint64_t low = from / 1000;
  // Length does not grow with the number, so the top thousand and the one below it are both tried.
  // For 1990 .. 2003 the first gives 2 + 3 = 5 (MMIII) and the second 1 + 8 = 9 (MCMXCVIII). Lower
  // thousands cannot win: they have fewer leading letters, and the block under the top is then
  // complete.
  std::uint64_t best =
      top + longest_remainder(top == low ? static_cast<std::size_t>(from % 1000) : 0,
                              static_cast<std::size_t>(to % 1000));
  if (low < top)
    best = std::max<std::uint64_t>(
        best,
        top - 1 +
            longest_remainder(top - 1 == low ? static_cast<std::size_t>(from % 1000) : 0, 999));
  return best;
}

bool same_numbering(const LabelRange& a, const LabelRange& b) {
  return a.style == b.style && a.prefix == b.prefix;
}

// Whether `next` only continues `kept`: the same style and prefix, numbered on from it.
bool continues(const LabelRange& kept, const LabelRange& next) {
  if (!same_numbering(kept, next) || next.start < kept.start) return false;
  const std::size_t distance = next.start - kept.start;
  if (distance > MAX_NUMBER) return false;
  // A range starting at page 0 with number 1 reaches 5 on page 4, so a next range at page 4 with
  // first 5 adds nothing and can be dropped.
  const std::uint64_t number = std::uint64_t{kept.first} + distance;
  return number <= MAX_NUMBER && number == next.first;
}

}  // namespace

std::expected<std::uint32_t, OrganizeError> LabelRange::number(std::size_t page) const {
  // Without a style there is nothing to count, so the page is not looked at.
  if (style == LabelStyle::None) return first;
  // The test for an earlier page comes first, as the unsigned subtraction would wrap.
  if (page < start || page - start > MAX_NUMBER)
    return std::unexpected(fault(OrganizeErrorKind::LabelsPageNumberTooLarge));
  const std::uint64_t n = std::uint64_t{first} + (page - start);
  if (n > MAX_NUMBER) return std::unexpected(fault(OrganizeErrorKind::LabelsPageNumberOverflows));
  return static_cast<std::uint32_t>(n);
}

std::expected<std::string, OrganizeError> format_checked(LabelStyle style, std::uint32_t number,
                                                         std::size_t limit) {
  namespace pl = folium_cos::page_labels;
  std::optional<std::string> text;
  switch (style) {
    case LabelStyle::Decimal:
      text = std::to_string(number);
      break;
    case LabelStyle::UpperRoman:
    case LabelStyle::LowerRoman:
      text = pl::roman(number, limit);
      break;
    case LabelStyle::UpperLetters:
    case LabelStyle::LowerLetters:
      text = pl::alpha(number, limit);
      break;
    case LabelStyle::None:
      text.emplace();
      break;
  }
  // Covers both a helper that gave no text and a decimal number longer than the limit, which was
  // formatted without one.
  if (!text || text->size() > limit) return std::unexpected(fault(LABEL_TOO_LONG));
  // The two upper styles share their helpers with the lower ones and differ only in this step,
  // which turns iv into IV.
  if (style == LabelStyle::UpperRoman || style == LabelStyle::UpperLetters)
    for (char& c : *text)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return std::move(*text);
}

std::string format(LabelStyle style, std::uint32_t number) {
  auto text = format_checked(style, number, MAX_LABEL);
  // A label that would be too long falls back to the plain decimal number, so callers get text in
  // either case.
  return text ? std::move(*text) : std::to_string(number);
}

std::expected<void, OrganizeError> read_label_node(const Document& doc, const Object& node,
                                                   std::size_t depth, std::size_t& budget,
                                                   std::unordered_set<ObjRef>& visited,
                                                   std::vector<LabelRange>& ranges,
                                                   std::size_t& prefix_budget) {
  // The budget is one count for the whole walk, passed by reference: a node costs one, and its
  // label pairs and kids are charged on top. This bounds the work on wide trees as the depth limit
  // does on deep ones.
  if (budget == 0) return std::unexpected(fault(TOO_MANY));
  --budget;
  if (depth > MAX_DEPTH) return std::unexpected(fault(TOO_DEEP));
  // A node reached twice by reference is an error, which stops loops among kids as well as shared
  // branches. Direct nodes have no reference to remember.
  if (const auto ref = node.as_ref(); ref && !visited.insert(*ref).second)
    return std::unexpected(fault(OrganizeErrorKind::LabelsRepeatedNode));
  auto object = follow(doc, node);
  if (!object) return std::unexpected(std::move(object.error()));
  const Dict* d = (*object)->dict_view();
  // A node that is no dictionary contributes no ranges and is not an error.
  if (!d) return {};
  if (const Object* nums = d->get("Nums")) {
    auto value = follow(doc, *nums);
    if (!value) return std::unexpected(std::move(value.error()));
    if (const Array* a = (*value)->as_array()) {
      // Paid before the reserve, so the memory asked for is bounded by the budget. An odd array
      // rounds up: 5 elements cost 3, though only 2 pairs are read.
      if (auto paid = charge(budget, (a->size() + 1) / 2); !paid) return paid;
      ranges.reserve(ranges.size() + a->size() / 2);
      for (std::size_t i = 0; i + 1 < a->size(); i += 2) {
        const auto key = (*a)[i].as_int();
        // A key that is negative or no integer skips its pair; the rest of the array is still
        // read.
        if (!key || *key < 0) continue;
        auto label = follow(doc, (*a)[i + 1]);
        if (!label) return std::unexpected(std::move(label.error()));
        const Dict* ld = (*label)->dict_view();
        if (!ld) continue;
        auto range = range_of(doc, *ld, static_cast<std::size_t>(*key), prefix_budget);
        if (!range) return std::unexpected(std::move(range.error()));
        ranges.push_back(std::move(*range));
      }
    }
  }
  if (const Object* kids = d->get("Kids")) {
    auto value = follow(doc, *kids);
    if (!value) return std::unexpected(std::move(value.error()));
    if (const Array* a = (*value)->as_array()) {
      if (auto paid = charge(budget, a->size()); !paid) return paid;
      // Fails as soon as the deepest permitted node names kids, without following any of them.
      if (depth == MAX_DEPTH && !a->empty()) return std::unexpected(fault(TOO_DEEP));
      for (const Object& kid : *a)
        if (auto read =
                read_label_node(doc, kid, depth + 1, budget, visited, ranges, prefix_budget);
            !read)
          return read;
    }
  }
  return {};
}

std::expected<std::vector<LabelRange>, OrganizeError> checked_ranges(const Document& doc) {
  std::vector<LabelRange> ranges;
  const auto root = doc.root();
  // A document without a catalog reference or a PageLabels entry yields an empty list, not an
  // error.
  if (!root) return ranges;
  const auto catalog = doc.get(root->num);
  const Dict* cat = catalog->dict_view();
  const Object* tree = cat ? cat->get("PageLabels") : nullptr;
  if (!tree) return ranges;
  std::size_t budget = READ_BUDGET;
  std::size_t prefix_budget = PREFIX_BUDGET;
  std::unordered_set<ObjRef> visited;
  if (auto read = read_label_node(doc, *tree, 0, budget, visited, ranges, prefix_budget); !read)
    return std::unexpected(std::move(read.error()));
  // Trees are nearly always written in order: sorting is skipped for them.
  const auto by_start = [](const LabelRange& a, const LabelRange& b) { return a.start < b.start; };
  // The sort must be stable: ranges with the same start have to stay in reading order for the last
  // one to win below.
  if (!std::is_sorted(ranges.begin(), ranges.end(), by_start))
    std::stable_sort(ranges.begin(), ranges.end(), by_start);
  // Of ranges with one start the one read last wins.
  std::size_t kept = 0;
  // Compacts in place, `kept` being the length of the finished front. Starts 0, 4, 4, 9 become 0,
  // 4, 9 with the second 4 overwriting the first. The test on kept++ avoids moving an element onto
  // itself.
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (kept > 0 && ranges[kept - 1].start == ranges[i].start)
      ranges[kept - 1] = std::move(ranges[i]);
    else if (kept++ != i)
      ranges[kept - 1] = std::move(ranges[i]);
  }
  ranges.resize(kept);
  return ranges;
}

std::expected<void, OrganizeError> check_spans(std::span<const LabelRange> sorted,
                                               std::size_t page_count) {
  if (page_count == 0 || sorted.empty()) return {};
  const std::size_t last_page = page_count - 1;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const LabelRange& range = sorted[i];
    // Ranges beyond the last page label nothing, and those without a style have no number to
    // measure.
    if (range.start > last_page || range.style == LabelStyle::None) continue;
    std::size_t end = last_page;
    // A range ends one page before the next one starts: with 10 pages and starts 0 and 4 the ends
    // are 3 and 9. The list has to be sorted by start for this.
    if (i + 1 < sorted.size() && sorted[i + 1].start <= end)
      end = sorted[i + 1].start == 0 ? 0 : std::max(sorted[i + 1].start - 1, range.start);
    // Must precede the length test below, which subtracts the prefix size from MAX_LABEL.
    if (range.prefix.size() > MAX_PREFIX) return std::unexpected(fault(PREFIX_TOO_LONG));
    const std::uint64_t span = end - range.start;
    // Holds the sum at the 64-bit maximum instead of letting it wrap to a small number that would
    // pass the checks.
    const std::uint64_t largest = span > std::numeric_limits<std::uint64_t>::max() - range.first
                                      ? std::numeric_limits<std::uint64_t>::max()
                                      : range.first + span;
    std::uint64_t length = 0;
    switch (range.style) {
      case LabelStyle::Decimal:
        length = digits(largest);
        break;
      case LabelStyle::UpperLetters:
      case LabelStyle::LowerLetters:
        // Letters repeat, one more for each full 26: 26 gives z, 27 gives aa, so 52 has length 2
        // and 53 length 3. Relies on a first number of at least 1, which set_page_label_ranges
        // enforces before calling.
        length = (largest - 1) / 26 + 1;
        break;
      case LabelStyle::UpperRoman:
      case LabelStyle::LowerRoman:
        // The largest number need not be the longest here, so the whole span is examined: 8 takes
        // four letters, 10 only one.
        length = longest_roman(range.first, largest);
        break;
      case LabelStyle::None:
        break;
    }
    if (length > MAX_LABEL - range.prefix.size()) return std::unexpected(fault(LABEL_TOO_LONG));
    if (largest > MAX_NUMBER) return std::unexpected(fault(OrganizeErrorKind::LabelsPageNumberOverflows));
  }
  return {};
}

std::expected<void, OrganizeError> set_page_label_ranges(Document& doc,
                                                         std::vector<LabelRange> ranges) {
  if (auto tree = pages_root(doc); !tree) return std::unexpected(std::move(tree.error()));
  const auto root = doc.root();
  if (!root) return std::unexpected(OrganizeError::no_page_tree());
  // No ranges means no labels: the catalog entry is removed rather than replaced by an empty tree.
  if (ranges.empty()) {
    if (!detail::rewrite(doc, *root, [](Dict& d) { d.remove("PageLabels"); }))
      return std::unexpected(OrganizeError::not_dictionary(*root));
    return {};
  }
  if (ranges.size() >= MAX_RANGES) return std::unexpected(fault(TOO_MANY));
  for (const LabelRange& range : ranges) {
    // Numbers count from 1, and the start becomes a signed 64-bit key in Nums, so it has to fit
    // one.
    if (range.first == 0 ||
        range.start > static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max()))
      return std::unexpected(
          fault(OrganizeErrorKind::LabelsRangeNumbers));
    if (range.prefix.size() > MAX_PREFIX) return std::unexpected(fault(PREFIX_TOO_LONG));
    // Tests the first label of each range, including those past the last page, which check_spans
    // passes over. The prefix uses up part of the label limit.
    if (auto fits = format_checked(range.style, range.first, MAX_LABEL - range.prefix.size());
        !fits)
      return std::unexpected(std::move(fits.error()));
  }
  std::stable_sort(ranges.begin(), ranges.end(),
                   [](const LabelRange& a, const LabelRange& b) { return a.start < b.start; });
  // After sorting, equal starts are neighbours. A caller's duplicates are refused here, whereas
  // checked_ranges settles those read from a document by keeping the last.
  for (std::size_t i = 1; i < ranges.size(); ++i)
    if (ranges[i].start == ranges[i - 1].start)
      return std::unexpected(fault(OrganizeErrorKind::LabelsRangeStarts));
  const auto count = page_count(doc);
  if (!count) return std::unexpected(std::move(count.error()));
  if (auto fits = check_spans(ranges, *count); !fits) return fits;

  Array nums;
  nums.reserve(2 * ranges.size());
  for (const LabelRange& range : ranges) {
    Dict label;
    if (const char* s = name_of(range.style)) label.set("S", Object::name(s));
    if (!range.prefix.empty()) label.set("P", Object(PdfString::text(range.prefix)));
    // St is written only when it differs from 1, the value a reader assumes without it.
    if (range.first != 1) label.set("St", Object(std::int64_t{range.first}));
    // Key and dictionary alternate in ascending order of key, the pairs read_label_node steps
    // through by two.
    nums.push_back(Object(static_cast<std::int64_t>(range.start)));
    nums.push_back(Object(std::move(label)));
  }
  const auto catalog = doc.get(root->num);
  // Checked before the tree is added, so a catalog of the wrong type does not leave an unused
  // object behind.
  if (!catalog->dict_view()) return std::unexpected(OrganizeError::not_dictionary(*root));
  Dict tree;
  tree.set("Nums", Object(std::move(nums)));
  const ObjRef made = doc.add(std::move(tree));
  if (!detail::rewrite(doc, *root, [&](Dict& d) { d.set("PageLabels", Object(made)); }))
    return std::unexpected(OrganizeError::not_dictionary(*root));
  return {};
}

std::expected<void, OrganizeError> number_pages(Document& doc, std::size_t first, std::size_t last,
                                                LabelStyle style, std::string_view prefix,
                                                std::uint32_t start) {
  if (prefix.size() > MAX_PREFIX) return std::unexpected(fault(PREFIX_TOO_LONG));
  const auto count = page_count(doc);
  if (!count) return std::unexpected(std::move(count.error()));
  // Bounds `last` only; the next test puts `first` at or below it and so inside the document as
  // well.
  if (last >= *count) return std::unexpected(OrganizeError::no_such_page(last));
  if (last < first) return std::unexpected(OrganizeError::no_such_page(first));
  auto existing = checked_ranges(doc);
  if (!existing) return std::unexpected(std::move(existing.error()));
  // Pages before the first range have no label. A default range at page 0 stands for them, so the
  // lookup further down finds a range for any page.
  if (existing->empty() || existing->front().start != 0)
    existing->insert(existing->begin(), LabelRange{});

  std::vector<LabelRange> ranges;
  // Ranges starting inside first .. last are not copied, as the new range replaces them.
  for (const LabelRange& range : *existing)
    if (range.start < first) ranges.push_back(range);
  // A start of 0 is taken as 1, since a first number of 0 would be refused on writing.
  ranges.push_back(LabelRange{std::string(prefix), first, start == 0 ? 1 : start, style});
  const std::size_t after = last + 1;
  // The old numbering resumes behind the new range. With 10 pages numbered in decimals from 1,
  // giving pages 2 .. 4 roman numerals yields ranges at 0 with 1, at 2 with the roman start, and
  // at 5 with 6.
  if (after < *count) {
    const LabelRange* in_effect = nullptr;
    // The list is sorted, so the last match is the range covering `after`. One starting exactly
    // there is re-created with its own first number, which is why the copy below takes only later
    // starts.
    for (const LabelRange& range : *existing)
      if (range.start <= after) in_effect = &range;
    // The default range leads the list, so one is always in effect.
    auto number = in_effect->number(after);
    if (!number) return std::unexpected(std::move(number.error()));
    ranges.push_back(LabelRange{in_effect->prefix, after, *number, in_effect->style});
    for (const LabelRange& range : *existing)
      if (range.start > after) ranges.push_back(range);
  }
  std::vector<LabelRange> kept;
  kept.reserve(ranges.size());
  // Drops ranges that merely carry on from the last kept one, for instance when pages are given
  // the numbers they already had.
  for (auto& range : ranges)
    if (kept.empty() || !continues(kept.back(), range)) kept.push_back(std::move(range));
  // A lone default range says the same as no labels, so the list is emptied and the call below
  // removes PageLabels.
  if (kept.size() == 1 && kept.front() == LabelRange{}) kept.clear();
  return set_page_label_ranges(doc, std::move(kept));
}

}  // namespace folium_organize::labels
