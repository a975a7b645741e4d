// Installing the standard security handler: reading /Encrypt into an EncryptDict,
// authenticating the password and replacing the caches so nothing read before is
// served undecrypted.

#include <folium/crypt/security_handler.hpp>

#include <cmath>
#include <limits>
#include <span>
#include <unordered_set>
#include <vector>

#include "document_open.hpp"
#include "folium/cos/document.hpp"
#include "folium/cos/parser.hpp"
#include "folium/cos/security.hpp"

namespace folium_cos::document {

namespace {

// Integer entries of the encryption dictionary: an Integer, or a whole Real.
std::optional<std::int64_t> int_value(const Object& o) {
  if (o.kind() == Object::Kind::Integer || o.kind() == Object::Kind::Real) return o.as_int();
  return std::nullopt;
}

}  // namespace

std::optional<ReadEncrypt> read_encrypt_dict(const Document& doc, const Object& encrypt) {
  std::optional<Dict> enc;
  std::optional<std::uint32_t> enc_num;
  if (auto* d = encrypt.as_dict()) {
    enc = *d;
  } else if (auto r = encrypt.as_ref()) {
    enc = doc.dict(encrypt);
    if (enc) enc_num = r->num;
  }
  if (!enc) return std::nullopt;

  auto resolved = [&](std::string_view key) -> SharedObject {
    const Object* v = enc->get(key);
    if (!v) return nullptr;
    return doc.resolve(*v);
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
    if (const Dict* cfd = cf->dict_view()) {
      for (const auto& [name, value] : *cfd) {
        auto filter = doc.dict(value);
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
  ed.owner_value = security::bytes_of(doc, *enc, "O");
  ed.user_value = security::bytes_of(doc, *enc, "U");
  ed.owner_key = security::bytes_of(doc, *enc, "OE");
  ed.user_key = security::bytes_of(doc, *enc, "UE");
  ed.perms = security::bytes_of(doc, *enc, "Perms");
  ed.permissions = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(static_cast<std::uint64_t>(resolved_int("P").value_or(-1))));
  if (const Object* em = enc->get("EncryptMetadata"); em && em->as_bool())
    ed.encrypt_metadata = *em->as_bool();
  ed.stream_filter = direct_name(*enc, "StmF").value_or("Identity");
  ed.string_filter = direct_name(*enc, "StrF").value_or("Identity");
  ed.file_filter = direct_name(*enc, "EFF").value_or("");
  return ReadEncrypt{std::move(*enc), enc_num, std::move(ed)};
}

std::expected<void, CosError> Document::authenticate(const Object& encrypt,
                                                     const std::optional<std::string>& password) {
  identity_ = std::make_shared<const int>(0);

  auto read = read_encrypt_dict(*this, encrypt);
  if (!read) {
    note_repair(
        "the trailer names an /Encrypt dictionary that does not exist; reading the file as "
        "unencrypted");
    trailer.remove("Encrypt");
    return {};
  }
  const Dict& enc = read->dict;
  const std::optional<std::uint32_t> enc_num = read->num;
  folium_crypt::EncryptDict ed = std::move(read->values);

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
  // Readers take the length from different places (the dictionary's /Length, which
  // version 1 fixes at 40 bits, or the crypt filters'), so every place states it.
  const std::int64_t derived = shared->encrypt_dict().length;
  const bool longer_than_v1 = ed.version < 2 && derived != 40;
  if (enc_num && (derived != ed.length || longer_than_v1) && shared->has_key() &&
      ed.revision <= 4 && get(*enc_num)->as_dict()) {
    Dict fixed = enc;
    fixed.set("Length", derived);
    if (longer_than_v1) fixed.set("V", std::int64_t{2});
    if (const Object* cf = fixed.get("CF"); ed.version >= 4 && cf && cf->as_dict()) {
      Dict filters = *cf->as_dict();
      for (const std::string& name : {std::string("StdCF"), ed.stream_filter, ed.string_filter}) {
        if (const Object* f = filters.get(name); f && f->as_dict()) {
          Dict filter = *f->as_dict();
          filter.set("Length", derived / 8);
          filters.set(name, std::move(filter));
        }
      }
      fixed.set("CF", std::move(filters));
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

namespace folium_cos::document {

namespace {

// The operators of the content-stream syntax; a plain content stream uses no others.
bool is_content_operator(std::string_view op) {
  static constexpr std::string_view OPERATORS[] = {
      "b",  "B",  "b*", "B*", "BDC", "BMC", "BT", "BX", "c",  "cm", "CS", "cs", "d",
      "d0", "d1", "Do", "DP", "EMC", "ET",  "EX", "f",  "F",  "f*", "G",  "g",  "gs",
      "h",  "i",  "j",  "J",  "K",   "k",   "l",  "m",  "M",  "MP", "n",  "q",  "Q",
      "re", "RG", "rg", "ri", "s",   "S",   "SC", "sc", "SCN", "scn", "sh", "T*", "Tc",
      "Td", "TD", "Tf", "Tj", "TJ",  "TL",  "Tm", "Tr", "Ts", "Tw", "Tz", "v",  "w",
      "W",  "W*", "y",  "'",  "\""};
  for (std::string_view known : OPERATORS)
    if (op == known) return true;
  return false;
}

bool is_white(std::uint8_t b) {
  return b == 0 || b == '\t' || b == '\n' || b == '\f' || b == '\r' || b == ' ';
}

// Whether `data` reads from start to end as content-stream syntax: operands and known
// operators, inline images included. Ciphertext fails within its first few bytes.
bool reads_as_content(std::span<const std::uint8_t> data) {
  parser::Lexer lx(data);
  while (true) {
    lx.skip_ws();
    if (lx.at_end()) return true;
    const std::uint8_t b = data[lx.pos];
    const bool operand = b == '(' || b == '<' || b == '[' || b == '/' || b == '+' || b == '-' ||
                         b == '.' || (b >= '0' && b <= '9');
    if (operand) {
      if (!lx.object()) return false;
      continue;
    }
    const std::string_view op = lx.token();
    if (op == "true" || op == "false" || op == "null") continue;
    if (op == "BI") {
      // The image's dictionary entries up to ID, then its data up to an EI standing alone.
      while (!lx.eat_keyword("ID")) {
        lx.skip_ws();
        if (lx.at_end() || !lx.object()) return false;
      }
      std::size_t at = lx.pos + 1;
      bool closed = false;
      for (; at + 2 <= data.size(); ++at) {
        if (data[at] == 'E' && data[at + 1] == 'I' && is_white(data[at - 1]) &&
            (at + 2 == data.size() || is_white(data[at + 2]))) {
          closed = true;
          break;
        }
      }
      if (!closed) return false;
      lx.pos = at + 2;
      continue;
    }
    if (op.empty() || !is_content_operator(op)) return false;
  }
}

}  // namespace

bool reads_as_plain(const Document& doc, const folium_crypt::EncryptDict& declared) {
  // Only a dictionary that says streams are encrypted can be contradicted by plain streams.
  const auto probe = folium_crypt::SecurityHandler::without_key(declared);
  if (probe.method(folium_crypt::CryptTarget::stream()) == folium_crypt::Method::Identity)
    return false;
  const std::optional<ObjRef> root = doc.root();
  if (!root) return false;
  auto catalog = doc.try_get(root->num);
  if (!catalog || !(*catalog)->as_dict()) return false;
  const Object* pages = (*catalog)->as_dict()->get("Pages");
  if (!pages || !pages->as_ref()) return false;

  // The page tree, read in full: every node a dictionary, no node twice. Every content
  // stream of the first pages decodes and reads as content; stream data encrypted with any
  // method looks random, and enough of it cannot read as content by chance. A protected
  // file fails at its first content stream.
  constexpr std::size_t MAX_NODES = 100000;
  constexpr std::size_t PAGES_CHECKED = 64;
  constexpr std::size_t EVIDENCE = 32;
  std::vector<std::uint32_t> todo{pages->as_ref()->num};
  std::unordered_set<std::uint32_t> seen;
  std::size_t pages_checked = 0;
  std::size_t content_bytes = 0;
  const auto content_reads = [&](const Dict& page) {
    const Object* contents = page.get("Contents");
    if (!contents) return true;
    std::vector<Object> streams;
    if (const auto* list = contents->as_array()) {
      streams = *list;
    } else {
      streams.push_back(*contents);
    }
    for (const Object& ref : streams) {
      if (!ref.as_ref()) return false;
      auto loaded = doc.try_get(ref.as_ref()->num);
      if (!loaded) return false;
      const object::Stream* s = (*loaded)->as_stream();
      if (!s) return false;
      auto data = s->decoded_strict();
      if (!data || !reads_as_content(*data)) return false;
      content_bytes += data->size();
    }
    return true;
  };
  while (!todo.empty()) {
    const std::uint32_t num = todo.back();
    todo.pop_back();
    if (seen.size() >= MAX_NODES || !seen.insert(num).second) return false;
    auto node = doc.try_get(num);
    if (!node || !(*node)->as_dict()) return false;
    const Dict& d = *(*node)->as_dict();
    const Object* kids = d.get("Kids");
    if (!kids) {
      if (pages_checked < PAGES_CHECKED && !content_reads(d)) return false;
      ++pages_checked;
      continue;
    }
    const auto* list = kids->as_array();
    if (!list) return false;
    for (auto it = list->rbegin(); it != list->rend(); ++it) {
      if (!it->as_ref()) return false;
      todo.push_back(it->as_ref()->num);
    }
  }
  if (pages_checked == 0) return false;
  return content_bytes >= EVIDENCE;
}

}  // namespace folium_cos::document
