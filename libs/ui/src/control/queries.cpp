/*
 * Lists the widgets on screen for a control client, and clicks or focuses one of them. Listing
 * walks the shared tree under its guard and answers at once; the other two find their target under
 * the same guard, leave it, then queue input through inject and answer with the number it
 * returned. The decimal id text in a listing is what widget_id reads back, so a client can list
 * first and then act by id. Ids are looked up afresh on each request, since the tree may have
 * changed in between.
 */
#include "folium/ui/control/queries.hpp"

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "folium/cos/ascii.hpp"
#include "folium/render/text/search.hpp"
#include "folium/ui/control/input.hpp"
#include "folium/ui/control/params.hpp"
#include "folium/ui/control/wire.hpp"

namespace folium_ui::control {

namespace {

using nlohmann::json;
using loom_ui::gui::Role;

// Both sides of a comparison must go through this fold, or a match would depend on how the client
// typed the text.
std::string lower(std::string_view text) { return folium_render::text::fold_case(text); }

// The same fold over a buffer the caller keeps: most widget texts are ASCII, where it
// only lowers A to Z, and need neither a new string nor the character tables.
void fold_in_place(std::string& text) {
  bool ascii = true;
  for (char& c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
    c = folium_cos::ascii::ascii_lower_char(c);
  }
  // The loop may have lowered a prefix before it met the first non-ASCII byte. That does no harm,
  // as the whole string is folded again here.
  if (!ascii) text = lower(text);
}

bool has_toggled_state(const loom_ui::gui::WidgetNode& w) {
  return w.role == Role::CheckBox || w.flags.toggled || w.flags.mixed;
}

bool has_selected_state(const loom_ui::gui::WidgetNode& w) {
  return w.role == Role::Tab || w.flags.selected;
}

std::string id_text(Id id) { return std::to_string(id); }

// The one action batch a widget query queues.
std::uint32_t queue_action(FrameShared& shared, loom_ui::gui::ActionKind kind, Id target) {
  std::vector<Batch> batches;
  batches.push_back({loom_ui::gui::Action{target, kind, {}}});
  return inject(shared, std::move(batches));
}

}  // namespace

std::optional<Id> widget_id(const json& value) {
  // Tested before the signed case because nlohmann keeps parsed non-negative integers as unsigned,
  // and those above the int64 maximum would not survive a signed read.
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer()) {
    const std::int64_t n = value.get<std::int64_t>();
    if (n < 0) return std::nullopt;
    return static_cast<Id>(n);
  }
  if (!value.is_string()) return std::nullopt;
  std::string_view text = value.get_ref<const std::string&>();
  // One leading plus is allowed, so "+12" reads as 12, while "+" alone is left empty and refused.
  // A second plus fails the digit test below.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (const char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  Id id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  // Digits alone don't make a valid id: a number too large for Id makes from_chars report a range
  // error, and the text is refused instead of being cut short.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return id;
}

json node_entry(const TreeNode& node, int depth, bool focused) {
  const auto& w = node.widget;
  json entry = json::object();
  // Sent as text because many JSON clients hold numbers as doubles, which lose exact integers
  // above 2^53.
  entry["id"] = id_text(w.id);
  entry["role"] = std::string(loom_ui::gui::role_name(w.role));
  entry["depth"] = depth;
  entry["enabled"] = !w.flags.disabled;
  entry["clickable"] = w.flags.clickable;
  entry["focusable"] = w.flags.focusable;
  if (!w.label.empty()) entry["label"] = w.label;
  // A secret widget's value is left out altogether, so a client can't tell an empty field from a
  // filled one by this entry.
  if (!w.value.empty() && !w.flags.secret) entry["value"] = w.value;
  if (!w.description.empty()) entry["description"] = w.description;
  if (w.id != kRootNode)
    entry["rect"] = json::array(
        {measure(w.bounds.x0), measure(w.bounds.y0), measure(w.bounds.x1), measure(w.bounds.y1)});
  // Three states, so a string and not a boolean, and mixed wins over toggled. A check box gets the
  // member even when off; other roles only while one of the two flags is set.
  if (has_toggled_state(w)) entry["toggled"] = w.flags.mixed ? "mixed" : w.flags.toggled ? "true" : "false";
  if (has_selected_state(w)) entry["selected"] = w.flags.selected;
  if (focused) entry["focused"] = true;
  return entry;
}

Outcome inspect(FrameShared& shared, const json& params) {
  std::optional<std::string> query, role;
  std::optional<bool> focused;
  std::size_t limit = 500;
  if (params.is_object()) {
    if (auto it = params.find("query"); it != params.end() && it->is_string())
      query = lower(it->get_ref<const std::string&>());
    if (auto it = params.find("role"); it != params.end() && it->is_string())
      role = lower(it->get_ref<const std::string&>());
    if (auto it = params.find("focused"); it != params.end() && it->is_boolean())
      focused = it->get<bool>();
    // A negative, fractional or non-number limit is ignored and 500 stays. The sign is checked
    // before the unsigned read, which would turn -1 into a huge limit.
    if (auto it = params.find("limit"); it != params.end() && it->is_number_integer() &&
                                        (it->is_number_unsigned() || it->get<std::int64_t>() >= 0))
      limit = static_cast<std::size_t>(std::min<std::uint64_t>(it->get<std::uint64_t>(), SIZE_MAX));
  }
  SharedGuard guard(shared);
  // With the shared state broken this answers with an empty list, where click and focus return an
  // error.
  if (guard.broken()) return AnswerNow{json{{"widgets", json::array()}}};
  const AccessTree& tree = shared.tree;
  std::size_t count = 0;
  json widgets = json::array();
  std::string text;
  walk(tree, [&](const TreeNode& node, int depth) {
    if (depth == 0) return;  // the window itself is never listed
    const auto& w = node.widget;
    const bool is_focus = tree.focus && *tree.focus == w.id;
    // With no focus in the tree is_focus is false throughout, so focused=true lists nothing and
    // focused=false filters nothing out.
    if (focused && *focused != is_focus) return;
    if (role && lower(loom_ui::gui::role_name(w.role)) != *role) return;
    if (query) {
      text.clear();
      // Label, value and description are searched as one string joined by spaces, so a query may
      // span them: label "Zoom" with value "150%" is found by "zoom 150". The value of a secret
      // widget stays out, or a client could guess it query by query.
      text.append(w.label).append(" ");
      if (!w.flags.secret) text.append(w.value);
      text.append(" ").append(w.description);
      fold_in_place(text);
      if (text.find(*query) == std::string::npos) return;
    }
    // Counting goes on past the limit, so count is the full number of matches: 700 matches under
    // the default limit give 500 entries, count 700 and truncated true. A limit of 0 returns just
    // the count.
    ++count;
    if (widgets.size() < limit) widgets.push_back(node_entry(node, depth, is_focus));
  });
  const bool truncated = widgets.size() < count;
  return AnswerNow{json{{"count", count}, {"truncated", truncated}, {"widgets", std::move(widgets)}}};
}

Outcome click(FrameShared& shared, const json& params) {
  // A point: x and y both numbers.
  if (params.is_object()) {
    // A full point wins over id and label when they are passed as well. With only one coordinate,
    // or one that isn't a number, the request falls through to them. The button is read on this
    // path alone.
    const auto x = params.find("x"), y = params.find("y");
    if (x != params.end() && y != params.end() && x->is_number() && y->is_number()) {
      auto button = pointer_button(params, "ui.click");
      if (!button) return ErrorNow{button.error()};
      const loom_ui::gui::Vec2 at{static_cast<float>(x->get<double>()),
                                  static_cast<float>(y->get<double>())};
      std::vector<Batch> batches;
      // The order matters: the pointer has to be at the point before the button goes down, and the
      // release has to follow the press.
      batches.push_back({pointer_move(at)});
      batches.push_back({pointer_event(*button, true, at, 0)});
      batches.push_back({pointer_event(*button, false, at, 0)});
      return AfterFrames{json{{"clicked", json::array({*x, *y})}}, inject(shared, std::move(batches))};
    }
  }
  Id target = 0;
  std::string label;
  {
    // The guard lasts for this block only and node points into the guarded tree, so the id and
    // label are copied out before the block ends.
    SharedGuard guard(shared);
    if (guard.broken()) return ErrorNow{"control state poisoned"};
    const AccessTree& tree = shared.tree;
    const TreeNode* node = nullptr;
    const auto id_member = params.is_object() ? params.find("id") : params.end();
    const auto label_member = params.is_object() ? params.find("label") : params.end();
    // An id that is present decides the outcome: if it is malformed or not on screen the request
    // fails, even when a usable label came with it.
    if (id_member != params.end()) {
      const auto id = widget_id(*id_member);
      if (!id) return ErrorNow{"ui.click: id must be a widget id from ui.inspect"};
      node = tree.find(*id);
      if (node == nullptr)
        return ErrorNow{"ui.click: no widget with id " + id_text(*id) +
                        " on screen (run ui.inspect again)"};
    } else if (label_member != params.end() && label_member->is_string()) {
      const auto& given = label_member->get_ref<const std::string&>();
      const std::string wanted = lower(given);
      std::size_t found = 0;
      for (const auto& candidate : tree.nodes) {
        const auto& w = candidate.widget;
        if (!w.flags.clickable || w.flags.disabled || w.label.empty()) continue;
        if (lower(w.label) != wanted) continue;
        // The first match is kept, but counting continues so that an ambiguous label is refused
        // with the number of candidates.
        if (++found == 1) node = &candidate;
      }
      if (found == 0)
        return ErrorNow{"ui.click: no enabled clickable widget labelled " + json_quoted(given) +
                        " (try ui.inspect with query)"};
      if (found > 1)
        return ErrorNow{"ui.click: " + std::to_string(found) + " widgets are labelled " +
                        json_quoted(given) + "; click one by id"};
    } else {
      return ErrorNow{"ui.click: pass id, label, or x and y"};
    }
    const auto& w = node->widget;
    // Matters for the id path; the label search has already passed over disabled widgets.
    if (w.flags.disabled)
      return ErrorNow{"ui.click: widget " + id_text(w.id) + " (" +
                      (w.label.empty() ? std::string("unlabelled") : w.label) + ") is disabled"};
    target = w.id;
    label = w.label;
  }
  const std::uint32_t n = queue_action(shared, loom_ui::gui::ActionKind::Click, target);
  return AfterFrames{
      json{{"clicked", id_text(target)}, {"label", label.empty() ? json(nullptr) : json(label)}}, n};
}

Outcome focus(FrameShared& shared, const json& params) {
  // Refuses misspelt names and also null params, because the allowed list isn't empty. Past this
  // point params is an object.
  if (auto checked = only_params(params, "ui.focus", {"id", "label"}); !checked)
    return ErrorNow{checked.error()};
  Id target = 0;
  {
    SharedGuard guard(shared);
    if (guard.broken()) return ErrorNow{"control state poisoned"};
    const AccessTree& tree = shared.tree;
    const auto id_member = params.is_object() ? params.find("id") : params.end();
    const auto label_member = params.is_object() ? params.find("label") : params.end();
    const bool has_id = id_member != params.end(), has_label = label_member != params.end();
    // Unlike ui.click, an id and a label together are refused, whatever their types. A label on
    // its own must be a string, which the get_ref in the label branch relies on.
    if ((has_id && has_label) || (!has_id && !(has_label && label_member->is_string())))
      return ErrorNow{"ui.focus: pass exactly one widget id or label"};
    if (has_id) {
      const auto id = widget_id(*id_member);
      if (!id) return ErrorNow{"ui.focus: id must be a widget id from ui.inspect"};
      const TreeNode* node = tree.find(*id);
      if (node == nullptr)
        return ErrorNow{"ui.focus: no widget with id " + id_text(*id) +
                        " on screen (run ui.inspect again)"};
      if (node->widget.flags.disabled || !node->widget.flags.focusable)
        return ErrorNow{"ui.focus: widget " + id_text(*id) + " is disabled or not focusable"};
      target = *id;
    } else {
      const auto& given = label_member->get_ref<const std::string&>();
      std::size_t found = 0;
      for (const auto& candidate : tree.nodes) {
        const auto& w = candidate.widget;
        if (!w.flags.focusable || w.flags.disabled || w.label.empty()) continue;
        if (!folium_cos::ascii::ascii_iequal(w.label, given)) continue;
        if (++found == 1) target = w.id;
      }
      if (found == 0)
        return ErrorNow{"ui.focus: no enabled focusable widget labelled " + json_quoted(given)};
      if (found > 1)
        return ErrorNow{"ui.focus: " + std::to_string(found) + " widgets are labelled " +
                        json_quoted(given) + "; use a widget id"};
    }
  }
  const std::uint32_t n = queue_action(shared, loom_ui::gui::ActionKind::Focus, target);
  return AfterFrames{json{{"focus_requested", id_text(target)}}, n};
}

}  // namespace folium_ui::control
