#pragma once
// The texts a listed file is shown with, by the home screen's folders and the combine
// screen alike: its size and how long ago it changed. File times are 100 ns ticks since
// 1601, the Windows file-time scale.

#include <cstdint>
#include <string>

namespace folium_ui::folders_ui {

// A listed file's size: "1.0 MB" from 1,048,576 bytes, "1.0 KB" from 1024 (one decimal,
// a point), fewer bytes as the panels' byte count ("1023 bytes").
std::string size_text(std::uint64_t bytes);

// A file time (100 ns ticks since 1601) from seconds and nanoseconds since 1970.
std::int64_t file_time(std::int64_t unix_seconds, std::int64_t nanoseconds);

}  // namespace folium_ui::folders_ui

namespace folium_ui::combine_ui {

// How long ago a file time was, from `now` (both file times): "just now" under a minute
// or in the future, minutes, hours, "yesterday", days up to six, then the UTC date.
std::string ago(std::int64_t time, std::int64_t now);
// The same from the system clock.
std::string ago(std::int64_t time);

}  // namespace folium_ui::combine_ui
