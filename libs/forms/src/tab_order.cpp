// The order in which Tab moves between a page's fields: the page's /Tabs mode, or the
// annotation order itself when one field is moved a place earlier or later.

#include <algorithm>
#include <limits>
#include <set>

#include "author_util.hpp"
#include "folium/forms/author.hpp"

namespace folium_forms {
namespace {

using namespace author::detail;

}  // namespace

// Pages are written in the order given and the first failure returns, so pages listed before it
// already carry the new mode.
std::expected<void, FormError> set_tab_order(Document& doc, const std::vector<std::size_t>& pages,
                                             TabOrder order) {
  const auto refs = page_refs(doc);
  for (std::size_t index : pages) {
    if (index >= refs.size())
      return std::unexpected(FormError::numbered(FormError::Kind::PageMissing, index));
    const ObjRef page = refs[index];
    auto written = doc.update_dict(page.num, page.gen, [&](Dict& d) {
      switch (order) {
        case TabOrder::Rows: d.set("Tabs", Object::name("R")); break;
        case TabOrder::Columns: d.set("Tabs", Object::name("C")); break;
        case TabOrder::Structure: d.set("Tabs", Object::name("S")); break;
        case TabOrder::Unset: d.remove("Tabs"); break;
      }
    });
    if (!written) return std::unexpected(FormError(written.error()));
  }
  return {};
}

// Swaps the field with its neighbour in the page's order, then deals the widgets back into the
// places widgets already hold in /Annots. With [A, link, B, C], moving C earlier gives [A, link,
// C, B]: the link stays put.
std::expected<void, FormError> move_in_tab_order(Document& doc, const std::string& name,
                                                 bool earlier) {
  const auto list = fields_with_adopted(doc).list;
  const Field* field = find_field(list, name);
  if (!field) return std::unexpected(FormError::no_field(name));
  std::optional<std::size_t> page;
  // A field with widgets on several pages is moved only on the lowest-numbered one.
  for (const auto& w : field->widgets)
    if (w.page && (!page || *w.page < *page)) page = *w.page;
  if (!page) return std::unexpected(FormError::of(FormError::Kind::NotOnAPage, name));
  struct Entry {
    std::size_t rank;
    const Field* field;
  };
  std::vector<Entry> entries;
  // A field ranks by the smallest tab position among its widgets on this page; fields with none
  // here drop out.
  for (const auto& f : list) {
    std::optional<std::size_t> rank;
    for (const auto& w : f.widgets)
      if (w.page == page) rank = std::min(rank.value_or(std::numeric_limits<std::size_t>::max()), w.tab);
    if (rank) entries.push_back({*rank, &f});
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    return a.field->name < b.field->name;
  });
  std::size_t p = 0;
  while (p < entries.size() && entries[p].field != field) ++p;
  if (p == entries.size()) return {};
  // The first field cannot go earlier nor the last later: this succeeds and leaves the document
  // untouched.
  if ((earlier && p == 0) || (!earlier && p + 1 >= entries.size())) return {};
  std::swap(entries[p], entries[earlier ? p - 1 : p + 1]);
  // `sequence` lists the page's widgets field by field in the new order, which groups a field's
  // widgets together; `slots` holds the same references for lookup.
  std::vector<ObjRef> sequence;
  std::set<ObjRef> slots;
  for (const auto& e : entries)
    for (const auto& w : e.field->widgets)
      if (w.page == page) sequence.push_back(w.object);
  for (const auto& f : list)
    for (const auto& w : f.widgets)
      if (w.page == page) slots.insert(w.object);
  const auto refs = page_refs(doc);
  if (*page >= refs.size()) return std::unexpected(FormError::of(FormError::Kind::NoSuchPage));
  const ObjRef page_ref = refs[*page];
  const Dict pd = object_dict(doc, page_ref.num);
  const Object* annots = pd.get("Annots");
  if (!annots) return std::unexpected(FormError::of(FormError::Kind::NoAnnotations));
  Array items = resolved_array(doc, annots).value_or(Array{});
  std::size_t next = 0;
  for (auto& item : items) {
    const auto r = item.as_ref();
    // Other annotations keep their index. The bound on `next` matters when /Annots lists a widget
    // twice, giving more slots than widgets.
    if (!r || !slots.contains(*r) || next >= sequence.size()) continue;
    item = Object(sequence[next++]);
  }
  // An /Annots held by reference is replaced under its own number, so the page's entry still
  // points to it.
  if (const auto named = annots->as_ref()) {
    doc.set(named->num, named->gen, Object(std::move(items)));
  } else {
    auto set = doc.update_dict(page_ref.num, page_ref.gen, [&](Dict& d) { d.set("Annots", std::move(items)); });
    if (!set) return std::unexpected(FormError(set.error()));
  }
  // A mode such as /R would make viewers order the fields by position, whatever the array order
  // just written.
  auto untabbed = doc.update_dict(page_ref.num, page_ref.gen, [](Dict& d) { d.remove("Tabs"); });
  if (!untabbed) return std::unexpected(FormError(untabbed.error()));
  return {};
}

}  // namespace folium_forms
