#pragma once
// The control channel's wire protocol: one JSON-RPC 2.0 request per line, one compact
// reply line per request, authentication by the token before anything else, and the
// limits that keep a hostile peer from exhausting the program (line lengths, nesting
// depth). The socket work is in channel.cpp; what is decided per line is here.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "folium/ui/control/frames.hpp"

namespace folium_ui::control {

// The error codes of a reply.
inline constexpr std::int64_t kParseError = -32700;
inline constexpr std::int64_t kMethodFailed = -32000;
inline constexpr std::int64_t kNotAuthenticated = -32001;
inline constexpr std::int64_t kNoAnswer = -32002;

// Before authentication a peer may send at most this much on one line; after it, a
// request (a path, a long text to type) may be far longer, up to the second limit.
inline constexpr std::size_t kLineLimitBeforeAuth = 64 * 1024;
inline constexpr std::size_t kLineLimit = 16 * 1024 * 1024;
// Arrays and objects deeper than this are refused before the JSON reader sees them.
inline constexpr int kNestingLimit = 64;

// The compact text of `value` with members in byte order; text that is not valid UTF-8
// (a file name, say) is written with replacement characters rather than failing.
std::string compact(const nlohmann::json& value);

// A single-precision measure as JSON: widened to double, null when not finite.
nlohmann::json measure(float value);

// {"error":{"code":…,"message":…},"id":…,"jsonrpc":"2.0"} and
// {"id":…,"jsonrpc":"2.0","result":…}, each followed by LF.
std::string rpc_error(const nlohmann::json& id, std::int64_t code, std::string_view message);
std::string rpc_result(const nlohmann::json& id, const nlohmann::json& result);

// Equal length first, then every byte pair combined before deciding, so that the time
// taken does not tell where a wrong token first differs.
bool token_matches(std::string_view given, std::string_view token);

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool valid_utf8(std::string_view text);

// Whether arrays and objects in `line` nest deeper than `limit` (strings are skipped).
bool nests_deeper_than(std::string_view line, int limit);

// What a connection does with one line. `send` hands an authenticated request to the UI
// thread and gives its reply slot; `answer_seconds` is how long a reply is waited for.
class Connection {
 public:
  Connection(std::string token, std::function<std::shared_ptr<ReplySlot>(nlohmann::json)> send,
             double answer_seconds);

  struct Step {
    std::optional<std::string> reply;  // the line to write, LF included
    bool close = false;                // end the connection after writing it
  };
  // One complete line without its LF (a CR before it already dropped). Blank lines get
  // no reply; a line that is not UTF-8 ends the connection without one.
  Step line(std::string_view text);
  // A line that grew past the limit: before authentication the connection ends without a
  // reply, after it the peer is told and the rest of the line is skipped.
  Step too_long();

  bool authenticated() const { return authenticated_; }

 private:
  std::string token_;
  std::function<std::shared_ptr<ReplySlot>(nlohmann::json)> send_;
  double answer_seconds_;
  bool authenticated_ = false;
};

}  // namespace folium_ui::control
