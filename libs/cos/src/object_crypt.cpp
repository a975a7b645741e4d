// Decrypting and encrypting whole objects: strings, stream bodies and everything nested.

#include <folium/crypt/security_handler.hpp>

#include "folium/cos/security.hpp"

namespace folium_cos::security {

using folium_crypt::CryptTarget;
using namespace object;

namespace {

folium_crypt::ByteView view(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// False when the key is absent or its value is not a name, a reference to a name included.
bool name_is(const Dict& d, std::string_view key, std::string_view value) {
  auto n = d.name(key);
  return n && *n == value;
}

// Signature values must keep their /Contents bytes: the signature covers the file as
// written, with the hexadecimal digest in the clear.
bool is_signature_dict(const Dict& d) {
  if (name_is(d, "Type", "Sig") || name_is(d, "Type", "DocTimeStamp")) return true;
  const Object* contents = d.get("Contents");
  const Object* range = d.get("ByteRange");
  // Without a telling /Type, a string /Contents beside an array /ByteRange is enough. Both must be
  // direct values.
  return contents && contents->as_string() && range && range->as_array();
}

// Declared ahead because walk_dict and walk_value call each other.
Object walk_value(const Object& obj, const folium_crypt::SecurityHandler& h, std::uint32_t num,
                  std::uint16_t gen, bool decrypt);

// Builds a converted copy. `num` and `gen` go down unchanged, since nested values are encrypted
// under the indirect object that encloses them. `signature_rule` is false for a stream's
// dictionary, which gets no /Contents exemption.
Dict walk_dict(const Dict& d, const folium_crypt::SecurityHandler& h, std::uint32_t num,
               std::uint16_t gen, bool decrypt, bool signature_rule) {
  bool sig = signature_rule && is_signature_dict(d);
  Dict out;
  for (const auto& [key, value] : d) {
    // Only the /Contents string is exempt; the signature's other strings are converted like any
    // others.
    if (sig && key == "Contents" && value.as_string()) {
      out.set(key, value);
    } else {
      out.set(key, walk_value(value, h, num, gen, decrypt));
    }
  }
  return out;
}

// The crypt target of a stream: its own /Crypt filter when it has one.
CryptTarget stream_target(const Dict& d) {
  const Object* filter = d.get("Filter");
  std::optional<std::size_t> crypt_at;
  if (filter) {
    if (auto n = filter->as_name()) {
      // A lone filter name counts as position 0, so it pairs with parameters the way the first
      // array element does.
      if (*n == "Crypt") crypt_at = 0;
    } else if (auto* arr = filter->as_array()) {
      for (std::size_t i = 0; i < arr->size(); ++i) {
        auto n = (*arr)[i].as_name();
        if (n && *n == "Crypt") {
          crypt_at = i;
          break;
        }
      }
    }
  }
  if (crypt_at) {
    const Dict* params = nullptr;
    if (const Object* dp = d.get("DecodeParms")) {
      // A bare parameter dictionary can belong only to the first filter; otherwise the positions
      // must match. With /Filter [/FlateDecode /Crypt], crypt_at is 1 and element 1 of the
      // /DecodeParms array is used.
      if (*crypt_at == 0 && dp->as_dict()) {
        params = dp->as_dict();
      } else if (auto* arr = dp->as_array(); arr && *crypt_at < arr->size()) {
        const Object& e = (*arr)[*crypt_at];
        if (e.as_dict())
          params = e.as_dict();
        else if (e.as_stream())
          params = &e.as_stream()->dict;
      }
    }
    if (params) {
      if (auto n = params->name("Name")) return CryptTarget::named(std::string(*n));
    }
    // Reached when the /Crypt filter has no parameters or they have no /Name.
    return CryptTarget::named("Identity");
  }
  // Tested after /Crypt, so an embedded file with its own crypt filter follows that filter.
  if (name_is(d, "Type", "EmbeddedFile")) return CryptTarget::embedded_file();
  return CryptTarget::stream();
}

Object walk_value(const Object& obj, const folium_crypt::SecurityHandler& h, std::uint32_t num,
                  std::uint16_t gen, bool decrypt) {
  switch (obj.kind()) {
    case Object::Kind::String: {
      const PdfString& s = *obj.as_string();
      auto out = decrypt ? h.decrypt_string(num, gen, view(s.bytes))
                         : h.encrypt_string(num, gen, view(s.bytes));
      // Encrypting sets the hex flag whatever the source had; decrypting keeps the source's flag.
      return PdfString{std::string(out.begin(), out.end()), decrypt ? s.hex : true};
    }
    case Object::Kind::Array: {
      Array out;
      out.reserve(obj.as_array()->size());
      for (const auto& e : *obj.as_array()) out.push_back(walk_value(e, h, num, gen, decrypt));
      return out;
    }
    case Object::Kind::Dictionary:
      return walk_dict(*obj.as_dict(), h, num, gen, decrypt, true);
    case Object::Kind::Stream: {
      const Stream& s = *obj.as_stream();
      // A cross-reference stream is never encrypted, its dictionary included: its /ID
      // strings are the ones the file key is derived from.
      if (name_is(s.dict, "Type", "XRef")) return obj;
      Stream out;
      out.dict = walk_dict(s.dict, h, num, gen, decrypt, false);
      // With encrypt_metadata off, the body of a metadata stream is copied as it stands, yet the
      // strings in its dictionary have still been converted above.
      bool keep = name_is(s.dict, "Type", "Metadata") && !h.encrypt_dict().encrypt_metadata;
      if (keep) {
        out.data = s.data;
      } else {
        // The target rests on names and nesting, which the walk leaves alone, so encrypting and
        // decrypting choose the same one.
        CryptTarget target = stream_target(s.dict);
        auto data = s.data.slice();
        auto bytes = decrypt ? h.decrypt_stream(target, num, gen, data)
                             : h.encrypt_stream(target, num, gen, data);
        out.data = bytes::Bytes::from_vec(std::move(bytes));
      }
      return out;
    }
    default:
      // Numbers, names, booleans, null and references pass through. A reference is not followed:
      // its target is walked under its own number.
      return obj;
  }
}

}  // namespace

// `num` and `gen` must be those of the indirect object that holds `obj`. Members of object streams
// are not passed here on loading, because their stream was already decrypted as a whole.
Object walk(const Object& obj, const folium_crypt::SecurityHandler& handler, std::uint32_t num,
            std::uint16_t gen, bool decrypt) {
  return walk_value(obj, handler, num, gen, decrypt);
}

}  // namespace folium_cos::security
