// The template model's value readers, its node handle and the questions asked of it.

#include "folium/xfa/model.hpp"

#include <algorithm>
#include <cmath>

#include "src/text_util.hpp"

namespace folium_xfa::model {

namespace {

// The visible state has no entry; parse_presence falls back to it.
constexpr std::pair<std::string_view, Presence> kPresences[] = {
    {"invisible", Presence::Invisible}, {"hidden", Presence::Hidden},
    {"inactive", Presence::Inactive}};
// Positioned layout has no entry and is reached through the fallback in parse_layout.
constexpr std::pair<std::string_view, Layout> kLayouts[] = {
    {"tb", Layout::Tb},       {"lr-tb", Layout::LrTb}, {"rl-tb", Layout::RlTb},
    {"table", Layout::Table}, {"row", Layout::Row}};
// Both justify keywords give the same value, so the difference between them is not kept.
constexpr std::pair<std::string_view, HAlign> kHAligns[] = {
    {"left", HAlign::Left},       {"center", HAlign::Center},
    {"right", HAlign::Right},     {"justify", HAlign::Justify},
    {"justifyAll", HAlign::Justify}};
constexpr std::pair<std::string_view, Access> kAccesses[] = {
    {"open", Access::Open},
    {"readOnly", Access::ReadOnly},
    {"protected", Access::Protected},
    {"nonInteractive", Access::NonInteractive}};

}  // namespace

// A missing attribute and an unknown keyword both count as visible.
Presence parse_presence(std::optional<std::string_view> text) {
  if (!text) return Presence::Visible;
  return text::keyword(text::trim(*text), kPresences).value_or(Presence::Visible);
}

Layout parse_layout(std::optional<std::string_view> text) {
  if (!text) return Layout::Position;
  return text::keyword(text::trim(*text), kLayouts).value_or(Layout::Position);
}

// Unlike presence and layout there is no default here: the caller sees that no known alignment was
// given and decides itself.
std::optional<HAlign> parse_h_align(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  return text::keyword(text::trim(*text), kHAligns);
}

// The text is matched as given, without trimming, so the caller passes the bare keyword.
std::optional<Access> parse_access(std::string_view text) { return text::keyword(text, kAccesses); }

// Reads three comma-separated numbers on a scale of 0 to 255 into parts from 0 to 1: "255,51,0"
// gives 1, 0.2 and 0. Fewer than three parts, or one that is not a number, gives nothing. Text
// after a third comma is ignored.
std::optional<Color> Color::parse(std::string_view text) {
  double parts[3] = {0, 0, 0};
  std::size_t from = 0;
  for (int k = 0; k < 3; ++k) {
    if (from > text.size()) return std::nullopt;
    const std::size_t comma = text.find(',', from);
    const std::string_view piece =
        text.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
    if (comma == std::string_view::npos && k < 2) return std::nullopt;
    const auto value = text::parse_double(text::trim(piece));
    if (!value) return std::nullopt;
    // Values out of range are clamped, so 300 gives 1 and -5 gives 0. Infinity and NaN become 0,
    // since clamping would let NaN through.
    parts[k] = std::isfinite(*value) ? std::clamp(*value / 255.0, 0.0, 1.0) : 0.0;
    from = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
  }
  return Color{parts[0], parts[1], parts[2]};
}

// The line feed stands between paragraphs, not after the last, and an empty paragraph still yields
// its own empty line.
std::string RichText::plain() const {
  std::string out;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    if (i > 0) out.push_back('\n');
    for (const Run& run : paragraphs[i].runs) out += run.text;
  }
  return out;
}

// Turns the text shown in a choice list into what is stored, line by line; other kinds of field
// store the text unchanged.
std::string Field::saved_value(std::string_view shown) const {
  if (ui != UiKind::ChoiceList) return std::string(shown);
  auto map = [&](std::string_view t) -> std::string {
    if (save_items.empty()) return std::string(t);
    // A text that is already a stored value is kept, before display texts are tried. With items
    // Red and Green stored as 1 and 2, "Green" gives "2", and "2" stays "2".
    for (const auto& s : save_items)
      if (s == t) return std::string(t);
    // The two lists pair up by position. An item beyond the end of save_items, like a text found
    // in neither list, is stored as shown.
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i] == t) return i < save_items.size() ? save_items[i] : std::string(t);
    return std::string(t);
  };
  std::vector<std::string_view> lines;
  std::size_t from = 0;
  // The comparison includes the end, so an empty text still gives one empty line. The last line
  // sets from to one past the size, which ends the loop.
  while (from <= shown.size()) {
    std::size_t lf = shown.find('\n', from);
    if (lf == std::string_view::npos) lf = shown.size();
    std::string_view line = shown.substr(from, lf - from);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    from = lf + 1;
  }
  // With single selection the first line that is not blank decides and later ones are ignored.
  if (!multi_select) {
    for (std::string_view line : lines)
      if (!text::trim(line).empty()) return map(text::trim(line));
    return map("");
  }
  std::vector<std::string> kept;
  // Distinct results are limited to the number of items, or to one when the field lists none.
  const std::size_t most = items.empty() ? 1 : items.size();
  for (std::string_view line : lines) {
    const std::string_view t = text::trim(line);
    if (t.empty()) continue;
    std::string mapped = map(t);
    // Compared after mapping, so two shown texts with the same stored value are kept once, in the
    // place of the first.
    if (std::find(kept.begin(), kept.end(), mapped) == kept.end())
      kept.push_back(std::move(mapped));
    if (kept.size() >= most) break;
  }
  std::string out;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out.push_back('\n');
    out += kept[i];
  }
  return out;
}

// Defined here because these types can themselves contain nodes, so Node can hold them only
// through a pointer to a type that is completed later.
struct Node::Payload {
  std::variant<Subform, Area, Field, Draw, ExclGroup> value;
};

// Each constructor sets the kind and the matching alternative together; the two must always agree.
Node::Node(Subform value) : kind_(Kind::Subform), payload_(new Payload{std::move(value)}) {}
Node::Node(Area value) : kind_(Kind::Area), payload_(new Payload{std::move(value)}) {}
Node::Node(Field value) : kind_(Kind::Field), payload_(new Payload{std::move(value)}) {}
Node::Node(Draw value) : kind_(Kind::Draw), payload_(new Payload{std::move(value)}) {}
Node::Node(ExclGroup value) : kind_(Kind::ExclGroup), payload_(new Payload{std::move(value)}) {}
// Copies the whole subtree, as the payload's child nodes are copied the same way. A moved-from
// node has no payload, and its copy has none either.
Node::Node(const Node& other)
    : kind_(other.kind_), payload_(other.payload_ ? new Payload(*other.payload_) : nullptr) {}
Node& Node::operator=(const Node& other) {
  if (this != &other) {
    kind_ = other.kind_;
    // The new payload is built before reset frees the old one, so a node may be assigned from one
    // inside its own subtree.
    payload_.reset(other.payload_ ? new Payload(*other.payload_) : nullptr);
  }
  return *this;
}
// The moves and the destructor are defaulted here, after Payload is complete, because deleting the
// payload needs its full type.
Node::Node(Node&&) noexcept = default;
Node& Node::operator=(Node&&) noexcept = default;
Node::~Node() = default;

// Works for every kind because each alternative has a member called common. The payload is not
// checked, so this must not be called on a moved-from node.
const Common& Node::common() const {
  return std::visit([](const auto& v) -> const Common& { return v.common; }, payload_->value);
}
Common& Node::common() {
  return std::visit([](auto& v) -> Common& { return v.common; }, payload_->value);
}

// This and the accessors below give nullptr for another kind and for a moved-from node, so callers
// can test the kinds one after another. The pointer refers into the node's payload and does not
// own it.
const Subform* Node::subform() const {
  return payload_ ? std::get_if<Subform>(&payload_->value) : nullptr;
}
Subform* Node::subform() { return payload_ ? std::get_if<Subform>(&payload_->value) : nullptr; }
const Area* Node::area() const { return payload_ ? std::get_if<Area>(&payload_->value) : nullptr; }
Area* Node::area() { return payload_ ? std::get_if<Area>(&payload_->value) : nullptr; }
const Field* Node::field() const {
  return payload_ ? std::get_if<Field>(&payload_->value) : nullptr;
}
Field* Node::field() { return payload_ ? std::get_if<Field>(&payload_->value) : nullptr; }
const Draw* Node::draw() const { return payload_ ? std::get_if<Draw>(&payload_->value) : nullptr; }
Draw* Node::draw() { return payload_ ? std::get_if<Draw>(&payload_->value) : nullptr; }
const ExclGroup* Node::excl_group() const {
  return payload_ ? std::get_if<ExclGroup>(&payload_->value) : nullptr;
}
ExclGroup* Node::excl_group() {
  return payload_ ? std::get_if<ExclGroup>(&payload_->value) : nullptr;
}

// Compares whole subtrees by value, not by pointer. When a payload is missing, the nodes are equal
// only if both lack one and the kinds match.
bool operator==(const Node& a, const Node& b) {
  if (a.kind_ != b.kind_) return false;
  if (!a.payload_ || !b.payload_) return a.payload_ == b.payload_;
  return a.payload_->value == b.payload_->value;
}

namespace {

// A script of nothing but white space does not count as one.
bool scripted(const Script& s) { return !text::trim(s.source).empty(); }
bool any_scripted(const std::vector<Script>& list) {
  return std::any_of(list.begin(), list.end(), scripted);
}
bool field_scripted(const Field& f) {
  return any_scripted(f.events) || (f.calculate && scripted(*f.calculate)) ||
         (f.validate && scripted(*f.validate));
}

}  // namespace

// Answers at the first script found. Work waits in two lists, one for subforms and one for node
// lists; which is emptied first affects only how soon a script turns up. The pointers stay valid
// because the template is not changed meanwhile.
bool holds_script(const Template& form) {
  // An explicit stack: a template built by hand may nest deeper than any reader allows.
  std::vector<const Subform*> subforms{&form.root};
  std::vector<const std::vector<Node>*> lists;
  while (!subforms.empty() || !lists.empty()) {
    if (!subforms.empty()) {
      const Subform* s = subforms.back();
      subforms.pop_back();
      if (any_scripted(s->events)) return true;
      lists.push_back(&s->children);
      // Nodes on page areas are not among the subform's children, so they are queued separately.
      if (s->page_set)
        for (const PageArea& area : s->page_set->page_areas) lists.push_back(&area.nodes);
      continue;
    }
    const std::vector<Node>* list = lists.back();
    lists.pop_back();
    // Containers are queued and fields are tested on the spot; a draw matches no branch and is
    // passed over.
    for (const Node& node : *list) {
      if (const Subform* s = node.subform())
        subforms.push_back(s);
      else if (const Area* a = node.area())
        lists.push_back(&a->children);
      else if (const Field* f = node.field()) {
        if (field_scripted(*f)) return true;
      } else if (const ExclGroup* g = node.excl_group()) {
        if (any_scripted(g->events)) return true;
        // The group holds its fields directly and not as nodes, so they would not turn up in any
        // queued list.
        for (const Field& f : g->fields)
          if (field_scripted(f)) return true;
      }
    }
  }
  return false;
}

}  // namespace folium_xfa::model
