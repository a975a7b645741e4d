// The structure interface over qpdf. qpdf reads a missing object as null, so existence
// is decided by its cross-reference table; it throws C++ exceptions, which stop here
// and become StructError values; its warnings are collected, never printed.

#define POINTERHOLDER_TRANSITION 4
#include "folium/render/structure/qpdf_structure.hpp"

#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFLogger.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <exception>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace folium_render::structure {

namespace {

// Collects decoded bytes and stops the decoder once more than `limit` bytes arrive:
// qpdf catches the exception and reports failure, and `exceeded` tells the two apart.
class LimitedSink final : public Pipeline {
 public:
  explicit LimitedSink(std::uint64_t limit)
      : Pipeline("folium-limited-sink", nullptr), limit_(limit) {}
  void write(unsigned char const* data, size_t len) override {
    if (exceeded || len > limit_ - bytes.size()) {
      exceeded = true;
      throw std::length_error("decoded stream data over its limit");
    }
    bytes.insert(bytes.end(), data, data + len);
  }
  void finish() override {}

  std::vector<std::uint8_t> bytes;
  bool exceeded = false;

 private:
  std::uint64_t limit_;
};

std::optional<ObjId> id_of(const QPDFObjGen& og) {
  if (og.getObj() <= 0 || og.getGen() < 0 ||
      og.getGen() > std::numeric_limits<std::uint16_t>::max()) {
    return std::nullopt;
  }
  return ObjId{static_cast<std::uint32_t>(og.getObj()), static_cast<std::uint16_t>(og.getGen())};
}

// qpdf names carry their slash.
std::string strip_slash(const std::string& name) {
  return !name.empty() && name[0] == '/' ? name.substr(1) : name;
}

std::expected<Object, StructError> from_qpdf(QPDFObjectHandle h, std::uint32_t depth, bool top);

std::expected<Dict, StructError> dict_from_qpdf(QPDFObjectHandle h, std::uint32_t depth) {
  if (depth > MAX_CONVERT_DEPTH) return std::unexpected(StructError::nesting_limit());
  Dict out;
  for (auto& [key, value] : h.getDictAsMap()) {
    auto c = from_qpdf(value, depth + 1, false);
    if (!c) return std::unexpected(c.error());
    out.set(strip_slash(key), std::move(*c));
  }
  return out;
}

// Nesting is counted as for our own objects: an array level adds 1, a dictionary 2.
std::expected<Object, StructError> from_qpdf(QPDFObjectHandle h, std::uint32_t depth, bool top) {
  if (depth > MAX_CONVERT_DEPTH) return std::unexpected(StructError::nesting_limit());
  if (!top && h.isIndirect()) {
    if (auto id = id_of(h.getObjGen())) return Object(*id);
    return Object(Null{});
  }
  switch (h.getTypeCode()) {
    case ::ot_boolean:
      return Object(h.getBoolValue());
    case ::ot_integer:
      return Object(static_cast<std::int64_t>(h.getIntValue()));
    case ::ot_real:
      return Object(static_cast<float>(h.getNumericValue()));
    case ::ot_string:
      return Object(String{h.getStringValue(), false});
    case ::ot_name:
      return Object(Name{strip_slash(h.getName())});
    case ::ot_array: {
      Array out;
      int n = h.getArrayNItems();
      out.reserve(static_cast<std::size_t>(std::max(n, 0)));
      for (int i = 0; i < n; ++i) {
        auto c = from_qpdf(h.getArrayItem(i), depth + 1, false);
        if (!c) return std::unexpected(c.error());
        out.push_back(std::move(*c));
      }
      return Object(std::move(out));
    }
    case ::ot_dictionary: {
      auto d = dict_from_qpdf(h, depth + 1);
      if (!d) return std::unexpected(d.error());
      return Object(std::move(*d));
    }
    case ::ot_stream: {
      auto d = dict_from_qpdf(h.getDict(), depth + 1);
      if (!d) return std::unexpected(d.error());
      Stream out{std::move(*d), {}};
      if (auto raw = h.getRawStreamData()) {
        out.data.assign(raw->getBuffer(), raw->getBuffer() + raw->getSize());
      }
      out.dict.set("Length", static_cast<std::int64_t>(out.data.size()));
      return Object(std::move(out));
    }
    default:
      return Object(Null{});
  }
}

}  // namespace

struct QpdfStructure::Impl {
  folium_cos::bytes::Buffer bytes;
  QPDF qpdf;
  std::unordered_set<ObjId> listed;
  Dict trailer;
  std::unordered_map<ObjId, std::expected<Object, StructError>> cache;
  bool encrypted = false;

  // qpdf keeps every warning; clearing after each step keeps a damaged file's stream of
  // warnings from growing without bound.
  void drop_warnings() { (void)qpdf.getWarnings(); }
};

QpdfStructure::QpdfStructure(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
QpdfStructure::~QpdfStructure() = default;

std::expected<std::unique_ptr<QpdfStructure>, StructError> QpdfStructure::open(
    folium_cos::bytes::Buffer bytes, const std::optional<std::string>& password) {
  auto impl = std::make_unique<Impl>();
  impl->bytes = bytes ? std::move(bytes) : folium_cos::bytes::make_buffer({});
  try {
    auto logger = QPDFLogger::create();
    logger->setInfo(logger->discard());
    logger->setWarn(logger->discard());
    logger->setError(logger->discard());
    impl->qpdf.setLogger(logger);
    impl->qpdf.setSuppressWarnings(true);
    static const char empty = 0;
    const char* data =
        impl->bytes->empty() ? &empty : reinterpret_cast<const char*>(impl->bytes->data());
    impl->qpdf.processMemoryFile("document", data, impl->bytes->size(),
                                 password ? password->c_str() : nullptr);
    for (const auto& [og, entry] : impl->qpdf.getXRefTable()) {
      if (entry.getType() != 1 && entry.getType() != 2) continue;
      if (auto id = id_of(og)) impl->listed.insert(*id);
    }
    auto trailer = dict_from_qpdf(impl->qpdf.getTrailer(), 0);
    if (!trailer) return std::unexpected(trailer.error());
    impl->trailer = std::move(*trailer);
    impl->encrypted = impl->qpdf.isEncrypted();
    impl->drop_warnings();
  } catch (const QPDFExc& e) {
    // A password failure in the words the rest of the program uses, so that a caller (the
    // attachment reader of a file that encrypts only its embedded files) can ask for one.
    if (e.getErrorCode() == qpdf_e_password) {
      return std::unexpected(StructError::reader(
          password ? "the password is incorrect" : "the document is protected by a password"));
    }
    return std::unexpected(StructError::reader(e.what()));
  } catch (const std::exception& e) {
    return std::unexpected(StructError::reader(e.what()));
  } catch (...) {
    return std::unexpected(StructError::reader("the document could not be read"));
  }
  return std::unique_ptr<QpdfStructure>(new QpdfStructure(std::move(impl)));
}

const Dict& QpdfStructure::trailer() const { return impl_->trailer; }

bool QpdfStructure::encrypted() const {
  return impl_->encrypted || impl_->trailer.contains("Encrypt");
}

std::expected<const Object*, StructError> QpdfStructure::lookup(ObjId id) const {
  if (!impl_->listed.count(id)) return std::unexpected(StructError::not_found(id));
  auto it = impl_->cache.find(id);
  if (it == impl_->cache.end()) {
    std::expected<Object, StructError> converted = Object(Null{});
    try {
      converted = from_qpdf(impl_->qpdf.getObjectByID(static_cast<int>(id.num), id.gen), 0, true);
    } catch (const std::exception& e) {
      converted = std::unexpected(StructError::reader(e.what()));
    } catch (...) {
      converted = std::unexpected(StructError::reader("the object could not be read"));
    }
    impl_->drop_warnings();
    it = impl_->cache.emplace(id, std::move(converted)).first;
  }
  if (!it->second) return std::unexpected(it->second.error());
  return &*it->second;
}

std::expected<const Object*, StructError> QpdfStructure::get_object(ObjId id) const {
  auto stored = lookup(id);
  if (!stored) return stored;
  auto followed = dereference(**stored);
  if (!followed) return std::unexpected(followed.error());
  return followed->object;
}

std::expected<std::vector<std::uint8_t>, StructError> QpdfStructure::decoded_stream(
    ObjId id, std::uint64_t limit) const {
  if (!impl_->listed.count(id)) return std::unexpected(StructError::not_found(id));
  try {
    QPDFObjectHandle h = impl_->qpdf.getObjectByID(static_cast<int>(id.num), id.gen);
    if (!h.isStream()) {
      auto found = from_qpdf(h, 0, true);
      return std::unexpected(
          StructError::wrong_type(ObjKind::Stream, found ? found->kind() : ObjKind::Null));
    }
    impl_->drop_warnings();
    LimitedSink sink(limit);
    bool attempted = false;
    bool ok = h.pipeStreamData(&sink, &attempted, 0, qpdf_dl_specialized, false, false);
    auto warnings = impl_->qpdf.getWarnings();
    if (sink.exceeded) return std::unexpected(StructError::decode_limit(limit));
    if (!ok || !attempted) {
      if (!warnings.empty()) return std::unexpected(StructError::reader(warnings.back().what()));
      return std::unexpected(StructError::reader("the stream's filters cannot be decoded"));
    }
    return std::move(sink.bytes);
  } catch (const std::exception& e) {
    return std::unexpected(StructError::reader(e.what()));
  } catch (...) {
    return std::unexpected(StructError::reader("the stream could not be read"));
  }
}

}  // namespace folium_render::structure
