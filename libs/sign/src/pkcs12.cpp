// Digital-ID files. Reading is lenient where RFC 7292 files in the wild differ (BER,
// segmented strings, missing MACs) and strict about every count it is asked to run.

#include "folium/sign/pkcs12.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>

#include "folium/cos/utf8.hpp"
#include "folium/platform/base64.hpp"
#include "src/libcrypto.hpp"
#include "try_assign.hpp"

namespace folium_sign::pkcs12 {
namespace {

using detail::libcrypto::Library;

// Reads password-protected digital-ID files into a private key with its certificates, and writes
// them back. Reading starts in open, which strips any text armour, checks the MAC if the file has
// one, then passes each ContentInfo through content_info and bags into one shared list of bags,
// from which it picks the key and its certificate. Whether a MAC held travels along as
// password_checked and decides if unreadable plaintext is blamed on the password or on the file.
// Writing encrypts the certificates and the key separately and puts a MAC over both. The two
// directions share the key derivations, hmac and run_cipher, so the counts, purposes and lengths
// used by one must suit the other.
SignError fault(std::string_view piece) {
  return SignError::malformed("PKCS #12: " + std::string(piece));
}

// These identifiers are compared as dotted text with what Tlv::oid returns when reading, and
// passed to der::oid when writing, so one spelling serves both directions.
constexpr std::string_view kData = "1.2.840.113549.1.7.1";
constexpr std::string_view kEncryptedData = "1.2.840.113549.1.7.6";
constexpr std::string_view kKeyBag = "1.2.840.113549.1.12.10.1.1";
constexpr std::string_view kShroudedKeyBag = "1.2.840.113549.1.12.10.1.2";
constexpr std::string_view kCertBag = "1.2.840.113549.1.12.10.1.3";
constexpr std::string_view kX509Certificate = "1.2.840.113549.1.9.22.1";
constexpr std::string_view kLocalKeyId = "1.2.840.113549.1.9.21";
constexpr std::string_view kFriendlyName = "1.2.840.113549.1.9.20";
constexpr std::string_view kPbes2 = "1.2.840.113549.1.5.13";
constexpr std::string_view kPbkdf2 = "1.2.840.113549.1.5.12";
constexpr std::string_view kHmacSha256 = "1.2.840.113549.2.9";
constexpr std::string_view kAes256Cbc = "2.16.840.1.101.3.4.1.42";

// Gate for digests named by a file. openssl_digest answers SHA256 for anything it doesn't list, so
// a digest let through here without a case there would be computed with the wrong algorithm.
bool password_digest(DigestAlg d) {
  return d == DigestAlg::Sha1 || d == DigestAlg::Sha224 || d == DigestAlg::Sha256 ||
         d == DigestAlg::Sha384 || d == DigestAlg::Sha512;
}

// The default covers Sha256 itself and also every digest not listed, so callers have to rule out
// others first. check_mac does so with password_digest, and the other callers here pass digests
// this switch names correctly.
const char* openssl_digest(DigestAlg d) {
  switch (d) {
    case DigestAlg::Sha1:
      return "SHA1";
    case DigestAlg::Sha224:
      return "SHA224";
    case DigestAlg::Sha384:
      return "SHA384";
    case DigestAlg::Sha512:
      return "SHA512";
    default:
      return "SHA256";
  }
}

// An iteration count of a file, within what the program is willing to run.
std::expected<std::uint32_t, SignError> iterations(const der::Tlv& element) {
  TRY_ASSIGN(count, element.u64());
  // Compared while still 64 bits wide, so that a huge count can't wrap to a small one in the cast
  // below. A count of 0 passes; the derivations raise it to 1.
  if (*count > kMaxIterations)
    return std::unexpected(fault("iteration count " + std::to_string(*count) + " is too large"));
  return static_cast<std::uint32_t>(*count);
}

bool ascii_space(std::uint8_t b) {
  return b == '\t' || b == '\n' || b == '\f' || b == '\r' || b == ' ';
}

// Sizes are in bytes. A key size of 0 marks a cipher whose key length varies, so decrypt doesn't
// compare it.
struct CipherRow {
  const char* name;
  std::size_t key;
  std::size_t iv;
  std::size_t block;
};

// Indexed by the numeric value of Cipher, so the rows must stay in the order of that enum.
// pbe_decrypt also takes the PBES2 key length from here.
constexpr std::array<CipherRow, 5> kCiphers = {{
    {"AES-128-CBC", 16, 16, 16},
    {"AES-192-CBC", 24, 16, 16},
    {"AES-256-CBC", 32, 16, 16},
    {"DES-EDE3-CBC", 24, 8, 8},
    {"RC2-CBC", 0, 8, 8},
}};

// Owns both handles and frees them on every way out of run_cipher. Either may be null, as when one
// of the two allocations failed. It must not be copied, or the handles would be freed twice, and
// the Library it refers to has to outlive it.
struct CipherCtx {
  const Library& c;
  EVP_CIPHER_CTX* ctx;
  EVP_CIPHER* cipher;
  ~CipherCtx() {
    if (ctx != nullptr) c.cipher_ctx_free(ctx);
    if (cipher != nullptr) c.cipher_free(cipher);
  }
};

// CBC over whole blocks, padding left to the caller.
std::expected<SecretBytes, SignError> run_cipher(const Library& c, Cipher which, unsigned rc2_bits,
                                                 View key, View iv, View data, bool encrypt) {
  const CipherRow& row = kCiphers[static_cast<std::size_t>(which)];
  OSSL_LIB_CTX* libctx = nullptr;
  // OpenSSL 3 keeps RC2 in its legacy provider, so it needs a context of its own; the other
  // ciphers are fetched from the default context, which null stands for. A missing provider gets
  // its own error kind, so it isn't mistaken for a wrong password.
  if (which == Cipher::Rc2Cbc) {
    libctx = detail::libcrypto::legacy_context();
    if (libctx == nullptr)
      return std::unexpected(SignError::of(SignError::Kind::LegacyProviderMissing));
  }
  CipherCtx h{c, c.cipher_ctx_new(), c.cipher_fetch(libctx, row.name, nullptr)};
  const auto failed = SignError::of(SignError::Kind::CryptoFailed, std::string(row.name));
  if (h.ctx == nullptr || h.cipher == nullptr) return std::unexpected(failed);
  const int enc = encrypt ? 1 : 0;
  // The first init selects the cipher and direction without a key, because the RC2 settings below
  // must be in place before the key is expanded.
  if (c.cipher_init(h.ctx, h.cipher, nullptr, nullptr, nullptr, enc) != 1)
    return std::unexpected(failed);
  // RC2 has two separate sizes: the key's length in bytes and its effective strength in bits. The
  // 40-bit scheme passes 5 bytes and 40, the 128-bit one 16 bytes and 128.
  if (which == Cipher::Rc2Cbc &&
      (c.cipher_set_key_length(h.ctx, static_cast<int>(key.size())) != 1 ||
       c.cipher_ctrl(h.ctx, EVP_CTRL_SET_RC2_KEY_BITS, static_cast<int>(rc2_bits), nullptr) != 1))
    return std::unexpected(failed);
  // A null cipher keeps the one already selected. With padding off the library neither adds nor
  // removes bytes and fails on a partial block, so encrypt_piece pads beforehand and decrypt
  // checks and strips afterwards.
  if (c.cipher_init(h.ctx, nullptr, nullptr, key.data(), iv.data(), enc) != 1 ||
      c.cipher_set_padding(h.ctx, 0) != 1)
    return std::unexpected(failed);
  // One block more than the input, the room libcrypto may ask for on an update. The resize at the
  // end cuts this back to what was really written.
  SecretBytes out(data.size() + row.block);
  int n = 0;
  int tail = 0;
  if (c.cipher_update(h.ctx, out.data(), &n, data.data(), static_cast<int>(data.size())) != 1 ||
      c.cipher_final(h.ctx, out.data() + n, &tail) != 1)
    return std::unexpected(failed);
  out.resize(static_cast<std::size_t>(n + tail));
  return out;
}

// The DER or BER bytes a text form holds, or the bytes themselves.
std::expected<Bytes, SignError> unarmoured(View file) {
  // The blanks are trimmed to recognise the form of the file. The binary returns below use start
  // but run to the file's real end, so trailing bytes are kept for open to judge.
  std::size_t start = 0;
  std::size_t end = file.size();
  while (start < end && ascii_space(file[start])) ++start;
  while (end > start && ascii_space(file[end - 1])) --end;
  const View body = file.subspan(start, end - start);
  if (body.empty()) return decode_base64("");
  // DER keeps its last bytes, whatever their value: a salt may end in one that looks blank.
  if (body[0] == 0x30) return Bytes(file.begin() + static_cast<std::ptrdiff_t>(start), file.end());
  const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
  // The text after BEGIN is not examined, so a PEM block is accepted whatever its label says.
  if (text.size() >= 10 && text.starts_with("-----BEGIN")) {
    if (!folium_cos::utf8::valid_utf8(text))
      return std::unexpected(fault("PEM file is not valid text"));
    const std::size_t begin = text.find("-----BEGIN ");
    if (begin == std::string_view::npos)
      return std::unexpected(fault("PEM file has no BEGIN marker"));
    // The body starts after the line break that ends the BEGIN line. Without a break body_start is
    // the end of the text, so any END marker lies before it and the file is refused.
    const std::size_t line = text.find('\n', begin);
    const std::size_t body_start = line == std::string_view::npos ? text.size() : line + 1;
    const std::size_t stop = text.find("-----END ");
    if (stop == std::string_view::npos || stop < body_start)
      return std::unexpected(fault("PEM file has no END marker"));
    const std::string_view inner = text.substr(body_start, stop - body_start);
    // Caught here so that a PEM block with nothing in it is reported as such and not as a fault of
    // the encoding or of the DER.
    if (std::ranges::all_of(inner,
                            [](char ch) { return ascii_space(static_cast<std::uint8_t>(ch)); }))
      return std::unexpected(fault("PEM file has an empty body"));
    return decode_base64(inner);
  }
  // Bare base64 without markers counts only if every byte fits the alphabet or is blank. One byte
  // outside it makes the whole file binary, and the DER reader in open then decides whether it is
  // usable.
  const bool base64 = std::ranges::all_of(body, [](std::uint8_t b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '+' ||
           b == '/' || b == '=' || ascii_space(b);
  });
  if (base64) return decode_base64(text);
  return Bytes(file.begin() + static_cast<std::ptrdiff_t>(start), file.end());
}

// MacData holds the digest algorithm with the expected MAC, then the salt, then an optional count.
// The MAC key is derived from the password and the HMAC recomputed over auth_safe, which must be
// the joined content octets without their tag and length. A damaged file and a wrong password give
// the same mismatch, and both are reported as a wrong password.
std::expected<void, SignError> check_mac(const der::Tlv& mac_data, View auth_safe,
                                         std::string_view password) {
  TRY_ASSIGN(mac, mac_data.children());
  if (mac->empty()) return std::unexpected(fault("MacData"));
  auto info = (*mac)[0].children();
  if (!info || info->empty()) return std::unexpected(fault("MAC algorithm"));
  auto alg = (*info)[0].children();
  if (!alg || alg->empty()) return std::unexpected(fault("MAC algorithm"));
  TRY_ASSIGN(oid, (*alg)[0].oid());
  const auto digest = keys::digest_from_oid(*oid);
  if (!digest || !password_digest(*digest))
    return std::unexpected(SignError::unsupported("MAC digest " + folium_feature::data(*oid)));
  if (info->size() < 2) return std::unexpected(fault("MAC"));
  TRY_ASSIGN(expected_mac, (*info)[1].join("MAC"));
  if (mac->size() < 2) return std::unexpected(fault("MAC salt"));
  TRY_ASSIGN(salt, (*mac)[1].join("MAC salt"));
  // The count may be left out of the file, and the format then defines it as 1.
  std::uint32_t count = 1;
  if (mac->size() >= 3) {
    TRY_ASSIGN(n, iterations((*mac)[2]));
    count = *n;
  }
  const SecretBytes pass = bmp(password);
  // The purpose byte separates keys made from the same password and salt: 1 gives an encryption
  // key, 2 an IV and 3 a MAC key. The MAC key is as long as the digest, for example 32 bytes for
  // SHA-256.
  TRY_ASSIGN(key, pkcs12_kdf(*digest, pass, *salt, 3, count, keys::digest_length(*digest)));
  TRY_ASSIGN(computed, hmac(*digest, *key, auth_safe));
  if (*computed != *expected_mac) return std::unexpected(SignError::wrong_password());
  return {};
}

// Appends what one ContentInfo holds to out. On failure out may already contain some bags, so the
// caller should drop it, as open does by returning the error.
std::expected<void, SignError> content_info(const der::Tlv& info, std::string_view password,
                                            std::vector<Bag>& out, bool password_checked) {
  TRY_ASSIGN(parts, info.children());
  if (parts->empty()) return std::unexpected(fault("ContentInfo"));
  TRY_ASSIGN(type, (*parts)[0].oid());
  if (parts->size() < 2) return std::unexpected(fault("ContentInfo content"));
  TRY_ASSIGN(inner, der::Tlv::only((*parts)[1].contents, (*parts)[1].ber));
  // Plain data means that the list of bags is readable as it stands. A private key in it may still
  // be encrypted on its own, which bags deals with.
  if (*type == kData) {
    TRY_ASSIGN(safe, inner->join("SafeContents"));
    return bags(*safe, password, out, password_checked);
  }
  // Other content types are passed over without an error. If the key was in one of them, open
  // later reports that there is no private key.
  if (*type != kEncryptedData) return {};
  TRY_ASSIGN(encrypted, inner->children());
  // The first child, a version, is not read. The second lists the content type, the encryption
  // algorithm and the ciphertext, in that order.
  if (encrypted->size() < 2) return std::unexpected(fault("EncryptedContentInfo"));
  TRY_ASSIGN(eci, (*encrypted)[1].children());
  if (eci->size() < 2) return std::unexpected(fault("content encryption algorithm"));
  if (eci->size() < 3) return std::unexpected(fault("encryptedContent"));
  const der::Tlv& content = (*eci)[2];
  Bytes ciphertext;
  // The constructed form 0xa0 carries the ciphertext in segments, and 0x80 carries it directly.
  // Segments are joined before decryption because CBC chains across their borders and the padding
  // sits only at the very end.
  if (content.tag == 0xa0) {
    TRY_ASSIGN(segments, content.children());
    for (const auto& s : *segments) {
      TRY_ASSIGN(piece, s.join("encryptedContent"));
      ciphertext.insert(ciphertext.end(), piece->begin(), piece->end());
    }
  } else if (content.tag == 0x80) {
    ciphertext.assign(content.contents.begin(), content.contents.end());
  } else {
    return std::unexpected(fault("encryptedContent"));
  }
  TRY_ASSIGN(plain, pbe_decrypt((*eci)[1], password, ciphertext));
  // Decrypted safe contents that don't parse mean the wrong password when no MAC held.
  auto listed = bags(*plain, password, out, password_checked);
  // Needed because the padding check in decrypt can pass by chance: roughly one wrong key in 256
  // gives a last byte of 01. Only Malformed is turned into a wrong password, so an unsupported
  // algorithm found inside keeps its own message.
  if (!listed && !password_checked && listed.error().kind() == SignError::Kind::Malformed)
    return std::unexpected(SignError::wrong_password());
  return listed;
}

}  // namespace

// Turns the decoder's structured fault into one line of text. The symbol is printed as a number,
// so a stray '!' at offset 4 reads "Invalid symbol 33, offset 4."
std::expected<Bytes, SignError> decode_base64(std::string_view text) {
  using Fault = folium_platform::base64::Fault;
  auto bytes = folium_platform::base64::decode_spaced(text);
  if (bytes) return std::move(*bytes);
  const Fault& fault = bytes.error();
  std::string what;
  switch (fault.kind) {
    case Fault::Kind::Symbol:
    case Fault::Kind::LastSymbol:
      what = std::string(fault.kind == Fault::Kind::LastSymbol ? "Invalid last symbol "
                                                                : "Invalid symbol ") +
             std::to_string(fault.symbol) + ", offset " + std::to_string(fault.offset) + ".";
      break;
    case Fault::Kind::Length:
      what = "Invalid input length: " + std::to_string(fault.length);
      break;
    case Fault::Kind::Padding:
      what = "Invalid padding";
      break;
  }
  return std::unexpected(SignError::malformed("PKCS #12: base64: " + what));
}

// Converts UTF-8 to big-endian UTF-16 with a closing zero unit, the form that the PKCS #12
// derivation takes: "a" becomes 00 61 00 00. An empty password becomes 00 00, so the result has at
// least two bytes.
SecretBytes bmp(std::string_view password) {
  SecretBytes out;
  std::size_t i = 0;
  bool ok = true;
  const auto unit = [&](std::uint32_t u) {
    out.push_back(static_cast<std::uint8_t>(u >> 8));
    out.push_back(static_cast<std::uint8_t>(u));
  };
  while (i < password.size()) {
    const char32_t c = folium_cos::utf8::next_utf8(password, i, ok);
    // Characters above U+FFFF need a surrogate pair. U+1F600 leaves v = 0xF600, whose upper part
    // 0x3D gives D83D and whose low ten bits 0x200 give DE00.
    if (c >= 0x10000) {
      const std::uint32_t v = static_cast<std::uint32_t>(c) - 0x10000;
      unit(0xD800 + (v >> 10));
      unit(0xDC00 + (v & 0x3FF));
    } else {
      unit(static_cast<std::uint32_t>(c));
    }
  }
  unit(0);
  return out;
}

// The password must already be in the form bmp makes, closing zeros included. The same inputs with
// another purpose give unrelated bytes, which is how key, IV and MAC key come from one password.
std::expected<SecretBytes, SignError> pkcs12_kdf(DigestAlg digest, View password, View salt,
                                                 std::uint8_t purpose, std::uint32_t count,
                                                 std::size_t length) {
  auto lib = detail::libcrypto::need();
  if (!lib) return std::unexpected(lib.error());
  const auto& c = **lib;
  const EVP_MD* md = c.digest_by_name(openssl_digest(digest));
  // A copy, because libcrypto's signature takes the password through a non-const pointer. An empty
  // one is passed as null with length 0.
  SecretBytes pass(password.begin(), password.end());
  SecretBytes out(length);
  // libcrypto's derivation runs the first digest once for a count of 0 or 1 alike.
  if (md == nullptr ||
      c.pkcs12_key_gen(pass.empty() ? nullptr : pass.data(), static_cast<int>(pass.size()),
                       const_cast<unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                       purpose, static_cast<int>(std::max<std::uint32_t>(count, 1)),
                       static_cast<int>(length), out.data(), md) != 1)
    return std::unexpected(SignError::of(SignError::Kind::CryptoFailed, "PKCS #12 key derivation"));
  return out;
}

std::expected<Bytes, SignError> hmac(DigestAlg digest, View key, View data) {
  auto lib = detail::libcrypto::need();
  if (!lib) return std::unexpected(lib.error());
  const auto& c = **lib;
  const EVP_MD* md = c.digest_by_name(openssl_digest(digest));
  // Given room for the largest digest, then cut to the length that libcrypto reports in n.
  Bytes out(EVP_MAX_MD_SIZE);
  unsigned int n = 0;
  // An empty view may have a null pointer, so this byte lends a valid address for a key of length
  // 0. Its value is not read.
  static const std::uint8_t kEmpty = 0;
  if (md == nullptr || c.hmac(md, key.empty() ? &kEmpty : key.data(), static_cast<int>(key.size()),
                              data.data(), data.size(), out.data(), &n) == nullptr)
    return std::unexpected(fault("MAC key"));
  out.resize(n);
  return out;
}

// Takes the password as given, without the conversion and closing zeros of bmp. A count of 0 is
// run as 1, as in pkcs12_kdf.
std::expected<SecretBytes, SignError> pbkdf2(DigestAlg prf, View password, View salt,
                                             std::uint32_t count, std::size_t length) {
  auto lib = detail::libcrypto::need();
  if (!lib) return std::unexpected(lib.error());
  const auto& c = **lib;
  const EVP_MD* md = c.digest_by_name(openssl_digest(prf));
  SecretBytes out(length);
  static const std::uint8_t kEmpty = 0;
  if (md == nullptr ||
      c.pbkdf2(password.empty() ? reinterpret_cast<const char*>(&kEmpty)
                                : reinterpret_cast<const char*>(password.data()),
               static_cast<int>(password.size()), salt.empty() ? &kEmpty : salt.data(),
               static_cast<int>(salt.size()), static_cast<int>(std::max<std::uint32_t>(count, 1)),
               md, static_cast<int>(length), out.data()) != 1)
    return std::unexpected(SignError::of(SignError::Kind::CryptoFailed, "PBKDF2"));
  return out;
}

std::expected<SecretBytes, SignError> decrypt(Cipher cipher, unsigned rc2_bits, View key, View iv,
                                              View data) {
  const CipherRow& row = kCiphers[static_cast<std::size_t>(cipher)];
  // Sizes that can't fit the cipher are refused before libcrypto sees them, under the same error
  // as bad padding. With AES, 20 bytes of ciphertext fail because 20 % 16 is 4. RC2 may have a key
  // of any length except zero.
  if ((cipher != Cipher::Rc2Cbc && key.size() != row.key) || iv.size() != row.iv || data.empty() ||
      data.size() % row.block != 0 || key.empty())
    return std::unexpected(SignError::wrong_password());
  auto lib = detail::libcrypto::need();
  if (!lib) return std::unexpected(lib.error());
  TRY_ASSIGN(plain, run_cipher(**lib, cipher, rc2_bits, key, iv, data, false));
  // The last byte tells how many padding bytes there are, and each of them must hold that same
  // number. A final block ending in 04 04 04 04 loses four bytes. Testing p against the block and
  // the plaintext size first keeps the iterator below in range.
  const std::size_t p = plain->empty() ? 0 : plain->back();
  if (p < 1 || p > row.block || p > plain->size() ||
      !std::all_of(plain->end() - static_cast<std::ptrdiff_t>(p), plain->end(),
                   [p](std::uint8_t b) { return b == p; }))
    return std::unexpected(SignError::wrong_password());
  plain->resize(plain->size() - p);
  return plain;
}

// Handles two families. The PKCS #12 schemes derive both key and IV from the password, while PBES2
// names its derivation and cipher separately and stores the IV in the file. The caller gets
// plaintext without padding, or an error that separates malformed, unsupported and wrong password.
std::expected<SecretBytes, SignError> pbe_decrypt(const der::Tlv& algorithm,
                                                  std::string_view password, View ciphertext) {
  auto parts = algorithm.children();
  if (!parts || parts->empty()) return std::unexpected(fault("algorithm"));
  TRY_ASSIGN(oid, (*parts)[0].oid());
  if (parts->size() < 2) return std::unexpected(fault("algorithm parameters"));
  // Here key is the number of bytes to derive, which can be less than the cipher takes: two-key
  // triple DES derives 16 and decrypt wants 24. The field rc2_bits matters to RC2 alone.
  struct Pbe {
    std::string_view oid;
    Cipher cipher;
    std::size_t key;
    unsigned rc2_bits;
  };
  static constexpr Pbe kPbe[] = {
      {"1.2.840.113549.1.12.1.3", Cipher::TripleDesCbc, 24, 0},
      {"1.2.840.113549.1.12.1.4", Cipher::TripleDesCbc, 16, 0},
      {"1.2.840.113549.1.12.1.5", Cipher::Rc2Cbc, 16, 128},
      {"1.2.840.113549.1.12.1.6", Cipher::Rc2Cbc, 5, 40},
  };
  for (const Pbe& pbe : kPbe) {
    if (*oid != pbe.oid) continue;
    TRY_ASSIGN(params, (*parts)[1].children());
    if (params->empty()) return std::unexpected(fault("salt"));
    TRY_ASSIGN(salt, (*params)[0].join("salt"));
    if (params->size() < 2) return std::unexpected(fault("iterations"));
    TRY_ASSIGN(count, iterations((*params)[1]));
    const SecretBytes pass = bmp(password);
    // Key and IV use the same password, salt and count and differ by purpose. The IV is 8 bytes
    // because triple DES and RC2 both have 8-byte blocks.
    TRY_ASSIGN(key, pkcs12_kdf(DigestAlg::Sha1, pass, *salt, 1, *count, pbe.key));
    TRY_ASSIGN(iv, pkcs12_kdf(DigestAlg::Sha1, pass, *salt, 2, *count, 8));
    if (pbe.key == 16 && pbe.cipher == Cipher::TripleDesCbc)  // two-key: K1 K2 K1
      key->insert(key->end(), key->begin(), key->begin() + 8);
    return decrypt(pbe.cipher, pbe.rc2_bits, *key, *iv, ciphertext);
  }
  if (*oid != kPbes2)
    return std::unexpected(
        SignError::unsupported("PKCS #12 encryption " + folium_feature::data(*oid)));
  auto params = (*parts)[1].children();
  if (!params || params->size() != 2) return std::unexpected(fault("PBES2 parameters"));
  auto kdf = (*params)[0].children();
  // One answer for every way the derivation can fail to be PBKDF2, an unreadable one included.
  const auto not_pbkdf2 = SignError::unsupported("PBES2 key derivation other than PBKDF2");
  if (!kdf || kdf->empty()) return std::unexpected(not_pbkdf2);
  auto kdf_oid = (*kdf)[0].oid();
  if (!kdf_oid || *kdf_oid != kPbkdf2) return std::unexpected(not_pbkdf2);
  if (kdf->size() < 2) return std::unexpected(fault("PBKDF2 parameters"));
  TRY_ASSIGN(kdf_params, (*kdf)[1].children());
  if (kdf_params->empty()) return std::unexpected(fault("salt"));
  TRY_ASSIGN(salt, (*kdf_params)[0].join("salt"));
  if (kdf_params->size() < 2) return std::unexpected(fault("iterations"));
  TRY_ASSIGN(count, iterations((*kdf_params)[1]));
  // SHA-1 is what the standard assumes when the file names no pseudo-random function.
  DigestAlg prf = DigestAlg::Sha1;
  // After salt and count may come a key length and then the function, either of them absent.
  // Anything that isn't a SEQUENCE is skipped, so a stated key length has no effect; the cipher's
  // row decides it. The first SEQUENCE ends the search, and one that can't be read leaves SHA-1 in
  // place.
  for (std::size_t i = 2; i < kdf_params->size(); ++i) {
    if ((*kdf_params)[i].tag != 0x30) continue;
    auto prf_parts = (*kdf_params)[i].children();
    if (!prf_parts || prf_parts->empty()) break;
    auto prf_oid = (*prf_parts)[0].oid();
    if (!prf_oid) break;
    if (*prf_oid == "1.2.840.113549.2.7") {
      prf = DigestAlg::Sha1;
    } else if (*prf_oid == kHmacSha256) {
      prf = DigestAlg::Sha256;
    } else if (*prf_oid == "1.2.840.113549.2.10") {
      prf = DigestAlg::Sha384;
    } else if (*prf_oid == "1.2.840.113549.2.11") {
      prf = DigestAlg::Sha512;
    } else {
      // Refused outright, because deriving with another function would give a wrong key and look
      // like a wrong password.
      return std::unexpected(
          SignError::unsupported("PBKDF2 PRF " + folium_feature::data(*prf_oid)));
    }
    break;
  }
  auto scheme = (*params)[1].children();
  if (!scheme || scheme->empty()) return std::unexpected(SignError::unsupported("PBES2 cipher ?"));
  TRY_ASSIGN(cipher_oid, (*scheme)[0].oid());
  struct Pbes2Cipher {
    std::string_view oid;
    Cipher cipher;
  };
  static constexpr Pbes2Cipher kPbes2Ciphers[] = {
      {"1.2.840.113549.3.7", Cipher::TripleDesCbc},
      {"2.16.840.1.101.3.4.1.2", Cipher::Aes128Cbc},
      {"2.16.840.1.101.3.4.1.22", Cipher::Aes192Cbc},
      {kAes256Cbc, Cipher::Aes256Cbc},
  };
  const auto found = std::ranges::find(kPbes2Ciphers, *cipher_oid, &Pbes2Cipher::oid);
  if (found == std::end(kPbes2Ciphers))
    return std::unexpected(
        SignError::unsupported("PBES2 cipher " + folium_feature::data(*cipher_oid)));
  if (scheme->size() < 2) return std::unexpected(fault("IV"));
  // The length isn't checked here. decrypt compares it with the cipher's row and reports a
  // mismatch as a wrong password.
  TRY_ASSIGN(iv, (*scheme)[1].join("IV"));
  // PBES2 takes the password's own bytes, with no UTF-16 and no closing zeros. Using bmp here
  // would derive a different key.
  const View utf8(reinterpret_cast<const std::uint8_t*>(password.data()), password.size());
  TRY_ASSIGN(
      key, pbkdf2(prf, utf8, *salt, *count, kCiphers[static_cast<std::size_t>(found->cipher)].key));
  return decrypt(found->cipher, 0, *key, *iv, ciphertext);
}

// Reads a list of bags and appends the keys and X.509 certificates to out, decrypting shrouded
// keys on the way. Bags of other types, and many that are oddly built, are skipped so that one
// strange entry doesn't cost the whole file, but a key that can't be decrypted is an error. Bags
// appended before an error stay in out.
std::expected<void, SignError> bags(View safe_contents, std::string_view password,
                                    std::vector<Bag>& out, bool password_checked) {
  TRY_ASSIGN(safe, der::Tlv::only(safe_contents, true));
  TRY_ASSIGN(list, safe->children());
  for (const der::Tlv& bag : *list) {
    TRY_ASSIGN(parts, bag.children());
    if (parts->size() < 2 || (*parts)[1].tag != 0xa0) continue;
    auto type = (*parts)[0].oid();
    if (!type) continue;
    auto value = der::Tlv::only((*parts)[1].contents, (*parts)[1].ber);
    if (!value) continue;
    Bag found;
    // Attributes are optional. They are gathered before the bag's type is looked at, since keys
    // and certificates carry the same two; if one is repeated, the later value replaces the
    // earlier.
    if (parts->size() >= 3) {
      TRY_ASSIGN(attributes, (*parts)[2].children());
      for (const der::Tlv& attribute : *attributes) {
        TRY_ASSIGN(pieces, attribute.children());
        if (pieces->size() < 2) continue;
        auto id = (*pieces)[0].oid();
        if (!id) continue;
        auto values = (*pieces)[1].children();
        if (!values || values->empty()) continue;
        const der::Tlv& first = values->front();
        if (*id == kLocalKeyId) {
          auto joined = first.join("local key id");
          // An id that can't be read counts as absent, and open then falls back to comparing
          // public keys.
          found.local_key_id = joined ? std::optional<Bytes>(std::move(*joined)) : std::nullopt;
        } else if (*id == kFriendlyName) {
          found.friendly_name = first.text();
        }
      }
    }
    if (*type == kKeyBag) {
      found.kind = Bag::Kind::Key;
      // Keeps the element with its tag and length, because from_pkcs8 is later given the complete
      // structure, just as it is for a decrypted key.
      found.data = SecretBytes(value->raw.begin(), value->raw.end());
    } else if (*type == kShroudedKeyBag) {
      TRY_ASSIGN(epki, value->children());
      if (epki->size() != 2) return std::unexpected(fault("EncryptedPrivateKeyInfo"));
      TRY_ASSIGN(encrypted, (*epki)[1].join("encrypted private key"));
      TRY_ASSIGN(plain, pbe_decrypt((*epki)[0], password, *encrypted));
      // Without a MAC this is the second test of the password after the padding: the plaintext has
      // to be exactly one DER element. With a MAC that held, the password is known to be right, so
      // from_pkcs8 is left to report bad content.
      if (!password_checked && !der::Tlv::only(*plain, false))
        return std::unexpected(SignError::wrong_password());
      // A decrypted key is stored under the same kind as a plain one, so open needn't know which
      // it was.
      found.kind = Bag::Kind::Key;
      found.data = std::move(*plain);
    } else if (*type == kCertBag) {
      TRY_ASSIGN(cert_parts, value->children());
      if (cert_parts->size() < 2) continue;
      auto cert_type = (*cert_parts)[0].oid();
      if (!cert_type || *cert_type != kX509Certificate) continue;
      auto wrapped = der::Tlv::only((*cert_parts)[1].contents, (*cert_parts)[1].ber);
      if (!wrapped) continue;
      auto der_bytes = wrapped->join("certificate");
      if (!der_bytes) continue;
      found.kind = Bag::Kind::Cert;
      found.data = SecretBytes(std::move(*der_bytes));
    } else {
      continue;
    }
    out.push_back(std::move(found));
  }
  return {};
}

std::expected<DigitalId, SignError> open(View file, std::string_view password) {
  TRY_ASSIGN(bytes, unarmoured(file));
  auto top = der::Tlv::read(*bytes, true);
  if (!top) {
    // Only a malformed element gets the "not a PKCS #12 file" wording; other kinds of error pass
    // through unchanged.
    if (top.error().kind() != SignError::Kind::Malformed) return std::unexpected(top.error());
    return std::unexpected(fault("not a PKCS #12 file: " + top.error().text));
  }
  // unarmoured leaves trailing bytes on binary input, so a final line break is tolerated here
  // while anything else after the element is refused.
  if (!std::ranges::all_of(top->second, ascii_space))
    return std::unexpected(fault("not a PKCS #12 file: trailing bytes after DER element"));
  TRY_ASSIGN(pfx, top->first.children());
  // The outer sequence is a version, the protected content and an optional MAC. The version is not
  // read.
  if (pfx->size() < 2) return std::unexpected(fault("authSafe"));
  TRY_ASSIGN(auth, (*pfx)[1].children());
  // Used for both exits below. A file protected by a signature instead of a password has another
  // content type here than plain data.
  const auto public_key = SignError::unsupported("public-key protected PKCS #12 files");
  if (auth->empty()) return std::unexpected(public_key);
  auto type = (*auth)[0].oid();
  if (!type || *type != kData) return std::unexpected(public_key);
  if (auth->size() < 2) return std::unexpected(fault("authSafe content"));
  TRY_ASSIGN(octets, der::Tlv::only((*auth)[1].contents, (*auth)[1].ber));
  TRY_ASSIGN(auth_safe, octets->join("authSafe"));
  // The MAC is checked before anything is decrypted, so that later steps can rely on the password
  // and blame the file for content that doesn't parse.
  const bool password_checked = pfx->size() >= 3;
  if (password_checked) {
    TRY_ASSIGN(checked, check_mac((*pfx)[2], *auth_safe, password));
  }
  TRY_ASSIGN(safe, der::Tlv::only(*auth_safe, true));
  TRY_ASSIGN(infos, safe->children());
  std::vector<Bag> found;
  // Every part is read before anything is chosen, since the key and its certificate may be in
  // different ones, in either order.
  for (const der::Tlv& info : *infos) {
    TRY_ASSIGN(done, content_info(info, password, found, password_checked));
  }
  // The first key in file order is used and further ones are ignored. This iterator and the
  // pointers in Candidate refer into found, so nothing may be added to found from here on.
  const auto key_bag = std::ranges::find(found, Bag::Kind::Key, &Bag::kind);
  if (key_bag == found.end()) return std::unexpected(fault("no private key"));
  TRY_ASSIGN(key, keys::PrivateKey::from_pkcs8(key_bag->data));
  struct Candidate {
    x509::Certificate certificate;
    const Bag* bag;
  };
  std::vector<Candidate> candidates;
  for (const Bag& b : found) {
    if (b.kind != Bag::Kind::Cert) continue;
    // A certificate that doesn't parse is left out. It matters only if it was the key's own, and
    // the search below then fails.
    if (auto parsed = x509::Certificate::parse(b.data))
      candidates.push_back({std::move(*parsed), &b});
  }
  std::optional<std::size_t> chosen;
  // An id shared by key and certificate is tried first. If the first certificate with that id has
  // a different public key, the file is refused instead of searching on, because its own pairing
  // is contradictory.
  if (key_bag->local_key_id) {
    for (std::size_t i = 0; i < candidates.size() && !chosen; ++i)
      if (candidates[i].bag->local_key_id == key_bag->local_key_id) chosen = i;
    if (chosen && !(candidates[*chosen].certificate.public_key == key->public_key))
      return std::unexpected(fault("the certificate does not match the private key"));
  }
  // Reached with nothing chosen when the key has no id or no certificate shares it. The first
  // certificate with the same public key is then taken.
  for (std::size_t i = 0; i < candidates.size() && !chosen; ++i)
    if (candidates[i].certificate.public_key == key->public_key) chosen = i;
  if (!chosen) return std::unexpected(fault("no certificate for the private key"));
  DigitalId id;
  // The key's own name wins, and the certificate's is used if the key has none.
  id.name =
      key_bag->friendly_name ? key_bag->friendly_name : candidates[*chosen].bag->friendly_name;
  id.key = std::move(*key);
  // The other parsed certificates become the chain in file order, with no check that one issued
  // the next. The chosen one is skipped because it is moved into its own field just after.
  for (std::size_t i = 0; i < candidates.size(); ++i)
    if (i != *chosen) id.chain.push_back(std::move(candidates[i].certificate));
  id.certificate = std::move(candidates[*chosen].certificate);
  return id;
}

// ---- Writing ----

std::expected<Bytes, SignError> random() {
  auto lib = detail::libcrypto::need();
  if (!lib) return std::unexpected(lib.error());
  const auto& c = **lib;
  // Sixteen bytes serve both uses in this code: a salt, and the IV of AES, which has to be exactly
  // one 16-byte block.
  Bytes out(16);
  if (c.rand_bytes(out.data(), 16) != 1) {
    char text[256] = {};
    c.err_string(c.err_get(), text, sizeof text);
    return std::unexpected(SignError::of(SignError::Kind::NoRandomness, std::string(text)));
  }
  return out;
}

namespace {

// An EncryptedPrivateKeyInfo-shaped pair of PBES2 parameters and ciphertext.
std::expected<Bytes, SignError> encrypt_piece(std::string_view password, View plain) {
  // Salt and IV are drawn anew on each call, so the certificates and the key are encrypted under
  // different keys although the password is the same.
  TRY_ASSIGN(salt, random());
  TRY_ASSIGN(iv, random());
  const View utf8(reinterpret_cast<const std::uint8_t*>(password.data()), password.size());
  // The 2048 rounds must equal the count written below as 08 00 (0x0800), or the result couldn't
  // be decrypted. 32 bytes is the AES-256 key length.
  TRY_ASSIGN(key, pbkdf2(DigestAlg::Sha256, utf8, *salt, 2048, 32));
  auto lib = detail::libcrypto::need();
  if (!lib) return std::unexpected(lib.error());
  SecretBytes padded(plain.begin(), plain.end());
  // Padding is always added, 1 to 16 bytes: 20 bytes of input get 12 more, and 32 bytes get a full
  // block of 16. Without that full block decrypt would take the last data byte for a padding
  // length.
  const std::size_t pad = 16 - plain.size() % 16;
  padded.insert(padded.end(), pad, static_cast<std::uint8_t>(pad));
  TRY_ASSIGN(ciphertext, run_cipher(**lib, Cipher::Aes256Cbc, 0, *key, *iv, padded, true));
  const std::uint8_t count[] = {0x08, 0x00};
  // The function has to be named because a reader assumes SHA-1 when it is absent. The optional
  // key length is left out, since the cipher fixes it.
  return der::seq(
      {der::seq({der::oid(kPbes2),
                 der::seq({der::seq({der::oid(kPbkdf2),
                                     der::seq({der::tlv(0x04, *salt), der::uint(count),
                                               der::algorithm(kHmacSha256, der::null())})}),
                           der::seq({der::oid(kAes256Cbc), der::tlv(0x04, *iv)})})}),
       der::tlv(0x04, *ciphertext)});
}

// The subtraction can't go below zero, because bmp returns at least the two closing bytes, even
// for empty text.
Bytes bmp_string(std::string_view text) {
  const SecretBytes units = bmp(text);
  // Without the two zero bytes that end a password's form.
  return der::tlv(0x1e, keys::View(units).first(units.size() - 2));
}

}  // namespace

std::expected<Bytes, SignError> write(const DigitalId& id, std::string_view password) {
  // An external key has no private bytes here that could be written, so this is refused before any
  // work is done.
  if (std::holds_alternative<keys::PrivateKey::External>(id.key.inner))
    return std::unexpected(SignError::of(SignError::Kind::KeyInStore));
  // The SHA-1 of the certificate serves as an identifier. The same value goes on the certificate
  // and the key, which is how open pairs them.
  TRY_ASSIGN(key_id, keys::digest(DigestAlg::Sha1, {View(id.certificate.der)}));
  std::vector<Bytes> attributes = {
      der::seq({der::oid(kLocalKeyId), der::set_of({der::tlv(0x04, *key_id)})})};
  if (id.name)
    attributes.push_back(der::seq({der::oid(kFriendlyName), der::set_of({bmp_string(*id.name)})}));
  const Bytes attribute_set = der::set_of(attributes);
  // Chain certificates are written without attributes. With the shared id on them, open could
  // match one of them to the key.
  const auto cert_bag = [&](const x509::Certificate& cert, bool with_attributes) {
    std::vector<Bytes> parts = {
        der::oid(kCertBag), der::tlv(0xa0, der::seq({der::oid(kX509Certificate),
                                                     der::tlv(0xa0, der::tlv(0x04, cert.der))}))};
    if (with_attributes) parts.push_back(attribute_set);
    return der::seq(parts);
  };
  std::vector<Bytes> cert_bags = {cert_bag(id.certificate, true)};
  for (const auto& c : id.chain) cert_bags.push_back(cert_bag(c, false));
  TRY_ASSIGN(certs_pair, encrypt_piece(password, der::seq(cert_bags)));
  // encrypt_piece returns algorithm and ciphertext as one sequence, but encrypted content needs
  // them as separate fields, so the pair is parsed again and split.
  TRY_ASSIGN(pair, der::Tlv::only(*certs_pair, false));
  TRY_ASSIGN(pair_parts, pair->children());
  // The algorithm is copied with its tag and length, while the ciphertext loses its 0x04 header
  // and gets the tag 0x80, the unsegmented form that content_info accepts.
  const Bytes first_info = der::seq(
      {der::oid(kEncryptedData),
       der::tlv(0xa0,
                der::seq({der::uint(std::vector<std::uint8_t>{}),
                          der::seq({der::oid(kData),
                                    Bytes((*pair_parts)[0].raw.begin(), (*pair_parts)[0].raw.end()),
                                    der::tlv(0x80, (*pair_parts)[1].contents)})}))});
  TRY_ASSIGN(key_pair, encrypt_piece(password, id.key.pkcs8));
  // A shrouded key bag holds exactly the pair that encrypt_piece makes, so it goes in whole. It
  // carries the same attributes as the certificate.
  const Bytes key_bag =
      der::seq({der::oid(kShroudedKeyBag), der::tlv(0xa0, *key_pair), attribute_set});
  // This part is plain data because the key inside is already encrypted; the id and the name
  // beside it stay readable.
  const Bytes second_info =
      der::seq({der::oid(kData), der::tlv(0xa0, der::tlv(0x04, der::seq({key_bag})))});
  const Bytes auth_safe = der::seq({first_info, second_info});
  TRY_ASSIGN(mac_salt, random());
  const SecretBytes pass = bmp(password);
  // These must mirror check_mac: purpose 3, a key of the SHA-256 length of 32 bytes, and the 2048
  // rounds written below as 08 00. The salt is separate from those used for encryption.
  TRY_ASSIGN(mac_key, pkcs12_kdf(DigestAlg::Sha256, pass, *mac_salt, 3, 2048, 32));
  TRY_ASSIGN(mac, hmac(DigestAlg::Sha256, *mac_key, auth_safe));
  const std::uint8_t count[] = {0x08, 0x00};
  const std::uint8_t version[] = {0x03};
  const Bytes mac_data = der::seq(
      {der::seq({der::algorithm(keys::digest_oid(DigestAlg::Sha256)), der::tlv(0x04, *mac)}),
       der::tlv(0x04, *mac_salt), der::uint(count)});
  // auth_safe goes in byte for byte as it was hashed. Building or encoding it again after the MAC
  // was computed could make the check fail on reading.
  return der::seq({der::uint(version),
                   der::seq({der::oid(kData), der::tlv(0xa0, der::tlv(0x04, auth_safe))}),
                   mac_data});
}

}  // namespace folium_sign::pkcs12
