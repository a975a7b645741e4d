/*
 * Handles one connection of a line-based JSON-RPC 2.0 service: a line of text goes in, and a Step
 * that may hold a reply comes out. A line is checked for UTF-8 and nesting depth before it is
 * parsed, then split into id, method and params. Until an auth request with the right token has
 * set authenticated_, no request reaches send_; after that, line() passes requests to send_ and
 * blocks for the answer. The reply builders end a reply with a newline, so it is one line too.
 */
#include "folium/ui/control/wire.hpp"

#include <cmath>
#include <utility>

#include "folium/cos/utf8.hpp"

namespace folium_ui::control {

namespace {

using nlohmann::json;

bool blank_line(std::string_view text) {
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\v') return false;
  return true;
}

// The JSON reader's description without its exception prefix ("[json.exception…] ").
std::string json_reader_fault(const std::exception& e) {
  std::string text = e.what();
  if (const auto end = text.find("] "); text.starts_with("[") && end != std::string::npos)
    text.erase(0, end + 2);
  if (text.starts_with("parse error ")) text.erase(0, 12);
  return "parse error: " + text;
}

}  // namespace

std::string compact(const json& value) {
  // Indent -1 keeps the text on one line, as line breaks inside strings are escaped. With replace,
  // invalid UTF-8 in a string becomes U+FFFD instead of an exception.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

json measure(float value) {
  // JSON has no number for NaN or infinity, so both become null.
  if (!std::isfinite(value)) return nullptr;
  return static_cast<double>(value);
}

std::string rpc_error(const json& id, std::int64_t code, std::string_view message) {
  json reply;
  reply["error"] = json{{"code", code}, {"message", std::string(message)}};
  reply["id"] = id;
  reply["jsonrpc"] = "2.0";
  return compact(reply) + "\n";
}

std::string rpc_result(const json& id, const json& result) {
  json reply;
  reply["id"] = id;
  reply["jsonrpc"] = "2.0";
  reply["result"] = result;
  return compact(reply) + "\n";
}

bool token_matches(std::string_view given, std::string_view token) {
  if (given.size() != token.size()) return false;
  // Differences are gathered over the full length with no early exit, so the time taken doesn't
  // depend on where the first wrong byte is.
  unsigned difference = 0;
  for (std::size_t i = 0; i < token.size(); ++i)
    difference |= static_cast<unsigned char>(given[i]) ^ static_cast<unsigned char>(token[i]);
  return difference == 0;
}

bool valid_utf8(std::string_view text) { return folium_cos::utf8::valid_utf8(text); }

bool nests_deeper_than(std::string_view line, int limit) {
  // Brackets inside strings don't count, and an escaped quote doesn't end a string. With limit 2,
  // "[[1]]" passes and "[[[" is stopped at its third bracket.
  int depth = 0;
  bool in_string = false, escaped = false;
  for (char c : line) {
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

Connection::Connection(std::string token, std::function<std::shared_ptr<ReplySlot>(json)> send,
                       double answer_seconds)
    : token_(std::move(token)), send_(std::move(send)), answer_seconds_(answer_seconds) {}

Connection::Step Connection::too_long() {
  if (!authenticated_) return {std::nullopt, true};
  return {rpc_error(nullptr, kParseError, "parse error: the line is longer than 16 MiB"), false};
}

Connection::Step Connection::line(std::string_view text) {
  if (!valid_utf8(text)) return {std::nullopt, true};
  if (blank_line(text)) return {};
  json request;
  std::optional<std::string> fault;
  if (nests_deeper_than(text, kNestingLimit)) {
    fault =
        "parse error: the request nests deeper than " + std::to_string(kNestingLimit) + " levels";
  } else {
    try {
      request = json::parse(text);
    } catch (const json::exception& e) {
      fault = json_reader_fault(e);
    }
  }
  // Without a parsed request there is no id to echo, so the reply carries null.
  if (fault) return {rpc_error(nullptr, kParseError, *fault), !authenticated_};

  json id = nullptr;
  std::string method;
  json params = nullptr;
  // JSON that isn't an object goes on with a null id, null params and an empty method.
  if (request.is_object()) {
    if (auto it = request.find("id"); it != request.end()) id = *it;
    if (auto it = request.find("method"); it != request.end() && it->is_string())
      method = it->get<std::string>();
    if (auto it = request.find("params"); it != request.end()) params = *it;
  }

  if (!authenticated_) {
    const auto token = params.is_object() ? params.find("token") : params.end();
    if (method == "auth" && params.is_object() && token != params.end() && token->is_string() &&
        token_matches(token->get_ref<const std::string&>(), token_)) {
      authenticated_ = true;
      return {rpc_result(id, json{{"ok", true}}), false};
    }
    return {rpc_error(id, kNotAuthenticated, "authenticate first: auth {token}"), true};
  }

  auto slot = send_(json{{"method", method}, {"params", params}});
  auto answer = slot->wait(answer_seconds_);
  // An empty answer means the wait ran out; a present one holds either a result or an error text.
  if (!answer) {
    slot->abandon();
    return {rpc_error(id, kNoAnswer, "the app did not answer within 30 s"), false};
  }
  if (!*answer) return {rpc_error(id, kMethodFailed, answer->error()), false};
  return {rpc_result(id, **answer), false};
}

}  // namespace folium_ui::control
