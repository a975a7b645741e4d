// The document information dictionary.

#include "folium/organize/info.hpp"

#include "folium/cos/utf8.hpp"
#include "src/objects.hpp"

namespace folium_organize {

using namespace folium_cos::object;

std::optional<std::string> info(const folium_cos::document::Document& doc, std::string_view key) {
  // Info and the value under the key may each be direct or a reference; both are resolved. A
  // missing entry, a wrong type and a value that is not a string give the same nullopt.
  const Object* entry = doc.trailer.get("Info");
  if (!entry) return std::nullopt;
  const auto resolved = doc.resolve(*entry);
  const Dict* d = resolved ? resolved->dict_view() : nullptr;
  if (!d) return std::nullopt;
  const Object* value = d->get(key);
  if (!value) return std::nullopt;
  const auto v = doc.resolve(*value);
  const PdfString* text = v ? v->as_string() : nullptr;
  if (!text) return std::nullopt;
  return text->to_text();
}

std::expected<void, OrganizeError> set_info(folium_cos::document::Document& doc,
                                            std::string_view key, std::string_view text) {
  const std::string_view kept = folium_cos::utf8::trim_white_space(text);
  // Text of white space alone, such as three blanks, counts as empty and asks for the entry to be
  // removed.
  if (kept.empty()) return set_info_entry(doc, key, std::nullopt);
  return set_info_entry(doc, key, Object(PdfString::text(kept)));
}

std::expected<void, OrganizeError> set_info_entry(folium_cos::document::Document& doc,
                                                  std::string_view key,
                                                  std::optional<Object> value) {
  const Object* entry = doc.trailer.get("Info");
  if (entry) {
    if (const auto ref = entry->as_ref()) {
      const auto target = doc.get(ref->num);
      // A referenced dictionary is updated under its own number, so the trailer needs no change.
      if (target && target->dict_view()) {
        Object copy = *target;
        Dict* d = copy.dict_view_mut();
        if (!d) return std::unexpected(OrganizeError::not_dictionary(*ref));
        if (value)
          d->set(key, std::move(*value));
        else
          d->remove(key);
        doc.set(ref->num, ref->gen, std::move(copy));
        return {};
      }
    }
  }
  if (!value) return {};
  Dict fresh;
  // A direct dictionary is carried into the new object, so its other entries survive the move. If
  // Info was missing or its reference led to no dictionary, the new one starts empty.
  if (entry)
    if (const Dict* direct = entry->as_dict()) fresh = *direct;
  fresh.set(key, std::move(*value));
  const auto made = doc.add(std::move(fresh));
  // The trailer is pointed at the new object last, replacing whatever Info held.
  doc.trailer.set("Info", Object(made));
  return {};
}

}  // namespace folium_organize
