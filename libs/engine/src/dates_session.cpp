// The session's date operations, over its own pattern, language and clock hook.

#include "folium/engine/session.hpp"

namespace folium_engine {

// The namespace qualifier reaches the free function, which the member's own name hides here.
dates::Day Session::today() const { return dates::today(clock); }

std::int64_t Session::now_secs() const { return dates::now_secs(clock); }

// On an error date_pattern keeps its value; the default pattern clears it.
std::expected<void, dates::DateError> Session::set_date_format(std::string_view pattern) {
  return dates::set_date_format(date_pattern, pattern);
}

// Passing no code clears date_language.
std::expected<void, dates::DateError> Session::set_date_language(std::optional<std::string_view> code) {
  return dates::set_date_language(date_language, code);
}

// The arguments override the session's choices for this call alone; nothing is stored.
std::expected<std::string, dates::DateError> Session::today_text(
    std::optional<std::string_view> pattern, std::optional<std::string_view> language) const {
  return dates::today_text(clock, date_pattern, date_language, pattern, language);
}

// Fails, unlike today_text, when the finished text has characters that WinAnsi cannot hold.
std::expected<std::string, dates::DateError> Session::today_text_for_pdf(
    std::optional<std::string_view> pattern, std::optional<std::string_view> language) const {
  return dates::today_text_for_pdf(clock, date_pattern, date_language, pattern, language);
}

std::string Session::stamp_by_line(std::string_view name) const {
  return dates::stamp_by_line(clock, name);
}

}  // namespace folium_engine
