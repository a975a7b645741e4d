#pragma once
// The one error of the form-data library, in the shared shape (folium/feature/kinds.hpp):
// a kind and its values, said through the table below. The reader's diagnostic of a file
// it cannot parse is shown as data; an FDF file the object layer cannot open keeps the
// object layer's error whole.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "folium/cos/error.hpp"
#include "folium/feature/common.hpp"
#include "folium/feature/error_base.hpp"
#include "folium/xfdf/xml.hpp"

namespace folium_xfdf {

enum class DataErrorKind : std::uint8_t {
  NotFormData,
  Unreadable,  // the reader's diagnostic
  NothingMatches,
  Cos,          // the object layer's error of a change
  FdfUnopened,  // the object layer's error opening an FDF file
  NoRoot,
  FieldsTooDeep,  // the limit
  XmlTooDeep,     // the depth found and the limit
};

inline constexpr folium_feature::Templates<DataErrorKind, 8> kDataTemplates{{
    {DataErrorKind::NotFormData, "this file isn't XFDF, FDF, XML or text form data"},
    {DataErrorKind::Unreadable, "the file can't be read: {reason}"},
    {DataErrorKind::NothingMatches, "nothing in the file matches this document"},
    folium_feature::carried_row(DataErrorKind::Cos),
    {DataErrorKind::FdfUnopened, "the file can't be read: {error}"},
    {DataErrorKind::NoRoot, "the file can't be read: no /Root"},
    {DataErrorKind::FieldsTooDeep, "the file can't be read: XFDF fields nest more than {limit} deep"},
    {DataErrorKind::XmlTooDeep,
     "the file can't be read: the file nests XML elements {depth} deep, past the {limit} the "
     "reader accepts"},
}};
static_assert(folium_feature::in_kind_order(kDataTemplates));

class DataError : public folium_feature::ErrorBase<DataError, DataErrorKind, kDataTemplates> {
 public:
  static DataError not_form_data() { return DataError(Kind::NotFormData, {}); }
  // A reader's diagnostic of a file it cannot parse, in its own words, shown as data.
  static DataError unreadable(std::string text) { return DataError(Kind::Unreadable, std::move(text)); }
  // The XML reader refused the file.
  static DataError unreadable(xml::XmlError error) {
    DataError e(Kind::Unreadable, {});
    e.xml_ = std::move(error);
    return e;
  }
  static DataError nothing_matches() { return DataError(Kind::NothingMatches, {}); }
  static DataError cos(folium_cos::CosError error) {
    DataError e(Kind::Cos, {});
    e.cos_ = std::move(error);
    return e;
  }
  // The object layer could not open an FDF file.
  static DataError fdf_unopened(folium_cos::CosError error) {
    DataError e(Kind::FdfUnopened, {});
    e.cos_ = std::move(error);
    return e;
  }
  static DataError no_root() { return DataError(Kind::NoRoot, {}); }
  static DataError fields_too_deep(std::size_t limit) {
    DataError e(Kind::FieldsTooDeep, {});
    e.limit_ = limit;
    return e;
  }
  static DataError xml_too_deep(std::size_t depth, std::size_t limit) {
    DataError e(Kind::XmlTooDeep, {});
    e.depth_ = depth;
    e.limit_ = limit;
    return e;
  }

  // The carried text of `Unreadable`.
  const std::string& text() const { return text_; }
  const std::optional<folium_cos::CosError>& cos_error() const { return cos_; }
  folium_feature::Args args(folium_feature::Translate translate) const;
  friend bool operator==(const DataError&, const DataError&) = default;

 private:
  DataError(Kind kind, std::string text) : ErrorBase(kind), text_(std::move(text)) {}
  std::string text_;
  std::size_t depth_ = 0;
  std::size_t limit_ = 0;
  std::optional<folium_cos::CosError> cos_;
  std::optional<xml::XmlError> xml_;
};

}  // namespace folium_xfdf
