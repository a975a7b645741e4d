#pragma once
// One walk of page content through the graphics and text state: every operator known by
// name once, the graphics state stack with one bound and one rule for an unbalanced Q, the
// text state and text matrices, the glyphs of every shown string placed in user space,
// inline images with their abbreviations written out, marked content, and form XObjects
// entered with one nesting limit and one cycle rule. Fonts live above this library: the
// caller supplies what the walk needs of them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "folium/content/content.hpp"
#include "folium/content/matrix.hpp"

namespace folium_cos::document {
class Document;
}

namespace folium_content::walk {

// Saved states kept at once: a q past them is counted but saves nothing, and the Q that
// closes it restores nothing, so hostile nesting costs no memory.
inline constexpr std::size_t MAX_SAVES = 256;
// Form XObjects nested inside one another (the page is level 0): a form at a deeper level
// is not entered.
inline constexpr std::size_t MAX_FORM_DEPTH = 12;
// Marked-content sequences open at once: deeper BMC and BDC are not tracked.
inline constexpr std::size_t MAX_MARKED = 256;
// The most bytes one form's content may decode to.
inline constexpr std::size_t FORM_CONTENT_LIMIT = 1073741824;

// Every content operator, by what it does.
enum class Operator : std::uint8_t {
  other,
  // Graphics state
  save, restore, concat, line_width, line_cap, line_join, miter_limit, dash, intent,
  flatness, ext_gstate,
  // Paths
  move_to, line_to, curve_to, curve_v, curve_y, close_path, rectangle,
  stroke, close_stroke, fill, fill_old, fill_even_odd, fill_stroke, fill_stroke_even_odd,
  close_fill_stroke, close_fill_stroke_even_odd, end_path, clip, clip_even_odd,
  // Text
  begin_text, end_text, char_spacing, word_spacing, horizontal_scale, leading, font,
  render_mode, rise, move_text, move_text_leading, text_matrix, next_line,
  show, show_spaced, next_line_show, spaced_next_line_show,
  // Type3 glyph descriptions
  glyph_width, glyph_width_box,
  // Colour
  stroke_space, fill_space, stroke_color, stroke_color_n, fill_color, fill_color_n,
  stroke_gray, fill_gray, stroke_rgb, fill_rgb, stroke_cmyk, fill_cmyk,
  // Shadings, images, XObjects
  shading, inline_image, xobject,
  // Marked content and compatibility sections
  marked_point, marked_point_props, begin_marked, begin_marked_props, end_marked,
  begin_compat, end_compat,
};

// The operator an operation's name stands for (`other` for names outside PDF's set).
Operator operator_of(std::string_view name);
// The four operators that show text. (Inline: callers ask it of every operation.)
inline bool shows_text(Operator o) {
  return o == Operator::show || o == Operator::show_spaced || o == Operator::next_line_show ||
         o == Operator::spaced_next_line_show;
}
// Path construction (m l c v y h re).
bool builds_path(Operator o);
// Path painting, the ending n included.
inline bool paints_path(Operator o) { return o >= Operator::stroke && o <= Operator::end_path; }
// The operators that set the fill colour or its space.
bool sets_fill(Operator o);

// What the walk needs of a font.
class Font {
 public:
  virtual ~Font() = default;
  struct Code {
    std::uint32_t code = 0;
    std::size_t len = 1;
  };
  // Appends the codes of a shown string to `out`, in order, covering every byte.
  virtual void codes(std::string_view bytes, std::vector<Code>& out) const = 0;
  // The advance of `code` in text space for a font size of 1 (a Type3 font's matrix applied).
  virtual double width(std::uint32_t code) const = 0;
  // The advances of a string's codes into `out`, one each, as `width` gives them: one call
  // a string, so the loop that moves the text matrix past the glyphs makes none.
  virtual void widths(std::span<const Code> codes, double* out) const {
    for (const Code& c : codes) *out++ = width(c.code);
  }
  // The glyph box's top and bottom for a font size of 1.
  virtual double ascent() const { return 0.9; }
  virtual double descent() const { return -0.25; }
  // Whether the font writes vertically.
  virtual bool vertical() const { return false; }
};

// Gives the font a Tf names: its resource name, its dictionary resolved and its reference
// when it has one; nothing when the caller cannot read one, and the walk then measures
// with `fallback`.
class FontSource {
 public:
  virtual ~FontSource() = default;
  virtual std::shared_ptr<const Font> font(std::string_view name, const Dict& font,
                                           std::optional<folium_cos::object::ObjRef> ref) = 0;
  // The font of a name the resources lack.
  virtual std::shared_ptr<const Font> fallback() = 0;
};

// For a walk that measures no text: shows place no glyphs.
class NoFonts final : public FontSource {
 public:
  std::shared_ptr<const Font> font(std::string_view, const Dict&, std::optional<folium_cos::object::ObjRef>) override {
    return nullptr;
  }
  std::shared_ptr<const Font> fallback() override { return nullptr; }
};

struct TextState {
  double char_spacing = 0;
  double word_spacing = 0;
  double scale = 1;  // Tz / 100
  double leading = 0;
  double rise = 0;
  double size = 0;
  std::int64_t render = 0;
  bool render_valid = true;          // the last Tr had one integral number
  std::string font_name;             // the resource name of the last Tf
  std::shared_ptr<const Font> font;  // none before the first Tf
};

// The part of the graphics state the walk follows.
struct State {
  Matrix ctm;
  TextState text;
  // The operations that set the fill colour now in force (its space first when one was set).
  std::vector<Op> fill;
};

// One glyph of a shown string.
struct Glyph {
  std::size_t element = 0;  // the string's place in the TJ array (0 for the other three)
  std::size_t start = 0;    // its bytes in that string
  std::size_t end = 0;
  std::uint32_t code = 0;
  double width = 0;    // the font's advance for size 1
  double advance = 0;  // width × size + Tc (+ Tw for the one-byte code 32), before Tz
};

// Where one glyph lands on the page.
struct Placed {
  Matrix trm;  // glyph space (size 1) to user space: size and rise, Tm, CTM
  Rect box;    // [0 descent width ascent] under `trm`
  // The origin in user space.
  double x() const { return trm.e; }
  double y() const { return trm.f; }
};

// One text-showing operation as the state placed it.
struct Shown {
  std::vector<Glyph> glyphs;
  std::vector<Placed> placed;  // one per glyph, unless the machine places none
  Matrix start;      // the text matrix as the first glyph is drawn (after ' and " moved)
  Matrix line;       // the line matrix
  Matrix end;        // the text matrix past the last glyph
  double total = 0;  // how far the text matrix moved, in text space (Tz applied)
  bool any = false;  // some string element had bytes
};

// The state machine of one content level: each operation applied to the graphics and
// text state. A caller that rewrites content steps it one operation at a time.
class Machine {
 public:
  Machine(FontSource& fonts, const Dict& resources, const folium_cos::document::Document& doc,
          Matrix ctm = {});

  const State& state() const { return state_; }
  // The resources of the level this machine walks.
  const Dict& resources() const { return resources_; }
  State& state() { return state_; }
  const Matrix& text_matrix() const { return tm_; }
  const Matrix& line_matrix() const { return lm_; }
  // q operators open now beyond those saved (past MAX_SAVES).
  std::size_t saved() const { return saved_.size(); }
  // The states q saved, outermost first, for a caller that carries them from one stream to
  // the next.
  std::vector<State>& saves() { return saved_; }
  std::size_t overflow() const { return overflow_; }

  // Applies `op` (its operator found once by the caller). For a text-showing operation the
  // glyphs are placed and the text matrix moves past them; the placement is returned, held
  // by the machine until its next step (nothing for other operations).
  const Shown* step(const Op& op, Operator o);
  const Shown* step(const Op& op) { return step(op, operator_of(op.operator_)); }
  // The glyph placement of a show without moving the text matrix.
  Shown place(const Op& op, Operator o) const;
  // Whether shows place each glyph in user space (`Shown::placed`); a caller that needs
  // only codes and advances turns it off.
  void place_glyphs(bool on) { boxes_ = on; }

 private:
  void set_font(const Op& op);
  void next_line(double tx, double ty);
  void place_into(const Op& op, Operator o, Shown& out) const;

  FontSource& fonts_;
  const Dict& resources_;
  Dict font_dict_;
  const folium_cos::document::Document& doc_;
  State state_;
  std::vector<State> saved_;
  std::size_t overflow_ = 0;
  Matrix tm_;
  Matrix lm_;
  bool boxes_ = true;
  Shown shown_;  // the last show's placement, its buffers kept from show to show
  mutable std::vector<Font::Code> codes_;  // one string's codes, the buffer kept
  mutable std::vector<double> widths_;     // and their advances
};

// An inline image's dictionary with every abbreviated key, filter and colour space written
// out (BPC, CS, D, DP, F, H, I, IM, L, W; AHx, A85, LZW, Fl, RL, CCF, DCT; G, RGB, CMYK, I).
Dict expanded(const InlineImage& image);

// A marked-content sequence open at the walk's point.
struct Marked {
  std::string tag;
  std::optional<Object> properties;  // BDC's second operand, as written
};

// Why a form XObject was not entered.
enum class Skip : std::uint8_t { too_deep, cycle, unreadable };

struct Form;

// What the walk tells its caller. Every callback has a default that does nothing.
class Visitor {
 public:
  virtual ~Visitor() = default;
  // Every operation, before it is applied to the state.
  virtual void operation(const Op&, Operator, const Machine&) {}
  // A text-showing operation, its glyphs placed; the machine's state is the one it leaves
  // (the text matrix past the glyphs).
  virtual void text(const Op&, const Shown&, const Machine&) {}
  // An inline image with its dictionary written out in full.
  virtual void image(const Op&, const Dict&, const Machine&) {}
  // A Do naming a form XObject that the nesting limit and the cycle rule let in, at `level`
  // (the page is 0): whether to walk its content.
  virtual bool enter(std::string_view, const Form&, std::size_t /*level*/, const Machine&) {
    return false;
  }
  virtual void entered(std::string_view, std::size_t /*depth*/) {}
  virtual void left(std::string_view, std::size_t /*depth*/) {}
  virtual void skipped(std::string_view, Skip) {}
  // A marked-content sequence opens or closes; the stack as it is after the change.
  virtual void marked(const Op&, std::span<const Marked>) {}
};

// Walks the operations of one page (or any content level) with its resources.
void walk(const folium_cos::document::Document& doc, std::span<const Op> ops, const Dict& resources,
          FontSource& fonts, Visitor& visitor, Matrix ctm = {});

// The form XObject a Do names in `resources`, entered under the one nesting limit and
// cycle rule: nothing (with the reason) when the form sits deeper than MAX_FORM_DEPTH
// below the page, when its object is already on `chain` (the forms being walked, outermost
// first), or when its content does not decode within FORM_CONTENT_LIMIT. Not a form:
// nothing and no reason.
struct Form {
  Dict dict;  // the form stream's dictionary
  std::shared_ptr<const Object> object;  // the stream itself
  std::optional<folium_cos::object::ObjRef> ref;
  Matrix matrix;  // the form's /Matrix, then the CTM at the Do
  Dict resources;  // its own, else the caller's
  std::vector<std::uint8_t> content;
};
struct FormAt {
  std::optional<Form> form;
  std::optional<Skip> skip;
};
// Without `decode` the content is left empty and a form is never unreadable here.
FormAt form_of(const folium_cos::document::Document& doc, const Dict& resources, std::string_view name,
               const Matrix& ctm, std::span<const folium_cos::object::ObjRef> chain, bool decode = true);

}  // namespace folium_content::walk
