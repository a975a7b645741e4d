// Giving a document new encryption or none, and lifting the restrictions of a document
// opened with its user password.

#include <folium/crypt/encryption_setup.hpp>
#include <folium/crypt/libcrypto.hpp>
#include <folium/crypt/security_handler.hpp>

#include "folium/cos/document.hpp"
#include "folium/crypt/siphash.hpp"

namespace folium_cos::document {

namespace {

using folium_crypt::Algorithm;

object::PdfString hex_string(const folium_crypt::Bytes& b) {
  return object::PdfString{std::string(b.begin(), b.end()), true};
}

void put_le64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A new 16-byte identifier. It is hashed from a value derived from the seed under its
// own label, never from the seed itself, so the public /ID reveals nothing of the
// seed that the file key and salts come from.
std::string new_id(const folium_crypt::Seed& seed) {
  folium_crypt::Bytes material = folium_crypt::expand(seed, folium_crypt::ID_LABEL, 32);
  std::string id;
  for (std::uint8_t half = 0; half < 2; ++half) {
    std::vector<std::uint8_t> msg;
    put_le64(msg, material.size());
    msg.insert(msg.end(), material.begin(), material.end());
    msg.push_back(half);
    put_le64(msg, folium_crypt::ID_LABEL.size());
    msg.insert(msg.end(), folium_crypt::ID_LABEL.begin(), folium_crypt::ID_LABEL.end());
    std::uint64_t h = folium_crypt::siphash13(0, 0, msg);
    for (int i = 7; i >= 0; --i) id.push_back(static_cast<char>(h >> (8 * i)));
  }
  return id;
}

void free_encrypt_object(Document& doc) {
  if (const Object* enc = doc.trailer.get("Encrypt")) {
    if (auto r = enc->as_ref()) doc.free(r->num, r->gen);
  }
}

}  // namespace

std::expected<void, CosError> Document::set_encryption(
    const folium_crypt::EncryptionSetup& request) {
  // The new keys, identifier and dictionary values are all hashed and enciphered.
  if (auto loaded = folium_crypt::load_libcrypto(); !loaded)
    return std::unexpected(CosError::unsupported_security(loaded.error().message()));
  // A seed left all zero was never filled: every key and salt would be the same fixed
  // value for every such file, so it is drawn from the system instead.
  folium_crypt::EncryptionSetup setup = request;
  if (setup.seed == folium_crypt::Seed{}) {
    if (auto drawn = folium_crypt::fresh_seed()) setup.seed = *drawn;
  }
  // RC4 and AES-128 keys depend only on the passwords, /P and /ID: keeping an old /ID
  // would give equal passwords the same key, and RC4 the same keystream, as before.
  const bool legacy = setup.algorithm != Algorithm::Aes256;
  std::string id;
  const Object* ids = trailer.get("ID");
  const object::Array* pair = ids ? ids->as_array() : nullptr;
  if (!legacy && pair && pair->size() == 2) {
    if (auto* s = (*pair)[0].as_string()) id = s->bytes;
  } else {
    id = new_id(setup.seed);
    object::PdfString s{id, true};
    trailer.set("ID", object::Array{Object(s), Object(s)});
  }

  auto handler = std::make_shared<const folium_crypt::SecurityHandler>(
      folium_crypt::create(setup, folium_crypt::view_of(id)));
  const folium_crypt::EncryptDict& e = handler->encrypt_dict();

  Dict d;
  d.set("Filter", Object::name("Standard"));
  d.set("V", e.version);
  d.set("R", e.revision);
  d.set("Length", e.length);
  d.set("O", hex_string(e.owner_value));
  d.set("U", hex_string(e.user_value));
  d.set("P", static_cast<std::int64_t>(e.permissions));
  if (e.version > 3) {
    Dict std_cf;
    std_cf.set("Type", Object::name("CryptFilter"));
    std_cf.set("CFM", Object::name(e.version == 4 ? "AESV2" : "AESV3"));
    std_cf.set("Length", e.version == 4 ? 16 : 32);
    std_cf.set("AuthEvent", Object::name("DocOpen"));
    Dict cf;
    cf.set("StdCF", std::move(std_cf));
    d.set("CF", std::move(cf));
    d.set("StmF", Object::name("StdCF"));
    d.set("StrF", Object::name("StdCF"));
    if (!e.encrypt_metadata) d.set("EncryptMetadata", false);
  }
  if (e.version == 5) {
    d.set("OE", hex_string(e.owner_key));
    d.set("UE", hex_string(e.user_key));
    d.set("Perms", hex_string(e.perms));
  }

  free_encrypt_object(*this);
  ObjRef r = add(std::move(d));
  trailer.set("Encrypt", r);
  new_security = std::move(handler);
  new_encrypt_num = r.num;
  security_changed = true;
  return {};
}

void Document::remove_encryption() {
  free_encrypt_object(*this);
  trailer.remove("Encrypt");
  new_security.reset();
  new_encrypt_num.reset();
  security_changed = true;
}

std::expected<void, CosError> Document::unlock(const std::string& password) {
  if (!security || !security->restricted()) return {};
  std::vector<std::uint8_t> id;
  if (const Object* ids = trailer.get("ID")) {
    if (auto* a = ids->as_array(); a && !a->empty()) {
      if (auto* s = (*a)[0].as_string()) id.assign(s->bytes.begin(), s->bytes.end());
    }
  }
  if (!security->has_key()) {
    // Opened without the password of a file that encrypts only its embedded files: any
    // password the file accepts gives the key, and what was read before without it (the
    // embedded files as stored) must not be served.
    auto opened = folium_crypt::SecurityHandler::open(security->encrypt_dict(), id, password);
    if (!opened) {
      if (opened.error().kind == folium_crypt::CryptError::Kind::WrongPassword)
        return std::unexpected(CosError::wrong_password());
      return std::unexpected(CosError::unsupported_security(opened.error().message()));
    }
    security = std::make_shared<const folium_crypt::SecurityHandler>(std::move(*opened));
    reset_caches();
    return {};
  }
  auto owner = security->authenticate_owner(id, password);
  if (!owner) {
    if (owner.error().kind == folium_crypt::CryptError::Kind::WrongPassword)
      return std::unexpected(CosError::wrong_password());
    return std::unexpected(CosError::unsupported_security(owner.error().message()));
  }
  security = std::make_shared<const folium_crypt::SecurityHandler>(std::move(*owner));
  return {};
}

}  // namespace folium_cos::document
