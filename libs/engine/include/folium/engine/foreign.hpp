#pragma once
// Stand-ins for the types of the feature libraries that the session carries in its edits
// and errors but that are not built yet (measuring, redaction, editing, creation, signing,
// text recognition).
// Each holds only what the session reads or passes on; the errors hold their rendered
// message. When a feature library lands, its own type replaces the stand-in here under the
// same name, as page organisation's errors have.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "folium/create/create.hpp"
#include "folium/cos/bytes.hpp"
#include "folium/annot/annot.hpp"
#include "folium/annot/edit.hpp"
#include "folium/annot/links.hpp"
#include "folium/cos/obj_ref.hpp"
#include "folium/forms/author.hpp"
#include "folium/forms/forms.hpp"
#include "folium/forms/scripting.hpp"
#include "folium/organize/error.hpp"
#include "folium/organize/labels.hpp"
#include "folium/organize/outline_error.hpp"
#include "folium/organize/view.hpp"
#include "folium/xfdf/error.hpp"

namespace folium_engine::detail {

// An error of a library not built yet: only its message is known to the session.
struct ForeignError {
  std::string text;

  ForeignError() = default;
  explicit ForeignError(std::string message) : text(std::move(message)) {}
  const std::string& message() const { return text; }
  friend bool operator==(const ForeignError&, const ForeignError&) = default;
};

}  // namespace folium_engine::detail

namespace folium_measure {

// Either the annotation error of a failed add, or a message of the measuring layer.
struct MeasureError {
  std::variant<folium_annot::AnnotError, std::string> error;
  std::string message() const {
    if (const auto* a = std::get_if<folium_annot::AnnotError>(&error)) return a->message();
    return std::get<std::string>(error);
  }
  friend bool operator==(const MeasureError&, const MeasureError&) = default;
};

// A measurement scale (document units to real units).
struct Scale {
  double ratio = 1.0;
  std::string unit = "in";
  friend bool operator==(const Scale&, const Scale&) = default;
};

// A measurement to add; its kind chooses the undo label.
struct NewMeasurement {
  enum class Kind : std::uint8_t { Distance, Perimeter, Area };
  Kind kind = Kind::Distance;
  std::uint32_t page = 0;
  std::vector<std::array<double, 2>> points;
  std::string label;
  std::string author;
  Scale scale;
  friend bool operator==(const NewMeasurement&, const NewMeasurement&) = default;
};

}  // namespace folium_measure


namespace folium_redact {

struct RedactError : folium_engine::detail::ForeignError {
  using ForeignError::ForeignError;
};

namespace sanitize {
// The nine kinds of hidden information, numbered 0 to 8.
enum class Hidden : std::uint8_t {
  Metadata,
  Attachments,
  Scripts,
  Links,
  Comments,
  FormFields,
  HiddenLayers,
  HiddenText,
  OverlappingObjects,
};
}  // namespace sanitize

}  // namespace folium_redact


namespace folium_sign {
struct SignError : folium_engine::detail::ForeignError {
  using ForeignError::ForeignError;
};
}  // namespace folium_sign

namespace folium_ocr {
// One recognised word with its placement (user space).
struct PlacedWord {
  std::string text;
  std::array<double, 4> rect{};
  friend bool operator==(const PlacedWord&, const PlacedWord&) = default;
};
}  // namespace folium_ocr

namespace folium_edit {

struct EditError : folium_engine::detail::ForeignError {
  using ForeignError::ForeignError;
};

// The header and footer settings.
struct HeaderFooter {
  std::array<std::string, 6> texts;  // header left, centre, right; footer left, centre, right
  double font_size = 10.0;
  std::array<double, 3> color{0.0, 0.0, 0.0};
  double margin_top = 36.0;
  double margin_bottom = 36.0;
  double margin_left = 72.0;
  double margin_right = 72.0;
  std::uint32_t first_number = 1;
  bool underline = false;
  friend bool operator==(const HeaderFooter&, const HeaderFooter&) = default;
};

// The appearance values of a watermark, passed on as they are.
struct WatermarkStyle {
  std::string source_kind = "text";
  double scale = 1.0;
  double font_size = 0.0;
  std::array<double, 3> color{0.5, 0.5, 0.5};
  double opacity = 0.5;
  double rotation = 45.0;
  double offset_x = 0.0;
  double offset_y = 0.0;
  bool behind = false;
  friend bool operator==(const WatermarkStyle&, const WatermarkStyle&) = default;
};

// The appearance values of a page background, passed on as they are.
struct BackgroundStyle {
  std::array<double, 3> color{1.0, 1.0, 1.0};
  double scale = 1.0;
  double opacity = 1.0;
  double rotation = 0.0;
  friend bool operator==(const BackgroundStyle&, const BackgroundStyle&) = default;
};

namespace text {
// The style of a text block; the session fills the two sampled colours.
struct BlockStyle {
  std::string font;
  double size = 12.0;
  std::optional<std::array<double, 3>> color;
  std::optional<std::array<double, 3>> background;
  bool bold = false;
  bool italic = false;
  std::uint8_t alignment = 0;
  double line_spacing = 1.0;
  friend bool operator==(const BlockStyle&, const BlockStyle&) = default;
};
}  // namespace text

namespace objects {
// One selected page object: 0 an added item, 1 a text block, 2 an image; and its index.
struct ObjectTarget {
  std::uint8_t kind = 0;
  std::uint64_t index = 0;
  friend bool operator==(const ObjectTarget&, const ObjectTarget&) = default;
};
}  // namespace objects

namespace added {
// The text form of an added item.
struct TextContent {
  std::string text;
  std::array<double, 4> rect{};
  double font_size = 12.0;
  std::array<double, 3> color{0.0, 0.0, 0.0};
  bool bold = false;
  bool italic = false;
  std::uint8_t family = 0;     // 0 Helvetica, 1 Times, 2 Courier
  std::uint8_t alignment = 0;  // 0 left, 1 centred, 2 right, 3 justified
  friend bool operator==(const TextContent&, const TextContent&) = default;
};

// The picture form of an added item.
struct PictureContent {
  std::array<double, 4> rect{};
  folium_cos::object::ObjRef image;
  std::int32_t rotation = 0;
  std::uint32_t flags = 0;
  friend bool operator==(const PictureContent&, const PictureContent&) = default;
};

// The content of an added item: a text box or a picture.
struct Content {
  std::variant<TextContent, PictureContent> form;
  friend bool operator==(const Content&, const Content&) = default;
};
}  // namespace added

}  // namespace folium_edit
