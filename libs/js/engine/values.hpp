#pragma once
// Services every host function uses: texts in and out of the engine, errors, the run's
// host record and fields by name. A function answering std::nullopt or false has left an
// exception pending in the context (or, for a fault, stopped the run uncatchably).

#include <jsapi.h>
#include <js/CallArgs.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/js/records.hpp"
#include "run_state.hpp"

namespace folium_js {

// Undefined and null give the empty text; anything else the engine's ToString, as UTF-8
// with unpaired surrogates written as \uXXXX.
std::optional<std::string> text(JSContext* cx, JS::HandleValue value);
// A TypeError value carrying `message`.
JS::Value error(JSContext* cx, std::string_view message);
// Throws a TypeError with `message` into the script; answers false.
bool fail(JSContext* cx, std::string_view message);
// An array gives the text of each element; undefined and null nothing; else one text.
std::optional<std::vector<std::string>> strings(JSContext* cx, JS::HandleValue value);
// The message argument of alert and launchURL: a plain object's property `name`, else the
// value itself, as text.
std::optional<std::string> message(JSContext* cx, JS::HandleValue value, const char* name);
// UTF-8 into an engine string; invalid bytes become U+FFFD.
JSString* new_string(JSContext* cx, std::string_view utf8);
// Sets `out` to the engine string of `utf8`; false when the engine could not make it.
bool set_text(JSContext* cx, JS::MutableHandleValue out, std::string_view utf8);
// An engine string as UTF-8 (unpaired surrogates as \uXXXX).
bool utf8_of(JSContext* cx, JSString* str, std::string& out);

// The run's state, or a pending "the script host is not set up".
detail::RunState* run_state(JSContext* cx);

enum class Borrow { Read, Write };
class HostBorrow;

// The run's host record, borrowed for reading or for writing for one host function call;
// nothing and a pending "the script host is not set up" when the context holds none. A
// borrow that conflicts with one still held is a program fault (the run then ends with the
// internal-error text).
std::optional<HostBorrow> host(JSContext* cx, Borrow borrow);

class HostBorrow {
 public:
  HostBorrow(HostBorrow&& other) noexcept : state_(other.state_), writing_(other.writing_) {
    other.state_ = nullptr;
  }
  HostBorrow(const HostBorrow&) = delete;
  HostBorrow& operator=(const HostBorrow&) = delete;
  HostBorrow& operator=(HostBorrow&&) = delete;
  ~HostBorrow();
  Host& operator*() const { return state_->host; }
  Host* operator->() const { return &state_->host; }

 private:
  friend std::optional<HostBorrow> host(JSContext* cx, Borrow borrow);
  HostBorrow(detail::RunState* state, bool writing) : state_(state), writing_(writing) {}
  detail::RunState* state_;
  bool writing_;
};

// The position of the first field named exactly `name`, or a pending "no field named {}".
std::optional<std::size_t> field_index(JSContext* cx, std::string_view name);
// A copy of the field named `name`.
std::optional<FieldState> read(JSContext* cx, std::string_view name);

// What the host keeps for the scripts counts against the run's memory cap, like the
// engine's heap: a loop of console lines or a list of a million long texts would otherwise
// fill the machine's memory from a heap of a few megabytes. `hold` counts bytes about to be
// kept and, past the cap, stops the run uncatchably with the memory text and answers false;
// it comes before the host takes what it counts, so a stopped run keeps none of it.
std::size_t held(std::string_view text);
std::size_t held(const std::vector<std::string>& texts);
std::size_t held(const Request& request);
// The texts of a field that scripts can change.
std::size_t held(const FieldState& field);
bool hold(JSContext* cx, std::size_t bytes);
// What the host holds went from `was` bytes to `now` (not more than `was`).
void rehold(JSContext* cx, std::size_t was, std::size_t now);
// Holds and appends one request to the host's requests.
bool add_request(JSContext* cx, Request request);

// Marks the run as faulted: the host functions answer false with nothing pending, which
// the engine cannot catch, and the run ends with the internal-error text.
bool fault(JSContext* cx);

// A host function's body; `native` is the engine's calling form around it. A C++ exception
// must never unwind through the engine's frames, so it becomes a fault at this edge.
using Body = bool (*)(JSContext* cx, JS::CallArgs& args);
template <Body F>
bool native(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  try {
    return F(cx, args);
  } catch (...) {
    return fault(cx);
  }
}

// Host functions that do nothing, or answer null.
bool noop(JSContext* cx, unsigned argc, JS::Value* vp);
bool response(JSContext* cx, unsigned argc, JS::Value* vp);

// Truncation toward zero, NaN giving 0, saturated to the target range.
std::uint64_t to_index(double x);
std::int64_t to_i64(double x);
std::int32_t to_i32(double x);

}  // namespace folium_js
