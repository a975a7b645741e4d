// The headings of the tag tree: every element mapped to H or H1 to H6, with the text of its
// ActualText, its marked content, its Alt or its T, the first that has any.

#include "folium/a11y/headings.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "folium/a11y/alt.hpp"
#include "folium/a11y/tags.hpp"
#include "folium/content/content.hpp"
#include "folium/content/walk.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/fonts/metrics.hpp"
#include "folium/model/pages.hpp"
#include "src/walk.hpp"

namespace folium_a11y::headings {
namespace {

using namespace detail;
using folium_content::Op;
using folium_fonts::pdf::Metrics;

// Tested before text is added, so it is a soft limit: the piece that crosses it is kept whole. It
// bounds the text of one MCID on a page and, separately, the text joined for one heading.
constexpr std::size_t kMaxMarkedBytes = 1023;
// The largest value a std::uint8_t holds; walk stops counting there, since one more increment
// would wrap the level round to 0.
constexpr std::uint8_t kMaxSections = 255;

// One marked-content reference under a heading.
struct Mark {
  // Empty when neither the reference nor an element above it names a page; marked_text then falls
  // back to the heading's own page.
  std::optional<ObjRef> page;
  std::int64_t mcid = 0;
};

using PageTexts = std::unordered_map<std::int64_t, std::string>;

namespace walk = folium_content::walk;
using walk::Operator;

// Collects a page's shown text by MCID as the content walk meets it: text under a
// marked-content sequence goes to the nearest enclosing MCID, each MCID's text stopping
// after about kMaxMarkedBytes. Only the font in force matters, not where its glyphs land.
class MarkedText final : public walk::Visitor {
 public:
  MarkedText(const Document& doc, const Dict& resources)
      : doc_(doc), fonts_(sub(doc, resources, "Font")), properties_(sub(doc, resources, "Properties")) {}

  // Moves the collected texts out, so call it once, after the walk has ended.
  PageTexts take() { return std::move(out_); }

  // Keeps marks_ as deep as `open`. Fewer open sequences than marks means that one has just
  // closed; otherwise the last of `open` is new, and its MCID comes from an inline property
  // dictionary or from one named in the page's Properties resources.
  void marked(const Op&, std::span<const walk::Marked> open) override {
    if (open.size() < marks_.size()) {
      marks_.pop_back();
      return;
    }
    std::optional<std::int64_t> id;
    if (const auto& props = open.back().properties) {
      if (const Dict* inline_props = props->as_dict())
        id = mcid_of(*inline_props);
      else if (const auto named = props->as_name())
        if (const auto listed = doc_.dict(properties_.get(*named))) id = mcid_of(*listed);
    }
    // Pushed even when empty, because the size comparison above needs one mark per open sequence.
    // With marks 3 and then empty, text still goes to MCID 3.
    marks_.push_back(id);
  }

  void operation(const Op& op, Operator o, const walk::Machine& m) override {
    const bool shows = walk::shows_text(o);
    // Operators that move to another line or position add a space, so that words set on separate
    // lines do not run together.
    const bool moves = o == Operator::next_line || o == Operator::move_text_leading ||
                       o == Operator::move_text || o == Operator::text_matrix;
    if (!shows && !moves) return;
    const Metrics* metrics = metrics_of(m.state().text.font_name);
    if (!metrics) return;
    // Searched from the innermost sequence outwards. Text with no enclosing MCID is dropped, since
    // no structure element could refer to it.
    const auto holder = std::find_if(marks_.rbegin(), marks_.rend(), [](const auto& mk) { return mk.has_value(); });
    if (holder == marks_.rend()) return;
    std::string& text = out_[**holder];
    if (text.size() > kMaxMarkedBytes) return;
    if (moves) {
      text += ' ';
      return;
    }
    // The array mixes strings with position adjustments in thousandths of the font size, where a
    // negative number widens the gap. Below -200 it counts as a word space: (Hel) -20 (lo) -250
    // (World) reads "Hello World", as -20 is mere kerning.
    if (o == Operator::show_spaced) {
      const auto* items = op.operands.empty() ? nullptr : op.operands.back().as_array();
      if (items)
        for (const Object& item : *items) {
          if (const auto* s = item.as_string())
            text += metrics->decode(s->bytes);
          else if (const auto v = item.as_f64(); v && *v < -200)
            text += ' ';
        }
      return;
    }
    // The showing operators left besides the plain one start a new line first, hence the space.
    if (o != Operator::show) text += ' ';
    // The string is the last operand; one of these operators takes two spacing numbers before it,
    // so the search runs from the back.
    for (auto it = op.operands.rbegin(); it != op.operands.rend(); ++it)
      if (const auto* s = it->as_string()) {
        text += metrics->decode(s->bytes);
        break;
      }
  }

 private:
  // The metrics of the font the resources name, read once; nothing for a name they lack.
  const Metrics* metrics_of(const std::string& name) {
    if (name.empty()) return nullptr;
    auto found = metrics_.find(name);
    if (found == metrics_.end()) {
      std::optional<Metrics> read;
      if (const auto dict = doc_.dict(fonts_.get(name))) read = Metrics::from_dict(doc_, *dict);
      // A font that is missing or cannot be read is stored as an empty optional, so the lookup is
      // not repeated for each operator that uses it.
      found = metrics_.emplace(name, std::move(read)).first;
    }
    return found->second ? &*found->second : nullptr;
  }

  const Document& doc_;
  const Dict fonts_;
  const Dict properties_;
  std::vector<std::optional<std::int64_t>> marks_;
  // A std::map does not move its entries when it grows, so pointers handed out by metrics_of stay
  // valid while more fonts are added.
  std::map<std::string, std::optional<Metrics>, std::less<>> metrics_;
  PageTexts out_;
};

// Runs the page's whole content through a MarkedText. The walk itself gets no fonts, because the
// collector reads the metrics it needs to decode strings.
PageTexts texts_of(const Document& doc, const Dict& page) {
  const Dict resources = sub(doc, page, "Resources");
  const auto parsed = folium_content::parse(alt::page_content(doc, page));
  MarkedText collect(doc, resources);
  walk::NoFonts no_fonts;
  walk::walk(doc, parsed.ops, resources, no_fonts, collect);
  return collect.take();
}

// The text's words joined by single spaces, control characters left out, cut to
// kMaxTextChars characters.
std::string tidy(std::string_view text) {
  std::u32string kept;
  bool gap = false;
  std::size_t i = 0;
  while (i < text.size() && kept.size() < kMaxTextChars) {
    const char32_t c = folium_cos::utf8::next_char(text, i);
    if (folium_cos::utf8::is_white_space(c)) {
      // A run of white space is only remembered here and written before the next kept character.
      // Leading and trailing runs thus vanish: "  A \n B " gives "A B".
      gap = !kept.empty();
      continue;
    }
    // Comes after the white space test, so a control character that counts as white space still
    // separates words, while the others disappear without leaving a gap.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue;
    if (gap) kept.push_back(U' ');
    gap = false;
    kept.push_back(c);
  }
  // One round can add a space and a character, so a text one short of the limit ends one over it.
  // Cutting it back may leave that space at the end, which the next line removes.
  if (kept.size() > kMaxTextChars) kept.resize(kMaxTextChars);
  while (!kept.empty() && kept.back() == U' ') kept.pop_back();
  return folium_cos::utf8::from_utf32(kept);
}

// Blank text counts as absent, so that heading goes on to its next source. The text is returned
// untrimmed.
std::optional<std::string> nonblank(const Document& doc, const Dict& dict, std::string_view key) {
  auto text = tags::text(doc, dict, key);
  if (!text || folium_cos::utf8::trim_white_space(*text).empty()) return std::nullopt;
  return text;
}

// Walks the tree depth first, so headings come out in document order. walk looks for headings, and
// marks gathers the content under one; both draw on the same visited_ set and visit budget.
class Walker {
 public:
  explicit Walker(const Document& doc) : doc_(doc), list_(folium_model::page_list(doc)) {
    pages_ = page_indices(doc);
  }

  std::vector<Heading> run() {
    const auto root = alt::tree_root(doc_);
    if (!root) return {};
    map_ = alt::role_map(doc_, *root);
    if (const Object* k = root->get("K")) walk(*k, std::nullopt, 0, 0);
    // Moves the result out, so a Walker serves for one run.
    return std::move(found_);
  }

 private:
  // The element `object` is or leads to, with its reference when reached through one;
  // nothing for anything else or a reference met before.
  struct Found {
    Dict dict;
    std::optional<ObjRef> id;
  };
  std::optional<Found> element_of(const Object& object) {
    if (const auto ref = object.as_ref()) {
      // The reference is recorded before its target is looked at, which ends cycles and keeps an
      // element listed under two parents from being reported twice.
      if (!visited_.insert(*ref).second) return std::nullopt;
      const auto target = doc_.get(ref->num);
      const Dict* dict = target->dict_view();
      if (!dict || !dict->contains("S")) return std::nullopt;
      return Found{*dict, ref};
    }
    const Dict* dict = object.as_dict();
    if (!dict || !dict->contains("S")) return std::nullopt;
    return Found{*dict, std::nullopt};
  }

  // Every call from walk or marks spends one visit. Once the visit or heading limit is reached,
  // each later call fails too, so the recursion unwinds and the headings found so far are kept.
  bool step(std::size_t depth) {
    ++visits_;
    return depth <= kMaxDepth && visits_ <= kMaxVisits && found_.size() < kMaxHeadings;
  }

  // `sections` is passed by value, so a section raises the level for its own descendants and not
  // for its siblings.
  void walk(const Object& object, std::optional<ObjRef> page, std::uint8_t sections,
            std::size_t depth) {
    if (!step(depth)) return;
    if (const auto* items = object.as_array()) {
      for (const Object& item : *items) walk(item, page, sections, depth + 1);
      return;
    }
    auto element = element_of(object);
    if (!element) return;
    const auto own = own_page(element->dict, page);
    if (const auto s = element->dict.name("S")) {
      const std::string type = alt::standard(doc_, map_, *s);
      // A plain H takes its level from the sections around it: inside Part and Sect it is 2, and
      // with no section it is 1. Returning here means that elements inside a heading are not
      // searched for further headings.
      if (type == "H") return heading(*element, own, std::max<std::uint8_t>(sections, 1), depth);
      if (type.size() == 2 && type[0] == 'H' && type[1] >= '1' && type[1] <= '6')
        return heading(*element, own, static_cast<std::uint8_t>(type[1] - '0'), depth);
      if ((type == "Part" || type == "Art" || type == "Sect") && sections < kMaxSections)
        ++sections;
    }
    if (const Object* k = element->dict.get("K")) walk(*k, own, sections, depth + 1);
  }

  // Adds the marked-content references below `object` to `out` in document order, passing down the
  // nearest Pg as walk does.
  void marks(const Object& object, std::optional<ObjRef> page, std::size_t depth,
             std::vector<Mark>& out) {
    if (!step(depth)) return;
    // A bare integer kid is an MCID on the inherited page.
    if (object.kind() == Object::Kind::Integer) {
      out.push_back({page, *object.as_int()});
      return;
    }
    if (const auto* items = object.as_array()) {
      for (const Object& item : *items) marks(item, page, depth + 1, out);
      return;
    }
    // Tested before element_of, which would reject a marked-content reference for having no S. Its
    // own Pg wins over the inherited page.
    if (const Dict* mcr = object.as_dict(); mcr && mcr->name("Type") == "MCR") {
      if (const auto id = mcid_of(*mcr)) out.push_back({own_page(*mcr, page), *id});
      return;
    }
    auto element = element_of(object);
    if (!element) return;
    if (const Object* k = element->dict.get("K"))
      marks(*k, own_page(element->dict, page), depth + 1, out);
  }

  std::optional<std::size_t> index_of(std::optional<ObjRef> page) const {
    if (!page) return std::nullopt;
    const auto at = pages_.find(*page);
    return at == pages_.end() ? std::nullopt : std::optional(at->second);
  }

  // Parses a page's content on first use and keeps the result, as many headings may share a page.
  // Adding pages to the map leaves references to earlier entries valid.
  const PageTexts& texts(std::size_t index) {
    auto at = texts_.find(index);
    if (at == texts_.end()) at = texts_.emplace(index, texts_of(doc_, (*list_)[index].dict)).first;
    return at->second;
  }

  std::string marked_text(const std::vector<Mark>& under, std::size_t page) {
    std::string joined;
    std::size_t total = 0;
    for (const Mark& m : under) {
      if (total > kMaxMarkedBytes) break;
      const std::size_t index = index_of(m.page).value_or(page);
      const PageTexts& on_page = texts(index);
      const auto text = on_page.find(m.mcid);
      if (text == on_page.end()) continue;
      if (!joined.empty()) joined += ' ';
      joined += text->second;
      // The extra 1 stands for the joining space. As the limit is tested at the top of the loop,
      // the last piece may overshoot it.
      total += text->second.size() + 1;
    }
    return std::string(folium_cos::utf8::trim_white_space(joined));
  }

  void heading(const Found& element, std::optional<ObjRef> page, std::uint8_t level,
               std::size_t depth) {
    std::vector<Mark> under;
    // Gathered even if ActualText will supply the words, because the marks may also supply the
    // page.
    if (const Object* k = element.dict.get("K")) marks(*k, page, depth + 1, under);
    // With no Pg on the element or above it, the first mark that names a page decides where the
    // heading is.
    if (!page)
      for (const Mark& m : under)
        if (m.page) {
          page = m.page;
          break;
        }
    const auto index = index_of(page);
    // A heading whose page is unknown or not in the page list is left out, since a Heading needs a
    // page index.
    if (!index) return;
    auto text = nonblank(doc_, element.dict, "ActualText");
    if (!text) {
      std::string marked = marked_text(under, *index);
      if (!marked.empty()) text = std::move(marked);
    }
    if (!text) text = nonblank(doc_, element.dict, "Alt");
    if (!text) text = nonblank(doc_, element.dict, "T");
    if (!text) return;
    std::string shown = tidy(*text);
    if (shown.empty()) return;
    // The id stays empty for an element written directly inside its parent, as it has no reference
    // of its own.
    found_.push_back({std::move(shown), *index, element.id, level});
  }

  const Document& doc_;
  std::shared_ptr<const folium_model::PageList> list_;
  std::unordered_map<ObjRef, std::size_t> pages_;
  Dict map_;
  std::unordered_set<ObjRef> visited_;
  std::size_t visits_ = 0;
  std::unordered_map<std::size_t, PageTexts> texts_;
  std::vector<Heading> found_;
};

}  // namespace

Dict sub(const Document& doc, const Dict& dict, std::string_view key) {
  return doc.dict(dict.get(key)).value_or(Dict{});
}

std::vector<Heading> headings(const Document& doc) { return Walker(doc).run(); }

}  // namespace folium_a11y::headings
