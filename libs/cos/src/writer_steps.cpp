// The two steps both writers take before writing: the modification date in the
// document information, and a file identifier for a trailer that has none.

#include "folium/cos/writer.hpp"
#include "folium/cos/xml_text.hpp"
#include "folium/cos/xmp_text.hpp"

namespace folium_cos::writer {

namespace {

// The catalog's XMP packet gets the same modification date as the document information:
// readers that trust either must read one date. A packet that cannot be read or edited
// stays as it is.
void stamp_metadata_date(document::Document& doc, std::string_view pdf_date) {
  const Object* root = doc.trailer.get("Root");
  const auto root_ref = root ? root->as_ref() : std::nullopt;
  if (!root_ref) return;
  const auto catalog = doc.get(root_ref->num);
  const Dict* dict = catalog ? catalog->dict_view() : nullptr;
  const Object* entry = dict ? dict->get("Metadata") : nullptr;
  const auto ref = entry ? entry->as_ref() : std::nullopt;
  if (!ref) return;
  const auto held = doc.get(ref->num);
  const auto* stream = held ? held->as_stream() : nullptr;
  if (!stream) return;
  auto data = stream->decoded_within(object::MAX_DECODED);
  const auto iso = xmp_text::iso_date(pdf_date);
  if (!data || !iso) return;
  const std::string_view packet(reinterpret_cast<const char*>(data->data()), data->size());
  auto revised = xmp_text::with_property(packet, "xmp:ModifyDate", "http://ns.adobe.com/xap/1.0/",
                                         xml_text::escaped(*iso));
  if (!revised) return;
  Dict kept = stream->dict;
  kept.remove("Filter");
  kept.remove("DecodeParms");
  kept.remove("Length");
  doc.set(ref->num, ref->gen,
          Object(object::Stream::from_raw(std::move(kept),
                                          std::vector<std::uint8_t>(revised->begin(), revised->end()))));
}

}  // namespace

std::optional<Dict> stamp_mod_date_apart(document::Document& doc, const WriteOptions& options) {
  if (!options.mod_date) return std::nullopt;
  Object date(object::PdfString{*options.mod_date, false});
  const Object* info = doc.trailer.get("Info");
  if (info) {
    if (auto ref = info->as_ref()) {
      Object copy = *doc.get(ref->num);
      Dict* d = copy.as_dict_mut();
      if (!d) {
        if (auto* s = copy.as_stream_mut()) d = &s->dict;
      }
      if (!d) return std::nullopt;
      d->set("ModDate", std::move(date));
      doc.set(ref->num, ref->gen, doc.adopt(std::move(copy)));
      stamp_metadata_date(doc, *options.mod_date);
      return std::nullopt;
    }
  }
  if (!info && doc.info_removed) return std::nullopt;
  // A direct dictionary moves into an object of its own: its entries (Title, Author,
  // ...) must survive the save.
  Dict fresh;
  if (info) {
    if (auto* d = info->as_dict()) fresh = *d;
  }
  fresh.set("ModDate", std::move(date));
  stamp_metadata_date(doc, *options.mod_date);
  return fresh;
}

void stamp_mod_date(document::Document& doc, const WriteOptions& options) {
  if (auto fresh = stamp_mod_date_apart(doc, options)) {
    const ObjRef r = doc.add(std::move(*fresh));
    doc.trailer.set("Info", r);
  }
}

namespace {

// Files up to this size are sampled through their mapping: opening them has mostly made their
// pages resident already, and the most the samples can add is this much. Reading 4096 samples
// apart takes as many calls to the system, a few per cent of a small file's whole save.
constexpr std::size_t SAMPLED_IN_PLACE = std::size_t{16} << 20;

// The identifier from about 4096 bytes spread evenly over the file and its last 64, read
// by `at`.
template <class ByteAt>
void make_id(Dict& trailer, std::uint64_t seed, std::size_t len, const ByteAt& at) {
  if (const Object* id = trailer.get("ID")) {
    if (auto* a = id->as_array(); a && a->size() == 2) return;
  }
  constexpr std::uint64_t PRIME = 0x100000001B3ull;
  std::uint64_t h = seed ^ 0xCBF29CE484222325ull;
  std::size_t step = len / 4096;
  if (step == 0) step = 1;
  for (std::size_t i = 0; i < len; i += step) h = (h ^ at(i)) * PRIME;
  for (std::size_t k = 0; k < 64 && k < len; ++k) h = (h ^ at(len - 1 - k)) * PRIME;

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

}  // namespace

void ensure_id(Dict& trailer, std::uint64_t seed, std::span<const std::uint8_t> file) {
  make_id(trailer, seed, file.size(), [&](std::size_t i) { return file[i]; });
}

void ensure_file_id(Dict& trailer, std::uint64_t seed, const bytes::Storage& file) {
  if (!file.mapped() || file.size() <= SAMPLED_IN_PLACE)
    return ensure_id(trailer, seed, file.span());
  make_id(trailer, seed, file.size(), [&](std::size_t i) {
    std::uint8_t b = 0;
    (void)bytes::copy_out(file, i, {&b, 1});
    return b;
  });
}

}  // namespace folium_cos::writer
