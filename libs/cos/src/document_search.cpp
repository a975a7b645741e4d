#include "document_search.hpp"

#include <algorithm>
#include <cstring>

namespace folium_cos::document::detail {

std::optional<std::size_t> find(ByteView data, std::string_view needle, std::size_t from,
                                std::size_t limit) {
  std::size_t end = std::min(limit, data.size());
  if (needle.empty() || from >= end || end - from < needle.size()) return std::nullopt;
  auto first = data.begin() + static_cast<std::ptrdiff_t>(from);
  auto last = data.begin() + static_cast<std::ptrdiff_t>(end);
  auto it = std::search(first, last, needle.begin(), needle.end(),
                        [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
  if (it == last) return std::nullopt;
  return static_cast<std::size_t>(it - data.begin());
}

std::optional<std::size_t> rfind(ByteView data, std::string_view needle, std::size_t from) {
  if (needle.empty() || from >= data.size() || data.size() - from < needle.size())
    return std::nullopt;
  for (std::size_t i = data.size() - needle.size() + 1; i-- > from;) {
    if (std::memcmp(data.data() + i, needle.data(), needle.size()) == 0) return i;
  }
  return std::nullopt;
}

namespace {
// Lossy UTF-8 decoding of a few bytes, for the version text.
std::string lossy_utf8(ByteView b) {
  std::string out;
  std::size_t i = 0;
  while (i < b.size()) {
    std::uint8_t c = b[i];
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool ok = n != 0 && i + n <= b.size();
    for (std::size_t k = 1; ok && k < n; ++k) ok = (b[i + k] & 0xC0) == 0x80;
    if (ok) {
      out.append(reinterpret_cast<const char*>(b.data() + i), n);
      i += n;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

std::string trim(std::string s) {
  auto ws = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (!s.empty() && ws(s.back())) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && ws(s[i])) ++i;
  return s.substr(i);
}
}  // namespace

std::optional<Header> find_header(ByteView data) {
  auto at = find(data, "%PDF-", 0, 1024);
  if (!at) return std::nullopt;
  std::size_t v = *at + 5;
  std::size_t n = std::min<std::size_t>(3, data.size() - v);
  return Header{*at, trim(lossy_utf8(data.subspan(v, n)))};
}

bool has_object_marker(ByteView data) { return find(data, " obj", 0, 4096).has_value(); }

std::optional<std::size_t> find_startxref(ByteView data) {
  std::size_t from = data.size() > 4096 ? data.size() - 4096 : 0;
  return rfind(data, "startxref", from);
}

std::optional<std::size_t> revision_end(ByteView data, std::size_t from) {
  auto at = find(data, "%%EOF", from);
  if (!at) return std::nullopt;
  std::size_t end = *at + 5;
  for (int k = 0; k < 2 && end < data.size() && (data[end] == '\r' || data[end] == '\n'); ++k)
    ++end;
  return end;
}

std::size_t skip_ws(ByteView data, std::size_t pos) {
  while (pos < data.size()) {
    if (is_white(data[pos])) {
      ++pos;
    } else if (data[pos] == '%') {
      while (pos < data.size() && data[pos] != '\n' && data[pos] != '\r') ++pos;
    } else {
      break;
    }
  }
  return pos;
}

bool eat_keyword(ByteView data, std::size_t& pos, std::string_view keyword) {
  pos = skip_ws(data, pos);
  if (data.size() - pos < keyword.size()) return false;
  if (std::memcmp(data.data() + pos, keyword.data(), keyword.size()) != 0) return false;
  std::size_t after = pos + keyword.size();
  if (after < data.size() && !is_white(data[after]) && !is_delim(data[after])) return false;
  pos = after;
  return true;
}

namespace {
// The run of regular bytes at `pos`.
std::size_t token_end(ByteView data, std::size_t pos) {
  while (pos < data.size() && !is_white(data[pos]) && !is_delim(data[pos])) ++pos;
  return pos;
}

bool all_digits(ByteView data, std::size_t b, std::size_t e) {
  if (b == e) return false;
  for (std::size_t i = b; i < e; ++i)
    if (!is_digit(data[i])) return false;
  return true;
}

// Decimal digits as a number, or nothing when above `max`.
std::optional<std::uint64_t> digits_value(ByteView data, std::size_t b, std::size_t e,
                                          std::uint64_t max) {
  std::uint64_t v = 0;
  for (std::size_t i = b; i < e; ++i) {
    v = v * 10 + (data[i] - '0');
    if (v > max) return std::nullopt;
  }
  return v;
}
}  // namespace

std::vector<HeaderHit> rebuild_headers(ByteView data) {
  std::vector<HeaderHit> hits;
  std::size_t pos = 0;
  while (pos < data.size()) {
    bool boundary = pos == 0 || is_white(data[pos - 1]) || data[pos - 1] == '>';
    if (!boundary || !is_digit(data[pos])) {
      ++pos;
      continue;
    }
    std::size_t t1 = token_end(data, pos);
    std::size_t p2 = skip_ws(data, t1);
    std::size_t t2 = token_end(data, p2);
    std::size_t after = t2;
    if (all_digits(data, pos, t1) && all_digits(data, p2, t2) && eat_keyword(data, after, "obj")) {
      auto num = digits_value(data, pos, t1, 0xFFFFFFFFull);
      if (num) {
        auto gen = digits_value(data, p2, t2, 0xFFFF);
        hits.push_back(
            {static_cast<std::uint32_t>(*num), static_cast<std::uint16_t>(gen.value_or(0)), pos});
        pos = after;
        continue;
      }
    }
    ++pos;
  }
  return hits;
}

std::vector<std::size_t> HeaderIndex::positions(ByteView data, std::uint32_t num) {
  std::call_once(once_, [&] {
    for (std::size_t pos = 0; pos < data.size(); ++pos) {
      if (!is_digit(data[pos])) continue;
      if (pos != 0 && !is_white(data[pos - 1])) continue;
      std::size_t t1 = pos;
      while (t1 < data.size() && is_digit(data[t1])) ++t1;
      // The number must be written as its plain decimal form followed by one space.
      if (t1 >= data.size() || data[t1] != ' ') continue;
      if (data[pos] == '0' && t1 - pos > 1) continue;
      auto n = digits_value(data, pos, t1, 0xFFFFFFFFull);
      if (!n) continue;
      std::size_t p2 = skip_ws(data, t1);
      if (p2 < data.size() && data[p2] == '+') ++p2;
      std::size_t t2 = token_end(data, p2);
      std::size_t after = t2;
      if (!all_digits(data, p2, t2) || !eat_keyword(data, after, "obj")) continue;
      by_number_[static_cast<std::uint32_t>(*n)].push_back(pos);
      pos = t1 - 1;
    }
  });
  auto it = by_number_.find(num);
  if (it == by_number_.end()) return {};
  return it->second;
}

}  // namespace folium_cos::document::detail
