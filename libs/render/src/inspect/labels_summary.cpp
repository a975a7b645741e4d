// Page labels from the catalog's /PageLabels number tree. The walk and the texts are
// bounded, and any fault of the tree drops every label with one warning: a wrong label
// would be worse than the physical page number.

#include <algorithm>
#include <cstdint>
#include <expected>
#include <limits>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "folium/cos/page_labels.hpp"
#include "folium/render/inspect/summary.hpp"

namespace folium_render::inspect {

using namespace structure;

namespace {

constexpr std::size_t MAX_RAW_PREFIX = 2050;
// Applied twice and separately: to the sum of all range prefixes in `range`, and to the sum of all
// finished labels in `label_pages`.
constexpr std::uint64_t MAX_TOTAL_BYTES = 4'194'304;

// A failure of the whole step: one of the kinds from LabelsUnresolved to LabelsTotal.
struct Failed {
  DocWarningKind kind;
};

// Without a style the label is the prefix alone, and `first` has no effect.
struct Range {
  std::string prefix;
  std::uint64_t first = 1;
  std::optional<std::string> style;
};

// Serves one `run`. The results gather in `labels_` and `warnings_`, which may be partly filled
// when `run` fails, so the caller must take them only on success. `DocInfo` is read for its page
// count and is not changed here.
class LabelReader {
 public:
  LabelReader(const Inspector& in, DocInfo& info) : in_(in), info_(info) {}

  // Fills `labels_` and `warnings_`, or gives the failure.
  std::optional<Failed> run(const Dict& root) {
    if (auto f = walk(root)) return f;
    std::map<std::uint64_t, Range> ranges;
    std::uint64_t prefix_total = 0;
    // The map yields the ranges by ascending start, whatever order the tree had. Each one adds to
    // `prefix_total`, so the limit covers all of them together.
    for (const auto& [start, d] : range_dicts_) {
      auto r = range(*d, prefix_total);
      if (!r) return r.error();
      ranges.emplace(start, std::move(*r));
    }
    if (ranges.empty()) return std::nullopt;
    return label_pages(ranges);
  }

  std::vector<std::pair<std::size_t, std::string>> labels_;
  std::vector<DocWarning> warnings_;

 private:
  // Unlike `Inspector::resolve`, a reference that can't be followed is an error here and ends the
  // whole walk.
  std::expected<const Object*, Failed> resolve(const Object& obj) const {
    auto r = in_.source().dereference(obj);
    if (!r) return std::unexpected(Failed{DocWarningKind::LabelsUnresolved});
    return r->object;
  }

  std::optional<Failed> walk(const Dict& root) {
    // The list works as a stack, so the last kid of a node is visited first. `budget` pays for
    // each node, each key and value pair and each kid entry, which bounds the work even in a wide,
    // flat tree.
    std::vector<std::pair<const Dict*, std::uint64_t>> pending{{&root, 0}};
    std::unordered_set<const Dict*> visited;
    std::uint64_t budget = LABEL_TREE_BUDGET;
    while (!pending.empty()) {
      auto [node, depth] = pending.back();
      pending.pop_back();
      if (budget == 0) return Failed{DocWarningKind::LabelsTooMany};
      if (depth > MAX_LABEL_TREE_DEPTH) return Failed{DocWarningKind::LabelsTooDeep};
      if (!visited.insert(node).second) {
        // Any second visit fails, also when two parents merely share a node without forming a
        // loop.
        return Failed{DocWarningKind::LabelsCycle};
      }
      const Object* nums = node->get("Nums");
      budget -= 1;
      if (nums) {
        auto r = resolve(*nums);
        if (!r) return r.error();
        if (const Array* a = (*r)->as_array()) {
          // Half the size rounded up: five elements cost 3, although the loop below reads only two
          // full pairs.
          const std::uint64_t pairs = a->size() - a->size() / 2;
          if (budget < pairs) return Failed{DocWarningKind::LabelsTooMany};
          budget -= pairs;
          for (std::size_t i = 0; i + 1 < a->size(); i += 2) {
            auto key = resolve((*a)[i]);
            if (!key) return key.error();
            auto value = resolve((*a)[i + 1]);
            if (!value) return value.error();
            const std::int64_t* start = (*key)->as_int();
            const Dict* d = (*value)->dict_view();
            // A pair with an unusable key or value is skipped without a warning, whereas a failed
            // reference above drops all labels.
            if (!start || *start < 0 || !d) continue;
            const auto s = static_cast<std::uint64_t>(*start);
            // The range read last wins. Within one array that is the later pair, but across kids
            // it is the earlier kid, because the stack visits that one last.
            auto [it, fresh] = range_dicts_.insert_or_assign(s, d);
            if (!fresh) {
              // Starts are zero-based page indices; the warning counts pages from 1.
              warnings_.push_back(DocWarning::labels_range_twice(s + 1));
            }
          }
        }
      }
      const Object* kids = node->get("Kids");
      if (kids) {
        auto r = resolve(*kids);
        if (!r) return r.error();
        if (const Array* a = (*r)->as_array()) {
          const std::uint64_t n = a->size();
          if (budget < n) return Failed{DocWarningKind::LabelsTooMany};
          budget -= n;
          // Bounds the stack itself before the kids are pushed. The comparison comes first because
          // the unsigned subtraction would wrap if more were pending than the budget.
          const std::uint64_t room =
              pending.size() > LABEL_TREE_BUDGET ? 0 : LABEL_TREE_BUDGET - pending.size();
          if (room < n) return Failed{DocWarningKind::LabelsPending};
          // Fails before the kids are resolved, even if none of them turns out to be a dictionary.
          if (depth == MAX_LABEL_TREE_DEPTH && n != 0) return Failed{DocWarningKind::LabelsTooDeep};
          for (const Object& kid : *a) {
            auto k = resolve(kid);
            if (!k) return k.error();
            if (const Dict* d = (*k)->dict_view()) pending.emplace_back(d, depth + 1);
          }
        }
      }
    }
    return std::nullopt;
  }

  // Here a reference that can't be followed just leaves the default in place. Only a prefix over a
  // limit gives a failure.
  std::expected<Range, Failed> range(const Dict& d, std::uint64_t& prefix_total) const {
    Range out;
    if (const Object* st = d.get("St")) {
      auto r = in_.source().dereference(*st);
      if (r) {
        // Anything but an integer of 2 or more leaves `first` at 1, so zero and negative starts
        // number from 1.
        if (const std::int64_t* v = r->object->as_int(); v && *v >= 2) {
          out.first = static_cast<std::uint64_t>(*v);
        }
      }
    }
    if (const Object* p = d.get("P")) {
      auto r = in_.source().dereference(*p);
      if (r) {
        const Object& v = *r->object;
        const std::string* raw = nullptr;
        if (const auto* n = v.as_name()) raw = &n->bytes;
        if (const auto* s = v.as_string()) raw = &s->bytes;
        if (raw) {
          // The raw size is tested before any decoding, which keeps that work small. The decoded
          // text is measured again below, as decoding and trimming can change its length.
          if (raw->size() > MAX_RAW_PREFIX)
            return std::unexpected(Failed{DocWarningKind::LabelsRawPrefix});
          out.prefix = in_.text(d, "P").value_or("");
          if (out.prefix.size() > MAX_LABEL_BYTES) {
            return std::unexpected(Failed{DocWarningKind::LabelsPrefix});
          }
        }
      }
    }
    const std::uint64_t len = out.prefix.size();
    // The sum stops at the largest value instead of wrapping, so the limit test below can't be
    // passed by overflow.
    prefix_total = prefix_total > std::numeric_limits<std::uint64_t>::max() - len
                       ? std::numeric_limits<std::uint64_t>::max()
                       : prefix_total + len;
    if (prefix_total > MAX_TOTAL_BYTES) {
      return std::unexpected(Failed{DocWarningKind::LabelsPrefixTotal});
    }
    if (const Object* s = d.get("S")) {
      auto r = in_.source().dereference(*s);
      if (r) {
        if (const auto* n = r->object->as_name()) out.style = n->bytes;
      }
    }
    return out;
  }

  std::optional<Failed> label_pages(const std::map<std::uint64_t, Range>& ranges) {
    std::uint64_t total = 0;
    const std::size_t pages = info_.pages.size();
    for (std::size_t i = 0; i < pages; ++i) {
      // `upper_bound` finds the first range that starts after the page, and the one before it
      // applies. With ranges at 0 and 4, page 3 uses 0 and page 5 uses 4; a page before the first
      // range gets no label.
      auto it = ranges.upper_bound(i);
      if (it == ranges.begin()) continue;
      --it;
      const std::uint64_t start = it->first;
      const Range& r = it->second;
      // A style that is not exactly one byte counts as none, which leaves the prefix alone.
      const char style = r.style && r.style->size() == 1 ? (*r.style)[0] : '\0';
      const bool numbered =
          style == 'D' || style == 'R' || style == 'r' || style == 'A' || style == 'a';
      std::string number_text;
      if (numbered) {
        const std::uint64_t offset = i - start;
        // Tested before the addition because `first` comes from the document. For page 5 in a
        // range at 4 with `first` 10, the offset is 1 and the number 11.
        if (offset > std::numeric_limits<std::uint64_t>::max() - r.first) {
          return Failed{DocWarningKind::LabelsOverflow};
        }
        const std::uint64_t number = offset + r.first;
        // Can't wrap: `range` has already refused prefixes longer than `MAX_LABEL_BYTES`.
        const std::size_t room = MAX_LABEL_BYTES - r.prefix.size();
        std::optional<std::string> text;
        if (style == 'D') {
          text = std::to_string(number);
          if (text->size() > room) text.reset();
        } else if (style == 'R' || style == 'r') {
          text = folium_cos::page_labels::roman(number, room);
        } else {
          text = folium_cos::page_labels::alpha(number, room);
        }
        if (!text) {
          // Only this page loses its label. The search keeps the warning to one per range, however
          // many of its pages are too long.
          DocWarning w = DocWarning::labels_too_long(start + 1, MAX_LABEL_BYTES);
          if (std::find(warnings_.begin(), warnings_.end(), w) == warnings_.end()) {
            warnings_.push_back(std::move(w));
          }
          continue;
        }
        // Only the number is raised to capitals; the prefix keeps its own case.
        if (style == 'R' || style == 'A') {
          for (char& c : *text) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
          }
        }
        number_text = std::move(*text);
      }
      std::string label = r.prefix + number_text;
      if (label.empty()) continue;
      total += label.size();
      if (total > MAX_TOTAL_BYTES) return Failed{DocWarningKind::LabelsTotal};
      labels_.emplace_back(i, std::move(label));
    }
    return std::nullopt;
  }

  const Inspector& in_;
  DocInfo& info_;
  std::map<std::uint64_t, const Dict*> range_dicts_;
};

}  // namespace

// Needs `info.pages` to be filled already, since labels are made for and stored into those pages.
// An entry of the wrong type is ignored without a warning.
void read_page_labels(const Inspector& in, const Dict& catalog, DocInfo& info) {
  const Object* entry = catalog.get("PageLabels");
  if (!entry) return;
  auto resolved = in.source().dereference(*entry);
  if (!resolved) {
    info.warnings.push_back(DocWarning::of(DocWarningKind::LabelsUnresolved));
    return;
  }
  const Object& root = *resolved->object;
  const Dict* d = root.dict_view();
  if (!d) return;

  LabelReader reader(in, info);
  // On failure the reader's labels and its own warnings are dropped, so `info` gains just the one
  // warning.
  if (auto failed = reader.run(*d)) {
    info.warnings.push_back(DocWarning::of(failed->kind));
    return;
  }
  for (auto& [page, label] : reader.labels_) info.pages[page].label = std::move(label);
  for (DocWarning& w : reader.warnings_) info.warnings.push_back(std::move(w));
}

}  // namespace folium_render::inspect
