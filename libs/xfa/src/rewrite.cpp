// The datasets packet stored back into the document: read in its own encoding, merged,
// checked, encoded as it was stored and written as a Flate stream the XFA entry points to.
// The stream the document came with is never changed; a stream an earlier write of the same
// open document made is overwritten instead of adding another.

#include "src/data_text.hpp"
#include "folium/cos/catalog.hpp"
#include "folium/cos/names.hpp"
#include "folium/xfa/data.hpp"
#include "folium/xfa/packets.hpp"

namespace folium_xfa::data {

namespace {

using namespace folium_cos::names;
using R = XfaReasonKind;

// Merges a list of changes into the datasets and stores the result in the document's XFA entry,
// which may be an array of named packets or one stream holding the whole XDP. Text is decoded,
// merged, checked for size and form, and encoded again before any stream is written. The AcroForm
// dictionary is edited as a copy and put back last, so a stopped step leaves the stored form
// alone. Most obstacles are reported through notes and an unchanged result instead of an error.
// Handing the returned reference back as the previous one lets the next write reuse that stream.
struct PacketText {
  std::string text;
  packets::PacketEncoding encoding;
};

std::optional<PacketText> packet_text(const folium_cos::document::Document& store,
                                      const Object& entry, Notes& notes) {
  const auto resolved = store.resolve(entry);
  const Stream* s = resolved->as_stream();
  if (!s) {
    notes.push_back(XfaReason::of(R::NoteNotStream));
    return std::nullopt;
  }
  // The limit applies to the decoded size, which keeps a small compressed stream from expanding
  // without bound.
  auto bytes = s->decoded_within(packets::kMaxPacketBytes);
  if (!bytes) {
    notes.push_back(XfaReason::with(R::NoteNotDecoded, {{"error", bytes.error().message()}}));
    return std::nullopt;
  }
  auto decoded = packets::decode(*bytes);
  if (!decoded) {
    notes.push_back(XfaReason::of(R::NoteNotUnicode));
    return std::nullopt;
  }
  // The encoding travels with the text so that the merged packet can be written back the way it
  // was stored.
  return PacketText{std::move(decoded->first), decoded->second};
}

ObjRef put_stream(folium_cos::document::Document& store, const Object& old_entry,
                  std::optional<ObjRef> prev, std::span<const std::uint8_t> bytes) {
  Stream s = Stream::flate(Dict{}, bytes);
  const auto old = old_entry.as_ref();
  // Both object and generation number must match the previous write. Any other entry, including
  // the stream the document came with, gets a new object beside it, and the old one is left
  // intact.
  if (old && prev && old->num == prev->num && old->gen == prev->gen) {
    store.set(old->num, old->gen, Object(std::move(s)));
    return *old;
  }
  return store.add(Object(std::move(s)));
}

bool is_name(const Object& o, std::string_view name) {
  const PdfString* s = o.as_string();
  return s && s->to_text() == name;
}

// Stores the packet text in the array's datasets slot; nothing when a step stopped.
std::optional<ObjRef> into_array(folium_cos::document::Document& store, Array& array,
                                 const std::vector<DatasetsChange>& changes,
                                 std::optional<ObjRef> prev, Notes& notes) {
  // The array alternates names and streams, so the step is two: in "template", stream, "datasets",
  // stream the match is at index 2 and its stream at 3. A last name without a partner is never
  // reached.
  for (std::size_t i = 0; i + 1 < array.size(); i += 2) {
    if (!is_name(array[i], "datasets")) continue;
    auto packet = packet_text(store, array[i + 1], notes);
    if (!packet) return std::nullopt;
    auto merged = merge_all(packet->text, false, changes, notes);
    // The check runs before anything is stored, so a merge that gives oversized or unreadable text
    // leaves both the stream and the array untouched.
    if (!merged || !readable(*merged, false, notes)) return std::nullopt;
    const auto bytes = packets::encode(*merged, packet->encoding);
    const ObjRef r = put_stream(store, array[i + 1], prev, bytes);
    array[i + 1] = Object(r);
    return r;
  }
  // No datasets packet: one is made from the first values or imported data and what
  // follows them; removals before them have nothing to remove.
  auto first = std::ranges::find_if(changes, [](const DatasetsChange& c) {
    return std::holds_alternative<Values>(c) || std::holds_alternative<Import>(c);
  });
  if (first == changes.end()) return std::nullopt;
  const auto* values = std::get_if<Values>(&*first);
  std::string text = "<xfa:datasets xmlns:xfa=\"" + std::string(kDataNamespace) +
                     "\"><xfa:data>" + (values ? build_children(values->wants, notes) : "") +
                     "</xfa:data></xfa:datasets>";
  // Values were already built into the starting text, so merging resumes after them, while an
  // import still has to be merged and stays in the list. From removal, values, import only the
  // import is left.
  const std::vector<DatasetsChange> rest(values ? first + 1 : first, changes.end());
  // When a later merge fails, text built from values is still worth storing. An import that fails
  // leaves only an empty shell, so nothing is written.
  if (auto merged = merge_all(text, false, rest, notes))
    text = std::move(*merged);
  else if (!values)
    return std::nullopt;
  if (!readable(text, false, notes)) return std::nullopt;
  const ObjRef r = store.add(Object(Stream::flate(Dict{}, std::string_view(text))));
  // The new pair goes in front of "postamble", or at the end when there is none.
  std::size_t at = array.size();
  for (std::size_t i = 0; i < array.size(); ++i) {
    if (is_name(array[i], "postamble")) {
      at = i;
      break;
    }
  }
  // Both inserts use the same index, so the stream goes in first and the name then pushes it back.
  // With "postamble" at 4, the name lands at 4, the stream at 5 and "postamble" moves to 6.
  array.insert(array.begin() + static_cast<std::ptrdiff_t>(at), Object(r));
  array.insert(array.begin() + static_cast<std::ptrdiff_t>(at), Object(PdfString::text("datasets")));
  return r;
}

}  // namespace

bool readable(std::string_view text, bool whole_xdp, Notes& notes) {
  // Size is tested first, so oversized text is never parsed.
  if (text.size() > kMaxStoredBytes) {
    notes.push_back(XfaReason::with(R::NoteTooLarge, {{"limit", "48"}}));
    return false;
  }
  if (parse_datasets_text(text, !whole_xdp)) return true;
  notes.push_back(XfaReason::of(R::NoteIllFormed));
  return false;
}

std::expected<DatasetsWrite, XfaError> rewrite(folium_cos::document::Document& store,
                                               const std::vector<DatasetsChange>& changes,
                                               std::optional<ObjRef> prev) {
  DatasetsWrite out;
  // Having nothing to change, or no XFA entry to change, is not an error: the result comes back
  // with its changed flag unset.
  if (changes.empty()) return out;
  const auto catalog = folium_cos::document::catalog_view(store);
  const Object* form_entry = catalog ? catalog->get("AcroForm") : nullptr;
  if (!form_entry) return out;
  const auto form_ref = form_entry->as_ref();
  const auto form = store.resolve(*form_entry);
  const Dict* form_dict = form->dict_view();
  if (!form_dict) return out;
  Dict working = *form_dict;
  const Object* xfa_entry = working.get("XFA");
  if (!xfa_entry) return out;
  // A copy is taken because xfa_entry points into the working dictionary, whose "XFA" value is
  // replaced further down.
  const Object xfa_copy = *xfa_entry;
  const auto xfa = store.resolve(xfa_copy);
  std::optional<ObjRef> stored;
  if (const Array* a = xfa->as_array()) {
    Array array = *a;
    stored = into_array(store, array, changes, prev, out.notes);
    if (!stored) return out;
    // The edited array is stored directly in the AcroForm, even if it was reached through a
    // reference before.
    working.set("XFA", Object(std::move(array)));
  } else if (xfa->as_stream()) {
    auto packet = packet_text(store, xfa_copy, out.notes);
    if (!packet) return out;
    // The single stream holds the whole XDP, so the flag is true here and false for a separate
    // packet.
    auto merged = merge_all(packet->text, true, changes, out.notes);
    if (!merged || !readable(*merged, true, out.notes)) return out;
    stored = put_stream(store, xfa_copy, prev, packets::encode(*merged, packet->encoding));
    working.set("XFA", Object(*stored));
  } else {
    return out;
  }
  // An indirect AcroForm is replaced under its own number; one written inside the catalog is
  // changed by updating the catalog, the one step here that can return an error.
  if (form_ref) {
    store.set(form_ref->num, form_ref->gen, Object(std::move(working)));
  } else {
    auto done = store.update_dict(catalog->ref.num, catalog->ref.gen,
                                  [&](Dict& d) { d.set("AcroForm", Object(std::move(working))); });
    if (!done) return std::unexpected(XfaError::cos(std::move(done.error())));
  }
  out.stored = stored;
  out.changed = true;
  return out;
}

}  // namespace folium_xfa::data
