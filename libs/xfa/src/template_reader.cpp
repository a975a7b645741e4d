// The template reader: finds the template element of the packets text, reads its root
// subform with the whole node tree and page sets, applies the form state an earlier filler
// saved and collects the fields that show page numbers. Every recursion stops at the model
// depth, and the text's nesting is measured before any tree is built.

#include <algorithm>
#include <map>

#include "folium/xfa/packets.hpp"
#include "reader.hpp"
#include "src/text_util.hpp"

namespace folium_xfa::parse {

using namespace folium_xfa::model;

// For too many nodes, `e.at` holds the limit that was hit, so it is reported as "limit"; in the
// other cases it is a position.
XfaReason xml_reason(const xml::ParseError& e) {
  using K = xml::ParseError::Kind;
  using R = XfaReasonKind;
  const std::string at = std::to_string(e.at);
  switch (e.kind) {
    case K::Doctype:
      return XfaReason::with(R::XmlDoctype, {{"at", at}});
    case K::TooManyNodes:
      return XfaReason::with(R::XmlTooManyNodes, {{"limit", at}});
    case K::CutOff:
      return XfaReason::with(R::XmlCutOff, {{"at", at}});
    case K::Malformed:
      return XfaReason::with(R::XmlMalformed, {{"at", at}});
    case K::MismatchedEnd:
      return XfaReason::with(R::XmlMismatchedEnd, {{"at", at}});
    case K::Unclosed:
      return XfaReason::with(R::XmlUnclosed, {{"at", at}});
    case K::Reference:
      return XfaReason::with(R::XmlReference, {{"at", at}});
    case K::NoElement:
      return XfaReason::of(R::XmlNoElement);
    case K::OutsideRoot:
      return XfaReason::with(R::XmlOutsideRoot, {{"at", at}});
  }
  // Reached only for a kind outside the cases above, which is reported as malformed text.
  return XfaReason::with(R::XmlMalformed, {{"at", at}});
}

namespace {

constexpr std::uint32_t kMaxOccur = 1000;
constexpr std::size_t kMaxColumns = 256;
constexpr double kMaxPageSide = 14400;

// A missing attribute and one that is not a number both come back empty, so callers apply one
// default to both.
std::optional<std::int64_t> integer(xml::Node element, std::string_view attribute) {
  const auto v = element.attribute(attribute);
  return v ? text::parse_i64(text::trim(*v)) : std::nullopt;
}

// An empty `max` means no upper limit. After parse_occur, `min` is at most `initial`, and neither
// exceeds `max` when there is one.
struct Occur {
  std::uint32_t min = 1;
  std::optional<std::uint32_t> max = 1;
  std::uint32_t initial = 1;
};

Occur parse_occur(xml::Node occur) {
  Occur o;
  if (!occur) return o;
  const auto min = integer(occur, "min");
  const auto max = integer(occur, "max");
  const auto initial = integer(occur, "initial");
  // Clamping happens before the cast, since a negative number would otherwise turn into a huge
  // unsigned one. A minimum of -3 becomes 0.
  o.min = min ? static_cast<std::uint32_t>(std::clamp<std::int64_t>(*min, 0, kMaxOccur)) : 1;
  // A negative maximum means unlimited. Any other is raised to the minimum if it is lower, so min
  // 2 with max 1 gives 2. With no maximum given, the larger of the minimum and 1 is used.
  if (max && *max < 0)
    o.max = std::nullopt;
  else if (max)
    o.max = std::max(o.min, static_cast<std::uint32_t>(std::min<std::int64_t>(*max, kMaxOccur)));
  else
    o.max = std::max<std::uint32_t>(o.min, 1);
  o.initial = initial ? std::max(o.min, static_cast<std::uint32_t>(
                                            std::clamp<std::int64_t>(*initial, 0, kMaxOccur)))
                      : o.min;
  // The maximum is never below the minimum here, so this cut can't push the initial count under
  // the minimum.
  if (o.max) o.initial = std::min(o.initial, *o.max);
  return o;
}

// A missing target is no break here. The breakBefore and breakAfter elements count a missing
// target as a break, so their loops test for that first.
bool breaks_to_area(std::optional<std::string_view> target) {
  return target == std::optional<std::string_view>("contentArea") ||
         target == std::optional<std::string_view>("pageArea");
}

// A piece that can't be measured is dropped, so the widths after it move one column to the left.
// Negative widths become 0, and reading stops at kMaxColumns.
std::vector<double> column_widths(xml::Node element) {
  std::vector<double> out;
  const auto attr = element.attribute("columnWidths");
  if (!attr) return out;
  for (std::string_view piece : text::split_spaces(*attr)) {
    if (out.size() == kMaxColumns) break;
    if (const auto w = measure(piece)) out.push_back(std::max(*w, 0.0));
  }
  return out;
}

PageArea parse_page_area(xml::Node element, Warnings& warnings, std::size_t depth) {
  PageArea area;
  if (const xml::Node medium = child(element, "medium")) {
    auto side = [&](std::string_view attribute, double fallback) {
      // The fallback stands in for a missing side as well as an unreadable one. The clamp keeps
      // every side at 1 or more, which the content areas below rely on.
      const auto v = medium.attribute(attribute);
      const auto m = v ? measure(*v) : std::nullopt;
      return std::clamp(m.value_or(fallback), 1.0, kMaxPageSide);
    };
    const double short_side = side("short", 612);
    const double long_side = side("long", 792);
    const bool landscape =
        medium.attribute("orientation") == std::optional<std::string_view>("landscape");
    // Landscape swaps the two sides: with the fallbacks 612 and 792, the page becomes 792 wide and
    // 612 high.
    area.width = landscape ? long_side : short_side;
    area.height = landscape ? short_side : long_side;
  }
  for (xml::Node c : children(element, "contentArea")) {
    auto length = [&](std::string_view attribute) {
      const auto v = c.attribute(attribute);
      return v ? measure(*v) : std::nullopt;
    };
    Rect r;
    r.x = length("x").value_or(0);
    r.y = length("y").value_or(0);
    // The page size is both the default and the upper bound, so the medium has to be read before
    // the content areas. The position is taken as given.
    r.w = std::clamp(length("w").value_or(area.width), 1.0, area.width);
    r.h = std::clamp(length("h").value_or(area.height), 1.0, area.height);
    area.content_areas.push_back(r);
  }
  // A page area is left with at least one content area; without a declared one, it is the whole
  // page.
  if (area.content_areas.empty()) area.content_areas.push_back({0, 0, area.width, area.height});
  // All child elements are offered to parse_node, which gives nothing for `medium`, `contentArea`
  // and `occur`, so only real nodes are kept.
  for (xml::Node c = element.first_child_element(); c; c = c.next_sibling_element())
    if (auto node = parse_node(c, warnings, depth + 1)) area.nodes.push_back(std::move(*node));
  if (const xml::Node occur = child(element, "occur")) area.occur_max = parse_occur(occur).max;
  if (const auto name = element.attribute("name")) area.name = std::string(*name);
  return area;
}

std::string_view trimmed(std::string_view s) { return text::trim(s); }

}  // namespace

// Nested page sets are flattened into one list. The set's own page areas come first and those of
// nested sets follow, even if the document has them the other way round. At the depth limit nested
// sets are left out.
PageSet parse_page_set(xml::Node element, Warnings& warnings, std::size_t depth) {
  PageSet set;
  for (xml::Node c : children(element, "pageArea"))
    set.page_areas.push_back(parse_page_area(c, warnings, depth));
  if (depth < kMaxNodeDepth) {
    for (xml::Node c : children(element, "pageSet")) {
      PageSet nested = parse_page_set(c, warnings, depth + 1);
      for (PageArea& a : nested.page_areas) set.page_areas.push_back(std::move(a));
    }
  }
  return set;
}

// This has no depth check of its own: parse_node refuses children that lie too deep, which ends
// the recursion between the two.
Subform parse_subform(xml::Node element, Warnings& warnings, std::size_t depth) {
  Subform s;
  s.common = parse_common(element);
  for (xml::Node c = element.first_child_element(); c; c = c.next_sibling_element()) {
    // A page set is not a node, so it is picked out before parse_node would drop it. If there are
    // several, the last one is kept.
    if (c.local_name() == "pageSet") {
      s.page_set = parse_page_set(c, warnings, depth + 1);
    } else if (auto node = parse_node(c, warnings, depth + 1)) {
      s.children.push_back(std::move(*node));
    }
  }
  s.column_widths = column_widths(element);
  s.layout = parse_layout(element.attribute("layout"));
  s.events = parse_events(element);
  const Occur o = parse_occur(child(element, "occur"));
  s.occur_min = o.min;
  s.occur_max = o.max;
  s.occur_initial = o.initial;
  // Only a match of "none" clears the flag. Without the attribute the field keeps its default.
  if (const auto match = child(element, "bind").attribute("match"))
    s.data_level = text::trim(*match) != "none";
  // Two notations set the same flag. A breakBefore element breaks if its target is a content or
  // page area or is not given; the attribute on `break` has to name one of the two.
  for (xml::Node b : children(element, "breakBefore")) {
    const auto target = b.attribute("targetType");
    if (!target || breaks_to_area(target)) s.break_before = true;
  }
  if (!s.break_before) s.break_before = breaks_to_area(child(element, "break").attribute("before"));
  for (xml::Node b : children(element, "breakAfter")) {
    const auto target = b.attribute("targetType");
    if (!target || breaks_to_area(target)) s.break_after = true;
  }
  if (const auto leader = child(element, "overflow").attribute("leader");
      leader && !leader->empty())
    s.overflow_leader = std::string(*leader);
  return s;
}

// An empty result means the element is no layout node, is of an unknown kind, or lies too deep.
// Callers leave it out and carry on, so one such element doesn't fail the whole template.
std::optional<Node> parse_node(xml::Node element, Warnings& warnings, std::size_t depth) {
  if (depth > kMaxNodeDepth || !element.is_element()) return std::nullopt;
  const std::string_view name = element.local_name();
  if (name == "subform") return Node(parse_subform(element, warnings, depth));
  if (name == "subformSet") {
    Subform s = parse_subform(element, warnings, depth);
    // The set is read like a subform, and then whatever its layout attribute said is replaced by
    // top to bottom.
    s.layout = Layout::Tb;
    return Node(std::move(s));
  }
  if (name == "area") {
    Area a;
    a.common = parse_common(element);
    for (xml::Node c = element.first_child_element(); c; c = c.next_sibling_element())
      if (auto node = parse_node(c, warnings, depth + 1)) a.children.push_back(std::move(*node));
    return Node(std::move(a));
  }
  if (name == "field") return Node(parse_field(element, warnings));
  if (name == "draw") {
    Draw d;
    d.common = parse_common(element);
    d.value = parse_value(child(element, "value"), warnings);
    return Node(std::move(d));
  }
  if (name == "exclGroup") {
    ExclGroup g;
    g.common = parse_common(element);
    g.layout = parse_layout(element.attribute("layout"));
    // Only direct `field` children are read, so a group adds no further level of recursion.
    for (xml::Node f : children(element, "field")) g.fields.push_back(parse_field(f, warnings));
    const std::string tip = text_of(child(child(element, "assist"), "toolTip"));
    if (!trimmed(tip).empty()) g.tool_tip = std::string(trimmed(tip));
    g.events = parse_events(element);
    return Node(std::move(g));
  }
  return std::nullopt;
}

// Saved elements are matched to nodes by name and by their place among siblings of that name: the
// second saved "item" goes to the second node called "item". Kinds are not compared. Nodes are
// changed in place and none are added or removed, so saved elements without a counterpart have no
// effect.
void apply_saved_state(std::vector<Node>& nodes, xml::Node state, std::size_t depth) {
  if (depth > kMaxNodeDepth) return;
  static constexpr std::string_view kKinds[] = {"subform", "subformSet", "area",
                                                "field",   "draw",       "exclGroup"};
  std::map<std::string, std::size_t, std::less<>> seen;
  for (xml::Node e = state.first_child_element(); e; e = e.next_sibling_element()) {
    if (std::find(std::begin(kKinds), std::end(kKinds), e.local_name()) == std::end(kKinds))
      continue;
    const auto name = e.attribute("name");
    if (!name || name->empty()) continue;
    // The counter is read before it is raised, so the first element of a name gets 0. It goes up
    // even if no node is found, which keeps later elements of that name in step.
    const std::size_t index = seen[std::string(*name)]++;
    Node* target = nullptr;
    std::size_t candidate = 0;
    for (Node& n : nodes) {
      if (n.common().name != std::optional<std::string>(std::string(*name))) continue;
      if (candidate++ == index) {
        target = &n;
        break;
      }
    }
    if (!target) continue;
    if (const auto p = e.attribute("presence")) target->common().presence = parse_presence(*p);
    if (Subform* s = target->subform()) {
      apply_saved_state(s->children, e, depth + 1);
    } else if (Area* a = target->area()) {
      apply_saved_state(a->children, e, depth + 1);
    } else if (Field* f = target->field()) {
      if (const auto access = e.attribute("access"))
        if (const auto kind = parse_access(*access)) f->access = *kind;
      // Only a caption the template already has is replaced, and only when the saved text element
      // starts with text.
      const xml::Node text = child(child(child(e, "caption"), "value"), "text");
      if (text && text.first_child().is_text() && f->caption)
        f->caption->value = std::string(text.first_child().text());
    }
  }
}

void collect_page_roles(const std::vector<Node>& nodes,
                        std::vector<std::pair<std::string, PageRole>>& roles, std::size_t depth) {
  if (depth > kMaxNodeDepth) return;
  for (const Node& n : nodes) {
    if (const Subform* s = n.subform()) {
      collect_page_roles(s->children, roles, depth + 1);
      if (s->page_set)
        for (const PageArea& a : s->page_set->page_areas)
          collect_page_roles(a.nodes, roles, depth + 1);
    } else if (const Area* a = n.area()) {
      collect_page_roles(a->children, roles, depth + 1);
    } else if (const Field* f = n.field()) {
      // Only the first ready script of a field is looked at. The result refers to the field by id,
      // so a field without one is passed over.
      const auto script = std::find_if(f->events.begin(), f->events.end(), [](const Script& s) {
        return s.activity == "layoutReady" || s.activity == "ready";
      });
      if (script == f->events.end() || !f->common.id) continue;
      // The page count is tested first, so a script that mentions both `pageCount` and
      // `layout.page(` is listed as a page count.
      if (script->source.find("pageCount") != std::string::npos)
        roles.emplace_back(*f->common.id, PageRole::PageCount);
      else if (script->source.find("layout.page(") != std::string::npos ||
               script->source.find("layout.absPage(") != std::string::npos)
        roles.emplace_back(*f->common.id, PageRole::PageNumber);
    }
  }
}

namespace {

XfaError refused(XfaReasonKind kind) { return XfaError::bad_template(XfaReason::of(kind)); }

// The name has to be "template" in either case; beyond that, the namespace or a direct subform
// child is enough. A template with an unusual namespace is thus still found.
bool qualifies(xml::Node e) {
  return e.local_name() == "template" &&
         (e.namespace_uri().find("xfa-template") != std::string_view::npos || child(e, "subform"));
}

// The first element in document order from the root element on that passes `test`.
xml::Node first_from_root(const xml::Document& doc, bool (*test)(xml::Node)) {
  const xml::Node root = doc.root();
  if (test(root)) return root;
  // Walking the node numbers reaches every level without recursion. It gives document order only
  // as long as nodes are numbered in that order.
  for (std::uint32_t i = root.index() + 1; i < doc.size(); ++i) {
    const xml::Node n = doc.node(i);
    if (n.is_element() && test(n)) return n;
  }
  return {};
}

// Unlike `qualifies`, this insists on the namespace, so an element that merely happens to be
// called "form" is not taken for saved state.
bool saved_form(xml::Node e) {
  return e.local_name() == "form" && e.namespace_uri().find("xfa-form") != std::string_view::npos;
}

}  // namespace

// The saved state can only be applied once the template's tree stands, since it changes nodes of
// that tree. Missing template parts refuse the whole read, while a missing saved form is simply
// skipped.
std::expected<Read, XfaError> parse(std::string_view text) {
  const std::size_t depth = xml_nesting_depth(text);
  if (depth > kMaxTemplateDepth)
    return std::unexpected(XfaError::bad_template(XfaReason::with(
        XfaReasonKind::TooDeep,
        {{"depth", std::to_string(depth)}, {"limit", std::to_string(kMaxTemplateDepth)}})));
  auto doc = xml::Document::parse(text, kMaxTemplateNodes);
  // A damaged data packet does not take the template with it: the text is read again with
  // the datasets blanked, and the form comes up empty with a word of what was lost.
  std::optional<std::string> blanked;
  // A text with too many nodes is refused at once, without a second attempt.
  if (!doc && doc.error().kind != xml::ParseError::Kind::TooManyNodes) {
    blanked = packets::without_datasets(text);
    if (blanked) {
      auto again = xml::Document::parse(*blanked, kMaxTemplateNodes);
      if (again) doc = std::move(again);
      else blanked.reset();
    }
  }
  if (!doc)
    return std::unexpected(XfaError::bad_template(
        XfaReason::with(XfaReasonKind::TemplateXml, {}, xml_reason(doc.error()))));
  const xml::Node tmpl = first_from_root(*doc, qualifies);
  if (!tmpl) return std::unexpected(refused(XfaReasonKind::NoTemplateElement));
  const xml::Node root = child(tmpl, "subform");
  if (!root) return std::unexpected(refused(XfaReasonKind::NoRootSubform));
  Read out;
  if (blanked) out.warnings.emplace_back(kDamagedDataWarning);
  out.form.root = parse_subform(root, out.warnings, 0);
  // A page set beside the root subform is used only when the root subform has none of its own.
  if (!out.form.root.page_set)
    if (const xml::Node set = child(tmpl, "pageSet"))
      out.form.root.page_set = parse_page_set(set, out.warnings, 0);
  const xml::Node form = first_from_root(*doc, saved_form);
  if (const xml::Node state = child(form, "subform")) {
    // apply_saved_state changes only the nodes in the list it is given, which starts at the root's
    // children, so the root's own presence is set here.
    if (const auto p = state.attribute("presence"))
      out.form.root.common.presence = parse_presence(*p);
    apply_saved_state(out.form.root.children, state, 0);
  }
  // The root subform counts as depth 0: its children and page areas are read at 1.
  collect_page_roles(out.form.root.children, out.form.page_roles, 1);
  if (out.form.root.page_set)
    for (const PageArea& a : out.form.root.page_set->page_areas)
      collect_page_roles(a.nodes, out.form.page_roles, 1);
  return out;
}

}  // namespace folium_xfa::parse
