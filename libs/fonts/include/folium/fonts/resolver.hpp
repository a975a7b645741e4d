#pragma once
// The two things font reading needs from a document: following indirect references
// and decoding stream data. Font code is written against this interface so that it
// works over any object store; a document adapter implements it in a few lines.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "folium/cos/object.hpp"

namespace folium_cos::document {
class Document;
}

namespace folium_fonts::pdf::detail {

using SharedObject = std::shared_ptr<const folium_cos::object::Object>;

// A resolved value: the caller's own object (borrowed) or a loaded one kept alive here.
class Resolved {
 public:
  explicit Resolved(const folium_cos::object::Object& borrowed) : ptr_(&borrowed) {}
  explicit Resolved(SharedObject loaded);
  const folium_cos::object::Object& operator*() const { return *ptr_; }
  const folium_cos::object::Object* operator->() const { return ptr_; }

 private:
  SharedObject keep_;
  const folium_cos::object::Object* ptr_;
};

class Resolver {
 public:
  // How many references in a row are followed before the value counts as null.
  static constexpr int MAX_HOPS = 32;

  virtual ~Resolver() = default;
  // The object `value` stands for: references are followed (to null when they cannot
  // be), any other value is itself.
  Resolved resolve(const folium_cos::object::Object& value) const;
  // `resolve` of a dictionary entry; null when the key is absent.
  Resolved lookup(const folium_cos::object::Dict& dict, std::string_view key) const;

  // The object stored under `ref`, or nullptr when there is none.
  virtual SharedObject load(folium_cos::object::ObjRef ref) const = 0;
  // The data of `stream` decoded within `limit` bytes, or nothing when that fails.
  virtual std::optional<std::vector<std::uint8_t>> decoded(const folium_cos::object::Stream& stream,
                                                           std::size_t limit) const = 0;
};

// Loads nothing (references read as null); streams decode through their own filters.
class DirectResolver final : public Resolver {
 public:
  SharedObject load(folium_cos::object::ObjRef) const override { return nullptr; }
  std::optional<std::vector<std::uint8_t>> decoded(const folium_cos::object::Stream& stream,
                                                   std::size_t limit) const override;
};

// Resolves through an open document: its objects (edits included) and its decode limit.
class DocumentResolver final : public Resolver {
 public:
  explicit DocumentResolver(const folium_cos::document::Document& doc) : doc_(doc) {}
  SharedObject load(folium_cos::object::ObjRef ref) const override;
  std::optional<std::vector<std::uint8_t>> decoded(const folium_cos::object::Stream& stream,
                                                   std::size_t limit) const override;

 private:
  const folium_cos::document::Document& doc_;
};

}  // namespace folium_fonts::pdf::detail
