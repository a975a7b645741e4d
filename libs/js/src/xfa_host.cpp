// The script host's node table, its effect recorder and its instance operations.

#include <algorithm>
#include <iterator>
#include <limits>

#include "formcalc_text.hpp"
#include "folium/js/xfa_host.hpp"

namespace folium_js::xfa {

using formcalc::say;

namespace {

// Indexed by the variant's alternative number in effect_name, so the order must follow XfaEffect.
// The assertion below checks only the count, not the order.
constexpr std::string_view kEffectNames[] = {
    "SetValue", "SetPresence", "SetAccess", "AddInstance", "RemoveInstance",
    "Message",  "ResetData",   "Print",     "Save",        "GotoUrl",
    "SetFocus", "Beep",        "Recalculate", "Relayout"};
static_assert(std::size(kEffectNames) == std::variant_size_v<XfaEffect>);

// Node properties that are recognised but not modelled.
constexpr std::string_view kUnmodelled[] = {
    "font",      "para",       "bind",      "keep",        "desc",          "ui",
    "border",    "margin",     "assist",    "format",      "layout",        "locale",
    "extras",    "caption",    "colSpan",   "items",       "model",         "event",
    "fillColor", "fontColor",  "borderColor", "editValue", "calculate",     "traversal",
    "validate",  "relevant",   "dataNode",  "defaultValue", "selectedIndex", "oneOfChild",
    "minH",      "maxH",       "minW",      "maxW",        "h",             "w",
    "x",         "y"};

// The byte length of the first `chars` characters of UTF-8 `text`, or nothing when it has
// no more than that many.
std::optional<std::size_t> cut_point(std::string_view text, std::size_t chars) {
  // A character takes at least one byte, so text this short needs no scan.
  if (text.size() <= chars) return std::nullopt;
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Continuation bytes are not counted, so a cut falls at the start of a character. With two
    // characters allowed, "aéb" is cut at byte 3, after both bytes of "é".
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (seen == chars) return i;
    ++seen;
  }
  return std::nullopt;
}

// The first character encodes the kind of effect, which keeps a value and a presence set on the
// same path apart.
std::string key_of(std::size_t code, const std::string& som) {
  std::string key(1, static_cast<char>('0' + code));
  key += som;
  return key;
}

}  // namespace

// Appends the node and then its subtree, so a parent comes before its children and the table index
// serves as the link. A node beyond the depth or size limit is left out with everything below it.
std::optional<std::size_t> flatten(XfaNode&& node, std::optional<std::size_t> parent,
                                   std::vector<HNode>& table, std::size_t depth) {
  if (depth > kMaxNodeDepth || table.size() >= kMaxNodes) return std::nullopt;
  HNode h;
  h.max = node.max;
  h.parent = parent;
  h.name = std::move(node.name);
  h.som = std::move(node.som);
  h.value = std::move(node.value);
  h.presence = node.presence.empty() ? "visible" : std::move(node.presence);
  h.access = node.access.empty() ? "open" : std::move(node.access);
  h.min = node.min;
  h.index = node.index;
  h.numeric = node.numeric;
  h.repeatable = node.repeatable;
  // A kind number above 5 is treated as a subform instead of being cast to a value outside the
  // enum.
  h.kind = node.kind <= 5 ? static_cast<NodeKind>(node.kind) : NodeKind::Subform;
  // Kept as an index, not a reference, because the recursion grows the table and may move its
  // entries.
  const std::size_t at = table.size();
  table.push_back(std::move(h));
  std::vector<std::size_t> kids;
  for (XfaNode& child : node.children)
    if (auto i = flatten(std::move(child), at, table, depth + 1)) kids.push_back(*i);
  table[at].children = std::move(kids);
  return at;
}

// Pieces are trimmed and empty ones dropped: "a, ,b" gives "a" and "b", and blank text gives an
// empty list.
std::vector<std::string> comma_list(std::string_view text) {
  std::vector<std::string> out;
  while (true) {
    const auto comma = text.find(',');
    const std::string_view piece = formcalc::trim_ascii(text.substr(0, comma));
    if (!piece.empty()) out.emplace_back(piece);
    if (comma == std::string_view::npos) return out;
    text.remove_prefix(comma + 1);
  }
}

// Only records the effect; the values in the node table stay as they are.
void reset_data(XHost& host, std::string_view names) { host.push(effect::ResetData{comma_list(names)}); }

std::string_view effect_name(const XfaEffect& e) { return kEffectNames[e.index()]; }

std::string_view class_name(NodeKind kind) {
  switch (kind) {
    case NodeKind::Form: return "form";
    case NodeKind::Field: return "field";
    case NodeKind::ExclGroup: return "exclGroup";
    case NodeKind::Draw: return "draw";
    case NodeKind::Area: return "area";
    case NodeKind::Subform: break;
  }
  return "subform";
}

bool unmodelled_property(std::string_view name) {
  return std::ranges::find(kUnmodelled, name) != std::end(kUnmodelled);
}

// The ellipsis comes on top of the limit, so a clipped text is one character longer than
// kMaxMessageChars.
std::string clip(std::string_view text) {
  const auto cut = cut_point(text, kMaxMessageChars);
  if (!cut) return std::string(text);
  std::string out(text.substr(0, *cut));
  out += "\u2026";
  return out;
}

// The flag tells the caller that text was lost. No ellipsis is added, since that would become part
// of the value.
std::pair<std::string, bool> clip_value(std::string_view text) {
  const auto cut = cut_point(text, kMaxValueChars);
  if (!cut) return {std::string(text), false};
  return {std::string(text.substr(0, *cut)), true};
}

// Removed nodes stay in the table so that indexes held elsewhere keep their meaning. Check this
// before using an index that may be out of range or refer to a removed node.
bool live(const std::vector<HNode>& nodes, std::size_t node) {
  return node < nodes.size() && !nodes[node].removed;
}

// Direct children only, in child order, so a position in the result is the instance number that
// scripts use.
std::vector<std::size_t> instances(const std::vector<HNode>& nodes, std::size_t parent,
                                   std::string_view name) {
  std::vector<std::size_t> out;
  if (parent >= nodes.size()) return out;
  for (std::size_t c : nodes[parent].children)
    if (live(nodes, c) && nodes[c].name == name) out.push_back(c);
  return out;
}

// Searches depth first in child order. A matching node is not searched further, so a node of the
// same name nested inside it is not reported.
std::vector<std::size_t> descendants_named(const std::vector<HNode>& nodes, std::size_t node,
                                           std::string_view name, std::size_t level) {
  std::vector<std::size_t> out;
  if (level > kMaxNodeDepth || node >= nodes.size()) return out;
  for (std::size_t c : nodes[node].children) {
    if (!live(nodes, c)) continue;
    if (nodes[c].name == name) {
      out.push_back(c);
    } else {
      auto below = descendants_named(nodes, c, name, level + 1);
      out.insert(out.end(), below.begin(), below.end());
    }
  }
  return out;
}

// Wraps the given form in a root named "form", which puts the root at entry 0 and the form itself
// at entry 1.
XHost::XHost(XfaNode form, std::string_view som, std::string title_in, std::uint64_t page_in,
             std::uint64_t page_count_in)
    : title(std::move(title_in)), page(page_in), page_count(page_count_in) {
  XfaNode root;
  root.name = "form";
  root.kind = static_cast<std::uint8_t>(NodeKind::Form);
  root.children.push_back(std::move(form));
  flatten(std::move(root), std::nullopt, nodes, 0);
  // The form is the fallback when no path matches. The loop skips the root because its path is
  // empty and would otherwise match an empty `som`.
  current = nodes.size() > 1 ? 1 : 0;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].kind != NodeKind::Form && nodes[i].som == som) {
      current = i;
      break;
    }
  }
}

// Returns false when the list is full, so that callers do not remember a position for an effect
// that was never stored.
bool XHost::append(XfaEffect e) {
  if (effects_.size() >= kMaxEffects) {
    ++changes_dropped_;
    return false;
  }
  effects_.push_back(std::move(e));
  return true;
}

// Messages have their own limit, and setting a value, presence or access replaces an earlier
// setting where it can. Other effects are appended in order.
void XHost::push(XfaEffect e) {
  const std::size_t code = e.index();
  if (auto* m = std::get_if<effect::Message>(&e)) {
    m->text = clip(m->text);
    if (messages_shown_ >= kMaxMessages) {
      ++messages_dropped_;
      return;
    }
    ++messages_shown_;
    append(std::move(e));
    return;
  }
  const std::string* som = nullptr;
  if (auto* v = std::get_if<effect::SetValue>(&e)) {
    auto [text, cut] = clip_value(v->value);
    if (cut) ++values_cut_;
    v->value = std::move(text);
    som = &v->som;
  } else if (auto* p = std::get_if<effect::SetPresence>(&e)) {
    som = &p->som;
  } else if (auto* a = std::get_if<effect::SetAccess>(&e)) {
    som = &a->som;
  }
  if (som) {
    std::string key = key_of(code, *som);
    // A repeated setting overwrites the earlier one in place, but only if that lies after the last
    // structural change. With three rows, setting row[1], removing row[0] and setting row[1] again
    // touches two different nodes, so both settings must stay.
    if (auto it = keyed_.find(key);
        it != keyed_.end() && it->second >= barrier_ && it->second < effects_.size()) {
      effects_[it->second] = std::move(e);
      return;
    }
    // Taken before the append, when the size is the position the new effect will get.
    const std::size_t at = effects_.size();
    if (append(std::move(e))) keyed_[std::move(key)] = at;
    return;
  }
  const bool structural = std::holds_alternative<effect::AddInstance>(e) ||
                          std::holds_alternative<effect::RemoveInstance>(e) ||
                          std::holds_alternative<effect::ResetData>(e);
  // The barrier lies just past the structural effect: stored at position 4, it sets the barrier to
  // 5, and settings at 0 to 3 can no longer be overwritten.
  if (append(std::move(e)) && structural) barrier_ = effects_.size();
}

void XHost::console_line(std::string_view line) {
  if (console_.size() >= kMaxConsoleLines) {
    ++console_dropped_;
    return;
  }
  console_.push_back(clip(line));
}

// Only live fields and exclusion groups take a value; for anything else nothing changes and the
// result is false.
bool XHost::set_value(std::size_t node, std::string_view text) {
  if (!live(nodes, node)) return false;
  if (nodes[node].kind != NodeKind::Field && nodes[node].kind != NodeKind::ExclGroup)
    return false;
  auto [value, cut] = clip_value(text);
  // Counted here: the recording below sees the text already cut and counts nothing more.
  if (cut) ++values_cut_;
  // Copied into the table first, because the next line moves the text into the effect.
  nodes[node].value = value;
  push(effect::SetValue{nodes[node].som, std::move(value)});
  return true;
}

// Copies a node's structure and settings but not its value or path, which stay empty. The caller
// must link the copy into the parent's children and call renumber to build the paths.
std::optional<std::size_t> XHost::clone_subtree(std::size_t source, std::size_t parent,
                                                std::size_t depth) {
  if (depth > kMaxNodeDepth || nodes.size() >= kMaxNodes || source >= nodes.size())
    return std::nullopt;
  HNode copy;
  {
    // The reference lives only in this block: the push_back below may move the table and leave it
    // dangling.
    const HNode& s = nodes[source];
    copy.name = s.name;
    copy.kind = s.kind;
    copy.numeric = s.numeric;
    copy.repeatable = s.repeatable;
    copy.presence = s.presence;
    copy.access = s.access;
    copy.max = s.max;
    copy.min = s.min;
    copy.index = s.index;
  }
  copy.parent = parent;
  const std::size_t at = nodes.size();
  nodes.push_back(std::move(copy));
  // A copy of the list, since the recursive calls add to `nodes` and would invalidate a reference
  // into it.
  const std::vector<std::size_t> kids = nodes[source].children;
  for (std::size_t c : kids) {
    if (c >= nodes.size() || nodes[c].removed) continue;
    // Of a repeated child only the first instance is copied, so a new row starts with one of each
    // however many the source row had.
    if (nodes[c].repeatable && nodes[c].index != 0) continue;
    if (auto made = clone_subtree(c, at, depth + 1)) nodes[at].children.push_back(*made);
  }
  return at;
}

// Rebuilds the paths of a node and everything below it. The parent's path must already be right,
// because each path extends it: "form1[0]" with name "row" and index 2 gives "form1[0].row[2]".
void XHost::renumber(std::size_t node, std::size_t depth) {
  if (depth > kMaxNodeDepth || node >= nodes.size()) return;
  std::string parent_path;
  if (auto p = nodes[node].parent; p && *p < nodes.size()) parent_path = nodes[*p].som;
  HNode& x = nodes[node];
  if (!x.name.empty() && x.name[0] != '#') {
    x.som = parent_path.empty() ? say("{}[{}]", x.name, x.index)
                                : say("{}.{}[{}]", parent_path, x.name, x.index);
  } else {
    // A node without a name, or whose name starts with '#', adds no step and shares its parent's
    // path.
    x.som = parent_path;
  }
  const std::vector<std::size_t> kids = nodes[node].children;
  for (std::size_t c : kids) renumber(c, depth + 1);
}

// Copies the first live instance, so at least one must exist. Nothing is added when the node is
// not repeatable, its maximum is reached or this host has used up its allowance of added
// instances.
std::optional<std::size_t> XHost::add_instance(std::size_t parent, std::string_view name) {
  const auto list = instances(nodes, parent, name);
  if (list.empty()) return std::nullopt;
  const HNode& first = nodes[list.front()];
  if (!first.repeatable || (first.max && list.size() >= *first.max) ||
      instances_added_ >= kMaxAddedInstances)
    return std::nullopt;
  const auto copy = clone_subtree(list.front(), parent, 0);
  if (!copy) return std::nullopt;
  // Indexes start at 0, so the third instance gets 2, the size of the list before the addition.
  nodes[*copy].index = list.size();
  auto& kids = nodes[parent].children;
  // Placed right after the last live instance, which keeps the instances together and in index
  // order among the other children.
  const auto last = std::find(kids.begin(), kids.end(), list.back());
  if (last == kids.end()) {
    kids.push_back(*copy);
  } else {
    kids.insert(last + 1, *copy);
  }
  // Needs the new index, and must come before the push, which reads the finished path.
  renumber(*copy, 0);
  ++instances_added_;
  push(effect::AddInstance{nodes[*copy].som});
  return copy;
}

// Does nothing for a position out of range, or when removal would leave fewer than the minimum.
// One instance stays even if that minimum is 0.
void XHost::remove_instance(std::size_t parent, std::string_view name, std::uint64_t position) {
  const auto list = instances(nodes, parent, name);
  if (position >= list.size()) return;
  const std::size_t r = list[position];
  if (list.size() <= std::max<std::uint64_t>(nodes[r].min, 1)) return;
  nodes[r].removed = true;
  // Later instances move down by one: with four, removing position 1 turns 2 into 1 and 3 into 2,
  // and their paths are rebuilt to match.
  for (std::size_t j = position + 1; j < list.size(); ++j) {
    nodes[list[j]].index = j - 1;
    renumber(list[j], 0);
  }
  // The removed node was not renumbered, so this is still the path it had before the others moved.
  push(effect::RemoveInstance{nodes[r].som});
}

// Adds at the end or removes from the end, one instance at a time, until the count fits or a step
// is refused. A count of 0 therefore still leaves one instance.
void XHost::set_instances(std::size_t parent, std::string_view name, std::uint64_t count) {
  const std::uint64_t target = std::min<std::uint64_t>(count, kMaxAddedInstances);
  // The fixed number of steps bounds the loop whatever the counts are.
  for (int step = 0; step < 1001; ++step) {
    const std::size_t n = instances(nodes, parent, name).size();
    if (n < target) {
      if (!add_instance(parent, name)) return;
    } else if (n == target) {
      return;
    } else {
      remove_instance(parent, name, n - 1);
      // remove_instance reports nothing, so an unchanged count is the sign that the minimum was
      // reached.
      if (instances(nodes, parent, name).size() == n) return;
    }
  }
}

// One note for each counter above zero, giving the limit that applied and how much was lost.
std::vector<ScriptNote> XHost::notes() const {
  using K = ScriptNoteKind;
  std::vector<ScriptNote> out;
  if (changes_dropped_ > 0) out.push_back(ScriptNote::of(K::ChangesLeftOut, kMaxEffects, changes_dropped_));
  if (messages_dropped_ > 0)
    out.push_back(ScriptNote::of(K::MessagesLeftOut, kMaxMessages, messages_dropped_));
  if (console_dropped_ > 0)
    out.push_back(ScriptNote::of(K::ConsoleLeftOut, kMaxConsoleLines, console_dropped_));
  if (values_cut_ > 0) out.push_back(ScriptNote::of(K::ValuesCut, kMaxValueChars, values_cut_));
  return out;
}

// Hands over the recorded effects and console lines and leaves both lists empty for further
// recording. The node table and the counters behind the notes carry on unchanged.
XfaOutcome XHost::take_outcome() {
  XfaOutcome out;
  out.notes = notes();
  out.effects = std::move(effects_);
  out.console = std::move(console_);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly.
  effects_.clear();
  console_.clear();
  // The keys map to positions in the list just handed over, so they and the barrier must go with
  // it; otherwise a later setting could overwrite an unrelated effect.
  keyed_.clear();
  barrier_ = 0;
  return out;
}

}  // namespace folium_js::xfa
