// The comments, links and file-attachment annotations of every page, read from each
// page's /Annots once; and the marks the program's own fill-and-sign tools leave.

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "folium/render/inspect/inspect.hpp"
#include "folium/render/inspect/inspector.hpp"
#include "src/inspect/text_util.hpp"
#include "structure_names.hpp"

namespace folium_render::inspect {

namespace {

// Subtypes that annotations() passes over before it reads anything else of the entry. The match is
// exact, and a subtype not in the table, an unknown one included, goes on to be listed as a
// comment.
bool skipped_kind(std::string_view s) {
  static constexpr std::string_view kinds[] = {"3D",        "Popup",     "Movie",
                                               "Widget",    "Screen",    "TrapNet",
                                               "RichMedia", "Watermark", "PrinterMark"};
  return std::find(std::begin(kinds), std::end(kinds), s) != std::end(kinds);
}

// A number as stored: integers converted, reals taken, anything else 0.
float stored_number(const Object& o) {
  if (const auto* i = o.as_int()) return static_cast<float>(*i);
  if (const auto* r = o.as_real()) return *r;
  return 0.0F;
}

// The whole token must be a number: "0.5" gives 0.5, while "0.5x" stops short of the end and gives
// 0. from_chars ignores the locale, so the decimal point is always '.'.
float token_number(std::string_view t) {
  float v = 0.0F;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  return (ec == std::errc() && end == t.data() + t.size()) ? v : 0.0F;
}

// The pieces are views into `s`, so the string behind it must outlive them. Leading, trailing and
// repeated white space gives no empty pieces.
std::vector<std::string_view> split_white(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  auto white = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\0';
  };
  while (i < s.size()) {
    while (i < s.size() && white(s[i])) ++i;
    std::size_t j = i;
    while (j < s.size() && !white(s[j])) ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// The fill colour the default appearance sets, when it sets one before its first "rg".
std::optional<std::array<float, 3>> appearance_color(const std::string& da) {
  auto tokens = split_white(da);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    // The operator must stand as a token of its own. "/Helv 12 Tf 1 0 0 rg" has it at i = 6, so
    // tokens 3 to 5 give {1, 0, 0}.
    if (tokens[i] != "rg") continue;
    // Without this check i - 3 would wrap round, as the index is unsigned. The search ends here
    // even if a later "rg" has its operands.
    if (i < 3) return std::nullopt;
    return std::array<float, 3>{token_number(tokens[i - 3]), token_number(tokens[i - 2]),
                                token_number(tokens[i - 1])};
  }
  return std::nullopt;
}

std::string unify_line_ends(std::string s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out.push_back('\n');
      // Skips the second half of a CR LF pair, so that it gives one line end: "a\r\nb\rc" becomes
      // "a\nb\nc".
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// An absent key and a value that is no boolean both give nothing, so callers must choose what
// nothing means to them.
std::optional<bool> resolved_bool(const Inspector& in, const Dict& d, std::string_view key) {
  const Object* o = d.get(key);
  if (!o) return std::nullopt;
  const bool* b = in.resolve(*o).as_bool();
  if (!b) return std::nullopt;
  return *b;
}

bool fill_sign_mark(const Inspector& in, const Dict& d, std::string_view subtype) {
  // Only a stored true settles it. False or absent falls through to the tests by subtype below.
  if (resolved_bool(in, d, "FLFillSign") == true) return true;
  // An absent entry compares unequal to the text, so it counts as no mark; the FreeText test works
  // the same way.
  if (subtype == "Ink") return in.text(d, "Subj") == "Signature";
  if (subtype == "FreeText") return in.name(d, "IT") == "FreeTextTypeWriter";
  if (subtype == "Stamp") {
    const auto name = in.name(d, "Name");
    if (!name) return false;
    if (*name == "FLDot" || *name == "FLLine" || *name == "FLCheck" || *name == "FLCross" ||
        *name == "FLTypedSignature") {
      return true;
    }
    // Unlike the names above, these two count only together with a true /FLPictureImage.
    if (*name == "FLCustomInitials" || *name == "FLCustomSignature") {
      return resolved_bool(in, d, "FLPictureImage").value_or(false);
    }
  }
  return false;
}

// Builds the record for one annotation and never fails: an entry that is absent or of the wrong
// type leaves its field as the Annotation default or empty.
Annotation comment(const Inspector& in, const Dict& d, const std::string& subtype, std::size_t page,
                   std::size_t index) {
  Annotation a;
  if (const Object* r = d.get("Rect")) a.rect = rect4(in.resolve(*r));
  if (const Object* c = d.get("C")) {
    const Array* arr = in.resolve(*c).as_array();
    // Only three-component colours are taken; an array of any other length leaves the colour
    // unset.
    if (arr && arr->size() == 3) {
      a.color = std::array<float, 3>{stored_number((*arr)[0]), stored_number((*arr)[1]),
                                     stored_number((*arr)[2])};
    }
  }
  if (subtype == "FreeText") {
    if (auto da = in.text(d, "DA")) {
      // Must run after /C was read: a colour from the default appearance replaces it, and without
      // one the /C colour stays.
      if (auto color = appearance_color(*da)) a.color = color;
    }
  }
  if (const Object* q = d.get("QuadPoints")) {
    if (const Array* arr = in.resolve(*q).as_array()) {
      // Takes whole groups of eight only: 20 numbers give two groups and the last four are
      // dropped. Writing i + 8 on the left avoids an unsigned size - 8 that would wrap for short
      // arrays.
      for (std::size_t i = 0; i + 8 <= arr->size(); i += 8) {
        std::array<float, 8> group{};
        for (std::size_t k = 0; k < 8; ++k) group[k] = stored_number((*arr)[i + k]);
        a.quad_points.push_back(group);
      }
    }
  }
  if (const Object* irt = d.get("IRT")) {
    // The parent is recorded by its /NM, so a reply to a parent without one looks like a comment
    // that answers nothing.
    if (const Dict* parent = in.dict(*irt)) a.in_reply_to = in.text(*parent, "NM");
  }
  a.fill_sign = fill_sign_mark(in, d, subtype);
  a.author = in.text(d, "T");
  if (auto contents = in.text(d, "Contents")) a.contents = unify_line_ends(std::move(*contents));
  if (auto m = in.text(d, "M")) a.modified = pretty_date(*m);
  a.name = in.text(d, "NM");
  a.state = in.text(d, "State");
  if (const Object* f = d.get("F")) {
    const std::int64_t* flags = in.resolve(*f).as_int();
    a.locked = flags && (*flags & 128) != 0;
  }
  a.intent = in.name(d, "IT");
  a.subtype = subtype;
  a.page = page;
  a.index = index;
  return a;
}

// The destination of a link, or nothing when the link leads nowhere usable.
std::optional<LinkTarget> link_target(const Inspector& in, const Dict& d, DocInfo& info) {
  auto local = [&](const Object& obj) -> std::optional<LinkTarget> {
    auto dest = in.dest(obj, 0);
    // An index past the last page would send the viewer nowhere.
    if (!dest || dest->first >= in.page_count()) return std::nullopt;
    return LinkTarget{LinkTarget::Page{dest->first, dest->second}};
  };
  // /Dest wins over /A: when it is present but unusable the link is dropped and the action is not
  // tried.
  if (const Object* dest = d.get("Dest")) return local(*dest);
  const Object* a = d.get("A");
  if (!a) return std::nullopt;
  const Dict* action = in.dict(*a);
  if (!action) return std::nullopt;
  const auto kind = in.name(*action, "S");
  if (!kind) return std::nullopt;
  if (*kind == "URI") {
    const Object* uri = action->get("URI");
    if (!uri) return std::nullopt;
    const auto* s = in.resolve(*uri).as_string();
    if (!s) return std::nullopt;
    return LinkTarget{LinkTarget::Uri{detail::utf8_lossy(s->bytes)}};
  }
  if (*kind == "GoTo") {
    const Object* inner = action->get("D");
    if (!inner) return std::nullopt;
    return local(*inner);
  }
  if (*kind == "GoToR") {
    // A remote target that cannot be read still leaves a link, listed as a plain GoToR action.
    if (auto remote = in.remote_go_to(*action)) return remote;
    return LinkTarget{LinkTarget::Action{"GoToR"}};
  }
  if (*kind == "SetOCGState") return in.layer_state(*action);
  // Raises a flag for the whole document as a side effect; the link itself is still listed, as an
  // action named by its kind.
  if (*kind == "JavaScript") info.javascript = true;
  return LinkTarget{LinkTarget::Action{*kind}};
}

// IEEE 754 total order of 32-bit floats as an integer key.
std::int32_t total_order_key(float f) {
  auto bits = std::bit_cast<std::int32_t>(f);
  // The shift gives all ones for a negative number and 0 otherwise, so the mask is 0x7FFFFFFF or
  // 0. Flipping the lower bits of negatives turns their order round: -2 becomes 0xBFFFFFFF and -1
  // becomes 0xC07FFFFF, which is larger. NaN gets a fixed place too, so the comparison below stays
  // consistent.
  return bits ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 31) >> 1);
}

// Orders the records by page, then by top edge downwards, equal keys keeping their
// order. The records are large, so the order is worked out on small keys and the
// records are then moved once each, along the cycles of the permutation.
void sort_by_page_and_top(std::vector<Annotation>& records) {
  struct Key {
    std::size_t page;
    std::int32_t top;
    std::size_t at;
  };
  std::vector<Key> keys;
  keys.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    keys.push_back({records[i].page, total_order_key(records[i].rect[3]), i});
  }
  auto before = [](const Key& a, const Key& b) {
    if (a.page != b.page) return a.page < b.page;
    if (a.top != b.top) return a.top > b.top;
    // The original position makes every key distinct, which is what keeps equal records in order
    // although std::sort is not stable.
    return a.at < b.at;
  };
  if (std::is_sorted(keys.begin(), keys.end(), before)) return;
  std::sort(keys.begin(), keys.end(), before);
  // Position i receives the record now at keys[i].at.
  std::vector<bool> placed(records.size(), false);
  // Each round follows one cycle. With `at` = {2, 0, 1}, record 0 is held, record 2 moves to place
  // 0, record 1 to place 2, and the held one ends in place 1.
  for (std::size_t start = 0; start < records.size(); ++start) {
    if (placed[start] || keys[start].at == start) continue;
    Annotation held = std::move(records[start]);
    std::size_t to = start;
    while (keys[to].at != start) {
      records[to] = std::move(records[keys[to].at]);
      placed[to] = true;
      to = keys[to].at;
    }
    records[to] = std::move(held);
    placed[to] = true;
  }
}

}  // namespace

// A default stop_token can never request a stop, so the result is always true and is dropped.
void Inspector::annotations(DocInfo& info) const {
  (void)annotations(info, std::stop_token());
}

// Appends to what `info` already holds. A stop is noticed only between pages; it returns false and
// leaves the records gathered so far unsorted.
bool Inspector::annotations(DocInfo& info, const std::stop_token& stop) const {
  // Pages in page order; within a page the /Annots order holds.
  for (std::size_t page = 0; page < page_ids_.size(); ++page) {
    if (stop.stop_requested()) return false;
    auto annots_entry = source().get_entry(page_ids_[page], "Annots");
    if (!annots_entry) continue;
    const Object* annots = *annots_entry;
    if (!annots) continue;
    const Array* entries = resolve(*annots).as_array();
    if (!entries) continue;
    // Grown geometrically here rather than per push: a page of a hundred thousand
    // comments would otherwise move every record several times.
    const std::size_t wanted = info.annotations.size() + entries->size();
    if (wanted > info.annotations.capacity()) {
      info.annotations.reserve(std::max(wanted, 2 * info.annotations.capacity()));
    }
    // `index` counts every entry of /Annots, the skipped ones too, because find_filespec() later
    // uses it to reach the same entry.
    for (std::size_t index = 0; index < entries->size(); ++index) {
      const Dict* d = dict((*entries)[index]);
      if (!d) continue;
      const auto subtype = name(*d, "Subtype");
      if (!subtype || skipped_kind(*subtype)) continue;
      if (*subtype == "Link") {
        const Object* r = d->get("Rect");
        if (!r) continue;
        const Rect rect = rect4(resolve(*r));
        auto target = link_target(*this, *d, info);
        if (!target) continue;
        info.links.push_back(Link{std::move(*target), page, index, rect});
        continue;
      }
      // No `continue` here: a file attachment is also listed as a comment, even when it has no
      // /FS.
      if (*subtype == "FileAttachment") {
        if (const Object* fs = d->get("FS")) {
          // find_filespec() must propose the same fallback name, or read() would find the names
          // different and refuse the file.
          std::string proposed = text(*d, "Contents").value_or("attachment");
          info.attachments.push_back(
              attachment(std::move(proposed), *fs, {AttachmentSource::Annotation{page, index}}));
        }
      }
      info.annotations.push_back(comment(*this, *d, *subtype, page, index));
    }
  }
  // Only now, since the loop emits pages in order but entries in /Annots order. Links and
  // attachments keep that order.
  sort_by_page_and_top(info.annotations);
  return true;
}

}  // namespace folium_render::inspect
