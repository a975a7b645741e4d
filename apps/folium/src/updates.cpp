/*
 * Asks a releases web API over HTTPS for the latest release and turns each outcome into a Release
 * or an UpdateError. latest_release_from first rebuilds the PEM bundle of root certificates, then
 * runs one blocking curl transfer whose callbacks fill a Transfer on its stack. read_answer judges
 * what arrived: status first, then size, encoding, JSON and tag, with rate_limited and page_of
 * handling the wait time and the link. Those three take all they need as arguments, the current
 * time included, so they give the same result without a network. Both the OpenSSL and the curl
 * functions are called through pointers from libraries loaded at run time.
 */
#include "updates.hpp"

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "folium/cos/utf8.hpp"
#include "folium/platform/curl.hpp"
#include "folium/platform/loaded_library.hpp"

#ifndef FOLIUM_UPDATE_HOST
#define FOLIUM_UPDATE_HOST "api.github.com"
#endif
#ifndef FOLIUM_UPDATE_OWNER
#define FOLIUM_UPDATE_OWNER "easelry"
#endif
#ifndef FOLIUM_UPDATE_REPOSITORY
#define FOLIUM_UPDATE_REPOSITORY "folium"
#endif

namespace folium::updates {

namespace {

// 16 << 20 is 16,777,216 bytes. The limit also keeps the length of a single block within the int
// that BIO_new_mem_buf takes.
constexpr std::size_t kMaxBundleBytes = 16u << 20;
constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
constexpr std::string_view kEnd = "-----END CERTIFICATE-----";

// The system's libcrypto, loaded the first time a certificate bundle is read: only the
// update check needs its PEM reader, and linked it was mapped and relocated at every start.
struct Pem {
  // decltype does not evaluate its operand, so the exact OpenSSL signatures come from the headers
  // without a link-time reference to libcrypto.
  decltype(&::BIO_new_mem_buf) new_mem_buf;
  decltype(&::BIO_new) new_bio;
  decltype(&::BIO_s_mem) s_mem;
  decltype(&::BIO_ctrl) ctrl;
  decltype(&::BIO_free) free_bio;
  decltype(&::PEM_read_bio_X509) read_x509;
  decltype(&::PEM_write_bio_X509) write_x509;
  decltype(&::X509_free) free_x509;
};

// Gives either a table with all eight functions filled or nothing, so callers need not test single
// pointers.
std::optional<Pem> load_pem() {
  using folium_platform::loaded_library::take;
  // The soname of OpenSSL 3's libcrypto.
  void* handle = folium_platform::loaded_library::open("libcrypto.so.3");
  if (handle == nullptr) return std::nullopt;
  Pem pem{};
  // The && chain stops at the first name that cannot be found, which leaves the later pointers
  // null; the table is then dropped as a whole.
  const bool all = take(handle, "BIO_new_mem_buf", pem.new_mem_buf) &&
                   take(handle, "BIO_new", pem.new_bio) && take(handle, "BIO_s_mem", pem.s_mem) &&
                   take(handle, "BIO_ctrl", pem.ctrl) && take(handle, "BIO_free", pem.free_bio) &&
                   take(handle, "PEM_read_bio_X509", pem.read_x509) &&
                   take(handle, "PEM_write_bio_X509", pem.write_x509) &&
                   take(handle, "X509_free", pem.free_x509);
  if (!all) return std::nullopt;
  return pem;
}

// What the two curl callbacks gather during one transfer. It must outlive easy_perform, since curl
// holds only a pointer to it.
struct Transfer {
  std::string body;
  // Tells a stop made by on_body apart from other write errors, as curl reports both with the same
  // code.
  bool too_long = false;
  // The raw x-ratelimit-reset value of the last answer, without its line end; unset when the
  // header did not come.
  std::optional<std::string> reset;
};

// curl calls this once per piece of the body. Returning fewer bytes than were given makes curl
// abort the transfer.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  // A body of exactly kMaxAnswerBytes still passes. The piece that would cross the limit is
  // dropped whole, so body never grows beyond it.
  if (t->body.size() + n > kMaxAnswerBytes) {
    t->too_long = true;
    return 0;  // stops the transfer
  }
  t->body.append(data, n);
  return n;
}

// curl hands over one header line at a time, with its line end and no terminating zero, hence the
// string_view with an explicit length.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  std::string_view line(data, n);
  // A new status line (an interim answer) starts the headers afresh.
  if (line.starts_with("HTTP/")) t->reset.reset();
  constexpr std::string_view kName = "x-ratelimit-reset:";
  // std::equal reads kName.size() characters of the line, so shorter lines must be kept out first.
  if (line.size() >= kName.size()) {
    // Header names ignore case. Only the received character is lowered, so kName itself has to
    // stay in lower case.
    bool match = std::equal(kName.begin(), kName.end(), line.begin(), [](char a, char b) {
      return a == static_cast<char>(std::tolower(static_cast<unsigned char>(b)));
    });
    if (match) {
      std::string_view value = line.substr(kName.size());
      while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
        value.remove_suffix(1);
      // A repeated header replaces the earlier value. Blanks around the value stay in, as
      // rate_limited trims them.
      t->reset = std::string(value);
    }
  }
  return n;
}

// Seconds since 1970. A clock set before then gives 0 instead of wrapping to a huge unsigned
// number.
std::uint64_t unix_now() {
  auto s = std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
               .count();
  return s > 0 ? static_cast<std::uint64_t>(s) : 0;
}

}  // namespace

Endpoint standard_endpoint() {
  return {"https://" FOLIUM_UPDATE_HOST, FOLIUM_UPDATE_OWNER, FOLIUM_UPDATE_REPOSITORY,
          std::string(folium_ui::updates::release_page()), "/etc/ssl/certs/ca-certificates.crt"};
}

// Cuts the file into BEGIN/END blocks, parses each with OpenSSL and writes the readable ones out
// again, so text between blocks and broken blocks never reach curl. count rises only together with
// an append; 0 therefore means an empty result, whatever the cause.
std::string trusted_certificates(const std::string& path, std::size_t& count) {
  count = 0;
  // Without the library no certificate can be read: none is trusted, and the check fails.
  const Pem* lib = folium_platform::loaded_library::once<load_pem>();
  if (lib == nullptr) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string text(kMaxBundleBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer ends the read early; gcount gives the bytes that really came,
  // and the rest of the zeros are cut off.
  text.resize(static_cast<std::size_t>(in.gcount()));
  std::string out;
  std::size_t at = 0;
  while ((at = text.find(kBegin, at)) != std::string::npos) {
    std::size_t end = text.find(kEnd, at);
    // A last block without its END line, for instance one cut by the size limit, is left out.
    if (end == std::string::npos) break;
    end += kEnd.size();
    // The memory BIO reads straight from text without copying it, so text must stay unchanged
    // while bio lives.
    std::unique_ptr<BIO, decltype(lib->free_bio)> bio(
        lib->new_mem_buf(text.data() + at, static_cast<int>(end - at)), lib->free_bio);
    // Moves on before any of the continue statements below; otherwise a block that fails to parse
    // would be found again forever.
    at = end;
    if (!bio) continue;
    std::unique_ptr<X509, decltype(lib->free_x509)> cert(
        lib->read_x509(bio.get(), nullptr, nullptr, nullptr), lib->free_x509);
    if (!cert) continue;
    std::unique_ptr<BIO, decltype(lib->free_bio)> pem(lib->new_bio(lib->s_mem()), lib->free_bio);
    if (!pem || lib->write_x509(pem.get(), cert.get()) != 1) continue;
    char* data = nullptr;
    // What BIO_get_mem_data expands to, through the loaded library.
    long n = lib->ctrl(pem.get(), BIO_CTRL_INFO, 0, &data);
    // data points into memory that pem owns, so the bytes are copied out before pem is freed at
    // the end of the round.
    if (n > 0) {
      out.append(data, static_cast<std::size_t>(n));
      ++count;
    }
  }
  return out;
}

// Turns the reset time, in Unix seconds, into a wait in minutes. A value that is missing,
// malformed, too large for 64 bits or not in the future gives the sentence without a time.
UpdateError rate_limited(std::optional<std::string_view> reset, std::uint64_t now) {
  const UpdateError untimed = UpdateError::of(UpdateError::Kind::RateLimited);
  if (!reset) return untimed;
  std::string_view v = *reset;
  for (char c : v) {
    auto u = static_cast<unsigned char>(c);
    // Only a tab and printable ASCII may occur; any other byte makes the whole value unusable.
    if (!(u == '\t' || (u >= 0x20 && u <= 0x7E))) return untimed;
  }
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
  // One leading plus is accepted, so "+90" reads as 90. A second sign is refused below.
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty()) return untimed;
  std::uint64_t at = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), at);
  // The number must fill the whole value: "120s" stops before the end and counts as malformed.
  if (ec != std::errc{} || end != v.data() + v.size() || v.front() == '-' || v.front() == '+')
    return untimed;
  // This also keeps the unsigned subtraction below from wrapping.
  if (at <= now) return untimed;
  // Rounds up to whole minutes: 60 seconds left give 119 / 60 = 1 and the one-minute sentence, 61
  // give 120 / 60 = 2.
  std::uint64_t minutes = std::max<std::uint64_t>(1, (at - now + 59) / 60);
  if (minutes < 2) return UpdateError::of(UpdateError::Kind::RateLimitedOneMinute);
  return UpdateError::with(UpdateError::Kind::RateLimitedMinutes, "minutes", std::to_string(minutes));
}

// Accepts html_url only when it continues release_page after a slash: with "/tag/v1" appended it
// is returned unchanged, while a null pointer, another site or the bare prefix gives release_page.
std::string page_of(const std::string* html_url, std::string_view release_page) {
  std::string page(release_page);
  if (html_url == nullptr) return page;
  // The slash belongs to the prefix, so an address that merely begins with the same letters, such
  // as one ending in "releases-old", does not match.
  const std::string prefix = page + "/";
  if (!html_url->starts_with(prefix) || html_url->size() == prefix.size()) return page;
  std::string_view rest = std::string_view(*html_url).substr(prefix.size());
  // The address is opened in the browser later: nothing that changes where it leads.
  for (char c : rest) {
    auto u = static_cast<unsigned char>(c);
    if (c == '?' || c == '#' || c == '\\' || u <= 0x20 || u == 0x7F) return page;
  }
  std::string lower(rest);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return std::tolower(static_cast<unsigned char>(c)); });
  // Two dots could climb out of the releases path, and "%2e" is an encoded dot. The lower-case
  // copy catches "%2E" as well.
  if (lower.find("..") != std::string::npos || lower.find("%2e") != std::string::npos) return page;
  if (!folium_cos::utf8::valid_utf8(rest)) return page;
  return *html_url;
}

// The order of the checks decides which error is shown: a status outside 200 to 299 wins over an
// overlong body, and the body is looked at only after both.
CheckResult read_answer(long status, std::optional<std::string_view> reset, std::string_view body,
                        bool body_too_long, std::uint64_t now, std::string_view release_page) {
  if (status == 403) return std::unexpected(rate_limited(reset, now));
  if (status < 200 || status > 299)
    return std::unexpected(
        UpdateError::with(UpdateError::Kind::HttpStatus, "status", std::to_string(status)));
  if (body_too_long)
    return std::unexpected(UpdateError::of(UpdateError::Kind::AnswerTooLong));
  // Checked ahead of parsing so that bytes that are not UTF-8 get their own error instead of a
  // parser message.
  if (!folium_cos::utf8::valid_utf8(body))
    return std::unexpected(UpdateError::of(UpdateError::Kind::AnswerNotText));
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(body);
  } catch (const nlohmann::json::exception& e) {
    // An empty body ends here too, since the parser throws on it.
    return std::unexpected(UpdateError::with(UpdateError::Kind::AnswerUnreadable, "detail", e.what()));
  }
  if (!doc.is_object()) return std::unexpected(UpdateError::of(UpdateError::Kind::NoRelease));
  auto tag = doc.find("tag_name");
  if (tag == doc.end() || !tag->is_string())
    return std::unexpected(UpdateError::of(UpdateError::Kind::NoRelease));
  const auto& tag_text = tag->get_ref<const std::string&>();
  // An empty tag or one of more than 64 bytes counts as no release.
  if (tag_text.empty() || tag_text.size() > 64)
    return std::unexpected(UpdateError::of(UpdateError::Kind::NoRelease));
  auto url = doc.find("html_url");
  // Points into doc, which lives until the function returns. A missing or non-string html_url
  // becomes null, and page_of then falls back to the release page.
  const std::string* html =
      url != doc.end() && url->is_string() ? &url->get_ref<const std::string&>() : nullptr;
  return Release{tag_text, page_of(html, release_page)};
}

// Sets up one transfer, runs it and sorts the result. No request is made unless at least one
// certificate could be read.
CheckResult latest_release_from(const Endpoint& endpoint) {
  std::size_t count = 0;
  std::string roots = trusted_certificates(endpoint.ca_file, count);
  if (count == 0)
    return std::unexpected(UpdateError::of(UpdateError::Kind::NoCertificates));

  // Without the system's HTTP client the check fails as when the client cannot start.
  const folium_platform::curl::Library* lib = folium_platform::curl::library();
  if (!lib)
    return std::unexpected(UpdateError::of(UpdateError::Kind::ClientNotStarted));
  std::unique_ptr<CURL, decltype(lib->easy_cleanup)> curl(lib->easy_init(), lib->easy_cleanup);
  if (!curl)
    return std::unexpected(UpdateError::of(UpdateError::Kind::ClientNotStarted));
  CURL* h = curl.get();
  Transfer transfer;
  char error[CURL_ERROR_SIZE] = {};
  const std::string url =
      endpoint.base + "/repos/" + endpoint.owner + "/" + endpoint.repository + "/releases/latest";
  // With CURL_BLOB_COPY curl keeps its own copy of the certificates.
  curl_blob blob{roots.data(), roots.size(), CURL_BLOB_COPY};
  std::unique_ptr<curl_slist, decltype(lib->slist_free_all)> headers(
      lib->slist_append(nullptr, "Accept: application/vnd.github+json"), lib->slist_free_all);
  lib->easy_setopt(h, CURLOPT_URL, url.c_str());
  lib->easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  lib->easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  // Redirects are not followed: a 3xx answer comes back as it is and read_answer reports its
  // status.
  lib->easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  lib->easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  lib->easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob);
  // Clearing both default locations leaves the blob as the only source of root certificates.
  lib->easy_setopt(h, CURLOPT_CAINFO, nullptr);
  lib->easy_setopt(h, CURLOPT_CAPATH, nullptr);
  lib->easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  lib->easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  lib->easy_setopt(h, CURLOPT_TIMEOUT_MS, kTimeLimitMs);
  // Keeps curl from using signals for its timeouts, which do not suit a worker thread.
  lib->easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // Error statuses must come through as answers, because read_answer needs the 403 and its header.
  lib->easy_setopt(h, CURLOPT_FAILONERROR, 0L);
  lib->easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  // The temporary string may die after this statement, since curl copies string options; the error
  // buffer and the callback data it does not copy.
  lib->easy_setopt(h, CURLOPT_USERAGENT, std::string(kUserAgent).c_str());
  lib->easy_setopt(h, CURLOPT_ERRORBUFFER, error);
  lib->easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
  lib->easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  lib->easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header);
  lib->easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
  // Refuses an answer whose announced length is over the limit. on_body covers answers that
  // announce none.
  lib->easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxAnswerBytes));
  CURLcode rc = lib->easy_perform(h);
  long status = 0;
  lib->easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  // Both ways of hitting the size limit make easy_perform fail, yet the status may already be
  // known. Such an answer still goes to read_answer, so a 403 with an overlong body gives the
  // rate-limit sentence.
  const bool too_long = transfer.too_long || rc == CURLE_FILESIZE_EXCEEDED;
  if (rc != CURLE_OK && !(too_long && status != 0)) {
    // The error buffer holds the more detailed message, but curl may leave it empty; the general
    // text for the code then stands in.
    std::string text = error[0] != '\0' ? std::string(error) : std::string(lib->easy_strerror(rc));
    return std::unexpected(UpdateError::with(UpdateError::Kind::Unreachable, "detail", text));
  }
  std::optional<std::string_view> reset;
  if (transfer.reset) reset = *transfer.reset;
  return read_answer(status, reset, transfer.body, too_long, unix_now(), endpoint.release_page);
}

CheckResult latest_release() { return latest_release_from(standard_endpoint()); }

}  // namespace folium::updates
