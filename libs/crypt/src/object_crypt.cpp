/*
 * Picks the cipher for one string or stream and runs it under a key made for that object. The four
 * encrypt and decrypt methods return the data as given when the handler is keyless; otherwise
 * method() maps the target to a cipher through the encryption dictionary, and apply() gets the key
 * from object_key() and runs the cipher. The object and generation numbers go into RC4 and AesV2
 * keys, so decryption needs the same pair that encryption used.
 */
#include <algorithm>

#include "digest.hpp"
#include "folium/crypt/aes_cbc.hpp"
#include "folium/crypt/rc4.hpp"
#include "folium/crypt/security_handler.hpp"

namespace folium_crypt {

using detail::digest;
using detail::Hash;

// AesV3 uses the file key unchanged. The other methods hash it with the low three bytes of the
// object number and both bytes of the generation, lowest first: object 300, generation 0 adds 2C
// 01 00 00 00.
Bytes SecurityHandler::object_key(ByteView file_key, Method method, std::uint32_t number,
                                  std::uint16_t generation) {
  if (method == Method::AesV3) return Bytes(file_key.begin(), file_key.end());
  const std::uint8_t ids[5] = {
      static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
      static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(generation),
      static_cast<std::uint8_t>(generation >> 8)};
  static const std::uint8_t SALT[4] = {'s', 'A', 'l', 'T'};
  Bytes h =
      digest(Hash::Md5, {file_key, ids, method == Method::AesV2 ? ByteView(SALT) : ByteView()});
  // The key is five bytes longer than the file key, up to the 16 bytes MD5 yields: a 5-byte file
  // key gives 10, a 16-byte one stays at 16.
  h.resize(std::min<std::size_t>(file_key.size() + 5, 16));
  return h;
}

Method SecurityHandler::method(const CryptTarget& target) const {
  if (dict_.version < 4) return Method::Rc4;
  const std::string* name = nullptr;
  switch (target.kind) {
    case CryptTarget::Kind::String:
      name = &dict_.string_filter;
      break;
    case CryptTarget::Kind::Stream:
      name = &dict_.stream_filter;
      break;
    case CryptTarget::Kind::EmbeddedFile:
      name = dict_.file_filter.empty() ? &dict_.stream_filter : &dict_.file_filter;
      break;
    case CryptTarget::Kind::Named:
      name = &target.name;
      break;
  }
  // Identity is tested before the /CF entries, so a filter defined there under that name is not
  // used.
  if (name->empty() || *name == "Identity") return Method::Identity;
  for (const auto& [filter_name, method] : dict_.crypt_filters)
    if (filter_name == *name) return method;
  // A filter name missing from /CF: leave the data as it is rather than guess a cipher.
  return Method::Identity;
}

// Embedded files are not asked about, so a dictionary that encrypts only those still gives true.
bool leaves_content_unencrypted(const EncryptDict& dict) {
  if (dict.version < 4) return false;
  const SecurityHandler probe = SecurityHandler::without_key(dict);
  return probe.method(CryptTarget::string()) == Method::Identity &&
         probe.method(CryptTarget::stream()) == Method::Identity;
}

SecurityHandler SecurityHandler::without_key(EncryptDict dict) {
  SecurityHandler handler(std::move(dict), Bytes(), std::nullopt, true);
  // There is no file key, so the four methods must not reach apply(); this flag stops them, while
  // method() still answers from the dictionary.
  handler.keyless_ = true;
  return handler;
}

Bytes SecurityHandler::apply(ByteView file_key, Method method, std::uint32_t number,
                             std::uint16_t generation, ByteView data, bool encrypt) {
  switch (method) {
    case Method::Identity:
      return Bytes(data.begin(), data.end());
    case Method::Rc4:
      return rc4::rc4(object_key(file_key, method, number, generation), data);
    case Method::AesV2:
    case Method::AesV3:
      break;
  }
  Bytes key = object_key(file_key, method, number, generation);
  if (!encrypt) {
    // The first 16 bytes are the IV; shorter data cannot hold one and gives an empty result.
    if (data.size() < 16) return {};
    return aes_cbc::aes_cbc_decrypt(key, aes_cbc::Iv(data.data(), 16), data.subspan(16), true);
  }
  // The IV is derived from the key, the object and the plaintext, so writing the same
  // object twice gives the same bytes (stable incremental saves) without a random source.
  const std::uint8_t ids[6] = {
      static_cast<std::uint8_t>(number),       static_cast<std::uint8_t>(number >> 8),
      static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24),
      static_cast<std::uint8_t>(generation),   static_cast<std::uint8_t>(generation >> 8)};
  Bytes out = digest(Hash::Sha256, {key, ids, data});
  out.resize(16);
  Bytes body = aes_cbc::aes_cbc_encrypt(key, aes_cbc::Iv(out.data(), 16), data, true);
  // The IV goes in front, where decryption looks for it: 5 bytes of data become 16 + 16 = 32, and
  // 32 bytes become 16 + 48 = 64.
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes SecurityHandler::decrypt_string(std::uint32_t number, std::uint16_t generation,
                                      ByteView data) const {
  if (keyless_) return Bytes(data.begin(), data.end());
  return apply(file_key_, method(CryptTarget::string()), number, generation, data, false);
}

Bytes SecurityHandler::encrypt_string(std::uint32_t number, std::uint16_t generation,
                                      ByteView data) const {
  if (keyless_) return Bytes(data.begin(), data.end());
  return apply(file_key_, method(CryptTarget::string()), number, generation, data, true);
}

Bytes SecurityHandler::decrypt_stream(const CryptTarget& target, std::uint32_t number,
                                      std::uint16_t generation, ByteView data) const {
  if (keyless_) return Bytes(data.begin(), data.end());
  return apply(file_key_, method(target), number, generation, data, false);
}

Bytes SecurityHandler::encrypt_stream(const CryptTarget& target, std::uint32_t number,
                                      std::uint16_t generation, ByteView data) const {
  if (keyless_) return Bytes(data.begin(), data.end());
  return apply(file_key_, method(target), number, generation, data, true);
}

}  // namespace folium_crypt
