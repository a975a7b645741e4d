#pragma once
// Fills the marks of a fixed template with values: "{}" takes the next value, "{N}" the
// N-th (from 0). Values are texts or integers. The fiscal texts are fixed Portuguese
// templates; a mark without a value stays empty.

#include <concepts>
#include <string>
#include <string_view>
#include <vector>

namespace folium_fiscal {

namespace fill_detail {
inline std::string as_text(std::string_view s) { return std::string(s); }
inline std::string as_text(const char* s) { return s == nullptr ? std::string{} : std::string(s); }
inline std::string as_text(const std::string& s) { return s; }
template <std::integral T>
requires(!std::same_as<T, bool> && !std::same_as<T, char>) std::string as_text(T v) {
  return std::to_string(v);
}
std::string fill_texts(std::string_view templ, const std::vector<std::string>& values);
}  // namespace fill_detail

template <class... Values>
std::string fill(std::string_view templ, const Values&... values) {
  return fill_detail::fill_texts(templ, std::vector<std::string>{fill_detail::as_text(values)...});
}

}  // namespace folium_fiscal
