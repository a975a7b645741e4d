// The two steps both writers take before writing: the modification date in the
// document information, and a file identifier for a trailer that has none.

#include "folium/cos/writer.hpp"

namespace folium_cos::writer {

void stamp_mod_date(document::Document& doc, const WriteOptions& options) {
  if (!options.mod_date) return;
  Object date(object::PdfString{*options.mod_date, false});
  const Object* info = doc.trailer.get("Info");
  if (info) {
    if (auto ref = info->as_ref()) {
      Object copy = *doc.get(ref->num);
      Dict* d = copy.as_dict_mut();
      if (!d) {
        if (auto* s = copy.as_stream_mut()) d = &s->dict;
      }
      if (!d) return;
      d->set("ModDate", std::move(date));
      doc.set(ref->num, ref->gen, doc.adopt(std::move(copy)));
      return;
    }
  }
  if (!info && doc.info_removed) return;
  // A direct dictionary moves into an object of its own: its entries (Title, Author,
  // ...) must survive the save.
  Dict fresh;
  if (info) {
    if (auto* d = info->as_dict()) fresh = *d;
  }
  fresh.set("ModDate", std::move(date));
  ObjRef r = doc.add(std::move(fresh));
  doc.trailer.set("Info", r);
}

void ensure_id(Dict& trailer, std::uint64_t seed, std::span<const std::uint8_t> file) {
  if (const Object* id = trailer.get("ID")) {
    if (auto* a = id->as_array(); a && a->size() == 2) return;
  }
  constexpr std::uint64_t PRIME = 0x100000001B3ull;
  std::uint64_t h = seed ^ 0xCBF29CE484222325ull;
  const std::size_t len = file.size();
  std::size_t step = len / 4096;
  if (step == 0) step = 1;
  for (std::size_t i = 0; i < len; i += step) h = (h ^ file[i]) * PRIME;
  for (std::size_t k = 0; k < 64 && k < len; ++k) h = (h ^ file[len - 1 - k]) * PRIME;

  std::uint64_t rot = (h << 29) | (h >> 35);
  std::uint64_t second = rot * 0x9E3779B97F4A7C15ull;
  std::string bytes(16, '\0');
  for (int i = 0; i < 8; ++i) {
    bytes[i] = static_cast<char>(h >> (56 - 8 * i));
    bytes[8 + i] = static_cast<char>(second >> (56 - 8 * i));
  }
  object::PdfString s{bytes, true};
  trailer.set("ID", object::Array{Object(s), Object(s)});
}

}  // namespace folium_cos::writer
