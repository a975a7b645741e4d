// The lazy view over our object layer. Nothing but the trailer is converted up front;
// each object is loaded and converted on its first lookup and kept for the view's life,
// so reading the catalog of a large file never touches its content streams.

#include <algorithm>
#include <list>
#include <unordered_map>

#include "folium/model/pages.hpp"
#include "folium/render/structure/structure.hpp"

namespace folium_render::structure {

namespace doc = folium_cos::document;

namespace detail {

// The objects converted from one file, for the views of every store read from it. An
// object read from the file converts to the same value while the bytes, their index,
// their decryption and the decoding limit stay the same; objects of edit slots are
// never kept (each view converts them from its own document).
class SharedConversions {
 public:
  explicit SharedConversions(const doc::Document& d)
      : source_(d.source_identity()),
        xref_(&d.xref()),
        security_(d.security.get()),
        header_offset_(d.header_offset),
        decode_limit_(d.decode_limit) {}

  bool serves(const doc::Document& d) const {
    return source_ == d.source_identity() && xref_ == &d.xref() && security_ == d.security.get() &&
           header_offset_ == d.header_offset && decode_limit_ == d.decode_limit;
  }
  bool alive() const { return source_.alive(); }

  std::shared_ptr<const Object> find(std::uint32_t num) {
    const std::lock_guard lock(mutex_);
    auto it = objects_.find(num);
    return it == objects_.end() ? nullptr : it->second;
  }

  // Keeps `converted`, made from `loaded`, while within the limits.
  void keep(std::uint32_t num, const folium_cos::object::Object& loaded, const doc::Document& d,
            std::shared_ptr<const Object> converted) {
    const std::uint64_t cost = OBJECT_OVERHEAD + doc::owned_bytes(loaded, d.source());
    const std::lock_guard lock(mutex_);
    if (objects_.size() >= MAX_OBJECTS || bytes_ + cost > MAX_BYTES) return;
    if (objects_.emplace(num, std::move(converted)).second) bytes_ += cost;
  }

 private:
  static constexpr std::size_t MAX_OBJECTS = 262144;
  static constexpr std::uint64_t MAX_BYTES = std::uint64_t{32} << 20;
  static constexpr std::uint64_t OBJECT_OVERHEAD = 256;

  doc::SourceIdentity source_;
  const void* xref_;
  const void* security_;
  std::uint64_t header_offset_;
  std::uint64_t decode_limit_;
  std::mutex mutex_;
  std::unordered_map<std::uint32_t, std::shared_ptr<const Object>> objects_;
  std::uint64_t bytes_ = 0;
};

}  // namespace detail

namespace {

// Whether every entry the page walk read of `page` converts as part of the whole page.
bool skimmed_entries_convert(const folium_model::PageObject& page) {
  return page.all_skimmed_entries(
      [](const folium_cos::object::Object& value) { return converts(value, 2); });
}

// The conversions of the few files viewed last, newest first. A file whose documents are
// all gone is dropped at the next look-up.
constexpr std::size_t SHARED_SOURCES = 4;

std::shared_ptr<detail::SharedConversions> conversions_for(const doc::Document& d) {
  static std::mutex mutex;
  // Never destroyed, like the page walks' kept objects: freeing every conversion at exit
  // would only delay the end of the process.
  static auto& kept = *new std::list<std::shared_ptr<detail::SharedConversions>>();
  const std::lock_guard lock(mutex);
  kept.remove_if([](const auto& c) { return !c->alive(); });
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    if (!(*it)->serves(d)) continue;
    kept.splice(kept.begin(), kept, it);
    return kept.front();
  }
  kept.push_front(std::make_shared<detail::SharedConversions>(d));
  if (kept.size() > SHARED_SOURCES) kept.pop_back();
  return kept.front();
}

}  // namespace

std::expected<std::unique_ptr<LazyStructure>, StructError> LazyStructure::create(
    doc::Document document, Kept kept, bool share) {
  auto trailer = convert_dict(document.trailer, 0);
  if (!trailer) return std::unexpected(trailer.error());
  auto shared = share ? conversions_for(document) : nullptr;
  return std::unique_ptr<LazyStructure>(new LazyStructure(std::move(document), std::move(*trailer),
                                                          std::move(kept), std::move(shared)));
}

LazyStructure::LazyStructure(doc::Document document, Dict trailer, Kept kept,
                             std::shared_ptr<detail::SharedConversions> shared)
    : document_(std::move(document)),
      kept_(std::move(kept)),
      shared_(std::move(shared)),
      trailer_(std::move(trailer)),
      entries_(new Entry[document_.xref().size()]) {}

LazyStructure::Entry::~Entry() { delete held(); }

LazyStructure::Held& LazyStructure::Entry::hold() {
  static_assert(alignof(Held) > MARKS, "the marks fit below a Held's address");
  if (!held()) bits_ |= reinterpret_cast<std::uintptr_t>(new Held());
  return *held();
}

bool LazyStructure::encrypted() const {
  return document_.security != nullptr || trailer_.contains("Encrypt");
}

std::vector<ObjId> LazyStructure::page_ids() const {
  std::vector<ObjId> out;
  const auto list = folium_model::page_list(document_);
  for (const folium_model::Page& page : *list)
    out.push_back({page.reference.num, page.reference.gen});
  return out;
}

LazyStructure::Entry* LazyStructure::entry_of(ObjId id) const {
  if (recent_[0].entry && recent_[0].num == id.num)
    return recent_[0].gen == id.gen ? recent_[0].entry : nullptr;
  if (recent_[1].entry && recent_[1].num == id.num) {
    std::swap(recent_[0], recent_[1]);
    return recent_[0].gen == id.gen ? recent_[0].entry : nullptr;
  }
  // The generation a number answers to: an edit's, else its cross-reference entry's
  // (members of object streams always have generation 0); a number freed by an edit or
  // by its entry answers to none. The document does not change under the view.
  const auto& xref = document_.xref();
  const auto at = xref.find(id.num);
  Entry* entry = nullptr;
  std::uint16_t gen = 0;
  const auto slot = document_.slots.find(id.num);
  if (slot != document_.slots.end()) {
    if (slot->second.kind != doc::Slot::Kind::Live) return nullptr;
    gen = slot->second.gen;
    entry =
        at != xref.end() ? &entries_[static_cast<std::size_t>(at - xref.begin())] : &added_[id.num];
  } else {
    if (at == xref.end() || at->second.kind == doc::XrefEntry::Kind::Free) return nullptr;
    gen = at->second.kind == doc::XrefEntry::Kind::Compressed ? 0 : at->second.gen;
    entry = &entries_[static_cast<std::size_t>(at - xref.begin())];
  }
  recent_[1] = recent_[0];
  recent_[0] = {id.num, gen, entry};
  return gen == id.gen ? entry : nullptr;
}

std::expected<const Object*, StructError> LazyStructure::get_entry(ObjId id,
                                                                   std::string_view key) const {
  Entry* entry = entry_of(id);
  // Whatever is not a plain dictionary read from this document takes the whole way: a
  // missing object, one converted already or shared between views, a reference, a stream.
  if (!entry || entry->loaded() || (shared_ && !document_.is_edited(id.num)))
    return Structure::get_entry(id, key);
  if (!entry->parts()) {
    // A page the page walk skimmed answers the entries it read without being read whole,
    // once it is sure to convert whole: the values read convert, and those stepped over nest
    // far less deep than the conversion allows (each level of them at most two of its).
    // The skims of one number are read from the same bytes: once one converts, all do.
    if (auto page = folium_model::skimmed_page_object(document_, id.num);
        page && page->answers(key) &&
        (entry->skim_converts() ||
         (2 * page->skipped_depth() + 2 < MAX_CONVERT_DEPTH && skimmed_entries_convert(*page)))) {
      entry->mark_skim_converts();
      // A page without the entry says so from the walk's record whenever it is asked:
      // nothing is kept for it (readers of every page mostly ask for what most pages lack).
      if (!page->get(key)) return nullptr;
      entry->hold().parts = std::make_unique<Parts>();
      entry->parts()->page = std::move(*page);
    }
  }
  if (!entry->parts() || (entry->parts()->page && !entry->parts()->page->answers(key))) {
    folium_cos::document::SharedObject at_hand = kept_ ? kept_(document_, id.num) : nullptr;
    if (!at_hand) {
      auto loaded = document_.try_get(id.num);
      if (!loaded || !*loaded) return Structure::get_entry(id, key);
      at_hand = std::move(*loaded);
    }
    // A dictionary that would not convert whole fails the view as its conversion would.
    if (!at_hand->as_dict() || !converts(*at_hand, 0)) return Structure::get_entry(id, key);
    if (!entry->parts()) entry->hold().parts = std::make_unique<Parts>();
    entry->parts()->source = std::move(at_hand);
    entry->parts()->page.reset();
  }
  Parts& parts = *entry->parts();
  for (const Part& part : parts.values)
    if (part.key == key) return part.value.get();
  const folium_cos::object::Object* value =
      parts.page ? parts.page->get(key) : parts.source->as_dict()->get(key);
  if (!value) return nullptr;
  // A value of the object sits two levels down, as in the conversion of the whole.
  auto converted = convert(*value, 2);
  if (!converted) return Structure::get_entry(id, key);
  parts.values.push_back({std::string(key), std::make_unique<const Object>(std::move(*converted))});
  return parts.values.back().value.get();
}

std::shared_ptr<const Object> LazyStructure::convert_entry(ObjId id, bool keep) const {
  const bool from_file = shared_ && !document_.is_edited(id.num);
  std::shared_ptr<const Object> object = from_file ? shared_->find(id.num) : nullptr;
  if (object) return object;
  folium_cos::document::SharedObject at_hand = kept_ ? kept_(document_, id.num) : nullptr;
  auto loaded = at_hand
                    ? std::expected<folium_cos::document::SharedObject, folium_cos::CosError>(
                          std::move(at_hand))
                    : document_.try_get(id.num);
  if (!loaded || !*loaded) {
    conversion_failed_ = true;
  } else if (auto converted = convert(**loaded, 0)) {
    object = std::make_shared<const Object>(std::move(*converted));
    // Streams carry their data: keeping one would keep a copy of it.
    if (keep && from_file && !(*loaded)->as_stream())
      shared_->keep(id.num, **loaded, document_, object);
  } else {
    conversion_failed_ = true;
  }
  return object;
}

std::expected<const Object*, StructError> LazyStructure::lookup(ObjId id) const {
  Entry* entry = entry_of(id);
  if (!entry) return std::unexpected(StructError::not_found(id));

  // Marked loaded only once the attempt returns: an attempt that throws is made anew
  // on the next lookup.
  if (!entry->loaded()) {
    if (auto object = convert_entry(id, true)) entry->hold().object = std::move(object);
    entry->mark_loaded();
  }
  const auto* object = entry->object();
  if (!object || !*object) return std::unexpected(StructError::not_found(id));
  return object->get();
}

std::shared_ptr<const Object> LazyStructure::checked(ObjId id) const {
  Entry* entry = entry_of(id);
  if (!entry) return nullptr;
  if (!entry->loaded()) return convert_entry(id, false);
  const auto* object = entry->object();
  return object ? *object : nullptr;
}

std::optional<LazyStructure::References> LazyStructure::checked_references(
    ObjId id, std::string_view key) const {
  Entry* entry = entry_of(id);
  if (!entry) return std::nullopt;
  References out;
  if (entry->loaded()) {
    const auto* object = entry->object();
    if (!object || !*object) return std::nullopt;
    if (const ObjId* ref = (*object)->as_ref()) {
      out.itself = *ref;
    } else if (const Dict* dict = (*object)->as_dict()) {
      if (const Object* value = dict->get(key); value && value->as_ref())
        out.under_key = *value->as_ref();
    }
    return out;
  }
  // What `convert_entry` would convert, checked in place.
  const bool from_file = shared_ && !document_.is_edited(id.num);
  if (std::shared_ptr<const Object> shared = from_file ? shared_->find(id.num) : nullptr) {
    if (const ObjId* ref = shared->as_ref()) {
      out.itself = *ref;
    } else if (const Dict* dict = shared->as_dict()) {
      if (const Object* value = dict->get(key); value && value->as_ref())
        out.under_key = *value->as_ref();
    }
    return out;
  }
  folium_cos::document::SharedObject at_hand = kept_ ? kept_(document_, id.num) : nullptr;
  if (!at_hand) {
    auto loaded = document_.try_get(id.num);
    if (loaded) at_hand = std::move(*loaded);
  }
  if (!at_hand || !converts(*at_hand, 0)) {
    conversion_failed_ = true;
    return std::nullopt;
  }
  if (const auto ref = at_hand->as_ref()) {
    out.itself = ObjId{ref->num, ref->gen};
  } else if (const folium_cos::object::Dict* dict = at_hand->as_dict()) {
    if (const folium_cos::object::Object* value = dict->get(key); value && value->as_ref())
      out.under_key = ObjId{value->as_ref()->num, value->as_ref()->gen};
  }
  return out;
}

}  // namespace folium_render::structure
