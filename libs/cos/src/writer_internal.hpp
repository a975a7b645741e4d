#pragma once
// Helpers the two writers share.

#include <optional>
#include <unordered_set>

#include "folium/cos/writer.hpp"

namespace folium_cos::writer::detail {

// Appends text to the bytes being written.
inline void put(Out& out, std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }

// The number of the /Encrypt dictionary whose objects stay unencrypted when writing.
inline std::optional<std::uint32_t> encrypt_num_in_force(const document::Document& doc) {
  return doc.security_changed ? doc.new_encrypt_num : doc.encrypt_num;
}

// The references reachable from the trailer's /Encrypt reference, that one included:
// a reader looks at them before it has a key, so none of them may be encrypted.
template <class Load>
std::unordered_set<ObjRef> encryption_set(const Dict& trailer, Load&& load) {
  std::unordered_set<ObjRef> set;
  const Object* enc = trailer.get("Encrypt");
  if (!enc || !enc->as_ref()) return set;
  std::vector<ObjRef> stack{*enc->as_ref()};
  while (!stack.empty()) {
    ObjRef r = stack.back();
    stack.pop_back();
    if (!set.insert(r).second) continue;
    document::SharedObject obj = load(r.num);
    if (obj) collect_refs(*obj, [&](ObjRef c) { stack.push_back(c); });
  }
  return set;
}

}  // namespace folium_cos::writer::detail
