// Clearing the covered samples of an image XObject or inline image. The lossless filters,
// JPEG (grey, RGB, CMYK and YCCK) and fax pictures are decoded; every sample whose centre
// lies in a mark is set to zero (a stencil's to unpainted). A JPEG photo is written again as
// JPEG at the quality its tables show, since its pixels were never exact and Flate would
// multiply its size; everything else, and any picture whose exact values decide what shows
// (a mask, a colour-key mask's base), is compressed losslessly, so that the cleared samples
// stay exactly zero and the rest exactly what the picture showed. A soft mask or stencil mask
// goes through the same rule, since it often holds the covered shape itself.
//
// A fax picture's rows come out of its decoder in the filter's own polarity (BlackIs1 is
// already applied), so the samples carry over to Flate with the dictionary's /Decode
// unchanged and its /DecodeParms dropped. A JPEG's CMYK samples are kept as the file
// stores them (an Adobe file's inverted ones too) and written back the same way, so the
// /Decode that made them show right still does.

#include "folium/codec/ccitt.hpp"
#include "folium/codec/jpeg.hpp"
#include "folium/cos/names.hpp"
#include "folium/redact/image.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

namespace folium_redact::image {

using folium_content::Matrix;
using folium_content::Rect;
using namespace folium_cos::names;

namespace {

constexpr std::size_t kDecodeLimit = 1073741824;

bool lossless(std::string_view f) {
  return f == "FlateDecode" || f == "LZWDecode" || f == "ASCII85Decode" ||
         f == "ASCIIHexDecode" || f == "RunLengthDecode" || f == "Fl" || f == "LZW" ||
         f == "A85" || f == "AHx" || f == "RL";
}

bool filters_supported(const Dict& dict) {
  const Object* filter = dict.get("Filter");
  if (!filter) return true;
  if (const auto name = filter->as_name()) return lossless(*name);
  const Array* a = filter->as_array();
  if (!a) return false;
  return std::all_of(a->begin(), a->end(), [](const Object& e) {
    const auto name = e.as_name();
    return name && lossless(*name);
  });
}

// A picture whose only filter is DCTDecode.
bool jpeg_filtered(const Dict& dict) {
  const Object* filter = dict.get("Filter");
  if (!filter) return false;
  std::optional<std::string_view> name = filter->as_name();
  if (const Array* a = filter->as_array(); a && a->size() == 1) name = (*a)[0].as_name();
  return name == std::optional<std::string_view>("DCTDecode") ||
         name == std::optional<std::string_view>("DCT");
}

// A picture whose only filter is CCITTFaxDecode, and its parameters.
const Object* fax_filtered(const Dict& dict) {
  const Object* filter = dict.get("Filter");
  if (!filter) return nullptr;
  std::optional<std::string_view> name = filter->as_name();
  if (const Array* a = filter->as_array(); a && a->size() == 1) name = (*a)[0].as_name();
  if (name != std::optional<std::string_view>("CCITTFaxDecode") &&
      name != std::optional<std::string_view>("CCF"))
    return nullptr;
  static const Object none{Dict{}};
  const Object* parms = dict.get("DecodeParms");
  if (!parms) return &none;
  if (const Array* a = parms->as_array()) return a->size() == 1 ? &(*a)[0] : nullptr;
  return parms;
}

folium_codec::Limits sample_limits(std::int64_t comps) {
  folium_codec::Limits limits;
  limits.max_pixels = kMaxSamples;
  limits.max_bytes = kMaxSamples * static_cast<std::uint64_t>(comps);
  return limits;
}

// The samples of a grey, RGB or CMYK JPEG picture of the size its dictionary states.
std::optional<folium_codec::JpegPicture> jpeg_samples(const Stream& image, std::int64_t comps,
                                                      std::size_t w, std::size_t h) {
  if (comps != 1 && comps != 3 && comps != 4) return std::nullopt;
  const auto wanted = comps == 1   ? folium_codec::JpegSamples::Gray
                      : comps == 3 ? folium_codec::JpegSamples::Rgb
                                   : folium_codec::JpegSamples::RgbOrCmyk;
  auto picture = folium_codec::decode_jpeg(image.data.slice(), wanted, sample_limits(comps));
  if (!picture || picture->width != w || picture->height != h ||
      picture->components != comps)
    return std::nullopt;
  return std::move(*picture);
}

// The rows of a one-bit fax picture of the size its dictionary states.
std::optional<std::vector<std::uint8_t>> fax_samples(const Document& doc, const Stream& image,
                                                     const Object& parms_entry, std::size_t w,
                                                     std::size_t h) {
  const auto held = doc.resolve(parms_entry);
  const Dict* parms = held->as_dict();
  if (!parms && !held->is_null()) return std::nullopt;
  folium_codec::CcittParams p;
  const auto number = [&](std::string_view key, std::int64_t fallback) {
    if (!parms) return fallback;
    const Object* v = parms->get(key);
    if (!v) return fallback;
    return doc.resolve(*v)->as_int().value_or(fallback);
  };
  const auto flag = [&](std::string_view key, bool fallback) {
    if (!parms) return fallback;
    const Object* v = parms->get(key);
    if (!v) return fallback;
    return doc.resolve(*v)->as_bool().value_or(fallback);
  };
  p.k = static_cast<int>(std::clamp<std::int64_t>(number("K", 0), -1, 1 << 20));
  p.end_of_line = flag("EndOfLine", false);
  p.byte_align = flag("EncodedByteAlign", false);
  p.end_of_block = flag("EndOfBlock", true);
  p.black_is_1 = flag("BlackIs1", false);
  const std::int64_t columns = number("Columns", 1728), rows = number("Rows", 0);
  // The decoder's rows are the picture's: any other width would shift every row.
  if (columns != static_cast<std::int64_t>(w) || rows < 0 ||
      rows > static_cast<std::int64_t>(kMaxSamples))
    return std::nullopt;
  p.columns = static_cast<std::uint32_t>(columns);
  p.rows = static_cast<std::uint32_t>(rows);
  auto decoded = folium_codec::decode_ccitt(image.data.slice(), p, static_cast<std::uint32_t>(h),
                                            sample_limits(1));
  if (!decoded) return std::nullopt;
  return std::move(*decoded);
}

// Components per sample of the colour space, or none when it is not one that can be
// cleared by zeroing bits.
std::optional<std::int64_t> components(const Document& doc, const Dict& dict) {
  const Object* entry = dict.get("ColorSpace");
  if (!entry) return std::nullopt;
  const auto held = doc.resolve(*entry);
  std::optional<std::string_view> name = held->as_name();
  const Array* a = held->as_array();
  if (!name && a && !a->empty()) name = (*a)[0].as_name();
  if (!name) return std::nullopt;
  const std::string_view n = *name;
  if (n == "DeviceGray" || n == "G" || n == "CalGray" || n == "Indexed" || n == "I" ||
      n == "Separation")
    return 1;
  if (n == "DeviceRGB" || n == "RGB" || n == "CalRGB" || n == "Lab") return 3;
  if (n == "DeviceCMYK" || n == "CMYK") return 4;
  if (n == "ICCBased" && a && a->size() >= 2) {
    const auto profile = doc.resolve((*a)[1]);
    if (const auto* s = profile->as_stream()) return s->dict.integer("N");
  }
  return std::nullopt;
}

struct Cleared {
  bool remove = false;
  bool undecodable = false;  // removed because its encoding could not be decoded
  std::uint64_t count = 0;
  std::vector<std::uint8_t> samples;
  // For a JPEG source: what it was written with, to write it again alike.
  std::optional<folium_codec::JpegPicture> jpeg;
};

// Clears `image` by the rule, without looking at its masks.
Cleared clear_samples(const Document& doc, const Stream& image, const Matrix& m,
                      std::span<const Rect> marks) {
  Cleared out;
  out.remove = true;
  const Dict& dict = image.dict;
  const bool jpeg = jpeg_filtered(dict);
  const Object* fax = jpeg ? nullptr : fax_filtered(dict);
  if (!jpeg && !fax && !filters_supported(dict)) {
    out.undecodable = true;
    return out;
  }
  const auto width = dict.integer("Width"), height = dict.integer("Height");
  if (!width || !height || *width <= 0 || *height <= 0) return out;
  // Too large to be decoded here: it goes whole, and the report says it could not be.
  if (static_cast<std::uint64_t>(*width) > kMaxSamples ||
      static_cast<std::uint64_t>(*width) * static_cast<std::uint64_t>(*height) > kMaxSamples) {
    out.undecodable = true;
    return out;
  }
  const Object* mask_flag = dict.get("ImageMask");
  const bool stencil = mask_flag && mask_flag->as_bool() == true;
  std::int64_t comps = 1, bits = 1;
  if (!stencil) {
    const auto c = components(doc, dict);
    const auto b = dict.integer("BitsPerComponent");
    if (!c || !b || (*b != 1 && *b != 2 && *b != 4 && *b != 8 && *b != 16)) return out;
    if (*c < 1 || *c > 32) return out;
    comps = *c;
    bits = *b;
  }
  const auto w = static_cast<std::size_t>(*width), h = static_cast<std::size_t>(*height);
  std::optional<std::vector<std::uint8_t>> decoded;
  if (jpeg) {
    if (stencil || bits != 8) return out;
    out.jpeg = jpeg_samples(image, comps, w, h);
    if (!out.jpeg) {
      out.undecodable = true;
      return out;
    }
    decoded = std::move(out.jpeg->samples);
    out.jpeg->samples = {};
  } else if (fax) {
    if (bits != 1 || comps != 1) return out;
    decoded = fax_samples(doc, image, *fax, w, h);
    if (!decoded) {
      out.undecodable = true;
      return out;
    }
  } else if (auto plain = image.decoded_within(kDecodeLimit)) {
    decoded = std::move(*plain);
  } else {
    return out;
  }
  const std::size_t pixel_bits = static_cast<std::size_t>(bits * comps);
  const std::size_t row = (w * pixel_bits + 7) / 8;
  if (decoded->size() < row * h) return out;
  decoded->resize(row * h);
  bool value = false;
  if (stencil) {
    value = true;
    if (const Object* d = dict.get("Decode")) {
      if (const Array* a = d->as_array(); a && !a->empty() && (*a)[0].as_f64() == 1.0)
        value = false;
    }
  }
  out.remove = false;
  for (std::size_t j = 0; j < h; ++j) {
    const double v = 1 - (static_cast<double>(j) + 0.5) / static_cast<double>(h);
    const double xa = m.c * v + m.e, xb = m.a + m.c * v + m.e;
    const double ya = m.d * v + m.f, yb = m.b + m.d * v + m.f;
    // Grown a little both ways: a row of a turned image can run straight up the page, and
    // a segment without width must still be examined.
    const Rect range{std::min(xa, xb) - 0.01, std::min(ya, yb) - 0.01, std::max(xa, xb) + 0.01,
                     std::max(ya, yb) + 0.01};
    const bool examined = std::any_of(marks.begin(), marks.end(), [&](const Rect& r) {
      return std::max(r.x0, range.x0) < std::min(r.x1, range.x1) &&
             std::max(r.y0, range.y0) < std::min(r.y1, range.y1);
    });
    if (!examined) continue;
    std::uint8_t* line = decoded->data() + j * row;
    for (std::size_t i = 0; i < w; ++i) {
      const double u = (static_cast<double>(i) + 0.5) / static_cast<double>(w);
      const double x = m.a * u + m.c * v + m.e, y = m.b * u + m.d * v + m.f;
      const bool inside = std::any_of(marks.begin(), marks.end(), [&](const Rect& r) {
        return r.x0 <= x && x <= r.x1 && r.y0 <= y && y <= r.y1;
      });
      if (!inside) continue;
      ++out.count;
      for (std::size_t b = i * pixel_bits; b < (i + 1) * pixel_bits; ++b) {
        const auto bit = static_cast<std::uint8_t>(0x80 >> (b % 8));
        if (value) line[b / 8] |= bit;
        else line[b / 8] &= static_cast<std::uint8_t>(~bit);
      }
    }
  }
  out.samples = std::move(*decoded);
  return out;
}

// `exact`: the picture's values themselves decide what shows (a mask, or an image masked by
// colour key), so no lossy coding may touch them.
Stream replacement(const Stream& image, Cleared cleared, bool exact) {
  Dict dict = image.dict;
  dict.remove("Length");
  dict.remove("DecodeParms");
  dict.remove("Alternates");
  dict.remove("OPI");
  if (cleared.jpeg && !exact) {
    folium_codec::JpegWriteOptions options;
    options.quality = cleared.jpeg->quality > 0 ? cleared.jpeg->quality : 90;
    options.full_chroma = cleared.jpeg->full_chroma;
    auto written = folium_codec::encode_jpeg(cleared.samples, cleared.jpeg->width,
                                             cleared.jpeg->height, cleared.jpeg->components,
                                             options);
    if (written) {
      dict.set("Filter", Object::name("DCTDecode"));
      return Stream::from_raw(std::move(dict), std::move(*written));
    }
  }
  return Stream::flate(std::move(dict), cleared.samples);
}

// A mask of the image, cleared: none when it has nothing under the marks or isn't a
// stream; false in `ok` when it must be removed.
std::optional<Stream> cleared_mask(const Document& doc, const Object* entry, const Matrix& m,
                                   std::span<const Rect> marks, bool& ok, bool& differs,
                                   bool& undecodable) {
  if (!entry) return std::nullopt;
  const auto held = doc.resolve(*entry);
  const Stream* mask = held->as_stream();
  if (!mask) return std::nullopt;
  Cleared c = clear_samples(doc, *mask, m, marks);
  if (c.remove) {
    ok = false;
    undecodable = undecodable || c.undecodable;
    return std::nullopt;
  }
  if (c.count == 0) return std::nullopt;
  differs = true;
  return replacement(*mask, std::move(c), true);
}

}  // namespace

Outcome clear(const Document& doc, const Stream& image, const Matrix& matrix,
              std::span<const Rect> marks, bool lossless) {
  if (marks.empty()) return Leave{};
  Cleared own = clear_samples(doc, image, matrix, marks);
  if (own.remove) return Remove{own.undecodable};
  bool ok = true, differs = own.count > 0, undecodable = false;
  auto smask = cleared_mask(doc, image.dict.get("SMask"), matrix, marks, ok, differs, undecodable);
  auto mask = cleared_mask(doc, image.dict.get("Mask"), matrix, marks, ok, differs, undecodable);
  if (!ok) return Remove{undecodable};
  if (!differs) return Leave{};
  const Object* key = image.dict.get("Mask");
  const bool colour_key = key && doc.resolve(*key)->as_array();
  Replacement out{replacement(image, std::move(own), colour_key || lossless), std::move(smask), std::move(mask)};
  return out;
}

}  // namespace folium_redact::image
