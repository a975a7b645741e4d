// The picture stage: where each image is drawn and at what resolution, then one image at a
// time decoded, resized, encoded again and kept only when smaller.

#include "folium/optimize/images.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string_view>

#include "folium/content/content.hpp"
#include "folium/content/walk.hpp"
#include "folium/content/matrix.hpp"
#include "folium/cos/names.hpp"
#include "folium/cos/resident.hpp"
#include "named.hpp"
#include "src/jpeg.hpp"

namespace folium_optimize::images {
namespace {

using folium_content::Matrix;
using namespace folium_cos::names;
using folium_optimize::detail::named;

// How many dictionaries a page's inherited resources are looked for in, the page included.
constexpr int MAX_PARENTS = 64;

// A stream that cannot be decoded within the limit counts as empty, so it draws nothing and the
// walk goes on with the rest.
std::vector<std::uint8_t> decoded_or_empty(const Stream& s) {
  auto data = s.decoded_within(folium_cos::object::MAX_DECODED);
  return data ? std::move(*data) : std::vector<std::uint8_t>{};
}

Dict resources_of(const Document& doc, const Dict& page) {
  const Dict* at = &page;
  folium_cos::document::SharedObject held;
  // Climbs from the page through /Parent until a dictionary has /Resources; the first one found
  // ends the search, even when it is no dictionary. The bound stops a /Parent chain that loops,
  // and `held` keeps the parent alive while `at` points into it.
  for (int looked = 0; at && looked < MAX_PARENTS; ++looked) {
    if (const Object* r = at->get("Resources")) {
      const auto resolved = doc.resolve(*r);
      const Dict* d = resolved->dict_view();
      return d ? *d : Dict{};
    }
    const Object* parent = at->get("Parent");
    if (!parent || !parent->as_ref()) break;
    held = doc.resolve(*parent);
    at = held->dict_view();
  }
  return {};
}

std::vector<std::uint8_t> page_content(const Document& doc, const Object& contents) {
  const auto resolved = doc.resolve(contents);
  if (const Stream* s = resolved->as_stream()) return decoded_or_empty(*s);
  std::vector<std::uint8_t> out;
  if (const Array* parts = resolved->as_array()) {
    for (const Object& part : *parts) {
      const auto held = doc.resolve(part);
      const Stream* s = held->as_stream();
      if (!s) continue;
      const auto data = decoded_or_empty(*s);
      out.insert(out.end(), data.begin(), data.end());
      // Separates the parts so that tokens do not merge: a part ending in "0" followed by one
      // starting with "1" would otherwise read as "01".
      out.push_back('\n');
    }
  }
  return out;
}

namespace walk = folium_content::walk;

// Where each image XObject is drawn, through the content walk: the smallest resolution
// any of its placements gives. A form already walked is walked again only near the page,
// so that forms drawing one another many times over stay cheap.
struct Placements final : walk::Visitor {
  explicit Placements(const Document& d, Resolutions& r) : doc(d), found(r) {}
  const Document& doc;
  std::set<ObjRef> visited_forms;
  Resolutions& found;

  // The matrix maps the unit square to the page, so the lengths of its two edges are the drawn
  // width and height in points, whatever the rotation. An image of 1200 × 600 pixels drawn at 288
  // × 288 points gives 300 and 150 ppi, and the lower one counts.
  void place_image(ObjRef ref, const Dict& image, const Matrix& m) {
    const std::int64_t w = image.integer("Width").value_or(0);
    const std::int64_t h = image.integer("Height").value_or(0);
    const double sx = std::hypot(m.a, m.b);
    const double sy = std::hypot(m.c, m.d);
    if (w <= 0 || h <= 0 || !(sx > 1e-6) || !(sy > 1e-6)) return;
    const double ppi = std::min(static_cast<double>(w) * 72 / sx, static_cast<double>(h) * 72 / sy);
    auto [at, fresh] = found.try_emplace(ref, std::numeric_limits<double>::infinity());
    at->second = std::min(at->second, ppi);
  }

  void operation(const folium_content::Op& op, walk::Operator o, const walk::Machine& m) override {
    // The name is looked up in the resources in force at this point of the walk, which can differ
    // inside a form. Only indirect images are kept, as the object number is what process() later
    // replaces.
    if (o != walk::Operator::xobject || op.operands.empty()) return;
    const Object* x = m.resources().get("XObject");
    const auto xobjects_held = x ? doc.resolve(*x) : nullptr;
    const Dict* xobjects = xobjects_held ? xobjects_held->dict_view() : nullptr;
    const auto name = op.operands.back().as_name();
    const Object* entry = xobjects && name ? xobjects->get(*name) : nullptr;
    const auto ref = entry ? entry->as_ref() : std::nullopt;
    if (!ref) return;
    const auto held = doc.get(ref->num);
    const Stream* s = held->as_stream();
    if (s && named(s->dict, "Subtype", "Image")) place_image(*ref, s->dict, m.state().ctm);
  }

  bool enter(std::string_view, const walk::Form& form, std::size_t level, const walk::Machine&) override {
    if (!form.ref) return false;
    // The insertion must come before the depth test, so that a form entered near the page counts
    // as visited. One first met at level 2 is entered again at level 4 with its new matrix, but
    // not at level 5.
    const bool first = visited_forms.insert(*form.ref).second;
    return static_cast<int>(level) < ONCE_DEPTH || first;
  }
};

// The number of colour components the image's colour space gives, 1 or 3; 0 for any other.
int components_of(const Document& doc, const Dict& image) {
  const Object* cs = image.get("ColorSpace");
  if (!cs) return 0;
  const auto resolved = doc.resolve(*cs);
  if (const auto n = resolved->as_name()) {
    if (*n == "G" || *n == "DeviceGray") return 1;
    if (*n == "RGB" || *n == "DeviceRGB") return 3;
    return 0;
  }
  const Array* a = resolved->as_array();
  if (!a || a->empty()) return 0;
  const auto family = (*a)[0].as_name();
  if (!family) return 0;
  if (*family == "CalGray") return 1;
  if (*family == "CalRGB") return 3;
  if (*family != "ICCBased" || a->size() < 2) return 0;
  const auto profile = doc.resolve((*a)[1]);
  const Stream* p = profile->as_stream();
  const auto n = p ? p->dict.integer("N") : std::nullopt;
  // A profile with four components, such as CMYK, gives 0, and process() then leaves the picture
  // alone. An absent /N compares unequal to both numbers and does the same.
  return n == 1 || n == 3 ? static_cast<int>(*n) : 0;
}

// A /Decode that, when present, maps every component straight: the pairs 0 1.
bool plain_decode(const Document& doc, const Dict& image, int components) {
  // image_stream() drops /Decode, so a picture whose samples are mapped in another way would
  // change its look. One component needs [0 1], three need [0 1 0 1 0 1]; an inverted [1 0] is
  // refused.
  const Object* d = image.get("Decode");
  if (!d) return true;
  const auto resolved = doc.resolve(*d);
  const Array* a = resolved->as_array();
  if (!a || a->size() != static_cast<std::size_t>(2 * components)) return false;
  for (std::size_t i = 0; i < a->size(); ++i) {
    const auto v = (*a)[i].as_f64();
    if (!v || *v != (i % 2 == 0 ? 0.0 : 1.0)) return false;
  }
  return true;
}

bool eight_bits(const Dict& d) {
  const Object* b = d.get("BitsPerComponent");
  const auto v = b ? b->as_f64() : std::nullopt;
  return v && *v == 8.0;
}

std::optional<std::uint32_t> side(const Dict& d, std::string_view key) {
  const Object* o = d.get(key);
  if (!o || (o->kind() != Object::Kind::Integer && o->kind() != Object::Kind::Real))
    return std::nullopt;
  const auto v = o->as_int();
  if (!v || *v <= 0 || *v > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(*v);
}

bool reencoded(Compression c, bool downsampling, std::uint64_t pixel_count, bool jpeg_source) {
  // Without downsampling, 64 × 64 (4096 pixels) is the smallest picture that Jpeg or Zip encodes
  // again, and Zip does so only for a JPEG source. Retain then leaves the picture alone.
  switch (c.kind) {
    case Compression::Kind::Jpeg: return downsampling || pixel_count >= SMALL_PIXELS;
    case Compression::Kind::Zip: return downsampling || (pixel_count >= SMALL_PIXELS && jpeg_source);
    case Compression::Kind::Retain: return downsampling;
  }
  return false;
}

std::uint32_t scaled(std::uint32_t n, double s) {
  const double v = std::round(static_cast<double>(n) * s);
  // Written as a negation so that NaN also gives 1. A side never becomes 0: 1 pixel scaled by 0.3
  // rounds to 0 and is raised to 1. The upper clamp precedes the cast, because converting a double
  // outside the target's range is undefined.
  if (!(v >= 1)) return 1;
  if (v >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(v);
}

// The soft mask resized to nw × nh and encoded with Flate, or nothing.
std::optional<Stream> resized_mask(const Document& doc, ObjRef ref, std::uint32_t nw,
                                   std::uint32_t nh) {
  const auto held = doc.get(ref.num);
  const Stream* m = held->as_stream();
  // With /Matte the picture's colours are preblended using the mask's values, so resizing the two
  // separately could upset the match. Returning nothing here makes process() leave the picture as
  // it is too.
  if (!m || !eight_bits(m->dict) || m->dict.contains("Matte") || m->dict.contains("Decode"))
    return std::nullopt;
  const Object* wo = m->dict.get("Width");
  const Object* ho = m->dict.get("Height");
  if (!wo || !ho || wo->kind() != Object::Kind::Integer || ho->kind() != Object::Kind::Integer)
    return std::nullopt;
  const auto w = side(m->dict, "Width");
  const auto h = side(m->dict, "Height");
  if (!w || !h || static_cast<std::uint64_t>(*w) * *h > MAX_PIXELS) return std::nullopt;
  const auto samples = pixels(*m, 1);
  if (!samples) return std::nullopt;
  const auto resized = resample(*samples, 1, *w, *h, nw, nh);
  if (!resized) return std::nullopt;
  return image_stream(*m, *resized, 1, nw, nh, Compression::zip(), false);
}

void process(Document& doc, ObjRef ref, double ppi, const OptimizeSettings& settings,
             OptimizeCounts& counts) {
  const auto held = doc.get(ref.num);
  const Stream* s = held->as_stream();
  if (!s) return;
  // The pictures are the bulk of the file: once one is done, kept or replaced, its input
  // bytes leave resident memory, so that the run holds about one picture's, not the file.
  struct Done {
    // Refers to data inside `held`. `done` is declared later and so destroyed first, which means
    // the release still sees live data even after doc.set() has replaced the object.
    const folium_cos::bytes::Bytes& input;
    ~Done() { folium_cos::bytes::release_resident(input); }
  } done{s->data};
  ++counts.images_examined;
  const Dict& d = s->dict;
  const int components = components_of(doc, d);
  if (components == 0 || !plain_decode(doc, d, components)) return;
  // A colour-key /Mask lists ranges of sample values, which resampling or JPEG would shift. An
  // explicit mask stops here as well.
  if (d.contains("Mask")) return;
  if (const Object* im = d.get("ImageMask"); im && (im->as_bool() == true || im->as_name())) return;
  if (!eight_bits(d)) return;
  const Coding coding = is_dct(d);
  if (coding == Coding::Unsupported) return;
  const auto w = side(d, "Width");
  const auto h = side(d, "Height");
  if (!w || !h) return;
  const std::uint64_t pixel_count = static_cast<std::uint64_t>(*w) * *h;
  if (pixel_count > MAX_PIXELS) return;
  const ImageSettings& kind = components == 1 ? settings.gray : settings.color;
  // The comparison is strict: with a threshold of 225, a picture at exactly 225 ppi is not
  // downsampled. At 300 ppi and a target of 150 the factor is 0.5, so 1200 × 600 pixels become 600
  // × 300.
  const bool downsampling =
      kind.downsample && kind.target_ppi > 0 && std::isfinite(ppi) && ppi > kind.above_ppi;
  const bool was_jpeg = coding == Coding::Jpeg;
  if (!reencoded(kind.compression, downsampling, pixel_count, was_jpeg)) return;
  std::uint32_t nw = *w, nh = *h;
  if (downsampling) {
    const double factor = kind.target_ppi / ppi;
    nw = scaled(*w, factor);
    nh = scaled(*h, factor);
  }
  // Settings whose threshold lies below their target enlarge; never past what is decoded.
  if (static_cast<std::uint64_t>(nw) * nh > MAX_PIXELS) return;
  auto samples = pixels(*s, components);
  if (!samples) return;
  // Rounding can give back the old size, as for a picture of 1 × 1. The samples then go to the
  // encoder unchanged and the soft mask needs no resizing.
  const bool resized = nw != *w || nh != *h;
  if (resized) {
    auto smaller = resample(*samples, components, *w, *h, nw, nh);
    if (!smaller) return;
    samples = std::move(smaller);
  }
  auto image = image_stream(*s, *samples, components, nw, nh, kind.compression, was_jpeg);
  if (!image) return;
  // Frees the decoded picture, up to 240,000,000 bytes with three components, before the mask is
  // decoded.
  samples.reset();
  std::optional<Stream> mask;
  std::optional<ObjRef> mask_ref;
  if (resized) {
    if (const Object* sm = d.get("SMask"); sm && sm->as_ref()) {
      mask_ref = sm->as_ref();
      mask = resized_mask(doc, *mask_ref, nw, nh);
      if (!mask) return;
    }
  }
  std::uint64_t old_total = s->data.size();
  std::uint64_t new_total = image->data.size();
  if (mask) {
    const auto old_mask = doc.get(mask_ref->num);
    old_total += old_mask->as_stream() ? old_mask->as_stream()->data.size() : 0;
    new_total += mask->data.size();
  }
  // Only data sizes are compared, and a tie keeps the old picture. A resized mask counts on both
  // sides: a picture going from 90,000 to 40,000 bytes and its mask from 10,000 to 15,000 compare
  // as 100,000 against 55,000, so both are replaced.
  if (new_total >= old_total) return;
  const bool same_size = d.integer("Width") == std::optional<std::int64_t>(nw) &&
                         d.integer("Height") == std::optional<std::int64_t>(nh);
  ++(same_size ? counts.images_recompressed : counts.images_downsampled);
  counts.image_bytes_before += s->data.size();
  counts.image_bytes_after += image->data.size();
  // The new stream takes the old object number, so existing references stay valid. Its size has to
  // be read before this point, because the move gives its data away.
  doc.set(ref.num, ref.gen, Object(std::move(*image)));
  if (mask) doc.set(mask_ref->num, mask_ref->gen, Object(std::move(*mask)));
}

bool lossless_name(std::string_view n) {
  static constexpr std::string_view kLossless[] = {
      "FlateDecode", "Fl", "LZWDecode", "LZW", "ASCII85Decode", "A85", "ASCIIHexDecode",
      "AHx", "RunLengthDecode", "RL"};
  return std::find(std::begin(kLossless), std::end(kLossless), n) != std::end(kLossless);
}

bool jpeg_name(std::string_view n) { return n == "DCTDecode" || n == "DCT"; }

}  // namespace

Resolutions effective_resolutions(const Document& doc, std::span<const ObjRef> pages) {
  Resolutions found;
  // One visitor serves all the pages, so the least resolution is taken across them, and a form
  // already entered on one page is not entered again at ONCE_DEPTH or deeper on another.
  Placements placements(doc, found);
  walk::NoFonts fonts;
  for (const ObjRef& page : pages) {
    const auto held = doc.get(page.num);
    const Dict* d = held->dict_view();
    if (!d) continue;
    const Object* contents = d->get("Contents");
    if (!contents) continue;
    const Dict resources = resources_of(doc, *d);
    const auto content = page_content(doc, *contents);
    walk::walk(doc, folium_content::parse(content).ops, resources, fonts, placements);
  }
  return found;
}

Coding is_dct(const Dict& image) {
  const Object* f = image.get("Filter");
  if (!f) return Coding::Lossless;
  if (const auto n = f->as_name()) {
    if (jpeg_name(*n)) return Coding::Jpeg;
    return lossless_name(*n) ? Coding::Lossless : Coding::Unsupported;
  }
  const Array* chain = f->as_array();
  if (!chain) return Coding::Unsupported;
  // JPEG must be the only filter, since pixels() hands the undecoded data to the JPEG decoder;
  // [ASCII85Decode DCTDecode] ends as Unsupported in the loop below. An empty array passes the
  // loop and counts as Lossless.
  if (chain->size() == 1 && (*chain)[0].as_name() && jpeg_name(*(*chain)[0].as_name()))
    return Coding::Jpeg;
  for (const Object& e : *chain) {
    const auto n = e.as_name();
    if (!n || !lossless_name(*n)) return Coding::Unsupported;
  }
  return Coding::Lossless;
}

std::optional<std::vector<std::uint8_t>> pixels(const Stream& image, int components) {
  if (components != 1 && components != 3) return std::nullopt;
  const auto w = side(image.dict, "Width");
  const auto h = side(image.dict, "Height");
  if (!w || !h || static_cast<std::uint64_t>(*w) * *h > MAX_PIXELS) return std::nullopt;
  const std::size_t need = static_cast<std::size_t>(*w) * *h * static_cast<std::size_t>(components);
  switch (is_dct(image.dict)) {
    case Coding::Jpeg: return jpeg::decode(image.data.slice(), components, *w, *h);
    case Coding::Lossless: {
      auto data = image.decoded_strict();
      // Short data is refused and surplus bytes are cut: 100 × 50 pixels with three components
      // need 15,000. The size assumes one byte a sample, so callers have to check the bit depth
      // first, as process() does with eight_bits().
      if (!data || data->size() < need) return std::nullopt;
      data->resize(need);
      return std::move(*data);
    }
    case Coding::Unsupported: break;
  }
  return std::nullopt;
}

std::optional<Stream> image_stream(const Stream& old, std::span<const std::uint8_t> samples,
                                   int components, std::uint32_t nw, std::uint32_t nh,
                                   Compression compression, bool was_jpeg) {
  const std::size_t need = static_cast<std::size_t>(nw) * nh * static_cast<std::size_t>(components);
  if (nw == 0 || nh == 0 || samples.size() < need) return std::nullopt;
  // Other entries, such as /ColorSpace and /SMask, are carried over. The removed keys describe the
  // old encoding; a leftover /DecodeParms, for one, could make the new data unreadable.
  Dict d = old.dict;
  for (const std::string_view key : {"Filter", "DecodeParms", "Decode", "Length", "DL"}) d.remove(key);
  d.set("Width", static_cast<std::int64_t>(nw));
  d.set("Height", static_cast<std::int64_t>(nh));
  d.set("BitsPerComponent", std::int64_t{8});
  const bool flate = compression.kind == Compression::Kind::Zip ||
                     (compression.kind == Compression::Kind::Retain && !was_jpeg);
  if (flate) return Stream::flate(std::move(d), samples.first(need));
  // Retain carries quality 0, which jpeg_quality() would turn into 1, so it gets a value of its
  // own.
  const int quality =
      compression.kind == Compression::Kind::Retain ? 80 : compression.jpeg_quality();
  auto encoded = jpeg::encode(samples, components, nw, nh, quality);
  if (!encoded) return std::nullopt;
  d.set("Filter", Object::name("DCTDecode"));
  return Stream::from_raw(std::move(d), std::move(*encoded));
}

std::expected<void, OptimizeError> run(Document& doc, std::span<const ObjRef> pages,
                                       const OptimizeSettings& settings, const Progress& progress,
                                       OptimizeCounts& counts) {
  const Resolutions found = effective_resolutions(doc, pages);
  // A picture that is drawn by itself may also be the soft mask of another. It is taken off the
  // list, because process() changes a mask along with its picture and would otherwise handle it a
  // second time on its own.
  std::set<ObjRef> masks;
  for (const auto& [ref, ppi] : found) {
    const auto held = doc.get(ref.num);
    const Stream* s = held->as_stream();
    if (!s) continue;
    if (const auto mask = s->dict.reference("SMask")) masks.insert(*mask);
  }
  std::vector<std::pair<ObjRef, double>> candidates;
  for (const auto& [ref, ppi] : found)
    if (!masks.contains(ref)) candidates.emplace_back(ref, ppi);
  const std::uint64_t total = candidates.size();
  for (std::uint64_t i = 0; i < total; ++i) {
    // Asked before each picture and once more at the end, so a full run over n pictures makes n +
    // 1 calls, and an empty list still makes one. After a false answer the pictures already
    // replaced stay replaced.
    if (!progress(Stage::images(i, total))) return std::unexpected(OptimizeError::cancelled());
    process(doc, candidates[i].first, candidates[i].second, settings, counts);
  }
  if (!progress(Stage::images(total, total))) return std::unexpected(OptimizeError::cancelled());
  return {};
}

}  // namespace folium_optimize::images
