#pragma once
// The one error of the form-data library, with the sentence shown for each case.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "folium/cos/error.hpp"

namespace folium_xfdf {

class DataError {
 public:
  enum class Kind : std::uint8_t { NotFormData, Unreadable, NothingMatches, Cos };

  static DataError not_form_data() { return DataError(Kind::NotFormData, {}); }
  static DataError unreadable(std::string text) { return DataError(Kind::Unreadable, std::move(text)); }
  static DataError nothing_matches() { return DataError(Kind::NothingMatches, {}); }
  static DataError cos(folium_cos::CosError error) {
    DataError e(Kind::Cos, {});
    e.cos_ = std::move(error);
    return e;
  }

  Kind kind() const { return kind_; }
  // The carried text of `Unreadable`.
  const std::string& text() const { return text_; }
  const std::optional<folium_cos::CosError>& cos_error() const { return cos_; }
  std::string message() const;
  friend bool operator==(const DataError&, const DataError&) = default;

 private:
  DataError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
  Kind kind_ = Kind::NotFormData;
  std::string text_;
  std::optional<folium_cos::CosError> cos_;
};

}  // namespace folium_xfdf
