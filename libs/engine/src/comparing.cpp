// Comparing two versions of a document: their words from each page's text, a report of the
// differences as a new PDF, and the regions of their pages that look different.

#include "folium/engine/comparing.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "folium/engine/compare_marks.hpp"
#include "folium/crypt/siphash.hpp"
#include "folium/engine/page_words.hpp"
#include "folium/model/pages.hpp"
#include "folium/render/raster/renderer.hpp"
#include "new_file.hpp"
#include "page_render_text.hpp"

namespace folium_engine {
namespace {

using detail::page_text;
using detail::renderer_for;
using namespace folium_render::raster;
using folium_cos::object::Object;

// The words of page `p` appended to `out`.
void add_words(PageRenderer& renderer, const Snapshot& doc, std::size_t p,
               std::vector<folium_compare::Word>& out) {
  const auto text = page_text(renderer, p);
  // A page whose render fails or holds no text adds nothing. The words of the later pages still
  // carry their own page number, because p goes into every word.
  if (!text) return;
  // The list page_words returns lives until the loop ends, so each word's text can be moved out of
  // it instead of copied.
  for (auto& w : js::page_words(*text, doc.summary->pages[p]))
    out.push_back({std::move(w.text), static_cast<std::uint32_t>(p),
                   {w.rect[0], w.rect[1], w.rect[2], w.rect[3]}});
}

// A hash of everything a page draws from: its dictionary (but the tree it hangs in), what
// it inherits, and every object these reach, streams by their encoded bytes. Two pages with
// equal fingerprints are drawn alike. An object is hashed once: its hash stands for it
// wherever it is referred to again, so a font every page uses costs one pass.
class Fingerprints {
 public:
  // The document is held by reference and must outlive this object. One instance serves one
  // document only, since the memo is keyed by object number alone and the same number can mean
  // something else in another version.
  explicit Fingerprints(const folium_cos::document::Document& doc) : doc_(doc) {}

  // The page is looked up by the number of its reference. A page object that is not a dictionary
  // is hashed as a plain value, and one that cannot be found leaves only the inherited values to
  // tell pages apart.
  std::uint64_t page(const folium_model::Page& page) {
    folium_crypt::SipHasher13 h;
    if (const auto object = doc_.get(page.reference.num)) {
      if (const auto* dict = object->as_dict()) {
        h.write_u8(7);
        for (const auto& [key, value] : *dict) {
          // Following this key would pull the page tree, and with it the other pages, into the
          // hash, so that a change on one page would alter the fingerprints of the rest.
          if (key == "Parent") continue;
          h.write(key);
          // Keys are written without their length, so the zero byte marks where the key ends and
          // its value begins.
          h.write_u8(0);
          value_into(h, value);
        }
      } else {
        value_into(h, *object);
      }
    }
    // The way up the tree was left out above, so what the page takes from its ancestors is counted
    // only here. Without this a changed inherited value would go unnoticed and the page would not
    // be drawn.
    if (page.inherited) value_into(h, Object(*page.inherited));
    return h.finish();
  }

 private:
  std::uint64_t referred(std::uint32_t num) {
    if (const auto found = memo_.find(num); found != memo_.end()) return found->second;
    // An object met again while it is being hashed (a cycle) stands as its number: the
    // cycle's objects are hashed where they were first met.
    if (!open_.insert(num).second) return 0x9e3779b97f4a7c15ULL ^ num;
    // The object gets a hasher of its own, so its result does not depend on what the caller has
    // written so far and can be used again from the memo.
    folium_crypt::SipHasher13 h;
    // A reference to an object the document does not have hashes as no bytes at all, where a null
    // object still writes its kind.
    if (const auto object = doc_.get(num)) value_into(h, *object);
    // The number stays open for as long as its value is being walked, since that is when a cycle
    // can lead back to it. From here on the memo answers for it.
    open_.erase(num);
    const std::uint64_t out = h.finish();
    memo_.emplace(num, out);
    return out;
  }

  // Arrays and dictionaries recurse directly, references go through referred. Counts and lengths
  // are written before contents so that nesting stays visible: [[1], 2] writes the counts 2 and 1,
  // [[1, 2]] writes 1 and 2, and without them both would hash the same sequence.
  void value_into(folium_crypt::SipHasher13& h, const Object& o) {
    using K = Object::Kind;
    // The kind goes first so that a string and a name with the same letters differ. The integer 1
    // and the real 1.0 differ too, which at worst has a page drawn that looks the same.
    h.write_u8(static_cast<std::uint8_t>(o.kind()));
    switch (o.kind()) {
      case K::Null:
        break;
      case K::Boolean:
        h.write_u8(*o.as_bool() ? 1 : 0);
        break;
      case K::Integer:
        h.write_u64(static_cast<std::uint64_t>(*o.as_int()));
        break;
      case K::Real: {
        const double d = *o.as_f64();
        std::uint64_t bits = 0;
        // The bit pattern is hashed, not the numeric value, so 0.0 and -0.0 count as different.
        std::memcpy(&bits, &d, sizeof bits);
        h.write_u64(bits);
        break;
      }
      case K::String:
        h.write_u64(o.as_string()->bytes.size());
        h.write(o.as_string()->bytes);
        break;
      case K::Name:
        h.write_u64(o.as_name()->size());
        h.write(*o.as_name());
        break;
      case K::Array:
        h.write_u64(o.as_array()->size());
        for (const Object& e : *o.as_array()) value_into(h, e);
        break;
      case K::Dictionary:
        dict_into(h, *o.as_dict());
        break;
      case K::Stream: {
        const auto* stream = o.as_stream();
        dict_into(h, stream->dict);
        // The data is not decoded, which saves the work of decompressing. The same picture
        // compressed in another way therefore counts as changed, and the page is drawn to find
        // out.
        const auto data = stream->data.slice();
        h.write_u64(data.size());
        h.write(data);
        break;
      }
      case K::Reference:
        // The hash of the object goes in, not its number, so outside of cycles an object that was
        // merely renumbered between two versions still matches.
        h.write_u64(referred(o.as_ref()->num));
        break;
    }
  }

  void dict_into(folium_crypt::SipHasher13& h, const folium_cos::object::Dict& dict) {
    h.write_u64(dict.size());
    for (const auto& [key, value] : dict) {
      h.write(key);
      h.write_u8(0);
      // An annotation's way back to its page, or a field's to its parent, changes nothing
      // that is drawn: following it would hash the whole tree.
      if (key == "P" || key == "Parent") {
        // The marker byte takes the place of the value. A dictionary that gains or loses such a
        // key still changes its hash, but what the key points to does not count.
        h.write_u8(0xFE);
        continue;
      }
      value_into(h, value);
    }
  }

  // Not owned.
  const folium_cos::document::Document& doc_;
  // Finished hashes by object number, kept from page to page so that shared resources are walked
  // once per document.
  std::unordered_map<std::uint32_t, std::uint64_t> memo_;
  // The numbers of the objects being hashed in the current chain of referred calls. It is empty
  // again when page returns.
  std::unordered_set<std::uint32_t> open_;
};

// The regions of page `p` of the newer version that look different from the older one's.
void add_regions(PageRenderer& old_renderer, PageRenderer& new_renderer, const Snapshot& new_doc,
                 std::size_t p, float scale, std::vector<VisualDifference>& out) {
  // The same request goes to both renderers, so both images show the same page index at the same
  // scale.
  RenderRequest request;
  request.page = p;
  request.kind = RequestKind::Raster;
  request.scale = scale;
  auto old_page = old_renderer.render(request);
  auto new_page = new_renderer.render(request);
  // A page that either version cannot draw yields no regions and no error. The caller goes on with
  // the next page.
  if (old_page.error || new_page.error || old_page.width == 0 || new_page.width == 0) return;
  // The newer page is the first image, and its width and page box are also what the regions are
  // converted with below, so the results are positions on the newer page even where the two sizes
  // differ.
  const folium_compare::Image a{new_page.width, new_page.height, new_page.pixels.bytes()};
  const folium_compare::Image b{old_page.width, old_page.height, old_page.pixels.bytes()};
  for (const auto& region : folium_compare::visual_regions(a, b, 24))
    out.push_back({p, region_to_user(new_doc.summary->pages[p], new_page.width, region)});
}

}  // namespace

std::vector<folium_compare::Word> words(const Snapshot& doc) {
  std::vector<folium_compare::Word> out;
  PageRenderer renderer = renderer_for(doc);
  // One renderer serves the whole document, and the words come out in page order.
  for (std::size_t p = 0; p < doc.summary->pages.size(); ++p) add_words(renderer, doc, p, out);
  return out;
}

// The result holds ascending indices of pages both versions have. A page is left out only when its
// summary and its fingerprint both match, and any doubt leads to drawing it.
std::vector<std::size_t> pages_to_draw(const Snapshot& old_doc, const Snapshot& new_doc) {
  // With 5 old and 7 new pages this is 5, so the new pages at index 5 and 6 are never in the
  // result.
  const std::size_t shared = std::min(old_doc.summary->pages.size(), new_doc.summary->pages.size());
  std::vector<std::size_t> out;
  std::shared_ptr<const folium_model::PageList> old_pages, new_pages;
  // If either store is absent both lists stay null, nothing is paired and every shared page is
  // drawn.
  if (old_doc.store && new_doc.store) {
    old_pages = folium_model::page_list(*old_doc.store);
    new_pages = folium_model::page_list(*new_doc.store);
  }
  // Pages the object layer lists otherwise than the summary cannot be paired by object.
  const bool paired = old_pages && new_pages &&
                      old_pages->size() == old_doc.summary->pages.size() &&
                      new_pages->size() == new_doc.summary->pages.size();
  // These are filled only when the pages are paired. The loop tests paired first, so it never
  // dereferences an empty one.
  std::optional<Fingerprints> old_prints, new_prints;
  if (paired) {
    old_prints.emplace(*old_doc.store);
    new_prints.emplace(*new_doc.store);
  }
  for (std::size_t p = 0; p < shared; ++p) {
    // The summaries are compared first because that is cheap. The objects are hashed only when the
    // summaries agree.
    if (paired && old_doc.summary->pages[p] == new_doc.summary->pages[p] &&
        old_prints->page((*old_pages)[p]) == new_prints->page((*new_pages)[p]))
      continue;
    out.push_back(p);
  }
  return out;
}

// The words of both versions are read first, then compared, and only then are the changed pages
// drawn. Cancelling at any step returns the error alone and drops what was found until then.
std::expected<VersionsCompared, EditError> compare_versions(const Snapshot& old_doc,
                                                            const Snapshot& new_doc, float dpi,
                                                            const CompareStep& step) {
  const std::size_t old_count = old_doc.summary->pages.size();
  const std::size_t new_count = new_doc.summary->pages.size();
  std::size_t done = 0, total = old_count + new_count;
  // The step is called after the work of a page is done, and returning false from it cancels. An
  // empty step means no progress and no cancelling. The total is captured by reference because it
  // grows later.
  const auto going = [&] { return !step || step(++done, total); };
  const auto cancelled = [] { return std::unexpected(EditError(EditError::Cancelled{})); };
  std::vector<folium_compare::Word> old_words, new_words;
  PageRenderer old_renderer = renderer_for(old_doc);
  PageRenderer new_renderer = renderer_for(new_doc);
  for (std::size_t p = 0; p < old_count; ++p) {
    add_words(old_renderer, old_doc, p, old_words);
    if (!going()) return cancelled();
  }
  for (std::size_t p = 0; p < new_count; ++p) {
    add_words(new_renderer, new_doc, p, new_words);
    if (!going()) return cancelled();
  }
  VersionsCompared found;
  found.comparison = folium_compare::compare(old_words, new_words);
  const std::vector<std::size_t> drawn = pages_to_draw(old_doc, new_doc);
  // How many pages need drawing is known only now. With 3 old and 4 new pages the progress runs to
  // 7 of 7, and if 2 pages are to be drawn it goes on with 8 of 9.
  total += drawn.size();
  const auto scale = static_cast<float>(visual_scale(dpi));
  for (const std::size_t p : drawn) {
    add_regions(old_renderer, new_renderer, new_doc, p, scale, found.visual);
    if (!going()) return cancelled();
  }
  return found;
}

folium_compare::Comparison compare(const Snapshot& old_doc, const Snapshot& new_doc) {
  return folium_compare::compare(words(old_doc), words(new_doc));
}

std::expected<folium_cos::bytes::Buffer, EditError> compare_report(const Snapshot& old_doc,
                                                                  const Snapshot& new_doc,
                                                                  const TextLayout& layout) {
  // This report rests on the words alone: the list of visual differences is empty, the wording is
  // English, and the time is that of the newer snapshot.
  return compare_report(VersionsCompared{compare(old_doc, new_doc), {}}, old_doc.name, new_doc.name,
                        new_doc.taken_at, folium_feature::english, layout);
}

std::expected<folium_cos::bytes::Buffer, EditError> compare_report(
    const VersionsCompared& found, std::string_view old_name, std::string_view new_name,
    std::optional<std::int64_t> taken_at, folium_feature::Translate translate,
    const TextLayout& layout) {
  std::vector<std::uint32_t> pages;
  pages.reserve(found.visual.size());
  // There is one entry for each region, so a page with three regions is passed on three times.
  for (const auto& region : found.visual) pages.push_back(static_cast<std::uint32_t>(region.page));
  const std::string text = folium_compare::report(found.comparison, old_name, new_name, pages, translate);
  const std::string title(translate(
      folium_feature::template_of(folium_compare::kReportTemplates, folium_compare::ReportText::Title)));
  // The caller supplies the function that lays the text out as pages. Its failure is handed back
  // as a creation error and no file is written.
  auto store = layout(text, TextPageSetup{title, 612, 792, 11});
  if (!store) return std::unexpected(EditError::Create{std::move(store.error())});
  return write_new_file(*store, taken_at);
}

double visual_scale(float dpi) {
  // A resolution that is not a number is taken as the largest one.
  const double d = std::isnan(dpi) ? 150.0 : std::clamp(static_cast<double>(dpi), 18.0, 150.0);
  // PDF units are 72 to the inch, so 72 dpi gives a scale of 1, 150 gives about 2.08, and anything
  // below 18 is raised to 18 and gives 0.25.
  return d / 72.0;
}

std::array<double, 4> region_to_user(const folium_render::inspect::PageInfo& page,
                                     std::uint32_t image_width, const folium_compare::Region& r) {
  // The lower bound keeps a page of zero width or height from causing a division by zero further
  // down.
  const double dw = std::max<double>(page.size[0], 0.001);
  const double dh = std::max<double>(page.size[1], 0.001);
  // Pixels per unit are measured from the image as it was drawn, not from the requested scale, so
  // rounding of the image width does not shift the regions. An image 1275 pixels wide of a page
  // 612 wide gives about 2.083, and pixel 637.5 then lies at 306, a fraction of 0.5.
  const double ppp = std::max(image_width / dw, 0.001);
  const double bx0 = page.visible_box[0], by1 = page.visible_box[3];
  const double bw = static_cast<double>(page.visible_box[2]) - page.visible_box[0];
  const double bh = static_cast<double>(page.visible_box[3]) - page.visible_box[1];
  const auto map = [&](double px, double py) {
    const auto [u, t] = folium_render::inspect::unturned_fraction(px / ppp / dw, py / ppp / dh,
                                                                   page.rotation);
    // Image rows run downwards while user space runs upwards, so the vertical fraction is taken
    // off the top edge of the box.
    return std::pair(bx0 + u * bw, by1 - t * bh);
  };
  const auto [xa, ya] = map(r.x0, r.y0);
  const auto [xb, yb] = map(r.x1, r.y1);
  // The flip, and any page rotation, can swap which corner is the lower left one, so the corners
  // are sorted again.
  return {std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)};
}

std::vector<VisualDifference> compare_visual(const Snapshot& old_doc, const Snapshot& new_doc,
                                             float dpi) {
  PageRenderer old_renderer = renderer_for(old_doc);
  PageRenderer new_renderer = renderer_for(new_doc);
  const auto scale = static_cast<float>(visual_scale(dpi));
  const std::size_t pages = std::min(old_doc.summary->pages.size(), new_doc.summary->pages.size());
  std::vector<VisualDifference> out;
  // Every shared page is drawn here, even one whose content is the same in both versions. Unlike
  // compare_versions this neither asks pages_to_draw nor reports progress.
  for (std::size_t p = 0; p < pages; ++p) add_regions(old_renderer, new_renderer, new_doc, p, scale, out);
  return out;
}

}  // namespace folium_engine
