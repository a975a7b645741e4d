#pragma once
// A dynamic XFA form laid out into pages: every page a flat list of positioned drawing items
// and widgets that carry their own geometry, colours, text and picture bytes, so that the
// writers never look at the template again; and the working state of one layout run, with
// the sizing, drawing and flowing operations that build it. Lengths are points; the origin
// is a page's top left corner and y grows downwards.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "folium/xfa/data.hpp"
#include "folium/xfa/error.hpp"
#include "folium/xfa/model.hpp"
#include "folium/xfa/text.hpp"

namespace folium_xfa::layout {

using text::TextStyle;

// The caps of one layout run.
inline constexpr std::size_t kMaxDepth = 64;
inline constexpr std::uint64_t kMaxWork = 2'000'000;
inline constexpr std::size_t kMaxItems = 400'000;
inline constexpr std::size_t kMaxPages = 500;
inline constexpr std::uint64_t kMaxPictureBytes = 268'435'456;
inline constexpr std::uint32_t kMaxInstances = 50;
inline constexpr std::size_t kMaxWarnings = 100;
// Stands for the page count in text until the last page is made.
inline constexpr std::string_view kPageCountMark = "\xEE\x80\x80";  // U+E000

enum class BorderStyle : std::uint8_t { None, Solid, Underline };

struct WidgetBorder {
  std::optional<model::Color> border_color;
  std::optional<model::Color> background;
  double width = 0;
  BorderStyle style = BorderStyle::None;
  friend bool operator==(const WidgetBorder&, const WidgetBorder&) = default;
};

namespace kinds {
struct Text {
  friend bool operator==(const Text&, const Text&) = default;
};
struct Password {
  friend bool operator==(const Password&, const Password&) = default;
};
struct Choice {
  std::vector<std::pair<std::string, std::string>> options;  // (saved value, display text)
  bool list_box = false;
  bool multi_select = false;
  bool text_entry = false;
  friend bool operator==(const Choice&, const Choice&) = default;
};
struct Signature {
  friend bool operator==(const Signature&, const Signature&) = default;
};
struct Image {
  friend bool operator==(const Image&, const Image&) = default;
};
struct Date {
  std::string format;
  friend bool operator==(const Date&, const Date&) = default;
};
struct CheckBox {
  std::string on_value;
  bool round = false;
  friend bool operator==(const CheckBox&, const CheckBox&) = default;
};
struct Radio {
  std::string group;
  std::string on_value;
  bool round = false;
  friend bool operator==(const Radio&, const Radio&) = default;
};
struct Button {
  std::string caption;
  friend bool operator==(const Button&, const Button&) = default;
};
}  // namespace kinds

using WidgetKind = std::variant<kinds::Text, kinds::Password, kinds::Choice, kinds::Signature,
                                kinds::Image, kinds::Date, kinds::CheckBox, kinds::Radio,
                                kinds::Button>;

namespace actions {
struct ResetForm {
  friend bool operator==(const ResetForm&, const ResetForm&) = default;
};
struct Print {
  friend bool operator==(const Print&, const Print&) = default;
};
struct SaveAs {
  friend bool operator==(const SaveAs&, const SaveAs&) = default;
};
struct Uri {
  std::string address;
  friend bool operator==(const Uri&, const Uri&) = default;
};
struct ClickScript {
  std::string source;
  friend bool operator==(const ClickScript&, const ClickScript&) = default;
};
}  // namespace actions

using Action = std::variant<actions::ResetForm, actions::Print, actions::SaveAs, actions::Uri,
                            actions::ClickScript>;

// What a push button does, read from its click script: a one-statement script that resets,
// prints, saves or opens an address becomes that action; anything else runs as a script.
std::optional<Action> action_of(std::string_view script);

// The date format of a field's picture: the letters between the braces of date{…}, in
// lower case, or "yyyy-mm-dd" when the picture gives none.
std::string date_format(std::optional<std::string_view> picture);

struct Widget {
  std::string name;
  std::string som;
  WidgetKind kind;
  double x = 0, y = 0, w = 0, h = 0;
  TextStyle style;
  model::HAlign align = model::HAlign::Left;
  bool multi_line = false;
  bool read_only = false;
  std::optional<std::uint64_t> max_chars;
  std::optional<std::string> tool_tip;
  std::optional<std::string> value;
  std::optional<std::string> default_value;
  std::vector<std::string> items;
  WidgetBorder border;
  std::optional<Action> action;
  friend bool operator==(const Widget&, const Widget&) = default;
};

namespace items {
struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
  model::Color color{};
  friend bool operator==(const Rect&, const Rect&) = default;
};
struct Line {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double width = 0;
  model::Color color{};
  bool dashed = false;
  friend bool operator==(const Line&, const Line&) = default;
};
struct Text {
  std::string text;
  TextStyle style;
  double x = 0, y = 0;
  friend bool operator==(const Text&, const Text&) = default;
};
struct Image {
  std::string content_type;
  std::shared_ptr<const std::vector<std::uint8_t>> data;
  double x = 0, y = 0, w = 0, h = 0;
};
struct WidgetRef {
  std::shared_ptr<const Widget> widget;
};
}  // namespace items

using Item = std::variant<items::Rect, items::Line, items::Text, items::Image, items::WidgetRef>;

// The top and bottom an item reaches for page breaking.
std::pair<double, double> extent(const Item& item);

struct Page {
  std::vector<Item> items;
  double width = 612;
  double height = 792;
};

struct Form {
  std::vector<Page> pages;
  std::vector<std::string> warnings;
};

// The inherited style settings of a container's children.
struct Style {
  std::optional<double> line_height;
  double margin_left = 0, margin_right = 0, space_above = 0, space_below = 0, text_indent = 0;
  model::VAlign v_align = model::VAlign::Top;
  model::HAlign h_align = model::HAlign::Left;
  std::string typeface = "Courier";
  double size = 10;
  model::Color color{};
  bool bold = false, italic = false, underline = false;
  friend bool operator==(const Style&, const Style&) = default;
};

struct Ctx : Style {
  std::string som;
  // The node's font and paragraph settings over the parent's.
  static Ctx child(const Ctx& parent, const model::Common& node);
  // `child`, then the node's name with its index appended to the SOM path.
  static Ctx with_som(const Ctx& parent, const model::Common& node, std::size_t index);
  text::ParaSettings para() const;
  TextStyle text_style() const;  // family from the typeface, size clamped to 1..300
};

struct Measured {
  Style style;
  double w = 0, h = 0;
};

// A field's membership of an exclusion group.
struct GroupMember {
  std::optional<std::string> tool_tip;
  std::string group;
  std::string on_value;
  bool selected = false;
};

// The border look of a field's widget; check boxes without a border get a black one.
WidgetBorder widget_border(const std::optional<model::Border>& border, bool check_box);

struct Size {
  double w = 0, h = 0;
};
struct Cell {
  std::size_t child = 0;
  double x = 0, y = 0, w = 0, h = 0;
};
struct Placement {
  std::size_t node = 0;
  std::size_t instance = 0;
  double x = 0, y = 0, w = 0, h = 0;
};
struct Packed {
  std::vector<Placement> placements;
  double height = 0;
};
// Where a flowing parent puts a subform: its x and the width it offers.
struct Across {
  double x = 0, w = 0;
};

using Done = std::expected<void, XfaError>;

// Asked before each new page with the count of pages laid out so far: a long layout's
// progress, and its stop (false) when the job running it is cancelled.
using PageWatch = std::function<bool(std::size_t pages)>;

class Layouter {
 public:
  enum class PageState : std::uint8_t { NoPage, Empty, Used };
  struct KeepRange {
    std::size_t first = 0, end = 0;
    double top = 0, bottom = 0;
  };

  Layouter(const model::Template& form, const data::DataNode* data);

  const model::Template& template_;
  const data::DataNode* data;
  const PageWatch* watch = nullptr;
  std::vector<model::PageArea> page_areas;
  std::vector<std::uint32_t> area_uses;
  std::vector<Page> pages;
  std::vector<std::string> warnings;
  std::set<std::string, std::less<>> warned;
  std::unordered_map<std::string, std::size_t> names;
  std::unordered_map<std::string, std::string> values;
  std::size_t area = 0;
  std::size_t content_area = 0;
  model::Rect content{};
  double cursor = 0;
  PageState page_state = PageState::NoPage;
  std::vector<KeepRange> keep_ranges;
  std::map<std::tuple<const void*, std::uint64_t, std::size_t>, Measured> measured;
  std::size_t item_count = 0;
  std::uint64_t picture_bytes = 0;
  std::uint64_t work = 0;

  // Building the pages.
  Done push(Item item);
  void keep_whole(std::size_t first, double y, double h);
  void warn_once(std::string_view text);
  std::string unique_name(std::string_view raw);
  std::size_t page_items() const { return pages.empty() ? 0 : pages.back().items.size(); }

  // Drawing primitives.
  Done push_block(const std::vector<text::Span>& spans);
  Done draw_border(const model::Border& border, const model::Rect& r);
  Done draw_image(const std::vector<std::uint8_t>& bytes, std::string_view content_type,
                  model::Rect r);
  Done draw_value_text(const model::Value& value, const model::Rect& r, const Style& font,
                       const text::ParaSettings& para);
  std::optional<std::pair<model::Placement, double>> caption_reserve(const model::Field& field,
                                                                     double width,
                                                                     const Ctx& ctx);
  std::string embed(std::string_view name) const;
  text::Resolver resolver() const;

  // Sizing and tables.
  Size size_of(const model::Node& node, double avail, const Ctx& ctx, std::size_t depth);
  double positioned_height(const std::vector<model::Node>& nodes, double width, const Ctx& ctx,
                           std::size_t depth);
  std::vector<double> columns(const model::Subform& subform, double width) const;
  std::pair<std::vector<Cell>, double> cells(const model::Subform& row,
                                             const std::vector<double>& cols, double width,
                                             const Ctx& ctx, std::size_t depth);
  double row_height(const model::Subform& row, const std::vector<double>& cols, double width,
                    const Ctx& ctx, std::size_t depth);
  std::uint32_t instances(bool not_subform, const model::Node& node, std::string_view som);
  std::uint64_t data_count(const model::Subform& subform, std::string_view som) const;
  Packed pack_instances(const std::vector<model::Node>& nodes, double width, const Ctx& ctx,
                        std::size_t depth, std::string_view som);
  Packed pack(const std::vector<model::Node>& nodes, double width, const Ctx& ctx,
              std::size_t depth);

  // Drawing nodes and fields.
  Done draw_node(const model::Node& node, const model::Rect& r, const Ctx& ctx,
                 std::size_t depth, std::size_t index);
  Done draw_group(const model::ExclGroup& group, const model::Rect& r, const Ctx& ctx,
                  std::size_t depth, std::size_t index);
  Done draw_row(const model::Subform& row, const std::vector<double>& cols,
                const model::Rect& r, const Ctx& ctx, std::size_t depth, std::size_t index);
  Done draw_field(const model::Field& field, const model::Rect& r, const Ctx& ctx,
                  const GroupMember* member, std::size_t index);

  // The flow.
  Done new_page();
  Done move_on();
  Done flow_subform(const model::Node& node, std::optional<Across> across, const Ctx& ctx,
                    std::size_t depth, std::size_t index_base);
  Done flow_block(const model::Node& node, double x, double w, double h, const Ctx& ctx,
                  std::size_t depth, std::size_t index);
  void warn_truncated(bool not_subform, const model::Node& node, std::string_view som,
                      std::uint32_t laid_out);

 private:
  Done draw_subform(const model::Subform& subform, const model::Rect& r, const Ctx& ctx,
                    std::size_t depth, std::size_t index);
  Done draw_draw(const model::Draw& draw, const model::Rect& r, const Ctx& ctx);
  Done build_widget(const model::Field& field, const model::Rect& content, const Ctx& ctx,
                    const Ctx& own, const GroupMember* member, std::size_t index);
  Done field_picture(const model::Field& field, const model::Rect& content, const std::string& som);
  double content_height(const model::Node& node, double inner, const Ctx& own, std::size_t depth);
  double field_height(const model::Field& field, double inner, const Ctx& own);
  Done flow_table(const model::Subform& subform, double x, double w, const Ctx& ictx,
                  std::size_t depth);
  Done cut_block(std::size_t first, double top, double bottom);
};

// Every name-to-value pair of the template's named fields, the later of a name winning.
void collect_values(const std::vector<model::Node>& nodes,
                    std::unordered_map<std::string, std::string>& table, std::size_t depth);

// Lays the template with its data out into pages. Refused when the form needs too many
// pages, items, sizing steps or picture bytes, or has no page area.
std::expected<Form, XfaError> layout(const model::Template& form, const data::DataNode* data,
                                     const PageWatch* watch = nullptr);

}  // namespace folium_xfa::layout
