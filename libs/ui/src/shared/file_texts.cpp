// The texts a listed file is shown with: its size and how long ago it changed, counted on
// the Windows file-time scale (100 ns ticks since 1601) that listings keep times in.

#include "folium/ui/shared/file_texts.hpp"

#include <chrono>
#include <cstdio>
#include <string>

#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/regional.hpp"

namespace folium_ui {

namespace folders_ui {

namespace {

// Unix time starts 11,644,473,600 s after 1601.
constexpr std::int64_t kUnixEpochFileTicks = 116444736000000000;
constexpr std::int64_t kFileTicksPerSecond = 10000000;

}  // namespace

std::string size_text(std::uint64_t bytes) {
  char text[48];
  if (bytes > 1048575) {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1048576.0);
  } else if (bytes > 1023) {
    std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024.0);
  } else {
    return i18n::fmt(i18n::trn(i18n::current(), bytes, "{n} byte", "{n} bytes"),
                     {{"n", std::to_string(bytes)}});
  }
  return decimals::shown(text);
}

std::int64_t file_time(std::int64_t unix_seconds, std::int64_t nanoseconds) {
  return kUnixEpochFileTicks + unix_seconds * kFileTicksPerSecond + nanoseconds / 100;
}

}  // namespace folders_ui

namespace combine_ui {

std::string ago(std::int64_t time, std::int64_t now) {
  using i18n::fmt;
  using i18n::t;
  constexpr std::uint64_t kMinute = 600000000, kHour = 36000000000, kDay = 864000000000;
  // Unsigned difference: exact however far apart the two are.
  const std::uint64_t d =
      time >= now ? 0 : static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(time);
  if (d < kMinute) return std::string(t("just now"));
  if (d < kHour) return fmt(t("{n} min ago"), {{"n", std::to_string(d / kMinute)}});
  if (d < kDay) return fmt(t("{n} h ago"), {{"n", std::to_string(d / kHour)}});
  const std::uint64_t days = d / kDay;
  if (days == 1) return std::string(t("yesterday"));
  if (days < 7) return fmt(t("{n} days ago"), {{"n", std::to_string(days)}});
  const std::int64_t seconds =
      time < 116444736000000000 ? 0 : (time - 116444736000000000) / 10000000;
  const std::chrono::year_month_day date{
      std::chrono::floor<std::chrono::days>(std::chrono::sys_seconds{std::chrono::seconds{seconds}})};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

std::string ago(std::int64_t time) {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  return ago(time, folders_ui::file_time(ns / 1000000000, ns % 1000000000));
}

}  // namespace combine_ui

}  // namespace folium_ui
