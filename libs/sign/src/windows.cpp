// The system store's identities, over the platform layer of the store (nss_store).

#include "folium/sign/windows.hpp"

#include <cstdio>
#include <utility>

#include "nss_store.hpp"

namespace folium_sign::windows {
namespace {

// Turns the certificates in the Windows store into signing identities and signs with them.
// entries() takes the items from the platform layer and sorts them into usable identities and
// unusable ones with a reason; list() hands out both groups, and find() picks one usable identity
// by reference or common name. No private key material is held here: the WindowsKey inside an
// identity keeps the certificate's DER, and sign() passes those bytes to the platform layer with
// the input to sign. Store error codes become sentences through describe().
std::string hex_pairs(keys::View bytes, bool upper, std::string_view separator) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out += separator;
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

// The text is always ten characters plus the terminating zero, as in "0x80090016", so it fits the
// 16-byte buffer.
std::string code_hex(std::uint32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", code);
  return text;
}

// The DER is kept beside the identity because find() needs it twice more: to rebuild the key with
// a password callback and to ask the store for the chain.
struct Entry {
  pkcs12::DigitalId id;
  keys::Bytes der;
};

struct Entries {
  std::vector<Entry> usable;
  std::vector<Unusable> unusable;
};

std::string article(std::string_view group) {
  if (group == "RSA") return "an RSA";
  if (group == "ECDSA") return "an ECDSA";
  return "a " + std::string(group);
}

// Unless the call fails as a whole, an item ends up in exactly one of the two lists. The checks
// run from the certificate to its private key, and the first that fails supplies the reason.
std::expected<Entries, SignError> entries() {
  auto items = detail::store::items();
  if (!items)
    return std::unexpected(SignError::of(SignError::Kind::WindowsStoreClosed,
                                         describe(StoreError::of(items.error()))));
  Entries out;
  for (auto& item : *items) {
    // Filled in step by step ahead of the checks, so that whichever one rejects the item already
    // has a fingerprint and a name to report.
    Unusable bad;
    auto sha = keys::digest(keys::DigestAlg::Sha256, {keys::View(item.der)});
    if (!sha) return std::unexpected(sha.error());
    // Upper case with spaces, for reading: bytes AB 01 give "AB 01". reference() writes the same
    // hash as "ab01", so the two texts are not interchangeable.
    bad.fingerprint = hex_pairs(*sha, true, " ");
    auto cert = x509::Certificate::parse(item.der);
    if (!cert) {
      // Certificate::parse also fails on a bad key, date or signature field. subject_of reads no
      // further than the subject, so such a certificate can often still be named.
      const auto subject = x509::subject_of(item.der);
      bad.name = subject ? subject->display_name() : "(unreadable certificate)";
      bad.reason = "the certificate can't be read: " + cert.error().message();
      out.unusable.push_back(std::move(bad));
      continue;
    }
    bad.name = cert->subject.display_name();
    const auto& key = cert->public_key.value;
    const bool rsa = std::holds_alternative<keys::PublicKey::Rsa>(key);
    const bool p256 = std::holds_alternative<keys::PublicKey::P256>(key);
    const bool p384 = std::holds_alternative<keys::PublicKey::P384>(key);
    if (!rsa && !p256 && !p384) {
      bad.reason = "its " + cert->public_key.describe() +
                   " key can't sign through Folium yet (RSA, P-256 and P-384 only)";
      out.unusable.push_back(std::move(bad));
      continue;
    }
    if (!item.key) {
      const std::uint32_t code = item.key.error();
      // No key details came back in this case, so the group and size comparisons below are skipped
      // and the identity counts as usable on its certificate alone.
      if (code == 0x80090022 || code == detail::store::kNeedsPrompt) {
        // The key is there but wants a prompt: usable, the prompt comes when signing.
      } else if (code == detail::store::kNoKey) {
        bad.reason = "it has no private key in the store";
        bad.no_private_key = true;
        out.unusable.push_back(std::move(bad));
        continue;
      } else {
        bad.reason = "its private key can't be opened: " + describe(StoreError::of(code));
        out.unusable.push_back(std::move(bad));
        continue;
      }
    } else {
      const auto& info = *item.key;
      // ECDH counts as known here so that it reaches the mismatch message below; it can't pass,
      // since the wanted group is RSA or ECDSA.
      const bool known = info.group == "RSA" || info.group == "ECDSA" || info.group == "ECDH";
      if (!known) {
        bad.reason = "its private key's algorithm couldn't be read: " +
                     describe({StoreError::Kind::UnsupportedGroup, 0});
        out.unusable.push_back(std::move(bad));
        continue;
      }
      const std::string want = rsa ? "RSA" : "ECDSA";
      if (info.group != want) {
        bad.reason = "its certificate holds " + article(want) +
                     " key but the store's private key is " +
                     (info.group == "ECDH" ? std::string("a Ecdh") : article(info.group)) + " key";
        out.unusable.push_back(std::move(bad));
        continue;
      }
      // "ECDSA" alone doesn't tell the curves apart, so the size must: a P-256 certificate beside
      // a 384-bit store key is refused. RSA sizes aren't compared.
      if (!rsa) {
        const std::uint32_t size = p256 ? 256 : 384;
        if (!info.bits) {
          bad.reason = "its private key's size couldn't be read: " +
                       describe(StoreError::of(detail::store::kNotSupported));
          out.unusable.push_back(std::move(bad));
          continue;
        }
        if (*info.bits != size) {
          bad.reason = "its certificate holds a P-" + std::to_string(size) +
                       " key but the store's private key has " + std::to_string(*info.bits) +
                       " bits";
          out.unusable.push_back(std::move(bad));
          continue;
        }
      }
    }
    pkcs12::DigitalId id;
    // The order matters: the key copies the public key and the DER, and the name is taken, before
    // the certificate and the DER are moved away below. No password callback is given at this
    // stage.
    id.key = keys::PrivateKey::external(std::make_shared<WindowsKey>(cert->public_key, item.der),
                                        cert->public_key);
    id.name = cert->subject.display_name();
    id.certificate = std::move(*cert);
    out.usable.push_back({std::move(id), std::move(item.der)});
  }
  return out;
}

}  // namespace

// The two kinds without a Windows code are answered first. Other errors keep their code in the
// text even when a sentence is found, as in "access to the key was denied (Windows error
// 0x80090010)".
std::string describe(const StoreError& error) {
  if (error.kind == StoreError::Kind::InvalidHashLength) return "Invalid hash length";
  if (error.kind == StoreError::Kind::UnsupportedGroup) return "Unsupported key algorithm group";
  const std::uint32_t c = error.code;
  std::string_view sentence;
  switch (c) {
    case 0x8009000D:
    case 0x80090011:
    case 0x80090016:
      sentence =
          "the key is missing from its key store (deleted, or imported under another Windows "
          "account)";
      break;
    case 0x80090010:
      sentence = "access to the key was denied";
      break;
    case 0x80090013:
    case 0x80090014:
    case 0x8009001E:
      sentence =
          "its key provider isn't available to CNG (a legacy CryptoAPI-only provider, or its "
          "driver isn't installed)";
      break;
    case 0x80090022:
    case 0x8009002E:
      sentence = "the key needs a prompt to open";
      break;
    case 0x80090029:
      sentence = "its key provider doesn't support the operation";
      break;
    case 0x80090030:
    case 0x80090035:
      sentence = "the smart card or token isn't available";
      break;
    case 0x80090036:
      sentence = "the request was cancelled";
      break;
    case 0x8009200B:
      sentence = "the certificate has no private key";
      break;
    default:
      // The upper half 0x8010 marks the smart card range, so 0x8010002E gets this sentence without
      // a case of its own.
      if ((c & 0xFFFF0000u) == 0x80100000u) sentence = "the smart card isn't available";
      break;
  }
  if (sentence.empty()) return "Windows error " + code_hex(c);
  return std::string(sentence) + " (Windows error " + code_hex(c) + ")";
}

std::string reference(const x509::Certificate& certificate) {
  auto sha = keys::digest(keys::DigestAlg::Sha256, {keys::View(certificate.der)});
  return "windows:" + (sha ? hex_pairs(*sha, false, "") : std::string());
}

// The DER of the usable entries is dropped here; the keys inside the identities hold their own
// copy.
std::expected<Listing, SignError> list() {
  auto all = entries();
  if (!all) return std::unexpected(all.error());
  Listing out;
  for (auto& e : all->usable) out.ids.push_back(std::move(e.id));
  out.unusable = std::move(all->unusable);
  return out;
}

// Takes a full reference, or a common name with or without the "windows:" prefix. The first usable
// match in store order wins, so a name shared by two certificates gives the earlier one, while a
// reference tells them apart.
std::expected<pkcs12::DigitalId, SignError> find(std::string_view text, TokenPassword password) {
  auto all = entries();
  if (!all) return std::unexpected(all.error());
  std::string_view name = text;
  if (name.starts_with("windows:")) name.remove_prefix(8);
  for (auto& e : all->usable) {
    const auto cn = e.id.certificate.subject.common_name();
    if (reference(e.id.certificate) != text && !(cn && *cn == name)) continue;
    // The key from entries() can't ask for a password, so it is replaced when the caller brings a
    // callback. Moving the callback inside the loop is sound because this iteration always
    // returns.
    if (password)
      e.id.key = keys::PrivateKey::external(
          std::make_shared<WindowsKey>(e.id.certificate.public_key, e.der, std::move(password)),
          e.id.certificate.public_key);
    for (const auto& der : detail::store::chain(e.der)) {
      // The identity's own certificate is left out of its chain, and a chain certificate that
      // can't be parsed is passed over without failing the search.
      if (der == e.der) continue;
      if (auto cert = x509::Certificate::parse(der)) e.id.chain.push_back(std::move(*cert));
    }
    return std::move(e.id);
  }
  return std::unexpected(SignError::of(SignError::Kind::NoWindowsIdentity, std::string(text)));
}

WindowsKey::WindowsKey(keys::PublicKey key, keys::Bytes certificate_der, TokenPassword ask)
    : public_key(std::move(key)),
      context(std::make_shared<const keys::Bytes>(std::move(certificate_der))),
      password(std::move(ask)) {}

std::expected<keys::Bytes, SignError> WindowsKey::sign(keys::DigestAlg digest,
                                                       keys::View message) const {
  auto hash = keys::digest(digest, {message});
  if (!hash) return std::unexpected(hash.error());
  const auto didnt_sign = [](const StoreError& e) {
    return SignError::of(SignError::Kind::WindowsDidNotSign, describe(e));
  };
  // Lets through the lengths of SHA-256, SHA-384 and SHA-512; a 20-byte SHA-1 hash stops here,
  // before the store is asked.
  if (hash->size() != 32 && hash->size() != 48 && hash->size() != 64)
    return std::unexpected(didnt_sign({StoreError::Kind::InvalidHashLength, 0}));
  // RSA keys sign a DigestInfo with PKCS #1 v1.5 padding; EC keys sign the digest itself.
  const bool rsa = std::holds_alternative<keys::PublicKey::Rsa>(public_key.value);
  const keys::Bytes input = rsa ? rsa_pad::digest_info(digest, *hash, true) : *hash;
  auto raw = detail::store::sign(*context, input, password);
  if (!raw) {
    // The token's own answers to its login are the signing's: a refused password, or the
    // user who chose not to give one.
    if (raw.error().code == detail::store::kWrongPassword)
      return std::unexpected(SignError::wrong_password());
    // A cancellation gets its own error if a password callback was in play. Without one it falls
    // through and is reported as a store error with its code.
    if (raw.error().code == detail::store::kCancelled && password)
      return std::unexpected(SignError::of(SignError::Kind::SigningCancelled));
    const StoreError e = StoreError::of(raw.error().code);
    // Tells a key that couldn't be opened from one that opened but failed to sign.
    if (raw.error().at_open)
      return std::unexpected(SignError::of(SignError::Kind::WindowsKeyClosed, describe(e)));
    return std::unexpected(didnt_sign(e));
  }
  return public_key.store_signature_der(*raw);
}

}  // namespace folium_sign::windows
