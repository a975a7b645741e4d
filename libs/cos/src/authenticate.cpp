// Installing the standard security handler: reading /Encrypt into an EncryptDict,
// authenticating the password and replacing the caches so nothing read before is
// served undecrypted.

#include <folium/crypt/security_handler.hpp>

#include <cmath>
#include <limits>

#include "folium/cos/document.hpp"
#include "folium/cos/security.hpp"

namespace folium_cos::document {

namespace {

// Integer entries of the encryption dictionary: an Integer, or a whole Real.
std::optional<std::int64_t> int_value(const Object& o) {
  if (o.kind() == Object::Kind::Integer || o.kind() == Object::Kind::Real) return o.as_int();
  return std::nullopt;
}

std::optional<Dict> dict_of(const Object& o) {
  if (auto* d = o.as_dict()) return *d;
  if (auto* s = o.as_stream()) return s->dict;
  return std::nullopt;
}

}  // namespace

std::expected<void, CosError> Document::authenticate(const Object& encrypt,
                                                     const std::optional<std::string>& password) {
  identity_ = std::make_shared<const int>(0);

  std::optional<Dict> enc;
  std::optional<std::uint32_t> enc_num;
  if (auto* d = encrypt.as_dict()) {
    enc = *d;
  } else if (auto r = encrypt.as_ref()) {
    SharedObject loaded = get(r->num);
    enc = dict_of(*loaded);
    if (enc) enc_num = r->num;
  }
  if (!enc) {
    note_repair(
        "the trailer names an /Encrypt dictionary that does not exist; reading the file as "
        "unencrypted");
    trailer.remove("Encrypt");
    return {};
  }

  auto resolved = [&](std::string_view key) -> SharedObject {
    const Object* v = enc->get(key);
    if (!v) return nullptr;
    return resolve(*v);
  };
  auto resolved_int = [&](std::string_view key) -> std::optional<std::int64_t> {
    SharedObject v = resolved(key);
    return v ? int_value(*v) : std::nullopt;
  };
  auto direct_name = [&](const Dict& d, std::string_view key) -> std::optional<std::string> {
    const Object* v = d.get(key);
    if (!v) return std::nullopt;
    if (auto n = v->as_name()) return std::string(*n);
    return std::nullopt;
  };

  folium_crypt::EncryptDict ed;
  std::optional<std::int64_t> stdcf_length;
  if (SharedObject cf = resolved("CF")) {
    if (auto cfd = dict_of(*cf)) {
      for (const auto& [name, value] : *cfd) {
        auto filter = dict_of(*resolve(value));
        if (!filter) continue;
        auto cfm = direct_name(*filter, "CFM");
        folium_crypt::Method m = folium_crypt::Method::Identity;
        if (cfm == "AESV2")
          m = folium_crypt::Method::AesV2;
        else if (cfm == "AESV3")
          m = folium_crypt::Method::AesV3;
        else if (cfm == "V2")
          m = folium_crypt::Method::Rc4;
        ed.crypt_filters.emplace_back(name, m);
        if (name == "StdCF" && !stdcf_length) {
          if (const Object* l = filter->get("Length")) stdcf_length = int_value(*l);
        }
      }
    }
  }
  ed.version = resolved_int("V").value_or(0);
  if (ed.version >= 5) {
    ed.length = 256;
  } else if (ed.version == 4) {
    if (stdcf_length) {
      ed.length = *stdcf_length < 33 ? *stdcf_length * 8 : *stdcf_length;
    } else {
      ed.length = 128;
    }
  } else {
    ed.length = resolved_int("Length").value_or(40);
  }
  ed.filter = direct_name(*enc, "Filter").value_or("");
  ed.revision = resolved_int("R").value_or(0);
  ed.owner_value = security::bytes_of(*this, *enc, "O");
  ed.user_value = security::bytes_of(*this, *enc, "U");
  ed.owner_key = security::bytes_of(*this, *enc, "OE");
  ed.user_key = security::bytes_of(*this, *enc, "UE");
  ed.perms = security::bytes_of(*this, *enc, "Perms");
  ed.permissions = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(static_cast<std::uint64_t>(resolved_int("P").value_or(-1))));
  if (const Object* em = enc->get("EncryptMetadata"); em && em->as_bool())
    ed.encrypt_metadata = *em->as_bool();
  ed.stream_filter = direct_name(*enc, "StmF").value_or("Identity");
  ed.string_filter = direct_name(*enc, "StrF").value_or("Identity");
  ed.file_filter = direct_name(*enc, "EFF").value_or("");

  std::vector<std::uint8_t> id;
  if (const Object* ids = trailer.get("ID")) {
    if (auto* arr = ids->as_array(); arr && !arr->empty()) {
      if (auto* s = (*arr)[0].as_string()) id.assign(s->bytes.begin(), s->bytes.end());
    }
  }

  const bool content_unencrypted = folium_crypt::leaves_content_unencrypted(ed);
  auto handler = folium_crypt::SecurityHandler::open(ed, id, password);
  if (!handler && !password && content_unencrypted &&
      handler.error().kind == folium_crypt::CryptError::Kind::WrongPassword) {
    // Only the embedded files are encrypted: the document opens without its password, and
    // its embedded files stay as stored until it is opened (or unlocked) with it.
    handler = folium_crypt::SecurityHandler::without_key(std::move(ed));
  }
  if (!handler) {
    const auto& e = handler.error();
    if (e.kind == folium_crypt::CryptError::Kind::WrongPassword)
      return std::unexpected(password ? CosError::wrong_password() : CosError::password_required());
    return std::unexpected(CosError::unsupported_security(e.message()));
  }
  auto shared = std::make_shared<const folium_crypt::SecurityHandler>(std::move(*handler));
  // Defects the handler found in the dictionary (for example a /Perms that disagrees
  // with /P) are kept with the document's other repairs.
  for (const auto& note : shared->repairs()) note_repair(note);
  // A key length the handler had to derive is written into the working copy of the
  // dictionary, so that a save, and any other reader of what is saved, finds the key too.
  const std::int64_t derived = shared->encrypt_dict().length;
  if (enc_num && derived != ed.length && shared->has_key() && ed.revision <= 4 &&
      get(*enc_num)->as_dict()) {
    Dict fixed = *enc;
    if (ed.version < 4) {
      fixed.set("Length", derived);
    } else if (const Object* cf = fixed.get("CF"); cf && cf->as_dict()) {
      Dict filters = *cf->as_dict();
      if (const Object* std_cf = filters.get("StdCF"); std_cf && std_cf->as_dict()) {
        Dict filter = *std_cf->as_dict();
        filter.set("Length", derived / 8);
        filters.set("StdCF", std::move(filter));
        fixed.set("CF", std::move(filters));
      }
    }
    set(*enc_num, generation(*enc_num), Object(std::move(fixed)));
  }
  security = std::move(shared);
  encrypt_num = enc_num;
  reset_caches();
  return {};
}

}  // namespace folium_cos::document

namespace folium_cos::security {

std::vector<std::uint8_t> bytes_of(const document::Document& doc, const object::Dict& dict,
                                   std::string_view key) {
  const object::Object* v = dict.get(key);
  if (!v) return {};
  auto resolved = doc.resolve(*v);
  if (auto* s = resolved->as_string()) return {s->bytes.begin(), s->bytes.end()};
  return {};
}

}  // namespace folium_cos::security
