// SOM expressions as scripts write them, resolved against the host's node table: the form
// anchors, relative names with the scope search for the first name, "parent", ".." for a
// descendant search, and the indexes [n] and [*].

#include <charconv>
#include <unordered_set>

#include "folium/js/xfa_host.hpp"

namespace folium_js::xfa {

namespace {

constexpr std::size_t kMaxSegments = 64;
constexpr std::size_t kMaxAncestors = 64;

std::string_view trim(std::string_view s) {
  constexpr std::string_view kBlank = " \t\r\n\f\v";
  const auto b = s.find_first_not_of(kBlank);
  // Without this, blank text would pass npos to substr as a start, which throws.
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(kBlank) - b + 1);
}

// The anchors, in the order tried, and whether each starts at the root (else at `from`).
struct Anchor {
  std::string_view text;
  bool root;
};
constexpr Anchor kAnchors[] = {{"$form", true},         {"xfa.form", true},
                               {"$record", true},       {"xfa.datasets.data", true},
                               {"xfa.record", true},    {"$", false},
                               {"this", false}};

// Which matches an index text selects: all, one position, or none.
struct Pick {
  bool all = false;
  std::optional<std::uint64_t> at;
};

// No index means the first match and "*" means all. "[2]" and "[+2]" both give position 2, while
// an empty, negative or otherwise malformed index selects nothing.
Pick pick_of(std::optional<std::string_view> index) {
  if (!index) return {.at = 0};
  if (*index == "*") return {.all = true};
  std::string_view digits = *index;
  if (digits == "+" || digits == "-") return {};
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty()) return {};
  for (char c : digits)
    if (c < '0' || c > '9') return {};
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // A number too large for 64 bits ends here and selects nothing.
  if (ec != std::errc() || end != digits.data() + digits.size()) return {};
  return {.at = n};
}

void select(const std::vector<std::size_t>& matches, const Pick& pick,
            std::vector<std::size_t>& out) {
  if (pick.all) {
    out.insert(out.end(), matches.begin(), matches.end());
  } else if (pick.at && *pick.at < matches.size()) {
    // A position past the last match adds nothing and is not an error.
    out.push_back(matches[*pick.at]);
  }
}

}  // namespace

// Walks the text one name at a time, carrying the set of nodes reached so far. For "$form.a[1].b"
// the set is the root, then its second "a", then the first "b" in that. Blank text yields the
// starting node itself.
std::vector<std::size_t> resolve_som(const XHost& host, std::size_t from, std::string_view text) {
  const auto& nodes = host.nodes;
  text = trim(text);
  if (text.empty()) return {from};
  std::vector<std::size_t> set{from};
  for (const Anchor& a : kAnchors) {
    if (!text.starts_with(a.text)) continue;
    const std::string_view rest = text.substr(a.text.size());
    // An anchor must be a whole word. "$formula" matches neither "$form" nor "$", so it is looked
    // up as an ordinary name.
    if (!rest.empty() && rest[0] != '.' && rest[0] != '[') continue;
    // The root is entry 0 because the host's constructor flattens it into the table first.
    set = {a.root ? std::size_t{0} : from};
    if (rest.empty()) return set;
    text = rest;
    break;
  }
  // Only the first name searches the ancestors when the start has no such child.
  bool first = true;
  std::size_t segments = 0;
  std::string_view rest = text;
  while (true) {
    // Has to be read before the dots are stripped, since they are what marks a descendant search.
    const bool descend = rest.starts_with("..");
    while (!rest.empty() && rest[0] == '.') rest.remove_prefix(1);
    const std::size_t name_end = rest.find_first_of("[.");
    const std::string_view name = trim(rest.substr(0, name_end));
    rest = name_end == std::string_view::npos ? std::string_view{} : rest.substr(name_end);
    std::optional<std::string_view> index;
    if (!rest.empty() && rest[0] == '[') {
      const std::size_t close = rest.find(']');
      // Without a closing bracket the rest of the text is taken as the index, so "a[2" reads like
      // "a[2]".
      index = trim(rest.substr(1, close == std::string_view::npos ? std::string_view::npos
                                                                   : close - 1));
      rest = close == std::string_view::npos ? std::string_view{} : rest.substr(close + 1);
    }
    const Pick pick = pick_of(index);
    std::vector<std::size_t> next;
    for (std::size_t node : set) {
      // An empty name matches nothing, so a trailing dot makes the whole expression come back
      // empty.
      if (name.empty() || node >= nodes.size()) continue;
      if (name == "parent") {
        // The index is not consulted for "parent". The root has no parent and simply drops out of
        // the set.
        if (nodes[node].parent) next.push_back(*nodes[node].parent);
        continue;
      }
      if (descend) {
        // The index applies to each starting node separately, not to the joined result:
        // "a[*]..b[1]" takes the second "b" below every "a".
        select(descendants_named(nodes, node, name, 0), pick, next);
        continue;
      }
      auto matches = instances(nodes, node, name);
      if (matches.empty() && first) {
        std::optional<std::size_t> up = nodes[node].parent;
        // Climbs to the nearest ancestor with a live child of that name and stops there; the index
        // then picks among that ancestor's children only. The cap also bounds the walk up the
        // parent links.
        for (std::size_t k = 0; k < kMaxAncestors && up && *up < nodes.size(); ++k) {
          matches = instances(nodes, *up, name);
          if (!matches.empty()) break;
          up = nodes[*up].parent;
        }
      }
      select(matches, pick, next);
    }
    std::unordered_set<std::size_t> seen;
    std::vector<std::size_t> unique;
    // Several nodes can lead to the same one, as siblings do through "parent". The first
    // occurrence is kept, so the order is preserved.
    for (std::size_t n : next)
      if (seen.insert(n).second) unique.push_back(n);
    ++segments;
    first = false;
    if (unique.empty()) return {};
    // At the segment limit the nodes reached so far are returned, and the rest of the text is
    // ignored.
    if (rest.empty() || segments >= kMaxSegments) return unique;
    set = std::move(unique);
  }
}

}  // namespace folium_js::xfa
