#pragma once
// The structure interface over qpdf's reading of a document: the second reader, used
// when our own object layer cannot serve the inspection, and for attachment data.
// qpdf stays behind this header, in a module loaded the first time a document is opened
// this way; its exceptions are turned into StructError values inside that module.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/render/structure/structure.hpp"

namespace folium_render::structure {

class QpdfStructure final : public Structure {
 public:
  // Parses `bytes` (kept alive by the structure) with an optional password; qpdf's
  // warnings are kept and never printed. A parse failure gives qpdf's message; a
  // program without its qpdf reader module gets a reader error saying so.
  static std::expected<std::unique_ptr<QpdfStructure>, StructError> open(
      folium_cos::bytes::Buffer bytes, const std::optional<std::string>& password);
  ~QpdfStructure() override;

  const Dict& trailer() const override;
  // Objects exist only when the cross-reference table lists them with this exact
  // generation; a reference stored inside is followed.
  std::expected<const Object*, StructError> get_object(ObjId id) const override;
  bool encrypted() const override;

  // The data of stream `id` decoded through qpdf's lossless filters, failing with the
  // decode-limit error as soon as more than `limit` bytes come out.
  std::expected<std::vector<std::uint8_t>, StructError> decoded_stream(ObjId id,
                                                                       std::uint64_t limit) const;

 protected:
  std::expected<const Object*, StructError> lookup(ObjId id) const override;

 private:
  struct Impl;
  explicit QpdfStructure(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace folium_render::structure
