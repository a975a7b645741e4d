// Image XObjects written back out as files: a plain stored JPEG as it is, every other image
// decoded (filters, unpacking, colour space, masks, colour key, matte) and encoded as PNG.

#include "folium/create/extract.hpp"

#include <algorithm>
#include <cmath>

#include "codecs.hpp"
#include "folium/create/create.hpp"
#include "folium/model/pages.hpp"

namespace folium_create::extract {

using folium_cos::object::Array;

namespace {

using Kind = Space::Kind;

// Width, Height, BitsPerComponent and N: direct integers (integral reals too), else absent.
std::optional<std::int64_t> direct_int(const Dict& d, std::string_view key) {
  const Object* v = d.get(key);
  if (!v || v->kind() == Object::Kind::Reference) return std::nullopt;
  return v->as_int();
}

const Object* entry(const Dict& d, std::string_view key) { return d.get(key); }

std::optional<double> number(const Object& o) {
  if (o.kind() == Object::Kind::Integer || o.kind() == Object::Kind::Real) return o.as_f64();
  return std::nullopt;
}

bool is_dct(std::string_view f) { return f == "DCTDecode" || f == "DCT"; }

// A read that fails or exceeds MAX_STREAM becomes an empty vector, so callers see no separate
// error.
std::vector<std::uint8_t> stored(const Stream& s) {
  auto raw = s.raw_within(MAX_STREAM);
  return raw ? std::move(*raw) : std::vector<std::uint8_t>{};
}

ExportedFile stored_jpeg(const Stream& s) { return {"jpg", stored(s)}; }

// True when the Decode array inverts the samples.
bool inverted_decode(const Document& doc, const Dict& d) {
  const Object* v = entry(d, "Decode");
  if (!v) return false;
  const auto resolved = doc.resolve(*v);
  const Array* a = resolved->as_array();
  if (!a || a->empty()) return false;
  // The first pair stands for the whole array: [1 0] is inverted, [0 1] is not. A lone number, or
  // a second entry that is no number, also counts as inverted.
  const auto first = number((*a)[0]);
  if (!first) return false;
  if (a->size() < 2) return true;
  const auto second = number((*a)[1]);
  return !second || *second < *first;
}

// Writes w and h on success alone, so after a refusal they keep their old values. Both sides are
// held to 32 bits first, which means their product cannot overflow 64 bits before it is compared
// with MAX_PIXELS.
std::optional<std::uint64_t> pixel_count(const Dict& d, std::uint32_t& w, std::uint32_t& h) {
  const auto width = direct_int(d, "Width"), height = direct_int(d, "Height");
  if (!width || !height || *width < 1 || *height < 1 || *width > 0xFFFFFFFF || *height > 0xFFFFFFFF)
    return std::nullopt;
  const std::uint64_t count = static_cast<std::uint64_t>(*width) * static_cast<std::uint64_t>(*height);
  if (count > MAX_PIXELS) return std::nullopt;
  w = static_cast<std::uint32_t>(*width);
  h = static_cast<std::uint32_t>(*height);
  return count;
}

// Returns 0 for a depth that cannot be unpacked and hands the offending value back through refused
// for the message. A missing depth is read as 8, and a stencil has 1 bit whatever its dictionary
// says.
int bits_of(const Dict& d, bool stencil, std::int64_t* refused) {
  if (stencil) return 1;
  const auto v = direct_int(d, "BitsPerComponent");
  if (!v) return 8;
  if (*v == 1 || *v == 2 || *v == 4 || *v == 8 || *v == 16) return static_cast<int>(*v);
  if (refused) *refused = *v;
  return 0;
}

// Stretches a sample to the full 0 to 255 range: a 2-bit 2 becomes 2 * 255 / 3 = 170. The depth is
// capped at 8 because unpack has already cut 16-bit samples to their high byte.
std::uint8_t scaled(std::uint8_t s, int bits) {
  const int b = std::min(bits, 8);
  const int top = (1 << b) - 1;
  return static_cast<std::uint8_t>(s * 255 / top);
}

// Expects complements, where 255 means no ink, so callers subtract from 255 beforehand. With c, m,
// y, k of 255, 128, 0, 128 the result is 128, 64, 0.
void cmyk_to_rgb(int c, int m, int y, int k, std::uint8_t* out) {
  out[0] = static_cast<std::uint8_t>(c * k / 255);
  out[1] = static_cast<std::uint8_t>(m * k / 255);
  out[2] = static_cast<std::uint8_t>(y * k / 255);
}

// The returned reference points into the object held by keep, so keep must outlive its use. An
// entry that is not an indirect reference gives nothing.
std::optional<std::reference_wrapper<const Stream>> stream_ref(const Document& doc, const Dict& d,
                                                               std::string_view key,
                                                               folium_cos::document::SharedObject& keep) {
  const Object* v = entry(d, key);
  if (!v) return std::nullopt;
  const auto ref = v->as_ref();
  if (!ref) return std::nullopt;
  keep = doc.get(ref->num);
  if (const Stream* s = keep->as_stream()) return std::cref(*s);
  return std::nullopt;
}

}  // namespace

// Names come out in decoding order, so the last one is the codec that yields the samples; that is
// why callers test back(). Array items that are not names are skipped.
std::vector<std::string> filters(const Dict& dict) {
  const Object* f = dict.get("Filter");
  if (!f) return {};
  if (auto name = f->as_name()) return {std::string(*name)};
  std::vector<std::string> out;
  if (const Array* a = f->as_array())
    for (const auto& item : *a)
      if (auto name = item.as_name()) out.emplace_back(*name);
  return out;
}

// Gives one byte per sample without scaling, so that palette indexes and colour key bounds can be
// compared with the stored values. Bits must be 1, 2, 4, 8 or 16. Surplus data is ignored, while
// short data gives nothing.
std::optional<std::vector<std::uint8_t>> unpack(const std::vector<std::uint8_t>& data,
                                                std::uint32_t width, std::uint32_t height,
                                                std::size_t components, int bits) {
  const std::uint64_t samples_per_row = std::uint64_t{width} * components;
  // Each row starts on a new byte, so the row size is rounded up: 10 one-bit samples take (10 + 7)
  // / 8 = 2 bytes.
  const std::uint64_t bytes_per_row = (samples_per_row * static_cast<std::uint64_t>(bits) + 7) / 8;
  if (data.size() < bytes_per_row * height) return std::nullopt;
  std::vector<std::uint8_t> out(samples_per_row * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = data.data() + bytes_per_row * y;
    std::uint8_t* dst = out.data() + samples_per_row * y;
    if (bits == 8) {
      std::copy(row, row + samples_per_row, dst);
    } else if (bits == 16) {
      // Samples are stored high byte first, so taking every second byte keeps the upper eight
      // bits.
      for (std::uint64_t k = 0; k < samples_per_row; ++k) dst[k] = row[k * 2];
    } else {
      const int per_byte = 8 / bits;
      const int mask = (1 << bits) - 1;
      for (std::uint64_t k = 0; k < samples_per_row; ++k) {
        const std::uint8_t byte = row[k / per_byte];
        // The leftmost sample sits in the highest bits. For 2-bit samples in 0xB4, k = 1 gives a
        // shift of 8 - 2 * 2 = 4, and (0xB4 >> 4) & 3 is 3.
        const int shift = 8 - bits * static_cast<int>(k % per_byte + 1);
        dst[k] = static_cast<std::uint8_t>((byte >> shift) & mask);
      }
    }
  }
  return out;
}

// Reduces a colour space to gray, RGB, CMYK or a palette over one of those. Calibrated spaces are
// treated as their device counterparts, and spaces outside this set are refused by name.
std::expected<Space, CreateError> space(const Document& doc, const Object* value) {
  if (!value) return std::unexpected(CreateError::of(CreateErrorKind::NoColourSpace));
  const auto resolved = doc.resolve(*value);
  const auto by_name = [](std::string_view n) -> std::optional<Kind> {
    if (n == "G" || n == "DeviceGray" || n == "CalGray") return Kind::Gray;
    if (n == "RGB" || n == "DeviceRGB" || n == "CalRGB") return Kind::Rgb;
    if (n == "CMYK" || n == "DeviceCMYK") return Kind::Cmyk;
    return std::nullopt;
  };
  const auto named = [](std::string_view n) {
    return std::unexpected(
        CreateError::space_not_exported(folium_cos::object::PdfString{std::string(n)}.to_text()));
  };
  if (auto name = resolved->as_name()) {
    if (auto k = by_name(*name)) return Space{*k};
    return named(*name);
  }
  const Array* a = resolved->as_array();
  if (!a || a->empty() || !(*a)[0].as_name()) return std::unexpected(CreateError::of(CreateErrorKind::DamagedColourSpace));
  const std::string_view head = *(*a)[0].as_name();
  if (head == "CalRGB") return Space{Kind::Rgb};
  if (head == "CalGray") return Space{Kind::Gray};
  // The profile itself is not applied; its component count N picks the matching device space.
  if (head == "ICCBased") {
    if (a->size() < 2) return std::unexpected(CreateError::of(CreateErrorKind::DamagedIcc));
    const auto icc = doc.resolve((*a)[1]);
    const Stream* s = icc->as_stream();
    if (!s) return std::unexpected(CreateError::of(CreateErrorKind::DamagedIcc));
    const auto n = direct_int(s->dict, "N");
    if (n == 1) return Space{Kind::Gray};
    if (n == 3) return Space{Kind::Rgb};
    if (n == 4) return Space{Kind::Cmyk};
    return std::unexpected(CreateError::of(CreateErrorKind::IccComponents));
  }
  if (head == "Indexed" || head == "I") {
    // The base space is read by the same function, so it may be a name, a calibrated space or an
    // ICC one. A palette over a palette is refused, which lets to_rgb look a colour up in a single
    // step.
    auto base = space(doc, a->size() > 1 ? &(*a)[1] : nullptr);
    if (!base) return std::unexpected(base.error());
    if (base->kind == Kind::Indexed)
      return std::unexpected(CreateError::of(CreateErrorKind::NestedIndexed));
    if (a->size() < 4) return std::unexpected(CreateError::of(CreateErrorKind::NoLookupTable));
    const auto table = doc.resolve((*a)[3]);
    // The third array element, the highest index, is not read. The conversion checks each index
    // against the length of the table instead, so a short table is accepted here.
    Space out{Kind::Indexed, base->kind, {}};
    if (const auto* str = table->as_string()) {
      out.lookup.assign(str->bytes.begin(), str->bytes.end());
    } else if (const Stream* s = table->as_stream()) {
      auto data = s->decoded_within(MAX_STREAM);
      if (!data) return std::unexpected(CreateError::cos(data.error()));
      out.lookup = std::move(*data);
    } else {
      return std::unexpected(CreateError::of(CreateErrorKind::NoLookupTable));
    }
    return out;
  }
  return named(head);
}

// Turns a mask image into one byte per pixel at the size of the image it belongs to. Any failure
// gives nothing rather than an error, and the caller carries on as if that mask were not there.
std::optional<std::vector<std::uint8_t>> gray_plane(const Document& doc, const Stream& mask,
                                                    std::uint32_t width, std::uint32_t height) {
  std::uint32_t w = 0, h = 0;
  if (!pixel_count(mask.dict, w, h)) return std::nullopt;
  bool stencil = false;
  if (const Object* im = entry(mask.dict, "ImageMask")) stencil = doc.resolve(*im)->as_bool() == true;
  int bits = 1;
  if (!stencil) {
    const auto v = direct_int(mask.dict, "BitsPerComponent");
    bits = v ? static_cast<int>(*v) : 8;
    if (v && *v != 1 && *v != 2 && *v != 4 && *v != 8 && *v != 16) return std::nullopt;
  }
  const auto fl = filters(mask.dict);
  std::vector<std::uint8_t> plane;
  if (!fl.empty()) {
    const auto& last = fl.back();
    if (last == "JPXDecode" || last == "JBIG2Decode" || last == "CCITTFaxDecode" || last == "CCF")
      return std::nullopt;
  }
  if (!fl.empty() && is_dct(fl.back())) {
    if (fl.size() != 1) return std::nullopt;
    const auto raw = stored(mask);
    auto decoded = codecs::decode_jpeg(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()), true);
    // The decoded size must equal the dictionary's, since the code below trusts w and h when it
    // resizes the plane.
    if (!decoded || decoded->width != w || decoded->height != h) return std::nullopt;
    plane = std::move(decoded->data);
  } else {
    auto data = mask.decoded_within(MAX_STREAM);
    if (!data) return std::nullopt;
    auto samples = unpack(*data, w, h, 1, bits);
    if (!samples) return std::nullopt;
    // Scaling comes before the inversion below, which subtracts from 255: a one-bit 1 must already
    // be 255 to turn into 0.
    for (auto& s : *samples) s = scaled(s, bits);
    plane = std::move(*samples);
  }
  if (inverted_decode(doc, mask.dict))
    for (auto& b : plane) b = static_cast<std::uint8_t>(255 - b);
  if (w == width && h == height) return plane;
  if (plane.size() < std::uint64_t{w} * h) return std::nullopt;
  // The mask's own size was checked at the top; this bounds the size it is enlarged to.
  if (std::uint64_t{width} * height > MAX_PIXELS) return std::nullopt;
  return codecs::resize_gray(plane.data(), w, h, width, height);
}

// Needs at least width * height pixels in the colours and, when given, in the alpha. Extra pixels
// are left out. A null alpha gives a three-channel file.
std::expected<std::vector<std::uint8_t>, CreateError> png(std::uint32_t width, std::uint32_t height,
                                                          const std::vector<std::uint8_t>& rgb,
                                                          const std::vector<std::uint8_t>* alpha) {
  std::uint64_t pixels = rgb.size() / 3;
  if (alpha) pixels = std::min<std::uint64_t>(pixels, alpha->size());
  if (pixels < std::uint64_t{width} * height)
    return std::unexpected(CreateError::of(CreateErrorKind::ShortImageData));
  if (!alpha) return codecs::encode_png(rgb.data(), width, height, 3);
  std::vector<std::uint8_t> rgba(std::uint64_t{width} * height * 4);
  for (std::uint64_t p = 0; p < std::uint64_t{width} * height; ++p) {
    rgba[p * 4] = rgb[p * 3];
    rgba[p * 4 + 1] = rgb[p * 3 + 1];
    rgba[p * 4 + 2] = rgb[p * 3 + 2];
    rgba[p * 4 + 3] = (*alpha)[p];
  }
  return codecs::encode_png(rgba.data(), width, height, 4);
}

namespace {


// One image on its way to a file: what each stage hands on. A stage that gives a result
// ends the export with it (a JPEG kept as stored, or why the image cannot be exported).
struct Exporting {
  using Exported = std::expected<ExportedFile, CreateError>;

  // The document, stream and dictionary are held by reference and must outlive the export.
  const Document& doc;
  const Stream& stream;
  const Dict& d;

  // Set when DCTDecode is the sole filter. The stored bytes are then a complete JPEG file, which
  // later stages can hand back unchanged.
  bool plain_jpeg = false;
  std::uint32_t w = 0, h = 0;
  bool stencil = false;
  // One byte per pixel, 0 for transparent and 255 for opaque; empty when the image has no usable
  // mask.
  std::optional<std::vector<std::uint8_t>> alpha;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> key;  // the colour key mask's ranges
  // These keep the mask objects alive. The soft mask's is also read later, by unmatte.
  folium_cos::document::SharedObject smask_keep, mask_keep;
  Space sp{Kind::Gray};
  std::vector<std::uint8_t> samples;
  // Stays at 8 for a decoded JPEG, and is replaced by the dictionary's depth for unpacked data.
  int bits = 8;
  bool invert = false;
  std::size_t n = 0;
  std::uint64_t pixels = 0;
  std::vector<std::uint8_t> rgb;

  std::optional<Exported> check_filters() {
    const auto fl = filters(d);
    if (fl.empty()) return std::nullopt;
    const auto& last = fl.back();
    if (is_dct(last)) {
      // With another filter in front, the stored bytes are not a JPEG file and cannot be copied
      // out as one.
      if (fl.size() != 1) return std::unexpected(CreateError::of(CreateErrorKind::JpegInFilters));
      plain_jpeg = true;
    } else if (last == "JPXDecode") {
      return std::unexpected(CreateError::of(CreateErrorKind::Jpeg2000Export));
    } else if (last == "JBIG2Decode") {
      return std::unexpected(CreateError::of(CreateErrorKind::Jbig2Export));
    } else if (last == "CCITTFaxDecode" || last == "CCF") {
      return std::unexpected(CreateError::of(CreateErrorKind::CcittExport));
    }
    return std::nullopt;
  }

  std::optional<Exported> check_size() {
    if (!pixel_count(d, w, h)) {
      // A plain JPEG carries its size in its own header, so it can still be written out when the
      // dictionary's size is absent, invalid or above the limit.
      if (plain_jpeg) return stored_jpeg(stream);
      // Separates the two reasons for refusal: a missing or non-positive side is reported as no
      // size, anything else as too large.
      const auto width = direct_int(d, "Width").value_or(0), height = direct_int(d, "Height").value_or(0);
      if (width < 1 || height < 1) return std::unexpected(CreateError::of(CreateErrorKind::NoSize));
      return std::unexpected(CreateError::too_large_to_export(width, height));
    }
    if (const Object* im = entry(d, "ImageMask")) stencil = doc.resolve(*im)->as_bool() == true;
    if (stencil && plain_jpeg) return stored_jpeg(stream);
    return std::nullopt;
  }

  // The soft mask or the stencil mask as the alpha, and the colour key's ranges.
  void read_masks() {
    if (stencil) return;
    if (auto smask = stream_ref(doc, d, "SMask", smask_keep)) alpha = gray_plane(doc, *smask, w, h);
    if (!alpha) {
      if (auto mask = stream_ref(doc, d, "Mask", mask_keep)) {
        alpha = gray_plane(doc, *mask, w, h);
        // In a stencil mask a sample of 1 hides the pixel. The plane comes back with 255 there, so
        // it is flipped to make hidden pixels 0, as alpha needs.
        if (alpha)
          for (auto& b : *alpha) b = static_cast<std::uint8_t>(255 - b);
      }
    }
    if (const Object* m = entry(d, "Mask")) {
      const auto resolved = doc.resolve(*m);
      // The array holds a low and a high bound per component: [250 255 0 10 0 10] becomes three
      // ranges. An odd count, or an item that is not a number, leaves the key empty.
      if (const Array* a = resolved->as_array(); a && !a->empty() && a->size() % 2 == 0) {
        std::vector<std::uint32_t> values;
        for (const auto& item : *a) {
          const auto n = number(*doc.resolve(item));
          if (!n) {
            values.clear();
            break;
          }
          values.push_back(static_cast<std::uint32_t>(std::clamp(*n, 0.0, 65535.0)));
        }
        for (std::size_t k = 0; k + 1 < values.size(); k += 2) key.emplace_back(values[k], values[k + 1]);
      }
    }
  }

  // The colour space and the samples, decoded from the JPEG or unpacked from the data.
  std::optional<Exported> read_samples() {
    if (!stencil) {
      auto read = space(doc, entry(d, "ColorSpace"));
      if (!read) return std::unexpected(read.error());
      sp = std::move(*read);
    }
    // A stencil paints where its sample is 0, so inversion makes painted pixels 255 and the rest
    // 0. A reversed Decode array toggles this back further down.
    invert = stencil;
    if (plain_jpeg) {
      if (sp.kind == Kind::Indexed) return stored_jpeg(stream);
      const auto raw = stored(stream);
      auto decoded = codecs::decode_jpeg(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()),
                                         sp.kind == Kind::Gray);
      // A JPEG that cannot be decoded, or whose real size differs from the dictionary's, is
      // written out as stored. The alpha was built for w by h and would not line up with other
      // dimensions.
      if (!decoded || decoded->width != w || decoded->height != h) return stored_jpeg(stream);
      // The decoder was asked for gray or RGB, so a CMYK image arrives as RGB. The kind has to
      // change before the component count is taken below, or pixels would be read four bytes
      // apart.
      if (sp.kind != Kind::Gray) sp.kind = Kind::Rgb;
      samples = std::move(decoded->data);
    } else {
      auto data = stream.decoded_within(MAX_STREAM);
      if (!data) return std::unexpected(CreateError::cos(data.error()));
      std::int64_t refused = 0;
      bits = bits_of(d, stencil, &refused);
      if (bits == 0) return std::unexpected(CreateError::bits_per_component(refused));
      auto unpacked = unpack(*data, w, h, sp.components(), bits);
      if (!unpacked) return std::unexpected(CreateError::of(CreateErrorKind::ShortImageData));
      samples = std::move(*unpacked);
      if (inverted_decode(doc, d)) invert = !invert;
    }
    n = sp.components();
    pixels = std::uint64_t{w} * h;
    return std::nullopt;
  }

  // A colour key mask as the alpha: the pixels whose every component lies in its range are
  // transparent.
  void key_alpha() {
    // A mask already found takes precedence over the colour key. The key must also have one range
    // per component, otherwise it is ignored.
    if (alpha || key.empty() || key.size() != n) return;
    alpha.emplace(pixels, 255);
    for (std::uint64_t p = 0; p < pixels; ++p) {
      bool inside = true;
      for (std::size_t c = 0; c < n && inside; ++c) {
        std::uint32_t lo = key[c].first, hi = key[c].second;
        // 16-bit samples were cut to their high byte, so the bounds are cut likewise: 0xFF00 to
        // 0xFFFF becomes 255 to 255. At lower depths the bounds compare directly with the unscaled
        // samples, so 15 matches a 4-bit 15.
        if (bits == 16) {
          lo >>= 8;
          hi >>= 8;
        }
        const std::uint32_t s = samples[p * n + c];
        inside = lo <= s && s <= hi;
      }
      if (inside) (*alpha)[p] = 0;
    }
  }

  // Writes three bytes per pixel whatever the source space, which is the layout that unmatte and
  // png work on. It scales samples as it goes and leaves the stored ones unchanged.
  void to_rgb() {
    rgb.assign(pixels * 3, 0);
    const auto value = [&](std::uint8_t s) {
      const std::uint8_t v = scaled(s, bits);
      return invert ? static_cast<std::uint8_t>(255 - v) : v;
    };
    for (std::uint64_t p = 0; p < pixels; ++p) {
      std::uint8_t* out = rgb.data() + p * 3;
      const std::uint8_t* s = samples.data() + p * n;
      switch (sp.kind) {
        case Kind::Gray:
          out[0] = out[1] = out[2] = value(s[0]);
          break;
        case Kind::Rgb:
          for (int c = 0; c < 3; ++c) out[c] = value(s[c]);
          break;
        case Kind::Cmyk: {
          int v[4];
          for (int c = 0; c < 4; ++c) {
            const int x = scaled(s[c], bits);
            // cmyk_to_rgb wants complements. Inverting the sample and then taking its complement
            // cancels out, since 255 - (255 - x) is x, so inverted data passes straight through.
            v[c] = invert ? x : 255 - x;
          }
          cmyk_to_rgb(v[0], v[1], v[2], v[3], out);
          break;
        }
        case Kind::Indexed: {
          const std::size_t bn = sp.base == Kind::Rgb ? 3 : sp.base == Kind::Cmyk ? 4 : 1;
          // The sample is used as an index without scaling: index 2 in an RGB palette starts at
          // byte 6. An entry that runs past the table stays all zero, giving black for a gray or
          // RGB base and white for CMYK.
          const std::size_t at = std::size_t{s[0]} * bn;
          std::uint8_t e[4] = {0, 0, 0, 0};
          if (at + bn <= sp.lookup.size())
            for (std::size_t c = 0; c < bn; ++c) e[c] = sp.lookup[at + c];
          if (sp.base == Kind::Gray) out[0] = out[1] = out[2] = e[0];
          else if (sp.base == Kind::Rgb) std::copy(e, e + 3, out);
          else cmyk_to_rgb(255 - e[0], 255 - e[1], 255 - e[2], 255 - e[3], out);
          break;
        }
      }
    }
  }

  // Matte: the colours were pre-multiplied against the soft mask's matte colour.
  void unmatte() {
    // Runs after to_rgb, because it corrects the finished RGB values in place.
    if (!alpha || !smask_keep) return;
    const Stream* sm = smask_keep->as_stream();
    if (!sm) return;
    const Object* m = entry(sm->dict, "Matte");
    if (!m) return;
    const auto resolved = doc.resolve(*m);
    std::vector<int> matte;
    if (const Array* a = resolved->as_array()) {
      for (const auto& item : *a) {
        const auto v = number(*doc.resolve(item));
        if (!v) {
          matte.clear();
          break;
        }
        // Matte components run from 0 to 1 and are brought to the 0 to 255 scale of the pixels, so
        // 0.5 becomes 128.
        matte.push_back(static_cast<int>(std::lround(std::clamp(*v, 0.0, 1.0) * 255)));
      }
    }
    // A gray image has been expanded to three equal channels, so its single matte value is
    // repeated for each. Any other count than three, or a palette or CMYK image, leaves the
    // colours as they are.
    if (sp.kind == Kind::Gray && matte.size() == 1) matte = {matte[0], matte[0], matte[0]};
    const bool fits = (sp.kind == Kind::Gray || sp.kind == Kind::Rgb) && matte.size() == 3;
    if (!fits) return;
    for (std::uint64_t p = 0; p < pixels; ++p) {
      const int a = (*alpha)[p];
      // A fully transparent pixel has no colour to recover, and its alpha of 0 would be a division
      // by zero.
      if (a == 0) continue;
      for (int c = 0; c < 3; ++c) {
        // Undoes c' = m + a * (c - m). With a stored 200, matte 255 and alpha 128: -55 * 255 / 128
        // is -109, and adding 255 gives 146. Clamping catches results outside a byte when the
        // stored colour does not fit its alpha.
        const int v = (rgb[p * 3 + c] - matte[c]) * 255 / a + matte[c];
        rgb[p * 3 + c] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
      }
    }
  }
};

}  // namespace

// Runs the stages in a fixed order: the filters tell whether this is a plain JPEG, the size is
// needed by the masks, and the masks decide whether the JPEG must be decoded. A stage that returns
// a value ends the export with it.
std::expected<ExportedFile, CreateError> image(const Document& doc, const Stream& stream) {
  Exporting x{doc, stream, stream.dict};
  if (auto done = x.check_filters()) return std::move(*done);
  if (auto done = x.check_size()) return std::move(*done);
  x.read_masks();
  // With no transparency to add, the JPEG is copied without decoding, which avoids the work and a
  // needless change of format.
  if (x.plain_jpeg && !x.alpha && x.key.empty()) return stored_jpeg(stream);
  if (auto done = x.read_samples()) return std::move(*done);
  x.key_alpha();
  // A colour key was present but did not apply, for instance because its range count differs from
  // the component count. There is still no alpha, so the stored JPEG is kept.
  if (x.plain_jpeg && !x.alpha) return stored_jpeg(stream);
  x.to_rgb();
  x.unmatte();
  auto encoded = png(x.w, x.h, x.rgb, x.alpha ? &*x.alpha : nullptr);
  if (!encoded) return std::unexpected(encoded.error());
  return ExportedFile{"png", std::move(*encoded)};
}

std::expected<ExportedFile, CreateError> image_file(const Document& doc, ObjRef ref) {
  const auto obj = doc.get(ref.num);
  const Stream* s = obj->as_stream();
  if (!s) return std::unexpected(CreateError::of(CreateErrorKind::NotAnImageObject));
  const Object* subtype = s->dict.get("Subtype");
  // Comparing optionals covers both a Subtype that is not a name and a name other than Image.
  if (!subtype || subtype->as_name() != std::optional<std::string_view>("Image"))
    return std::unexpected(CreateError::of(CreateErrorKind::NotAnImageObject));
  return image(doc, *s);
}

// Lists the images reachable from a resource dictionary, going into form XObjects depth first. The
// same image may be listed more than once; extract_images drops the repeats.
void collect(const Document& doc, const Dict& resources, int level, std::set<ObjRef>& visited,
             std::vector<ObjRef>& out) {
  if (level > MAX_FORM_DEPTH) return;
  const Object* x = resources.get("XObject");
  if (!x) return;
  const auto dict = doc.dict(*x);
  if (!dict) return;
  for (const auto& [name, value] : *dict) {
    const auto ref = value.as_ref();
    if (!ref) continue;
    const auto obj = doc.get(ref->num);
    const Stream* s = obj->as_stream();
    if (!s) continue;
    const auto subtype = s->dict.name("Subtype");
    if (subtype == "Image") {
      out.push_back(*ref);
    } else if (subtype == "Form") {
      // A form already seen is not entered again. This stops forms that refer to each other from
      // looping, and saves walking a shared form twice.
      if (!visited.insert(*ref).second) continue;
      const Object* res = s->dict.get("Resources");
      if (!res) continue;
      if (const auto inner = doc.dict(*res)) collect(doc, *inner, level + 1, visited, out);
    }
  }
}

ImageExport extract_images(const Document& doc, const std::vector<std::size_t>& pages,
                           std::uint32_t min_side) {
  ImageExport result;
  const auto list = folium_model::pages(doc);
  // Shared by all requested pages, so an image used on several of them is written once and
  // credited to the first in the order given. The set of visited forms starts afresh for each
  // page.
  std::set<ObjRef> exported;
  for (const std::size_t index : pages) {
    if (index >= list.size()) continue;
    const Object* res = list[index].dict.get("Resources");
    if (!res) continue;
    const auto resources = doc.dict(*res);
    if (!resources) continue;
    std::set<ObjRef> visited;
    std::vector<ObjRef> refs;
    collect(doc, *resources, 0, visited, refs);
    for (const ObjRef ref : refs) {
      // The reference is marked before the checks below, so an image that is too small or fails to
      // export is not tried again on a later page.
      if (!exported.insert(ref).second) continue;
      const auto loaded = doc.try_get(ref.num);
      if (!loaded) continue;
      const Stream* s = (*loaded)->as_stream();
      if (!s) continue;
      const auto width = direct_int(s->dict, "Width"), height = direct_int(s->dict, "Height");
      if (!width || !height || *width < 1 || *height < 1) continue;
      // The shorter side decides: with min_side 32, an image of 640 by 20 is skipped. It is left
      // out without being counted as a failure.
      if (std::min(*width, *height) < static_cast<std::int64_t>(min_side)) continue;
      auto file = image(doc, *s);
      if (!file) {
        // One image that cannot be exported is recorded with its page and reason, and the rest
        // still go ahead.
        result.failures.emplace_back(index, ref, file.error());
        continue;
      }
      // The sides are capped before narrowing, because a plain JPEG is exported even when its
      // dictionary gives a side beyond 32 bits.
      result.images.push_back(ExtractedImage{index, ref, static_cast<std::uint32_t>(std::min<std::int64_t>(*width, 0xFFFFFFFF)),
                                             static_cast<std::uint32_t>(std::min<std::int64_t>(*height, 0xFFFFFFFF)),
                                             std::move(file->extension), std::move(file->bytes)});
    }
  }
  return result;
}

}  // namespace folium_create::extract
