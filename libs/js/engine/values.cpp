/*
 * Carries values between the engine and the host, and guards the host's records and memory budget.
 * Script values come in through `text` and go back through `set_text`. A failure is reported as
 * false or an empty optional, and either leaves an exception pending that scripts can catch, or
 * records a stop reason in the run's state with nothing pending, which ends the run. The host is
 * reached through counted borrows, and what it keeps is charged against the run's cap before it is
 * stored.
 */
#include "engine/values.hpp"

#include "engine/utf8.hpp"

#include <js/Array.h>
#include <js/Conversions.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/PropertyAndElement.h>
#include <js/String.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <variant>

#include "folium/js/run.hpp"

namespace folium_js {
namespace {

constexpr std::uint32_t kMaxArrayLength = 1'048'576;

// The host's own errors are TypeErrors whose whole text is the message.
const JSErrorFormatString kTypeErrorFormat = {"FoliumTypeError", "{0}", 1, JSEXN_TYPEERR};
const JSErrorFormatString* type_error_format(void*, unsigned) { return &kTypeErrorFormat; }

// Gives null quietly when there is no run state, where `run_state` raises an error. The memory
// helpers use it and then apply no cap.
detail::RunState* state_of(JSContext* cx) {
  auto* state = static_cast<detail::RunState*>(JS_GetContextPrivate(cx));
  return state && state->tag == detail::RunState::kTag ? state : nullptr;
}

// Stops the run as its memory cap does: nothing pending, so no script can catch it.
bool out_of_memory(JSContext* cx, detail::RunState* state) {
  if (state) state->stop = detail::Stop::Memory;
  JS_ClearPendingException(cx);
  return false;
}

// Whether `bytes` more would still fit beside what the host holds.
bool fits(detail::RunState* state, std::size_t bytes) {
  // The first test keeps the unsigned subtraction from wrapping, as `rehold` can take the total
  // past the cap. Comparing with the remainder also avoids an overflowing sum.
  return !state || (state->held_bytes <= state->held_cap &&
                    bytes <= state->held_cap - state->held_bytes);
}


}  // namespace

// Appends to `out` without clearing it. On failure `out` must not be used.
bool utf8_of(JSContext* cx, JSString* str, std::string& out) {
  JSLinearString* linear = JS_EnsureLinearString(cx, str);
  if (!linear) return false;
  const std::size_t n = JS::GetLinearStringLength(linear);
  // Its UTF-8 form would be at least as long: more than the run may hold.
  if (n > kMaxHeapBytes) return out_of_memory(cx, state_of(cx));
  // `chars` points into the engine's heap, so nothing below may allocate there or trigger a
  // collection while it is in use.
  JS::AutoCheckCannotGC nogc;
  if (JS::LinearStringHasLatin1Chars(linear)) {
    const JS::Latin1Char* chars = JS::GetLatin1LinearStringChars(nogc, linear);
    out.reserve(out.size() + n);
    for (std::size_t i = 0; i < n; ++i) detail::append_utf8(out, chars[i]);
    return true;
  }
  const char16_t* chars = JS::GetTwoByteLinearStringChars(nogc, linear);
  out.reserve(out.size() + n);
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t u = chars[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && chars[i + 1] >= 0xDC00 &&
        chars[i + 1] <= 0xDFFF) {
      // A surrogate pair joins into one character: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which
      // is 1F600. The extra step skips the second half.
      detail::append_utf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (chars[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(u));
      out += escaped;
    } else {
      detail::append_utf8(out, u);
    }
  }
  return true;
}

// Each byte that starts no valid sequence becomes U+FFFD and the walk moves on by one byte, so
// malformed input gives a string rather than an error.
JSString* new_string(JSContext* cx, std::string_view utf8) {
  bool ascii = true;
  for (char c : utf8) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  // This call widens each byte to one character, which equals UTF-8 decoding for ASCII alone.
  if (ascii) return JS_NewStringCopyN(cx, utf8.data(), utf8.size());
  std::u16string units;
  units.reserve(utf8.size());
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = p[i];
    char32_t c = 0xFFFD;
    std::size_t len = 1;
    auto cont = [&](std::size_t k) { return i + k < n && (p[i + k] & 0xC0) == 0x80; };
    if (b < 0x80) {
      c = b;
    } else if (b >= 0xC2 && b <= 0xDF && cont(1)) {
      c = ((b & 0x1F) << 6) | (p[i + 1] & 0x3F);
      len = 2;
    } else if (b >= 0xE0 && b <= 0xEF && cont(1) && cont(2)) {
      const char32_t v = ((b & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F);
      // Refuses overlong forms and surrogates. E0 80 80 decodes to 0, so it fails here and its
      // three bytes become three replacement characters.
      if (v >= 0x800 && (v < 0xD800 || v > 0xDFFF)) {
        c = v;
        len = 3;
      }
    } else if (b >= 0xF0 && b <= 0xF4 && cont(1) && cont(2) && cont(3)) {
      const char32_t v = ((b & 0x07) << 18) | ((p[i + 1] & 0x3F) << 12) | ((p[i + 2] & 0x3F) << 6) |
                         (p[i + 3] & 0x3F);
      if (v >= 0x10000 && v <= 0x10FFFF) {
        c = v;
        len = 4;
      }
    }
    if (c >= 0x10000) {
      // For 1F600 the offset is F600: its upper bits give D83D and its low ten bits DE00.
      units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(c));
    }
    i += len;
  }
  return JS_NewUCStringCopyN(cx, units.data(), units.size());
}

bool set_text(JSContext* cx, JS::MutableHandleValue out, std::string_view utf8) {
  JSString* str = new_string(cx, utf8);
  if (!str) return false;
  out.setString(str);
  return true;
}

// Null and undefined give an empty text instead of their names. Other values go through the
// engine's conversion, which may run a script's toString, so callers must not hold a borrow of the
// host that such code could conflict with.
std::optional<std::string> text(JSContext* cx, JS::HandleValue value) {
  if (value.isNullOrUndefined()) return std::string();
  JS::RootedString str(cx, JS::ToString(cx, value));
  if (!str) return std::nullopt;
  std::string out;
  if (!utf8_of(cx, str, out)) return std::nullopt;
  return out;
}

bool fail(JSContext* cx, std::string_view message) {
  // The engine needs a terminated string, which a view does not promise.
  const std::string owned(message);
  JS_ReportErrorNumberUTF8(cx, type_error_format, nullptr, 0, owned.c_str());
  return false;
}

// Builds an error object without throwing it: the error is raised, picked up from the context and
// cleared. Undefined comes back if nothing was pending.
JS::Value error(JSContext* cx, std::string_view message) {
  fail(cx, message);
  JS::RootedValue exn(cx);
  if (!JS_GetPendingException(cx, &exn)) return JS::UndefinedValue();
  JS_ClearPendingException(cx);
  return exn;
}

// Null or undefined gives an empty list, an array gives one text per element, and any other value
// a list of one.
std::optional<std::vector<std::string>> strings(JSContext* cx, JS::HandleValue value) {
  std::vector<std::string> out;
  if (value.isNullOrUndefined()) return out;
  bool is_array = false;
  if (value.isObject()) {
    JS::RootedObject obj(cx, &value.toObject());
    if (!JS::IsArrayObject(cx, obj, &is_array)) return std::nullopt;
    if (is_array) {
      std::uint32_t length = 0;
      if (!JS::GetArrayLength(cx, obj, &length)) return std::nullopt;
      // Checked before the reserve, because a sparse array can report a huge length while holding
      // almost nothing.
      if (length > kMaxArrayLength) {
        fail(cx, "array length exceeds " + std::to_string(kMaxArrayLength));
        return std::nullopt;
      }
      out.reserve(length);
      JS::RootedValue element(cx);
      detail::RunState* state = state_of(cx);
      // A running total for this list alone. It is compared with the cap but not added to the
      // run's `held_bytes`.
      std::size_t bytes = held(out);
      for (std::uint32_t i = 0; i < length; ++i) {
        // Plain elements run no script code, so the engine would not look at the time
        // budget until the whole list is made.
        if (!JS_CheckForInterrupt(cx)) return std::nullopt;
        if (!JS_GetElement(cx, obj, i, &element)) return std::nullopt;
        auto t = text(cx, element);
        if (!t) return std::nullopt;
        bytes += held(*t);
        if (!fits(state, bytes)) {
          out_of_memory(cx, state);
          return std::nullopt;
        }
        out.push_back(std::move(*t));
      }
      return out;
    }
  }
  auto t = text(cx, value);
  if (!t) return std::nullopt;
  out.push_back(std::move(*t));
  return out;
}

// Takes the text from the member `name` of a plain object, or from the value itself. Arrays and
// functions are converted whole, although they are objects too.
std::optional<std::string> message(JSContext* cx, JS::HandleValue value, const char* name) {
  if (value.isObject()) {
    JS::RootedObject obj(cx, &value.toObject());
    bool is_array = false;
    if (!JS::IsArrayObject(cx, obj, &is_array)) return std::nullopt;
    if (!is_array && !JS::IsCallable(obj)) {
      JS::RootedValue member(cx);
      if (!JS_GetProperty(cx, obj, name, &member)) return std::nullopt;
      return text(cx, member);
    }
  }
  return text(cx, value);
}

detail::RunState* run_state(JSContext* cx) {
  auto* state = static_cast<detail::RunState*>(JS_GetContextPrivate(cx));
  if (!state || state->tag != detail::RunState::kTag) {
    fail(cx, "the script host is not set up");
    return nullptr;
  }
  return state;
}

// Returning false with nothing pending ends the script in a way it cannot catch, and the recorded
// stop makes the run report an internal error.
bool fault(JSContext* cx) {
  if (auto* state = static_cast<detail::RunState*>(JS_GetContextPrivate(cx))) {
    state->stop = detail::Stop::Fault;
  }
  JS_ClearPendingException(cx);
  return false;
}


// An estimate of the cost: the string object plus its characters, without spare capacity.
std::size_t held(std::string_view text) { return sizeof(std::string) + text.size(); }

std::size_t held(const std::vector<std::string>& texts) {
  std::size_t n = sizeof(std::vector<std::string>);
  for (const std::string& t : texts) n += held(t);
  return n;
}

std::size_t held(const Request& request) {
  return sizeof(Request) + std::visit(
                               [](const auto& r) -> std::size_t {
                                 using R = std::decay_t<decltype(r)>;
                                 if constexpr (std::is_same_v<R, request::Reset>) {
                                   return held(r.names);
                                 } else if constexpr (std::is_same_v<R, request::LaunchUrl> ||
                                                      std::is_same_v<R, request::Submit>) {
                                   return r.url.size();
                                 } else if constexpr (std::is_same_v<R, request::Focus>) {
                                   return r.name.size();
                                 } else {
                                   return 0;
                                 }
                               },
                               request);
}

// Call before storing the text. On refusal nothing is added to the total and the run stops for
// memory.
bool hold(JSContext* cx, std::size_t bytes) {
  detail::RunState* state = state_of(cx);
  if (!fits(state, bytes)) return out_of_memory(cx, state);
  if (state) state->held_bytes += bytes;
  return true;
}

// The run's starting total is summed with this same measure, so changes to a field must be charged
// with it too.
std::size_t held(const FieldState& f) {
  return held(f.values) + (f.text_color ? held(*f.text_color) : 0) +
         (f.fill_color ? held(*f.fill_color) : 0);
}

void rehold(JSContext* cx, std::size_t was, std::size_t now) {
  if (detail::RunState* state = state_of(cx)) {
    // The minimum keeps the unsigned total from wrapping below zero. The cap is not tested here; a
    // total beyond it makes the next `hold` fail.
    state->held_bytes -= std::min(was, state->held_bytes);
    state->held_bytes += now;
  }
}

bool add_request(JSContext* cx, Request request) {
  // Charged first, so a request that does not fit is not queued.
  if (!hold(cx, held(request))) return false;
  auto host = folium_js::host(cx, Borrow::Write);
  if (!host) return false;
  (*host)->requests.push_back(std::move(request));
  return true;
}

// Allows many readers or one writer. A write needs no borrow outstanding and a read needs no
// writer; a conflict ends the run instead of waiting. The returned object gives the borrow back
// when destroyed.
std::optional<HostBorrow> host(JSContext* cx, Borrow borrow) {
  detail::RunState* state = run_state(cx);
  if (!state) return std::nullopt;
  const bool writing = borrow == Borrow::Write;
  if (writing ? state->borrows != 0 : state->borrows < 0) {
    fault(cx);
    return std::nullopt;
  }
  if (writing) {
    state->borrows = -1;
  } else {
    ++state->borrows;
  }
  return HostBorrow(state, writing);
}

HostBorrow::~HostBorrow() {
  if (!state_) return;
  if (writing_) {
    state_->borrows = 0;
  } else {
    --state_->borrows;
  }
}

// Searches in order, so the first of several fields with the same name is found.
std::optional<std::size_t> field_index(JSContext* cx, std::string_view name) {
  auto host = folium_js::host(cx, Borrow::Read);
  if (!host) return std::nullopt;
  for (std::size_t i = 0; i < (*host)->fields.size(); ++i) {
    if ((*host)->fields[i].name == name) return i;
  }
  const std::string text = "no field named " + std::string(name);
  // The borrow is given back before the error is raised, so the engine is not entered with the
  // host still borrowed.
  host.reset();
  fail(cx, text);
  return std::nullopt;
}

// Returns a copy, so the caller can work on it without holding a borrow. The index remains right
// because no script runs between the two borrows.
std::optional<FieldState> read(JSContext* cx, std::string_view name) {
  auto index = field_index(cx, name);
  if (!index) return std::nullopt;
  auto host = folium_js::host(cx, Borrow::Read);
  if (!host) return std::nullopt;
  return (*host)->fields[*index];
}

bool noop(JSContext*, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setUndefined();
  return true;
}

bool response(JSContext*, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setNull();
  return true;
}

// Truncates, with NaN and negatives as 0. The bound is 2 to the 64th: casting a double that large
// is undefined in C++, so it is caught first.
std::uint64_t to_index(double x) {
  if (std::isnan(x) || x <= 0) return 0;
  if (x >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(x);
}

// Truncates toward zero, so -1.9 gives -1, and saturates at both ends. The range tests must
// precede the cast, which is undefined for values that do not fit.
std::int64_t to_i64(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (x <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

std::int32_t to_i32(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (x <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(x);
}

}  // namespace folium_js
