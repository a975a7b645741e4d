/*
 * Decides whether an address or a linked file named in a document may be followed, and reads such
 * a file. For web and mail addresses, document_url trims the text, tests it for length and hidden
 * characters, then splits by scheme: mailto goes through the layered parameter checks, http and
 * https through authority, host and display_host. A web host has to satisfy both curl's parser and
 * the conversion done here with ICU. Linked files take a separate path:
 * resolve_remote_document_path turns the specification into a path without touching the disk, and
 * read_remote_document then opens, checks and reads it. Apart from one ICU instance opened on
 * first use, the code here keeps no state between calls.
 */
#include "folium/engine/links.hpp"

#include <unicode/uidna.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <set>

#include "folium/cos/ascii.hpp"
#include "folium/cos/split.hpp"
#include "folium/cos/syntax.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/platform/curl.hpp"

namespace folium_engine::links {
namespace {

// One code point of UTF-8 text at `i`, advancing `i`; a negative value for a malformed
// sequence (which then stands for one U+FFFD).
std::int32_t next_code_point(std::string_view text, std::size_t& i) {
  // ICU's macro compares raw byte values, so the text is viewed as unsigned bytes; a plain char
  // may be negative from 0x80 up.
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::int32_t length =
      static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
  std::int32_t at = static_cast<std::int32_t>(i);
  UChar32 c = 0;
  // Needs `i` to lie before the end of the text. The macro moves past at least one byte even on a
  // malformed sequence, which is what lets the callers' loops end.
  U8_NEXT(s, at, length, c);
  i = static_cast<std::size_t>(at);
  return c;
}

// The number of code points, or nothing when the text is not valid UTF-8.
std::optional<std::size_t> count_code_points(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count)
    if (next_code_point(text, i) < 0) return std::nullopt;
  return count;
}

// True when some character hides text; malformed UTF-8 counts as hidden, since what it
// shows depends on the reader.
bool has_hidden(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::int32_t c = next_code_point(text, i);
    // The sign is tested before the cast: a negative result turned into char32_t would be a huge
    // value that matches none of the ranges in hides_text.
    if (c < 0 || hides_text(static_cast<char32_t>(c))) return true;
  }
  return false;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
// Says nothing about the position of the character; document_url checks separately that a scheme
// begins with a letter.
bool is_scheme_char(char c) {
  return is_ascii_letter(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.';
}
using folium_cos::ascii::ascii_iequal;
using folium_cos::ascii::ascii_lower;

using folium_cos::syntax::hex_value;

// Undoes one layer of percent-encoding and no more, since decoded output is not scanned again:
// "%2541" becomes "%41", not "A". check_mail_parameters relies on this to look at the layers one
// by one.
std::string percent_decode_bytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A percent sign without two hexadecimal digits after it stays as it is, so "100%" and "%4"
    // come out unchanged.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      // For "%4A" this is 4 * 16 + 10 = 74, the letter J. The result may be any byte, so the
      // output need not be valid UTF-8.
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Bytes read as UTF-8, each malformed sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    // The start is kept because next_code_point moves `i`; a well-formed sequence is then copied
    // byte for byte from start to `i`.
    const std::size_t start = i;
    if (next_code_point(bytes, i) < 0)
      out += "\xEF\xBF\xBD";
    else
      out.append(bytes.substr(start, i - start));
  }
  return out;
}

// A parse of an http(s) address by the platform's URL parser; the parsed scheme (lower
// case) and whether it has a host. Spaces in path and query are allowed, as browsers do.
struct CurlParse {
  std::string scheme;
  bool has_host = false;
};

// Gives nothing when the library can't be had, when no handle can be made or when curl refuses the
// address. The callers treat these alike, so without curl no web address passes document_url.
std::optional<CurlParse> curl_parse(std::string_view address) {
  const folium_platform::curl::Library* lib = folium_platform::curl::library();
  if (!lib) return std::nullopt;
  // The handle is released through the library's own cleanup function on every return below.
  std::unique_ptr<CURLU, decltype(lib->url_cleanup)> url(lib->url(), lib->url_cleanup);
  if (!url) return std::nullopt;
  // curl wants a terminated string, which a string_view doesn't promise.
  const std::string text(address);
  if (lib->url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_ALLOW_SPACE) != CURLUE_OK)
    return std::nullopt;
  CurlParse out;
  char* part = nullptr;
  if (lib->url_get(url.get(), CURLUPART_SCHEME, &part, 0) == CURLUE_OK && part) out.scheme = part;
  lib->free(part);
  // Cleared before the second request, so that if it fails the free below gets null, which
  // curl_free ignores, and not the scheme string already freed.
  part = nullptr;
  if (lib->url_get(url.get(), CURLUPART_HOST, &part, 0) == CURLUE_OK && part && *part)
    out.has_host = true;
  lib->free(part);
  return out;
}

// Errors of UTS #46 processing that the URL Standard does not check (hyphen placement and
// DNS lengths).
constexpr std::uint32_t kIgnoredIdnaErrors =
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4 |
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;

// Owns the ICU handle. A failed open leaves it null, which idna_convert turns into a failed
// conversion.
struct Idna {
  UIDNA* idna = nullptr;
  Idna() {
    UErrorCode status = U_ZERO_ERROR;
    // Nontransitional processing keeps letters such as "ß" distinct instead of mapping them to
    // "ss", in both directions.
    idna = uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE |
                               UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ,
                           &status);
    if (U_FAILURE(status)) idna = nullptr;
  }
  ~Idna() {
    if (idna) uidna_close(idna);
  }
};

// The static is opened once, on the first call, and C++ makes that safe when several threads
// arrive together.
const UIDNA* idna() {
  static const Idna instance;  // immutable after opening; safe to share
  return instance.idna;
}

// UTS #46 to-ASCII or to-Unicode of a host name; nothing on an error that counts.
std::optional<std::string> idna_convert(std::string_view name, bool to_ascii) {
  const UIDNA* uts46 = idna();
  if (!uts46 || name.size() > 4096) return std::nullopt;
  // ICU writes into a buffer of fixed size: a name of 10 bytes gets 10 * 4 + 64 = 104. A result
  // that doesn't fit sets a failing status and ends as no result, not as a cut-off name.
  std::string out(name.size() * 4 + 64, '\0');
  UErrorCode status = U_ZERO_ERROR;
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  const auto length = static_cast<std::int32_t>(name.size());
  const auto capacity = static_cast<std::int32_t>(out.size());
  const std::int32_t written =
      to_ascii
          ? uidna_nameToASCII_UTF8(uts46, name.data(), length, out.data(), capacity, &info, &status)
          : uidna_nameToUnicodeUTF8(uts46, name.data(), length, out.data(), capacity, &info,
                                    &status);
  if (U_FAILURE(status) || written < 0 || written > capacity) return std::nullopt;
  // ICU reports faults in the name itself through info.errors and leaves the status successful, so
  // both have to be looked at.
  if ((info.errors & ~kIgnoredIdnaErrors) != 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(written));
  return out;
}

// A host name's labels, the empty ones between doubled dots or after a final dot kept.
std::vector<std::string_view> split_labels(std::string_view host) {
  return folium_cos::text::split_at(host, '.');
}

bool forbidden_domain_char(char c) {
  // Where char is signed, a byte from 0x80 up would be negative and would pass the test for 0x20
  // or less; the cast prevents that.
  const auto u = static_cast<unsigned char>(c);
  if (u <= 0x20 || u == 0x7F) return true;
  return std::string_view("#%/:<>?@[\\]^|").find(c) != std::string_view::npos;
}

// Whether a domain's last label is a number, so that the URL parser reads it as IPv4.
bool ends_in_number(std::string_view domain) {
  auto labels = split_labels(domain);
  // One final dot is allowed after the number, so "1.2.3.4." is judged by "4". The size test keeps
  // at least one label for the back() below.
  if (labels.size() > 1 && labels.back().empty()) labels.pop_back();
  const std::string_view last = labels.back();
  if (last.empty()) return false;
  if (std::all_of(last.begin(), last.end(), is_ascii_digit)) return true;
  // A bare "0x" counts as a number too, because all_of is true for an empty range.
  if (last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X'))
    return std::all_of(last.begin() + 2, last.end(), [](char c) { return hex_value(c) >= 0; });
  return false;
}

// The host as the URL Standard's parser writes it: IPv6 in brackets, IPv4 dotted, domains
// through UTS #46 to ASCII.
std::optional<std::string> serialise_host(std::string_view raw) {
  if (raw.starts_with('[')) {
    if (!raw.ends_with(']')) return std::nullopt;
    // Takes the brackets off for inet_pton, so "[::1]" is parsed as "::1". Writing the address
    // back from its binary form gives one spelling for equal addresses: "[0:0:0:0:0:0:0:1]" also
    // ends as "[::1]".
    const std::string inner(raw.substr(1, raw.size() - 2));
    in6_addr address{};
    if (inet_pton(AF_INET6, inner.c_str(), &address) != 1) return std::nullopt;
    char text[INET6_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET6, &address, text, sizeof text)) return std::nullopt;
    return "[" + std::string(text) + "]";
  }
  // Percent signs are decoded before the name conversion, so "ex%61mple.com" is shown as
  // "example.com".
  const std::string decoded = percent_decode_bytes(raw);
  auto ascii = idna_convert(decoded, true);
  if (!ascii || ascii->empty()) return std::nullopt;
  // Has to follow the decoding and the conversion, since these can bring in characters that the
  // raw host didn't have: "a%2Fb" has become "a/b" by now.
  if (std::any_of(ascii->begin(), ascii->end(), forbidden_domain_char)) return std::nullopt;
  if (ends_in_number(*ascii)) {
    // inet_aton reads the same forms as the URL parser (fewer parts, octal, hexadecimal).
    in_addr address{};
    if (inet_aton(ascii->c_str(), &address) == 0) return std::nullopt;
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &address, text, sizeof text)) return std::nullopt;
    return std::string(text);
  }
  return ascii;
}

using WritingSet = std::set<Writing>;

// Whether one Unicode label keeps to one writing system, or mixes Latin only with a
// Japanese, Korean or Chinese writing.
bool label_passes(std::string_view label) {
  // Two running intersections: `all` over the characters that belong to a writing, `without_latin`
  // over those of them that aren't Latin. An unset optional means that no such character has been
  // seen yet, while an empty set means that those seen share nothing.
  std::optional<WritingSet> all;
  std::optional<WritingSet> without_latin;
  const Writing latin{Writing::Kind::Script, USCRIPT_LATIN};
  auto intersect = [](std::optional<WritingSet>& into, const WritingSet& with) {
    if (!into) {
      into = with;
      return;
    }
    WritingSet kept;
    std::set_intersection(into->begin(), into->end(), with.begin(), with.end(),
                          std::inserter(kept, kept.end()));
    into = std::move(kept);
  };
  for (std::size_t i = 0; i < label.size();) {
    const std::int32_t c = next_code_point(label, i);
    if (c < 0) return false;
    auto writings = writing_systems(static_cast<char32_t>(c));
    // Characters bound to no writing, such as digits and the hyphen, put no limit on the label.
    if (!writings) continue;
    const WritingSet set(writings->begin(), writings->end());
    intersect(all, set);
    if (!set.contains(latin)) intersect(without_latin, set);
  }
  // A label made up solely of unbound characters passes, and so does one whose characters share a
  // writing. Han with Hiragana passes here through the shared Japanese entry.
  if (!all || !all->empty()) return true;
  if (!without_latin) return false;
  // Reached when the label as a whole shares nothing. "abc" with Han letters leaves Japanese,
  // Korean and Chinese in `without_latin` and passes; Latin with Cyrillic leaves just the Cyrillic
  // script and fails; Hangul with Hiragana leaves an empty set and fails.
  return std::any_of(without_latin->begin(), without_latin->end(),
                     [](const Writing& w) { return w.kind != Writing::Kind::Script; });
}

// One layer's "attach..." or "insert..." parameter names followed by "=".
bool names_attachment(std::string_view layer) {
  const std::string lowered = ascii_lower(layer);
  auto word_char = [](char c) {
    return is_ascii_letter(c) || is_ascii_digit(c) || c == '_' || c == '-';
  };
  std::size_t i = 0;
  while (i < lowered.size()) {
    if (!word_char(lowered[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < lowered.size() && word_char(lowered[i])) ++i;
    // The name must begin the word, so "attachment" and "insertfile" match but "reattach" doesn't.
    const std::string_view word = std::string_view(lowered).substr(start, i - start);
    if (word.size() < 6 || !(word.starts_with("attach") || word.starts_with("insert"))) continue;
    // Skips blanks, quotes and plus signs between the name and "=", so `attach" =` is still found.
    // A separate index is used so that the outer scan goes on from the end of the word.
    std::size_t j = i;
    while (j < lowered.size() &&
           std::string_view("\t \"'+").find(lowered[j]) != std::string_view::npos)
      ++j;
    if (j < lowered.size() && lowered[j] == '=') return true;
  }
  return false;
}

}  // namespace

// The texts are clauses without a capital or a full stop. `count` is read just for TooLong and
// `scheme` just for Scheme, so the other kinds may leave them unset.
std::string BlockedLink::message() const {
  switch (kind) {
    case Kind::Empty:
      return "the address is empty";
    case Kind::TooLong:
      return "the address is " + std::to_string(count) + " characters long";
    case Kind::Hidden:
      return "the address contains hidden or invisible characters";
    case Kind::Incomplete:
      return "the address isn't a complete web or email address";
    case Kind::Scheme:
      return "it is a \u201C" + scheme + ":\u201D address";
    case Kind::MailAttachment:
      return "it asks your email app to attach or insert a file from your computer";
    case Kind::MailEncoded:
      return "it contains encoded text that some email apps turn into other instructions";
  }
  return "the address isn't a complete web or email address";
}

// `system_text` matters for Unreadable alone, where read_remote_document fills it with the
// system's description of the error.
std::string RemoteDocumentPathError::message() const {
  switch (kind) {
    case Kind::Empty:
      return "the file specification is empty";
    case Kind::TooLong:
      return "the file specification is too long";
    case Kind::Hidden:
      return "the file specification contains hidden or control characters";
    case Kind::NotLocal:
      return "only local document paths are supported";
    case Kind::NeedsSource:
      return "a relative link needs a source document path";
    case Kind::NotPdf:
      return "the linked file is not a .pdf file";
    case Kind::NotRegular:
      return "the linked path is not a regular file";
    case Kind::TooLarge:
      return "the linked file is too large to open";
    case Kind::Unreadable:
      return "the linked file couldn't be read: " + system_text;
  }
  return "the linked file couldn't be read: " + system_text;
}

bool hides_text(char32_t c) {
  // Control characters count as hidden, tab and line breaks among them.
  if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return true;
  // The plain space is the one white-space character that stays allowed; document_url refuses it
  // separately inside the authority.
  if (c != 0x20 && folium_cos::utf8::is_white_space(c)) return true;
  // Zero-width characters and direction marks, embeddings and overrides, invisible operators,
  // isolates and the byte order mark. They draw nothing themselves but can reorder or split what
  // the reader sees.
  return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

// Gives nothing when the character is bound to no script, and also when ICU fails or has more than
// 32 scripts to report; label_passes skips the character in these cases.
std::optional<std::vector<Writing>> writing_systems(char32_t c) {
  UScriptCode scripts[32];
  UErrorCode status = U_ZERO_ERROR;
  const std::int32_t n = uscript_getScriptExtensions(static_cast<UChar32>(c), scripts, 32, &status);
  if (U_FAILURE(status) || n <= 0) return std::nullopt;
  std::vector<Writing> out;
  auto add = [&](Writing w) {
    if (std::find(out.begin(), out.end(), w) == out.end()) out.push_back(w);
  };
  for (std::int32_t i = 0; i < n; ++i) {
    const UScriptCode s = scripts[i];
    if (s == USCRIPT_COMMON || s == USCRIPT_INHERITED) continue;
    add({Writing::Kind::Script, s});
    // A Han character can belong to Japanese, Korean or Chinese text, so all three are added and
    // the other characters of the label narrow the choice. Hiragana beside it leaves Japanese.
    if (s == USCRIPT_HAN) {
      add({Writing::Kind::Japanese, 0});
      add({Writing::Kind::Korean, 0});
      add({Writing::Kind::Chinese, 0});
    } else if (s == USCRIPT_HIRAGANA || s == USCRIPT_KATAKANA) {
      add({Writing::Kind::Japanese, 0});
    } else if (s == USCRIPT_HANGUL) {
      add({Writing::Kind::Korean, 0});
    } else if (s == USCRIPT_BOPOMOFO) {
      add({Writing::Kind::Chinese, 0});
    }
  }
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<std::string_view> authority(std::string_view address) {
  const std::size_t colon = address.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view scheme = address.substr(0, colon);
  if (!ascii_iequal(scheme, "http") && !ascii_iequal(scheme, "https")) return std::nullopt;
  std::string_view rest = address.substr(colon + 1);
  if (!rest.starts_with("//")) return std::nullopt;
  rest.remove_prefix(2);
  // A backslash ends the authority as a slash does, because the URL Standard treats the two alike
  // for http and https. When no delimiter is found, min turns npos into the full length.
  return rest.substr(0, std::min(rest.find_first_of("/?#\\"), rest.size()));
}

std::optional<std::string_view> host(std::string_view address) {
  auto auth = authority(address);
  if (!auth) return std::nullopt;
  std::string_view h = *auth;
  if (const std::size_t at = h.rfind('@'); at != std::string_view::npos) h.remove_prefix(at + 1);
  // An IPv6 address contains colons itself, so it is cut at its closing bracket; cutting at the
  // first colon, as for names, would break it.
  if (h.starts_with('[')) {
    const std::size_t close = h.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    h = h.substr(0, close + 1);
  } else {
    h = h.substr(0, std::min(h.find(':'), h.size()));
  }
  if (h.empty()) return std::nullopt;
  return h;
}

std::optional<LinkHost> display_host(std::string_view address) {
  auto raw = host(address);
  if (!raw) return std::nullopt;
  // curl has to accept the whole address and find a host in it, besides the conversion of the host
  // below; if either refuses, there is no host to show.
  auto parsed = curl_parse(address);
  if (!parsed || !parsed->has_host) return std::nullopt;
  auto ascii = serialise_host(*raw);
  if (!ascii) return std::nullopt;
  LinkHost out{*ascii, false, false};
  const auto labels = split_labels(out.host);
  // The test is made on the converted name, so a host typed in Unicode and the same host typed as
  // "xn--" are both marked international.
  if (std::none_of(labels.begin(), labels.end(),
                   [](std::string_view l) { return l.starts_with("xn--"); }))
    return out;
  out.international = true;
  auto unicode = idna_convert(out.host, false);
  // A name that can't be turned back into Unicode can't be judged, so it is reported as mixed.
  if (!unicode) {
    out.mixed = true;
    return out;
  }
  // Labels are judged one at a time, so a Cyrillic name under ".com" is international but not
  // mixed.
  for (std::string_view label : split_labels(*unicode))
    if (!label_passes(label)) out.mixed = true;
  return out;
}

// On success returns the trimmed text in its own spelling, not a normalised form. The order of the
// checks decides which reason is reported when several apply.
std::expected<std::string, BlockedLink> document_url(std::string_view address) {
  using Kind = BlockedLink::Kind;
  const std::string_view text = folium_cos::utf8::trim_white_space(address);
  if (text.empty()) return std::unexpected(BlockedLink{Kind::Empty});
  // The limit is in characters, not bytes. Malformed UTF-8 gives no count, so it passes over the
  // length test and is reported as Hidden.
  const auto chars = count_code_points(text);
  if (chars && *chars > kMaxAddressChars)
    return std::unexpected(BlockedLink{Kind::TooLong, *chars});
  if (!chars || has_hidden(text)) return std::unexpected(BlockedLink{Kind::Hidden});

  // "example.com" has no colon and is Incomplete, but "example.com:80" is reported as a scheme
  // called "example.com", because dots are legal in schemes.
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_ascii_letter(text[0]) ||
      !std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), is_scheme_char))
    return std::unexpected(BlockedLink{Kind::Incomplete});
  const std::string scheme = ascii_lower(text.substr(0, colon));
  if (scheme != "http" && scheme != "https" && scheme != "mailto")
    return std::unexpected(BlockedLink{Kind::Scheme, 0, scheme});

  if (scheme == "mailto") {
    // The platform's URL parser knows no mailto: the scheme checked above and a
    // non-empty opaque rest are the whole of its syntax.
    const std::string_view rest = text.substr(colon + 1);
    if (rest.empty()) return std::unexpected(BlockedLink{Kind::Incomplete});
    if (auto blocked = check_mail_parameters(rest)) return std::unexpected(*blocked);
    return std::string(text);
  }
  // curl is told to accept spaces for the sake of path and query, so a space in the authority has
  // to be refused here.
  auto auth = authority(text);
  if (!auth || auth->find(' ') != std::string_view::npos || !display_host(text))
    return std::unexpected(BlockedLink{Kind::Incomplete});
  // Makes sure that curl read the same scheme as the one checked above.
  auto parsed = curl_parse(text);
  if (!parsed || parsed->scheme != scheme) return std::unexpected(BlockedLink{Kind::Incomplete});
  return std::string(text);
}

// Looks at one layer as it stands, without decoding; check_mail_parameters calls it again after
// each decoding.
std::optional<BlockedLink> check_mail_layer(std::string_view layer) {
  using Kind = BlockedLink::Kind;
  // Finds the "=?...?=" form of encoded words in mail headers. The search for the end starts after
  // the opening pair, so "=?=" alone doesn't count.
  if (const std::size_t open = layer.find("=?");
      open != std::string_view::npos && layer.find("?=", open + 2) != std::string_view::npos)
    return BlockedLink{Kind::MailEncoded};
  // Finds escapes such as "\x41" and "\101". A whole run of backslashes is passed over first, so
  // doubled backslashes before the "x" or digit are caught as well.
  for (std::size_t i = 0; i < layer.size();) {
    if (layer[i] != '\\') {
      ++i;
      continue;
    }
    while (i < layer.size() && layer[i] == '\\') ++i;
    if (i < layer.size() && (layer[i] == 'x' || layer[i] == 'X' || is_ascii_digit(layer[i])))
      return BlockedLink{Kind::MailEncoded};
  }
  if (names_attachment(layer)) return BlockedLink{Kind::MailAttachment};
  return std::nullopt;
}

std::optional<BlockedLink> check_mail_parameters(std::string_view parameters) {
  std::string text(parameters);
  for (int layer = 0; layer < kMailDecodeLayers; ++layer) {
    if (auto blocked = check_mail_layer(text)) return blocked;
    std::string decoded = utf8_lossy(percent_decode_bytes(text));
    // Nothing changed, so further rounds would see the same text, and it has already passed.
    // "%61ttach=x" passes as written, changes to "attach=x" and is blocked on the next check.
    if (decoded == text) return std::nullopt;
    text = std::move(decoded);
  }
  // The loop checks before it decodes, so the text made by the last permitted decoding is still to
  // be checked.
  return check_mail_layer(text);
}

std::expected<std::filesystem::path, RemoteDocumentPathError> resolve_remote_document_path(
    const std::optional<std::filesystem::path>& source, std::string_view spec) {
  using Kind = RemoteDocumentPathError::Kind;
  auto fail = [](Kind kind) { return std::unexpected(RemoteDocumentPathError{kind, {}}); };
  // Trimming serves this test alone; the path is built from the specification with its outer
  // spaces kept.
  if (folium_cos::utf8::trim_white_space(spec).empty()) return fail(Kind::Empty);
  if (spec.size() > kMaxFileSpecBytes) return fail(Kind::TooLong);
  if (has_hidden(spec)) return fail(Kind::Hidden);
  auto slash = [](char c) { return c == '/' || c == '\\'; };
  // Two leading slashes of either kind, also mixed, name a network location and not a local path.
  if (spec.size() >= 2 && slash(spec[0]) && slash(spec[1])) return fail(Kind::NotLocal);
  // Absolute means a leading "/": drive letters are never absolute here.
  const bool absolute = spec.starts_with('/');
  if (const std::size_t colon = spec.find(':');
      colon != std::string_view::npos && colon > 0 && is_ascii_letter(spec[0])) {
    // "C:\a.pdf" is refused as a drive letter and "file:a.pdf" as a scheme. "Part 1: a.pdf" goes
    // on as a file name, since a space can't occur in a scheme.
    const std::string_view before = spec.substr(0, colon);
    if (before.size() == 1) {
      if (!absolute) return fail(Kind::NotLocal);
    } else if (std::all_of(before.begin(), before.end(), is_scheme_char)) {
      return fail(Kind::NotLocal);
    }
  }
  const std::filesystem::path path{std::string(spec)};
  if (absolute) return path;
  // A relative link is taken from the source document's folder. A bare source name such as "a.pdf"
  // has no folder and fails too.
  if (!source || !source->has_parent_path() || source->parent_path().empty())
    return fail(Kind::NeedsSource);
  // The joined path is not normalised: "../c.pdf" linked from "/a/b.pdf" gives "/a/../c.pdf", left
  // for the system to resolve.
  return source->parent_path() / path;
}

std::expected<std::vector<std::uint8_t>, RemoteDocumentPathError> read_remote_document(
    const std::filesystem::path& path) {
  using Kind = RemoteDocumentPathError::Kind;
  auto fail = [](Kind kind, int code = 0) {
    return std::unexpected(
        RemoteDocumentPathError{kind, code != 0 ? std::string(std::strerror(code)) : std::string(), code});
  };
  // The name is tested before anything is opened. The extension may be in any case, but a name
  // that is nothing more than ".pdf" is refused because its dot comes first.
  const std::string name = path.filename().string();
  const std::size_t dot = name.rfind('.');
  if (name.empty() || name == ".." || dot == std::string::npos || dot == 0 ||
      !ascii_iequal(std::string_view(name).substr(dot + 1), "pdf"))
    return fail(Kind::NotPdf);

  // One descriptor for the checks and the read: never through a symbolic link, and never
  // blocking on a FIFO or device; whatever it is, fstat then says.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    // With O_NOFOLLOW, a symbolic link as the last part of the path makes open fail with ELOOP.
    if (error == ELOOP) return fail(Kind::NotRegular);
    return fail(Kind::Unreadable, error);
  }
  // Closes the descriptor on every return from here on.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return fail(Kind::Unreadable, errno);
  if (!S_ISREG(info.st_mode)) return fail(Kind::NotRegular);
  if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > kMaxLinkedFileBytes)
    return fail(Kind::TooLarge);

  // Read one byte past the limit, so a file that grew since fstat is noticed.
  const std::uint64_t limit = kMaxLinkedFileBytes + 1;
  std::vector<std::uint8_t> bytes;
  // The extra byte gives the read that meets the end some room: a file of 1000 bytes gets 1001,
  // the first read can fill 1000 and the next returns 0 without the buffer growing.
  bytes.resize(static_cast<std::size_t>(
      std::min<std::uint64_t>(static_cast<std::uint64_t>(info.st_size) + 1, limit)));
  std::size_t filled = 0;
  while (filled < limit) {
    // A full buffer must grow before the read, because a read of zero bytes returns 0 and would be
    // taken for the end of the file.
    if (filled == bytes.size())
      bytes.resize(
          static_cast<std::size_t>(std::min<std::uint64_t>(limit, bytes.size() * 2 + 4096)));
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      // A signal interrupted the read before any byte arrived, so it is simply tried again.
      if (errno == EINTR) continue;
      return fail(Kind::Unreadable, errno);
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  if (filled > kMaxLinkedFileBytes) return fail(Kind::TooLarge);
  // Cuts the buffer to what was really read, which also covers a file that shrank after fstat. An
  // empty file gives an empty vector, not an error.
  bytes.resize(filled);
  return bytes;
}

std::optional<std::string> for_command(std::string_view) { return std::nullopt; }

}  // namespace folium_engine::links
