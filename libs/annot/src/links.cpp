// Link annotations: listing, adding, changing, deleting, removing all, adding many, and
// the finder of addresses in text.

#include "folium/annot/links.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

#include "edit_common.hpp"
#include "folium/annot/appearance.hpp"

namespace folium_annot::links {
namespace {

using folium_cos::object::PdfString;

std::vector<double> nums(const Document& doc, const Object* o) {
  return detail::resolved_nums(doc, o);
}

// Turns an explicit destination array into a page index. A reference is looked up by its position
// in `pages`, so the third page gives 2; a non-negative integer is taken as the index itself. A
// destination that is no array, such as a name, gives nothing, and `read_action` then reports it
// as named.
std::optional<std::size_t> action_of(const std::vector<ObjRef>& pages, const Document& doc,
                                     const Object& dest) {
  const auto v = doc.resolve(dest);
  const Array* a = v->as_array();
  if (!a || a->empty()) return std::nullopt;
  const Object& first = a->front();
  if (const auto r = first.as_ref()) {
    const auto it = std::find(pages.begin(), pages.end(), *r);
    if (it == pages.end()) return std::nullopt;
    return static_cast<std::size_t>(it - pages.begin());
  }
  if (first.kind() == Object::Kind::Integer) {
    const auto i = *first.as_int();
    if (i < 0) return std::nullopt;
    return static_cast<std::size_t>(i);
  }
  return std::nullopt;
}

// Dest goes before A: once Dest is there, A isn't consulted, even when no page can be found for
// Dest. The outcome is always some action, with `Other` carrying a short text for what can't be
// followed.
LinkAction read_action(const std::vector<ObjRef>& pages, const Document& doc, const Dict& d) {
  if (const Object* dest = d.get("Dest")) {
    if (const auto p = action_of(pages, doc, *dest)) return LinkAction::Page{*p};
    return LinkAction::Other{"named destination"};
  }
  const Object* a = d.get("A");
  if (!a) return LinkAction::Other{"no action"};
  const auto resolved = doc.resolve(*a);
  const Dict* ad = resolved->dict_view();
  if (!ad) return LinkAction::Other{"no action"};
  for (const auto& [key, value] : *ad) {
    if (key != "S") continue;
    const auto s = value.as_name();
    if (!s) continue;
    if (*s == "URI") {
      // A missing URI, or one that is no string, leaves the address empty; the link is still
      // reported as a web link.
      std::string uri;
      if (const Object* u = ad->get("URI")) {
        const auto uv = doc.resolve(*u);
        if (const auto* str = uv->as_string()) uri = folium_cos::utf8::lossy_utf8(str->bytes);
      }
      return LinkAction::Uri{std::move(uri)};
    }
    if (*s == "GoTo") {
      if (const Object* dd = ad->get("D"))
        if (const auto p = action_of(pages, doc, *dd)) return LinkAction::Page{*p};
      return LinkAction::Other{"named destination"};
    }
    // Other kinds of action are passed on by their own name, so S Launch gives `Other` with
    // "Launch".
    return LinkAction::Other{folium_cos::utf8::lossy_utf8(*s)};
  }
  return LinkAction::Other{"no action"};
}

// A BS dictionary decides alone: Border is read only when there is none, not when BS merely lacks
// W. With neither, the width stays 1. The third number of Border is the width, so [0 0 2] gives 2.
LinkStyle read_style(const Document& doc, const Dict& d) {
  double width = 1;
  std::optional<std::string> letter;
  const Object* bs = d.get("BS");
  const auto bsv = bs ? doc.resolve(*bs) : nullptr;
  if (const Dict* b = bsv ? bsv->dict_view() : nullptr) {
    if (const Object* w = b->get("W"); w && detail::is_number(*w)) width = *w->as_f64();
    if (const auto s = b->name("S")) letter = std::string(*s);
  } else {
    const auto border = nums(doc, d.get("Border"));
    if (border.size() >= 3) width = border[2];
  }
  LinkStyle style;
  const auto c = nums(doc, d.get("C"));
  style.color = c.size() == 3 ? Color{c[0], c[1], c[2]} : Color{0, 0, 1};
  style.visible = width > 0;
  // A width of 0 is reported as invisible with width 1, so switching `visible` back on gives a
  // line that can be drawn.
  style.width = width > 0 ? width : 1;
  style.dashed = letter == std::optional<std::string>("D");
  style.underline = letter == std::optional<std::string>("U");
  // The number is the position in `modes` of `write_style`: N, I, O, P. I, an unknown letter and a
  // missing H all stay at 1.
  style.highlight = 1;
  if (const auto h = d.name("H"); h && h->size() == 1) {
    if (*h == "N") style.highlight = 0;
    else if (*h == "O") style.highlight = 2;
    else if (*h == "P") style.highlight = 3;
  }
  return style;
}

// Takes the corners in either order and returns them lower left first. NaN has to be refused
// before the ordering, as `std::min` and `std::max` give no dependable result for it.
std::expected<Rect, AnnotError> checked_rect(const Rect& r) {
  for (double v : r)
    if (!std::isfinite(v)) return std::unexpected(AnnotError::of(AnnotError::Kind::LinkNotFinite));
  const Rect n{std::min(r[0], r[2]), std::min(r[1], r[3]), std::max(r[0], r[2]), std::max(r[1], r[3])};
  const double w = n[2] - n[0];
  const double h = n[3] - n[1];
  // Finite corners can still be too far apart: from -1e308 to 1e308 the width overflows to
  // infinity.
  if (!std::isfinite(w) || !std::isfinite(h) || w < 2 || h < 2)
    return std::unexpected(AnnotError::of(AnnotError::Kind::LinkAreaSize));
  return n;
}

void write_style(Dict& d, const LinkStyle& style) {
  Dict bs;
  // W 0 is how an invisible link is stored, and `read_style` reads it back as such. Otherwise 20
  // becomes 12 and 0.1 becomes 0.5. NaN is replaced beforehand because `std::clamp` would let it
  // through.
  bs.set("W", Object(style.visible ? std::clamp(std::isnan(style.width) ? 1.0 : style.width, 0.5, 12.0) : 0.0));
  // Dashed wins when both are set; `write_appearance` follows the same order, so the drawing
  // agrees with the dictionary.
  bs.set("S", Object::name(style.dashed ? "D" : style.underline ? "U" : "S"));
  if (style.dashed) bs.set("D", Object(Array{Object(3)}));
  d.set("BS", Object(std::move(bs)));
  // Removed so that no second, older width stays beside BS.
  d.remove("Border");
  d.set("C", Object(rgb(style.color)));
  static constexpr std::array<std::string_view, 4> modes = {"N", "I", "O", "P"};
  // A number above 3 is taken as 3, which keeps the index inside the table.
  d.set("H", Object::name(modes[std::min<std::size_t>(style.highlight, 3)]));
}

// The normal appearance of a link whose rectangle is visible: its border in the link's
// colour, width and line style, so that every reader draws what the dictionary says; an
// invisible link has none.
void write_appearance(Document& doc, Dict& d, const Rect& rect, const LinkStyle& style) {
  // The old drawing goes first, so a link made invisible doesn't keep the border it had.
  d.remove("AP");
  if (!style.visible) return;
  const double w = rect[2] - rect[0], h = rect[3] - rect[1];
  const double line = std::clamp(std::isnan(style.width) ? 1.0 : style.width, 0.5, 12.0);
  // A line is painted half to each side of its path, so the path is moved inwards by half the
  // width: a 100 by 20 link with width 2 draws the rectangle 1 1 98 18. The limits w / 2 and h / 2
  // keep the inner size from going negative; a 2 by 2 link with width 12 gets `half` 1 and an
  // inner size of 0.
  const double half = std::min({line / 2, w / 2, h / 2});
  Color colour = style.color;
  // Only the drawing uses the limited colour; `write_style` works from the style as given.
  for (double& c : colour) c = std::isfinite(c) ? std::clamp(c, 0.0, 1.0) : 0.0;
  std::string content = appearance::rg_stroke(colour) + n(line) + " w\n";
  // The same dash length that `write_style` puts into BS.
  if (style.dashed) content += "[3] 0 d\n";
  if (style.underline && !style.dashed)
    content += "0 " + n(half) + " m " + n(w) + " " + n(half) + " l S\n";
  else
    content += n(half) + " " + n(half) + " " + n(w - 2 * half) + " " + n(h - 2 * half) + " re S\n";
  Dict ap;
  ap.set("N", Object(doc.add(Object(appearance::form({0, 0, w, h}, content, Dict{})))));
  d.set("AP", Object(std::move(ap)));
}

// Page and Uri each remove the other's entry, so a link never ends up with both Dest and A from
// here. Their checks run before `d` is touched. `Other` changes nothing and succeeds: `set`
// thereby keeps the link's present target, while `add` refuses it beforehand.
std::expected<void, AnnotError> write_action(Dict& d, const Document& doc, const LinkAction& action) {
  if (const auto* p = action.get<LinkAction::Page>()) {
    auto pages = page_refs(doc);
    if (!pages) return std::unexpected(pages.error());
    if (p->index >= pages->size()) return std::unexpected(AnnotError::no_such_page(p->index));
    d.remove("A");
    // The page is stored by reference, not by number, so the link still points to the same page
    // object when the order of pages changes.
    d.set("Dest", Object(Array{Object((*pages)[p->index]), Object::name("Fit")}));
    return {};
  }
  if (const auto* u = action.get<LinkAction::Uri>()) {
    const std::string address(folium_cos::utf8::trim_white_space(u->address));
    if (address.empty()) return std::unexpected(AnnotError::of(AnnotError::Kind::NoWebAddress));
    d.remove("Dest");
    Dict a;
    a.set("S", Object::name("URI"));
    a.set("URI", Object(PdfString{address}));
    d.set("A", Object(std::move(a)));
  }
  return {};
}

bool is_link(const Object& o) {
  const Dict* d = o.dict_view();
  return d && d->name("Subtype") == std::optional<std::string_view>("Link");
}

// Gives the page's reference and the link's own. A link written directly into the page's list is
// refused, because `set` stores its change under an object number and such a link has none.
std::expected<std::pair<ObjRef, ObjRef>, AnnotError> link_at(const Document& doc, std::size_t page,
                                                             std::size_t index) {
  auto found = detail::annots_at(doc, page, index);
  if (!found) return std::unexpected(found.error());
  const auto r = found->list[index].as_ref();
  if (!r) return std::unexpected(AnnotError::of(AnnotError::Kind::InlineLink));
  if (!is_link(*doc.get(r->num))) return std::unexpected(AnnotError::of(AnnotError::Kind::NotALink));
  return std::pair{found->page, *r};
}

// Used to tell whether a word runs on before an address, so letters and digits of other scripts
// count too, unlike in `ascii_alnum`. ASCII is settled without the Unicode tables, and the two
// lower bounds skip look-ups below the first characters that could pass.
bool alnum(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  const auto u = static_cast<UChar32>(c);
  if (c >= 0xAA && u_hasBinaryProperty(u, UCHAR_ALPHABETIC)) return true;
  if (c >= 0xB2) {
    const auto type = u_charType(u);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
  }
  return false;
}

bool ascii_alnum(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Only the text is folded, and only its ASCII capitals, so `prefix` must be given in lower case.
// `at` must not be past the end of the text, or the unsigned subtraction would wrap round.
bool starts_with_folded(std::u32string_view text, std::size_t at, std::string_view prefix) {
  if (text.size() - at < prefix.size()) return false;
  for (std::size_t k = 0; k < prefix.size(); ++k) {
    char32_t c = text[at + k];
    if (c >= 'A' && c <= 'Z') c += 32;
    if (c != static_cast<char32_t>(prefix[k])) return false;
  }
  return true;
}

std::string utf8_of(std::u32string_view chars) {
  std::string out;
  for (char32_t c : chars) folium_cos::utf8::append_utf8(out, c);
  return out;
}

bool delimiter(char32_t c) {
  return folium_cos::utf8::is_white_space(c) || c == '<' || c == '>' || c == '"' ||
         c == '\'' || c == '(' || c == ')' || c == '[' || c == ']' || c == '{' || c == '}';
}

bool local_char(char32_t c) {
  return ascii_alnum(c) || c == '.' || c == '_' || c == '+' || c == '%' || c == '-';
}

// A mail address starting at `j`: its end, or nothing.
std::optional<std::size_t> mail_at(std::u32string_view c, std::size_t j) {
  std::size_t e = j;
  while (e < c.size() && local_char(c[e])) ++e;
  const std::size_t local = e - j;
  // The length is tested first, so `c[e - 1]` is read only when the local part has a character. It
  // may hold 1 to 64 characters and neither start nor end with a dot.
  if (local < 1 || local > 64 || c[j] == '.' || c[e - 1] == '.') return std::nullopt;
  for (std::size_t k = j + 1; k < e; ++k)
    if (c[k] == '.' && c[k - 1] == '.') return std::nullopt;
  if (e >= c.size() || c[e] != '@') return std::nullopt;
  const std::size_t d0 = e + 1;
  std::size_t d1 = d0;
  while (d1 < c.size() && (ascii_alnum(c[d1]) || c[d1] == '-' || c[d1] == '.')) ++d1;
  if (d1 - d0 > 253) return std::nullopt;
  // Remembers where the scan stopped before full stops that end a sentence are taken off. The
  // character there decides whether the text runs on: after an @ or an underscore the whole match
  // is refused rather than cut short.
  const std::size_t after = d1;
  while (d1 > d0 && c[d1 - 1] == '.') --d1;
  if (after < c.size() && (ascii_alnum(c[after]) || c[after] == '@' || c[after] == '_'))
    return std::nullopt;
  if (d1 == d0) return std::nullopt;
  std::size_t labels = 0;
  std::size_t start = d0;
  // Runs up to and including `d1`, where no dot stands, so that the last label is checked as well;
  // `k < d1` keeps the loop from reading the character there. Two dots in a row make a label of
  // length 0, which is refused.
  for (std::size_t k = d0; k <= d1; ++k) {
    if (k < d1 && c[k] != '.') continue;
    const std::size_t len = k - start;
    if (len < 1 || len > 63 || !ascii_alnum(c[start]) || !ascii_alnum(c[k - 1])) return std::nullopt;
    ++labels;
    // The last label needs two characters or more: labels "ab" and "c" are refused.
    if (k == d1 && len < 2) return std::nullopt;
    start = k + 1;
  }
  if (labels < 2) return std::nullopt;
  return d1;
}

}  // namespace

std::vector<LinkItem> list(const Document& doc) {
  std::vector<LinkItem> out;
  detail::for_each_annot(doc, [&](const detail::AnnotVisit& at) {
    const Dict& d = at.dict;
    if (d.name("Subtype") != std::optional<std::string_view>("Link")) return;
    const auto r = nums(doc, d.get("Rect"));
    // A link without exactly four numbers in Rect has no usable area and is left out of the list.
    if (r.size() != 4) return;
    LinkItem item;
    item.page_index = at.page;
    item.annot_index = at.index;
    item.rect = {std::min(r[0], r[2]), std::min(r[1], r[3]), std::max(r[0], r[2]), std::max(r[1], r[3])};
    item.action = read_action(at.pages, doc, d);
    item.style = read_style(doc, d);
    // Empty for a link stored directly in the page's list, which `set` and `remove` will refuse.
    item.object = at.entry.as_ref();
    out.push_back(std::move(item));
  });
  return out;
}

std::expected<std::size_t, AnnotError> add(Document& doc, std::size_t page,
                                           const std::array<double, 4>& rect,
                                           const LinkAction& action, const LinkStyle& style) {
  auto pages = page_refs(doc);
  if (!pages) return std::unexpected(pages.error());
  if (page >= pages->size()) return std::unexpected(AnnotError::no_such_page(page));
  auto r = checked_rect(rect);
  if (!r) return std::unexpected(r.error());
  if (action.get<LinkAction::Other>())
    return std::unexpected(AnnotError::of(AnnotError::Kind::NoLinkTarget));
  const ObjRef page_ref = (*pages)[page];
  Dict d;
  d.set("Type", Object::name("Annot"));
  d.set("Subtype", Object::name("Link"));
  d.set("Rect", Object(num_array(*r)));
  d.set("P", Object(page_ref));
  d.set("F", Object(4));
  write_style(d, style);
  // Has to come before `write_appearance`, which already adds an object to the document; a refused
  // target thus leaves nothing behind.
  if (auto done = write_action(d, doc, action); !done) return std::unexpected(done.error());
  write_appearance(doc, d, *r, style);
  return detail::append_annot(doc, page_ref, doc.add(Object(std::move(d))));
}

// Arguments that aren't given leave their part of the link alone. The work is done on a copy that
// is stored at the end, so an error leaves the link unchanged.
std::expected<void, AnnotError> set(Document& doc, std::size_t page, std::size_t index,
                                    const std::optional<std::array<double, 4>>& rect,
                                    const std::optional<LinkAction>& action,
                                    const std::optional<LinkStyle>& style) {
  auto found = link_at(doc, page, index);
  if (!found) return std::unexpected(found.error());
  const ObjRef ref = found->second;
  Dict d = annot_dict(doc, ref);
  if (rect) {
    auto r = checked_rect(*rect);
    if (!r) return std::unexpected(r.error());
    d.set("Rect", Object(num_array(*r)));
  }
  if (style) write_style(d, *style);
  if (action)
    if (auto done = write_action(d, doc, *action); !done) return std::unexpected(done.error());
  // A new place or look is drawn anew; the link's own rectangle and style as they now stand.
  if (rect || style) {
    // Read back from `d`, so it is the new rectangle when one was given and the old one when only
    // the style changes.
    const auto box = nums(doc, d.get("Rect"));
    if (box.size() == 4) {
      const Rect now{std::min(box[0], box[2]), std::min(box[1], box[3]), std::max(box[0], box[2]),
                     std::max(box[1], box[3])};
      write_appearance(doc, d, now, style ? *style : read_style(doc, d));
    }
  }
  doc.set(ref.num, ref.gen, Object(std::move(d)));
  return {};
}

std::expected<void, AnnotError> remove(Document& doc, std::size_t page, std::size_t index) {
  auto found = link_at(doc, page, index);
  if (!found) return std::unexpected(found.error());
  std::vector<Object> entries = annots(doc, found->first);
  // `link_at` has already checked that the index exists and names a link. The entries after it
  // move down by one, so indexes taken earlier no longer fit them.
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
  return set_annots(doc, found->first, std::move(entries));
}

std::expected<std::size_t, AnnotError> remove_all(Document& doc,
                                                  const std::optional<std::vector<std::size_t>>& pages) {
  auto refs = page_refs(doc);
  if (!refs) return std::unexpected(refs.error());
  // No list chooses every page, while an empty list chooses none. Since pages are only marked, a
  // repeated number does no harm, and one past the end is ignored.
  std::vector<bool> chosen(refs->size(), !pages);
  if (pages)
    for (const std::size_t p : *pages)
      if (p < chosen.size()) chosen[p] = true;
  std::size_t removed = 0;
  for (std::size_t p = 0; p < refs->size(); ++p) {
    if (!chosen[p]) continue;
    const auto entries = annots(doc, (*refs)[p]);
    std::vector<Object> kept;
    for (const Object& e : entries)
      if (!is_link(*doc.resolve(e))) kept.push_back(e);
    // A page without links isn't written again.
    if (kept.size() == entries.size()) continue;
    removed += entries.size() - kept.size();
    if (auto stored = set_annots(doc, (*refs)[p], std::move(kept)); !stored)
      return std::unexpected(stored.error());
  }
  return removed;
}

std::expected<std::size_t, AnnotError> add_many(Document& doc, const std::vector<UrlLink>& links,
                                                const LinkStyle& style) {
  std::size_t made = 0;
  for (const UrlLink& link : links) {
    for (const auto& rect : link.rects) {
      // The first failure ends the run; links made before it stay in the document.
      if (auto done = add(doc, link.page_index, rect, LinkAction::Uri{link.url}, style); !done)
        return std::unexpected(done.error());
      ++made;
    }
  }
  return made;
}

// Scans once from left to right and goes on from the end of each match, so matches never overlap.
// Positions count characters of `c`, not bytes, and the end is exclusive.
std::vector<UrlMatch> find_urls(std::u32string_view c) {
  std::vector<UrlMatch> out;
  std::size_t j = 0;
  while (j < c.size()) {
    // An address can't begin in the middle of a word.
    if (j > 0 && alnum(c[j - 1])) {
      ++j;
      continue;
    }
    if (starts_with_folded(c, j, "http://") || starts_with_folded(c, j, "https://") ||
        starts_with_folded(c, j, "www.")) {
      // The address runs to the next delimiter, then loses the punctuation that more likely
      // belongs to the sentence around it.
      std::size_t e = j;
      while (e < c.size() && !delimiter(c[e])) ++e;
      while (e > j && std::u32string_view(U".,;:!?").find(c[e - 1]) != std::u32string_view::npos) --e;
      const std::string candidate = utf8_of(c.substr(j, e - j));
      // The length is in bytes of UTF-8. A bare scheme is long enough but has no dot, so it falls
      // through to the mail test below.
      if (candidate.size() >= 7 && candidate.find('.') != std::string::npos) {
        std::string target = starts_with_folded(c, j, "www.") ? "http://" + candidate : candidate;
        out.push_back({j, e, std::move(target)});
        j = e;
        continue;
      }
    }
    // Stricter than the test above: a dot, an underscore or an @ before `j` also rules out a
    // start. Without this, an address refused for a leading dot would be found again one character
    // later.
    const bool mail_start = j == 0 || !(local_char(c[j - 1]) || c[j - 1] == '@');
    if (mail_start) {
      if (const auto e = mail_at(c, j)) {
        out.push_back({j, *e, "mailto:" + utf8_of(c.substr(j, *e - j))});
        j = *e;
        continue;
      }
    }
    ++j;
  }
  return out;
}

}  // namespace folium_annot::links
