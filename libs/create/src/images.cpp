// Image XObjects and documents of one page per picture.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "codecs.hpp"
#include "new_pages.hpp"
#include "folium/create/images.hpp"

namespace folium_create {

using namespace folium_cos::object;

namespace {

// Turns encoded picture files into image XObjects and into documents with one page per picture.
// Each file goes through embed before the document is created, so a file that fails ends the call
// before any object is written. Page size comes from pixels and resolution; add_image then stores
// the picture, and NewPages collects the pages until finish links them into the tree.
// image_xobject takes the same path through add_image for one picture in a document the caller
// already has. The IccCache passed to add_image lets pictures with equal profiles share one
// stream.
std::string fixed3(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

// The profile applies only when its header names the image's own colour family.
bool profile_fits(const std::vector<std::uint8_t>& icc, int n) {
  // An ICC header takes 128 bytes, so the size test must come first to keep both comparisons
  // inside the buffer.
  if (icc.size() < 128 || std::memcmp(icc.data() + 36, "acsp", 4) != 0) return false;
  const char* family = n == 1 ? "GRAY" : n == 3 ? "RGB " : "CMYK";
  return std::memcmp(icc.data() + 16, family, 4) == 0;
}

}  // namespace

// Consumes the image. The profile and mask streams are added before the image itself, because its
// dictionary has to hold their references.
ObjRef add_image(Document& doc, Embedded image, IccCache& cache) {
  Dict dict = std::move(image.dict);
  dict.set("Type", Object::name("XObject"));
  dict.set("Subtype", Object::name("Image"));
  dict.set("Width", image.width);
  dict.set("Height", image.height);
  int n = 0;
  std::string device;
  if (auto space = dict.name("ColorSpace")) {
    device = std::string(*space);
    // Any other colour space leaves n at 0, which keeps the dictionary's own ColorSpace and
    // ignores the profile.
    n = device == "DeviceGray" ? 1 : device == "DeviceRGB" ? 3 : device == "DeviceCMYK" ? 4 : 0;
  }
  if (image.icc && n != 0 && profile_fits(*image.icc, n)) {
    std::optional<ObjRef> shared;
    for (const auto& [bytes, ref] : cache)
      if (bytes == *image.icc) shared = ref;
    if (!shared) {
      Dict icc;
      icc.set("N", n);
      icc.set("Alternate", Object::name(device));
      shared = doc.add(Object(Stream::flate(std::move(icc), *image.icc)));
      // The bytes move into the cache only after the stream above has been built from them.
      cache.emplace_back(std::move(*image.icc), *shared);
    }
    dict.set("ColorSpace", Array{Object::name("ICCBased"), *shared});
  }
  if (image.smask) {
    const ObjRef mask = doc.add(Object(Stream::flate(std::move(image.smask->first), image.smask->second)));
    dict.set("SMask", mask);
  }
  // Encoded data is stored as it stands; only raw samples are Flate-compressed here.
  if (image.encoded)
    return doc.add(Object(Stream::from_raw(std::move(dict), std::move(image.data))));
  return doc.add(Object(Stream::flate(std::move(dict), image.data)));
}

Result<Document> from_images_with_resolution(const std::vector<ImageFile>& files,
                                             std::optional<double> dpi) {
  // NaN, infinities and zero are refused here, before the value is used as a divisor.
  if (dpi && !(std::isfinite(*dpi) && *dpi >= 1 && *dpi <= 1200))
    return std::unexpected(CreateError::of(CreateError::Kind::ImageDpi));
  if (files.empty()) return std::unexpected(CreateError::of(CreateError::Kind::NoImages));
  std::vector<std::vector<Embedded>> prepared;
  prepared.reserve(files.size());
  for (const auto& [name, bytes] : files) {
    auto made = embed(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!made) return std::unexpected(made.error());
    prepared.push_back(std::move(*made));
  }
  Document doc = Document::new_empty();
  auto added = NewPages::of(doc);
  if (!added) return std::unexpected(added.error());
  IccCache cache;
  for (auto& pictures : prepared) {
    for (auto& picture : pictures) {
      const double x_dpi = dpi ? *dpi : picture.resolution[0];
      const double y_dpi = dpi ? *dpi : picture.resolution[1];
      // There are 72 points to an inch: 1200 pixels at 300 dpi give 288 points.
      double width = picture.width * 72.0 / x_dpi;
      double height = picture.height * 72.0 / y_dpi;
      // Shrinks both sides alike when the longer exceeds 14400 points, and never enlarges: 20000 x
      // 10000 becomes 14400 x 7200.
      const double scale = std::min(1.0, 14400.0 / std::max(width, height));
      width *= scale;
      height *= scale;
      const ObjRef image = add_image(doc, std::move(picture), cache);
      Dict xobjects;
      xobjects.set("Im0", image);
      Dict resources;
      resources.set("XObject", std::move(xobjects));
      const std::string content = "q " + fixed3(width) + " 0 0 " + fixed3(height) + " 0 0 cm /Im0 Do Q\n";
      added->add(width, height, std::move(resources), content);
    }
    pictures.clear();
  }
  if (auto done = added->finish(); !done) return std::unexpected(done.error());
  set_title(doc, stem(files.front().first));
  return doc;
}

std::expected<std::vector<std::uint8_t>, CreateError> png_from_rgba(
    const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t height) {
  // The product is formed in 64 bits, since 65536 x 65536 would wrap to zero in 32.
  if (width == 0 || height == 0 || rgba.size() != std::uint64_t{width} * height * 4)
    return std::unexpected(CreateError::of(CreateErrorKind::ClipboardImage));
  return codecs::encode_png(rgba.data(), width, height, 4);
}

Result<Document> from_images(const std::vector<ImageFile>& files) {
  return from_images_with_resolution(files, std::nullopt);
}

// Places only the first picture of the file and returns its size in points, without the 14400
// limit used for pages.
Result<PlacedImage> image_xobject(Document& doc, std::string_view name, std::string_view bytes) {
  auto made = embed(name, bytes);
  if (!made) return std::unexpected(made.error());
  if (made->empty()) return std::unexpected(CreateError::file(std::string(name), CreateError::of(CreateError::Kind::NoImageInFile)));
  Embedded first = std::move(made->front());
  made->clear();
  IccCache cache;
  // Both sizes are read before the picture is moved into add_image.
  const double width = first.width * 72.0 / first.resolution[0];
  const double height = first.height * 72.0 / first.resolution[1];
  const ObjRef ref = add_image(doc, std::move(first), cache);
  return PlacedImage{ref, width, height};
}

}  // namespace folium_create
