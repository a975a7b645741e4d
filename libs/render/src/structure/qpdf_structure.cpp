// The structure interface over qpdf, through the qpdf reader module (qpdf_reader.hpp),
// which is loaded the first time a document is read this way and never unloaded. The
// module hands out plain values; they become the structure's objects here, and its error
// values become StructError.

#include "folium/render/structure/qpdf_structure.hpp"

#include <unordered_map>
#include <unordered_set>

#include "folium/platform/loaded_library.hpp"
#include "folium/platform/module.hpp"
#include "qpdf_reader.hpp"

namespace folium_render::structure {

namespace {

namespace reader = folium_qpdf_reader;
// object_of has no depth check of its own and relies on the module's bound, so the two limits must
// not drift apart.
static_assert(reader::MAX_DEPTH == MAX_CONVERT_DEPTH);

// The callback turns the symbol's address into the entry table. The version is compared before
// open is looked at, and a null result stands for a module that cannot be used, so callers need
// only test for null.
const reader::Entry* load() {
  return static_cast<const reader::Entry*>(folium_platform::modules::load(
      FOLIUM_QPDF_READER_NAME, FOLIUM_QPDF_READER_BUILT, reader::ENTRY_SYMBOL,
      [](void* address) -> const void* {
        const reader::Entry* found = reinterpret_cast<reader::EntryFunction>(address)();
        const bool usable = found != nullptr && found->version == reader::INTERFACE_VERSION &&
                            found->open != nullptr;
        return usable ? found : nullptr;
      }));
}

// Loaded once for the process (thread-safe) and never unloaded; null when no module
// loads, and then on every later call too.
const reader::Entry* module() { return folium_platform::loaded_library::once<load>(); }

// Mapped case by case, so the two enums need not list their kinds in the same order and a plain
// cast must not replace this.
ObjKind kind_of(reader::Value::Kind kind) {
  using K = reader::Value::Kind;
  switch (kind) {
    case K::Null:
      return ObjKind::Null;
    case K::Boolean:
      return ObjKind::Boolean;
    case K::Integer:
      return ObjKind::Integer;
    case K::Real:
      return ObjKind::Real;
    case K::String:
      return ObjKind::String;
    case K::Name:
      return ObjKind::Name;
    case K::Array:
      return ObjKind::Array;
    case K::Dictionary:
      return ObjKind::Dictionary;
    case K::Stream:
      return ObjKind::Stream;
    case K::Reference:
      return ObjKind::Reference;
  }
  return ObjKind::Null;
}

// Consumes its argument: text and stream data are moved out, so a value can be converted only
// once.
Object object_of(reader::Value& value);

// Empties the items but only reads the keys. Stopping at the shorter list keeps the indexing in
// range if the two ever differ. A repeated key, for instance two names equal once their slash is
// gone, keeps its first position and takes the last value.
Dict take_dict(reader::Value& value) {
  Dict out;
  out.reserve(value.keys.size());
  for (std::size_t i = 0; i < value.keys.size() && i < value.items.size(); ++i) {
    out.set(value.keys[i], object_of(value.items[i]));
  }
  return out;
}

// The module has already bounded the nesting, so this recursion is bounded too.
Object object_of(reader::Value& value) {
  using K = reader::Value::Kind;
  switch (value.kind) {
    case K::Null:
      return Object(Null{});
    case K::Boolean:
      return Object(value.boolean);
    case K::Integer:
      return Object(value.integer);
    case K::Real:
      // The module delivers a double and the structure keeps a float, so digits beyond float
      // precision are lost here.
      return Object(static_cast<float>(value.real));
    case K::String:
      return Object(String{std::move(value.text), false});
    case K::Name:
      return Object(Name{std::move(value.text)});
    case K::Array: {
      Array out;
      out.reserve(value.items.size());
      for (auto& item : value.items) out.push_back(object_of(item));
      return Object(std::move(out));
    }
    case K::Dictionary:
      return Object(take_dict(value));
    case K::Stream: {
      Stream out{take_dict(value), std::move(value.data)};
      // Length is overwritten with the number of bytes actually held, whatever the document
      // declared: a stream with 120 bytes of data gets 120, even where the entry was a reference
      // to another object.
      out.dict.set("Length", static_cast<std::int64_t>(out.data.size()));
      return Object(std::move(out));
    }
    case K::Reference:
      return Object(ObjId{value.num, value.gen});
  }
  return Object(Null{});
}

// password only selects the wording of a password failure and limit is only read for DecodeLimit,
// so callers for whom these cannot matter pass nullopt and 0.
StructError error_of(const reader::Error& error, const std::optional<std::string>& password,
                     std::uint64_t limit) {
  using K = reader::Error::Kind;
  switch (error.kind) {
    case K::Password:
      // A password failure in the words the rest of the program uses, so that a caller
      // (the attachment reader of a file that encrypts only its embedded files) can ask
      // for one.
      return StructError::reader(password ? "the password is incorrect"
                                          : "the document is protected by a password");
    case K::NestingLimit:
      return StructError::nesting_limit();
    case K::DecodeLimit:
      return StructError::decode_limit(limit);
    case K::NotStream:
      return StructError::wrong_type(ObjKind::Stream, kind_of(error.found));
    case K::Reader:
      break;
  }
  return StructError::reader(error.text);
}

}  // namespace

// State behind the structure, kept on the heap so that the buffer and the cached objects stay put
// while callers hold pointers to them.
struct QpdfStructure::Impl {
  // Declared before the reader, which reads these bytes until it is gone.
  folium_cos::bytes::Buffer bytes;
  std::unique_ptr<reader::Reader> reader;
  // Decides which objects exist; lookup and decoded_stream ask it before they touch the reader.
  std::unordered_set<ObjId> listed;
  Dict trailer;
  // Filled by lookup, one entry per id asked for. Errors are kept as well, so an unreadable object
  // is tried once and then fails the same way each time.
  std::unordered_map<ObjId, std::expected<Object, StructError>> cache;
  bool encrypted = false;
};

QpdfStructure::QpdfStructure(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is complete, as unique_ptr needs for deleting it.
QpdfStructure::~QpdfStructure() = default;

std::expected<std::unique_ptr<QpdfStructure>, StructError> QpdfStructure::open(
    folium_cos::bytes::Buffer bytes, const std::optional<std::string>& password) {
  const reader::Entry* entry = module();
  if (entry == nullptr) {
    return std::unexpected(StructError::reader("the qpdf reader could not be loaded"));
  }
  auto impl = std::make_unique<Impl>();
  // A null buffer becomes an empty one, so the dereference below is valid and qpdf judges the
  // empty document itself.
  impl->bytes = bytes ? std::move(bytes) : folium_cos::bytes::make_buffer({});
  // The span points into the buffer that impl owns, so the bytes have to be stored in impl before
  // this call and must not be replaced while the reader lives.
  auto opened = entry->open(std::span<const std::uint8_t>(*impl->bytes), password);
  if (!opened) return std::unexpected(error_of(opened.error(), password, 0));
  impl->reader = std::move(*opened);
  for (const auto& [num, gen] : impl->reader->listed()) impl->listed.insert(ObjId{num, gen});
  // A copy, because take_dict moves values out of its argument and the reader only lends its
  // trailer.
  reader::Value trailer = impl->reader->trailer();
  impl->trailer = take_dict(trailer);
  impl->encrypted = impl->reader->encrypted();
  return std::unique_ptr<QpdfStructure>(new QpdfStructure(std::move(impl)));
}

const Dict& QpdfStructure::trailer() const { return impl_->trailer; }

bool QpdfStructure::encrypted() const {
  // The trailer's own entry counts too, so a document that names an Encrypt dictionary is reported
  // as encrypted even if qpdf does not treat it so.
  return impl_->encrypted || impl_->trailer.contains("Encrypt");
}

// Returns the object as stored, which may itself be a reference; following it is left to
// dereference.
std::expected<const Object*, StructError> QpdfStructure::lookup(ObjId id) const {
  // The reader gives null for an absent object, so without this test a missing id would look like
  // an object that holds null. Only listed ids enter the cache.
  if (!impl_->listed.count(id)) return std::unexpected(StructError::not_found(id));
  auto it = impl_->cache.find(id);
  if (it == impl_->cache.end()) {
    std::expected<Object, StructError> converted = Object(Null{});
    if (auto value = impl_->reader->object(id.num, id.gen)) {
      converted = object_of(*value);
    } else {
      converted = std::unexpected(error_of(value.error(), std::nullopt, 0));
    }
    it = impl_->cache.emplace(id, std::move(converted)).first;
  }
  if (!it->second) return std::unexpected(it->second.error());
  // The pointer lasts as long as the structure: entries are not erased, and an unordered_map keeps
  // its elements in place when it rehashes.
  return &*it->second;
}

// Goes on from lookup through dereference, which calls lookup again for each further reference. If
// 5 0 holds a reference to 8 0, asking for 5 0 returns the object cached under 8 0.
std::expected<const Object*, StructError> QpdfStructure::get_object(ObjId id) const {
  auto stored = lookup(id);
  if (!stored) return stored;
  auto followed = dereference(**stored);
  if (!followed) return std::unexpected(followed.error());
  return followed->object;
}

// The result belongs to the caller and is not cached, so each call decodes again and may use a
// different limit. The limit goes to error_of as well, so that the error can state it.
std::expected<std::vector<std::uint8_t>, StructError> QpdfStructure::decoded_stream(
    ObjId id, std::uint64_t limit) const {
  if (!impl_->listed.count(id)) return std::unexpected(StructError::not_found(id));
  auto decoded = impl_->reader->decoded(id.num, id.gen, limit);
  if (!decoded) return std::unexpected(error_of(decoded.error(), std::nullopt, limit));
  return std::move(*decoded);
}

}  // namespace folium_render::structure
