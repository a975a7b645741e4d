// The structure tree after redaction: marked-content sections of the old and the new
// content compared by MCID, and the elements pointing at changed sections edited so that
// neither their alternate texts nor kids without content tell what was removed.

#include "folium/redact/tags.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_set>

#include "folium/content/content.hpp"
#include "folium/content/walk.hpp"
#include "folium/cos/names.hpp"

namespace folium_redact::tags {

using namespace folium_cos::names;
namespace content_walk = folium_content::walk;
using content_walk::Operator;

namespace {

// Distinct references the walk follows at most.
constexpr std::size_t kVisitLimit = 2000000;

// An empty string shows no glyphs, so it must not make a section look painted.
bool non_empty_string(const Object& o) { return o.as_string() && !o.as_string()->bytes.empty(); }

// Decides whether an operator leaves something on the page. end_path is excluded because it ends a
// path without filling or stroking it, as is usual after setting a clip.
bool paints(const folium_content::Op& op, Operator o) {
  if ((content_walk::paints_path(o) && o != Operator::end_path) || o == Operator::shading ||
      o == Operator::inline_image || o == Operator::xobject)
    return true;
  if (o == Operator::show_spaced) {
    const Array* a = op.operands.empty() ? nullptr : op.operands[0].as_array();
    // The array mixes strings with spacing numbers. [(A) 120 (B)] paints, while [-250] and [()]
    // only move the text position or do nothing.
    return a && std::any_of(a->begin(), a->end(), non_empty_string);
  }
  // The text is the last operand: the show operator that also sets word and character spacing has
  // two numbers in front of it.
  if (content_walk::shows_text(o)) return !op.operands.empty() && non_empty_string(op.operands.back());
  return false;
}

std::optional<std::int64_t> mcid_entry(const Dict& d) { return d.integer("MCID"); }

// The properties operand is either a name looked up in the resources' Properties or a dictionary
// written in place. No MCID through either route means the section is tracked as open but collects
// nothing.
std::optional<std::int64_t> section_mcid(const Document& doc, const Dict& properties,
                                         const folium_content::Op& op) {
  if (op.operands.size() < 2) return std::nullopt;
  const Object& second = op.operands[1];
  if (const auto name = second.as_name()) {
    const Object* entry = properties.get(*name);
    if (!entry) return std::nullopt;
    const auto held = doc.resolve(*entry);
    const Dict* d = held->dict_view();
    return d ? mcid_entry(*d) : std::nullopt;
  }
  const auto held = doc.resolve(second);
  const Dict* d = held->dict_view();
  return d ? mcid_entry(*d) : std::nullopt;
}

// The kids of an element: K resolved; an array's elements, or K itself as written.
std::vector<Object> kids_of(const Document& doc, const Dict& element, bool& was_array) {
  was_array = false;
  const Object* k = element.get("K");
  if (!k) return {};
  const auto held = doc.resolve(*k);
  if (const Array* a = held->as_array()) {
    was_array = true;
    return *a;
  }
  // Gives K as written and not resolved, so a reference stays a reference when clean puts the kid
  // back.
  return {*k};
}

}  // namespace

std::map<std::int64_t, Section> by_mcid(const Document& doc, const Dict& resources,
                                        std::span<const std::uint8_t> content) {
  Dict properties;
  if (const Object* p = resources.get("Properties")) {
    const auto held = doc.resolve(*p);
    if (const Dict* d = held->dict_view()) properties = *d;
  }
  std::map<std::int64_t, Section> out;
  // One entry per open section, empty when it has no MCID, so that each end operator closes the
  // right one. In "BDC with MCID 0, BMC, Tj, EMC, EMC" the stack is [0, none] at the Tj, which
  // goes to section 0, and [0] after the first EMC.
  std::vector<std::optional<std::int64_t>> open;
  std::vector<std::uint8_t> bytes;
  for (const auto& op : folium_content::parse(content).ops) {
    const Operator o = content_walk::operator_of(op.operator_);
    if (o == Operator::begin_marked) {
      open.emplace_back();
    } else if (o == Operator::begin_marked_props) {
      const auto mcid = section_mcid(doc, properties, op);
      // Records the section even if nothing follows inside it, so touched can tell an empty
      // section from a missing one.
      if (mcid) out.try_emplace(*mcid);
      open.push_back(mcid);
    } else if (o == Operator::end_marked) {
      // An end operator without a beginning is ignored.
      if (!open.empty()) open.pop_back();
    } else if (std::any_of(open.begin(), open.end(), [](const auto& m) { return m.has_value(); })) {
      bytes.clear();
      // The operator is written out anew, so sections are compared in write_op's form and not by
      // their spacing in the source. The marked-content operators themselves are not added.
      folium_content::write_op(op, bytes);
      const bool painting = paints(op, o);
      for (const auto& m : open) {
        if (!m) continue;
        // Nested sections share content: an operator belongs to every open section with an MCID.
        // Two sections with the same MCID are joined in one entry.
        Section& s = out[*m];
        s.bytes.insert(s.bytes.end(), bytes.begin(), bytes.end());
        s.paints = s.paints || painting;
      }
    }
  }
  return out;
}

std::pair<std::set<std::int64_t>, std::set<std::int64_t>> touched(
    const Document& doc, const Dict& resources, std::span<const std::uint8_t> old_content,
    std::span<const std::uint8_t> new_content) {
  const auto a = by_mcid(doc, resources, old_content);
  const auto b = by_mcid(doc, resources, new_content);
  std::set<std::int64_t> changed, emptied;
  // Only sections of the old content matter. One that is missing from the new content is both
  // changed and emptied. One that held nothing but a font setting before and after is emptied but
  // not changed, since emptied looks at the new content alone.
  for (const auto& [m, section] : a) {
    const auto found = b.find(m);
    if (found == b.end()) {
      changed.insert(m);
      emptied.insert(m);
      continue;
    }
    if (found->second.bytes != section.bytes) changed.insert(m);
    if (!found->second.paints) emptied.insert(m);
  }
  return {std::move(changed), std::move(emptied)};
}

std::optional<std::int64_t> mcid_of(const Document& doc, const Object& kid,
                                    std::optional<ObjRef> page, ObjRef target,
                                    const std::optional<FormPair>& form) {
  const auto held = doc.resolve(kid);
  if (const Dict* d = held->as_dict()) {
    if (d->name("Type") != std::optional<std::string_view>("MCR")) return std::nullopt;
    // A marked-content reference's own Pg wins over the page passed in by the caller.
    if (const Object* pg = d->get("Pg"); pg && pg->as_ref()) page = pg->as_ref();
    std::optional<ObjRef> stm;
    if (const Object* s = d->get("Stm"); s && s->as_ref()) stm = s->as_ref();
    if (page != target) return std::nullopt;
    // With a form, only references into its old stream count; without one, those into any stream
    // are refused. MCIDs are numbered per content stream, so MCID 0 of a form is not MCID 0 of the
    // page.
    if (form ? stm != form->old_form : stm.has_value()) return std::nullopt;
    return mcid_entry(*d);
  }
  // A bare integer refers to the page's own content, so it never matches while a form is being
  // handled.
  if (held->kind() == Object::Kind::Integer && page == target && !form) return held->as_int();
  return std::nullopt;
}

namespace {

// What walk learned about one element, kept for clean. `dict` is the element as it was found, used
// later to see whether anything differs; `page` is the page its kids fall back to; `flagged` is
// set when a kid points at a changed section.
struct Recorded {
  ObjRef ref;
  Dict dict;
  std::optional<ObjRef> page;
  bool flagged = false;
};

// The structure elements reached through references that point at the page's content.
std::vector<Recorded> walk(const Document& doc, const Object& root_kids, ObjRef page,
                           const std::optional<FormPair>& form,
                           const std::set<std::int64_t>& changed) {
  std::vector<Recorded> out;
  // An explicit stack takes the place of recursion, so a deeply nested tree cannot exhaust the
  // call stack. Each entry carries the page inherited from the elements above it.
  std::vector<std::pair<Object, std::optional<ObjRef>>> stack{{root_kids, std::nullopt}};
  std::set<ObjRef> visited;
  const auto push_all = [&](const Array& a, std::optional<ObjRef> pg) {
    for (const Object& e : a) stack.emplace_back(e, pg);
  };
  while (!stack.empty()) {
    // Moved out before the pop, because push_all may reallocate the stack.
    auto [entry, pg] = std::move(stack.back());
    stack.pop_back();
    if (const Array* a = entry.as_array()) {
      push_all(*a, pg);
      continue;
    }
    const auto ref = entry.as_ref();
    // A reference is followed once, which ends loops in the tree and keeps an element from being
    // recorded twice.
    if (!ref || visited.contains(*ref)) continue;
    if (visited.size() >= kVisitLimit) continue;
    visited.insert(*ref);
    const auto object = doc.get(ref->num);
    if (!object) continue;
    if (const Array* a = object->as_array()) {
      push_all(*a, pg);
      continue;
    }
    const Dict* d = object->dict_view();
    if (!d || !d->contains("S")) continue;
    // An element without Pg takes its parent's page, so an integer kid deep in the tree can still
    // be matched.
    std::optional<ObjRef> own_page = pg;
    if (const Object* p = d->get("Pg"); p && p->as_ref()) own_page = p->as_ref();
    bool was_array = false;
    const auto kids = kids_of(doc, *d, was_array);
    bool record = false, flagged = false;
    for (const Object& kid : kids) {
      const auto m = mcid_of(doc, kid, own_page, page, form);
      if (!m) continue;
      // With a form, each element pointing into it is recorded even if its section is unchanged,
      // because its Stm has to move to the new form.
      if (form) record = true;
      if (changed.contains(*m)) record = flagged = true;
    }
    if (record) out.push_back({*ref, *d, own_page, flagged});
    for (const Object& kid : kids) stack.emplace_back(kid, own_page);
  }
  return out;
}

}  // namespace

std::expected<std::size_t, folium_cos::CosError> clean(Document& doc, ObjRef page,
                                                       const std::optional<FormPair>& form,
                                                       const std::set<std::int64_t>& changed,
                                                       const std::set<std::int64_t>& emptied) {
  // Without changed sections there is nothing to edit, unless a form was replaced and its
  // references must be updated. A document without a usable structure tree also returns 0 and is
  // no error.
  if (changed.empty() && !form) return 0;
  const auto root = doc.root();
  if (!root) return 0;
  const auto catalog = doc.get(root->num);
  const Dict* cat = catalog ? catalog->dict_view() : nullptr;
  if (!cat) return 0;
  const Object* tree_entry = cat->get("StructTreeRoot");
  if (!tree_entry) return 0;
  const auto tree = doc.resolve(*tree_entry);
  const Dict* tree_dict = tree->dict_view();
  if (!tree_dict || !tree_dict->get("K")) return 0;
  // The whole tree is read before the first write, so the edits below cannot alter what the walk
  // sees.
  const auto recorded = walk(doc, *tree_dict->get("K"), page, form, changed);
  std::size_t count = 0;
  for (const Recorded& r : recorded) {
    bool was_array = false;
    Array kept;
    for (Object& kid : kids_of(doc, r.dict, was_array)) {
      const auto m = mcid_of(doc, kid, r.page, page, form);
      // A kid whose section paints nothing any more is dropped here and never has its Stm updated.
      if (m && emptied.contains(*m)) continue;
      if (form && m) {
        if (Dict* direct = kid.as_dict_mut()) {
          // StmOwn moves only when it named the old form; another owner is kept.
          if (direct->reference("StmOwn") == form->old_form) direct->set("StmOwn", Object(form->new_form));
          direct->set("Stm", Object(form->new_form));
        } else if (const auto kref = kid.as_ref()) {
          // The kid is a reference to a separate object, so that object is updated in the store
          // and the kid itself stays as it is.
          Object mcr = *doc.get(kref->num);
          Dict* d = mcr.dict_view_mut();
          if (!d) return std::unexpected(folium_cos::CosError::not_dictionary(*kref));
          if (d->reference("StmOwn") == form->old_form) d->set("StmOwn", Object(form->new_form));
          d->set("Stm", Object(form->new_form));
          doc.set(kref->num, kref->gen, std::move(mcr));
        }
      }
      kept.push_back(std::move(kid));
    }
    Object element = *doc.get(r.ref.num);
    Dict* d = element.dict_view_mut();
    if (!d) return std::unexpected(folium_cos::CosError::not_dictionary(r.ref));
    // Alternate, replacement and expansion texts could still spell out the removed words. Elements
    // recorded only for the form's sake keep theirs.
    if (r.flagged) {
      d->remove("Alt");
      d->remove("ActualText");
      d->remove("E");
    }
    // K keeps its shape: an array stays an array, even when empty, and a single kid stays single
    // or the entry is removed.
    if (was_array) d->set("K", Object(std::move(kept)));
    else if (kept.empty()) d->remove("K");
    else d->set("K", std::move(kept.front()));
    const bool differs = !(*d == r.dict);
    doc.set(r.ref.num, r.ref.gen, std::move(element));
    // Counts elements that had a changed section and really differ now. One with no such texts and
    // the same kids is stored back but not counted.
    if (r.flagged && differs) ++count;
  }
  return count;
}

}  // namespace folium_redact::tags
