#include "folium/compare/compare.hpp"
#include "folium/crypt/siphash.hpp"

namespace folium_compare {

std::uint64_t hash(std::string_view text) {
  // The message is the text's bytes and one terminating 0xFF, so that no word's bytes are
  // a prefix of another word's message.
  folium_crypt::SipHasher13 h;
  h.write(text);
  h.write_u8(0xFF);
  return h.finish();
}

}  // namespace folium_compare
