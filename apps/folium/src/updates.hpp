#pragma once
// One request to the releases web API for the project's latest release. It blocks (up
// to its 10-second limit) and so runs only on the update check's worker thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "folium/ui/updates/updates.hpp"

namespace folium::updates {

using folium_ui::updates::CheckResult;
using folium_ui::updates::Release;
using folium_ui::updates::UpdateError;

// Where the request goes and which certificates it trusts. The program always uses
// `standard_endpoint`; tests point it at a local server.
struct Endpoint {
  std::string base;  // scheme and authority, "https://api.github.com"
  std::string owner;
  std::string repository;
  std::string release_page;  // the page listing the releases
  std::string ca_file;       // the system's bundle of trusted root certificates
};
Endpoint standard_endpoint();

inline constexpr std::size_t kMaxAnswerBytes = 1'048'576;
inline constexpr long kTimeLimitMs = 10'000;
inline constexpr std::string_view kUserAgent = "Folium/0.7.1";

// The certificates of a PEM bundle that OpenSSL can read, again as PEM; unreadable ones
// are left out. Reads at most 16 MiB of the file.
std::string trusted_certificates(const std::string& path, std::size_t& count);

// The rate-limit sentence for a 403 answer with this "x-ratelimit-reset" value.
UpdateError rate_limited(std::optional<std::string_view> reset, std::uint64_t now);
// The release page address in `html_url` when it is one of the project's, else the
// release page itself.
std::string page_of(const std::string* html_url, std::string_view release_page);
// What an answer that arrived means.
CheckResult read_answer(long status, std::optional<std::string_view> reset, std::string_view body,
                        bool body_too_long, std::uint64_t now, std::string_view release_page);

CheckResult latest_release_from(const Endpoint& endpoint);
// The update function the application installs.
CheckResult latest_release();

}  // namespace folium::updates
