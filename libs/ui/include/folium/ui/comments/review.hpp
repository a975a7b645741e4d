#pragma once
// The review statuses a comment can be given, in the order every status menu lists them,
// with the names they show (untranslated: pass them through `i18n::t`) and write into the
// document.

#include <array>
#include <string_view>

#include "folium/annot/annot.hpp"

namespace folium_ui::comments {

using folium_annot::ReviewState;

// None, Accepted, Cancelled, Completed, Rejected.
inline constexpr std::array<ReviewState, 5> kStatusMenuOrder{
    ReviewState::None, ReviewState::Accepted, ReviewState::Cancelled, ReviewState::Completed,
    ReviewState::Rejected};

// "None", "Accepted", "Rejected", "Cancelled" or "Completed" (an unknown value reads "None").
std::string_view status_name(ReviewState state);

}  // namespace folium_ui::comments
