#pragma once
// What the session could not do, or did on its own, while opening or editing an XFA form,
// for the notice bar: a kind and its values, said through the table below. It is kept
// among the document's warnings as the reader's `DocWarning::other`.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "folium/feature/any_error.hpp"
#include "folium/feature/fault.hpp"
#include "folium/feature/error_base.hpp"
#include "folium/engine/xfa_changes.hpp"
#include "folium/render/inspect/warning.hpp"

namespace folium_engine {

enum class OpenWarningKind : std::uint8_t {
  LayoutCrashed,
  NotLaidOut,
  DataCrashed,
  DataNotApplied,
  ValueTaken,
  ValuesTaken,
  ValuesTakenMore,
  ScriptsChanged,
  Passed,
};

// A passed-on warning of the forms library is said by its own words.
inline constexpr folium_feature::Templates<OpenWarningKind, 9> kOpenWarningTemplates{{
    {OpenWarningKind::LayoutCrashed,
     "This dynamic XFA form could not be laid out: laying it out failed unexpectedly ({fault})"},
    {OpenWarningKind::NotLaidOut, "This dynamic XFA form could not be laid out: {error}"},
    {OpenWarningKind::DataCrashed,
     "The values in this form's XFA data could not be applied: reading its data failed "
     "unexpectedly ({fault})"},
    {OpenWarningKind::DataNotApplied,
     "The values in this form's XFA data could not be applied: {error}"},
    {OpenWarningKind::ValueTaken,
     "1 form field value was taken from this form's XFA data (filled in by another viewer): "
     "{names}"},
    {OpenWarningKind::ValuesTaken,
     "{count} form field values were taken from this form's XFA data (filled in by another "
     "viewer): {names}"},
    {OpenWarningKind::ValuesTakenMore,
     "{count} form field values were taken from this form's XFA data (filled in by another "
     "viewer): {names} and {more} more"},
    {OpenWarningKind::ScriptsChanged,
     "This form's scripts changed it on opening ({changes}); saving keeps those changes"},
    {OpenWarningKind::Passed, "{warning}"},
}};
static_assert(folium_feature::in_kind_order(kOpenWarningTemplates));

class OpenWarning
    : public folium_feature::ErrorBase<OpenWarning, OpenWarningKind, kOpenWarningTemplates> {
 public:
  // The fields a values-taken warning names; the rest are counted.
  static constexpr std::size_t kNamedFields = 5;

  // The layout or the reading of the data threw: what it threw, shown as data.
  static OpenWarning crashed(Kind kind, folium_feature::Fault fault) {
    return with(kind, &OpenWarning::fault_, std::move(fault));
  }
  static OpenWarning crashed(Kind kind, std::string what) {
    return crashed(kind, folium_feature::Fault::threw(std::move(what)));
  }
  // The layout or the data failed with a library's error.
  template <class E>
  static OpenWarning failed(Kind kind, E error) {
    return with(kind, &OpenWarning::error_, folium_feature::AnyError(std::move(error)));
  }
  // The fields whose values were taken from the form's data: the first five are named.
  static OpenWarning values_taken(const std::vector<std::string>& names);
  // What the opening scripts changed: the counts, said in words where the notice shows them.
  static OpenWarning scripts_changed(const xfa::Changes& changes) {
    return with(Kind::ScriptsChanged, &OpenWarning::changes_, changes);
  }
  const xfa::Changes& changes() const { return changes_; }
  // A warning the forms library gives in its own words.
  static OpenWarning passed(std::string warning) {
    return with(Kind::Passed, &OpenWarning::text_, std::move(warning));
  }

  folium_feature::Args args(folium_feature::Translate translate) const;

  // As the document keeps it among its warnings.
  folium_render::inspect::DocWarning warning() const {
    return folium_render::inspect::DocWarning::other(folium_feature::AnyError(*this));
  }

  friend bool operator==(const OpenWarning&, const OpenWarning&) = default;

 private:
  using ErrorBase::ErrorBase;

  std::uint64_t count_ = 0;
  std::string text_;
  folium_feature::Fault fault_;
  std::optional<folium_feature::AnyError> error_;
  xfa::Changes changes_;
};

inline OpenWarning OpenWarning::values_taken(const std::vector<std::string>& names) {
  const std::size_t count = names.size();
  OpenWarning w(count == 1            ? Kind::ValueTaken
                : count > kNamedFields ? Kind::ValuesTakenMore
                                       : Kind::ValuesTaken);
  w.count_ = count;
  for (std::size_t i = 0; i < count && i < kNamedFields; ++i) {
    if (i) w.text_ += ", ";
    w.text_ += names[i];
  }
  return w;
}

inline folium_feature::Args OpenWarning::args(folium_feature::Translate translate) const {
  using folium_feature::number;
  // Qualified: `std::data` would take a string by argument-dependent lookup.
  const auto data = [](const std::string& text) { return folium_feature::data(text); };
  switch (kind()) {
    case Kind::LayoutCrashed:
    case Kind::DataCrashed:
      return {{"fault", folium_feature::say(fault_, translate)}};
    case Kind::NotLaidOut:
    case Kind::DataNotApplied:
      return {{"error", error_ ? error_->said(translate) : std::string()}};
    case Kind::ValueTaken:
      return {{"names", data(text_)}};
    case Kind::ValuesTaken:
      return {{"count", number(count_)}, {"names", data(text_)}};
    case Kind::ValuesTakenMore:
      return {{"count", number(count_)},
              {"names", data(text_)},
              {"more", number(count_ - kNamedFields)}};
    case Kind::ScriptsChanged:
      // English here; the screens say the counts with their language's plural forms.
      return {{"changes", changes_.describe()}};
    case Kind::Passed:
      return {{"warning", data(text_)}};
  }
  return {};
}

}  // namespace folium_engine
