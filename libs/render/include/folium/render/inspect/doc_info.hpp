#pragma once
// The summary of one document's structure that the side panels, the comment summary
// and the session read, and the records it holds. Plain values: copies are deep.
// Page numbers inside records are 0-based page indices below the page count.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "folium/render/inspect/dest_view.hpp"
#include "folium/render/inspect/link_target.hpp"
#include "folium/render/inspect/page_info.hpp"
#include "folium/render/inspect/warning.hpp"
#include "folium/render/structure/object.hpp"

namespace folium_render::inspect {

using Rect = std::array<float, 4>;  // left, bottom, right, top

// One item of the outline, with its children.
struct OutlineItem {
  std::string title;
  std::optional<std::size_t> page;
  DestView view;  // Unspecified when `page` is absent
  bool open = false;
  std::vector<OutlineItem> children;
  friend bool operator==(const OutlineItem&, const OutlineItem&) = default;
};

// One comment (an annotation that is not a link or a widget).
struct Annotation {
  std::string subtype;
  std::optional<std::string> author;
  std::optional<std::string> contents;  // line ends as LF
  std::optional<std::string> modified;
  std::optional<std::string> name;
  std::optional<std::string> in_reply_to;
  std::optional<std::string> state;
  std::vector<std::array<float, 8>> quad_points;
  std::optional<std::string> intent;
  std::optional<std::array<float, 3>> color;
  std::size_t page = 0;
  Rect rect{0, 0, 0, 0};
  std::size_t index = 0;  // position in the page's /Annots
  bool locked = false;
  bool fill_sign = false;
  friend bool operator==(const Annotation&, const Annotation&) = default;
};

struct Link {
  LinkTarget target;
  std::size_t page = 0;
  std::size_t index = 0;
  Rect rect{0, 0, 0, 0};
  friend bool operator==(const Link&, const Link&) = default;
};

// An optional-content group.
struct Layer {
  std::string name;
  structure::ObjId id;
  bool visible = false;
  friend bool operator==(const Layer&, const Layer&) = default;
};

struct FontInfo {
  std::string name;  // without a subset tag
  std::string subtype;
  std::optional<std::string> encoding;
  bool embedded = false;
  bool subset = false;
  friend bool operator==(const FontInfo&, const FontInfo&) = default;
};

// Where an attachment is found: under a key of the embedded-files name tree, or in a
// file-attachment annotation (page index, position in that page's /Annots).
struct AttachmentSource {
  struct Named {
    std::string key;
    friend bool operator==(const Named&, const Named&) = default;
  };
  struct Annotation {
    std::size_t page = 0;
    std::size_t index = 0;
    friend bool operator==(const Annotation&, const Annotation&) = default;
  };
  using Value = std::variant<Named, Annotation>;
  Value value;
  friend bool operator==(const AttachmentSource&, const AttachmentSource&) = default;
};

struct Attachment {
  std::optional<std::uint64_t> size;
  std::string name;
  std::optional<std::string> description;
  AttachmentSource source;
  friend bool operator==(const Attachment&, const Attachment&) = default;
};

enum class FieldKind : std::uint8_t {
  Text,
  CheckBox,
  Radio,
  PushButton,
  Combo,
  List,
  Signature,
  Unknown
};

// One terminal form field.
struct Field {
  std::string name;  // full name, parts joined with "."
  FieldKind kind = FieldKind::Unknown;
  std::optional<std::string> value;
  std::optional<std::string> tooltip;
  std::optional<std::size_t> page;
  std::optional<Rect> rect;
  bool has_actions = false;
  friend bool operator==(const Field&, const Field&) = default;
};

struct DocInfo {
  std::optional<std::string> title;
  std::optional<std::string> author;
  std::optional<std::string> subject;
  std::optional<std::string> keywords;
  std::optional<std::string> creator;
  std::optional<std::string> producer;
  std::string version;  // "1.7"
  std::uint64_t file_size = 0;
  bool encrypted = false;
  bool tagged = false;
  bool javascript = false;
  // Absent: no XFA; true: the XFA form stands alone; false: XFA with AcroForm fields.
  std::optional<bool> xfa;
  std::vector<PageInfo> pages;
  std::vector<OutlineItem> outline;
  bool outline_truncated = false;
  std::vector<Annotation> annotations;
  std::vector<Field> fields;
  std::vector<Link> links;
  std::vector<Layer> layers;
  std::vector<std::vector<structure::ObjId>> radio_groups;
  std::vector<FontInfo> fonts;
  std::vector<Attachment> attachments;
  std::vector<DocWarning> warnings;
  friend bool operator==(const DocInfo&, const DocInfo&) = default;
};

// The parts of a summary that no page drawn needs and that an open may leave for later: the
// comments, the links, the attachments (those of file-attachment annotations first, then the
// named ones) and whether a link runs a script.
struct SummaryParts {
  std::vector<Annotation> annotations;
  std::vector<Link> links;
  std::vector<Attachment> attachments;
  bool javascript = false;
  friend bool operator==(const SummaryParts&, const SummaryParts&) = default;
};

// Puts `parts` into `info`, a summary read without them, as the whole reading would have.
inline void take_parts(DocInfo& info, SummaryParts parts) {
  info.annotations = std::move(parts.annotations);
  info.links = std::move(parts.links);
  info.attachments = std::move(parts.attachments);
  info.javascript = info.javascript || parts.javascript;
}

}  // namespace folium_render::inspect
