#pragma once
// The pictures a page draws: where each one lands, the clipping it was drawn under and the
// part of it that stays visible; and changing them by editing the operators that place them,
// so that the rest of the page content keeps its bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "folium/content/content.hpp"
#include "folium/content/matrix.hpp"
#include "folium/cos/document.hpp"
#include "folium/cos/object.hpp"
#include "folium/edit/error.hpp"

namespace folium_edit::images {

using folium_content::Matrix;
using folium_content::Op;
using folium_content::Rect;
using folium_cos::document::Document;
using folium_cos::object::ObjRef;

struct Point {
  double x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// One element of a Bézier path in page space. A quadratic uses two points, a cubic three,
// move-to and line-to one, a close none.
struct PathElement {
  enum class Kind : std::uint8_t { Move, Line, Quad, Cubic, Close };
  Kind kind = Kind::Move;
  std::array<Point, 3> points{};
  friend bool operator==(const PathElement&, const PathElement&) = default;
};
using Path = std::vector<PathElement>;

// A clipping path, shared between the tracker and every record drawn under it.
struct ClipPath {
  std::shared_ptr<const Path> path;
  bool even_odd = false;  // set with W*
};

// One picture drawn on a page; geometry in the page's default user space.
struct PageImage {
  std::optional<Rect> visible;  // the part of `bounds` inside `clip`
  std::optional<Rect> clip;     // the clipping rectangle in force at the Do
  std::string name;             // the XObject's resource name
  std::vector<ClipPath> clip_paths;
  Rect bounds;
  Matrix matrix;  // an image: the matrix at the Do; a form: its Matrix, then that matrix
  std::size_t stream = 0;  // the page content stream whose Do draws it
  std::size_t op = 0;      // the Do's position among the operations of its content
  Matrix ctm;              // the matrix at the Do, before any form Matrix
  std::optional<ObjRef> object;
  std::uint32_t width = 0, height = 0;  // pixels; 0 for a form
  bool form = false;

  // Whether the point lies on the visible part of the picture, inside every clip path.
  bool contains(double x, double y) const;
};

// What places a picture: the clip paths, the matrix and the clipping rectangle.
struct Placement {
  std::vector<ClipPath> clip_paths;
  Matrix ctm;
  Rect clip;
};

// Budgets of the tracker, so that no content makes it use unbounded memory.
inline constexpr std::size_t MAX_PATH_ELEMENTS = 16384;
inline constexpr std::size_t MAX_SAVED_STATES = 4096;
inline constexpr std::size_t MAX_CLIP_PATHS = 256;
inline constexpr double MAX_COORDINATE = 1e12;

// The part of the graphics state that places pictures, advanced one operation at a time.
class ImageState {
 public:
  explicit ImageState(const Rect& crop);
  ImageState(std::vector<ClipPath> clip_paths, const Matrix& ctm, const Rect& clip);

  std::expected<void, EditError> apply(const Op& op);

  const Placement& current() const { return current_; }

 private:
  enum class Pending : std::uint8_t { None, NonZero, EvenOdd };

  Placement current_;
  std::vector<Placement> saved_;
  Path path_;
  Pending pending_ = Pending::None;
};

// The common rectangle of two rectangles, when it has area.
std::optional<Rect> intersection(const Rect& a, const Rect& b);

// The Image and Form XObjects the page's own content draws, in drawing order; forms are
// listed whole, not entered.
std::expected<std::vector<PageImage>, EditError> page_images(const Document& doc,
                                                             std::size_t page);
// The Image XObjects the page draws, forms entered, in drawing order.
std::expected<std::vector<PageImage>, EditError> reading_images(const Document& doc,
                                                                std::size_t page);

// One change of one picture.
struct ImageChange {
  struct Transform {
    Matrix matrix;  // every point of the picture goes from p to p × matrix in page space
  };
  struct Replace {
    ObjRef xobject;  // an image XObject already in the document
  };
  struct Delete {};
  std::variant<Transform, Replace, Delete> value;
};

// Changes picture `image` (an index into `page_images`) of the zero-based page.
std::expected<void, EditError> change_image(Document& doc, std::size_t page, std::size_t image,
                                            const ImageChange& change);
// Moves the selected pictures of one page by (dx, dy) in page space in one rewrite.
std::expected<void, EditError> translate_images(Document& doc, std::size_t page,
                                                const std::vector<std::size_t>& selected,
                                                double dx, double dy);
// Quarter turns (clockwise, lowest two bits) about the rectangle's centre, then the mirrors.
Matrix turn_about_centre(const Rect& box, std::int64_t turns, bool mirror_x, bool mirror_y);

}  // namespace folium_edit::images
