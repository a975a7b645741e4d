#pragma once
// What laying a dynamic form out could not draw as the template asks: one kind per note,
// with its named values (names and characters taken from the form, counts), said through
// the table below so that the screens say it in the user's language. A stored report keeps
// the English words; `read_warning` gives such a text back its kind.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/feature/error_base.hpp"

namespace folium_xfa {

enum class LayoutWarningKind : std::uint8_t {
  Other,  // words no row below makes (a report stored by another version), shown as they are
  BarcodeAsText,
  UnknownFieldBlank,
  LongText,                // name
  DataPictureTooLarge,     // name
  DataPictureNotBase64,    // name
  DataPictureUnknownKind,  // name
  ImageTooLarge,
  ImageNotBase64,
  ChoiceListCut,         // name, limit
  UnnamedChoiceListCut,  // limit
  RowsCut,               // name, count, limit
  UndrawableCharacters,  // character, code
  ImageUnknownKind,  // type
  UntypedImageUnknownKind,
  ImageNotReadableJpeg,
  ImageTooManyPixels,
  ImageUndecodable,     // reason
  UnsafeButtonAddress,  // address
  DamagedData,
  DataTooLarge,
};

inline constexpr folium_feature::Templates<LayoutWarningKind, 21> kLayoutWarningTemplates{{
    {LayoutWarningKind::Other, "{text}"},
    {LayoutWarningKind::BarcodeAsText, "barcode fields show their value as text, not as bars"},
    {LayoutWarningKind::UnknownFieldBlank, "a field of an unknown kind is left blank"},
    {LayoutWarningKind::LongText,
     "{name}: its text is longer than a page; it is shown across pages and can't be edited here"},
    {LayoutWarningKind::DataPictureTooLarge,
     "{name}: the picture in the data is larger than 32 MB and is left out"},
    {LayoutWarningKind::DataPictureNotBase64,
     "{name}: the data holds no readable picture (not base64) and is left out"},
    {LayoutWarningKind::DataPictureUnknownKind,
     "{name}: the picture in the data is not a JPEG, PNG or GIF and is left out"},
    {LayoutWarningKind::ImageTooLarge, "an image is larger than 32 MB; it is left out"},
    {LayoutWarningKind::ImageNotBase64,
     "an image's base64 data could not be decoded; it is left out"},
    {LayoutWarningKind::ChoiceListCut,
     "the choice list {name} has more than {limit} items; the rest are left out"},
    {LayoutWarningKind::UnnamedChoiceListCut,
     "a choice list has more than {limit} items; the rest are left out"},
    {LayoutWarningKind::RowsCut,
     "{name}: the data holds {count} rows; only the first {limit} are laid out (calculations "
     "see those)"},
    {LayoutWarningKind::UndrawableCharacters,
     "some of the form's text has characters the standard fonts can't draw (the first is "
     "\"{character}\" (U+{code})); they are shown as ? until Folium can embed fonts for them"},
    {LayoutWarningKind::ImageUnknownKind,
     "an image of type {type} is not a JPEG, PNG or GIF and is left out"},
    {LayoutWarningKind::UntypedImageUnknownKind,
     "an image is not a JPEG, PNG or GIF and is left out"},
    {LayoutWarningKind::ImageNotReadableJpeg, "an image is not a readable JPEG and is left out"},
    {LayoutWarningKind::ImageTooManyPixels,
     "an image has more than 20 million pixels and is left out"},
    {LayoutWarningKind::ImageUndecodable,
     "an image could not be decoded and is left out: {reason}"},
    {LayoutWarningKind::UnsafeButtonAddress,
     "a button's address \"{address}\" is not a web or mail address, so the button opens nothing"},
    {LayoutWarningKind::DamagedData, "the form's saved data is damaged and was not loaded"},
    {LayoutWarningKind::DataTooLarge,
     "the form's saved data has more than 1,000,000 XML nodes and was not loaded"},
}};
static_assert(folium_feature::in_kind_order(kLayoutWarningTemplates));

class LayoutWarning
    : public folium_feature::ErrorBase<LayoutWarning, LayoutWarningKind, kLayoutWarningTemplates> {
 public:
  static LayoutWarning with(Kind kind, std::vector<std::pair<std::string, std::string>> values) {
    LayoutWarning w = of(kind);
    w.values_ = std::move(values);
    return w;
  }
  const std::vector<std::pair<std::string, std::string>>& values() const { return values_; }

  folium_feature::Args args(folium_feature::Translate) const {
    folium_feature::Args out;
    for (const auto& [name, value] : values_) out.push_back({name, folium_feature::data(value)});
    return out;
  }
  friend bool operator==(const LayoutWarning&, const LayoutWarning&) = default;

 private:
  std::vector<std::pair<std::string, std::string>> values_;
};

// The English words of a warning, as the reports keep them.
std::string warning_text(LayoutWarningKind kind,
                         std::vector<std::pair<std::string, std::string>> values = {});

// The warning a report's English text says: the row whose words it is, with the values read
// back from their places; a text no row makes is `Other`, holding it whole.
LayoutWarning read_warning(std::string_view text);

}  // namespace folium_xfa
