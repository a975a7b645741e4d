// Image files prepared as image XObjects: JPEG and JPEG 2000 described from their headers
// and stored as they are, the other formats decoded to samples by the codecs.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "codecs.hpp"
#include "folium/create/images.hpp"

namespace folium_create {

using folium_cos::object::Array;
using folium_cos::object::Object;

namespace {

// The cast to an unsigned byte keeps values above 0x7F from being sign-extended when they are
// widened. Neither this helper nor the two below check bounds, so each caller tests the length
// before reading.
std::uint8_t at(std::string_view b, std::size_t i) { return static_cast<std::uint8_t>(b[i]); }
// Reads two bytes, high byte first: 0x01 0x2C gives 1 * 256 + 44 = 300.
std::uint32_t be16(std::string_view b, std::size_t i) {
  return std::uint32_t{at(b, i)} << 8 | at(b, i + 1);
}
std::uint32_t be32(std::string_view b, std::size_t i) { return be16(b, i) << 16 | be16(b, i + 2); }

std::vector<std::uint8_t> bytes_of(std::string_view b) { return {b.begin(), b.end()}; }

constexpr auto kUseImage = CreateError::Kind::NotAnImage;

// Looks at the text after the last dot and folds ASCII capitals, so "SCAN.JPG" matches "jpg". A
// name without a dot counts as no picture, even if the name itself is "png".
bool named_as_picture(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (std::string_view known : {"png", "jpg", "jpeg", "jpe", "jp2", "j2k", "jpx", "tif", "tiff", "gif", "bmp"})
    if (ext == known) return true;
  return false;
}

}  // namespace

// The leading bytes alone choose the reader; the name serves for the error text and for picking
// between the two refusals. A PNG named "photo.jpg" therefore goes to png_image. JPEG, PNG and
// TIFF readers already return a vector, while the single-image readers pass through the wrapper
// below.
Result<std::vector<Embedded>> embed(std::string_view name, std::string_view bytes) {
  using namespace std::string_view_literals;
  const auto fail = [&](CreateError::Kind kind, std::size_t n = 0) {
    return std::unexpected(CreateError::file(std::string(name), CreateError::of(kind, n)));
  };
  // A file named as a picture whose data starts like none is a damaged picture, not the
  // wrong kind of file.
  const auto refused = [&] { return fail(named_as_picture(name) ? CreateError::Kind::DamagedPicture : kUseImage); };
  if (bytes.size() < 2) return refused();
  if (bytes.starts_with("\xFF\xD8"sv)) return jpeg(name, bytes);
  if (bytes.starts_with("\x89PNG\r\n\x1A\n"sv)) return png_image(name, bytes);
  // The sv suffix matters here: as plain C strings these signatures would end at their NUL byte,
  // and the little-endian one would shrink to three bytes.
  if (bytes.starts_with("II\x2A\x00"sv) || bytes.starts_with("MM\x00\x2A"sv)) return tiff(name, bytes);
  const auto one = [](Result<Embedded> e) -> Result<std::vector<Embedded>> {
    if (!e) return std::unexpected(e.error());
    std::vector<Embedded> v;
    v.push_back(std::move(*e));
    return v;
  };
  if (bytes.starts_with("BM")) return one(decoded(name, bytes, DecodedFormat::Bmp));
  if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a"))
    return one(decoded(name, bytes, DecodedFormat::Gif));
  // A boxed JP2 file starts with a 12-byte signature box, a bare codestream with its first two
  // markers. Without sv the first literal would be an empty string, which every input starts with.
  if (bytes.starts_with("\x00\x00\x00\x0CjP  \r\n\x87\n"sv) || bytes.starts_with("\xFF\x4F\xFF\x51"sv))
    return one(jpx(name, bytes));
  return refused();
}

// Walks the marker segments up to the first scan and collects size, component count, density and
// ICC pieces; no sample is decoded. The file's bytes are then stored unchanged under DCTDecode, so
// the dictionary entries must agree with what the headers say.
Result<std::vector<Embedded>> jpeg(std::string_view name, std::string_view b) {
  const auto fail = [&](CreateError::Kind kind, std::size_t n = 0) {
    return std::unexpected(CreateError::file(std::string(name), CreateError::of(kind, n)));
  };
  if (b.size() < 4) return fail(CreateError::Kind::NotJpeg);
  std::array<double, 2> resolution{72, 72};
  std::vector<IccChunk> chunks;
  bool adobe = false;
  std::optional<std::array<std::uint32_t, 3>> frame;  // height, width, components
  std::size_t i = 2;
  while (i < b.size()) {
    while (i < b.size() && at(b, i) != 0xFF) ++i;
    while (i < b.size() && at(b, i) == 0xFF) ++i;
    // Running out of data right after an 0xFF means a marker was cut off, which is an error.
    // Running out while looking for an 0xFF just ends the walk, and the frame check below decides
    // whether enough was found.
    if (i >= b.size()) {
      if (i > 2 && at(b, i - 1) == 0xFF) return fail(CreateError::Kind::TruncatedJpegMarker);
      break;
    }
    const std::uint8_t marker = at(b, i++);
    // End of image or start of scan: compressed data follows a scan header, so the segment
    // structure can no longer be followed from there.
    if (marker == 0xD9 || marker == 0xDA) break;
    // These markers stand alone with no length field; reading one would take unrelated bytes for a
    // length.
    if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (b.size() - i < 2) return fail(CreateError::Kind::TruncatedJpegSegmentLength);
    // The length counts its own two bytes. A length of 16 gives a payload of 14 bytes and moves i
    // on by 16; anything below 2 would make the subtraction for the payload wrap.
    const std::uint32_t length = be16(b, i);
    if (length < 2) return fail(CreateError::Kind::InvalidJpegSegmentLength);
    if (length > b.size() - i) return fail(CreateError::Kind::TruncatedJpegSegment);
    const std::string_view payload = b.substr(i + 2, length - 2);
    i += length;
    if (marker == 0xE0 && payload.size() >= 12 && payload.starts_with(std::string_view("JFIF\0", 5))) {
      const double h = be16(payload, 8), v = be16(payload, 10);
      const std::uint8_t units = at(payload, 7);
      if (h != 0 && v != 0) {
        // Unit 1 is dots per inch and unit 2 dots per centimetre, so 118 per centimetre becomes
        // 299.72 dpi. Other units give just an aspect ratio, and the default of 72 is used. A zero
        // density leaves the resolution untouched.
        if (units == 1)
          resolution = {h, v};
        else if (units == 2)
          resolution = {h * 2.54, v * 2.54};
        else
          resolution = {72, 72};
      }
    } else if (marker == 0xE2 && payload.size() >= 14 &&
               payload.starts_with(std::string_view("ICC_PROFILE\0", 12))) {
      chunks.push_back({at(payload, 12), at(payload, 13), std::string(payload.substr(14))});
    } else if (marker == 0xEE && payload.size() >= 5 && payload.starts_with("Adobe")) {
      adobe = true;
    } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
               marker != 0xCC && !frame) {
      if (payload.size() < 6) return fail(CreateError::Kind::BadFrameHeader);
      // The payload holds the sample precision at byte 0, then height, width and the component
      // count. The first frame header wins. The excluded markers 0xC4, 0xC8 and 0xCC lie in the
      // same range but are not frame headers.
      frame = std::array<std::uint32_t, 3>{be16(payload, 1), be16(payload, 3), at(payload, 5)};
    }
  }
  if (!frame || (*frame)[0] == 0 || (*frame)[1] == 0) return fail(CreateError::Kind::NoImageSize);
  const std::uint32_t n = (*frame)[2];
  const char* space = n == 1 ? "DeviceGray" : n == 3 ? "DeviceRGB" : n == 4 ? "DeviceCMYK" : nullptr;
  if (!space) return fail(CreateError::Kind::ColourComponents, n);
  Embedded e;
  // Four-component JPEGs with an Adobe segment conventionally store inverted ink values; this
  // Decode array flips each component back when the image is drawn.
  if (n == 4 && adobe) e.dict.set("Decode", Array{1, 0, 1, 0, 1, 0, 1, 0});
  e.dict.set("ColorSpace", Object::name(space));
  e.dict.set("BitsPerComponent", 8);
  e.dict.set("Filter", Object::name("DCTDecode"));
  e.icc = jpeg_icc(std::move(chunks));
  e.data = bytes_of(b);
  e.width = (*frame)[1];
  e.height = (*frame)[0];
  e.resolution = resolution;
  e.encoded = true;
  std::vector<Embedded> out;
  out.push_back(std::move(e));
  return out;
}

// Joins the profile pieces in sequence order, or gives nothing if the set is incomplete or
// inconsistent. The image is still embedded in that case, just without a profile.
std::optional<std::vector<std::uint8_t>> jpeg_icc(std::vector<IccChunk> chunks) {
  if (chunks.empty()) return std::nullopt;
  const std::uint8_t expected = chunks.front().count;
  if (chunks.size() != expected) return std::nullopt;
  std::stable_sort(chunks.begin(), chunks.end(),
                   [](const IccChunk& a, const IccChunk& b) { return a.seq < b.seq; });
  std::vector<std::uint8_t> profile;
  for (std::size_t k = 0; k < chunks.size(); ++k) {
    // After sorting, the numbers must run 1, 2, 3 and so on. Pieces numbered 1 and 1 with a count
    // of 2 pass the size test above but fail here, as the second should be 2.
    if (chunks[k].seq != k + 1 || chunks[k].count != expected) return std::nullopt;
    profile.insert(profile.end(), chunks[k].data.begin(), chunks[k].data.end());
  }
  return profile;
}

// Splits one level of boxes; a box that holds others is opened by calling this again on its
// payload. The payloads are views into b, so they stay valid just as long as the caller's bytes.
std::vector<std::pair<std::array<char, 4>, std::string_view>> jp2_boxes(std::string_view b) {
  std::vector<std::pair<std::array<char, 4>, std::string_view>> boxes;
  std::size_t start = 0;
  while (b.size() - start >= 8) {
    const std::uint64_t length32 = be32(b, start);
    std::array<char, 4> type{b[start + 4], b[start + 5], b[start + 6], b[start + 7]};
    std::uint64_t header = 8;
    std::uint64_t length = length32;
    // A length of 1 means the real length follows as 64 bits, making the header 16 bytes; a length
    // of 0 means the box runs to the end of the data.
    if (length32 == 1) {
      if (b.size() - start < 16) break;
      length = std::uint64_t{be32(b, start + 8)} << 32 | be32(b, start + 12);
      header = 16;
    } else if (length32 == 0) {
      length = b.size() - start;
    }
    // A box shorter than its own header would make the payload size wrap, and a zero length would
    // stop the walk from advancing.
    if (length < header) break;
    const std::uint64_t room = b.size() - start;
    // Taking the smaller value first cuts an overlong box to the data present and keeps the
    // addition from overflowing on a huge 64-bit length.
    const std::uint64_t end = start + std::min(length, room);
    boxes.emplace_back(type, b.substr(start + header, end - start - header));
    start = end;
  }
  return boxes;
}

namespace {

std::optional<std::string_view> first_box(std::string_view b, std::string_view type) {
  for (const auto& [t, payload] : jp2_boxes(b))
    if (std::string_view(t.data(), 4) == type) return payload;
  return std::nullopt;
}

}  // namespace

// Reads the size from the boxed header or, for a bare codestream, from its size segment, then
// stores the bytes unchanged. No ColorSpace or BitsPerComponent is set, because a JPXDecode image
// carries both in its own data.
Result<Embedded> jpx(std::string_view name, std::string_view b) {
  using namespace std::string_view_literals;
  const auto fail = [&](CreateError::Kind kind, std::size_t n = 0) {
    return std::unexpected(CreateError::file(std::string(name), CreateError::of(kind, n)));
  };
  std::uint64_t width = 0, height = 0;
  std::array<double, 2> resolution{72, 72};
  if (b.size() >= 12 && b.starts_with("\x00\x00\x00\x0CjP  \r\n\x87\n"sv)) {
    const auto header = first_box(b, "jp2h");
    if (!header) return fail(CreateError::Kind::Jp2WithoutHeader);
    const auto ihdr = first_box(*header, "ihdr");
    if (!ihdr) return fail(CreateError::Kind::Jp2WithoutSize);
    if (ihdr->size() < 8) return fail(CreateError::Kind::BadImageHeader);
    height = be32(*ihdr, 0);
    width = be32(*ihdr, 4);
    if (const auto res = first_box(*header, "res ")) {
      std::optional<std::string_view> inner;
      for (const auto& [t, payload] : jp2_boxes(*res)) {
        const std::string_view type(t.data(), 4);
        if (type == "resd" || type == "resc") {
          inner = payload;
          break;
        }
      }
      if (inner && inner->size() >= 10) {
        // Each density is a numerator over a denominator times a signed power of ten, in dots per
        // metre. 11811 / 1 * 10^0 * 0.0254 gives about 300 dpi. A zero denominator yields 0, which
        // the test below discards in favour of 72.
        const auto value = [&](std::size_t n, std::size_t d, std::size_t e) {
          const double den = be16(*inner, d);
          if (den == 0) return 0.0;
          return be16(*inner, n) / den * std::pow(10.0, static_cast<std::int8_t>(at(*inner, e))) *
                 0.0254;
        };
        const double v = value(0, 2, 8), h = value(4, 6, 9);
        if (h > 1 && v > 1) resolution = {h, v};
      }
    }
  } else {
    if (b.size() < 24) return fail(CreateError::Kind::DamagedJp2);
    const std::uint32_t xsiz = be32(b, 8), ysiz = be32(b, 12), xo = be32(b, 16), yo = be32(b, 20);
    // The image area is the grid size less its offset: 1100 with an offset of 100 is 1000 wide. An
    // offset at or past the edge would wrap the unsigned subtraction.
    if (xo >= xsiz || yo >= ysiz) return fail(CreateError::Kind::DamagedJp2);
    width = xsiz - xo;
    height = ysiz - yo;
  }
  if (width < 1 || width > 100000 || height < 1 || height > 100000)
    return fail(CreateError::Kind::UnusualJp2Size);
  Embedded e;
  e.dict.set("Filter", Object::name("JPXDecode"));
  e.data = bytes_of(b);
  e.width = static_cast<std::uint32_t>(width);
  e.height = static_cast<std::uint32_t>(height);
  e.resolution = resolution;
  e.encoded = true;
  return e;
}

// Splits RGBA into colour samples and, if needed, a separate alpha plane, since a PDF image keeps
// transparency in a soft mask. If every pixel has equal red, green and blue, one byte per pixel is
// kept: four pixels take 4 bytes instead of 12.
Embedded rgba_image(std::vector<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                    double x_dpi, double y_dpi) {
  const std::size_t pixels = rgba.size() / 4;
  bool gray = true, opaque = true;
  // The scan can stop once a coloured and a non-opaque pixel have both been met, because neither
  // flag can turn true again.
  for (std::size_t p = 0; p < pixels && (gray || opaque); ++p) {
    const std::uint8_t* px = rgba.data() + p * 4;
    if (px[0] != px[1] || px[1] != px[2]) gray = false;
    if (px[3] != 255) opaque = false;
  }
  Embedded e;
  e.data.resize(pixels * (gray ? 1 : 3));
  for (std::size_t p = 0; p < pixels; ++p) {
    const std::uint8_t* px = rgba.data() + p * 4;
    if (gray) {
      e.data[p] = px[0];
    } else {
      std::memcpy(e.data.data() + p * 3, px, 3);
    }
  }
  e.dict.set("ColorSpace", Object::name(gray ? "DeviceGray" : "DeviceRGB"));
  e.dict.set("BitsPerComponent", 8);
  if (!opaque) {
    std::vector<std::uint8_t> alpha(pixels);
    for (std::size_t p = 0; p < pixels; ++p) alpha[p] = rgba[p * 4 + 3];
    e.smask = std::pair{codecs::smask_dict(width, height), std::move(alpha)};
  }
  e.width = width;
  e.height = height;
  e.resolution = {x_dpi, y_dpi};
  return e;
}

// Any format other than Gif goes to the BMP decoder. Both results are given 72 dpi, whatever
// density the file may state.
Result<Embedded> decoded(std::string_view name, std::string_view bytes, DecodedFormat format) {
  auto pixels = format == DecodedFormat::Gif ? decode_gif(bytes) : codecs::decode_bmp(bytes);
  if (!pixels) return std::unexpected(CreateError::file(std::string(name), pixels.error()));
  return rgba_image(std::move(pixels->rgba), pixels->width, pixels->height, 72, 72);
}

Result<std::vector<Embedded>> png_image(std::string_view name, std::string_view bytes) {
  auto made = codecs::decode_png(bytes);
  if (!made) return std::unexpected(CreateError::file(std::string(name), made.error()));
  std::vector<Embedded> out;
  out.push_back(std::move(*made));
  return out;
}

Result<std::vector<Embedded>> tiff(std::string_view name, std::string_view bytes) {
  auto made = codecs::decode_tiff(bytes);
  if (!made) return std::unexpected(CreateError::file(std::string(name), made.error()));
  return std::move(*made);
}

}  // namespace folium_create
