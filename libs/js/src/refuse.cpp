// The refusal scan: the engine's parser recurses on brackets, unary operators and
// conditional expressions, so sources that nest them deeply could exhaust its stack
// before any limit of ours applies. One pass over the bytes, three counters.

#include "folium/js/run.hpp"

namespace folium_js {
namespace {

constexpr int kMaxDepth = 64;
constexpr int kMaxUnaryRun = 64;
constexpr int kMaxQuestions = 4096;
const ScriptError kTooDeep = ScriptError::of(ScriptErrorKind::NestedTooDeeply);

}  // namespace

// The same check as refuse_script, with the error reduced to its message.
std::optional<std::string> refuse(std::string_view source) {
  if (auto refused = refuse_script(source)) return refused->message();
  return std::nullopt;
}

std::optional<ScriptError> refuse_script(std::string_view source) {
  // Checked first, so the scan below has a bounded length.
  if (source.size() > kMaxSourceBytes)
    return ScriptError::source_too_long(source.size() / 1024, kMaxSourceBytes / 1024);
  int depth = 0;
  int unary = 0;
  int questions = 0;
  const std::size_t n = source.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = source[i];
    switch (c) {
      // White space leaves the unary run as it is, so "- - -x" still counts three. Comments do the
      // same.
      case '\t':
      case '\n':
      case '\f':
      case '\r':
      case ' ':
        ++i;
        break;
      case '!':
      case '+':
      case '-':
      case '~':
        // A run of 64 passes and the next operator is refused. Any operand in between resets it,
        // so "a+b-c" never gets past one.
        if (++unary > kMaxUnaryRun) return kTooDeep;
        ++i;
        break;
      case '"':
      case '\'': {
        ++i;
        // Brackets and operators inside a string must not count. The string ends at its own quote
        // or at a line break.
        while (i < n) {
          const char s = source[i];
          if (s == '\\') {
            // Skips the escaped character too, so \" does not end the string. A backslash as the
            // last byte carries i past the end, hence the clamp after the loop.
            i += 2;
            continue;
          }
          ++i;
          if (s == c || s == '\n') break;
        }
        if (i > n) i = n;
        unary = 0;
        break;
      }
      case '(':
      case '[':
      case '{':
        if (++depth > kMaxDepth) return kTooDeep;
        unary = 0;
        ++i;
        break;
      case ')':
      case ']':
      case '}':
        // Stray closers stop at zero; a negative depth would let later openers nest beyond the
        // limit.
        if (depth > 0) --depth;
        unary = 0;
        ++i;
        break;
      case '/':
        if (i + 1 < n && source[i + 1] == '*') {
          const std::size_t end = source.find("*/", i + 2);
          i = end == std::string_view::npos ? n : end + 2;
        } else if (i + 1 < n && source[i + 1] == '/') {
          const std::size_t end = source.find('\n', i + 2);
          i = end == std::string_view::npos ? n : end;
        } else {
          unary = 0;
          ++i;
        }
        break;
      case '?':
        // A total for the whole source that never goes down, unlike depth.
        if (++questions > kMaxQuestions) return kTooDeep;
        unary = 0;
        ++i;
        break;
      default:
        unary = 0;
        ++i;
        break;
    }
  }
  return std::nullopt;
}

}  // namespace folium_js
