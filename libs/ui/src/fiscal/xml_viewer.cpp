// The fiscal XML viewer screen, laid out in the viewer window: toolbar, tabs, the fiscal
// summary cards, the element tree, the raw code and the empty state.
// Every button and tab is also recorded in the widget registry under its text, on a layer
// of its own whose area keeps clicks on the window from reaching the screens beneath.

#include "folium/ui/fiscal/xml_viewer.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "folium/fiscal/display.hpp"
#include "folium/fiscal/fill.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"
#include "loom/ui/gui/window_layout.hpp"

namespace folium_ui::xml_viewer {

namespace {

using folium_fiscal::fill;
using namespace loom_ui::gui;

constexpr const char* kDash = "\xe2\x80\x94";
constexpr Color kErrorRed{220, 50, 50, 255};
// Headers deeper than this are not drawn: the tree is walked by recursion, and a hostile
// file may nest elements far deeper than anyone reads.
constexpr std::uint32_t kMaxTreeDepth = 256;

// Alpha is scaled along with the colour, so a factor of 0.2 turns an opaque accent into a faint
// tint with alpha 51. Adding 0.5 rounds to nearest, and the clamp comes before the cast because
// converting an out-of-range float to a byte is undefined.
Color scaled(Color c, float k) {
  auto ch = [k](std::uint8_t v) {
    return static_cast<std::uint8_t>(std::clamp(v * k + 0.5f, 0.0f, 255.0f));
  };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

// The frame's shared facts: tokens, the registry layer, the copy command.
struct Frame {
  // ctx and hooks are references, so a Frame must stay within the call that built it.
  Context& ctx;
  theme::Tokens tokens;
  Ui layer;
  const ViewerHooks& hooks;
};

Font* font(Context& ctx, const std::string& family, float size) {
  return theme::interface_fonts(ctx).font(theme::FontId{family, size});
}

// Text in a font and colour, one line.
void label(Context& ctx, std::string_view text, const std::string& family, float size,
           Color color) {
  FontScope face(font(ctx, family, size));
  ColourScope colour(WidgetColour::Text, color);
  text_line(text);
}

void small(Context& ctx, std::string_view text, Color color) {
  label(ctx, text, "proportional", 11, color);
}

// Records the last item laid out in the registry; true when it was clicked there or by
// the pointer.
bool record(Frame& f, Role role, std::string_view text, bool clicked, bool selected = false) {
  // This reads the rectangle of whatever was laid out last, so record must directly follow its
  // widget, with no spacer or label in between.
  const Rect item = last_item_rect();
  const std::string salt(text);
  loom_ui::gui::WidgetFlags flags;
  flags.selected = selected;
  // Clickable, so that scripts can press it; a pointer click reaches both the window's
  // widget and the registry in the same frame, and either one is the same press.
  const auto r = f.layer.interact(salt.c_str(), item, role, salt,
                                  loom_ui::gui::Sense{true, false, false}, flags);
  return clicked || r.clicked;
}

// One line of the summary, "caption: value", recorded as `name` with the value as shown,
// for scripts that read the invoice as the viewer writes it.
void summary_line(Frame& f, const std::string& name, std::string_view caption,
                  const std::string& value, bool wrapped) {
  const std::string text = folium_fiscal::fill("{}: {}", caption, value);
  if (wrapped)
    text_wrapped(text);
  else
    text_line(text);
  // The sense is all false: the entry can be read by name but takes no clicks.
  f.layer.interact(name.c_str(), last_item_rect(), Role::Label, name,
                   loom_ui::gui::Sense{false, false, false}, {}, value);
}

bool button(Frame& f, std::string_view text, Font* face = nullptr) {
  bool clicked = false;
  {
    // The face given here must also be given to button_size when the button's place is worked out
    // beforehand, or the reserved width won't fit the text.
    FontScope scope(face);
    clicked = push_button(std::string(text));
  }
  return record(f, Role::Button, text, clicked);
}

// The print-layout button: its label begins with a document emoji that the interface's
// faces lack, so the document is drawn as an icon before the rest of the text; the
// registry keeps the whole label.
constexpr float kEmojiIcon = 14;
constexpr float kEmojiGap = 5;

// Cuts up to and including the first space; a label without a space comes back whole.
std::string_view after_emoji(std::string_view label) {
  const auto space = label.find(' ');
  return space == std::string_view::npos ? label : label.substr(space + 1);
}

// Must add up the same pieces that print_button paints, since the toolbar uses it to place the
// button before drawing it. With text 80 by 16 and padding 4 by 3, the width is 80 + 14 + 5 + 8 =
// 107 and the height is 16 + 6 = 22; text lower than the icon would leave the icon's 14 to set the
// height.
Vec2 print_button_size(Font* face) {
  const std::string_view text = after_emoji(kPrintLayoutLabel);
  Vec2 t;
  {
    FontScope scope(face);
    t = measure_text(text);
  }
  const Vec2 pad = frame_padding();
  return {t.x + kEmojiIcon + kEmojiGap + 2 * pad.x, std::max(t.y, kEmojiIcon) + 2 * pad.y};
}

bool print_button(Frame& f, Font* face) {
  const Vec2 size = print_button_size(face);
  // The widget supplies only the clickable frame. Icon and caption are painted over it afterwards,
  // from its own rectangle, so neither is an item and record still sees the button as the last
  // one.
  const bool clicked = push_button("##print-layout", size);
  const Vec2 at{last_item_rect().x0, last_item_rect().y0};
  const Vec2 pad = frame_padding();
  // Icon and text are both centred on this line, which keeps them level although their heights
  // differ.
  const float cy = at.y + size.y / 2;
  icons::paint_in_window(
      f.ctx,
      Rect{at.x + pad.x, cy - kEmojiIcon / 2, at.x + pad.x + kEmojiIcon, cy + kEmojiIcon / 2},
      "file-text", kEmojiIcon, f.tokens.accent);
  const std::string text(after_emoji(kPrintLayoutLabel));
  {
    FontScope scope(face);
    const float text_h = measure_text(text).y;
    Painter::current_window().text({at.x + pad.x + kEmojiIcon + kEmojiGap, cy - text_h / 2},
                                   f.tokens.text, text);
  }
  return record(f, Role::Button, kPrintLayoutLabel, clicked);
}

// Lets the toolbar know a button's width before drawing it, as placing from the right edge
// requires.
Vec2 button_size(std::string_view text, Font* face = nullptr) {
  Vec2 t;
  {
    FontScope scope(face);
    t = measure_text(text);
  }
  const Vec2 pad = frame_padding();
  return {t.x + 2 * pad.x, t.y + 2 * pad.y};
}

// Expects an item already on the row. The line itself is only painted, so the spacer is what takes
// up room for it and gives the second same_line something to continue from.
void vertical_separator() {
  same_line();
  const Vec2 p = layout_cursor();
  const float h = text_line_height();
  separator_line(p, {p.x, p.y + h});
  spacer({1, h});
  same_line();
}

// A frame drawn behind its content: the content goes first into an upper channel, the
// fill and stroke into the lower one once its height is known.
class Card {
 public:
  // A width of 0 takes all the available room. The outer corner is noted before the cursor moves
  // in by the margin, and the group opens last so that it encloses only the content. Whatever is
  // laid out until the Card is destroyed belongs to it, so its scope in the calling code decides
  // what the frame surrounds.
  Card(const char* id, float width, Vec2 margin, float rounding, Color fill, Color stroke)
      : painter_(Painter::current_window()),
        margin_(margin),
        rounding_(rounding),
        fill_(fill),
        stroke_(stroke) {
    start_ = layout_cursor();
    width_ = width > 0 ? width : available_room().x;
    painter_.split_channels(2);
    painter_.set_channel(1);
    id_.emplace(id);
    set_layout_cursor({start_.x + margin_.x, start_.y + margin_.y});
    group_.emplace();
  }
  // The order matters. Closing the group first makes last_item_rect cover the whole content, which
  // gives the frame's bottom; the frame then goes into channel 0, beneath the content in channel
  // 1, before the channels are merged. Finally the cursor moves below the frame and an empty
  // spacer claims its full width for the surrounding layout.
  ~Card() {
    group_.reset();
    const float bottom = last_item_rect().y1 + margin_.y;
    painter_.set_channel(0);
    const Rect frame{start_.x, start_.y, start_.x + width_, bottom};
    Painter here = painter_.in_current_clip();
    here.rect_filled(frame, fill_, rounding_);
    here.rect_stroke(frame, stroke_, 1.0f, rounding_);
    painter_.merge_channels();
    id_.reset();
    set_layout_cursor({start_.x, bottom});
    spacer({width_, 0});
  }
  // A copy would run the destructor's merge and layout steps a second time.
  Card(const Card&) = delete;
  Card& operator=(const Card&) = delete;
  // The right edge of the content.
  float inner_right() const { return start_.x + width_ - margin_.x; }
  // A card 300 wide with margins of 14 leaves 272 for content.
  float inner_width() const { return width_ - 2 * margin_.x; }

 private:
  Painter painter_;
  std::optional<IdScope> id_;
  std::optional<GroupScope> group_;
  Vec2 start_;
  float width_ = 0;
  Vec2 margin_;
  float rounding_;
  Color fill_, stroke_;
};

// Card can be neither copied nor moved; returning it works because the temporary is constructed
// directly in the caller's variable. Keep the return a plain constructor expression.
Card card(Frame& f, const char* id, float width = 0) {
  return Card(id, width, {14, 14}, 10, f.tokens.surface, f.tokens.border);
}

// Keeps a caption from standing with nothing after it when the field is empty.
std::string or_dash(const std::string& value) { return value.empty() ? kDash : value; }

// Amounts as a Brazilian reader writes them: "R$ 114,00".
std::string money(const std::string& value) {
  return fill("R$ {}", folium_fiscal::display::decimal_comma(value));
}

// Row 1 and row 2 of the toolbar; sets the action of its buttons.
void toolbar(Frame& f, XmlViewerState& state, std::uint8_t& action) {
  Context& ctx = f.ctx;
  // The bar closes when the function returns, so the tabs lie inside the same frame, and the early
  // return for empty content still draws it.
  Card bar("toolbar", 0, {16, 10}, 0, f.tokens.surface, f.tokens.border);
  // The first row's pieces differ in height, so they are placed from this fixed top with small
  // offsets of their own, not from wherever the previous item left the cursor.
  const float row_y = layout_cursor().y;
  const float row_h = 24;
  const Vec2 icon_at = layout_cursor();
  icons::paint_in_window(ctx, Rect{icon_at.x, icon_at.y + 1, icon_at.x + 22, icon_at.y + 23},
                         "code-xml", 22, f.tokens.accent);
  spacer({22, row_h});
  same_line();
  set_layout_cursor({layout_cursor().x, row_y + 3});
  label(ctx, "Visualizador de XML", "semibold", 16, f.tokens.text);
  if (!state.file_name.empty()) {
    vertical_separator();
    set_layout_cursor({layout_cursor().x, row_y + 4});
    label(ctx, state.file_name, "medium", 14, f.tokens.text);
    if (state.is_fiscal) {
      same_line();
      const Vec2 at{layout_cursor().x, row_y + 3};
      Vec2 t;
      {
        // The badge is painted before its text, so the text is measured first, in the same face
        // and size that small() uses.
        FontScope scope(font(ctx, "proportional", 11));
        t = measure_text(kBadge);
      }
      // The 16 and 4 are twice the 8 and 2 by which the text is moved in below; change them
      // together. Text 60 by 12 gives a badge of 76 by 16.
      const Vec2 end{at.x + t.x + 16, at.y + t.y + 4};
      const Rect badge{at.x, at.y, end.x, end.y};
      Painter painter = Painter::current_window();
      painter.rect_filled(badge, scaled(f.tokens.accent, 0.2f), 6);
      painter.rect_stroke(badge, f.tokens.accent, 1.0f, 6);
      set_layout_cursor({at.x + 8, at.y + 2});
      small(ctx, kBadge, f.tokens.accent_text);
      f.layer.interact("badge", badge, Role::Label, std::string(kBadge),
                       loom_ui::gui::Sense{false, false, false});
    }
  }
  // The buttons from the right edge leftwards.
  Font* strong = font(ctx, "semibold", 13);
  const float spacing = item_spacing().x;
  // x is the left edge of the button being placed and moves left by one gap plus the next button's
  // width. With a right edge of 1000, a gap of 8 and widths of 120, 160 and 100, the buttons start
  // at 880, 712 and 604.
  float x = bar.inner_right() - button_size(kOpenAnotherLabel).x;
  set_layout_cursor({x, row_y});
  if (button(f, kOpenAnotherLabel)) action = kOpenAnother;
  // Printing and copying need a loaded document; opening another is offered regardless.
  if (!state.content.empty()) {
    x -= spacing + print_button_size(strong).x;
    set_layout_cursor({x, row_y});
    if (print_button(f, strong)) action = kShowPrintLayout;
    x -= spacing + button_size(kCopyContentLabel).x;
    set_layout_cursor({x, row_y});
    // button() must come first in the condition: it draws the button as well as reporting the
    // click, so testing the hook first would hide the button whenever no hook is set.
    if (button(f, kCopyContentLabel) && f.hooks.copy_text) f.hooks.copy_text(state.content);
  }
  // Right edge less inner width is the content's left edge. The buttons left the cursor elsewhere,
  // so it is put back there, below the row, before the tabs.
  set_layout_cursor({bar.inner_right() - bar.inner_width(), row_y + row_h});
  spacer({0, 0});
  if (state.content.empty()) return;
  spacer({0, 8});
  // A click changes state.view at once, and the toolbar runs before the view is chosen, so the new
  // view appears in the same frame. The tab's own highlight was drawn from the old value and
  // follows in the next.
  auto tab = [&](std::string_view text, std::uint32_t value) {
    const std::string s(text);
    const Vec2 size = measure_text(s);
    const bool clicked = selectable(s, state.view == value, size);
    if (record(f, Role::Tab, text, clicked, state.view == value)) state.view = value;
  };
  bool first = true;
  // Which tab comes first depends on is_fiscal, so the gap is put before every tab but the first
  // one drawn, not tied to a particular tab.
  auto next = [&] {
    if (!first) same_line(0, 16);
    first = false;
  };
  if (state.is_fiscal) {
    next();
    tab(kSummaryTab, folium_fiscal::xml_viewer::kSummaryView);
  }
  next();
  tab(kTreeTab, folium_fiscal::xml_viewer::kTreeView);
  next();
  tab(kCodeTab, folium_fiscal::xml_viewer::kCodeView);
}

// Returns true when its button is pressed; show_xml_viewer turns that into the same action as the
// toolbar's open button.
bool empty_state(Frame& f) {
  Context& ctx = f.ctx;
  const float width = available_room().x;
  const float left = layout_cursor().x;
  // Moves only sideways and keeps the current height: in a width of 800, an item 64 wide starts
  // 368 from the left.
  auto centred = [&](float w) { set_layout_cursor({left + (width - w) / 2, layout_cursor().y}); };
  spacer({0, 80});
  centred(64);
  const Vec2 at = layout_cursor();
  icons::paint_in_window(ctx, Rect{at.x, at.y, at.x + 64, at.y + 64}, "code-xml", 64,
                         f.tokens.text_muted);
  spacer({64, 64});
  spacer({0, 16});
  const std::string title = "Nenhum arquivo XML carregado";
  const std::string hint = "Arraste e solte um arquivo XML aqui ou clique no botão abaixo.";
  {
    // Measured in the face the label below will use; another face or size would put the title off
    // centre.
    FontScope scope(font(ctx, "semibold", 20));
    centred(measure_text(title).x);
  }
  label(ctx, title, "semibold", 20, f.tokens.text);
  {
    FontScope scope(font(ctx, "proportional", 13));
    centred(measure_text(hint).x);
  }
  label(ctx, hint, "proportional", 13, f.tokens.text_muted);
  spacer({0, 20});
  // The primary pill: accent fill, accent-contrast text, fully rounded.
  bool clicked = false;
  {
    FontScope face(font(ctx, "medium", 13));
    StyleScope padding(StyleValue::FramePadding, Vec2{18, 8});
    StyleScope rounding(StyleValue::FrameRounding, 16.0f);
    ColourScope fill(WidgetColour::Button, f.tokens.accent);
    ColourScope hovered(WidgetColour::ButtonHovered, scaled(f.tokens.accent, 0.9f));
    ColourScope active(WidgetColour::ButtonActive, scaled(f.tokens.accent, 0.8f));
    ColourScope text(WidgetColour::Text, Color{255, 255, 255, 255});
    const std::string open(kOpenFileLabel);
    // The 36 is the horizontal frame padding of 18 on both sides, so the whole pill is centred and
    // not just its text.
    centred(measure_text(open).x + 36);
    clicked = push_button(open);
  }
  return record(f, Role::Button, kOpenFileLabel, clicked);
}

// Each block closes its cards at its brace, so a card's frame is finished and the cursor stands
// below it before the next block starts.
void summary(Frame& f, const NfeData& d) {
  Context& ctx = f.ctx;
  // The 12 is the vertical gap between cards; the tighter spacings set inside some cards replace
  // it only there.
  StyleScope rows(StyleValue::ItemSpacing, Vec2{item_spacing().x, 12});
  {
    Card header = card(f, "header");
    // Declared after the card, so it ends before the card's destructor runs and the closing spacer
    // is laid out with the outer spacing again.
    StyleScope tight(StyleValue::ItemSpacing, Vec2{8, 4});
    align_text_to_frame();
    label(ctx, "CHAVE DE ACESSO:", "semibold", 12, f.tokens.text_muted);
    same_line();
    label(ctx, d.access_key, "semibold", 14, f.tokens.accent_text);
    same_line();
    if (button(f, kCopyKeyLabel) && f.hooks.copy_text) f.hooks.copy_text(d.access_key);
    spacer({0, 6});
    text_line(fill("Número: {}", or_dash(d.number)));
    vertical_separator();
    text_line(fill("Série: {}", or_dash(d.series)));
    vertical_separator();
    summary_line(f, "Emissão", "Emissão", or_dash(folium_fiscal::display::date_time_text(d.issue_date)),
                 false);
    vertical_separator();
    text_line(fill("Operação: {}", or_dash(d.operation_nature)));
  }
  {
    const float spacing = item_spacing().x;
    // Two equal columns with one gap between: room for 1000 and a gap of 8 give 496 each.
    const float column = (available_room().x - spacing) / 2;
    const Vec2 top = layout_cursor();
    auto party = [&](const char* id, const char* title, const std::string& name,
                     const std::string* trade, const std::string& tax,
                     const std::string& registration, const std::string& address,
                     const std::string& city, const std::string& state) {
      Card c = card(f, id, column);
      StyleScope tight(StyleValue::ItemSpacing, Vec2{8, 3});
      label(ctx, title, "semibold", 13, f.tokens.accent_text);
      spacer({0, 1});
      label(ctx, name, "semibold", 14, f.tokens.text);
      // The recipient is passed without a trade name, hence the null check before the empty one.
      if (trade != nullptr && !trade->empty())
        label(ctx, *trade, "proportional", 13, f.tokens.text_muted);
      // The card doesn't wrap its content, so the wrap position is set at its inner right edge;
      // long addresses would otherwise run into the neighbouring column.
      TextWrapScope wrap(layout_cursor().x + c.inner_width());
      // The title goes into the recorded name because both parties have this line, and a script
      // must be able to tell the issuer's from the recipient's.
      summary_line(f, std::string(title) + " CNPJ/CPF", "CNPJ/CPF", or_dash(folium_fiscal::display::tax_id_text(tax)), true);
      text_wrapped(fill("Inscrição Estadual: {}", or_dash(registration)));
      text_wrapped(fill("Endereço: {}", or_dash(address)));
      text_wrapped(fill("Município: {} - {}", city, state));
    };
    float bottom = top.y;
    party("issuer", "EMITENTE", d.issuer_name, &d.issuer_trade_name, d.issuer_tax_id,
          d.issuer_state_registration, d.issuer_address, d.issuer_city, d.issuer_state);
    // After a party the cursor stands below its card. The two cards can differ in height, so the
    // lower bottom is kept and the totals start beneath it.
    bottom = std::max(bottom, layout_cursor().y);
    set_layout_cursor({top.x + column + spacing, top.y});
    party("recipient", "DESTINATÁRIO", d.recipient_name, nullptr, d.recipient_tax_id,
          d.recipient_state_registration, d.recipient_address, d.recipient_city, d.recipient_state);
    bottom = std::max(bottom, layout_cursor().y);
    set_layout_cursor({top.x, bottom});
    spacer({0, 0});
  }
  {
    Card totals = card(f, "totals");
    label(ctx, "TOTAIS E TRIBUTOS", "semibold", 13, f.tokens.accent_text);
    spacer({0, 2});
    // The values are references into d, which outlives this array, so no amount is copied.
    const struct {
      const char* label;
      const std::string& value;
      bool emphasized;
    } metrics[] = {{"Valor Total da Nota", d.invoice_total, true},
                   {"Valor dos Produtos", d.products_total, false},
                   {"Base de Cálculo ICMS", d.icms_base, false},
                   {"Valor do ICMS", d.icms_value, false},
                   {"Frete", d.freight_value, false},
                   {"Desconto", d.discount_value, false},
                   {"IPI", d.ipi_value, false}};
    // A row that wraps when narrow: 20 across, 8 down.
    const float left = layout_cursor().x;
    const float right = totals.inner_right();
    float x = left;
    float y = layout_cursor().y;
    float line_h = 0;
    for (const auto& m : metrics) {
      const std::string value = money(m.value);
      float w = 0;
      {
        // These faces and sizes repeat the ones in render_metric. Change both together, or the
        // wrapping below will work from wrong widths.
        FontScope scope(font(ctx, "proportional", 11));
        w = measure_text(m.label).x;
      }
      {
        FontScope scope(m.emphasized ? font(ctx, "semibold", 16) : font(ctx, "medium", 14));
        w = std::max(w, measure_text(value).x);
      }
      // With a right edge of 500, a metric 90 wide at x 430 would end at 520 and so moves to the
      // next row. The test against left keeps a metric wider than the whole row from leaving an
      // empty row above it.
      if (x > left && x + w > right) {
        x = left;
        y += line_h + 8;
        line_h = 0;
      }
      set_layout_cursor({x, y});
      {
        // Grouping makes the caption and amount one item, so last_item_rect below covers both.
        GroupScope group;
        render_metric(ctx, m.label, value, m.emphasized);
      }
      // Recorded with the amount as shown, for scripts that read the totals.
      f.layer.interact(m.label, last_item_rect(), Role::Label, m.label,
                       loom_ui::gui::Sense{false, false, false}, {}, value);
      line_h = std::max(line_h, last_item_rect().height());
      x += w + 20;
    }
    // The metrics were placed by hand, so the cursor is set below the tallest of the last row for
    // the card to end there.
    set_layout_cursor({left, y + line_h});
    spacer({0, 0});
  }
  {
    Card items = card(f, "items");
    label(ctx, fill("ITENS / PRODUTOS ({})", d.items.size()), "semibold", 13, f.tokens.accent_text);
    spacer({0, 2});
    StyleScope cells(StyleValue::CellPadding, Vec2{6, 3});
    static constexpr const char* kHeads[] = {"#",    "Código",        "Descrição do Produto",
                                             "NCM",  "CFOP",          "Un.",
                                             "Qtd.", "Vlr. Unitário", "Vlr. Total"};
    // The 9 must equal the number of headings and the cells filled per item, which are seven plain
    // texts followed by two amounts.
    if (TableScope table("items", 9, TableLook{.row_background = true, .fit_columns = true},
                         {items.inner_width(), 0});
        table) {
      // Columns are declared before the first row; the loop runs over the headings only for their
      // count.
      for (const char* h : kHeads) {
        (void)h;
        table.fixed_column();
      }
      table.next_row();
      for (const char* h : kHeads) {
        table.next_column();
        label(ctx, h, "semibold", 12, f.tokens.text);
        // No column narrower than 50.
        spacer({50, 0});
      }
      for (const NfeItem& item : d.items) {
        table.next_row();
        // The order must follow kHeads, as nothing but position ties a value to its heading.
        for (const std::string* s : {&item.item_number, &item.code, &item.description, &item.ncm,
                                     &item.cfop, &item.unit, &item.quantity}) {
          table.next_column();
          text_line(*s);
        }
        table.next_column();
        text_line(money(item.unit_value));
        table.next_column();
        label(ctx, money(item.total_value), "semibold", 12, f.tokens.text);
      }
    }
  }
}

// Points to the Frame of the show_xml_viewer call in progress and is null otherwise. It lets
// render_xml_node, whose parameters have no Frame, use the running one. The pointer is returned by
// reference so that it can be set and cleared.
Frame*& current_frame() {
  static Frame* frame = nullptr;
  return frame;
}

// Draws one element and recurses into its child elements. An element with child elements becomes a
// collapsible header; one without is written on a single line.
void render_node(Frame& f, const pugi::xml_node& element, std::uint32_t depth) {
  // The root has depth 0, so depth 256 is still drawn and anything below it is left out without a
  // message.
  if (depth > kMaxTreeDepth) return;
  Context& ctx = f.ctx;
  const std::string name(folium_fiscal::local_name(element.name()));
  const float indent = 16.0f * static_cast<float>(depth);
  bool has_children = false;
  // Only child elements count: text or a comment inside an element doesn't make it a header.
  for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) {
      has_children = true;
      break;
    }
  // Repeated siblings share a name, so the element's offset in the source tells their widgets
  // apart; otherwise their open states could be confused.
  IdScope at_offset(static_cast<int>(element.offset_debug()));
  IdScope at_depth(static_cast<int>(depth));
  if (has_children) {
    spacer({indent, 0});
    same_line(0, 0);
    bool open = false;
    {
      FontScope face(font(ctx, "semibold", 13));
      ColourScope colour(WidgetColour::Text, f.tokens.accent_text);
      const std::string title = fill("<{}>", name) + "###" + name;
      // The root and its direct children start open, deeper levels closed.
      open = collapsing_header(title, depth <= 1);
    }
    // A closed header skips its attributes and its whole subtree, so the work per frame follows
    // what the reader has opened.
    if (open) {
      for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        // Attributes stand 12 further in than their header: at depth 2 that is 32 + 12 = 44.
        spacer({indent + 12, 0});
        same_line(0, 0);
        small(
            ctx,
            fill("@{} = \"{}\"", folium_fiscal::local_name(a.name()), std::string_view(a.value())),
            f.tokens.text_muted);
      }
      for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) render_node(f, c, depth + 1);
    }
  } else {
    spacer({indent, 0});
    same_line(0, 0);
    label(ctx, fill("<{}>", name), "medium", 13, f.tokens.text);
    // An element without text yields an empty string, and its two tags then stand side by side.
    const std::string text = folium_fiscal::first_text(element).value_or(std::string{});
    if (!text.empty()) {
      same_line();
      label(ctx, text, "monospace", 12, f.tokens.text_faint);
    }
    same_line();
    label(ctx, fill("</{}>", name), "medium", 13, f.tokens.text);
  }
}

}  // namespace

// Fetches the tokens itself because it is callable without a Frame. The summary's totals measure
// with these same faces before calling it.
void render_metric(Context& ctx, std::string_view text, std::string_view value, bool emphasized) {
  const auto tokens = theme::Tokens::get(ctx);
  small(ctx, text, tokens.text_muted);
  if (emphasized)
    label(ctx, value, "semibold", 16, tokens.accent_text);
  else
    label(ctx, value, "medium", 14, tokens.text);
}

// Called while the viewer is being drawn, it joins that frame; called on its own, it builds a
// temporary one over the content area.
void render_xml_node(const pugi::xml_node& element, Context& ctx, std::uint32_t depth) {
  if (Frame* f = current_frame()) {
    render_node(*f, element, depth);
    return;
  }
  // The temporary ViewerHooks lives as long as f because a reference member set in braces extends
  // it; with parentheses the reference would dangle.
  Frame f{ctx, theme::Tokens::get(ctx), ctx.layer_ui("xml-viewer", ctx.content_rect()),
          ViewerHooks{}};
  render_node(f, element, depth);
}

// Draws one frame of the viewer and returns the action for the caller to carry out, or kNoAction.
// Choosing a tab is no action: it is written straight into state.view.
std::uint8_t show_xml_viewer(XmlViewerState& state, Context& ctx, const ViewerHooks& hooks) {
  const Rect window = current_window_rect();
  Frame f{ctx, theme::Tokens::get(ctx), ctx.layer_ui("xml-viewer", window), hooks};
  // The window's whole area belongs to this layer, so the screens beneath take no click.
  f.layer.interact("window", window, Role::Window, std::string(kWindowTitle),
                   loom_ui::gui::Sense{false, false, false});
  current_frame() = &f;
  // Clears the pointer on every way out, including the early return below. It is declared after f
  // and so destroyed before it, and the pointer never refers to a dead Frame.
  struct Reset {
    ~Reset() { current_frame() = nullptr; }
  } reset;

  std::uint8_t action = kNoAction;
  toolbar(f, state, action);
  spacer({0, 8});
  if (state.content.empty()) {
    if (empty_state(f)) action = kOpenAnother;
    return action;
  }
  // An error doesn't end the drawing: the chosen view still follows beneath the message.
  if (state.error) {
    ColourScope colour(WidgetColour::Text, kErrorRed);
    text_wrapped(*state.error);
  }
  switch (state.view) {
    case folium_fiscal::xml_viewer::kCodeView:
      if (ChildScope code("code", true); code) {
        FontScope face(font(ctx, "monospace", 12));
        // Without a cache from the caller, one is made for this frame alone and its work is
        // repeated in the next. It is declared out here because the text below is a reference that
        // must not outlive the cache.
        std::optional<TreeCache> local;
        TreeCache& cache = hooks.tree != nullptr ? *hooks.tree : local.emplace();
        const std::string& code_text = cache.code(state);
        text_line(code_text);
        f.layer.interact("code-text", last_item_rect(), Role::Group, std::string(kCodeText),
                         loom_ui::gui::Sense{false, false, false}, {}, code_text);
      }
      break;
    case folium_fiscal::xml_viewer::kTreeView:
      if (ChildScope tree_view("tree", true); tree_view) {
        std::optional<TreeCache> local;
        TreeCache& cache = hooks.tree != nullptr ? *hooks.tree : local.emplace();
        // This may hold an error instead of a tree, which is shown as text. A document without a
        // root element draws nothing.
        const auto& tree = cache.get(state);
        if (!tree) {
          text_line(fill("Erro ao navegar na estrutura: {}", tree.error().message()));
        } else if (const pugi::xml_node root = (*tree)->document_element()) {
          render_node(f, root, 0);
        }
      }
      break;
    case folium_fiscal::xml_viewer::kSummaryView:
      // The summary tab is offered by is_fiscal, but the cards need the parsed invoice, so its
      // presence is checked separately.
      if (!state.nfe) {
        text_line("Documento não identificado como NF-e/CT-e.");
      } else {
        if (ChildScope child("summary", false); child) summary(f, *state.nfe);
      }
      break;
    // An unknown view number leaves the area under the toolbar blank.
    default:
      break;
  }
  return action;
}

}  // namespace folium_ui::xml_viewer
