// Parsing a typed page selection.

#include "folium/print/range.hpp"

#include <algorithm>
#include <limits>

#include "folium/cos/utf8.hpp"

namespace folium_print::range {
namespace {

// Turns a typed page selection into zero-based page indices, while typed numbers and the numbers
// in errors count from 1. select_pages cuts the text at commas and semicolons and reads an item as
// a label first, then as a range, then as a number, using page_of for single ends and append_range
// for spans. select_listed takes indices that are already zero-based and checks them. Both finish
// in narrow, which applies the subset, then the reversal, and refuses an empty result.
std::string_view trim(std::string_view text) { return folium_cos::utf8::trim_white_space(text); }

// The position of the first equal label is the page index, so with labels i, ii, i the item "i"
// gives 0.
std::optional<std::uint64_t> label_index(std::string_view item, std::span<const std::string> labels) {
  for (std::size_t i = 0; i < labels.size(); ++i)
    if (labels[i] == item) return i;
  return std::nullopt;
}

// Both ends are included and a range may run backwards: 4 to 2 gives 4, 3, 2.
void append_range(Pages& out, std::uint64_t a, std::uint64_t b) {
  if (a <= b)
    for (std::uint64_t p = a;; ++p) {
      out.push_back(p);
      if (p == b) break;
    }
  else
    for (std::uint64_t p = a;; --p) {
      out.push_back(p);
      // Testing after the push ends a descent at page 0 before the unsigned counter would wrap.
      if (p == b) break;
    }
}

// Both ends of a range: a blank left side is the first page, a blank right side the last.
std::expected<std::optional<std::pair<std::uint64_t, std::uint64_t>>, PrintError> ends(
    std::string_view left, std::string_view right, std::uint64_t count,
    std::span<const std::string> labels) {
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  if (!left.empty()) {
    auto p = page_of(left, count, labels);
    if (!p) return std::unexpected(p.error());
    a = *p;
  }
  if (!right.empty()) {
    auto p = page_of(right, count, labels);
    if (!p) return std::unexpected(p.error());
    b = *p;
  } else {
    // Without pages, count - 1 would wrap, so an open right end selects nothing here.
    if (count == 0) return std::nullopt;
    b = count - 1;
  }
  if (left.empty() && count == 0) return std::nullopt;
  return std::pair{a, b};
}

}  // namespace

std::expected<std::uint64_t, PrintError> page_of(std::string_view item, std::uint64_t page_count,
                                                 std::span<const std::string> labels) {
  item = trim(item);
  // Labels win over numbers: with labels 5 and 1, typing "1" gives index 1, the second page.
  if (auto at = label_index(item, labels)) return *at;
  std::string_view digits = item;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  const bool number = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
  if (!number) return std::unexpected(PrintError::NotAPage{std::string(item)});
  std::uint64_t n = 0;
  for (const char c : digits) {
    const auto d = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, so n * 10 + d cannot overflow. With n at 1844674407370955161 a
    // final 5 still fits, and a 6 is refused as not a page.
    if (n > (std::numeric_limits<std::uint64_t>::max() - d) / 10)
      return std::unexpected(PrintError::NotAPage{std::string(item)});
    n = n * 10 + d;
  }
  if (n < 1 || n > page_count) return std::unexpected(PrintError::OutOfRange{n, page_count});
  return n - 1;
}

std::expected<Pages, PrintError> narrow(Pages pages, PageSubset subset, bool reverse) {
  // The subset counts positions in the list, not page numbers: indices 3, 4, 5 with Odd keep 3 and
  // 5. Reversing first would change which ones stay.
  if (subset != PageSubset::All) {
    Pages kept;
    for (std::size_t i = subset == PageSubset::Odd ? 0 : 1; i < pages.size(); i += 2)
      kept.push_back(pages[i]);
    pages = std::move(kept);
  }
  if (reverse) std::reverse(pages.begin(), pages.end());
  if (pages.empty()) return std::unexpected(PrintError::NoPages{});
  return pages;
}

std::expected<Pages, PrintError> select_listed(std::uint64_t page_count,
                                               std::span<const std::uint64_t> pages,
                                               PageSubset subset, bool reverse) {
  for (const std::uint64_t index : pages)
    if (index >= page_count) {
      // The largest index has no successor to report, so it is reported as it is.
      const std::uint64_t n =
          index == std::numeric_limits<std::uint64_t>::max() ? index : index + 1;
      return std::unexpected(PrintError::OutOfRange{n, page_count});
    }
  return narrow(Pages(pages.begin(), pages.end()), subset, reverse);
}

std::expected<Pages, PrintError> select_pages(std::uint64_t page_count,
                                              const std::optional<std::string>& text,
                                              std::span<const std::string> labels,
                                              PageSubset subset, bool reverse) {
  const std::string_view whole = text ? trim(*text) : std::string_view();
  Pages out;
  if (whole.empty()) {
    for (std::uint64_t i = 0; i < page_count; ++i) out.push_back(i);
    return narrow(std::move(out), subset, reverse);
  }
  const bool hyphen_labels = std::any_of(labels.begin(), labels.end(), [](const std::string& l) {
    return l.find('-') != std::string::npos;
  });
  std::size_t at = 0;
  // The last item sets at to size + 1, which ends the loop. After a trailing comma at equals size,
  // giving one blank item that is skipped.
  while (at <= whole.size()) {
    const std::size_t cut = whole.find_first_of(",;", at);
    const std::size_t stop = cut == std::string_view::npos ? whole.size() : cut;
    const std::string_view item = trim(whole.substr(at, stop - at));
    at = stop + 1;
    if (item.empty()) continue;
    if (auto single = label_index(item, labels)) {
      out.push_back(*single);
      continue;
    }
    bool taken = false;
    if (hyphen_labels) {
      const auto labelled = [&](std::string_view part) {
        return part.find('-') != std::string_view::npos && label_index(part, labels).has_value();
      };
      // Tries the hyphens in turn until a side is itself a hyphenated label. With labels A-1 and
      // A-3, "A-1-A-3" splits at the second hyphen. A split that fails is passed over silently,
      // since the plain split below reports the error.
      for (std::size_t h = item.find('-'); h != std::string_view::npos && !taken;
           h = item.find('-', h + 1)) {
        const std::string_view left = trim(item.substr(0, h));
        const std::string_view right = trim(item.substr(h + 1));
        if (!labelled(left) && !labelled(right)) continue;
        auto both = ends(left, right, page_count, labels);
        if (!both) continue;
        if (*both) append_range(out, (*both)->first, (*both)->second);
        taken = true;
      }
    }
    if (taken) continue;
    if (const std::size_t h = item.find('-'); h != std::string_view::npos) {
      // Splits at the first hyphen, so "3-" runs from page 3 to the last and "2-3-4" fails on
      // "3-4".
      auto both = ends(trim(item.substr(0, h)), trim(item.substr(h + 1)), page_count, labels);
      if (!both) return std::unexpected(both.error());
      if (*both) append_range(out, (*both)->first, (*both)->second);
      continue;
    }
    auto page = page_of(item, page_count, labels);
    if (!page) return std::unexpected(page.error());
    out.push_back(*page);
  }
  return narrow(std::move(out), subset, reverse);
}

}  // namespace folium_print::range
