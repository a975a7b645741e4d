// Adding, changing and deleting added items, and the shaped-text fonts that belong to one
// item alone and leave the page with it.

#include <algorithm>

#include "cos_names.hpp"
#include "store.hpp"
#include "folium/edit/added.hpp"
#include "folium/edit/tagged.hpp"
#include "folium/model/pages.hpp"

namespace folium_edit::added {


namespace {

// Decoding an item's stream to find its fonts reads at most this much.
constexpr std::size_t kStreamLimit = 1073741824;

}  // namespace

// After the write the document is scanned again, and the result is the index of the last added
// item on the page: with three items there it is 2. That index suits find, update_content and
// delete_content.
std::expected<std::size_t, EditError> add_content(Document& doc, std::size_t page,
                                                  const Content& content) {
  if (auto written = write(doc, page, content, std::nullopt); !written)
    return std::unexpected(written.error());
  auto scan = scan_markers(doc);
  if (!scan) return std::unexpected(scan.error());
  const auto count = std::ranges::count_if(scan->added, [&](const Added& a) { return a.page == page; });
  // The lower bound of 1 keeps the result at 0 when the scan counts no item on the page, instead
  // of letting -1 turn into a huge unsigned number.
  return static_cast<std::size_t>(std::max<std::ptrdiff_t>(count, 1) - 1);
}

// The new content must be the same alternative of the variant as the old, text for text or picture
// for picture; a change of kind is refused before anything is written. Passing the found id is
// what tells this write apart from the one in add_content.
std::expected<void, EditError> update_content(Document& doc, std::size_t page, std::size_t item,
                                              const Content& content) {
  auto found = find(doc, page, item);
  if (!found) return std::unexpected(found.error());
  if (found->content.form.index() != content.form.index())
    return std::unexpected(EditError::refused(EditError::Kind::ItemKindChange));
  auto written = write(doc, page, content, found->id);
  if (!written) return std::unexpected(written.error());
  return {};
}

// Takes the item's reference out of the page's content list and its own fonts out of the page's
// resources. Both changes go into one page dictionary that is stored in the last step, so the two
// are stored together.
std::expected<void, EditError> delete_content(Document& doc, std::size_t page, std::size_t item) {
  auto found = find(doc, page, item);
  if (!found) return std::unexpected(found.error());
  const auto pages = folium_model::page_list(doc);
  if (page >= pages->size()) return std::unexpected(EditError::no_page(page));
  const folium_model::Page& record = (*pages)[page];
  Array kept;
  for (Object& element : contents(doc, record.reference.num)) {
    const auto ref = element.as_ref();
    // Every reference to the item is dropped, even a repeated one; the other elements keep their
    // order, which is also their painting order.
    if (ref && *ref == found->id) continue;
    kept.push_back(std::move(element));
  }
  std::optional<Dict> resources;
  const auto owned = own_fonts(doc, found->id.num);
  if (const Object* r = record.dict.get("Resources"); r && r->as_dict() && !owned.empty()) {
    resources = *r->as_dict();
    drop_fonts(doc, *resources, owned);
  }
  auto updated = detail::dict_of(doc, record.reference);
  if (!updated) return std::unexpected(updated.error());
  updated->set("Contents", Object(std::move(kept)));
  if (resources) updated->set("Resources", Object(std::move(*resources)));
  return detail::store_dict(doc, record.reference, std::move(*updated));
}

// Finds the fonts by cutting the decoded stream at white space rather than parsing operators:
// "/FLAr1 12 Tf" yields "FLAr1", without the slash. A name used twice is listed twice. A missing
// stream or a failed decode gives an empty list, and delete_content then leaves the resources
// alone.
std::vector<std::string> own_fonts(const Document& doc, std::uint32_t stream_number) {
  const auto object = doc.get(stream_number);
  const auto* stream = object->as_stream();
  if (!stream) return {};
  const auto data = stream->decoded_within(kStreamLimit);
  if (!data) return {};
  std::vector<std::string> out;
  const std::string_view bytes(reinterpret_cast<const char*>(data->data()), data->size());
  const auto separator = [](char c) {
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
  };
  std::size_t at = 0;
  while (at < bytes.size()) {
    while (at < bytes.size() && separator(bytes[at])) ++at;
    std::size_t end = at;
    while (end < bytes.size() && !separator(bytes[end])) ++end;
    const std::string_view token = bytes.substr(at, end - at);
    if (token.size() > 4 && token.starts_with("/FLAr")) out.emplace_back(token.substr(1));
    at = end;
  }
  return out;
}

// Edits a copy of the font dictionary and sets that copy directly in the given resources. A font
// dictionary reached through a reference, which other pages may share, thus keeps its entries.
void drop_fonts(const Document& doc, Dict& resources, const std::vector<std::string>& names) {
  if (names.empty()) return;
  const Object* fonts = resources.get("Font");
  if (!fonts) return;
  auto copy = doc.dict(*fonts);
  if (!copy) return;
  for (const std::string& name : names) copy->remove(name);
  resources.set("Font", Object(std::move(*copy)));
}

}  // namespace folium_edit::added
