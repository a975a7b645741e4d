#pragma once
// Why the update check found no release: the service, the network or the answer, said
// through the table below in the user's language. What the HTTP client or the answer's
// reader said is shown as it is.

#include <cstdint>

#include "folium/feature/kinds.hpp"
#include "folium/ui/screen_error.hpp"

namespace folium_ui::updates {

enum class UpdateErrorKind : std::uint8_t {
  RateLimited,
  RateLimitedOneMinute,
  RateLimitedMinutes,
  HttpStatus,
  AnswerTooLong,
  AnswerNotText,
  AnswerUnreadable,
  NoRelease,
  NoCertificates,
  ClientNotStarted,
  Unreachable,
  Stopped,
};

inline constexpr folium_feature::Templates<UpdateErrorKind, 12> kUpdateTemplates{{
    {UpdateErrorKind::RateLimited,
     "GitHub is limiting update checks for now (shared hourly quota); try again later"},
    {UpdateErrorKind::RateLimitedOneMinute,
     "GitHub is limiting update checks for now (shared hourly quota); try again in about 1 minute"},
    {UpdateErrorKind::RateLimitedMinutes,
     "GitHub is limiting update checks for now (shared hourly quota); try again in about "
     "{minutes} minutes"},
    {UpdateErrorKind::HttpStatus, "couldn't reach GitHub (http status: {status})"},
    {UpdateErrorKind::AnswerTooLong, "unreadable answer (the answer is longer than 1048576 bytes)"},
    {UpdateErrorKind::AnswerNotText, "unreadable answer (the answer is not UTF-8 text)"},
    {UpdateErrorKind::AnswerUnreadable, "unreadable answer ({detail})"},
    {UpdateErrorKind::NoRelease, "no release found"},
    {UpdateErrorKind::NoCertificates, "no trusted certificates found on this system"},
    {UpdateErrorKind::ClientNotStarted, "couldn't reach GitHub (the HTTP client could not start)"},
    {UpdateErrorKind::Unreachable, "couldn't reach GitHub ({detail})"},
    {UpdateErrorKind::Stopped, "the update check stopped unexpectedly"},
}};
static_assert(folium_feature::in_kind_order(kUpdateTemplates));

using UpdateError = ScreenError<UpdateErrorKind, kUpdateTemplates>;

}  // namespace folium_ui::updates
