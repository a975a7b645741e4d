// The fiscal XML viewer screen, drawn with Dear ImGui inside the viewer window: toolbar,
// tabs, the fiscal summary cards, the element tree, the raw code and the empty state.
// Every button and tab is also recorded in the widget registry under its text, on a layer
// of its own whose area keeps clicks on the window from reaching the screens beneath.

#include "folium/ui/fiscal/xml_viewer.hpp"

#include <imgui.h>

#include <algorithm>
#include <optional>
#include <string>

#include "folium/fiscal/fill.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::xml_viewer {

namespace {

using folium_fiscal::fill;
using namespace loom_ui::gui;

constexpr const char* kDash = "\xe2\x80\x94";
constexpr Color kErrorRed{220, 50, 50, 255};
// Headers deeper than this are not drawn: the tree is walked by recursion, and a hostile
// file may nest elements far deeper than anyone reads.
constexpr std::uint32_t kMaxTreeDepth = 256;

ImU32 u32(Color c) { return loom_ui::gui::to_straight(c); }
ImVec4 v4(Color c) { return ImGui::ColorConvertU32ToFloat4(u32(c)); }
Color scaled(Color c, float k) {
  auto ch = [k](std::uint8_t v) {
    return static_cast<std::uint8_t>(std::clamp(v * k + 0.5f, 0.0f, 255.0f));
  };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

// The frame's shared facts: tokens, the registry layer, the copy command.
struct Frame {
  Context& ctx;
  theme::Tokens tokens;
  Ui layer;
  const ViewerHooks& hooks;
};

ImFont* font(Context& ctx, const std::string& family, float size) {
  return theme::interface_fonts(ctx).font(theme::FontId{family, size});
}

// Text in a font and colour, one line.
void label(Context& ctx, std::string_view text, const std::string& family, float size,
           Color color) {
  ImGui::PushFont(font(ctx, family, size));
  ImGui::PushStyleColor(ImGuiCol_Text, v4(color));
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

void small(Context& ctx, std::string_view text, Color color) {
  label(ctx, text, "proportional", 11, color);
}

// Records the last Dear ImGui item in the registry; true when it was clicked there or
// by the pointer.
bool record(Frame& f, Role role, std::string_view text, bool clicked, bool selected = false) {
  const ImVec2 a = ImGui::GetItemRectMin();
  const ImVec2 b = ImGui::GetItemRectMax();
  const std::string salt(text);
  loom_ui::gui::WidgetFlags flags;
  flags.selected = selected;
  // Clickable, so that scripts can press it; a pointer click reaches both Dear ImGui and
  // the registry in the same frame, and either one is the same press.
  const auto r = f.layer.interact(salt.c_str(), Rect{a.x, a.y, b.x, b.y}, role, salt,
                                  loom_ui::gui::Sense{true, false, false}, flags);
  return clicked || r.clicked;
}

bool button(Frame& f, std::string_view text, ImFont* face = nullptr) {
  if (face != nullptr) ImGui::PushFont(face);
  const std::string s(text);
  const bool clicked = ImGui::Button(s.c_str());
  if (face != nullptr) ImGui::PopFont();
  return record(f, Role::Button, text, clicked);
}

// The print-layout button: its label begins with a document emoji that the interface's
// faces lack, so the document is drawn as an icon before the rest of the text; the
// registry keeps the whole label.
constexpr float kEmojiIcon = 14;
constexpr float kEmojiGap = 5;

std::string_view after_emoji(std::string_view label) {
  const auto space = label.find(' ');
  return space == std::string_view::npos ? label : label.substr(space + 1);
}

ImVec2 print_button_size(ImFont* face) {
  const std::string_view text = after_emoji(kPrintLayoutLabel);
  ImGui::PushFont(face);
  const ImVec2 t = ImGui::CalcTextSize(text.data(), text.data() + text.size());
  ImGui::PopFont();
  const ImVec2 pad = ImGui::GetStyle().FramePadding;
  return {t.x + kEmojiIcon + kEmojiGap + 2 * pad.x, std::max(t.y, kEmojiIcon) + 2 * pad.y};
}

bool print_button(Frame& f, ImFont* face) {
  const ImVec2 size = print_button_size(face);
  const bool clicked = ImGui::Button("##print-layout", size);
  const ImVec2 at = ImGui::GetItemRectMin();
  const ImVec2 pad = ImGui::GetStyle().FramePadding;
  const float cy = at.y + size.y / 2;
  icons::paint_in_window(
      f.ctx,
      Rect{at.x + pad.x, cy - kEmojiIcon / 2, at.x + pad.x + kEmojiIcon, cy + kEmojiIcon / 2},
      "file-text", kEmojiIcon, f.tokens.accent);
  const std::string text(after_emoji(kPrintLayoutLabel));
  ImGui::PushFont(face);
  const float text_h = ImGui::CalcTextSize(text.c_str()).y;
  ImGui::GetWindowDrawList()->AddText({at.x + pad.x + kEmojiIcon + kEmojiGap, cy - text_h / 2},
                                      u32(f.tokens.text), text.c_str());
  ImGui::PopFont();
  return record(f, Role::Button, kPrintLayoutLabel, clicked);
}

ImVec2 button_size(std::string_view text, ImFont* face = nullptr) {
  if (face != nullptr) ImGui::PushFont(face);
  const ImVec2 t = ImGui::CalcTextSize(text.data(), text.data() + text.size());
  if (face != nullptr) ImGui::PopFont();
  const ImVec2 pad = ImGui::GetStyle().FramePadding;
  return {t.x + 2 * pad.x, t.y + 2 * pad.y};
}

void vertical_separator() {
  ImGui::SameLine();
  const ImVec2 p = ImGui::GetCursorScreenPos();
  const float h = ImGui::GetTextLineHeight();
  ImGui::GetWindowDrawList()->AddLine({p.x, p.y}, {p.x, p.y + h},
                                      ImGui::GetColorU32(ImGuiCol_Separator));
  ImGui::Dummy({1, h});
  ImGui::SameLine();
}

// A frame drawn behind its content: the content goes first into an upper channel, the
// fill and stroke into the lower one once its height is known.
class Card {
 public:
  Card(const char* id, float width, ImVec2 margin, float rounding, Color fill, Color stroke)
      : list_(ImGui::GetWindowDrawList()),
        margin_(margin),
        rounding_(rounding),
        fill_(fill),
        stroke_(stroke) {
    start_ = ImGui::GetCursorScreenPos();
    width_ = width > 0 ? width : ImGui::GetContentRegionAvail().x;
    splitter_.Split(list_, 2);
    splitter_.SetCurrentChannel(list_, 1);
    ImGui::PushID(id);
    ImGui::SetCursorScreenPos({start_.x + margin_.x, start_.y + margin_.y});
    ImGui::BeginGroup();
  }
  ~Card() {
    ImGui::EndGroup();
    const float bottom = ImGui::GetItemRectMax().y + margin_.y;
    splitter_.SetCurrentChannel(list_, 0);
    const ImVec2 a = start_;
    const ImVec2 b{start_.x + width_, bottom};
    list_->AddRectFilled(a, b, u32(fill_), rounding_);
    list_->AddRect(a, b, u32(stroke_), rounding_, 0, 1.0f);
    splitter_.Merge(list_);
    ImGui::PopID();
    ImGui::SetCursorScreenPos({start_.x, bottom});
    ImGui::Dummy({width_, 0});
  }
  Card(const Card&) = delete;
  Card& operator=(const Card&) = delete;
  // The right edge of the content.
  float inner_right() const { return start_.x + width_ - margin_.x; }
  float inner_width() const { return width_ - 2 * margin_.x; }

 private:
  ImDrawList* list_;
  ImDrawListSplitter splitter_;
  ImVec2 start_;
  float width_ = 0;
  ImVec2 margin_;
  float rounding_;
  Color fill_, stroke_;
};

Card card(Frame& f, const char* id, float width = 0) {
  return Card(id, width, {14, 14}, 10, f.tokens.surface, f.tokens.border);
}

std::string or_dash(const std::string& value) { return value.empty() ? kDash : value; }

// Row 1 and row 2 of the toolbar; sets the action of its buttons.
void toolbar(Frame& f, XmlViewerState& state, std::uint8_t& action) {
  Context& ctx = f.ctx;
  Card bar("toolbar", 0, {16, 10}, 0, f.tokens.surface, f.tokens.border);
  const float row_y = ImGui::GetCursorScreenPos().y;
  const float row_h = 24;
  const ImVec2 icon_at = ImGui::GetCursorScreenPos();
  icons::paint_in_window(ctx, Rect{icon_at.x, icon_at.y + 1, icon_at.x + 22, icon_at.y + 23},
                         "code-xml", 22, f.tokens.accent);
  ImGui::Dummy({22, row_h});
  ImGui::SameLine();
  ImGui::SetCursorScreenPos({ImGui::GetCursorScreenPos().x, row_y + 3});
  label(ctx, "Visualizador de XML", "semibold", 16, f.tokens.text);
  if (!state.file_name.empty()) {
    vertical_separator();
    ImGui::SetCursorScreenPos({ImGui::GetCursorScreenPos().x, row_y + 4});
    label(ctx, state.file_name, "medium", 14, f.tokens.text);
    if (state.is_fiscal) {
      ImGui::SameLine();
      const ImVec2 at{ImGui::GetCursorScreenPos().x, row_y + 3};
      ImGui::PushFont(font(ctx, "proportional", 11));
      const ImVec2 t = ImGui::CalcTextSize(kBadge.data(), kBadge.data() + kBadge.size());
      ImGui::PopFont();
      const ImVec2 end{at.x + t.x + 16, at.y + t.y + 4};
      auto* list = ImGui::GetWindowDrawList();
      list->AddRectFilled(at, end, u32(scaled(f.tokens.accent, 0.2f)), 6);
      list->AddRect(at, end, u32(f.tokens.accent), 6, 0, 1.0f);
      ImGui::SetCursorScreenPos({at.x + 8, at.y + 2});
      small(ctx, kBadge, f.tokens.accent_text);
      const ImVec2 a{at.x, at.y}, b = end;
      f.layer.interact("badge", Rect{a.x, a.y, b.x, b.y}, Role::Label, std::string(kBadge),
                       loom_ui::gui::Sense{false, false, false});
    }
  }
  // The buttons from the right edge leftwards.
  ImFont* strong = font(ctx, "semibold", 13);
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  float x = bar.inner_right() - button_size(kOpenAnotherLabel).x;
  ImGui::SetCursorScreenPos({x, row_y});
  if (button(f, kOpenAnotherLabel)) action = kOpenAnother;
  if (!state.content.empty()) {
    x -= spacing + print_button_size(strong).x;
    ImGui::SetCursorScreenPos({x, row_y});
    if (print_button(f, strong)) action = kShowPrintLayout;
    x -= spacing + button_size(kCopyContentLabel).x;
    ImGui::SetCursorScreenPos({x, row_y});
    if (button(f, kCopyContentLabel) && f.hooks.copy_text) f.hooks.copy_text(state.content);
  }
  ImGui::SetCursorScreenPos({bar.inner_right() - bar.inner_width(), row_y + row_h});
  ImGui::Dummy({0, 0});
  if (state.content.empty()) return;
  ImGui::Dummy({0, 8});
  auto tab = [&](std::string_view text, std::uint32_t value) {
    const std::string s(text);
    const ImVec2 size = ImGui::CalcTextSize(s.c_str());
    const bool clicked = ImGui::Selectable(s.c_str(), state.view == value, 0, size);
    if (record(f, Role::Tab, text, clicked, state.view == value)) state.view = value;
  };
  bool first = true;
  auto next = [&] {
    if (!first) ImGui::SameLine(0, 16);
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

bool empty_state(Frame& f) {
  Context& ctx = f.ctx;
  const float width = ImGui::GetContentRegionAvail().x;
  const float left = ImGui::GetCursorScreenPos().x;
  auto centred = [&](float w) {
    ImGui::SetCursorScreenPos({left + (width - w) / 2, ImGui::GetCursorScreenPos().y});
  };
  ImGui::Dummy({0, 80});
  centred(64);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  icons::paint_in_window(ctx, Rect{at.x, at.y, at.x + 64, at.y + 64}, "code-xml", 64,
                         f.tokens.text_muted);
  ImGui::Dummy({64, 64});
  ImGui::Dummy({0, 16});
  const std::string title = "Nenhum arquivo XML carregado";
  const std::string hint = "Arraste e solte um arquivo XML aqui ou clique no botão abaixo.";
  ImGui::PushFont(font(ctx, "semibold", 20));
  centred(ImGui::CalcTextSize(title.c_str()).x);
  ImGui::PopFont();
  label(ctx, title, "semibold", 20, f.tokens.text);
  ImGui::PushFont(font(ctx, "proportional", 13));
  centred(ImGui::CalcTextSize(hint.c_str()).x);
  ImGui::PopFont();
  label(ctx, hint, "proportional", 13, f.tokens.text_muted);
  ImGui::Dummy({0, 20});
  // The primary pill: accent fill, accent-contrast text, fully rounded.
  ImFont* face = font(ctx, "medium", 13);
  ImGui::PushFont(face);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {18, 8});
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 16);
  ImGui::PushStyleColor(ImGuiCol_Button, v4(f.tokens.accent));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, v4(scaled(f.tokens.accent, 0.9f)));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, v4(scaled(f.tokens.accent, 0.8f)));
  ImGui::PushStyleColor(ImGuiCol_Text, v4(Color{255, 255, 255, 255}));
  const std::string open(kOpenFileLabel);
  centred(ImGui::CalcTextSize(open.c_str()).x + 36);
  const bool clicked = ImGui::Button(open.c_str());
  ImGui::PopStyleColor(4);
  ImGui::PopStyleVar(2);
  ImGui::PopFont();
  return record(f, Role::Button, kOpenFileLabel, clicked);
}

void summary(Frame& f, const NfeData& d) {
  Context& ctx = f.ctx;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 12});
  {
    Card header = card(f, "header");
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {8, 4});
    ImGui::AlignTextToFramePadding();
    label(ctx, "CHAVE DE ACESSO:", "semibold", 12, f.tokens.text_muted);
    ImGui::SameLine();
    label(ctx, d.access_key, "semibold", 14, f.tokens.accent_text);
    ImGui::SameLine();
    if (button(f, kCopyKeyLabel) && f.hooks.copy_text) f.hooks.copy_text(d.access_key);
    ImGui::Dummy({0, 6});
    ImGui::TextUnformatted(fill("Número: {}", or_dash(d.number)).c_str());
    vertical_separator();
    ImGui::TextUnformatted(fill("Série: {}", or_dash(d.series)).c_str());
    vertical_separator();
    ImGui::TextUnformatted(fill("Emissão: {}", or_dash(d.issue_date)).c_str());
    vertical_separator();
    ImGui::TextUnformatted(fill("Operação: {}", or_dash(d.operation_nature)).c_str());
    ImGui::PopStyleVar();
  }
  {
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float column = (ImGui::GetContentRegionAvail().x - spacing) / 2;
    const ImVec2 top = ImGui::GetCursorScreenPos();
    auto party = [&](const char* id, const char* title, const std::string& name,
                     const std::string* trade, const std::string& tax,
                     const std::string& registration, const std::string& address,
                     const std::string& city, const std::string& state) {
      Card c = card(f, id, column);
      ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {8, 3});
      label(ctx, title, "semibold", 13, f.tokens.accent_text);
      ImGui::Dummy({0, 1});
      label(ctx, name, "semibold", 14, f.tokens.text);
      if (trade != nullptr && !trade->empty())
        label(ctx, *trade, "proportional", 13, f.tokens.text_muted);
      ImGui::PushTextWrapPos(ImGui::GetCursorScreenPos().x + c.inner_width());
      ImGui::TextWrapped("%s", fill("CNPJ/CPF: {}", or_dash(tax)).c_str());
      ImGui::TextWrapped("%s", fill("Inscrição Estadual: {}", or_dash(registration)).c_str());
      ImGui::TextWrapped("%s", fill("Endereço: {}", or_dash(address)).c_str());
      ImGui::TextWrapped("%s", fill("Município: {} - {}", city, state).c_str());
      ImGui::PopTextWrapPos();
      ImGui::PopStyleVar();
    };
    float bottom = top.y;
    party("issuer", "EMITENTE", d.issuer_name, &d.issuer_trade_name, d.issuer_tax_id,
          d.issuer_state_registration, d.issuer_address, d.issuer_city, d.issuer_state);
    bottom = std::max(bottom, ImGui::GetCursorScreenPos().y);
    ImGui::SetCursorScreenPos({top.x + column + spacing, top.y});
    party("recipient", "DESTINATÁRIO", d.recipient_name, nullptr, d.recipient_tax_id,
          d.recipient_state_registration, d.recipient_address, d.recipient_city, d.recipient_state);
    bottom = std::max(bottom, ImGui::GetCursorScreenPos().y);
    ImGui::SetCursorScreenPos({top.x, bottom});
    ImGui::Dummy({0, 0});
  }
  {
    Card totals = card(f, "totals");
    label(ctx, "TOTAIS E TRIBUTOS", "semibold", 13, f.tokens.accent_text);
    ImGui::Dummy({0, 2});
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
    const float left = ImGui::GetCursorScreenPos().x;
    const float right = totals.inner_right();
    float x = left;
    float y = ImGui::GetCursorScreenPos().y;
    float line_h = 0;
    for (const auto& m : metrics) {
      const std::string value = fill("R$ {}", m.value);
      ImGui::PushFont(font(ctx, "proportional", 11));
      float w = ImGui::CalcTextSize(m.label).x;
      ImGui::PopFont();
      ImGui::PushFont(m.emphasized ? font(ctx, "semibold", 16) : font(ctx, "medium", 14));
      w = std::max(w, ImGui::CalcTextSize(value.c_str()).x);
      ImGui::PopFont();
      if (x > left && x + w > right) {
        x = left;
        y += line_h + 8;
        line_h = 0;
      }
      ImGui::SetCursorScreenPos({x, y});
      ImGui::BeginGroup();
      render_metric(ctx, m.label, value, m.emphasized);
      ImGui::EndGroup();
      line_h = std::max(line_h, ImGui::GetItemRectSize().y);
      x += w + 20;
    }
    ImGui::SetCursorScreenPos({left, y + line_h});
    ImGui::Dummy({0, 0});
  }
  {
    Card items = card(f, "items");
    label(ctx, fill("ITENS / PRODUTOS ({})", d.items.size()), "semibold", 13, f.tokens.accent_text);
    ImGui::Dummy({0, 2});
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, {6, 3});
    static constexpr const char* kHeads[] = {"#",    "Código",        "Descrição do Produto",
                                             "NCM",  "CFOP",          "Un.",
                                             "Qtd.", "Vlr. Unitário", "Vlr. Total"};
    if (ImGui::BeginTable("items", 9, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit,
                          {items.inner_width(), 0})) {
      for (const char* h : kHeads) {
        (void)h;
        ImGui::TableSetupColumn(nullptr, ImGuiTableColumnFlags_WidthFixed);
      }
      ImGui::TableNextRow();
      for (const char* h : kHeads) {
        ImGui::TableNextColumn();
        label(ctx, h, "semibold", 12, f.tokens.text);
        // No column narrower than 50.
        ImGui::Dummy({50, 0});
      }
      for (const NfeItem& item : d.items) {
        ImGui::TableNextRow();
        for (const std::string* s : {&item.item_number, &item.code, &item.description, &item.ncm,
                                     &item.cfop, &item.unit, &item.quantity}) {
          ImGui::TableNextColumn();
          ImGui::TextUnformatted(s->c_str());
        }
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(fill("R$ {}", item.unit_value).c_str());
        ImGui::TableNextColumn();
        label(ctx, fill("R$ {}", item.total_value), "semibold", 12, f.tokens.text);
      }
      ImGui::EndTable();
    }
    ImGui::PopStyleVar();
  }
  ImGui::PopStyleVar();
}

Frame*& current_frame() {
  static Frame* frame = nullptr;
  return frame;
}

void render_node(Frame& f, const pugi::xml_node& element, std::uint32_t depth) {
  if (depth > kMaxTreeDepth) return;
  Context& ctx = f.ctx;
  const std::string name(folium_fiscal::local_name(element.name()));
  const float indent = 16.0f * static_cast<float>(depth);
  bool has_children = false;
  for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) {
      has_children = true;
      break;
    }
  ImGui::PushID(static_cast<int>(element.offset_debug()));
  ImGui::PushID(static_cast<int>(depth));
  if (has_children) {
    ImGui::Dummy({indent, 0});
    ImGui::SameLine(0, 0);
    ImGui::PushFont(font(ctx, "semibold", 13));
    ImGui::PushStyleColor(ImGuiCol_Text, v4(f.tokens.accent_text));
    const std::string title = fill("<{}>", name) + "###" + name;
    const bool open = ImGui::CollapsingHeader(
        title.c_str(), depth <= 1 ? ImGuiTreeNodeFlags_DefaultOpen : ImGuiTreeNodeFlags_None);
    ImGui::PopStyleColor();
    ImGui::PopFont();
    if (open) {
      for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        ImGui::Dummy({indent + 12, 0});
        ImGui::SameLine(0, 0);
        small(
            ctx,
            fill("@{} = \"{}\"", folium_fiscal::local_name(a.name()), std::string_view(a.value())),
            f.tokens.text_muted);
      }
      for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) render_node(f, c, depth + 1);
    }
  } else {
    ImGui::Dummy({indent, 0});
    ImGui::SameLine(0, 0);
    label(ctx, fill("<{}>", name), "medium", 13, f.tokens.text);
    const std::string text = folium_fiscal::first_text(element).value_or(std::string{});
    if (!text.empty()) {
      ImGui::SameLine();
      label(ctx, text, "monospace", 12, f.tokens.text_faint);
    }
    ImGui::SameLine();
    label(ctx, fill("</{}>", name), "medium", 13, f.tokens.text);
  }
  ImGui::PopID();
  ImGui::PopID();
}

}  // namespace

void render_metric(Context& ctx, std::string_view text, std::string_view value, bool emphasized) {
  const auto tokens = theme::Tokens::get(ctx);
  small(ctx, text, tokens.text_muted);
  if (emphasized)
    label(ctx, value, "semibold", 16, tokens.accent_text);
  else
    label(ctx, value, "medium", 14, tokens.text);
}

void render_xml_node(const pugi::xml_node& element, Context& ctx, std::uint32_t depth) {
  if (Frame* f = current_frame()) {
    render_node(*f, element, depth);
    return;
  }
  Frame f{ctx, theme::Tokens::get(ctx), ctx.layer_ui("xml-viewer", ctx.content_rect()),
          ViewerHooks{}};
  render_node(f, element, depth);
}

std::uint8_t show_xml_viewer(XmlViewerState& state, Context& ctx, const ViewerHooks& hooks) {
  const ImVec2 pos = ImGui::GetWindowPos();
  const ImVec2 size = ImGui::GetWindowSize();
  const Rect window{pos.x, pos.y, pos.x + size.x, pos.y + size.y};
  Frame f{ctx, theme::Tokens::get(ctx), ctx.layer_ui("xml-viewer", window), hooks};
  // The window's whole area belongs to this layer, so the screens beneath take no click.
  f.layer.interact("window", window, Role::Window, std::string(kWindowTitle),
                   loom_ui::gui::Sense{false, false, false});
  current_frame() = &f;
  struct Reset {
    ~Reset() { current_frame() = nullptr; }
  } reset;

  std::uint8_t action = kNoAction;
  toolbar(f, state, action);
  ImGui::Dummy({0, 8});
  if (state.content.empty()) {
    if (empty_state(f)) action = kOpenAnother;
    return action;
  }
  if (state.error) {
    ImGui::PushStyleColor(ImGuiCol_Text, v4(kErrorRed));
    ImGui::TextWrapped("%s", state.error->c_str());
    ImGui::PopStyleColor();
  }
  switch (state.view) {
    case folium_fiscal::xml_viewer::kCodeView:
      if (ImGui::BeginChild("code", {0, 0}, false, ImGuiWindowFlags_HorizontalScrollbar)) {
        ImGui::PushFont(font(ctx, "monospace", 12));
        ImGui::TextUnformatted(state.content.data(), state.content.data() + state.content.size());
        ImGui::PopFont();
      }
      ImGui::EndChild();
      break;
    case folium_fiscal::xml_viewer::kTreeView:
      if (ImGui::BeginChild("tree", {0, 0}, false, ImGuiWindowFlags_HorizontalScrollbar)) {
        std::optional<TreeCache> local;
        TreeCache& cache = hooks.tree != nullptr ? *hooks.tree : local.emplace();
        const auto& tree = cache.get(state);
        if (!tree) {
          ImGui::TextUnformatted(
              fill("Erro ao navegar na estrutura: {}", tree.error().description).c_str());
        } else if (const pugi::xml_node root = (*tree)->document_element()) {
          render_node(f, root, 0);
        }
      }
      ImGui::EndChild();
      break;
    case folium_fiscal::xml_viewer::kSummaryView:
      if (!state.nfe) {
        ImGui::TextUnformatted("Documento não identificado como NF-e/CT-e.");
      } else {
        if (ImGui::BeginChild("summary", {0, 0}, false, 0)) summary(f, *state.nfe);
        ImGui::EndChild();
      }
      break;
    default:
      break;
  }
  return action;
}

}  // namespace folium_ui::xml_viewer
