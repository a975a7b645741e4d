// The XFA runner's small helpers: SOM texts without brackets, instance splits, the container
// search, reset targets and the changes in words.

#include <vector>

#include "folium/engine/xfa_runner.hpp"

namespace folium_engine::xfa {

namespace {

// Works on SOM texts and on the form tree they name. Matching a reset target strips brackets and
// blanks from the texts, cuts them at the dots with empty pieces dropped, and compares piece by
// piece; splitting an instance keeps the brackets in the parent's text. The container search and
// the wording of the changes stand on their own.
std::vector<std::string_view> pieces(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= s.size()) {
    const auto dot = s.find('.', start);
    const auto end = dot == std::string_view::npos ? s.size() : dot;
    if (end > start) out.push_back(s.substr(start, end - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return out;
}

std::string_view target_trimmed(std::string_view s) {
  constexpr std::string_view kBlank = " \t\n\r\f\v";
  const auto b = s.find_first_not_of(kBlank);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(kBlank) - b + 1);
}

}  // namespace

// Drops each bracketed part: "form[0].row[12]" becomes "form.row". After a '[' that is never
// closed, the rest is dropped.
std::string plain_som(std::string_view som) {
  std::string out;
  out.reserve(som.size());
  bool skipping = false;
  for (const char c : som) {
    if (c == '[') {
      skipping = true;
    } else if (c == ']') {
      skipping = false;
    } else if (!skipping) {
      out += c;
    }
  }
  return out;
}

// Gives nothing when the text yields no path.
std::optional<InstanceSplit> split_instance(const folium_xfa::model::Template& form,
                                            std::string_view som) {
  auto path = folium_xfa::data::data_path(form.root, som);
  if (path.empty()) return std::nullopt;
  InstanceSplit out;
  // The name and index are taken from the last step before it is removed; what remains is the
  // parent's path.
  out.name = std::move(path.back().name);
  out.index = path.back().index;
  path.pop_back();
  out.parent_path = std::move(path);
  const auto dot = som.rfind('.');
  // Cut from the original text, so "form[0].row[2]" gives "form[0]". Without a dot the parent text
  // stays empty.
  if (dot != std::string_view::npos) out.parent_som = std::string(som.substr(0, dot));
  return out;
}

// Searches depth first, the node before its children. A field never matches, but its children are
// still searched. The result points into the tree passed in and lives no longer than it.
const folium_xfa::script::FormNode* find_container(const folium_xfa::script::FormNode& node,
                                                   std::string_view som, std::size_t depth) {
  if (node.som == som && node.kind != folium_xfa::script::FormKind::Field) return &node;
  if (depth == 0) return nullptr;
  for (const auto& child : node.children) {
    if (const auto* found = find_container(child, som, depth - 1)) return found;
  }
  return nullptr;
}

// True when the target's names occur as an unbroken run in `som`. Target "xfa.form.page.name"
// becomes {page, name} and matches "form[0].page[1].name[0]" from its second piece; indexes play
// no part.
bool Runner::reset_matches(std::string_view som, std::string_view target) {
  const std::string a = plain_som(som);
  std::string b = plain_som(target_trimmed(target));
  if (b.starts_with("xfa.form."))
    b.erase(0, 9);
  else if (b.starts_with("$form."))
    b.erase(0, 6);
  // The pieces are views into `a` and `b`, so the prefix must be erased before this point.
  const auto have = pieces(a);
  const auto want = pieces(b);
  // An empty target matches nothing, rather than everything.
  if (want.empty() || want.size() > have.size()) return false;
  for (std::size_t start = 0; start + want.size() <= have.size(); ++start) {
    bool all = true;
    for (std::size_t i = 0; i < want.size() && all; ++i) all = have[start + i] == want[i];
    if (all) return true;
  }
  return false;
}

// Zero counts are left out: one value and two objects give "1 field value, 2 shown, hidden or
// locked objects". With no changes the text is empty.
std::string Changes::describe() const {
  struct Part {
    std::uint64_t count;
    const char* one;
    const char* other;
  } const parts[] = {
      {values, "field value", "field values"},
      {rows, "added or removed row", "added or removed rows"},
      {objects, "shown, hidden or locked object", "shown, hidden or locked objects"},
  };
  std::string out;
  for (const Part& p : parts) {
    if (p.count == 0) continue;
    if (!out.empty()) out += ", ";
    out += std::to_string(p.count) + " " + (p.count == 1 ? p.one : p.other);
  }
  return out;
}

}  // namespace folium_engine::xfa
