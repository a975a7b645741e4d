#include "nss_store.hpp"

#include <string.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>

#include <cert.h>
#include <keyhi.h>
#include <nss.h>
#include <pk11pub.h>

#include "folium/platform/loaded_library.hpp"

namespace folium_sign::detail::store {
namespace {

struct Nss {
  decltype(&::NSS_InitContext) init_context;
  decltype(&::NSS_ShutdownContext) shutdown_context;
  decltype(&::PK11_ListCerts) list_certs;
  decltype(&::PK11_FindKeyByAnyCert) find_key;
  decltype(&::PK11_NeedLogin) need_login;
  decltype(&::PK11_IsLoggedIn) is_logged_in;
  decltype(&::PK11_IsPresent) is_present;
  decltype(&::PK11_GetPrivateModulusLen) modulus_len;
  decltype(&::PK11_SignatureLen) signature_len;
  decltype(&::PK11_Sign) sign;
  decltype(&::SECKEY_GetPrivateKeyType) key_type;
  decltype(&::SECKEY_DestroyPrivateKey) destroy_key;
  decltype(&::CERT_DestroyCertList) destroy_list;
  decltype(&::CERT_DestroyCertificate) destroy_cert;
  decltype(&::CERT_GetDefaultCertDB) default_db;
  decltype(&::CERT_FindCertByDERCert) find_by_der;
  decltype(&::CERT_GetCertChainFromCert) chain_from_cert;
  decltype(&::PK11_SetPasswordFunc) set_password_func;
  decltype(&::PK11_Authenticate) authenticate;
  decltype(&::PK11_GetTokenName) token_name;
  decltype(&::PORT_Strdup) strdup;
};

std::optional<Nss> load() {
  return folium_platform::loaded_library::table<Nss>("libnss3.so", [](Nss& lib, const auto& take) {
    take("NSS_InitContext", lib.init_context);
    take("NSS_ShutdownContext", lib.shutdown_context);
    take("PK11_ListCerts", lib.list_certs);
    take("PK11_FindKeyByAnyCert", lib.find_key);
    take("PK11_NeedLogin", lib.need_login);
    take("PK11_IsLoggedIn", lib.is_logged_in);
    take("PK11_IsPresent", lib.is_present);
    take("PK11_GetPrivateModulusLen", lib.modulus_len);
    take("PK11_SignatureLen", lib.signature_len);
    take("PK11_Sign", lib.sign);
    take("SECKEY_GetPrivateKeyType", lib.key_type);
    take("SECKEY_DestroyPrivateKey", lib.destroy_key);
    take("CERT_DestroyCertList", lib.destroy_list);
    take("CERT_DestroyCertificate", lib.destroy_cert);
    take("CERT_GetDefaultCertDB", lib.default_db);
    take("CERT_FindCertByDERCert", lib.find_by_der);
    take("CERT_GetCertChainFromCert", lib.chain_from_cert);
    take("PK11_SetPasswordFunc", lib.set_password_func);
    take("PK11_Authenticate", lib.authenticate);
    take("PK11_GetTokenName", lib.token_name);
    take("PORT_Strdup", lib.strdup);
  });
}

const Nss* nss() { return folium_platform::loaded_library::once<load>(); }

// One operation's read-only view of the database, closed when it ends. Operations take turns:
// NSS keeps one set of databases per process.
class Session {
 public:
  Session() : lock_(mutex()) {
    lib_ = nss();
    if (lib_ == nullptr) return;
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == 0) return;
    const std::string dir = std::string("sql:") + home + "/.pki/nssdb";
    context_ = lib_->init_context(dir.c_str(), "", "", "secmod.db", nullptr,
                                  NSS_INIT_READONLY | NSS_INIT_NOROOTINIT | NSS_INIT_OPTIMIZESPACE);
  }
  ~Session() {
    if (context_ != nullptr) lib_->shutdown_context(context_);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool open() const { return context_ != nullptr; }
  const Nss& lib() const { return *lib_; }

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  std::lock_guard<std::mutex> lock_;
  const Nss* lib_ = nullptr;
  NSSInitContext* context_ = nullptr;
};

Bytes der_of(const CERTCertificate* cert) {
  return Bytes(cert->derCert.data, cert->derCert.data + cert->derCert.len);
}

// Why a certificate's key could not be found without asking the user anything.
std::uint32_t missing_key_code(const Nss& n, CERTCertificate* cert) {
  PK11SlotInfo* slot = cert->slot;
  if (slot == nullptr) return kNoKey;
  if (!n.is_present(slot)) return kTokenAbsent;
  if (n.need_login(slot) && !n.is_logged_in(slot, nullptr)) return kNeedsPrompt;
  return kNoKey;
}

// One login: the question is asked once, and a password the token refuses is told rather
// than asked for again. The typed password lives only until NSS has its own copy, which it
// wipes after use.
struct Login {
  const Nss* n = nullptr;
  const AskPassword* ask = nullptr;
  bool asked = false;
  bool cancelled = false;
};

char* give_password(PK11SlotInfo* slot, PRBool retry, void* arg) {
  auto* login = static_cast<Login*>(arg);
  if (login == nullptr || retry || login->asked) return nullptr;
  login->asked = true;
  const char* name = login->n->token_name(slot);
  std::optional<std::string> typed = (*login->ask)(name != nullptr ? name : "");
  if (!typed) {
    login->cancelled = true;
    return nullptr;
  }
  char* copy = login->n->strdup(typed->c_str());
  explicit_bzero(typed->data(), typed->size());
  return copy;
}

// 0 once the token is open, else why it is not.
std::uint32_t log_in(const Nss& n, PK11SlotInfo* slot, const AskPassword& ask) {
  Login login{&n, &ask};
  n.set_password_func(give_password);
  const SECStatus status = n.authenticate(slot, PR_TRUE, &login);
  n.set_password_func(nullptr);
  if (status == SECSuccess && n.is_logged_in(slot, nullptr)) return 0;
  return login.cancelled || !login.asked ? kCancelled : kWrongPassword;
}

CERTCertificate* find_cert(const Nss& n, View der) {
  SECItem item{siBuffer, const_cast<unsigned char*>(der.data()), static_cast<unsigned>(der.size())};
  return n.find_by_der(n.default_db(), &item);
}

}  // namespace

std::expected<std::vector<Item>, std::uint32_t> items() {
  Session s;
  if (!s.open()) return std::unexpected(kNoProvider);
  const Nss& n = s.lib();
  // Every certificate, not only those with keys: the ones without are listed as unusable.
  CERTCertList* list = n.list_certs(PK11CertListAll, nullptr);
  std::vector<Item> out;
  if (list == nullptr) return out;
  for (CERTCertListNode* node = CERT_LIST_HEAD(list); !CERT_LIST_END(node, list);
       node = CERT_LIST_NEXT(node)) {
    CERTCertificate* cert = node->cert;
    Item item{der_of(cert), std::unexpected(kNoKey)};
    SECKEYPrivateKey* key = n.find_key(cert, nullptr);
    if (key == nullptr) {
      item.key = std::unexpected(missing_key_code(n, cert));
    } else {
      KeyInfo info;
      switch (n.key_type(key)) {
        case rsaKey: {
          info.group = "RSA";
          const int bytes = n.modulus_len(key);
          if (bytes > 0) info.bits = static_cast<std::uint32_t>(bytes) * 8;
          break;
        }
        case ecKey: {
          info.group = "ECDSA";
          const int len = n.signature_len(key);  // r and s, each of the field's size
          if (len > 0) info.bits = static_cast<std::uint32_t>(len / 2) * 8;
          break;
        }
        case dsaKey:
          info.group = "DSA";
          break;
        case dhKey:
          info.group = "DH";
          break;
        default:
          info.group = "other";
          break;
      }
      item.key = info;
      n.destroy_key(key);
    }
    out.push_back(std::move(item));
  }
  n.destroy_list(list);
  return out;
}

std::vector<Bytes> chain(View der) {
  Session s;
  std::vector<Bytes> out;
  if (!s.open()) return out;
  const Nss& n = s.lib();
  CERTCertificate* cert = find_cert(n, der);
  if (cert == nullptr) return out;
  const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  CERTCertList* list = n.chain_from_cert(cert, now, certUsageEmailSigner);
  if (list != nullptr) {
    bool first = true;
    for (CERTCertListNode* node = CERT_LIST_HEAD(list); !CERT_LIST_END(node, list);
         node = CERT_LIST_NEXT(node)) {
      if (!first && node->cert->isRoot) break;
      out.push_back(der_of(node->cert));
      first = false;
    }
    n.destroy_list(list);
  }
  n.destroy_cert(cert);
  return out;
}

std::expected<Bytes, SignFailure> sign(View der, View data, const AskPassword& ask) {
  Session s;
  if (!s.open()) return std::unexpected(SignFailure{true, kNoProvider});
  const Nss& n = s.lib();
  CERTCertificate* cert = find_cert(n, der);
  if (cert == nullptr) return std::unexpected(SignFailure{true, kNoKey});
  if (PK11SlotInfo* slot = cert->slot; ask && slot != nullptr && n.is_present(slot) &&
                                        n.need_login(slot) && !n.is_logged_in(slot, nullptr)) {
    if (const std::uint32_t refused = log_in(n, slot, ask); refused != 0) {
      n.destroy_cert(cert);
      return std::unexpected(SignFailure{true, refused});
    }
  }
  SECKEYPrivateKey* key = n.find_key(cert, nullptr);
  if (key == nullptr) {
    const std::uint32_t code = missing_key_code(n, cert);
    n.destroy_cert(cert);
    return std::unexpected(SignFailure{true, code});
  }
  const int len = n.signature_len(key);
  std::expected<Bytes, SignFailure> result = std::unexpected(SignFailure{false, kNotSupported});
  if (len > 0) {
    Bytes out(static_cast<std::size_t>(len));
    SECItem signature{siBuffer, out.data(), static_cast<unsigned>(out.size())};
    SECItem input{siBuffer, const_cast<unsigned char*>(data.data()),
                  static_cast<unsigned>(data.size())};
    if (n.sign(key, &signature, &input) == SECSuccess) {
      out.resize(signature.len);
      result = std::move(out);
    }
  }
  n.destroy_key(key);
  n.destroy_cert(cert);
  return result;
}

}  // namespace folium_sign::detail::store
