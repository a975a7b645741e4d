#pragma once
// A page that shows a camera photo of a sheet of paper, made into a clean upright scan of
// that sheet: the paper's corners found in the picture, the quadrilateral straightened, the
// lighting flattened at a chosen level, and the page replaced by the result as one undo
// step. The picture work is pure functions on pixel buffers; the session's part copies out
// what it reads (`camera_job`), does the seconds of work on any thread (`enhance`) and puts
// the new page in (`apply_camera_page`).

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/engine/camera_error.hpp"
#include "folium/engine/doc_id.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/faults.hpp"
#include "folium/engine/page_image.hpp"
#include "folium/geom/perspective.hpp"
#include "folium/render/inspect/page_info.hpp"
#include "folium/render/raster/config.hpp"

namespace folium_engine {
class Session;
}

namespace folium_engine::camera_edges {

using Corners = folium_geom::perspective::Quad;

// A plane of grey samples, white 255 and black 0, row by row.
struct GreyImage {
  std::vector<float> samples;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The gradient of one pixel: its strength and its direction in radians from +x towards +y.
struct Edge {
  float magnitude = 0;
  float direction = 0;
};

// A line x·cos(angle) + y·sin(angle) = rho; the angle is a whole degree 0..179 in radians.
struct Line {
  double angle = 0;
  double rho = 0;
};

// The edge points of a working image, one entry per pixel, row by row.
struct EdgeMap {
  std::vector<std::optional<Edge>> points;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  const std::optional<Edge>& at(std::uint32_t x, std::uint32_t y) const {
    return points[std::size_t{y} * width + x];
  }
};

// The 3 × 3 binomial smoothing, neighbours past the border repeating the border.
GreyImage blur(const GreyImage& image);

// The paper's four corners in a picture of premultiplied RGBA bytes (top-left, top-right,
// bottom-right, bottom-left, in the picture's pixels), or none when nothing convincing is
// there. Never invents a rectangle.
std::optional<Corners> detect_document(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                       std::uint32_t height);

// The stages of `detect_document`, for whoever checks one alone.
// The picture reduced to at most 400 pixels on its longer side, as grey over white; none
// when the picture is under 16 pixels a side or its bytes are not width·height·4.
std::optional<GreyImage> working_image(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                       std::uint32_t height);
// The thinned edges of a smoothed working image, the outer two pixels never among them.
EdgeMap edge_points(const GreyImage& smoothed);
// The strongest lines the edge points vote for, at most 24, strongest first.
std::vector<Line> strongest_lines(const EdgeMap& edges);
// Whether the line runs across (its normal within 45° of vertical): a top or bottom side.
bool runs_across(const Line& line);
// The best supported large quadrilateral the lines enclose, ordered; none when none is.
std::optional<Corners> best_quadrilateral(const std::vector<Line>& lines, const EdgeMap& edges);
// The quadrilateral's corners moved onto lines fitted through the edge points along each
// side; all four unchanged when any side has too few points or a corner would move far.
Corners refine(const Corners& quad, const EdgeMap& edges);

}  // namespace folium_engine::camera_edges

namespace folium_engine::camera {

using Corners = folium_geom::perspective::Quad;

// The most pixels a straightened picture has, and the most a camera page is drawn with.
inline constexpr double MAX_PIXELS = 40'000'000;

// 8-bit RGB, row by row from the top.
struct Picture {
  std::vector<std::uint8_t> rgb;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The quadrilateral `corners` (picture pixels, any order) of premultiplied RGBA pixels
// straightened into an upright picture over white, at most MAX_PIXELS, never enlarged.
std::expected<Picture, CameraError> warp(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                         std::uint32_t height, const Corners& corners);

}  // namespace folium_engine::camera

namespace folium_engine::camera_clean {

// How a straightened page is delivered; any other value is Original.
enum class ScanLevel : std::uint8_t { Original = 0, Colour = 1, Greyscale = 2, BlackAndWhite = 3 };

// A cleaned page: 3 bytes a pixel, or 1 when `grey` is set.
struct Cleaned {
  bool grey = false;
  std::vector<std::uint8_t> bytes;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The RGB picture at `level` and `strength` (0..100, more acts as 100); none when its bytes
// are not width·height·3.
std::optional<Cleaned> apply(std::span<const std::uint8_t> rgb, std::uint32_t width,
                             std::uint32_t height, ScanLevel level, std::uint8_t strength);
// The paper made white under uneven light and the contrast stretched; despeckled from
// strength 60. None when the bytes are not width·height·3.
std::optional<std::vector<std::uint8_t>> clean(std::span<const std::uint8_t> rgb,
                                               std::uint32_t width, std::uint32_t height,
                                               std::uint8_t strength);
// Dark pixels with fewer than two dark neighbours made white, in place.
void despeckle(std::span<std::uint8_t> rgb, std::uint32_t width, std::uint32_t height);

}  // namespace folium_engine::camera_clean

namespace folium_engine::camera {

using camera_clean::ScanLevel;

// The paper's corners on a page in user space (top-left, top-right, bottom-right,
// bottom-left as the page is shown), or none: an unknown document or page, a page that
// cannot be drawn and a picture without a convincing sheet all give none.
std::optional<Corners> detect_corners(const Session& session, DocId id, std::size_t page);
// The same in two halves, so that the finding runs off the window's thread: what it reads
// (none for an unknown document or page), then the finding on any thread.
struct CornersJob {
  std::size_t page = 0;
  folium_render::inspect::PageInfo info;
  folium_cos::bytes::Buffer bytes;
  folium_render::raster::RenderConfig render;
};
std::optional<CornersJob> corners_job(const Session& session, DocId id, std::size_t page);
std::optional<Corners> detect_corners(const CornersJob& job);

// Everything an enhancement reads, owned by the job.
struct CameraJob {
  std::size_t page = 0;
  folium_render::inspect::PageInfo info;
  float scale = 1;  // pixels per point the page is drawn at
  Corners corners{};  // user space, any order
  ScanLevel level = ScanLevel::Colour;
  std::uint8_t strength = 50;
  folium_cos::bytes::Buffer bytes;
  folium_render::raster::RenderConfig render;
  Faults faults;
  std::optional<std::int64_t> date;
};

// The job of enhancing `page` of the document with `corners` (user space); refused for an
// unknown document, one that cannot be edited and a page it does not have.
std::expected<CameraJob, EditError> camera_job(const Session& session, DocId id, std::size_t page,
                                               const Corners& corners, ScanLevel level,
                                               std::uint8_t strength);
// The one-page PDF ("camera.pdf") the job makes: drawn, straightened, cleaned and encoded.
// Runs on any thread; a stop asked for ends it between stages as cancelled.
std::expected<folium_cos::bytes::Buffer, EditError> enhance(const CameraJob& job,
                                                            std::stop_token stop = {});
// The change that puts the first page of `pdf` in place of the job's page, one undo step
// "Enhance camera image".
Edit camera_edit(const CameraJob& job, const folium_cos::bytes::Buffer& pdf);
// Applies `camera_edit` to the document.
std::expected<void, EditError> apply_camera_page(Session& session, DocId id, const CameraJob& job,
                                                 const folium_cos::bytes::Buffer& pdf);
// The three at once, on the calling thread.
std::expected<void, EditError> enhance_camera_page_at(Session& session, DocId id,
                                                      std::size_t page, const Corners& corners,
                                                      ScanLevel level, std::uint8_t strength);

// The rules the enhancement follows, each alone.
// The most picture pixels per point among the page's pictures; 300/72 when none counts.
float native_resolution(const std::vector<PageImage>& images);
// The pixels per point a page of `view` points is drawn at for pictures of `native`.
float render_scale(float native, std::array<float, 2> view);
// The resolution of the new page for a drawing at `scale` pixels per point.
double page_dpi(double scale);
// A user-space point of the page as a pixel of the page drawn `pixel_width` wide, and back.
folium_geom::perspective::Point user_to_pixel(const folium_render::inspect::PageInfo& page,
                                              std::uint32_t pixel_width,
                                              folium_geom::perspective::Point user);
folium_geom::perspective::Point pixel_to_user(const folium_render::inspect::PageInfo& page,
                                              std::uint32_t pixel_width,
                                              folium_geom::perspective::Point pixel);

}  // namespace folium_engine::camera
