// Options by name and value: the command line's "--name value" pairs and the control
// channel's "ui.set". Each answers success or exactly one error text, and a failed
// option changes nothing. The texts are not translated: scripts compare them.

#include <cmath>

#include "folium/cos/ascii.hpp"
#include "folium/ui/comments/family.hpp"
#include "folium/engine/catalog.hpp"
#include "look/ascii_text.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/comments/state.hpp"
#include "folium/ui/app/signing.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/forms/prepare_app.hpp"
#include "folium/ui/app/modes.hpp"
#include "folium/ui/app/options.hpp"
#include "folium/ui/panels/docking.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/comments/custom_stamps.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/look/number_text.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/canvas/quick_bar.hpp"
#include "folium/ui/canvas/stamps.hpp"
#include "folium/ui/comments/tools.hpp"
#include "folium/ui/look/ui_scale.hpp"
#include "folium/ui/measure/family.hpp"
#include "folium/ui/measure/measure_ui.hpp"
#include "folium/ui/app/family_entries.hpp"
#include "folium/ui/documents/family.hpp"
#include "folium/ui/pages/page_operations.hpp"
#include "folium/ui/pages/page_selection.hpp"
#include "folium/ui/sign/sign_ui.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/canvas/tools.hpp"
#include "folium/ui/chrome/family.hpp"
#include "folium/ui/comments/prefs.hpp"
#include "folium/ui/canvas/document_area.hpp"

namespace folium_ui {

namespace {

using Result = std::expected<void, std::string>;

std::unexpected<std::string> fail(std::string text) { return std::unexpected(std::move(text)); }

using folium_cos::ascii::ascii_lower;

// Takes off every trailing sign, so "150%%" gives "150". The result is a view into the caller's
// text, and a value made of signs alone comes back empty.
std::string_view strip_percent(std::string_view s) {
  while (!s.empty() && s.back() == '%') s.remove_suffix(1);
  return s;
}

// Exact and case-sensitive: "On" or "true" gives nullopt, which the callers turn into their own
// error text.
std::optional<bool> on_off(std::string_view v) {
  if (v == "on") return true;
  if (v == "off") return false;
  return std::nullopt;
}

// A number with trailing "%" signs ignored that must be finite and in [lo, hi].
std::expected<float, std::string> bounded_percent(std::string_view value, float lo, float hi,
                                                  std::string_view range_error) {
  // Text that is no number keeps the parser's own error; range_error is for numbers that parse but
  // do not fit.
  const auto n = number_text::parse_f32(strip_percent(value));
  if (!n) return std::unexpected(n.error());
  // Both bounds are included. The finite test also turns away NaN and infinity, should the parser
  // let them through.
  if (!(std::isfinite(*n) && *n >= lo && *n <= hi))
    return std::unexpected(std::string(range_error));
  return *n;
}

// Pairs an option word with the dialog it opens. Several words may open the same dialog on
// different pages, as "security" and "fonts" both open Properties.
struct DialogRow {
  std::string_view value;
  Dialog dialog;
};
const DialogRow kDialogs[] = {
    {"properties", Dialog::on_page("Properties", "Description")},
    {"security", Dialog::on_page("Properties", "Security")},
    {"fonts", Dialog::on_page("Properties", "Fonts")},
    {"advanced", Dialog::on_page("Properties", "Advanced")},
    {"split", {"Split"}},
    {"protect", {"Protect"}},
    {"page-boxes", {"PageBoxes"}},
    {"header-footer", Dialog::on_page("Marks", "HeaderFooter")},
    {"watermark", Dialog::on_page("Marks", "Watermark")},
    {"background", Dialog::on_page("Marks", "Background")},
    {"export-image", Dialog::on_page("Export", "Image")},
    {"export-text", Dialog::on_page("Export", "Text")},
    {"export-all-images", Dialog::on_page("Export", "AllImages")},
    {"signature", {"Signature"}},
    {"optimize", {"Optimize"}},
    {"shortcuts", {"Shortcuts"}},
    {"js-console", {"JsConsole"}},
    {"document-js", {"DocumentJs"}},
    {"preferences", {"Preferences"}},
    {"compare-files", {"CompareFiles"}},
    {"action-wizard", {"ActionWizard"}},
    {"recognize-text", {"RecognizeText"}},
    {"accessibility-options", {"AccessibilityOptions"}},
    {"pdfa", {"PdfA"}},
};

// Searched by set_quick before any prefix is looked at, so an exact word here wins. Each tool ends
// up in active_page_tool, which canvas::quick_tool_of reads.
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

// "none" is not in the table, because set_panel handles closing the panel before it searches here.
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

// Gives nullptr when no tab is active or the index is past the end. The pointer goes into the
// tab's own view, so it is good only while that tab exists.
canvas::DocView* active_view(FoliumApp& app) {
  if (app.active_tab && *app.active_tab < app.tabs.size())
    return &app.tabs[*app.active_tab]->view;
  return nullptr;
}

// ---- Application preferences ----

Result set_theme(FoliumApp& app, std::string_view value) {
  if (value == "light")
    app.set_theme_preference(Theme::Light);
  else if (value == "dark")
    app.set_theme_preference(Theme::Dark);
  else if (value == "system")
    app.set_theme_preference(Theme::System);
  else
    return fail("theme must be light, dark, or system");
  return {};
}

// The normalised preference is stored, not the text as typed. On a refusal the error lists "auto"
// followed by every code in i18n::LANGUAGES, so a language added there shows up in the message by
// itself.
Result set_language(FoliumApp& app, std::string_view value) {
  auto pref = i18n::normalize_pref(value);
  if (!pref) {
    std::string list = "auto";
    for (const auto& info : i18n::LANGUAGES) list += ", " + std::string(info.code);
    return fail("language must be one of " + list);
  }
  app.prefs.language = *pref;
  return {};
}

Result set_ui_scale(FoliumApp& app, std::string_view value) {
  auto setting = folium_ui::ui_scale::parse(value);
  if (!setting) return fail(setting.error());
  app.prefs.ui_scale = setting->factor;
  return {};
}

// The value is lowercased before parsing, so "Fast" is taken like "fast".
Result set_scroll_speed(FoliumApp& app, std::string_view value) {
  auto speed = scroll_speed::ScrollSpeed::parse(ascii_lower(value));
  if (!speed) return fail("scroll_speed must be slow, normal, or fast");
  app.prefs.scroll_speed = *speed;
  return {};
}

Result set_animation_effects(FoliumApp& app, std::string_view value) {
  auto effects = motion::AnimationEffects::parse(value);
  if (!effects) return fail("animation_effects must be system, on, or off");
  app.prefs.animation_effects = *effects;
  return {};
}

Result set_default_mode(FoliumApp& app, std::string_view value) {
  auto m = Mode::parse(value);
  if (!m) return fail("default-mode must be all, read, edit, convert or sign");
  app.prefs.default_mode = *m;
  return {};
}

// The token is a pair: first says two pages side by side, second says continuous scrolling. Both
// defaults are written together, so this also replaces what default-continuous set earlier; given
// after it, default-continuous changes the second one alone.
Result set_default_layout(FoliumApp& app, std::string_view value) {
  auto token = canvas::parse_display_token(value);
  if (!token) return fail("default-layout must be single, continuous, two-up or two-page");
  document_area_of(app).view_defaults().two_up = token->first;
  document_area_of(app).view_defaults().continuous = token->second;
  return {};
}

Result set_default_continuous(FoliumApp& app, std::string_view value) {
  auto on = on_off(value);
  if (!on) return fail("default-continuous must be on or off");
  document_area_of(app).view_defaults().continuous = *on;
  return {};
}

// with_zoom hands back a complete set of defaults, which is assigned only once the value has been
// accepted. A refused zoom therefore leaves the old defaults whole.
Result set_default_zoom(FoliumApp& app, std::string_view value) {
  auto defaults = document_area_of(app).view_defaults().with_zoom(value);
  if (!defaults)
    return fail("default-zoom must be fit-width, fit-page or a percentage from 8 to 6400");
  document_area_of(app).view_defaults() = *defaults;
  return {};
}

// A setting given on the command line or in the settings file is refused in English,
// as the other options are.
Result set_date_format(FoliumApp& app, std::string_view value) {
  auto set = folium_engine::dates::set_date_format(app.session.date_pattern, value);
  if (!set) return fail(set.error().message());
  return {};
}

// "auto" is passed on as no language at all; any other word goes to the engine to be accepted or
// refused.
Result set_date_language(FoliumApp& app, std::string_view value) {
  auto set = folium_engine::dates::set_date_language(
      app.session.date_language,
      value == "auto" ? std::nullopt : std::optional<std::string_view>(value));
  if (!set) return fail(set.error().message());
  return {};
}

// Any text is taken as it is, an empty one included, so this setter has no error.
Result set_author(FoliumApp& app, std::string_view value) {
  comment_prefs_of(app).author = std::string(value);
  return {};
}

// Takes the words true and false, not the on and off that the other switches use.
Result set_flatten_fill_sign(FoliumApp& app, std::string_view value) {
  if (value != "true" && value != "false") return fail("flatten-fill-sign must be true or false");
  app.prefs.flatten_fill_sign = value == "true";
  return {};
}

// The view is kept as a yes or no: list is true and grid is false.
Result set_combine_view(FoliumApp& app, std::string_view value) {
  if (value != "grid" && value != "list") return fail("combine-view must be grid or list");
  combine_of(app).view = value == "list";
  return {};
}

Result set_combine_zoom(FoliumApp& app, std::string_view value) {
  auto n = bounded_percent(value, 60, 200, "combine-zoom must be between 60 and 200");
  if (!n) return fail(n.error());
  // Stored as a factor, so "150%" becomes 1.5 and the accepted range is 0.6 to 2.0.
  combine_of(app).zoom = *n / 100.0f;
  return {};
}

Result set_tools_side(FoliumApp& app, std::string_view value) {
  if (value != "left" && value != "right") return fail("tools-side must be left or right");
  // The workspace can refuse the move even when the word is right, and its message is then the
  // option's error.
  if (auto moved = dock_of(app).state().workspace.set_tools_on_right(value == "right"); !moved)
    return fail(moved.error().message());
  return {};
}

// ---- Window state ----

Result set_mode(FoliumApp& app, std::string_view value) {
  // Kept as it always was for scripts: a word that is no mode gives all, not an error.
  const Mode m = Mode::parse(value).value_or(Mode::All);
  // Both the forced mode and the current one are set. The assignment is direct, without
  // modes::switch_mode, so neither the tools panel nor the right panel changes with it.
  app.forced_mode = m;
  app.mode = m;
  return {};
}

// A measuring tool named "measure-distance" (every leading "measure-" taken off), chosen
// as its command would; false for a value that names none.
bool choose_measuring(FoliumApp& app, std::string_view value) {
  // Without the prefix the word is not a measuring tool here, even if the bare name is one;
  // set_tool then goes on to the tool groups.
  if (!value.starts_with("measure-")) return false;
  std::string_view rest = value;
  while (rest.starts_with("measure-")) rest.remove_prefix(8);
  // By now "measure-distance" has become "distance", and so has "measure-measure-distance".
  const auto tool = measure_ui::Tool::from_name(rest);
  if (!tool) return false;
  measuring_of(app).start(*tool);
  // A tool chosen before any document is open waits for the first one.
  if (!app.active_document()) measuring_of(app).choose(*tool);
  return true;
}

// Measuring tools are tried first, since they are not looked up as groups. A word that names
// neither is refused, and the group's own id, not the typed text, is passed to modes::select_tool.
Result set_tool(FoliumApp& app, std::string_view value) {
  if (choose_measuring(app, value)) return {};
  const auto* group = folium_engine::catalog::group(value);
  if (group == nullptr) return fail("unknown tool " + std::string(value));
  modes::select_tool(app, group->id);
  return {};
}

// Only "closed" hides the panel. Any other word shows it and asks for it to be revealed, so the
// value is not checked further.
Result set_left(FoliumApp& app, std::string_view value) {
  dock_of(app).state().tools_panel_visible = value != "closed";
  if (dock_of(app).state().tools_panel_visible) app.reveal_tools();
  return {};
}

Result set_tools(FoliumApp& app, std::string_view value) {
  // Collapsed offers "View more"; any other word shows every group.
  dock_of(app).state().all_tools_expanded = value != "collapsed";
  return {};
}

// "none" closes the right panel; the other words go through the same choose_right_panel call, so
// closing and opening take one path.
Result set_panel(FoliumApp& app, std::string_view value) {
  if (value == "none") {
    app.choose_right_panel(std::nullopt);
    return {};
  }
  for (const auto& [text, panel] : kPanels)
    if (text == value) {
      app.choose_right_panel(RightPanel(panel));
      return {};
    }
  return fail("unknown panel " + std::string(value));
}

// The value is ignored. Clearing the active tab leaves the tabs themselves open, and view options
// then answer that they need an open document.
Result set_home(FoliumApp& app, std::string_view) {
  app.active_tab.reset();
  return {};
}

// The value becomes the palette's search text, so an empty value opens it with an empty query.
Result set_palette(FoliumApp& app, std::string_view value) {
  chrome_of(app).state().palette_open = true;
  chrome_of(app).state().palette_query = std::string(value);
  return {};
}

// Special words are handled first, then the table. "none" closes the dialog; "sign" and "certify"
// go through the signing code instead of setting app.dialog here.
Result set_dialog(FoliumApp& app, std::string_view value) {
  if (value == "none") {
    app.dialog.reset();
    return {};
  }
  if (value == "sign" || value == "certify") {
    // The signing starts on the page in view, or on page 0 when no document is active.
    const auto tab = app.active_document();
    const auto page = tab ? static_cast<std::uint32_t>(app.tabs[*tab]->view.page) : 0;
    sign_ui::start_signing(app, page, std::nullopt, std::nullopt,
                           value == "certify" ? std::optional<std::uint8_t>(2) : std::nullopt);
    return {};
  }
  if (value == "number-pages") {
    (void)app.execute("page.number");
    // The dialog is set after the command has run and whatever the command answered, so the word
    // leads to NumberPages even if the command was refused.
    app.dialog = Dialog{"NumberPages"};
    return {};
  }
  // Kept as it always was for scripts: an unknown value shows About.
  app.dialog = Dialog{"About"};
  // About is already set, and a matching row replaces it.
  for (const auto& row : kDialogs)
    if (row.value == value) app.dialog = row.dialog;
  return {};
}

// Tries exact page tool names, then the prefixes custom-stamp-, stamp-, field-, measure- and
// fill-, and at last the comment tools. Each prefix branch returns, so a bad name after a known
// prefix gives that branch's error and is not tried as a comment tool.
Result set_quick(FoliumApp& app, std::string_view value) {
  for (const auto& [text, tool_kind] : kPageTools)
    if (text == value) {
      tools_of(app).active_page_tool = tool_kind;
      return {};
    }
  if (value.starts_with("custom-stamp-")) {
    // 13 is the length of "custom-stamp-". The number counts from zero: with three custom stamps,
    // "custom-stamp-2" arms the last one and "custom-stamp-3" is refused.
    const auto n = number_text::parse_u64(value.substr(13));
    if (!n) return fail("bad stamp " + std::string(value));
    if (*n >= custom_stamps_of(app).custom().size())
      return fail("there are " + std::to_string(custom_stamps_of(app).custom().size()) + " custom stamps");
    // The narrowing to size_t loses nothing, because the number was just found to be below the
    // list's size.
    custom_stamps_of(app).arm_custom(static_cast<std::size_t>(*n));
    return {};
  }
  if (value.starts_with("stamp-")) {
    const auto kind = canvas::stamps::kind_named(value.substr(6));
    if (!kind) return fail("unknown stamp " + std::string(value));
    custom_stamps_of(app).arm(*kind);
    return {};
  }
  if (value.starts_with("field-")) {
    // The rest of the word completes a command name: "field-text" asks for "form.add.text".
    // Whether such a tool exists is decided by start_field_tool.
    if (!prepare::start_field_tool(app, "form.add." + std::string(value.substr(6))))
      return fail("unknown tool " + std::string(value));
    return {};
  }
  if (value.starts_with("measure-")) {
    // Here a measuring name that is not known is an error, whereas set_tool goes on to look for a
    // group of that name.
    if (!choose_measuring(app, value)) return fail("unknown tool " + std::string(value));
    return {};
  }
  // The Fill & Sign tools come with their screen.
  for (std::string_view prefix : {"fill-"})
    if (value.starts_with(prefix)) return fail(unbuilt_reason("quick"));
  // What is left must be a comment tool. It is started through its command, and the parser's
  // message is the error when the word names none.
  const auto tool = comments::tool_from_option(value);
  if (!tool) return fail(tool.error().message());
  (void)canvas::start_quick_tool(app, comments::command(*tool));
  return {};
}

Result set_layer(FoliumApp& app, std::string_view value) {
  // The last "=" divides name from state, so a layer name may contain one: "A=B=off" hides the
  // layer "A=B".
  const auto eq = value.rfind('=');
  if (eq == std::string_view::npos) return fail("expected NAME=on|off");
  const canvas::DocView* view = active_view(app);
  // This setter sits in the application table, so it has to find the view itself;
  // options::set_option does that for the view options.
  if (view == nullptr) return fail("`layer` needs an open document");
  const std::string_view layer_name = value.substr(0, eq);
  // Only "off" hides the layer; any other word after the "=" shows it.
  const bool visible = value.substr(eq + 1) != "off";
  const auto* doc = app.session.get(view->doc);
  if (doc != nullptr)
    for (std::size_t i = 0; i < doc->info.layers.size(); ++i)
      if (doc->info.layers[i].name == layer_name) {
        // Page images follow once the view renders (its images go stale with the change).
        (void)app.session.set_layer_visible(view->doc, i, visible);
        return {};
      }
  return fail("no layer named " + std::string(layer_name));
}

// The setters share one signature so that a table row is enough to add an option;
// options::set_option finds them by name.
struct AppOption {
  std::string_view name;
  Result (*set)(FoliumApp&, std::string_view);
};
const AppOption kAppOptions[] = {
    {"theme", set_theme},
    {"language", set_language},
    {"ui-scale", set_ui_scale},
    {"scroll_speed", set_scroll_speed},
    {"animation_effects", set_animation_effects},
    {"default-mode", set_default_mode},
    {"default-layout", set_default_layout},
    {"default-continuous", set_default_continuous},
    {"default-zoom", set_default_zoom},
    {"date-format", set_date_format},
    {"date-language", set_date_language},
    {"author", set_author},
    {"flatten-fill-sign", set_flatten_fill_sign},
    {"combine-view", set_combine_view},
    {"combine-zoom", set_combine_zoom},
    {"tools-side", set_tools_side},
    {"mode", set_mode},
    {"tool", set_tool},
    {"left", set_left},
    {"tools", set_tools},
    {"panel", set_panel},
    {"home", set_home},
    {"palette", set_palette},
    {"dialog", set_dialog},
    {"quick", set_quick},
    {"layer", set_layer},
};

// ---- The active tab's view ----

Result set_page(FoliumApp&, canvas::DocView& view, std::string_view value) {
  const auto n = number_text::parse_u64(value);
  if (!n) return fail(n.error());
  // Pages are counted from one in the option and from zero in the view, so "5" goes to index 4.
  // Zero is taken as the first page, which also keeps the subtraction from wrapping round.
  view.go_to_page(*n == 0 ? 0 : *n - 1);
  // Read after go_to_page, so the scroll target is the page the view settled on, not the number
  // asked for.
  view.scrolling.scroll_target = view.page;
  return {};
}

Result set_zoom(FoliumApp&, canvas::DocView& view, std::string_view value) {
  const auto n = number_text::parse_f32(strip_percent(value));
  if (!n) return fail(n.error());
  // A zoom that is no positive number would leave the view without a scale.
  if (!(std::isfinite(*n) && *n > 0)) return fail("zoom must be a positive percentage");
  // The percentage becomes a factor, "150%" giving 1.5, and the middle of the viewport as last
  // drawn is the point the zoom works around.
  view.zoom_at(*n / 100.0f, view.drawn.viewport_width / 2, view.drawn.viewport_height / 2);
  return {};
}

Result set_find(FoliumApp&, canvas::DocView& view, std::string_view value) {
  // The search has to be opened before its query is written, since view.find is dereferenced on
  // the next line, and the search is run again after the text is in place.
  view.open_find(false);
  view.find->query = std::string(value);
  view.rerun_find();
  return {};
}

// Changes the open view alone; default-layout takes the same words for the view defaults.
Result set_layout(FoliumApp&, canvas::DocView& view, std::string_view value) {
  auto token = canvas::parse_display_token(value);
  if (!token) return fail("layout must be single, continuous, two-up or two-page");
  view.layout = token->first ? canvas::PageLayout::TwoUp : canvas::PageLayout::Single;
  view.continuous = token->second;
  // The pages are laid out anew, so the current page is made the scroll target to keep it in
  // sight.
  view.scrolling.scroll_target = view.page;
  return {};
}

Result set_continuous(FoliumApp&, canvas::DocView& view, std::string_view value) {
  auto on = on_off(value);
  if (!on) return fail("continuous must be on or off");
  // Compared before the new value is stored. Setting the state it already has asks for no
  // scrolling.
  if (view.continuous != *on) view.scrolling.scroll_target = view.page;
  view.continuous = *on;
  return {};
}

Result set_cover(FoliumApp&, canvas::DocView& view, std::string_view value) {
  auto on = on_off(value);
  if (!on) return fail("cover must be on or off");
  // Turning the cover on needs the two-page layout, while turning it off is accepted in any
  // layout.
  if (*on && view.layout != canvas::PageLayout::TwoUp)
    return fail("switch to two-page view first to show the cover page");
  if (view.first_page_alone != *on) view.scrolling.scroll_target = view.page;
  view.first_page_alone = *on;
  return {};
}

Result set_rotate(FoliumApp&, canvas::DocView& view, std::string_view value) {
  const auto n = number_text::parse_u64(value);
  // Any multiple of 90 up to 65535 is taken, then brought into one turn: "450" gives 90 and "360"
  // gives 0.
  if (!n || *n > 65535 || *n % 90 != 0) return fail("rotate: 0, 90, 180 or 270");
  view.view_rotation = static_cast<std::uint16_t>(*n % 360);
  return {};
}

Result set_fields(FoliumApp&, canvas::DocView& view, std::string_view value) {
  view.highlight_fields = value != "off";
  return {};
}

Result set_notice(FoliumApp& app, canvas::DocView& view, std::string_view value) {
  // The option speaks of showing and the record of dismissing, so "off" stores true and any other
  // word stores false, bringing the notice back.
  document_files_of(app).tab_notices()[view.doc].notice_dismissed = value == "off";
  return {};
}

Result set_organize(FoliumApp&, canvas::DocView& view, std::string_view value) {
  // The same flag that modes::select_tool and modes::select_mode set, so a later change of tool
  // group or mode can undo this.
  view.organize_grid = value != "off";
  return {};
}

Result set_grid_zoom(FoliumApp& app, canvas::DocView& view, std::string_view value) {
  auto n = bounded_percent(value, 50, 300, "grid-zoom must be between 50 and 300");
  if (!n) return fail(n.error());
  // Kept per document as a factor: "75%" is stored as 0.75, within 0.5 to 3.0.
  pages_of(app).tabs()[view.doc].grid.grid_zoom = *n / 100.0f;
  return {};
}

Result set_select(FoliumApp&, canvas::DocView& view, std::string_view value) {
  // The text is read against this document's page count, and the selection is replaced only when
  // all of it was accepted.
  const auto pages = page_selection_ui::parse(value, view.page_count);
  if (!pages) return fail(pages.error().message());
  view.select_pages(*pages);
  return {};
}

Result set_comment(FoliumApp& app, canvas::DocView& view, std::string_view value) {
  const auto colon = value.find(':');
  if (colon == std::string_view::npos) return fail("comment: PAGE:INDEX");
  // Spaces around either number are trimmed, so "2 : 3" reads like "2:3".
  const auto page = number_text::parse_u64(ascii::trim(value.substr(0, colon)));
  const auto index = number_text::parse_u64(ascii::trim(value.substr(colon + 1)));
  if (!page || !index) return fail("comment: PAGE:INDEX");
  comments::CommentView& tools = comment_tools_of(app, view.doc);
  // Both numbers count from one and are stored from zero: "2:3" becomes page 1, comment 2. A zero
  // is taken as the first.
  tools.shown_comment = std::pair{*page == 0 ? 0 : *page - 1, *index == 0 ? 0 : *index - 1};
  // The comment named is the selected one, and the Comments tab brings its card into sight.
  view.selected_comment = tools.shown_comment;
  tools.reveal_selection = true;
  return {};
}

// Like AppOption, but the setter also gets the active view, by reference, so it can count on there
// being one.
struct ViewOption {
  std::string_view name;
  Result (*set)(FoliumApp&, canvas::DocView&, std::string_view);
};
const ViewOption kViewOptions[] = {
    {"page", set_page},
    {"zoom", set_zoom},
    {"find", set_find},
    {"layout", set_layout},
    {"continuous", set_continuous},
    {"cover", set_cover},
    {"rotate", set_rotate},
    {"fields", set_fields},
    {"notice", set_notice},
    {"organize", set_organize},
    {"grid-zoom", set_grid_zoom},
    {"select", set_select},
    {"comment", set_comment},
};

}  // namespace

// The application table is searched first, so a name put in both tables would reach its
// application setter alone. The view is looked up only after a view option's name has matched; an
// unknown name is therefore reported as unknown even with no document open.
std::expected<void, std::string> options::set_option(FoliumApp& app, std::string_view name,
                                                     std::string_view value) {
  for (const auto& option : kAppOptions)
    if (option.name == name) return option.set(app, value);
  for (const auto& option : kViewOptions)
    if (option.name == name) {
      canvas::DocView* view = active_view(app);
      if (view == nullptr) return fail("`" + std::string(name) + "` needs an open document");
      return option.set(app, *view, value);
    }
  return fail("unknown option " + std::string(name));
}

}  // namespace folium_ui
