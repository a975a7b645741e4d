// The optimiser's run: its stages in their fixed order over one document, changed in place.

#include <array>
#include <limits>
#include <string_view>

#include "folium/annot/annot.hpp"
#include "folium/cos/names.hpp"
#include "named.hpp"
#include "folium/cos/writer.hpp"
#include "folium/optimize/images.hpp"
#include "folium/optimize/links.hpp"
#include "folium/optimize/optimize.hpp"
#include "folium/optimize/unused.hpp"

namespace folium_optimize {
namespace {

using namespace folium_cos::names;
using folium_optimize::detail::named;

// Shorter streams are never compressed: the filter entry would cost about as much.
constexpr std::size_t MIN_COMPRESSED = 64;

// The keys drop_print_settings takes out of /ViewerPreferences. Other preferences, such as those
// for the window, are not touched.
constexpr std::array<std::string_view, 7> kPrintEntries = {
    "PrintScaling", "Duplex", "PickTrayByPDFSize", "PrintPageRange",
    "NumCopies",    "PrintArea", "PrintClip"};

std::uint64_t drop_thumbnails(Document& doc, std::span<const ObjRef> pages) {
  std::uint64_t removed = 0;
  for (const ObjRef& page : pages) {
    // The page is edited as a copy and put back only if it had a /Thumb, so pages without one are
    // not rewritten or counted.
    Object copy = *doc.get(page.num);
    Dict* d = copy.dict_view_mut();
    if (!d || !d->remove("Thumb")) continue;
    doc.set(page.num, page.gen, std::move(copy));
    ++removed;
  }
  return removed;
}

// Goes through all the document's objects rather than the pages, because an image can be a
// resource of something other than a page, such as a form.
std::uint64_t drop_alternates(Document& doc) {
  std::uint64_t removed = 0;
  for (const std::uint32_t num : doc.object_numbers()) {
    const auto held = doc.get(num);
    const Stream* s = held->as_stream();
    if (!s || !named(s->dict, "Subtype", "Image") || !s->dict.contains("Alternates")) continue;
    Object copy = *held;
    copy.as_stream_mut()->dict.remove("Alternates");
    doc.set(num, doc.generation(num), std::move(copy));
    ++removed;
  }
  return removed;
}

// Returns whether there was a structure tree to drop. Without /StructTreeRoot nothing changes, and
// a lone /MarkInfo stays.
std::expected<bool, OptimizeError> drop_tags(Document& doc, ObjRef catalog,
                                             std::span<const ObjRef> pages) {
  const auto held = doc.get(catalog.num);
  const Dict* d = held->dict_view();
  if (!d || !d->contains("StructTreeRoot")) return false;
  auto done = doc.update_dict(catalog.num, catalog.gen, [](Dict& c) {
    c.remove("StructTreeRoot");
    c.remove("MarkInfo");
  });
  if (!done) return std::unexpected(OptimizeError(done.error()));
  // A page's /StructParents is a key into the parent tree, which hangs from the root just removed,
  // so it would point at nothing.
  for (const ObjRef& page : pages) {
    const Dict* p = doc.get(page.num)->dict_view();
    if (!p || !p->contains("StructParents")) continue;
    auto changed = doc.update_dict(page.num, page.gen, [](Dict& e) { e.remove("StructParents"); });
    if (!changed) return std::unexpected(OptimizeError(changed.error()));
  }
  return true;
}

std::expected<std::uint64_t, OptimizeError> drop_print_settings(Document& doc, ObjRef catalog) {
  const auto held = doc.get(catalog.num);
  const Dict* d = held->dict_view();
  if (!d) return 0;
  const Object* prefs = d->get("ViewerPreferences");
  if (!prefs) return 0;
  std::uint64_t removed = 0;
  // Counts the keys that were really there, so a dictionary with only Duplex and NumCopies adds 2.
  // It serves both the indirect and the direct case below.
  const auto strip = [&](Dict& p) {
    for (const std::string_view key : kPrintEntries)
      if (p.remove(key)) ++removed;
  };
  if (const auto ref = prefs->as_ref()) {
    auto done = doc.update_dict(ref->num, ref->gen, strip);
    // Whatever the update's own error was, it is reported as the reference not being a dictionary.
    if (!done) return std::unexpected(OptimizeError(folium_cos::CosError::not_dictionary(*ref)));
    return removed;
  }
  if (!prefs->as_dict()) return 0;
  auto done = doc.update_dict(catalog.num, catalog.gen, [&](Dict& c) {
    // The entry is looked up again because `prefs` belongs to the read-only view of the catalog,
    // while the change must be made in the dictionary being updated.
    if (Object* p = c.get_mut("ViewerPreferences"))
      if (Dict* inner = p->as_dict_mut()) strip(*inner);
  });
  if (!done) return std::unexpected(OptimizeError(done.error()));
  return removed;
}

// Deflates streams that have no filter and takes a needless ASCII layer off those that have a
// chain of them. Both kinds add to the same count, and metadata and cross-reference streams are
// passed over whatever their size.
std::uint64_t compress_streams(Document& doc) {
  std::uint64_t compressed = 0;
  for (const std::uint32_t num : doc.object_numbers()) {
    const auto held = doc.get(num);
    const Stream* s = held->as_stream();
    if (!s || named(s->dict, "Type", "Metadata") || named(s->dict, "Type", "XRef")) continue;
    if (s->data.size() < MIN_COMPRESSED) continue;
    if (s->dict.contains("Filter")) {
      if (auto stripped = strip_ascii_wrapper(*s)) {
        doc.set(num, doc.generation(num), Object(std::move(*stripped)));
        ++compressed;
      }
      continue;
    }
    Dict d = s->dict;
    // The old /Length describes the uncompressed data and would be wrong for the new stream.
    d.remove("Length");
    Stream flat = Stream::flate(std::move(d), s->data.slice());
    // Only a strictly smaller result is stored. Short or already dense data can grow when
    // deflated, and then the stream stays as it was.
    if (flat.data.size() >= s->data.size()) continue;
    doc.set(num, doc.generation(num), Object(std::move(flat)));
    ++compressed;
  }
  return compressed;
}

// Steps after the picture stage and the clean-up: what the switches discard.
std::expected<void, OptimizeError> discard(Document& doc, const OptimizeSettings& settings,
                                           std::span<const ObjRef> pages, OptimizeCounts& counts) {
  if (settings.discard_thumbnails) counts.thumbnails_removed = drop_thumbnails(doc, pages);
  if (settings.discard_alternates) counts.alternates_removed = drop_alternates(doc);
  // Without a catalog the tag and print steps are skipped without an error, and their counts keep
  // their initial values.
  if (const auto catalog = doc.root()) {
    if (settings.discard_tags) {
      auto tags = drop_tags(doc, *catalog, pages);
      if (!tags) return std::unexpected(tags.error());
      counts.tags_removed = *tags;
    }
    if (settings.discard_print_settings) {
      auto removed = drop_print_settings(doc, *catalog);
      if (!removed) return std::unexpected(removed.error());
      counts.print_settings_removed = *removed;
    }
  }
  if (settings.remove_invalid_links) {
    auto removed = links::remove_invalid(doc, pages);
    if (!removed) return std::unexpected(OptimizeError(removed.error()));
    counts.links_removed = removed->first;
    counts.outline_destinations_removed = removed->second;
  }
  if (settings.remove_unreferenced_dests) {
    auto removed = links::remove_unreferenced_dests(doc);
    if (!removed) return std::unexpected(OptimizeError(removed.error()));
    counts.dests_removed = *removed;
  }
  // Compression comes last, so it also sees whatever the steps before it have changed or added.
  if (settings.flate_unencoded) counts.streams_compressed = compress_streams(doc);
  return {};
}

}  // namespace

// The preset for smaller files: colour and gray pictures share one setting, and tags and print
// settings are kept. A field not assigned here has the default of OptimizeSettings.
OptimizeSettings OptimizeSettings::reduce_file_size() {
  OptimizeSettings s;
  s.color = ImageSettings{150, 225, Compression::jpeg(60), true};
  s.gray = s.color;
  s.discard_thumbnails = true;
  s.discard_alternates = true;
  s.discard_tags = false;
  s.discard_print_settings = false;
  s.flate_unencoded = true;
  s.remove_invalid_links = true;
  s.remove_unreferenced_dests = true;
  return s;
}

// Runs pictures, then clean-up, then the discards. The document is changed in place and nothing is
// rolled back, so after an error or a cancellation the work of the earlier stages remains in it.
std::expected<OptimizeCounts, OptimizeError> optimize_with_progress(
    Document& doc, const OptimizeSettings& settings, const Progress& progress) {
  auto listed = folium_annot::page_refs(doc);
  if (!listed) return std::unexpected(OptimizeError::no_page_tree());
  // The page list is made once and handed to each stage that needs it, so the stages must leave
  // the pages' object numbers as they are.
  const std::vector<ObjRef> pages = std::move(*listed);
  OptimizeCounts counts;
  if (auto done = images::run(doc, pages, settings, progress, counts); !done)
    return std::unexpected(done.error());
  // A false return from the callback cancels the run here, before any unused object is removed.
  if (!progress(Stage::cleanup())) return std::unexpected(OptimizeError::cancelled());
  auto unused = unused::remove_unused(doc, pages, progress);
  if (!unused) return std::unexpected(unused.error());
  counts.unused_removed = *unused;
  if (auto done = discard(doc, settings, pages, counts); !done)
    return std::unexpected(done.error());
  return counts;
}

// Removes a leading ASCIIHex or ASCII85 filter by decoding that one layer: [ASCII85Decode
// FlateDecode] becomes [FlateDecode] over the raw deflate bytes. It gives nothing when the stream
// does not qualify or would not get shorter.
std::optional<Stream> strip_ascii_wrapper(const Stream& s) {
  // /DecodeParms matches the filters by position, so taking the first filter away would pair the
  // rest with the wrong parameters.
  if (s.dict.contains("DecodeParms") || named(s.dict, "Type", "ObjStm") ||
      named(s.dict, "Subtype", "Image"))
    return std::nullopt;
  const Object* filter = s.dict.get("Filter");
  const auto* chain = filter ? filter->as_array() : nullptr;
  // A single filter, in an array or alone, is left: without it the data would be stored with no
  // filter at all.
  if (!chain || chain->size() < 2) return std::nullopt;
  folium_cos::object::Array rest;
  // The whole chain is checked before anything is decoded. One element that is not a direct name,
  // or a Crypt filter further on, rejects the stream.
  for (std::size_t i = 0; i < chain->size(); ++i) {
    const auto n = (*chain)[i].as_name();
    if (!n) return std::nullopt;
    if (i == 0 && *n != "ASCIIHexDecode" && *n != "ASCII85Decode") return std::nullopt;
    if (i > 0 && *n == "Crypt") return std::nullopt;
    if (i > 0) rest.push_back((*chain)[i]);
  }
  auto decoded = s.decoded_first_filter_strict(folium_cos::object::MAX_DECODED);
  if (!decoded) return std::nullopt;
  Dict d = s.dict;
  d.remove("Length");
  d.set("Filter", Object(std::move(rest)));
  Stream out = Stream::from_raw(std::move(d), std::move(*decoded));
  // The dictionary is measured along with the data, since its /Filter and /Length change too.
  // Equal length counts as no gain.
  const auto before = stored_len(s);
  const auto after = stored_len(out);
  if (!before || !after || *after >= *before) return std::nullopt;
  return out;
}

// The size of a stream as written: its serialized dictionary plus its data. The stream keywords
// are left out, which does not affect a comparison of two streams.
std::optional<std::uint64_t> stored_len(const Stream& s) {
  const std::uint64_t size = s.data.size();
  // /Length is a signed 64-bit integer, so a larger size could not be stored in it.
  if (size > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return std::nullopt;
  Dict d = s.dict;
  // The true length is set first, so its digits count as well and a stale or absent entry does not
  // distort the result.
  d.set("Length", static_cast<std::int64_t>(size));
  folium_cos::writer::Out out;
  folium_cos::writer::serialize(Object(std::move(d)), out);
  // Subtracting from the maximum tests the sum without forming it, as the addition itself would
  // wrap around.
  if (out.size() > std::numeric_limits<std::uint64_t>::max() - size) return std::nullopt;
  return out.size() + size;
}

}  // namespace folium_optimize
