// Options by name and value: the command line's "--name value" pairs and the control
// channel's "ui.set". Each answers success or exactly one error text, and a failed
// option changes nothing. The texts are not translated: scripts compare them.

#include <algorithm>
#include <array>
#include <cmath>

#include "folium/engine/catalog.hpp"
#include "ascii_text.hpp"
#include "folium/ui/app.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/comments/custom_stamps.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/app/number_text.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/canvas/quick_bar.hpp"
#include "folium/ui/canvas/stamps.hpp"
#include "folium/ui/comments/tools.hpp"
#include "folium/ui/look/ui_scale.hpp"

namespace folium_ui {

namespace {

using Result = std::expected<void, std::string>;

std::unexpected<std::string> fail(std::string text) { return std::unexpected(std::move(text)); }

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view strip_percent(std::string_view s) {
  while (!s.empty() && s.back() == '%') s.remove_suffix(1);
  return s;
}

std::optional<bool> on_off(std::string_view v) {
  if (v == "on") return true;
  if (v == "off") return false;
  return std::nullopt;
}

// A number with trailing "%" signs ignored that must be finite and in [lo, hi].
std::expected<float, std::string> bounded_percent(std::string_view value, float lo, float hi,
                                                  std::string_view range_error) {
  const auto n = number_text::parse_f32(strip_percent(value));
  if (!n) return std::unexpected(n.error());
  if (!(std::isfinite(*n) && *n >= lo && *n <= hi))
    return std::unexpected(std::string(range_error));
  return *n;
}

constexpr std::array<std::string_view, 16> kPreferenceNames{
    "theme",         "language",       "ui-scale",           "scroll_speed", "animation_effects",
    "default-mode",  "default-layout", "default-continuous", "default-zoom", "date-format",
    "date-language", "author",         "flatten-fill-sign",  "combine-view", "combine-zoom",
    "tools-side"};
constexpr std::array<std::string_view, 10> kWindowNames{
    "mode", "tool", "left", "tools", "panel", "home", "palette", "dialog", "quick", "layer"};
constexpr std::array<std::string_view, 13> kViewNames{
    "page",   "zoom",   "find",     "layout",    "continuous", "cover",  "rotate",
    "fields", "notice", "organize", "grid-zoom", "select",     "comment"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

struct DialogRow {
  std::string_view value;
  Dialog dialog;
};
const DialogRow kDialogs[] = {
    {"properties", Dialog::properties(Dialog::Description)},
    {"security", Dialog::properties(Dialog::Security)},
    {"fonts", Dialog::properties(Dialog::Fonts)},
    {"advanced", Dialog::properties(Dialog::Advanced)},
    {"split", {Dialog::Split}},
    {"protect", {Dialog::Protect}},
    {"page-boxes", {Dialog::PageBoxes}},
    {"header-footer", Dialog::marks(Dialog::HeaderFooter)},
    {"watermark", Dialog::marks(Dialog::Watermark)},
    {"background", Dialog::marks(Dialog::Background)},
    {"export-image", Dialog::export_(Dialog::Image)},
    {"export-text", Dialog::export_(Dialog::Text)},
    {"export-all-images", Dialog::export_(Dialog::AllImages)},
    {"signature", {Dialog::Signature}},
    {"optimize", {Dialog::Optimize}},
    {"shortcuts", {Dialog::Shortcuts}},
    {"js-console", {Dialog::JsConsole}},
    {"document-js", {Dialog::DocumentJs}},
    {"preferences", {Dialog::Preferences}},
    {"compare-files", {Dialog::CompareFiles}},
    {"action-wizard", {Dialog::ActionWizard}},
    {"recognize-text", {Dialog::RecognizeText}},
    {"accessibility-options", {Dialog::AccessibilityOptions}},
    {"pdfa", {Dialog::PdfA}},
};

const std::pair<std::string_view, PageTool> kPageTools[] = {
    {"select", PageTool::Select},
    {"hand", PageTool::Hand},
    {"crop", PageTool::Crop},
    {"link", PageTool::Link},
    {"redact", PageTool::Redact},
    {"add-text", PageTool::AddText},
    {"edit-text", PageTool::EditText},
    {"snapshot", PageTool::Snapshot},
    {"marquee-zoom", PageTool::MarqueeZoom},
    {"column-select", PageTool::ColumnSelect},
    {"enhance-camera", PageTool::EnhanceCamera},
    {"sign", PageTool::Sign},
    {"certify", PageTool::Certify},
};

const std::pair<std::string_view, RightPanel::Value> kPanels[] = {
    {"comments", RightPanel::Comments},
    {"bookmarks", RightPanel::Bookmarks},
    {"pages", RightPanel::Pages},
    {"fields", RightPanel::Fields},
    {"layers", RightPanel::Layers},
    {"attachments", RightPanel::Attachments},
    {"signatures", RightPanel::Signatures},
    {"accessibility", RightPanel::Accessibility},
    {"tags", RightPanel::Tags},
    {"search", RightPanel::Search},
    {"compare", RightPanel::Compare},
};

std::string unbuilt_reason(std::string_view name) {
  return "`" + std::string(name) + "` is not built yet";
}

}  // namespace

std::expected<void, std::string> FoliumApp::set_option(std::string_view name,
                                                       std::string_view value) {
  const bool view_option = listed(kViewNames, name);
  if (!view_option && !listed(kPreferenceNames, name) && !listed(kWindowNames, name))
    return fail("unknown option " + std::string(name));
  canvas::DocView* view = nullptr;
  if (active_tab && *active_tab < doc_views.size()) view = &doc_views[*active_tab];
  if (view_option && view == nullptr)
    return fail("`" + std::string(name) + "` needs an open document");

  // ---- Application preferences ----
  if (name == "theme") {
    if (value == "light")
      set_theme_preference(Theme::Light);
    else if (value == "dark")
      set_theme_preference(Theme::Dark);
    else if (value == "system")
      set_theme_preference(Theme::System);
    else
      return fail("theme must be light, dark, or system");
    return {};
  }
  if (name == "language") {
    auto pref = i18n::normalize_pref(value);
    if (!pref) {
      std::string list = "auto";
      for (const auto& info : i18n::LANGUAGES) list += ", " + std::string(info.code);
      return fail("language must be one of " + list);
    }
    language = *pref;
    return {};
  }
  if (name == "ui-scale") {
    auto setting = folium_ui::ui_scale::parse(value);
    if (!setting) return fail(setting.error());
    ui_scale = setting->factor;
    return {};
  }
  if (name == "scroll_speed") {
    auto speed = scroll_speed::ScrollSpeed::parse(lower_ascii(value));
    if (!speed) return fail("scroll_speed must be slow, normal, or fast");
    scroll_speed = *speed;
    return {};
  }
  if (name == "animation_effects") {
    auto effects = motion::AnimationEffects::parse(value);
    if (!effects) return fail("animation_effects must be system, on, or off");
    animation_effects = *effects;
    return {};
  }
  if (name == "default-mode") {
    auto m = Mode::parse(value);
    if (!m) return fail("default-mode must be all, read, edit, convert or sign");
    default_mode = *m;
    return {};
  }
  if (name == "default-layout") {
    auto token = canvas::parse_display_token(value);
    if (!token) return fail("default-layout must be single, continuous, two-up or two-page");
    view_defaults.two_up = token->first;
    view_defaults.continuous = token->second;
    return {};
  }
  if (name == "default-continuous") {
    auto on = on_off(value);
    if (!on) return fail("default-continuous must be on or off");
    view_defaults.continuous = *on;
    return {};
  }
  if (name == "default-zoom") {
    auto defaults = view_defaults.with_zoom(value);
    if (!defaults)
      return fail("default-zoom must be fit-width, fit-page or a percentage from 8 to 6400");
    view_defaults = *defaults;
    return {};
  }
  if (name == "date-format") return session.set_date_format(value);
  if (name == "date-language")
    return session.set_date_language(value == "auto" ? std::nullopt
                                                     : std::optional<std::string_view>(value));
  if (name == "author") {
    comment_prefs.author = std::string(value);
    return {};
  }
  if (name == "flatten-fill-sign") {
    if (value != "true" && value != "false") return fail("flatten-fill-sign must be true or false");
    flatten_fill_sign = value == "true";
    return {};
  }
  if (name == "combine-view") {
    if (value != "grid" && value != "list") return fail("combine-view must be grid or list");
    combine->view = value == "list";
    return {};
  }
  if (name == "combine-zoom") {
    auto n = bounded_percent(value, 60, 200, "combine-zoom must be between 60 and 200");
    if (!n) return fail(n.error());
    combine->zoom = *n / 100.0f;
    return {};
  }
  if (name == "tools-side") {
    if (value != "left" && value != "right") return fail("tools-side must be left or right");
    tools_on_right = value == "right";
    return {};
  }

  // ---- Window state ----
  if (name == "mode") {
    // Kept as it always was for scripts: a word that is no mode gives all, not an error.
    const Mode m = Mode::parse(value).value_or(Mode::All);
    forced_mode = m;
    mode = m;
    return {};
  }
  if (name == "tool") {
    const auto* group = folium_engine::catalog::group(value);
    if (group == nullptr) return fail("unknown tool " + std::string(value));
    select_tool(group->id);
    return {};
  }
  if (name == "left") {
    tools_panel_visible = value != "closed";
    if (tools_panel_visible) reveal_tools();
    return {};
  }
  if (name == "tools") {
    all_tools_collapsed = value == "collapsed";
    return {};
  }
  if (name == "panel") {
    if (value == "none") {
      choose_right_panel(std::nullopt);
      return {};
    }
    for (const auto& [text, panel] : kPanels)
      if (text == value) {
        choose_right_panel(RightPanel(panel));
        return {};
      }
    return fail("unknown panel " + std::string(value));
  }
  if (name == "home") {
    active_tab.reset();
    return {};
  }
  if (name == "palette") {
    palette_open = true;
    palette_query = std::string(value);
    return {};
  }
  if (name == "dialog") {
    if (value == "none") {
      dialog.reset();
      return {};
    }
    if (value == "sign" || value == "certify") return fail(unbuilt_reason("dialog"));
    if (value == "number-pages") {
      (void)execute("page.number");
      dialog = Dialog{Dialog::NumberPages};
      return {};
    }
    // Kept as it always was for scripts: an unknown value shows About.
    dialog = Dialog{Dialog::About};
    for (const auto& row : kDialogs)
      if (row.value == value) dialog = row.dialog;
    return {};
  }
  if (name == "quick") {
    for (const auto& [text, tool_kind] : kPageTools)
      if (text == value) {
        active_page_tool = tool_kind;
        return {};
      }
    if (value.starts_with("custom-stamp-")) {
      const auto n = number_text::parse_u64(value.substr(13));
      if (!n) return fail("bad stamp " + std::string(value));
      if (*n >= stamps->custom.size())
        return fail("there are " + std::to_string(stamps->custom.size()) + " custom stamps");
      stamps->arm_custom(static_cast<std::size_t>(*n));
      return {};
    }
    if (value.starts_with("stamp-")) {
      const auto kind = canvas::stamps::kind_named(value.substr(6));
      if (!kind) return fail("unknown stamp " + std::string(value));
      stamps->arm(*kind);
      return {};
    }
    if (value.starts_with("field-")) {
      if (!start_field_tool("form.add." + std::string(value.substr(6))))
        return fail("unknown tool " + std::string(value));
      return {};
    }
    // The measuring and Fill & Sign tools come with their screens.
    for (std::string_view prefix : {"measure-", "fill-"})
      if (value.starts_with(prefix)) return fail(unbuilt_reason("quick"));
    const auto tool = comments::tool_from_option(value);
    if (!tool) return fail(tool.error());
    (void)canvas::start_quick_tool(*this, comments::command(*tool));
    return {};
  }
  if (name == "layer") {
    const auto eq = value.rfind('=');
    if (eq == std::string_view::npos) return fail("expected NAME=on|off");
    if (view == nullptr) return fail("`layer` needs an open document");
    const std::string_view layer_name = value.substr(0, eq);
    const bool visible = value.substr(eq + 1) != "off";
    const auto* doc = session.get(view->doc);
    if (doc != nullptr)
      for (std::size_t i = 0; i < doc->info.layers.size(); ++i)
        if (doc->info.layers[i].name == layer_name) {
          // Page images follow once the view renders (its images go stale with the change).
          (void)session.set_layer_visible(view->doc, i, visible);
          return {};
        }
    return fail("no layer named " + std::string(layer_name));
  }

  // ---- The active tab's view ----
  if (name == "page") {
    const auto n = number_text::parse_u64(value);
    if (!n) return fail(n.error());
    view->go_to_page(*n == 0 ? 0 : *n - 1);
    view->scroll_target = view->page;
    return {};
  }
  if (name == "zoom") {
    const auto n = number_text::parse_f32(strip_percent(value));
    if (!n) return fail(n.error());
    // A zoom that is no positive number would leave the view without a scale.
    if (!(std::isfinite(*n) && *n > 0)) return fail("zoom must be a positive percentage");
    view->zoom_at(*n / 100.0f, view->viewport_width / 2, view->viewport_height / 2);
    return {};
  }
  if (name == "find") {
    view->open_find(false);
    view->find->query = std::string(value);
    view->rerun_find();
    return {};
  }
  if (name == "layout") {
    auto token = canvas::parse_display_token(value);
    if (!token) return fail("layout must be single, continuous, two-up or two-page");
    view->layout = token->first ? canvas::PageLayout::TwoUp : canvas::PageLayout::Single;
    view->continuous = token->second;
    view->scroll_target = view->page;
    return {};
  }
  if (name == "continuous") {
    auto on = on_off(value);
    if (!on) return fail("continuous must be on or off");
    if (view->continuous != *on) view->scroll_target = view->page;
    view->continuous = *on;
    return {};
  }
  if (name == "cover") {
    auto on = on_off(value);
    if (!on) return fail("cover must be on or off");
    if (*on && view->layout != canvas::PageLayout::TwoUp)
      return fail("switch to two-page view first to show the cover page");
    if (view->first_page_alone != *on) view->scroll_target = view->page;
    view->first_page_alone = *on;
    return {};
  }
  if (name == "rotate") {
    const auto n = number_text::parse_u64(value);
    if (!n || *n > 65535 || *n % 90 != 0) return fail("rotate: 0, 90, 180 or 270");
    view->view_rotation = static_cast<std::uint16_t>(*n % 360);
    return {};
  }
  if (name == "fields") {
    view->highlight_fields = value != "off";
    return {};
  }
  if (name == "notice") {
    view->notice_dismissed = value == "off";
    return {};
  }
  if (name == "organize") {
    view->organize_grid = value != "off";
    return {};
  }
  if (name == "grid-zoom") {
    auto n = bounded_percent(value, 50, 300, "grid-zoom must be between 50 and 300");
    if (!n) return fail(n.error());
    view->grid_zoom = *n / 100.0f;
    return {};
  }
  if (name == "select") {
    const auto pages = page_selection_ui::parse(value, view->page_count);
    if (!pages) return fail(pages.error().message());
    view->select_pages(*pages);
    return {};
  }
  // name == "comment"
  const auto colon = value.find(':');
  if (colon == std::string_view::npos) return fail("comment: PAGE:INDEX");
  const auto page = number_text::parse_u64(ascii::trim(value.substr(0, colon)));
  const auto index = number_text::parse_u64(ascii::trim(value.substr(colon + 1)));
  if (!page || !index) return fail("comment: PAGE:INDEX");
  view->shown_comment = std::pair{*page == 0 ? 0 : *page - 1, *index == 0 ? 0 : *index - 1};
  // The comment named is the selected one, and the Comments tab brings its card into sight.
  view->selected_comment = view->shown_comment;
  view->reveal_selection = true;
  return {};
}

}  // namespace folium_ui
