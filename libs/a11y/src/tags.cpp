// The tag listing and the two tag edits. Each edit lists the tree afresh to prove the tag
// reachable, checks everything, and only then stores whole copies of the objects it changes.

#include "folium/a11y/tags.hpp"

#include <algorithm>
#include <utility>

#include "folium/a11y/alt.hpp"
#include "folium/a11y/check.hpp"
#include "folium/cos/utf8.hpp"
#include "src/walk.hpp"

namespace folium_a11y::tags {
namespace {

using namespace detail;

// Lists a document's tags as flat rows and edits them: one edit sets or removes a single property,
// the other moves a tag next to a sibling. Rows and edits alike start from alt::elements, so the
// ids in the rows are the references the edits take. Nothing is kept between calls, and an edit
// works on the tree as it stands. A refusal comes back as a TagError before anything is written.
constexpr std::string_view key_of(TagProperty property) {
  switch (property) {
    case TagProperty::Type: return "S";
    case TagProperty::Title: return "T";
    case TagProperty::ActualText: return "ActualText";
    case TagProperty::Alt: return "Alt";
    case TagProperty::Lang: return "Lang";
  }
  return "T";
}

bool type_byte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == ':' ||
         c == '.' || c == '_' || c == '-';
}

// Returns the refusal, or nothing when the value may be stored. Missing and empty both mean
// removal, which Type alone forbids: without a name in S an element would drop out of the rows
// tags() returns.
std::optional<TagError> check_value(TagProperty property, const std::optional<std::string>& value) {
  if (!value || value->empty()) {
    if (property == TagProperty::Type) return TagError::of(TagErrorKind::BadType);
    return std::nullopt;
  }
  if (value->size() > kMaxPropertyBytes) return TagError::of(TagErrorKind::TooLong);
  if (property == TagProperty::Type &&
      (value->size() > kMaxTypeBytes || !std::ranges::all_of(*value, type_byte)))
    return TagError::of(TagErrorKind::BadType);
  // A screen reader picks its voice by the language: a text that names none is refused.
  if (property == TagProperty::Lang && !language_tag(*value))
    return TagError::of(TagErrorKind::BadLanguage);
  return std::nullopt;
}

bool listed(const std::vector<alt::Element>& all, ObjRef ref) {
  return std::ranges::any_of(all, [&](const alt::Element& e) { return e.id == ref; });
}

// The one index of `ref` among the array's references, or nothing when it is absent or
// listed more than once.
std::optional<std::size_t> only_place(const folium_cos::object::Array& kids, ObjRef ref) {
  std::optional<std::size_t> at;
  for (std::size_t i = 0; i < kids.size(); ++i) {
    // A kid that is no reference, such as a content number, never matches but still counts in the
    // index: in [7 4 0 R] object 4 is at 1.
    if (kids[i].as_ref() != ref) continue;
    if (at) return std::nullopt;
    at = i;
  }
  return at;
}

}  // namespace

std::optional<std::string> text(const Document& doc, const Dict& dict, std::string_view key) {
  const Object* value = dict.get(key);
  if (!value) return std::nullopt;
  // The string may stand behind a reference. Any other type reads as absent, whereas an empty
  // string gives an empty text.
  const auto resolved = doc.resolve(*value);
  const auto* string = resolved->as_string();
  if (!string) return std::nullopt;
  return string->to_text();
}

std::vector<TagInfo> tags(const Document& doc) {
  const auto pages = page_indices(doc);
  std::vector<TagInfo> rows;
  for (const alt::Element& e : alt::elements(doc)) {
    const Object* s = e.dict.get("S");
    const auto name = s ? s->as_name() : std::nullopt;
    // Children of a skipped element keep their depth and parent, so a row's parent may have no row
    // itself.
    if (!name) continue;
    TagInfo row;
    if (e.page)
      if (const auto at = pages.find(*e.page); at != pages.end()) row.page = at->second;
    row.tag_type = folium_cos::utf8::lossy_utf8(*name);
    row.title = text(doc, e.dict, "T");
    row.actual_text = text(doc, e.dict, "ActualText");
    row.alt = text(doc, e.dict, "Alt");
    row.lang = text(doc, e.dict, "Lang");
    row.id = e.id;
    row.depth = e.depth;
    row.parent = e.parent;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::expected<void, TagError> set_tag_property(Document& doc, ObjRef tag, TagProperty property,
                                               const std::optional<std::string>& value) {
  if (!listed(alt::elements(doc), tag)) return std::unexpected(TagError::not_found(tag));
  if (auto refused = check_value(property, value)) return std::unexpected(std::move(*refused));
  const std::string_view key = key_of(property);
  // The stored forms mirror the readers: tags() takes S only as a name, and text() takes only
  // strings.
  auto stored = doc.update_dict(tag.num, tag.gen, [&](Dict& d) {
    if (!value || value->empty())
      d.remove(key);
    else if (property == TagProperty::Type)
      d.set(key, Object::name(*value));
    else
      d.set(key, folium_cos::object::PdfString::text(*value));
  });
  if (!stored) return std::unexpected(TagError::of_cos(std::move(stored.error())));
  return {};
}

std::expected<void, TagError> move_tag(Document& doc, ObjRef tag, ObjRef target, bool after) {
  const auto not_siblings = [] { return std::unexpected(TagError::of(TagErrorKind::NotSiblings)); };
  if (tag == target) return not_siblings();
  const auto all = alt::elements(doc);
  if (!listed(all, tag) || !listed(all, target)) return not_siblings();
  const auto tag_object = doc.get(tag.num);
  const auto target_object = doc.get(target.num);
  const Dict* tag_dict = tag_object->dict_view();
  const Dict* target_dict = target_object->dict_view();
  const auto parent = tag_dict ? tag_dict->reference("P") : std::nullopt;
  // Siblings must name the same parent by reference; a tag without a P reference can't be moved.
  if (!parent || !target_dict || target_dict->reference("P") != parent) return not_siblings();
  const auto parent_object = doc.get(parent->num);
  const Dict* parent_dict = parent_object->dict_view();
  const Object* k = parent_dict ? parent_dict->get("K") : nullptr;
  const auto* kids = k ? k->as_array() : nullptr;
  if (!kids) return std::unexpected(TagError::of(TagErrorKind::BadParent));
  const auto from = only_place(*kids, tag);
  const auto to = only_place(*kids, target);
  if (!from || !to) return std::unexpected(TagError::of(TagErrorKind::BadParent));
  // `place` is an index into the array after the removal, which shifts later kids down by one. In
  // [A B C D], A after C gives 3, then 2: [B C A D]. D before B stays 1: [A D B C]. The step down
  // can't wrap, as *to is then at least 1.
  std::size_t place = *to + (after ? 1 : 0);
  if (*from < *to) --place;
  // B after A in [A B] has from 1 and place 1, so there is nothing to store.
  if (place == *from) return std::unexpected(TagError::of(TagErrorKind::AlreadyThere));
  auto moved = *kids;
  Object item = std::move(moved[*from]);
  moved.erase(moved.begin() + static_cast<std::ptrdiff_t>(*from));
  moved.insert(moved.begin() + static_cast<std::ptrdiff_t>(place), std::move(item));
  // Only the parent's K changes, as both tags already name this parent in P. The lambda empties
  // `moved`, so it serves one call.
  auto stored = doc.update_dict(parent->num, parent->gen,
                                [&](Dict& d) { d.set("K", Object(std::move(moved))); });
  if (!stored) return std::unexpected(TagError::of_cos(std::move(stored.error())));
  return {};
}

}  // namespace folium_a11y::tags
