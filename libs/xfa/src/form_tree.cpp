// The walk that builds the live form: one pass over the template's body and then its page
// areas, each node's value looked up once in the data and its overrides once in the maps.

#include "folium/xfa/form_tree.hpp"

#include <algorithm>
#include <map>
#include <string_view>

#include "folium/xfa/packets.hpp"
#include "folium/xfa/som_path.hpp"
#include "src/text_util.hpp"

namespace folium_xfa::script {
namespace {

using namespace folium_xfa::model;

using text::trim_ascii;

bool blank(std::string_view s) { return trim_ascii(s).empty(); }

// Visible leaves the switch and shares the final return. With no default label, a compiler can
// warn when a new Presence has no word here.
std::string presence_text(Presence p) {
  switch (p) {
    case Presence::Invisible: return "invisible";
    case Presence::Hidden: return "hidden";
    case Presence::Inactive: return "inactive";
    case Presence::Visible: break;
  }
  return "visible";
}

std::string access_text(Access a) {
  switch (a) {
    case Access::ReadOnly: return "readOnly";
    case Access::Protected: return "protected";
    case Access::NonInteractive: return "nonInteractive";
    case Access::Open: break;
  }
  return "open";
}

// The text of a value that is text or rich text, else nothing.
std::optional<std::string> text_of(const Value& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* r = std::get_if<RichText>(&v)) return r->plain();
  return std::nullopt;
}

// Fills in what every node has, as a node that occurs exactly once and is open. Callers then
// overwrite what differs: subform() the occurrence limits, field() the value and access.
FormNode leaf(std::string name, std::string som, std::string presence, std::uint64_t index,
              FormKind kind) {
  FormNode n;
  n.max = 1;
  n.min = 1;
  n.name = std::move(name);
  n.som = std::move(som);
  n.presence = std::move(presence);
  n.access = "open";
  n.index = index;
  n.kind = kind;
  return n;
}

// Holds the state that one build shares: the node count, the event list and the truncated flag.
// The template, data and overrides are held by reference or pointer and must outlive the walker.
// Calling children() more than once continues the same count and list.
class Walker {
 public:
  Walker(const Template& form, const data::DataNode* data, const Overrides& changes)
      : form_(form), data_(data), changes_(changes) {}

  std::vector<ScriptEvent> events;
  bool truncated = false;

  std::vector<FormNode> children(const std::vector<Node>& nodes, const std::string& parent,
                                 std::size_t depth);

 private:
  // Counts one more node; false (and the flag set) once the bound is passed.
  bool count() {
    // Refuses once made_ has reached kMaxFormNodes, so exactly that many nodes can be made.
    if (made_ > kMaxFormNodes - 1) {
      truncated = true;
      return false;
    }
    ++made_;
    return true;
  }
  void subform(const Subform& s, const std::string& parent, std::size_t j, std::size_t depth,
               std::vector<FormNode>& out, bool& stop);
  FormNode field(const Field& f, const std::string& parent, std::size_t j,
                 const std::optional<std::string>& group_value);
  FormNode group(const ExclGroup& g, const std::string& parent, std::size_t j);
  void push_events(const std::string& som, const std::vector<Script>& scripts,
                   const std::optional<Script>& calculate, const std::optional<Script>& validate,
                   const std::optional<std::string>& message);
  // An override is found by the full path, index included, so it changes one instance of a
  // repeated node and not its siblings. Its text is used as it stands.
  std::string presence(const Common& c, const std::string& som) const {
    const auto it = changes_.presence.find(som);
    return it != changes_.presence.end() ? it->second : presence_text(c.presence);
  }
  std::size_t instance_count(const Subform& s, const std::string& parent) const;
  std::optional<std::string> data_value(const std::string& som) const;
  std::string group_value(const std::string& som) const;

  const Template& form_;
  const data::DataNode* data_;
  const Overrides& changes_;
  std::size_t made_ = 0;
};

// Adds a node's scripts in a fixed order: events, then calculate, then validate. Scripts with
// blank source are left out, and only validate carries a message.
void Walker::push_events(const std::string& som, const std::vector<Script>& scripts,
                         const std::optional<Script>& calculate,
                         const std::optional<Script>& validate,
                         const std::optional<std::string>& message) {
  // The bound is tested once for each node, so a node that starts below it adds all its scripts.
  if (events.size() >= kMaxScriptEvents) {
    truncated = true;
    return;
  }
  for (const Script& s : scripts) {
    if (!blank(s.source)) events.push_back({som, s.activity, s.source, std::nullopt, s.language});
  }
  if (calculate && !blank(calculate->source))
    events.push_back({som, "calculate", calculate->source, std::nullopt, calculate->language});
  if (validate && !blank(validate->source))
    events.push_back({som, "validate", validate->source, message, validate->language});
}

// Decides how many copies of a subform to make. The data's count comes first, then the template's
// initial count, and the result is held to the maximum and to 1..kMaxInstances. With a maximum of
// 3, five records give 3; with no records and an initial count of 2 the answer is 2.
std::size_t Walker::instance_count(const Subform& s, const std::string& parent) const {
  const bool once = s.occur_max && *s.occur_max == 1;
  std::size_t n = 0;
  // Only a named subform can be matched to records, and one limited to a single occurrence needs
  // no count.
  if (data_ && s.common.name && !once) {
    n = data_->count(data::data_path(form_.root, parent), *s.common.name);
  }
  if (n == 0) n = s.occur_initial;
  if (s.occur_max && n > *s.occur_max) n = *s.occur_max;
  // The lower bound of 1 means that a subform always appears, even with an initial count of 0.
  return std::clamp<std::size_t>(n, 1, kMaxInstances);
}

// Blank data counts as no data, so field() falls back to the template's own value instead of
// showing an empty one.
std::optional<std::string> Walker::data_value(const std::string& som) const {
  if (!data_) return std::nullopt;
  auto v = data_->value_at(data::data_path(form_.root, som));
  if (!v || blank(*v)) return std::nullopt;
  return std::string(trim_ascii(*v));
}

// Unlike data_value, this gives an empty string when nothing is stored, because a group without a
// choice is an ordinary state and has no template value to fall back on here.
std::string Walker::group_value(const std::string& som) const {
  if (!data_) return {};
  const auto v = data_->text_at(data::data_path(form_.root, som));
  return v ? std::string(trim_ascii(*v)) : std::string();
}

void Walker::subform(const Subform& s, const std::string& parent, std::size_t j,
                     std::size_t depth, std::vector<FormNode>& out, bool& stop) {
  const std::size_t n = instance_count(s, parent);
  const bool once = s.occur_max && *s.occur_max == 1;
  for (std::size_t l = 0; l < n; ++l) {
    // children() has already counted the first instance, so only the further ones are counted
    // here. If the bound is hit, the instances made so far stay in out, and stop tells the caller
    // to end its list too.
    if (l > 0 && !count()) {
      stop = true;
      return;
    }
    const std::string som = child_som(parent, s.common.name, j + l);
    // Events go in before the children are walked, so a subform's scripts stand ahead of those of
    // its content.
    push_events(som, s.events, std::nullopt, std::nullopt, std::nullopt);
    FormNode node = leaf(s.common.name.value_or("#subform"), som, presence(s.common, som), j + l,
                         FormKind::Subform);
    node.children = children(s.children, som, depth + 1);
    // No maximum means unlimited, so the 1 that leaf() put there has to be removed.
    if (s.occur_max) node.max = *s.occur_max;
    else node.max.reset();
    node.min = s.occur_min;
    node.repeatable = !once;
    out.push_back(std::move(node));
  }
}

// Builds a field either alone or as a member of an exclusion group; group_value is set only for
// members.
FormNode Walker::field(const Field& f, const std::string& parent, std::size_t j,
                       const std::optional<std::string>& group_value) {
  const std::string name = f.common.name.value_or("field");
  const std::string som = child_som(parent, name, j);
  std::string value;
  // A member never looks up data of its own. It holds its first item when that equals the group's
  // choice and is empty otherwise: with "B" chosen, the member whose first item is "B" gets "B".
  if (group_value) {
    if (!f.items.empty() && f.items.front() == *group_value) value = f.items.front();
  } else if (auto stored = data_value(som)) {
    value = f.saved_value(*stored);
  } else if (auto shown = text_of(f.value)) {
    // Both stored and template values pass through saved_value, so the live value has the same
    // form whichever source it came from.
    value = f.saved_value(trim_ascii(*shown));
  }
  push_events(som, f.events, f.calculate, f.validate, f.validate_message);
  FormNode node = leaf(name, som, presence(f.common, som), j, FormKind::Field);
  node.value = std::move(value);
  const auto access = changes_.access.find(som);
  node.access = access != changes_.access.end() ? access->second : access_text(f.access);
  node.numeric = f.numeric;
  return node;
}

// The group's value is read once and handed to each member, so the members cannot disagree about
// which one is chosen.
FormNode Walker::group(const ExclGroup& g, const std::string& parent, std::size_t j) {
  const std::string name = g.common.name.value_or("group");
  const std::string som = child_som(parent, name, j);
  const std::string chosen = group_value(som);
  push_events(som, g.events, std::nullopt, std::nullopt, std::nullopt);
  FormNode node = leaf(name, som, presence(g.common, som), j, FormKind::ExclGroup);
  node.value = chosen;
  std::map<std::string, std::size_t> seen;
  for (const Field& f : g.fields) {
    // Members count towards the same bound as other nodes. When it is reached, the rest are left
    // out and the group keeps those it has.
    if (!count()) break;
    const std::size_t i = f.common.name ? seen[*f.common.name]++ : 0;
    node.children.push_back(field(f, som, i, chosen));
  }
  return node;
}

// Builds one level of the tree and recurses through subforms and areas. The order of siblings is
// kept, and whatever was built before a bound was reached is returned.
std::vector<FormNode> Walker::children(const std::vector<Node>& nodes, const std::string& parent,
                                       std::size_t depth) {
  std::vector<FormNode> out;
  // Bounds the recursion on deeply nested templates; a node at the limit simply has no children.
  if (depth > kMaxFormDepth) return out;
  std::map<std::string, std::size_t> seen;
  for (const Node& n : nodes) {
    if (!count()) break;
    const auto& name = n.common().name;
    // The index counts earlier siblings of the same name: a, b, a get 0, 0, 1. Unnamed nodes get
    // 0.
    const std::size_t j = name ? seen[*name]++ : 0;
    switch (n.kind()) {
      case Node::Kind::Subform: {
        bool stop = false;
        subform(*n.subform(), parent, j, depth, out, stop);
        if (stop) return out;
        break;
      }
      case Node::Kind::Field:
        // Passing nullopt marks a field outside any group, which then looks up its own data.
        out.push_back(field(*n.field(), parent, j, std::nullopt));
        break;
      case Node::Kind::Draw: {
        const Draw& d = *n.draw();
        const std::string som = child_som(parent, d.common.name, j);
        FormNode node = leaf(d.common.name.value_or("draw"), som, presence(d.common, som), j,
                             FormKind::Draw);
        // A draw shows what the template says and is never looked up in the data. A value that is
        // not text, such as a picture, gives an empty string.
        node.value = text_of(d.value).value_or(std::string());
        out.push_back(std::move(node));
        break;
      }
      case Node::Kind::ExclGroup:
        out.push_back(group(*n.excl_group(), parent, j));
        break;
      case Node::Kind::Area: {
        const Area& a = *n.area();
        const std::string som = child_som(parent, a.common.name, j);
        FormNode node = leaf(a.common.name.value_or("#area"), som, presence(a.common, som), j,
                             FormKind::Area);
        node.children = children(a.children, som, depth + 1);
        out.push_back(std::move(node));
        break;
      }
    }
  }
  return out;
}

}  // namespace

LiveForm form_tree(const Template& form, const data::DataNode* data, const Overrides& changes) {
  Walker walker(form, data, changes);
  LiveForm live;
  std::vector<Node> top;
  // The root is wrapped in a list of one so that it goes through the same code as any other
  // subform, counting and events included.
  top.emplace_back(form.root);
  std::vector<FormNode> body = walker.children(top, "", 0);
  // With an empty body, live.root keeps its defaults and can still take the page areas below.
  if (!body.empty()) live.root = std::move(body.back());
  if (form.root.page_set) {
    const auto& areas = form.root.page_set->page_areas;
    for (std::size_t k = 0; k < areas.size(); ++k) {
      const PageArea& area = areas[k];
      // A named area always has index 0, while unnamed ones are told apart by their position: the
      // third area, if unnamed, is "#pageArea[2]".
      const std::string som =
          area.name ? *area.name + "[0]" : "#pageArea[" + std::to_string(k) + "]";
      // The same walker is used, so page areas get only the node count that the body left over,
      // and their events follow the body's.
      std::vector<FormNode> content = walker.children(area.nodes, som, 1);
      if (content.empty()) continue;
      FormNode node = leaf(area.name.value_or("#pageArea"), som, "visible", 0, FormKind::Area);
      node.children = std::move(content);
      live.root.children.push_back(std::move(node));
    }
  }
  // The events are moved out, so this has to come after the last call to children().
  live.events = std::move(walker.events);
  live.truncated = walker.truncated;
  return live;
}

// A failed read and a document without packets both give nullopt. Passing a null pointer to
// form_tree then builds the form from the template's own values.
std::optional<data::DataNode> data_of(const folium_cos::document::Document& store) {
  const auto read = packets::read_packets(store);
  if (!read || !*read) return std::nullopt;
  return data::parse_datasets((*read)->text);
}

}  // namespace folium_xfa::script
