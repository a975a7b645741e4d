// Whole-document scans through a private reader with tight budgets, so that touching
// every object once neither fills nor disturbs the caches of the document scanned.

#include "document_search.hpp"
#include "folium/cos/document.hpp"

namespace folium_cos::document {

namespace {
constexpr std::size_t READER_MAX_OBJECTS = 127;
constexpr std::size_t READER_MAX_STREAMS = 127;
constexpr std::uint64_t READER_MAX_BYTES = 8388608;
}  // namespace

ObjectReader::ObjectReader(const Document& doc) : doc_(doc) { doc_.reset_caches(); }

std::expected<SharedObject, CosError> ObjectReader::try_get(std::uint32_t num) {
  const auto before = doc_.object_cache_->lookup(num);
  const bool was_cached = before && *before;
  auto r = doc_.try_get(num);
  trim(num, was_cached ? nullptr : (r ? &*r : nullptr), was_cached);
  return r;
}

SharedObject ObjectReader::get(std::uint32_t num) {
  auto r = try_get(num);
  if (r) return *r;
  return std::make_shared<const Object>();
}

void ObjectReader::trim(std::uint32_t num, const SharedObject* loaded, bool hit) {
  // A poisoned cache is skipped: the next load reports it. The streams are listed only when
  // their count changed: a load from a stream already parsed leaves the cache as it was.
  const auto stream_count = doc_.stream_cache_->size();
  if (stream_count && *stream_count != streams_seen_) {
    if (auto streams = doc_.stream_cache_->list()) {
      std::uint64_t sum = 0;
      for (const auto& [n, h] : *streams) sum += h->budget_size();
      if (streams->size() > READER_MAX_STREAMS || sum > READER_MAX_BYTES) {
        std::optional<std::uint32_t> keep;
        if (auto e = doc_.xref_entry(num); e && e->kind == XrefEntry::Kind::Compressed)
          keep = e->stream;
        (void)doc_.stream_cache_->clear_except(keep);
      }
      if (auto left = doc_.stream_cache_->size()) streams_seen_ = *left;
    }
  }
  // A hit changes nothing in the cache, so its weight stands.
  if (hit) return;
  const auto size = doc_.object_cache_->size();
  if (!size) return;
  bool clear = *size > READER_MAX_OBJECTS;
  if (!clear) {
    // Nearly every load adds just the object asked for: its bytes are added to the weight
    // held. Anything else (a load that also cached what the object's length named, an
    // eviction) weighs the cache again. Weighing all of it at every load made a scan of a
    // large file spend most of its time here.
    const auto cached = doc_.object_cache_->lookup(num);
    if (loaded && *loaded && *size == objects_seen_ + 1 && cached && *cached == *loaded) {
      objects_weight_ = detail::add_capped(objects_weight_, owned_bytes(**loaded, doc_.source_));
    } else if (auto objects = doc_.object_cache_->list()) {
      std::uint64_t sum = 0;
      for (const auto& [n, h] : *objects)
        sum = detail::add_capped(sum, owned_bytes(*h, doc_.source_));
      objects_weight_ = sum;
    } else {
      return;
    }
    clear = objects_weight_ > READER_MAX_BYTES;
  }
  if (clear) {
    (void)doc_.object_cache_->clear_except(std::nullopt);
    objects_weight_ = 0;
  }
  objects_seen_ = doc_.object_cache_->size().value_or(0);
}

ObjectScan::ObjectScan(ObjectReader reader, std::vector<std::uint32_t> numbers)
    : reader_(std::move(reader)), numbers_(std::move(numbers)) {}

std::optional<ObjectScan::Item> ObjectScan::next() {
  if (at_ >= numbers_.size()) return std::nullopt;
  std::uint32_t num = numbers_[at_++];
  Item item;
  item.ref = ObjRef{num, reader_.document().generation(num)};
  auto r = reader_.try_get(num);
  if (r) {
    item.object = *r;
  } else {
    item.object = std::make_shared<const Object>();
    item.error = r.error();
  }
  return item;
}

ObjectReader Document::object_reader() const { return ObjectReader(*this); }

ObjectScan Document::scan_objects() const { return ObjectScan(object_reader(), object_numbers()); }

ObjectScan Document::scan_objects_subset(std::vector<std::uint32_t> numbers) const {
  return ObjectScan(object_reader(), std::move(numbers));
}

ObjectScan Document::scan_original_objects_subset(std::vector<std::uint32_t> numbers) const {
  ObjectReader reader(*this);
  reader.document().slots.clear();
  return ObjectScan(std::move(reader), std::move(numbers));
}

}  // namespace folium_cos::document
