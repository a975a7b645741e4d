// The time-stamp transport over HTTP: one POST of the request to the address the user gave,
// following at most three redirects that stay on the same scheme and host.

#include <curl/curl.h>

#include <memory>
#include <string>

#include "folium/platform/curl.hpp"
#include "folium/sign/pdf.hpp"
#include "folium/sign/timestamp.hpp"

namespace folium_sign::pdf {
namespace {

// Applies to each request and not to the whole exchange: with three redirects, four requests may
// take 30 seconds each.
constexpr long kTimeLimitMs = 30'000;
constexpr int kMaxRedirects = 3;
// One byte over the response limit, so that the reader refuses a longer answer without the
// transport holding more of it.
constexpr std::size_t kBodyCap = timestamp::kMaxResponse + 1;

struct Body {
  std::vector<std::uint8_t> bytes;
  bool cut = false;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  const std::size_t n = size * count;
  // The kept bytes do not exceed kBodyCap, so this cannot wrap. With 10 bytes of room and a chunk
  // of 16, 10 are kept and the transfer is cut.
  const std::size_t room = kBodyCap - body->bytes.size();
  const std::size_t take = n < room ? n : room;
  body->bytes.insert(body->bytes.end(), data, data + take);
  // Filling the cap exactly counts as cut too, since kBodyCap is already one byte more than an
  // acceptable response.
  if (take < n || body->bytes.size() >= kBodyCap) {
    body->cut = true;
    return 0;  // stop the transfer: the reader needs no more to refuse it
  }
  return n;
}

SignError unreachable(std::string_view why) {
  return SignError::of(SignError::Kind::TimestampUnreachable, std::string(why));
}

// The scheme and host of an address, lower case as libcurl normalises them.
std::optional<std::pair<std::string, std::string>> origin(const folium_platform::curl::Library& lib,
                                                          const std::string& url) {
  std::unique_ptr<CURLU, decltype(lib.url_cleanup)> u(lib.url(), lib.url_cleanup);
  if (!u || lib.url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
  char* scheme = nullptr;
  char* host = nullptr;
  std::optional<std::pair<std::string, std::string>> out;
  if (lib.url_get(u.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
      lib.url_get(u.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK)
    out = std::pair{std::string(scheme), std::string(host)};
  // libcurl allocated these strings, and the scheme may be set although the host call failed, so
  // each is freed on its own.
  if (scheme) lib.free(scheme);
  if (host) lib.free(host);
  return out;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, SignError> HttpTimestampTransport::send(
    std::span<const std::uint8_t> request) const {
  const folium_platform::curl::Library* lib = folium_platform::curl::library();
  if (!lib) return std::unexpected(unreachable("the HTTP client could not start"));
  std::string url = url_;
  const auto first = origin(*lib, url);
  if (!first) return std::unexpected(unreachable(lib->easy_strerror(CURLE_URL_MALFORMAT)));
  if (first->first != "http" && first->first != "https")
    return std::unexpected(unreachable(lib->easy_strerror(CURLE_UNSUPPORTED_PROTOCOL)));
  // Each pass posts the whole request again on a fresh handle. Redirects are followed by hand,
  // with FOLLOWLOCATION off, so that the next address can be checked before anything is sent to
  // it.
  for (int redirects = 0;; ++redirects) {
    std::unique_ptr<CURL, decltype(lib->easy_cleanup)> curl(lib->easy_init(), lib->easy_cleanup);
    if (!curl) return std::unexpected(unreachable("the HTTP client could not start"));
    CURL* h = curl.get();
    std::unique_ptr<curl_slist, decltype(lib->slist_free_all)> headers(
        lib->slist_append(nullptr, "Content-Type: application/timestamp-query"),
        lib->slist_free_all);
    // slist_append returns the head of the same list, so the pointer is released first; otherwise
    // reset() would free the list it has just been given.
    headers.reset(lib->slist_append(headers.release(), "Accept: application/timestamp-reply"));
    Body body;
    char error[CURL_ERROR_SIZE] = {};
    lib->easy_setopt(h, CURLOPT_URL, url.c_str());
    lib->easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    lib->easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    lib->easy_setopt(h, CURLOPT_POST, 1L);
    // libcurl does not copy these bytes, so the request must stay valid through easy_perform. The
    // explicit size lets it contain zero bytes.
    lib->easy_setopt(h, CURLOPT_POSTFIELDS, request.data());
    lib->easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.size()));
    lib->easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    lib->easy_setopt(h, CURLOPT_TIMEOUT_MS, kTimeLimitMs);
    lib->easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Turns a status of 400 or more into a curl error, so that an error page is not returned as a
    // reply.
    lib->easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    lib->easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    lib->easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
    lib->easy_setopt(h, CURLOPT_WRITEDATA, &body);
    const CURLcode rc = lib->easy_perform(h);
    // Tested before rc, because stopping the transfer from on_body makes easy_perform report a
    // write error although the bytes are wanted.
    if (body.cut) return std::move(body.bytes);
    if (rc != CURLE_OK)
      return std::unexpected(
          unreachable(error[0] != '\0' ? std::string(error) : std::string(lib->easy_strerror(rc))));
    long status = 0;
    lib->easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status < 300 || status >= 400) return std::move(body.bytes);
    char* next = nullptr;
    lib->easy_getinfo(h, CURLINFO_REDIRECT_URL, &next);
    if (!next) return std::move(body.bytes);
    // Counts the redirects already followed: those met at 0, 1 and 2 are taken, and a fourth, met
    // at 3, is refused.
    if (redirects >= kMaxRedirects)
      return std::unexpected(unreachable(lib->easy_strerror(CURLE_TOO_MANY_REDIRECTS)));
    // Copied because next belongs to the handle, which is freed at the end of this pass.
    const std::string target = next;
    // A target that cannot be parsed has no origin and so differs from first as well; a change
    // from http to https is also refused.
    if (origin(*lib, target) != first)
      return std::unexpected(unreachable("it redirected to another address"));
    url = target;
  }
}

}  // namespace folium_sign::pdf
