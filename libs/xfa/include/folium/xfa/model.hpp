#pragma once
// The template of an XFA form as plain owned data: the tree of subforms, areas, fields,
// draws and exclusion groups with the page sets that shape its pages. Every length is in
// points, converted once by the reader; nothing points back into the XML it came from, and
// copying any value copies its whole subtree.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace folium_xfa::model {

enum class Presence : std::uint8_t { Visible, Invisible, Hidden, Inactive };
// "invisible", "hidden" and "inactive" (trimmed) give their kinds; anything else is visible.
Presence parse_presence(std::optional<std::string_view> text);

enum class Layout : std::uint8_t { Position, Tb, LrTb, RlTb, Table, Row };
// The trimmed text's kind; an unknown or absent text places children at their positions.
Layout parse_layout(std::optional<std::string_view> text);

enum class HAlign : std::uint8_t { Left, Center, Right, Justify };
// "left", "center", "right", "justify" or "justifyAll" (trimmed); anything else is none.
std::optional<HAlign> parse_h_align(std::optional<std::string_view> text);

enum class VAlign : std::uint8_t { Top, Middle, Bottom };

struct Color {
  double r = 0, g = 0, b = 0;
  // The value of a color element: three numbers 0 to 255 separated by commas.
  static std::optional<Color> parse(std::string_view text);
  friend bool operator==(const Color&, const Color&) = default;
};

struct Margin {
  double top = 0, right = 0, bottom = 0, left = 0;
  friend bool operator==(const Margin&, const Margin&) = default;
};

enum class Stroke : std::uint8_t { Solid, Dashed, Dotted, Relief };

struct Edge {
  double thickness = 0.5;
  Color color{};
  Presence presence = Presence::Visible;
  Stroke stroke = Stroke::Solid;
  friend bool operator==(const Edge&, const Edge&) = default;
};

struct Border {
  std::optional<Color> fill;
  Edge top, right, bottom, left;
  Presence presence = Presence::Visible;
  friend bool operator==(const Border&, const Border&) = default;
};

struct Font {
  std::optional<std::string> typeface;
  std::optional<double> size;
  std::optional<bool> bold, italic, underline;
  std::optional<Color> color;
  friend bool operator==(const Font&, const Font&) = default;
};

struct Para {
  std::optional<HAlign> h_align;
  std::optional<VAlign> v_align;
  std::optional<double> line_height;
  std::optional<double> margin_left, margin_right, space_above, space_below, text_indent;
  friend bool operator==(const Para&, const Para&) = default;
};

// A run of rich text; an absent style member means the field's own font applies.
struct Run {
  std::string text;                  // empty for an embedded reference
  std::optional<std::string> embed;  // the name of a field whose value is shown here
  std::optional<double> size;
  std::optional<bool> bold, italic, underline;
  friend bool operator==(const Run&, const Run&) = default;
};

struct Paragraph {
  std::vector<Run> runs;
  std::optional<HAlign> align;  // none: the field's alignment
  friend bool operator==(const Paragraph&, const Paragraph&) = default;
};

struct RichText {
  std::vector<Paragraph> paragraphs;
  // The runs' texts, paragraphs joined by line feeds; embedded references give nothing.
  std::string plain() const;
  friend bool operator==(const RichText&, const RichText&) = default;
};

struct ImageValue {
  std::string content_type;
  std::vector<std::uint8_t> data;
  friend bool operator==(const ImageValue&, const ImageValue&) = default;
};

struct LineValue {
  Edge edge;
  bool rising = false;
  friend bool operator==(const LineValue&, const LineValue&) = default;
};

struct NoValue {
  friend bool operator==(const NoValue&, const NoValue&) = default;
};

// A node's value, in this order: none, text, rich text, image, line, rectangle.
using Value = std::variant<NoValue, std::string, RichText, ImageValue, LineValue, Border>;

enum class Placement : std::uint8_t { Left, Right, Top, Bottom, Inline };

struct Caption {
  Placement placement = Placement::Left;
  std::optional<double> reserve;
  Presence presence = Presence::Visible;
  Value value;
  Font font;
  Para para;
  friend bool operator==(const Caption&, const Caption&) = default;
};

enum class Language : std::uint8_t { JavaScript, FormCalc };

struct Script {
  std::string activity;
  std::string source;
  Language language = Language::FormCalc;
  friend bool operator==(const Script&, const Script&) = default;
};

struct Common {
  std::optional<double> x, y, w, h;
  std::optional<double> min_w, max_w, min_h, max_h;
  Font font;
  Para para;
  std::optional<Border> border;
  std::optional<std::string> name;  // an empty name is none
  std::optional<std::string> id;    // an empty id is the empty text
  Margin margin;
  std::uint32_t col_span = 1;  // 1 to 64
  Presence presence = Presence::Visible;
  friend bool operator==(const Common&, const Common&) = default;
};

enum class UiKind : std::uint8_t {
  TextEdit,
  NumericEdit,
  DateTimeEdit,
  CheckButton,
  ChoiceList,
  Button,
  Signature,
  ImageEdit,
  Barcode,
  PasswordEdit,
  Other,
};

enum class Access : std::uint8_t { Open, ReadOnly, Protected, NonInteractive };
// "readOnly", "protected" or "nonInteractive" give their kinds, "open" open; else none.
std::optional<Access> parse_access(std::string_view text);

struct Field {
  Common common;
  UiKind ui = UiKind::TextEdit;
  bool numeric = false;
  Access access = Access::Open;
  std::optional<Caption> caption;
  Value value;
  std::vector<std::string> items;
  std::vector<std::string> save_items;
  bool list_box = false;
  bool multi_select = false;
  bool text_entry = false;
  std::optional<std::uint64_t> max_chars;
  bool multi_line = false;
  bool round = false;
  std::optional<double> check_size;
  std::optional<Border> widget_border;
  Margin widget_margin;
  std::optional<std::string> tool_tip;
  std::optional<std::string> picture;
  std::vector<Script> events;
  std::optional<Script> calculate;
  std::optional<Script> validate;
  std::optional<std::string> validate_message;

  // The text saved in the form data for a displayed text: a choice list's display items
  // become their save items, one line per selection.
  std::string saved_value(std::string_view shown) const;
  friend bool operator==(const Field&, const Field&) = default;
};

struct Draw {
  Common common;
  Value value;
  friend bool operator==(const Draw&, const Draw&) = default;
};

struct ExclGroup {
  Common common;
  std::vector<Field> fields;
  std::vector<Script> events;
  std::optional<std::string> tool_tip;
  Layout layout = Layout::Position;
  friend bool operator==(const ExclGroup&, const ExclGroup&) = default;
};

struct Subform;
struct Area;

// One template node: a small handle owning its payload, so that node lists stay cheap to
// grow whatever the payload's size; copying copies the payload.
class Node {
 public:
  enum class Kind : std::uint8_t { Subform, Area, Field, Draw, ExclGroup };

  Node(Subform value);
  Node(Area value);
  Node(Field value);
  Node(Draw value);
  Node(ExclGroup value);
  Node(const Node& other);
  Node(Node&&) noexcept;
  Node& operator=(const Node& other);
  Node& operator=(Node&&) noexcept;
  ~Node();

  Kind kind() const { return kind_; }
  const Common& common() const;
  Common& common();

  // The payload when the node is of that kind, else nullptr.
  const Subform* subform() const;
  Subform* subform();
  const Area* area() const;
  Area* area();
  const Field* field() const;
  Field* field();
  const Draw* draw() const;
  Draw* draw();
  const ExclGroup* excl_group() const;
  ExclGroup* excl_group();

  friend bool operator==(const Node& a, const Node& b);

 private:
  struct Payload;
  Kind kind_;
  std::unique_ptr<Payload> payload_;
};

struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct PageArea {
  std::optional<std::uint32_t> occur_max = 1;  // none: unbounded
  std::vector<Rect> content_areas;             // never empty
  std::vector<Node> nodes;
  std::optional<std::string> name;
  double width = 612;
  double height = 792;
  friend bool operator==(const PageArea&, const PageArea&) = default;
};

struct PageSet {
  std::vector<PageArea> page_areas;
  friend bool operator==(const PageSet&, const PageSet&) = default;
};

struct Subform {
  Common common;
  std::uint32_t occur_min = 1;
  std::optional<std::uint32_t> occur_max = 1;  // none: unbounded
  std::uint32_t occur_initial = 1;
  // False for a subform bound with match="none": like an area, it adds no level to the data,
  // so its fields' values sit in its parent's data node.
  bool data_level = true;
  std::vector<Node> children;
  std::vector<Script> events;
  std::vector<double> column_widths;
  std::optional<PageSet> page_set;
  std::optional<std::string> overflow_leader;
  bool break_before = false;
  bool break_after = false;
  Layout layout = Layout::Position;
  friend bool operator==(const Subform&, const Subform&) = default;
};

struct Area {
  Common common;
  std::vector<Node> children;
  friend bool operator==(const Area&, const Area&) = default;
};

enum class PageRole : std::uint8_t { PageNumber, PageCount };

struct Template {
  Subform root;
  std::vector<std::pair<std::string, PageRole>> page_roles;  // by field id, in walk order
  friend bool operator==(const Template&, const Template&) = default;
};

// Whether any node of the template, page areas included, has a script with a non-blank
// source (events, calculations, validations).
bool holds_script(const Template& form);

}  // namespace folium_xfa::model
