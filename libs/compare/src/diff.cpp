/*
 * Computes the edit script between two token lists and appends it to the caller's ops. diff_tokens
 * strips the common ends, then handles the middle in one of three ways: myers for a shortest
 * script, a cut at the words found by anchors with a recursive call for each gap, or one block of
 * deletes and inserts. Ops carry no positions, so prefix, middle and suffix must be appended
 * strictly from left to right. diff wraps bare hashes in tokens with empty text, so there the hash
 * alone decides.
 */
#include "folium/compare/compare.hpp"
#include "tokens.hpp"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace folium_compare {
namespace detail {
namespace {

// Middles up to this many words in all run through Myers' algorithm, whose trace grows
// with the square of the edit distance; larger ones are cut at unique words first.
constexpr std::size_t kMyersLimit = 3000;
// Depths 0 to 8 may cut at anchors; at 9 a large middle becomes one block, which bounds the
// recursion.
constexpr unsigned kMaxAnchorDepth = 9;

void emit(std::vector<Op>& ops, Op op, std::size_t n) { ops.insert(ops.end(), n, op); }

// Myers' greedy shortest edit script, with every pass's row of furthest x values kept so
// the path can be traced back.
void myers(std::span<const Token> a, std::span<const Token> b, std::vector<Op>& ops) {
  const std::int64_t n = static_cast<std::int64_t>(a.size());
  const std::int64_t m = static_cast<std::int64_t>(b.size());
  const std::int64_t max = n + m;
  // Diagonal k is x - y, from -max to max, and a pass also reads its neighbours k - 1 and k + 1.
  // Sizes 2 and 1 give max 3, offset 4 and 9 entries, for k from -4 to 4.
  const std::int64_t offset = max + 1;
  std::vector<std::int32_t> v(static_cast<std::size_t>(2 * max + 3), 0);
  auto at = [&](std::vector<std::int32_t>& row, std::int64_t k) -> std::int32_t& {
    return row[static_cast<std::size_t>(k + offset)];
  };
  // trace[d] holds V[-d..d] after pass d.
  std::vector<std::vector<std::int32_t>> trace;
  std::int64_t final_d = 0;
  for (std::int64_t d = 0; d <= max; ++d) {
    bool done = false;
    // After d edits k has the parity of d, so steps of 2 are enough, and the neighbours still hold
    // the values of pass d - 1.
    for (std::int64_t k = -d; k <= d; k += 2) {
      std::int64_t x;
      // Coming from k + 1 is an insert, from k - 1 a delete. The neighbour with the larger x wins,
      // so swapping one word for another comes out as delete, then insert. Pass 0 reads the zero
      // at k = 1, which starts the path at x = 0.
      if (k == -d || (k != d && at(v, k - 1) < at(v, k + 1)))
        x = at(v, k + 1);
      else
        x = at(v, k - 1) + 1;
      std::int64_t y = x - k;
      while (x < n && y < m && a[static_cast<std::size_t>(x)] == b[static_cast<std::size_t>(y)]) {
        ++x;
        ++y;
      }
      at(v, k) = static_cast<std::int32_t>(x);
      if (x >= n && y >= m) {
        done = true;
        break;
      }
    }
    // Only the 2d + 1 entries around the middle are kept, so diagonal k sits at index k + d of its
    // row.
    trace.emplace_back(v.begin() + (offset - d), v.begin() + (offset + d + 1));
    if (done) {
      final_d = d;
      break;
    }
  }

  std::vector<Op> reversed;
  reversed.reserve(static_cast<std::size_t>(n + m));
  std::int64_t x = n, y = m;
  // Walks back from the end, repeating the forward choice on the row of the pass before. Each step
  // yields the equal words that followed the edit, then the edit itself, hence the reversed order.
  for (std::int64_t d = final_d; d > 0; --d) {
    const auto& prev = trace[static_cast<std::size_t>(d - 1)];
    auto pv = [&](std::int64_t k) { return prev[static_cast<std::size_t>(k + (d - 1))]; };
    const std::int64_t k = x - y;
    const bool down = k == -d || (k != d && pv(k - 1) < pv(k + 1));
    const std::int64_t prev_k = down ? k + 1 : k - 1;
    const std::int64_t prev_x = pv(prev_k);
    const std::int64_t prev_y = prev_x - prev_k;
    while (x > prev_x && y > prev_y) {
      reversed.push_back(Op::Equal);
      --x;
      --y;
    }
    reversed.push_back(down ? Op::Insert : Op::Delete);
    x = prev_x;
    y = prev_y;
  }
  while (x > 0 && y > 0) {
    reversed.push_back(Op::Equal);
    --x;
    --y;
  }
  ops.insert(ops.end(), reversed.rbegin(), reversed.rend());
}

struct Occurrence {
  std::size_t old_count = 0;
  std::size_t new_count = 0;
  std::size_t old_pos = 0;
  std::size_t new_pos = 0;
};

struct TokenHash {
  std::size_t operator()(const Token& t) const { return static_cast<std::size_t>(t.hash); }
};

// The longest chain of words unique to both middles whose positions increase on both
// sides, as (old, new) position pairs.
std::vector<std::pair<std::size_t, std::size_t>> anchors(std::span<const Token> a,
                                                         std::span<const Token> b) {
  std::unordered_map<Token, Occurrence, TokenHash> seen;
  seen.reserve(a.size() + b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto& o = seen[a[i]];
    // The position kept is that of the first occurrence; it is used only when the count on both
    // sides stays at 1.
    if (o.old_count++ == 0) o.old_pos = i;
  }
  for (std::size_t j = 0; j < b.size(); ++j) {
    auto& o = seen[b[j]];
    if (o.new_count++ == 0) o.new_pos = j;
  }
  std::vector<std::pair<std::size_t, std::size_t>> unique;
  for (const auto& [token, o] : seen)
    if (o.old_count == 1 && o.new_count == 1) unique.emplace_back(o.old_pos, o.new_pos);
  // The map has no fixed order. Sorted by old position, the pairs need only rising new positions
  // to form a chain.
  std::sort(unique.begin(), unique.end());

  // Patience sorting: each pile's top is the anchor ending the best chain of that length;
  // each anchor remembers the top of the pile before its own.
  std::vector<std::size_t> tops;  // indices into `unique`
  std::vector<std::ptrdiff_t> back(unique.size(), -1);
  for (std::size_t i = 0; i < unique.size(); ++i) {
    // New positions 2, 0, 1: 2 opens a pile, 0 replaces it, 1 opens a second pile and points back
    // to 0, so the chain is 0, 1.
    auto pile = std::lower_bound(
        tops.begin(), tops.end(), unique[i].second,
        [&](std::size_t top, std::size_t pos) { return unique[top].second < pos; });
    if (pile != tops.begin()) back[i] = static_cast<std::ptrdiff_t>(*(pile - 1));
    if (pile == tops.end())
      tops.push_back(i);
    else
      *pile = i;
  }
  std::vector<std::pair<std::size_t, std::size_t>> chain;
  if (tops.empty()) return chain;
  for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(tops.back()); i >= 0;
       i = back[static_cast<std::size_t>(i)])
    chain.push_back(unique[static_cast<std::size_t>(i)]);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

}  // namespace

void diff_tokens(std::span<const Token> a, std::span<const Token> b, std::vector<Op>& ops,
                 unsigned depth) {
  std::size_t prefix = 0;
  while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
  std::size_t suffix = 0;
  // The suffix may use only what the prefix left, or a word would count twice: "a a" against "a"
  // has prefix 1 and suffix 0.
  while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
         a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
    ++suffix;
  emit(ops, Op::Equal, prefix);

  const auto ma = a.subspan(prefix, a.size() - prefix - suffix);
  const auto mb = b.subspan(prefix, b.size() - prefix - suffix);
  const std::size_t e = ma.size(), f = mb.size();
  if (e + f <= kMyersLimit) {
    if (e == 0 || f == 0) {
      emit(ops, Op::Delete, e);
      emit(ops, Op::Insert, f);
    } else {
      myers(ma, mb, ops);
    }
  } else {
    const auto chain = depth < kMaxAnchorDepth ? anchors(ma, mb)
                                               : std::vector<std::pair<std::size_t, std::size_t>>{};
    if (chain.empty()) {
      emit(ops, Op::Delete, e);
      emit(ops, Op::Insert, f);
    } else {
      std::size_t i = 0, j = 0;
      // Chain positions rise on both sides, so neither gap length can go below zero. Each gap is
      // diffed on its own, then the anchor adds its one Equal.
      for (const auto& [ai, bj] : chain) {
        diff_tokens(ma.subspan(i, ai - i), mb.subspan(j, bj - j), ops, depth + 1);
        ops.push_back(Op::Equal);
        i = ai + 1;
        j = bj + 1;
      }
      diff_tokens(ma.subspan(i), mb.subspan(j), ops, depth + 1);
    }
  }
  emit(ops, Op::Equal, suffix);
}

}  // namespace detail

void diff(std::span<const std::uint64_t> old_hashes, std::span<const std::uint64_t> new_hashes,
          std::vector<Op>& ops, unsigned depth) {
  std::vector<detail::Token> a, b;
  a.reserve(old_hashes.size());
  b.reserve(new_hashes.size());
  for (auto h : old_hashes) a.push_back({h, {}});
  for (auto h : new_hashes) b.push_back({h, {}});
  detail::diff_tokens(a, b, ops, depth);
}

}  // namespace folium_compare
