#include "folium/edit/bidi.hpp"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "bidi_faults.hpp"
#include "code_points.hpp"

namespace folium_edit::bidi {

namespace {

using code_points::step;

bool in(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }

bool digit(char32_t c) {
  return in(c, 0x30, 0x39) || in(c, 0x0660, 0x0669) || in(c, 0x06F0, 0x06F9);
}

bool rtl_letter(char32_t c) {
  return (in(c, 0x0590, 0x08FF) || in(c, 0xFB1D, 0xFDFF) || in(c, 0xFE70, 0xFEFC) ||
          in(c, 0x10800, 0x10FFF) || in(c, 0x1E800, 0x1EFFF)) &&
         !digit(c);
}

bool ltr_letter(char32_t c) {
  if (in(c, 'A', 'Z') || in(c, 'a', 'z')) return true;
  if (c < 0xAA || rtl_letter(c)) return false;
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) != 0;
}

std::uint8_t class_of(char32_t c) {
  if (digit(c)) return kDigit;
  if (rtl_letter(c)) return kRightToLeft;
  if (ltr_letter(c)) return kLeftToRight;
  return kNeutral;
}

bool format_char(char32_t c) {
  return in(c, 0x202A, 0x202E) || in(c, 0x2066, 0x2069) || c == 0x200E || c == 0x200F ||
         c == 0x061C;
}

char32_t partner(char32_t c) {
  switch (c) {
    case '(': return ')';
    case ')': return '(';
    case '<': return '>';
    case '>': return '<';
    case '[': return ']';
    case ']': return '[';
    case '{': return '}';
    case '}': return '{';
    case 0xAB: return 0xBB;
    case 0xBB: return 0xAB;
    default: return c;
  }
}

bool has_rtl(std::u32string_view chars) {
  for (const char32_t c : chars) {
    step();
    if (rtl_letter(c)) return true;
  }
  return false;
}

bool rtl_base_of(std::u32string_view chars) {
  std::size_t rtl = 0;
  std::size_t ltr = 0;
  for (const char32_t c : chars) {
    step();
    if (is_mark(c)) continue;
    if (rtl_letter(c)) {
      ++rtl;
    } else if (ltr_letter(c)) {
      ++ltr;
    }
  }
  return rtl > ltr;
}

bool balanced_of(std::u32string_view chars) {
  std::u32string openers;
  for (const char32_t c : chars) {
    step();
    if (c == '(' || c == '[' || c == '{') {
      openers.push_back(c);
    } else if (c == ')' || c == ']' || c == '}') {
      if (openers.empty() || openers.back() != partner(c)) return false;
      openers.pop_back();
    }
  }
  return openers.empty();
}

// A cluster as the reordering passes move it: a span of a code point buffer, its class,
// and whether its first character is written mirrored (mirroring twice gives it back).
struct Unit {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  std::uint8_t cls = kNeutral;
  bool mirrored = false;
};

std::vector<Unit> units_of(std::u32string_view chars, std::size_t from, std::size_t to) {
  std::vector<Unit> units;
  for (std::size_t i = from; i < to; ++i) {
    step();
    const char32_t c = chars[i];
    if (is_mark(c) && !units.empty()) {
      units.back().end = static_cast<std::uint32_t>(i + 1);
    } else {
      units.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i + 1), class_of(c), false});
    }
  }
  return units;
}

void write(std::u32string& out, std::u32string_view chars, const Unit& u) {
  if (u.begin == u.end) return;
  const char32_t first = chars[u.begin];
  out.push_back(u.mirrored ? partner(first) : first);
  for (std::uint32_t i = u.begin + 1; i < u.end; ++i) out.push_back(chars[i]);
}

void reverse_mirrored(std::vector<Unit>& units, std::size_t from, std::size_t to) {
  std::reverse(units.begin() + static_cast<std::ptrdiff_t>(from),
               units.begin() + static_cast<std::ptrdiff_t>(to));
  for (std::size_t i = from; i < to; ++i) {
    step();
    units[i].mirrored = !units[i].mirrored;
  }
}

bool strong_or_digit(std::uint8_t cls) { return cls == kLeftToRight || cls == kDigit; }

// Each run of the units from `from` to `to` that begins at a unit whose class `begins` takes:
// `last(i)` gives the run's last unit, `act(i, last + 1)` is done to it and the walk goes on
// after it.
template <class Begins, class Last, class Act>
void for_each_run(std::vector<Unit>& u, std::size_t from, std::size_t to, Begins begins,
                  Last last, Act act) {
  std::size_t i = from;
  while (i < to) {
    step();
    if (!begins(u[i].cls)) {
      ++i;
      continue;
    }
    const std::size_t end = last(i);
    act(i, end + 1);
    i = end + 1;
  }
}

// Left-to-right runs of a right-to-left line, reversed back into reading order.
void restore_ltr_runs(std::vector<Unit>& u, bool join_numbers) {
  const std::size_t n = u.size();
  // The index of the nearest non-neutral unit at or after each position (n when none), so that
  // deciding whether a neutral stands between a letter and a digit costs nothing.
  std::vector<std::size_t> next_strong(n + 1, n);
  for (std::size_t i = n; i-- > 0;) {
    step();
    next_strong[i] = u[i].cls == kNeutral ? next_strong[i + 1] : i;
  }
  const auto last = [&](std::size_t i) {
    std::size_t end = i;
    for (std::size_t j = i + 1; j < n; ++j) {
      step();
      const std::uint8_t cls = u[j].cls;
      if (strong_or_digit(cls)) {
        end = j;
      } else if (cls == kNeutral) {
        if (join_numbers) continue;
        const std::size_t after = next_strong[j];
        if (after == n) continue;
        const std::uint8_t before_cls = u[end].cls;
        const std::uint8_t after_cls = u[after].cls;
        if ((before_cls == kLeftToRight && after_cls == kDigit) ||
            (before_cls == kDigit && after_cls == kLeftToRight)) {
          break;
        }
      } else {
        break;
      }
    }
    return end;
  };
  for_each_run(u, 0, n, strong_or_digit, last,
               [&](std::size_t from, std::size_t to) { reverse_mirrored(u, from, to); });
}

bool number_separator(std::u32string_view chars, const Unit& unit) {
  if (unit.end - unit.begin != 1) return false;
  const char32_t c = chars[unit.begin];
  return c == '+' || c == ',' || c == '-' || c == '.' || c == '/' || c == ':';
}

// Numbers inside a reversed right-to-left run put back into left-to-right order.
void restore_numbers(std::u32string_view chars, std::vector<Unit>& u, std::size_t from,
                     std::size_t to) {
  const auto last = [&](std::size_t i) {
    std::size_t end = i;
    std::size_t j = i + 1;
    while (j < to) {
      step();
      if (u[j].cls == kDigit) {
        end = j;
        ++j;
      } else if (j + 1 < to && u[j + 1].cls == kDigit && number_separator(chars, u[j])) {
        j += 2;
        end = j - 1;
      } else {
        break;
      }
    }
    return end;
  };
  for_each_run(
      u, from, to, [](std::uint8_t cls) { return cls == kDigit; }, last,
      [&](std::size_t begin, std::size_t end) { reverse_mirrored(u, begin, end); });
}

// Right-to-left runs of a left-to-right line, reversed into reading order.
void restore_rtl_runs(std::u32string_view chars, std::vector<Unit>& u, bool join_numbers) {
  const std::size_t n = u.size();
  const auto last = [&](std::size_t i) {
    std::size_t end = i;
    for (std::size_t j = i + 1; j < n; ++j) {
      step();
      const std::uint8_t cls = u[j].cls;
      if (cls == kRightToLeft) {
        end = j;
      } else if (cls == kNeutral || (join_numbers && cls == kDigit)) {
        continue;
      } else {
        break;
      }
    }
    return end;
  };
  for_each_run(
      u, 0, n, [](std::uint8_t cls) { return cls == kRightToLeft; }, last,
      [&](std::size_t begin, std::size_t end) {
        reverse_mirrored(u, begin, end);
        restore_numbers(chars, u, begin, end);
      });
}

std::u32string read_units(std::u32string_view chars, std::vector<Unit> u, bool rtl,
                          bool join_numbers) {
  if (rtl) {
    reverse_mirrored(u, 0, u.size());
    restore_ltr_runs(u, join_numbers);
  } else {
    restore_rtl_runs(chars, u, join_numbers);
  }
  std::u32string out;
  out.reserve(chars.size());
  for (const Unit& unit : u) {
    step();
    write(out, chars, unit);
  }
  return out;
}

// --- The bidirectional algorithm's library, behind a status that every call checks.

thread_local int fail_from = -1;
thread_local int call_count = 0;

UErrorCode status_for_call() {
  const int call = call_count++;
  return fail_from >= 0 && call >= fail_from ? U_INTERNAL_PROGRAM_ERROR : U_ZERO_ERROR;
}

struct CloseBidi {
  void operator()(UBiDi* b) const { ubidi_close(b); }
};

// Lines up to this many UTF-16 units keep their buffers with the thread for the next line.
constexpr std::size_t kKeptUnits = 1 << 16;

// Appends the visual order of one line (no line feed in it) to `out`; false when the
// library failed, with `out` then in an unspecified state.
bool line_to_visual(std::u32string_view chars, std::size_t from, std::size_t to, bool rtl,
                    UBiDi* bidi, std::u32string& out) {
  if (from == to) return true;
  // The library counts in UTF-16 units: the line in UTF-16, and for every unit the index of
  // the code point it belongs to. Both buffers stay with the thread for its next line.
  thread_local std::u16string utf16;
  thread_local std::vector<std::uint32_t> char_at;
  utf16.clear();
  char_at.clear();
  // An unusually long line does not keep its memory with the thread.
  struct Release {
    ~Release() {
      if (utf16.capacity() > kKeptUnits) {
        std::u16string().swap(utf16);
        std::vector<std::uint32_t>().swap(char_at);
      }
    }
  } release;
  for (std::size_t i = from; i < to; ++i) {
    step();
    const char32_t c = chars[i];
    if (c >= 0x10000) {
      utf16.push_back(static_cast<char16_t>(0xD7C0 + (c >> 10)));
      utf16.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
      char_at.push_back(static_cast<std::uint32_t>(i));
    } else {
      utf16.push_back(static_cast<char16_t>(c));
    }
    char_at.push_back(static_cast<std::uint32_t>(i));
  }
  char_at.push_back(static_cast<std::uint32_t>(to));
  if (utf16.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return false;

  UErrorCode status = status_for_call();
  ubidi_setPara(bidi, utf16.data(), static_cast<int32_t>(utf16.size()),
                static_cast<UBiDiLevel>(rtl ? 1 : 0), nullptr, &status);
  if (U_FAILURE(status)) return false;
  status = status_for_call();
  const int32_t runs = ubidi_countRuns(bidi, &status);
  if (U_FAILURE(status) || runs < 0) return false;
  for (int32_t r = 0; r < runs; ++r) {
    step();
    int32_t start = 0;
    int32_t length = 0;
    const UBiDiDirection direction = ubidi_getVisualRun(bidi, r, &start, &length);
    if (start < 0 || length < 0 || static_cast<std::size_t>(start) + static_cast<std::size_t>(length) > utf16.size()) {
      return false;
    }
    const std::size_t run_from = char_at[static_cast<std::size_t>(start)];
    const std::size_t run_to = char_at[static_cast<std::size_t>(start + length)];
    if (direction == UBIDI_LTR) {
      out.append(chars.substr(run_from, run_to - run_from));
      continue;
    }
    // The run's clusters from the last to the first: a cluster starts at a character that
    // is not a mark, or at the run's start.
    std::size_t end = run_to;
    while (end > run_from) {
      std::size_t begin = end - 1;
      while (begin > run_from && is_mark(chars[begin])) {
        step();
        --begin;
      }
      step();
      write(out, chars, {static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end), kNeutral, true});
      end = begin;
    }
  }
  return true;
}

// One bidirectional object per thread, kept between lines: it keeps the memory its last
// line needed instead of allocating it again for every line of a page.
std::unique_ptr<UBiDi, CloseBidi>& thread_bidi() {
  thread_local std::unique_ptr<UBiDi, CloseBidi> bidi(ubidi_open());
  if (bidi == nullptr) bidi.reset(ubidi_open());
  return bidi;
}

// The visual order of text that holds no format character and whose base direction is `rtl`.
std::u32string visual_with(std::u32string chars, bool rtl) {
  UErrorCode status = status_for_call();
  auto& owner = thread_bidi();
  UBiDi* bidi = owner.get();
  // Opening reports no status of its own; a forced failure stands in for one.
  if (bidi == nullptr || U_FAILURE(status)) return chars;
  // After an unusually long text the object is opened anew for the next one, which gives its
  // memory back.
  struct Drop {
    std::unique_ptr<UBiDi, CloseBidi>& owner;
    bool long_text;
    ~Drop() {
      if (long_text) owner.reset();
    }
  } drop{owner, chars.size() > kKeptUnits};

  std::u32string out;
  out.reserve(chars.size());
  std::size_t from = 0;
  while (from <= chars.size()) {
    step();
    const std::size_t feed = chars.find(U'\n', from);
    const std::size_t to = feed == std::u32string::npos ? chars.size() : feed;
    if (!line_to_visual(chars, from, to, rtl, bidi, out)) return chars;
    if (feed == std::u32string::npos) break;
    out.push_back(U'\n');
    from = feed + 1;
  }
  return out;
}

std::u32string visual_of(std::u32string_view logical) {
  std::u32string chars;
  chars.reserve(logical.size());
  for (const char32_t c : logical) {
    step();
    if (!format_char(c)) chars.push_back(c);
  }
  if (!has_rtl(chars)) return chars;
  const bool rtl = rtl_base_of(chars);
  return visual_with(std::move(chars), rtl);
}

std::u32string logical_of(std::u32string_view visual) {
  const std::vector<Unit> units = units_of(visual, 0, visual.size());
  const bool rtl = rtl_base_of(visual);
  const std::u32string a = read_units(visual, units, rtl, true);
  const std::u32string b = read_units(visual, units, rtl, false);
  // A candidate holds the visual text's letters, only reordered, so it has the same base
  // direction and still a right-to-left letter; and to_visual would remove a format
  // character, so a visual text holding one is never given back.
  const bool has_format = std::any_of(visual.begin(), visual.end(), format_char);
  const auto fits = [&](const std::u32string& candidate) {
    return !has_format && visual_with(candidate, rtl) == visual;
  };
  // The first candidate that gives the text back and balances is chosen, so B is tried only
  // when A does not settle it.
  const bool a_fits = fits(a);
  const std::u32string* chosen = &a;
  if (!a_fits || !balanced_of(a)) {
    const bool b_fits = a == b ? a_fits : fits(b);
    if (a_fits) {
      chosen = b_fits && balanced_of(b) ? &b : &a;
    } else if (b_fits) {
      chosen = &b;
    }
  }
  if (balanced_of(*chosen)) return *chosen;
  std::u32string mirrored = *chosen;
  for (char32_t& c : mirrored) {
    step();
    c = partner(c);
  }
  return balanced_of(mirrored) ? mirrored : *chosen;
}

// Most page lines are ASCII, which holds neither a right-to-left letter nor a format
// character: both directions give such a line back as it came.
bool ascii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  step();
  return true;
}

}  // namespace

Cluster Cluster::mirror() const {
  Cluster copy = *this;
  const auto decoded = code_points::decode(text);
  if (decoded.chars.empty()) return copy;
  const char32_t first = partner(decoded.chars.front());
  if (first == decoded.chars.front() && decoded.valid) return copy;
  std::u32string chars = decoded.chars;
  chars.front() = first;
  copy.text = code_points::encode(chars);
  return copy;
}

std::string to_logical(std::string_view visual) {
  if (ascii(visual)) return std::string(visual);
  const auto decoded = code_points::decode(visual);
  if (!has_rtl(decoded.chars)) {
    return decoded.valid ? std::string(visual) : code_points::encode(decoded.chars);
  }
  return code_points::encode(logical_of(decoded.chars));
}

std::string to_visual(std::string_view logical) {
  if (ascii(logical)) return std::string(logical);
  return code_points::encode(visual_of(code_points::decode(logical).chars));
}

bool rtl_base(std::string_view text) { return rtl_base_of(code_points::decode(text).chars); }

std::vector<Cluster> clusters(std::string_view text) {
  const auto decoded = code_points::decode(text);
  const std::u32string_view chars = decoded.chars;
  std::vector<Cluster> out;
  for (const Unit& u : units_of(chars, 0, chars.size())) {
    out.push_back({code_points::encode(chars.substr(u.begin, u.end - u.begin)), u.cls});
  }
  return out;
}

bool balanced(std::string_view text) { return balanced_of(code_points::decode(text).chars); }

std::string reading(std::span<const Cluster> clusters, bool rtl, bool join_numbers) {
  // The clusters' texts side by side in one buffer; each keeps the class it was given.
  std::u32string chars;
  std::vector<Unit> units;
  units.reserve(clusters.size());
  for (const Cluster& cluster : clusters) {
    step();
    const auto begin = static_cast<std::uint32_t>(chars.size());
    chars += code_points::decode(cluster.text).chars;
    units.push_back({begin, static_cast<std::uint32_t>(chars.size()), cluster.cls, false});
  }
  return code_points::encode(read_units(chars, std::move(units), rtl, join_numbers));
}

bool is_mark(char32_t c) {
  return in(c, 0x0300, 0x036F) || in(c, 0x0591, 0x05BD) || c == 0x05BF || c == 0x05C1 ||
         c == 0x05C2 || c == 0x05C4 || c == 0x05C5 || c == 0x05C7 || in(c, 0x0610, 0x061A) ||
         in(c, 0x064B, 0x065F) || c == 0x0670 || in(c, 0x06D6, 0x06DC) || in(c, 0x06DF, 0x06E4) ||
         c == 0x06E7 || c == 0x06E8 || in(c, 0x06EA, 0x06ED) || c == 0xFB1E || in(c, 0xFE20, 0xFE2F);
}

namespace faults {

FailFrom::FailFrom(int call) {
  fail_from = call;
  call_count = 0;
}

FailFrom::~FailFrom() { fail_from = -1; }

int calls() { return call_count; }

}  // namespace faults

}  // namespace folium_edit::bidi
