#include "folium/cos/bytes.hpp"

#include <algorithm>
#include <utility>

namespace folium_cos::bytes {

Buffer make_buffer(std::vector<std::uint8_t> bytes) {
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

Bytes Bytes::from_vec(std::vector<std::uint8_t> bytes) {
  const std::size_t n = bytes.size();
  return Bytes(make_buffer(std::move(bytes)), 0, n);
}

Bytes Bytes::whole(Buffer buffer) {
  const std::size_t n = buffer ? buffer->size() : 0;
  return Bytes(std::move(buffer), 0, n);
}

std::span<const std::uint8_t> Bytes::slice() const {
  if (!buf || start > end || end > buf->size()) return {};
  return std::span<const std::uint8_t>(buf->data() + start, end - start);
}

std::string_view Bytes::view() const {
  const auto s = slice();
  return std::string_view(reinterpret_cast<const char*>(s.data()), s.size());
}

std::vector<std::uint8_t> Bytes::to_vec() const {
  const auto s = slice();
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

bool operator==(const Bytes& a, const Bytes& b) {
  if (a.same_range(b)) return true;
  const auto x = a.slice();
  const auto y = b.slice();
  return std::ranges::equal(x, y);
}

}  // namespace folium_cos::bytes
