// The one place that talks to HarfBuzz's face, font and outline interfaces.
#include <hb-ot.h>
#include <hb.h>

#include <cmath>

#include "folium/fonts/sfnt.hpp"

namespace folium_fonts::sfnt {

namespace {

// Forwards HarfBuzz's drawing callbacks to a Pen. HarfBuzz closes every contour with a
// line back to its start; that line is held back and dropped when the close follows, so
// that a contour's first point is never repeated.
struct DrawState {
  Pen* pen = nullptr;
  // Set by each callback except the close, and returned by Font::draw, so a glyph without an
  // outline reports false.
  bool drew = false;
  // While true, pending_x and pending_y hold the end of a line the pen has not seen yet. The other
  // callbacks flush before they draw; otherwise segments would reach the pen out of order.
  bool pending = false;
  float pending_x = 0, pending_y = 0;
  float start_x = 0, start_y = 0;

  void flush() {
    if (pending) pen->line_to(pending_x, pending_y);
    pending = false;
  }
};

// The flush sends a line left over from a contour that was not closed. The start point is kept for
// on_close to compare with.
void on_move(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
  auto* s = static_cast<DrawState*>(data);
  s->flush();
  s->drew = true;
  s->start_x = x;
  s->start_y = y;
  s->pen->move_to(x, y);
}

// Sends the line held before and holds the new one, so at most one line is waiting at a time.
void on_line(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
  auto* s = static_cast<DrawState*>(data);
  s->flush();
  s->drew = true;
  s->pending = true;
  s->pending_x = x;
  s->pending_y = y;
}

void on_quad(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float cx, float cy, float x, float y,
             void*) {
  auto* s = static_cast<DrawState*>(data);
  s->flush();
  s->drew = true;
  s->pen->quad_to(cx, cy, x, y);
}

void on_cubic(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float c1x, float c1y, float c2x,
              float c2y, float x, float y, void*) {
  auto* s = static_cast<DrawState*>(data);
  s->flush();
  s->drew = true;
  s->pen->curve_to(c1x, c1y, c2x, c2y, x, y);
}

void on_close(hb_draw_funcs_t*, void* data, hb_draw_state_t*, void*) {
  auto* s = static_cast<DrawState*>(data);
  // The comparison can be exact because the closing line ends on the very coordinates of the move.
  // For a triangle (0,0), (100,0), (0,100) the pen gets the lines to the second and third points,
  // while the line back to (0,0) is dropped before the close.
  if (s->pending && s->pending_x == s->start_x && s->pending_y == s->start_y) s->pending = false;
  s->flush();
  s->pen->close();
}

// Made once, on first use, and kept for the life of the process. It holds no state per glyph,
// which travels in the DrawState pointer, so all calls to draw can share it.
hb_draw_funcs_t* draw_funcs() {
  static hb_draw_funcs_t* funcs = [] {
    hb_draw_funcs_t* f = hb_draw_funcs_create();
    hb_draw_funcs_set_move_to_func(f, on_move, nullptr, nullptr);
    hb_draw_funcs_set_line_to_func(f, on_line, nullptr, nullptr);
    hb_draw_funcs_set_quadratic_to_func(f, on_quad, nullptr, nullptr);
    hb_draw_funcs_set_cubic_to_func(f, on_cubic, nullptr, nullptr);
    hb_draw_funcs_set_close_path_func(f, on_close, nullptr, nullptr);
    hb_draw_funcs_make_immutable(f);
    return f;
  }();
  return funcs;
}

}  // namespace

std::expected<Font, FontError> Font::open(Bytes file, unsigned index) {
  // Twelve bytes cover the header of a single font and the fixed start of a collection, so the
  // version can be read without a further check.
  if (file.size() < 12) return std::unexpected(FontError::ShorterThanHeader);
  const std::uint32_t version = u32(file, 0);
  const bool single = is_single_font(file);
  if (!single && version != tag("ttcf")) {
    return std::unexpected(FontError::NoSignature);
  }
  // Keeps the cast of the size to unsigned below lossless.
  if (file.size() > 0x7FFFFFFFu) return std::unexpected(FontError::TooLarge);
  // The blob borrows the bytes and has no destroy callback. The caller must keep them alive as
  // long as the Font, its copies and any span that table() returned.
  hb_blob_t* blob = hb_blob_create_or_fail(reinterpret_cast<const char*>(file.data()),
                                           static_cast<unsigned>(file.size()),
                                           HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  if (!blob) return std::unexpected(FontError::Unreadable);
  // A collection of three faces accepts the indexes 0 to 2.
  if (!single && index >= hb_face_count(blob)) {
    hb_blob_destroy(blob);
    return std::unexpected(FontError::NoSuchFace);
  }
  hb_face_t* face = hb_face_create(blob, index);
  // The face holds its own reference to the blob, so this one can go at once.
  hb_blob_destroy(blob);
  // hb_face_create does not return null on bad data; it gives a face without tables, which is why
  // the failure is looked for here.
  if (hb_face_get_table_tags(face, 0, nullptr, nullptr) == 0) {
    hb_face_destroy(face);
    return std::unexpected(FontError::NoTableDirectory);
  }
  Font out;
  out.file_ = file;
  // Copies of a Font share the face and the HarfBuzz font through these pointers, and the last
  // copy releases them.
  out.face_ = std::shared_ptr<hb_face_t>(face, hb_face_destroy);
  hb_font_t* font = hb_font_create(face);
  // One unit per font unit, so that every value comes back unscaled.
  const unsigned upem = hb_face_get_upem(face);
  hb_font_set_scale(font, static_cast<int>(upem), static_cast<int>(upem));
  hb_font_make_immutable(font);
  out.font_ = std::shared_ptr<hb_font_t>(font, hb_font_destroy);
  return out;
}

// A table that is absent or empty gives an empty span, so the size checks in the readers below
// also cover a missing table.
Bytes Font::table(std::uint32_t t) const {
  hb_blob_t* blob = hb_face_reference_table(face_.get(), t);
  unsigned len = 0;
  const char* data = hb_blob_get_data(blob, &len);
  Bytes out;
  // The table is a range of the borrowed file bytes, so it outlives the blob.
  if (data && len) out = Bytes(reinterpret_cast<const std::uint8_t*>(data), len);
  hb_blob_destroy(blob);
  return out;
}

// Reads the raw field of the head table, without the replacement HarfBuzz makes for values out of
// range. Returns 0 when the table is too short to hold it, so callers must check before dividing.
unsigned Font::units_per_em() const {
  const Bytes head = table(tag("head"));
  return head.size() >= 20 ? u16(head, 18) : 0;
}

unsigned Font::glyph_count() const { return hb_face_get_glyph_count(face_.get()); }

std::int32_t Font::advance(std::uint32_t glyph) const {
  // A glyph index past the end has no advance of its own and counts as 0.
  if (glyph >= glyph_count()) return 0;
  const unsigned upem = hb_face_get_upem(face_.get());
  const std::int32_t a = hb_font_get_glyph_h_advance(font_.get(), glyph);
  const unsigned raw = units_per_em();
  // The font was scaled to HarfBuzz's own units per em, which differs from the raw
  // value only for out-of-range heads; bring the advance back to font units.
  if (raw != 0 && raw != upem)
    return static_cast<std::int32_t>(std::lround(static_cast<double>(a) * raw / upem));
  return a;
}

// In font units, because the font's scale equals its units per em.
double Font::ascent() const {
  hb_font_extents_t e{};
  hb_font_get_h_extents(font_.get(), &e);
  return e.ascender;
}

// Negative for a font that reaches below the baseline, as HarfBuzz reports it.
double Font::descent() const {
  hb_font_extents_t e{};
  hb_font_get_h_extents(font_.get(), &e);
  return e.descender;
}

std::optional<double> Font::cap_height() const {
  const Bytes os2 = table(tag("OS/2"));
  // The cap height came with version 2 of the OS/2 table and takes up bytes 88 and 89.
  if (os2.size() < 90 || u16(os2, 0) < 2) return std::nullopt;
  return static_cast<double>(i16(os2, 88));
}

double Font::italic_angle() const {
  const Bytes post = table(tag("post"));
  if (post.size() < 8) return 0;
  // The angle is a signed 16.16 fixed-point number, so the cast to a signed type must come before
  // the division: 0xFFF40000 becomes -12.0.
  return static_cast<double>(static_cast<std::int32_t>(u32(post, 4))) / 65536.0;
}

// The four signed values are xMin, yMin, xMax and yMax in font units. A head table shorter than
// its full 54 bytes is not used.
std::optional<Box> Font::bounding_box() const {
  const Bytes head = table(tag("head"));
  if (head.size() < 54) return std::nullopt;
  return Box{static_cast<double>(i16(head, 36)), static_cast<double>(i16(head, 38)),
             static_cast<double>(i16(head, 40)), static_cast<double>(i16(head, 42))};
}

// Returns false for an index out of range and for a glyph that draws nothing. The pen is called
// while HarfBuzz walks the outline, so it must stay valid only during this call.
bool Font::draw(std::uint32_t glyph, Pen& pen) const {
  if (glyph >= glyph_count()) return false;
  DrawState state;
  state.pen = &pen;
  hb_font_get_glyph_shape(font_.get(), glyph, draw_funcs(), &state);
  // Sends a line still held when the outline ended without a close.
  state.flush();
  return state.drew;
}

}  // namespace folium_fonts::sfnt
