/*
 * Turns raw SVG bytes into repaired, recoloured text kept by icon name, and answers lookups by
 * that name. The constructor does the rewriting once: an icon passes through sanitize_utf8, then
 * replace_all, and is stored behind a shared pointer with its URI. Later lookups read the map
 * without changing it.
 */
#include "loom/ui/icons/svg_icon_set.hpp"

namespace loom_ui::icons {

namespace {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // An empty pattern matches at every position without moving pos forward, so the loop would never
  // end.
  if (from.empty()) return;
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (true) {
    std::size_t hit = text.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(text, pos, hit - pos);
    out.append(to);
    // The search resumes after the match in the source text, so inserted text is not scanned again
    // even if it contains the pattern.
    pos = hit + from.size();
  }
  out.append(text, pos);
  text = std::move(out);
}

}  // namespace

std::string sanitize_utf8(std::span<const unsigned char> b) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(b.size());
  std::size_t i = 0;
  while (i < b.size()) {
    unsigned char c = b[i];
    std::size_t len = 0;
    std::uint32_t min = 0;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4, min = 0x10000;
    }
    // len is still 0 for a stray continuation byte or a lead of 0xF8 and above; a sequence cut off
    // by the end of input fails here too, before its bytes are read.
    bool ok = len != 0 && i + len <= b.size();
    // Shifting the mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for
    // three, 0x07 for four.
    std::uint32_t cp = ok ? (c & (0x7F >> len)) : 0;
    for (std::size_t k = 1; ok && k < len; ++k) {
      if ((b[i + k] & 0xC0) != 0x80)
        ok = false;
      else
        cp = (cp << 6) | (b[i + k] & 0x3F);
    }
    // The minimum refuses overlong forms: C0 80 decodes to 0, below 0x80.
    if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (ok) {
      out.append(reinterpret_cast<const char*>(&b[i]), len);
      i += len;
    } else {
      out.append(kReplacement);
      // E2 82 41 thus becomes one replacement character followed by "A".
      ++i;
      // Skip the continuation bytes of the broken sequence.
      while (i < b.size() && (b[i] & 0xC0) == 0x80) ++i;
    }
  }
  return out;
}

SvgIconSet::SvgIconSet(std::span<const IconEntry> icons, std::string_view tint,
                       std::optional<std::string_view> stroke_width, std::string uri_prefix,
                       std::string fallback)
    : uri_prefix_(std::move(uri_prefix)), fallback_(std::move(fallback)) {
  std::string stroke =
      stroke_width ? "stroke-width=\"" + std::string(*stroke_width) + "\"" : std::string{};
  icons_.reserve(icons.size());
  for (const IconEntry& icon : icons) {
    std::string text = sanitize_utf8(icon.svg);
    replace_all(text, "currentColor", tint);
    if (stroke_width) replace_all(text, "stroke-width=\"2\"", stroke);
    std::string uri = uri_prefix_ + std::string(icon.name) + ".svg";
    // When a name occurs twice, the later entry wins.
    icons_.insert_or_assign(
        std::string(icon.name),
        Stored{std::make_shared<const std::string>(std::move(text)), std::move(uri)});
  }
}

const Bytes* SvgIconSet::find(std::string_view name) const {
  auto it = icons_.find(name);
  return it == icons_.end() ? nullptr : &it->second.bytes;
}

const std::string* SvgIconSet::uri(std::string_view name) const {
  auto it = icons_.find(name);
  return it == icons_.end() ? nullptr : &it->second.uri;
}

ImageSource SvgIconSet::source(std::string_view name) const {
  ImageSource s;
  s.uri.reserve(uri_prefix_.size() + name.size() + 4);
  // The URI keeps the requested name even when the bytes come from the fallback icon.
  s.uri.append(uri_prefix_).append(name).append(".svg");
  if (const Bytes* b = find(name)) {
    s.bytes = *b;
  } else if (const Bytes* f = find(fallback_)) {
    s.bytes = *f;
  } else {
    // Misses share one empty string, so bytes is not left null.
    static const Bytes kEmpty = std::make_shared<const std::string>();
    s.bytes = kEmpty;
  }
  return s;
}

std::optional<std::string_view> SvgIconSet::canonical_name(std::string_view name) const {
  auto it = icons_.find(name);
  if (it == icons_.end()) return std::nullopt;
  // The view points at the key inside the map and lives no longer than that entry.
  return std::string_view(it->first);
}

}  // namespace loom_ui::icons
