#pragma once
// Why an attachment's bytes could not be read: it is larger than the limit, declared or
// decoded, or the document's structure refused it (the structure reader's error kept whole
// and said through the same catalogue).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "folium/feature/common.hpp"
#include "folium/feature/kinds.hpp"
#include "folium/render/structure/error.hpp"

namespace folium_ui::panels {

enum class AttachmentErrorKind : std::uint8_t {
  TooLarge,
  Unreadable,  // `error`: the structure reader's error said alone
};
inline constexpr folium_feature::Templates<AttachmentErrorKind, 2> kAttachmentTemplates{{
    {AttachmentErrorKind::TooLarge, "the attachment is larger than 512 MiB"},
    folium_feature::carried_row(AttachmentErrorKind::Unreadable),
}};
static_assert(folium_feature::in_kind_order(kAttachmentTemplates));

class AttachmentError {
 public:
  using Kind = AttachmentErrorKind;
  static constexpr const auto& templates = kAttachmentTemplates;

  static AttachmentError too_large() { return AttachmentError(Kind::TooLarge, std::nullopt); }
  static AttachmentError unreadable(folium_render::structure::StructError error) {
    return AttachmentError(Kind::Unreadable, std::move(error));
  }

  Kind kind() const { return kind_; }
  folium_feature::Args args(folium_feature::Translate translate) const;
  std::string message() const { return folium_feature::say(*this); }

  friend bool operator==(const AttachmentError&, const AttachmentError&) = default;

 private:
  AttachmentError(Kind kind, std::optional<folium_render::structure::StructError> structure)
      : kind_(kind), structure_(std::move(structure)) {}

  Kind kind_ = Kind::TooLarge;
  std::optional<folium_render::structure::StructError> structure_;
};

}  // namespace folium_ui::panels
