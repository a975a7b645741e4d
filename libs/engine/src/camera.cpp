// A camera page straightened into a scan: the quadrilateral of paper warped upright, and
// the session's part: the page drawn at the photo's own resolution, the corners found or
// carried between user space and pixels, the clean page encoded into a one-page PDF and
// put in place of the photo as one undo step.

#include "folium/engine/camera.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

#include "folium/engine/creating.hpp"
#include "folium/engine/document.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/exporting.hpp"
#include "folium/engine/image_codecs.hpp"
#include "folium/engine/page_images.hpp"
#include "folium/engine/session.hpp"
#include "folium/render/raster/renderer.hpp"

namespace folium_engine::camera {

namespace {

using folium_geom::perspective::Homography;
using folium_geom::perspective::order_quad;
using folium_geom::perspective::Point;

// Whether the bytes are width·height·4 of a picture with fewer than 2^62 pixels.
bool is_picture(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height) {
  // An empty side is refused here, so the code that follows can use width - 1 as the last column
  // without going below zero.
  if (width == 0 || height == 0) return false;
  const std::uint64_t pixels = std::uint64_t{width} * height;
  // Two 32-bit sides cannot overflow a 64-bit product, and this bound keeps the byte count, four
  // times the pixels, within 64 bits as well.
  if (pixels >= (std::uint64_t{1} << 62)) return false;
  // The remainder test is needed because the division drops it: a 2 by 2 picture needs 16 bytes,
  // and 17 / 4 would also give 4.
  return rgba.size() % 4 == 0 && rgba.size() / 4 == pixels;
}

// The larger of two lengths, a NaN passed over.
double longer(double a, double b) { return std::fmax(a, b); }

// Converting a double outside the 32-bit range to an integer is undefined, hence the clamp. A NaN
// passes through std::clamp, so a caller has to rule it out first, as warp does with isfinite.
std::uint32_t side_of(double v) {
  return static_cast<std::uint32_t>(std::clamp(v, 0.0, 4294967295.0));
}

// The colour is premultiplied, so white adds just the part that alpha leaves uncovered: colour 100
// at alpha 200 gives 100 + 55 = 155. The clamp covers a colour larger than its alpha.
std::uint8_t over_white(double colour, double alpha) {
  return static_cast<std::uint8_t>(std::clamp(std::round(colour + 255.0 - alpha), 0.0, 255.0));
}

// Bilinear sample of the picture at sample position (sx, sy), laid over white.
void sample(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
            double sx, double sy, std::uint8_t* out) {
  // Whole positions are pixel centres here, since warp has already taken off the half pixel. The
  // fractions are the weights of the right and lower neighbours.
  const double fx0 = std::floor(sx), fy0 = std::floor(sy);
  const double fx = sx - fx0, fy = sy - fy0;
  // Each neighbour is clamped on its own, which repeats the edge pixel outside the picture: sx =
  // -0.3 gives columns -1 and 0, and both become 0.
  const auto clampx = [&](double v) { return static_cast<std::size_t>(std::clamp(v, 0.0, width - 1.0)); };
  const auto clampy = [&](double v) { return static_cast<std::size_t>(std::clamp(v, 0.0, height - 1.0)); };
  const std::size_t x0 = clampx(fx0), x1 = clampx(fx0 + 1), y0 = clampy(fy0), y1 = clampy(fy0 + 1);
  const std::uint8_t* p00 = rgba.data() + (y0 * width + x0) * 4;
  const std::uint8_t* p10 = rgba.data() + (y0 * width + x1) * 4;
  const std::uint8_t* p01 = rgba.data() + (y1 * width + x0) * 4;
  const std::uint8_t* p11 = rgba.data() + (y1 * width + x1) * 4;
  double v[4];
  for (std::size_t c = 0; c < 4; ++c)
    v[c] = (1 - fy) * ((1 - fx) * p00[c] + fx * p10[c]) + fy * ((1 - fx) * p01[c] + fx * p11[c]);
  // White is added after the blend, because premultiplied values can be averaged directly while
  // the alpha is still at hand.
  for (std::size_t c = 0; c < 3; ++c) out[c] = over_white(v[c], v[3]);
}

}  // namespace

// The warp runs backwards: each output pixel is traced to its place in the photo and sampled
// there, so stretching leaves no holes. The corners are in pixels of this picture and may come in
// another order, as order_quad arranges them.
std::expected<Picture, CameraError> warp(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                         std::uint32_t height, const Corners& corners) {
  if (!is_picture(rgba, width, height))
    return std::unexpected(CameraError::of(CameraErrorKind::NotPicture));
  const auto ordered = order_quad(corners);
  if (!ordered) return std::unexpected(CameraError::of(CameraErrorKind::NotConvex));
  // The pairing with the output rectangle further down fixes their meaning: p0 is top left, p1 top
  // right, p2 bottom right and p3 bottom left.
  const auto& [p0, p1, p2, p3] = *ordered;
  // Perspective makes opposite edges differ in length, and the longer one sets the size so the
  // nearer edge keeps its detail: a top of 800 and a bottom of 1000 give a width of 1000.
  const double w = longer(std::hypot(p1.x - p0.x, p1.y - p0.y), std::hypot(p2.x - p3.x, p2.y - p3.y));
  const double h = longer(std::hypot(p3.x - p0.x, p3.y - p0.y), std::hypot(p2.x - p1.x, p2.y - p1.y));
  // The square root turns a ratio of areas into a factor for one side: four times MAX_PIXELS gives
  // 0.5 for each side. The inner fmax prevents a division by zero for a collapsed quadrilateral,
  // and min means a page is not enlarged.
  const double s = std::min(1.0, std::sqrt(MAX_PIXELS / std::fmax(w * h, 1.0)));
  const double out_w = std::max(std::floor(w * s), 1.0);
  const double out_h = std::max(std::floor(h * s), 1.0);
  // Both sides shrink by the same factor, so their product stays within the limit; a size
  // past it (or not a number) says the corners were nowhere sensible.
  if (!std::isfinite(out_w) || !std::isfinite(out_h) ||
      side_of(out_w) * static_cast<double>(side_of(out_h)) > MAX_PIXELS + out_w + out_h)
    return std::unexpected(CameraError::of(CameraErrorKind::OutOfRange));
  Picture out{{}, side_of(out_w), side_of(out_h)};
  const double ow = out.width, oh = out.height;
  // The map goes from the output rectangle to the photo, the direction in which the loop below
  // needs it.
  const auto map = Homography::from_points({Point{0, 0}, Point{ow, 0}, Point{ow, oh}, Point{0, oh}}, *ordered);
  if (!map) return std::unexpected(CameraError::of(CameraErrorKind::InLine));
  const auto& m = map->h;
  // The page starts white, so a pixel skipped by one of the tests in the loop stays paper white.
  out.rgb.assign(std::size_t{out.width} * out.height * 3, 255);
  for (std::uint32_t i = 0; i < out.height; ++i) {
    // Half is added to work from the pixel's centre, and the matching half comes off again once
    // the point is in the photo. Dropping one of the two would shift the page by half a pixel.
    const double y = i + 0.5;
    for (std::uint32_t j = 0; j < out.width; ++j) {
      const double x = j + 0.5;
      const double d = m[6] * x + m[7] * y + m[8];
      // A divisor near zero puts the point close to the map's horizon, where the position runs off
      // to infinity.
      if (!std::isfinite(d) || std::abs(d) < 1e-12) continue;
      const double sx = (m[0] * x + m[1] * y + m[2]) / d - 0.5;
      const double sy = (m[3] * x + m[4] * y + m[5]) / d - 0.5;
      if (!std::isfinite(sx) || !std::isfinite(sy)) continue;
      // Up to one sample outside the photo is still accepted, where sample repeats the edge pixel,
      // so a corner set exactly on the border leaves no white seam.
      if (!(sx > -1 && sx < width && sy > -1 && sy < height)) continue;
      sample(rgba, width, height, sx, sy, out.rgb.data() + (std::size_t{i} * out.width + j) * 3);
    }
  }
  return out;
}

// ---- The page ----

float native_resolution(const std::vector<PageImage>& images) {
  // Negative means that no usable image has been found yet.
  float best = -1;
  for (const PageImage& image : images) {
    if (!image.record || image.record->width == 0 || image.record->height == 0) continue;
    const auto& m = image.record->matrix;
    // The vector (a, b) is the image's bottom edge in points, so this is pixels per point even
    // when the image is rotated: 2550 pixels over 612 points give 4.17, which is 300 dpi. The
    // small floor avoids dividing by zero for a flattened matrix.
    const double across = image.record->width / std::max(std::hypot(m.a, m.b), 1e-6);
    const double down = image.record->height / std::max(std::hypot(m.c, m.d), 1e-6);
    // The denser axis counts, and across images the densest one, so that drawing at this scale
    // does not throw away pixels of the sharpest picture.
    const auto ppp = static_cast<float>(std::max(across, down));
    if (std::isfinite(ppp)) best = std::max(best, ppp);
  }
  // A page with no measurable image is treated as 300 dpi.
  return best >= 0 ? best : 300.0F / 72.0F;
}

// The scale is pixels per point, held between 72 and 600 dpi and then lowered if the page would
// exceed MAX_PIXELS. The pixel limit comes second and so may push a huge page below 72 dpi.
float render_scale(float native, std::array<float, 2> view) {
  float scale = std::clamp(native, 1.0F, 600.0F / 72.0F);
  // std::clamp hands a NaN back unchanged, so it is replaced here.
  if (std::isnan(native)) scale = 1.0F;
  // The scale applies to both sides, hence the root of the allowed area. A NaN side makes the
  // limit NaN, and the test below then ignores it.
  const float limit = std::sqrt(static_cast<float>(MAX_PIXELS) /
                                (std::max(view[1], 1.0F) * std::max(view[0], 1.0F)));
  if (!std::isnan(limit)) scale = std::min(scale, limit);
  return std::max(scale, 0.01F);
}

// There are 72 points to the inch, so a scale of 2 pixels per point is 144 dpi.
double page_dpi(double scale) { return std::clamp(scale * 72.0, 1.0, 1200.0); }

namespace {

// This is worked out from the width that was really drawn, not the scale asked for, so corners
// still land correctly if the two differ. A 612 point page drawn 1224 pixels wide gives 2.
double effective_scale(const folium_render::inspect::PageInfo& page, std::uint32_t pixel_width) {
  return static_cast<double>(pixel_width) / std::max(static_cast<double>(page.size[0]), 0.001);
}

}  // namespace

// The point becomes a fraction of the visible box, is turned with the page and is then scaled to
// pixels. page.size has to be the size after rotation, because it is applied to the turned
// fractions.
Point user_to_pixel(const folium_render::inspect::PageInfo& page, std::uint32_t pixel_width, Point user) {
  const auto& box = page.visible_box;
  const double u = (user.x - box[0]) / std::max(static_cast<double>(box[2]) - box[0], 0.001);
  // User space grows upwards and pixels grow downwards, so v is measured from the top of the box.
  const double v = (box[3] - user.y) / std::max(static_cast<double>(box[3]) - box[1], 0.001);
  double a = u, b = v;
  switch (page.rotation) {
    // With a quarter turn the unrotated top left, u = 0 and v = 0, becomes a = 1 and b = 0, the
    // top right of the drawn page. Rotations other than the three listed count as none.
    case 90: a = 1 - v, b = u; break;
    case 180: a = 1 - u, b = 1 - v; break;
    case 270: a = v, b = 1 - u; break;
    default: break;
  }
  const double s = effective_scale(page, pixel_width);
  return {a * page.size[0] * s, b * page.size[1] * s};
}

// This is the exact reverse of user_to_pixel, apart from rounding and the floors on tiny sizes. A
// change to one rotation case must be made in both, and pixel_width must belong to the drawing the
// pixel came from.
Point pixel_to_user(const folium_render::inspect::PageInfo& page, std::uint32_t pixel_width, Point pixel) {
  const double s = effective_scale(page, pixel_width);
  const double u0 = pixel.x / s / std::max(static_cast<double>(page.size[0]), 0.001);
  const double v0 = pixel.y / s / std::max(static_cast<double>(page.size[1]), 0.001);
  double u = u0, v = v0;
  switch (page.rotation) {
    // Solving a = 1 - v and b = u for u and v gives this line: the top right pixel, u0 = 1 and v0
    // = 0, returns to u = 0 and v = 0.
    case 90: u = v0, v = 1 - u0; break;
    case 180: u = 1 - u0, v = 1 - v0; break;
    case 270: u = 1 - v0, v = u0; break;
    default: break;
  }
  const auto& box = page.visible_box;
  return {box[0] + u * (static_cast<double>(box[2]) - box[0]),
          box[3] - v * (static_cast<double>(box[3]) - box[1])};
}

namespace {

// The span looks into the pixels that page holds, so it is usable only as long as page is kept.
struct Drawn {
  folium_render::raster::RenderedPage page;
  std::span<const std::uint8_t> pixels;
};

// The whole page drawn at `scale` into premultiplied RGBA, or why it could not be.
std::expected<Drawn, CameraError> draw(const folium_cos::bytes::Buffer& bytes,
                                       folium_render::raster::RenderConfig config, std::size_t page,
                                       float scale, const folium_render::raster::RenderLimits& limits) {
  config.strict_scale = false;
  folium_render::raster::PageRenderer renderer(bytes, std::move(config));
  folium_render::raster::RenderRequest request;
  request.page = page;
  request.kind = folium_render::raster::RequestKind::Raster;
  request.scale = scale;
  Drawn drawn{renderer.render(request, limits), {}};
  if (drawn.page.error) return std::unexpected(CameraError::render(page, *drawn.page.error));
  drawn.pixels = drawn.page.pixels.bytes();
  // This check lets the callers index the pixels by width and height without testing the size
  // again.
  if (!is_picture(drawn.pixels, drawn.page.width, drawn.page.height))
    return std::unexpected(CameraError::render(page, "the page was not drawn"));
  return drawn;
}

// Corner detection and enhancement both choose their bytes here, so they draw from the same source
// and the corners found match the page that is warped.
const folium_cos::bytes::Buffer& drawn_bytes(const Document& doc) {
  return doc.display_bytes ? doc.display_bytes : doc.bytes;
}

EditError said(CameraError error) { return EditError(EditError::Camera{std::move(error)}); }

}  // namespace

// The job carries what the search needs, so detect_corners can run on it without touching the
// session. An unknown document or page gives nothing.
std::optional<CornersJob> corners_job(const Session& session, DocId id, std::size_t page) {
  const Document* doc = session.get(id);
  if (!doc || page >= doc->info.pages.size()) return std::nullopt;
  return CornersJob{page, doc->info.pages[page], drawn_bytes(*doc), doc->render};
}

std::optional<Corners> detect_corners(const CornersJob& job) {
  const auto& info = job.info;
  float longest = info.size[0];
  if (!std::isnan(info.size[1])) longest = std::fmax(longest, info.size[1]);
  // The search draws the longer side at about 1200 pixels, whatever the photo's own resolution:
  // 792 points give a scale of about 1.52. The clamp bounds very large and very small pages.
  const float scale = std::clamp(1200.0F / std::fmax(longest, 1.0F), 0.05F, 600.0F / 72.0F);
  const auto drawn = draw(job.bytes, job.render, job.page, scale, {});
  if (!drawn) return std::nullopt;
  const auto found =
      camera_edges::detect_document(drawn->pixels, drawn->page.width, drawn->page.height);
  if (!found) return std::nullopt;
  Corners out{};
  // Corners leave in user space, because enhance draws the page at a different scale and converts
  // them again for that drawing.
  for (std::size_t i = 0; i < 4; ++i) out[i] = pixel_to_user(info, drawn->page.width, (*found)[i]);
  return out;
}

std::optional<Corners> detect_corners(const Session& session, DocId id, std::size_t page) {
  const auto job = corners_job(session, id, page);
  if (!job) return std::nullopt;
  return detect_corners(*job);
}

// Everything enhance needs is gathered here, so the slow work reads the job and not the session. A
// document that cannot be edited is refused now, before a page is drawn and cleaned for nothing.
std::expected<CameraJob, EditError> camera_job(const Session& session, DocId id, std::size_t page,
                                               const Corners& corners, ScanLevel level,
                                               std::uint8_t strength) {
  const Document* doc = session.get(id);
  if (!doc) return std::unexpected(EditError::no_such_document());
  if (!doc->editor) return std::unexpected(EditError::cannot_edit(doc->edit_error));
  if (page >= doc->info.pages.size()) return std::unexpected(said(CameraError::no_page(page)));
  CameraJob job;
  job.page = page;
  job.info = doc->info.pages[page];
  job.scale = render_scale(native_resolution(page_images(*doc, page)), job.info.size);
  job.corners = corners;
  job.level = level;
  job.strength = strength;
  job.bytes = drawn_bytes(*doc);
  job.render = doc->render;
  job.faults = session.faults;
  job.date = session.new_files().date;
  return job;
}

namespace {

// The cleaned page as a picture file: black and white as a grey PNG, the rest as JPEG.
std::expected<folium_create::ImageFile, CameraError> encoded(camera_clean::Cleaned cleaned,
                                                             ScanLevel level) {
  // Two-level pages go to PNG because it is lossless, while JPEG would leave ringing around the
  // hard black edges.
  if (cleaned.grey && level == ScanLevel::BlackAndWhite) {
    auto png = exporting::encode_grey_png(cleaned.width, cleaned.height, cleaned.bytes);
    if (!png) return std::unexpected(CameraError::encode(png.error().message()));
    return folium_create::ImageFile{"camera.png", std::move(*png)};
  }
  // Greyscale pages also take this path, with one channel instead of three.
  codecs::Raster raster{cleaned.width, cleaned.height, cleaned.grey ? 1 : 3, std::move(cleaned.bytes)};
  auto jpeg = codecs::encode_jpeg(raster, 90, std::nullopt);
  if (!jpeg) return std::unexpected(CameraError::encode(std::move(jpeg.error())));
  return folium_create::ImageFile{"camera.jpg", std::move(*jpeg)};
}

}  // namespace

// The steps are draw, warp, clean, encode and wrap as a PDF, with a stop checked between them. The
// session is not touched, so a cancelled or failed run leaves the document as it was.
std::expected<folium_cos::bytes::Buffer, EditError> enhance(const CameraJob& job, std::stop_token stop) {
  const auto cancelled = [] { return std::unexpected(EditError(EditError::Cancelled{})); };
  // The renderer takes a flag, not a stop token, so the callback passes the request on while the
  // page is being drawn. Shared ownership keeps the flag alive for both holders.
  auto flag = std::make_shared<std::atomic<bool>>(false);
  const std::stop_callback on_stop(stop, [flag] { flag->store(true); });
  folium_render::raster::RenderLimits limits;
  limits.cancel = flag;
  auto drawn = draw(job.bytes, job.render, job.page, job.scale, limits);
  // The stop is tested before the error, so a drawing that failed because it was cancelled is
  // reported as cancelled.
  if (stop.stop_requested()) return cancelled();
  if (!drawn) return std::unexpected(said(std::move(drawn.error())));
  Corners pixels{};
  for (std::size_t i = 0; i < 4; ++i) pixels[i] = user_to_pixel(job.info, drawn->page.width, job.corners[i]);
  auto straight = warp(drawn->pixels, drawn->page.width, drawn->page.height, pixels);
  // The scale has to be read before drawn is overwritten on the next line.
  const double s = effective_scale(job.info, drawn->page.width);
  drawn = std::unexpected(CameraError::of(CameraErrorKind::NotPicture));  // its memory goes first
  if (!straight) return std::unexpected(said(std::move(straight.error())));
  if (stop.stop_requested()) return cancelled();
  auto cleaned = camera_clean::apply(straight->rgb, straight->width, straight->height, job.level, job.strength);
  // The cleaned page has its own bytes, so the straightened copy can be released before encoding
  // needs memory.
  straight->rgb = {};
  if (!cleaned) return std::unexpected(said(CameraError::of(CameraErrorKind::NotCleaned)));
  if (stop.stop_requested()) return cancelled();
  auto file = encoded(std::move(*cleaned), job.level);
  if (!file) return std::unexpected(said(std::move(file.error())));
  if (stop.stop_requested()) return cancelled();
  const NewFiles with{job.faults, job.date};
  // The new page is given the resolution the photo was drawn at, which keeps paper at its real
  // size: 2550 pixels at 300 dpi stand for 8.5 inches.
  return create_from_images(with, {std::move(*file)}, page_dpi(s));
}

// Page 0 of the one-page PDF takes the place of job.page. That index dates from camera_job, so it
// must still point at the same page when the edit is applied.
Edit camera_edit(const CameraJob& job, const folium_cos::bytes::Buffer& pdf) {
  std::vector<Edit> edits;
  edits.emplace_back(Edit::ReplacePages{{job.page}, "camera.pdf", pdf, {0}, true});
  return batch_of("Enhance camera image", std::move(edits));
}

std::expected<void, EditError> apply_camera_page(Session& session, DocId id, const CameraJob& job,
                                                 const folium_cos::bytes::Buffer& pdf) {
  return session.apply(id, camera_edit(job, pdf));
}

// This runs the whole chain in one call, and the session changes in the last step alone, after the
// PDF has been made.
std::expected<void, EditError> enhance_camera_page_at(Session& session, DocId id,
                                                      std::size_t page, const Corners& corners,
                                                      ScanLevel level, std::uint8_t strength) {
  auto job = camera_job(session, id, page, corners, level, strength);
  if (!job) return std::unexpected(std::move(job.error()));
  auto pdf = enhance(*job);
  if (!pdf) return std::unexpected(std::move(pdf.error()));
  return apply_camera_page(session, id, *job, *pdf);
}

}  // namespace folium_engine::camera
