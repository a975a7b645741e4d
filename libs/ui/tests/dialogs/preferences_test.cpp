// The Preferences dialog without a window: every row bound to its setting, the language
// switched within the frame, the interface size texts, the zoom field's range, the date
// presets, pattern and language, the theme cards and the reading colours handed to every
// open tab, all driven through the widget registry.

#include <gtest/gtest.h>
#include <imgui.h>

#include <nlohmann/json.hpp>

#include "folium/cos/utf8.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/closing_flow.hpp"
#include "folium/engine/dates.hpp"
#include "folium/engine/session.hpp"
#include "folium/render/reading/reading_colors.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/panels/docking.hpp"
#include "folium/ui/scripts/js_ui.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/dialogs/preferences.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/appearance.hpp"
#include "folium/ui/look/icons.hpp"
#include "dialogs/dialog_screen.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/comments/prefs.hpp"
#include "folium/ui/canvas/document_area.hpp"
#include "screen_names.hpp"

namespace preferences_tests {

using namespace folium_ui;
using namespace screen_test_names;
using folium_render::reading::ReadingColors;
namespace i18n = folium_ui::i18n;
namespace js_ui = folium_ui::js_ui;

// 5 March 2025, noon.
constexpr std::int64_t kMarch5 = 1741176000;

// Puts an app on a 1200 by 1400 screen with a chosen interface language, a fixed clock and the
// Preferences dialog already up, so a test can click at once. Settings are changed through the
// dialog's own widgets or written straight into the app, and the helpers read back what the last
// frame drew. The current interface language lives outside the fixture, which is why it is set
// again in each frame and put back to English at the end.
struct Prefs : folium_ui::testing::DialogScreen {
  explicit Prefs(std::string language = "en") : DialogScreen({1200, 1400}) {
    app->prefs.language = std::move(language);
    // Date texts in the dialog come from this clock. The value is noon UTC, which is still 5 March
    // at an offset of 11 hours either way, so "3/5/2025" can be expected literally.
    app->session.clock = [] { return kMarch5; };
    app->dialog = Dialog{"Preferences"};
    // The frame logic applies the language setting every frame.
    each_frame = [this] { i18n::set_current(i18n::Lang::from_pref(app->prefs.language)); };
    // Runs after the language, clock and dialog are in place, so the first frames a test reads
    // already show them.
    settle();
  }
  // The current language outlives the fixture. Without this reset a test that ran after a German
  // one would look up its expected texts in German.
  ~Prefs() { i18n::set_current(i18n::Lang::english()); }
  // Finds a label of the last frame by a part of its text, for lines such as "Today: ..." whose
  // rest varies. The comparison is exact in case.
  bool shows_containing(std::string_view part) const {
    for (const auto& n : last())
      if (n.role == Role::Label && n.label.find(part) != std::string::npos) return true;
    return false;
  }
  // The items of the combo box that was opened last.
  std::vector<WidgetNode> items() const {
    // Reads only the last frame, so the result is empty while no list is open, which is how a test
    // tells that a list has closed.
    std::vector<WidgetNode> out;
    for (const auto& n : last())
      if (n.role == Role::MenuItem) out.push_back(n);
    return out;
  }
  // Returns every marked label instead of the first one. Comparing with a one-element vector then
  // checks both that the right item is marked and that no other is.
  std::vector<std::string> selected_items() const {
    std::vector<std::string> out;
    for (const auto& n : items())
      if (n.flags.selected) out.push_back(n.label);
    return out;
  }
  // A closed combo box is a button named after its row; its value is the text shown in the box.
  void open(std::string_view combo) { click(Role::Button, combo); }
  // The frame after the click makes sure that value() and node() read a dialog drawn entirely with
  // the new setting, including rows above the combo.
  void choose(std::string_view combo, std::string_view item) {
    open(combo);
    click(Role::MenuItem, item);
    draw();
  }
  // Empties the field with keys, as a user would, and so leaves it focused; blur() is the separate
  // step of leaving it. The count is in bytes, which is never less than the number of characters,
  // so text with accents is emptied too.
  void clear_field(std::string_view field) {
    act(Role::TextField, field, ActionKind::Focus);
    const std::size_t n = node(Role::TextField, field).value.size();
    for (std::size_t i = 0; i < n; ++i) h.key(loom_ui::gui::Key::Backspace);
    draw();
  }
  // Takes the focus away from whichever field has it. The frames that follow let a field that
  // resets its text on being left do so, and be drawn again, before a test reads it.
  void blur() {
    h.ctx().surrender_focus();
    draw();
    draw();
  }
  std::string value(Role role, std::string_view label) const { return node(role, label).value; }
  // The base class has to be named because Prefs::open, which opens a combo box, hides the open of
  // DialogScreen.
  folium_engine::DocId open_doc(const std::string& name) {
    return DialogScreen::open(folium_testing::blank_pdf(), name);
  }
  // Parses what the app would write to its settings store, so a test can check the stored form of
  // a setting and not just the value in memory.
  nlohmann::json settings() const { return nlohmann::json::parse(app->persist()); }
};

// ---- The interface rows ----

TEST(PreferencesTexts, LanguageAndInterfaceSize) {
  // No fixture is built here, so the test sets the language itself; "Auto" below is a translated
  // text.
  i18n::set_current(i18n::Lang::english());
  EXPECT_EQ(js_ui::language_closed_text("auto"), "Auto");
  // A code the table does not know falls back to the text for "auto", and the next line shows that
  // the case of a known code does not matter.
  EXPECT_EQ(js_ui::language_closed_text("xx"), "Auto");
  EXPECT_EQ(js_ui::language_closed_text("DE"), "Deutsch");
  // The percentage is native scale times text scale times 100, with unusable factors counted as 1.
  // A text scale outside 0.5 to 3 is unusable, so 1.5 with 3.5 gives 150, while 1.5 with 2.0 gives
  // 300. The ends of that range still count: 2.0 with 3.0 gives 600 and 1.0 with 0.5 gives 50. A
  // native scale that is absent, zero or negative also counts as 1, so 0.0 with 1.25 gives 125.
  struct Case {
    std::optional<float> native;
    float text_scale;
    std::uint32_t percent;
  } cases[] = {{1.5f, 1.0f, 150}, {1.5f, 3.5f, 150}, {1.5f, 2.0f, 300}, {std::nullopt, 1.0f, 100},
               {0.0f, 1.25f, 125}, {-2.0f, 0.49f, 100}, {2.0f, 3.0f, 600}, {1.0f, 0.5f, 50}};
  for (const auto& c : cases)
    EXPECT_EQ(js_ui::auto_percent(c.native, c.text_scale), c.percent)
        << c.native.value_or(-1) << " " << c.text_scale;
  // With no stored size the text names the size that Auto works out to, here 1.5 times 1.0; a
  // stored size ignores both scales.
  EXPECT_EQ(js_ui::size_closed_text(std::nullopt, 1.5f, 1.0f), "Auto (150%)");
  EXPECT_EQ(js_ui::size_closed_text(1.25f, 1.5f, 1.0f), "125%");
  EXPECT_EQ(js_ui::size_closed_text(1.1f, 1.5f, 1.0f), "110%");
  // The result is capped: 50 times 100 would be 5000, and 1000 comes back.
  EXPECT_EQ(js_ui::size_percent(50.0f), 1000u);
}

TEST(Preferences, LanguageComboMarksOnlyTheStoredValue) {
  // "auto" shows the interface in Brazilian Portuguese.
  Prefs p("auto");
  // The expected texts are looked up in the language the dialog is drawn in, so both sides of each
  // comparison are translated alike.
  i18n::set_current(i18n::Lang::from_pref("auto"));
  const std::string row(i18n::t("Interface language"));
  const std::string automatic(i18n::t("Auto"));
  EXPECT_EQ(p.value(Role::Button, row), automatic);
  p.open(row);
  // One entry for Auto and 22 languages after it, so index 22 below is the last item.
  ASSERT_EQ(p.items().size(), 23u);
  EXPECT_EQ(p.items()[0].label, automatic);
  EXPECT_EQ(p.items()[1].label, "English");
  EXPECT_EQ(p.items()[22].label, "Lietuvi\u0173");
  EXPECT_EQ(p.selected_items(), std::vector<std::string>{automatic});
  // The list is still open when the stored value turns into an unknown code. The closed text falls
  // back to Auto, but the marks compare with the stored value itself, so no item is marked, not
  // even Auto.
  p.app->prefs.language = "xx";
  p.draw();
  EXPECT_EQ(p.value(Role::Button, row), automatic);
  EXPECT_TRUE(p.selected_items().empty());
}

TEST(Preferences, ChangingTheLanguageRedrawsTheRestOfTheFrame) {
  Prefs p("en");
  p.open("Interface language");
  // The click lands in a frame whose rows above and below the combo are drawn after it.
  p.h.ctx().registry().queue({p.node(Role::MenuItem, "Deutsch").id, ActionKind::Click, {}});
  p.now += 0.05;
  // Draws exactly one frame by hand. The language is set once at its start, still English, so
  // German text further down can come only from the dialog switching the language as it handles
  // the click. A helper that drew a second frame would hide a dialog that switched one frame late.
  folium_ui::testing::frame(p.h, p.now, [&](loom_ui::gui::Ui&) {
    i18n::set_current(i18n::Lang::from_pref(p.app->prefs.language));
    folium_ui::dialogs::show(*p.app, p.h.ctx());
  });
  EXPECT_EQ(p.app->prefs.language, "de");
  // The title above the row was drawn in English, the row under it in German, in that
  // same frame.
  EXPECT_TRUE(p.shows("Preferences"));
  // Looks up the expected German text after the frame, so the lookup cannot influence what was
  // drawn.
  i18n::set_current(i18n::Lang::from_pref("de"));
  const std::string german_size(i18n::t("Interface size"));
  // Guards the two checks below: if the text had no German translation, they would ask for the
  // same label to be both shown and absent.
  EXPECT_NE(german_size, "Interface size");
  EXPECT_TRUE(p.shows(german_size));
  EXPECT_FALSE(p.shows("Interface size"));
}

TEST(Preferences, InterfaceSizeListMarksTheStoredSize) {
  Prefs p;
  p.app->prefs.ui_scale = 1.25f;
  p.draw();
  EXPECT_EQ(p.value(Role::Button, "Interface size"), "125%");
  p.open("Interface size");
  // Auto and twelve fixed sizes.
  ASSERT_EQ(p.items().size(), 13u);
  EXPECT_EQ(p.selected_items(), std::vector<std::string>{"125%"});
  p.click(Role::MenuItem, "300%");
  EXPECT_EQ(p.app->prefs.ui_scale, 3.0f);
  // A size that is not on the list is still shown as its own percentage, and no item is marked,
  // because none stands for it.
  p.app->prefs.ui_scale = 1.1f;
  p.draw();
  EXPECT_EQ(p.value(Role::Button, "Interface size"), "110%");
  p.open("Interface size");
  EXPECT_TRUE(p.selected_items().empty());
  // The label of the Auto entry carries a percentage, as in "Auto (150%)", so it is read from the
  // list and not spelled out.
  p.click(Role::MenuItem, p.items()[0].label);
  // Auto is stored as no value at all, which is different from storing 1.0, a fixed 100%.
  EXPECT_FALSE(p.app->prefs.ui_scale.has_value());
}

TEST(Preferences, DocumentAndViewRowsWriteTheirSettings) {
  Prefs p;
  p.click(Role::CheckBox, "Zoom to page level");
  // As the tests here use it, zoom_kind is 0 for Fit to width, 1 for Zoom to page level and 3 for
  // Custom.
  EXPECT_EQ(document_area_of(*p.app).view_defaults().zoom_kind, 1);
  // Typing 5 stores the lower end, 8 %, and selects Custom.
  p.act(Role::TextField, "Default zoom", ActionKind::SetValue, "5");
  // The field works in percent and the setting in a factor, so 8% is stored as 0.08.
  EXPECT_FLOAT_EQ(document_area_of(*p.app).view_defaults().zoom, 0.08f);
  EXPECT_EQ(document_area_of(*p.app).view_defaults().zoom_kind, 3);
  EXPECT_EQ(p.value(Role::TextField, "Default zoom"), "8");
  p.act(Role::TextField, "Default zoom", ActionKind::SetValue, "99999");
  // The upper end is 6400%, a factor of 64; 99999 would otherwise become about 1000.
  EXPECT_FLOAT_EQ(document_area_of(*p.app).view_defaults().zoom, 64.0f);
  // Two pages with continuous scrolling are stored as "two-up".
  p.click(Role::CheckBox, "Two-page view");
  // One click is enough for "two-up", because continuous scrolling is on by default and the click
  // leaves it on.
  EXPECT_TRUE(document_area_of(*p.app).view_defaults().two_up);
  EXPECT_TRUE(document_area_of(*p.app).view_defaults().continuous);
  EXPECT_EQ(p.settings()["default_layout"], "two-up");
  p.click(Role::CheckBox, "E-Sign");
  EXPECT_EQ(p.app->prefs.default_mode, folium_ui::Mode::Sign);
  p.click(Role::CheckBox, "pt");
  EXPECT_EQ(p.app->prefs.units, folium_ui::units::Unit::Points);
  p.click(Role::CheckBox, "Fast");
  EXPECT_EQ(p.app->prefs.scroll_speed, folium_ui::scroll_speed::ScrollSpeed::Fast);
  // The role matters here: "Off" is also the closed text of the reading colours combo, which is a
  // button.
  p.click(Role::CheckBox, "Off");
  EXPECT_EQ(p.app->prefs.animation_effects, folium_ui::motion::AnimationEffects::Off);
  // Makes sure the setting starts out on, so that one click is known to switch it off.
  ASSERT_TRUE(p.app->prefs.reload_changed_files);
  p.click(Role::CheckBox, "Reload documents when their files change on disk");
  EXPECT_FALSE(p.app->prefs.reload_changed_files);
  EXPECT_EQ(p.settings()["reload_changed_files"], false);
  p.click(Role::CheckBox, "Flatten Fill & Sign when saving");
  EXPECT_TRUE(p.app->prefs.flatten_fill_sign);
  p.click(Role::CheckBox, "Enable Acrobat JavaScript");
  // The checkbox and the session have opposite senses: the box says enabled, the session holds
  // javascript_off. Clearing the box therefore sets the flag to true, while the stored
  // "javascript" becomes false.
  EXPECT_TRUE(p.app->session.javascript_off);
  EXPECT_EQ(p.settings()["javascript"], false);
}

TEST(Preferences, TheZoomFieldSelectsCustomFromEitherFit) {
  // Fit to width (the default) and Zoom to page level both give way to Custom.
  for (const bool page_first : {false, true}) {
    // A new fixture for each pass, since the first pass ends with Custom selected and the second
    // has to start from the default fit again.
    Prefs p;
    if (page_first) p.click(Role::CheckBox, "Zoom to page level");
    ASSERT_EQ(document_area_of(*p.app).view_defaults().zoom_kind, page_first ? 1 : 0);
    EXPECT_TRUE(p.node(Role::CheckBox, page_first ? "Zoom to page level" : "Fit to width").flags.selected);
    p.act(Role::TextField, "Default zoom", ActionKind::SetValue, "250");
    EXPECT_EQ(document_area_of(*p.app).view_defaults().zoom_kind, 3) << page_first;
    // 250 typed in the field is a factor of 2.5 in memory and the text "250%" in the stored
    // settings.
    EXPECT_FLOAT_EQ(document_area_of(*p.app).view_defaults().zoom, 2.5f);
    EXPECT_TRUE(p.node(Role::CheckBox, "Custom").flags.selected);
    EXPECT_FALSE(p.node(Role::CheckBox, "Fit to width").flags.selected);
    EXPECT_EQ(p.settings()["default_zoom"], "250%");
  }
}

TEST(Preferences, AutoLastsForTheSessionAndReadsBackAsBrazilianPortuguese) {
  Prefs p("en");
  p.choose("Interface language", "Auto");
  EXPECT_EQ(p.app->prefs.language, "auto");
  // Within the session the setting stays "auto", and it is written out like that. The change
  // happens on reading.
  const std::string stored = p.app->persist();
  EXPECT_EQ(nlohmann::json::parse(stored)["language"], "auto");
  // A second app plays the next start. Restoring "auto" gives "pt-br", so the choice of Auto does
  // not come back as such.
  auto next = FoliumApp::create();
  next->restore(stored);
  EXPECT_EQ(next->prefs.language, "pt-br");
}

TEST(Preferences, ToolsSideAsksTheWorkspaceEvenForTheCurrentSide) {
  Prefs p;
  // Fixes the starting side, so the first click below really asks for the side that is already in
  // use.
  ASSERT_FALSE(dock_of(*p.app).state().workspace.tools_on_right());
  EXPECT_TRUE(p.node(Role::Button, "Left").flags.selected);
  p.click(Role::Button, "Left");
  EXPECT_FALSE(dock_of(*p.app).state().workspace.tools_on_right());
  // Asking for the current side has to pass quietly: nothing moves and no notice is raised.
  EXPECT_FALSE(p.app->notice.text.has_value());
  p.click(Role::Button, "Right");
  EXPECT_TRUE(dock_of(*p.app).state().workspace.tools_on_right());
  // The buttons take their marks from the workspace, so they are read from a frame drawn after the
  // move.
  p.draw();
  EXPECT_TRUE(p.node(Role::Button, "Right").flags.selected);
}

TEST(Preferences, AuthorFieldCapsAtTwoHundredCharacters) {
  Prefs p;
  std::string long_name;
  for (int i = 0; i < 210; ++i) long_name += "\u00e9";  // two bytes each
  p.act(Role::TextField, "Name on new comments", ActionKind::SetValue, long_name);
  // The cap counts characters: 210 letters of two bytes each are cut to 200 letters, which is 400
  // bytes.
  EXPECT_EQ(comment_prefs_of(*p.app).author.size(), 400u);
  // Writes the setting directly and draws once, so the field holds "Ana" before typing is added at
  // its end.
  comment_prefs_of(*p.app).author = "Ana";
  p.draw();
  p.type_into("Name on new comments", " %s");
  // A percent sign is ordinary text in this field. Both the setting and the field must give "%s"
  // back literally and not take it for a format.
  EXPECT_EQ(comment_prefs_of(*p.app).author, "Ana %s");
  EXPECT_EQ(p.value(Role::TextField, "Name on new comments"), "Ana %s");
}

TEST(Preferences, JavaScriptHeadingStaysEnglishAndOkAndEscapeClose) {
  // Builds the dialog once in each language of the table. The heading is a name and has to read
  // the same in all of them.
  for (const auto& lang : i18n::LANGUAGES) {
    Prefs p(std::string(lang.code));
    EXPECT_TRUE(p.shows("JavaScript")) << lang.code;
  }
  Prefs p;
  // A setting is written at the moment of the click. OK merely closes the dialog, and the Escape
  // case further down shows that closing that way does not take a change back.
  p.click(Role::CheckBox, "Continuous scrolling");
  p.click(Role::Button, "OK");
  EXPECT_FALSE(p.app->dialog.has_value());
  EXPECT_FALSE(document_area_of(*p.app).view_defaults().continuous);
  // Opens the dialog again in the same app, so the second half starts from the settings the first
  // half left.
  p.app->dialog = Dialog{"Preferences"};
  p.settle();
  p.click(Role::CheckBox, "Slow");
  p.h.key(loom_ui::gui::Key::Escape);
  p.draw();
  EXPECT_FALSE(p.app->dialog.has_value());
  EXPECT_EQ(p.app->prefs.scroll_speed, folium_ui::scroll_speed::ScrollSpeed::Slow);
}

TEST(Preferences, EscapeWithAListOpenClosesOnlyTheList) {
  Prefs p;
  p.open("Interface size");
  ASSERT_FALSE(p.items().empty());
  // The open list takes the key first. If the dialog saw the same key press, both would close
  // together.
  p.h.key(loom_ui::gui::Key::Escape);
  // Two frames, so that a dialog closing one frame late would be noticed as well.
  p.draw();
  p.draw();
  EXPECT_TRUE(p.app->dialog.has_value());
  EXPECT_TRUE(p.items().empty());
}

// ---- Date formats ----

TEST(PreferencesDates, FreshStorePresetsAndCustom) {
  Prefs p;
  // An entry shows today's date in the preset, three spaces, then the pattern itself. With nothing
  // stored the default m/d/yyyy is in force.
  EXPECT_EQ(p.value(Role::Button, "Fill & Sign dates"), "3/5/2025   m/d/yyyy");
  EXPECT_EQ(p.value(Role::TextField, "Pattern"), "m/d/yyyy");
  EXPECT_TRUE(p.shows("Today: 3/5/2025"));
  p.open("Fill & Sign dates");
  ASSERT_EQ(p.items().size(), 12u);
  EXPECT_EQ(p.items()[4].label, "05.03.2025   dd.mm.yyyy");
  EXPECT_EQ(p.selected_items(), std::vector<std::string>{"3/5/2025   m/d/yyyy"});
  p.click(Role::MenuItem, "05.03.2025   dd.mm.yyyy");
  EXPECT_EQ(p.app->session.date_pattern, "dd.mm.yyyy");
  p.draw();
  EXPECT_EQ(p.value(Role::TextField, "Pattern"), "dd.mm.yyyy");
  // Back to the default stores no pattern, and the box still names that preset.
  p.choose("Fill & Sign dates", "3/5/2025   m/d/yyyy");
  EXPECT_FALSE(p.app->session.date_pattern.has_value());
  EXPECT_EQ(p.value(Role::Button, "Fill & Sign dates"), "3/5/2025   m/d/yyyy");
  // A valid pattern that is none of the presets; the box then says "Custom" without an example
  // date.
  p.app->session.date_pattern = "d.m.yy";
  p.draw();
  EXPECT_EQ(p.value(Role::Button, "Fill & Sign dates"), "Custom");
}

TEST(PreferencesDates, PatternFieldDraftAndMessages) {
  Prefs p;
  // Two values stand behind this field. session.date_pattern holds the last valid pattern and
  // js_date_pattern holds the typed text while it is not valid. Emptying the field sets the draft
  // to "" and leaves the pattern alone.
  p.clear_field("Pattern");
  // An empty field: the message in red, the stored pattern kept, the draft kept.
  EXPECT_FALSE(p.app->session.date_pattern.has_value());
  EXPECT_EQ(p.app->prefs.js_date_pattern, "");
  // Takes the wording from the check itself, so the test holds the dialog to the engine's message
  // without repeating it.
  const auto message = folium_engine::dates::check_date_format("");
  ASSERT_FALSE(message.has_value());
  EXPECT_TRUE(p.shows(message.error().message()));
  p.blur();
  // Leaving the field does not bring the stored pattern back while the draft is invalid, so the
  // user can return to the unfinished text.
  EXPECT_EQ(p.value(Role::TextField, "Pattern"), "");
  // Spaces around a valid pattern: stored trimmed, shown trimmed once the field is left.
  p.type_into("Pattern", "  dd.mm.yyyy  ");
  EXPECT_EQ(p.app->session.date_pattern, "dd.mm.yyyy");
  // While the field has the focus its text stays exactly as typed, even though the stored pattern
  // is already trimmed; replacing it in mid-typing would disturb the input.
  EXPECT_EQ(p.value(Role::TextField, "Pattern"), "  dd.mm.yyyy  ");
  EXPECT_TRUE(p.shows("Today: 05.03.2025"));
  p.blur();
  EXPECT_EQ(p.value(Role::TextField, "Pattern"), "dd.mm.yyyy");
  // A valid pattern ends the draft, so the field shows the stored pattern again.
  EXPECT_FALSE(p.app->prefs.js_date_pattern.has_value());
  // An invalid pattern keeps the last valid one.
  p.type_into("Pattern", "H");
  EXPECT_EQ(p.app->session.date_pattern, "dd.mm.yyyy");
  // The letter is added to the text already there, so the draft is "dd.mm.yyyyH". No example date
  // is shown for it.
  EXPECT_EQ(p.app->prefs.js_date_pattern, "dd.mm.yyyyH");
  EXPECT_FALSE(p.shows_containing("Today:"));
  // More than 64 characters never reach the field; the cap counts characters, so
  // two-byte ones are neither cut in half nor limited to 32.
  p.act(Role::TextField, "Pattern", ActionKind::SetValue, std::string(70, 'd'));
  EXPECT_EQ(p.value(Role::TextField, "Pattern").size(), 64u);
  std::string accented;
  for (int i = 0; i < 70; ++i) accented += "\u00e9";
  p.act(Role::TextField, "Pattern", ActionKind::SetValue, accented);
  const std::string shown = p.value(Role::TextField, "Pattern");
  EXPECT_EQ(shown.size(), 128u);
  EXPECT_TRUE(folium_cos::utf8::valid_utf8(shown));
}

TEST(PreferencesDates, UnwritableWarningAndDateLanguage) {
  Prefs p;
  ASSERT_TRUE(folium_engine::dates::set_date_language(p.app->session.date_language, "ja"));
  // Spells the month by name, which in Japanese needs characters that an all-number pattern does
  // not.
  ASSERT_TRUE(folium_engine::dates::set_date_format(p.app->session.date_pattern, "d mmmm yyyy"));
  p.draw();
  const std::string today = *p.app->date_text(std::nullopt);
  const std::string chars = folium_engine::dates::unwritable(today);
  // Without this guard an empty string would let the next check pass on the fixed part of the
  // message alone.
  ASSERT_FALSE(chars.empty());
  EXPECT_TRUE(p.shows_containing(chars + " can't be written into the PDF yet"));
  // The date language is still Japanese, but this pattern gives only digits and dots, so the
  // warning has to go.
  ASSERT_TRUE(folium_engine::dates::set_date_format(p.app->session.date_pattern, "dd.mm.yyyy"));
  p.draw();
  EXPECT_FALSE(p.shows_containing("can't be written"));
  EXPECT_EQ(p.value(Role::Button, "Language"), "\u65e5\u672c\u8a9e");
  p.open("Language");
  // "Same as interface" and the 22 languages; choosing the first clears the setting, so the date
  // language follows the interface again.
  ASSERT_EQ(p.items().size(), 23u);
  EXPECT_EQ(p.selected_items(), std::vector<std::string>{"\u65e5\u672c\u8a9e"});
  p.click(Role::MenuItem, "Same as interface (English)");
  EXPECT_FALSE(p.app->session.date_language.has_value());
  // A stored code the table does not know marks nothing.
  p.app->session.date_language = "xx";
  p.draw();
  EXPECT_EQ(p.value(Role::Button, "Language"), "Same as interface (English)");
  p.open("Language");
  EXPECT_TRUE(p.selected_items().empty());
}

TEST(PreferencesDates, LanguageRowLabelFollowsTheInterface) {
  {
    // The inner scope ends this fixture, and its reset to English, before the German one is built;
    // both use the same current language.
    Prefs p("pt-br");
    EXPECT_TRUE(p.find(Role::Button, "Idioma da data").has_value());
  }
  Prefs p("de");
  i18n::set_current(i18n::Lang::from_pref("de"));
  const std::string label(i18n::t("Language"));
  const std::string fallback =
      i18n::fmt(i18n::t("Same as interface ({language})"), {{"language", "Deutsch"}});
  // Both guards make sure German texts exist. If a lookup gave back the English key, the last
  // check could pass with an untranslated row.
  EXPECT_NE(label, "Language");
  EXPECT_NE(fallback, "Same as interface (Deutsch)");
  EXPECT_EQ(p.value(Role::Button, label), fallback);
}

// ---- Appearance ----

TEST(PreferencesAppearance, SystemDarkMarksTheDarkCardAndChoicesRunTheCommands) {
  Prefs p;
  // The preference is System, so the dark theme has to come from this value and not from a choice
  // in the dialog.
  p.h.ctx().set_system_theme(loom_ui::gui::Theme::Dark);
  p.app->set_theme_preference(Theme::System);
  p.settle();
  EXPECT_TRUE(p.app->dark);
  EXPECT_EQ(p.value(Role::Button, "Appearance mode"), "Use system setting");
  EXPECT_TRUE(p.shows("Active"));
  // "Active" sits in the dark card, right of the left one.
  const WidgetNode dark_title = p.node(Role::Label, "Dark theme");
  const WidgetNode active = p.node(Role::Label, "Active");
  EXPECT_GT(active.bounds.x0, dark_title.bounds.x0);
  // One radio per card, selected only in the card of the theme in force.
  EXPECT_FALSE(p.node(Role::CheckBox, "Light gray").flags.selected);
  EXPECT_TRUE(p.node(Role::CheckBox, "Dark gray").flags.selected);
  // Counts the radios, because a lookup by label would not notice a card drawn twice.
  std::size_t card_radios = 0;
  for (const auto& n : p.last())
    if (n.role == Role::CheckBox && (n.label == "Light gray" || n.label == "Dark gray")) ++card_radios;
  EXPECT_EQ(card_radios, 2u);
  // Activating a card's radio changes nothing.
  p.click(Role::CheckBox, "Light gray");
  EXPECT_TRUE(p.app->dark);
  EXPECT_EQ(p.app->prefs.theme, Theme::System);
  p.choose("Appearance mode", "Light");
  EXPECT_EQ(p.app->prefs.theme, Theme::Light);
  EXPECT_FALSE(p.app->dark);
  p.settle();
  EXPECT_TRUE(p.node(Role::CheckBox, "Light gray").flags.selected);
  EXPECT_FALSE(p.node(Role::CheckBox, "Dark gray").flags.selected);
  p.choose("Appearance mode", "Dark");
  EXPECT_EQ(p.app->prefs.theme, Theme::Dark);
  // Choosing the current one runs its command again.
  p.app->prefs.theme = Theme::Light;  // a change the command puts right again
  p.open("Appearance mode");
  p.app->prefs.theme = Theme::Dark;
  p.draw();
  // Puts the flag at odds with the preference, which already says Dark. Only running the command
  // again can make it true; a combo that skipped an unchanged choice would leave it false.
  p.app->dark = false;
  p.click(Role::MenuItem, "Dark");
  EXPECT_TRUE(p.app->dark);
}

TEST(PreferencesAppearance, PicturesIgnoreTheCurrentTheme) {
  // One list of positions and colours for each interface theme, light at index 0 and dark at index
  // 1.
  std::vector<std::pair<ImVec2, ImU32>> renders[2];
  for (int dark = 0; dark < 2; ++dark) {
    Harness h({600, 400});
    folium_ui::theme::apply(h.ctx(), dark == 1);
    // Both passes draw the same dark card in the same rectangle, so the applied theme is the only
    // thing that differs.
    folium_ui::testing::frame(h, 1, [&](loom_ui::gui::Ui& ui) {
      const auto painted = folium_ui::testing::painted_by(ui, [&] {
        folium_ui::appearance::picture(ui, {10, 10, 250, 128}, folium_ui::theme::ThemeKind::Dark);
      });
      for (const auto& v : painted.vertices) renders[dark].emplace_back(v.pos, v.col);
      // These colours must appear in the light pass too, so a picture that took its colours from
      // the current theme fails here already.
      EXPECT_TRUE(painted.has({38, 38, 42, 255}));
      EXPECT_TRUE(painted.has({25, 25, 28, 255}));
      EXPECT_TRUE(painted.has({48, 48, 48, 255}));
    });
  }
  // Has to hold before the loop, which uses one index for both lists.
  ASSERT_EQ(renders[0].size(), renders[1].size());
  for (std::size_t i = 0; i < renders[0].size(); ++i) {
    EXPECT_EQ(renders[0][i].first.x, renders[1][i].first.x);
    EXPECT_EQ(renders[0][i].first.y, renders[1][i].first.y);
    EXPECT_EQ(renders[0][i].second, renders[1][i].second);
  }
}

// ---- Reading colours ----

TEST(PreferencesReading, ModesColoursAndToggles) {
  Prefs p;
  EXPECT_EQ(p.value(Role::Button, "Replace document colours"), "Off");
  // The colour buttons and the toggles exist only while colours are replaced; Off is stored as no
  // value.
  EXPECT_FALSE(p.find(Role::Button, "Text").has_value());
  EXPECT_TRUE(p.shows("Colours are remapped while rendering; the document itself never changes."));
  // Choosing Custom from Off starts with black text on a white page. That equals a preset, so the
  // box names the preset and not "Custom".
  p.choose("Replace document colours", "Custom");
  ASSERT_TRUE(document_area_of(*p.app).reading_colors().has_value());
  EXPECT_EQ(*document_area_of(*p.app).reading_colors(), (ReadingColors{{0, 0, 0}, {255, 255, 255}, false, true}));
  EXPECT_EQ(p.value(Role::Button, "Replace document colours"), "Black on white");
  p.choose("Replace document colours", "White on black");
  EXPECT_EQ(p.value(Role::Button, "Text"), "#ffffff");
  // The box is matched against the presets by value: white text turned red on black fits none of
  // them, so it reads "Custom".
  p.act(Role::Button, "Text", ActionKind::SetValue, "#ff0000");
  p.draw();
  EXPECT_EQ(p.value(Role::Button, "Replace document colours"), "Custom");
  p.choose("Replace document colours", "Yellow on black");
  // The toggles take part in the match as well. The colours are still yellow on black, yet the box
  // no longer names that preset.
  p.click(Role::CheckBox, "Only change the colour of black text or line art");
  p.draw();
  EXPECT_EQ(p.value(Role::Button, "Replace document colours"), "Custom");
  p.choose("Replace document colours", "Off");
  EXPECT_FALSE(document_area_of(*p.app).reading_colors().has_value());
  EXPECT_FALSE(p.find(Role::CheckBox, "Change the colour of line art as well as text").has_value());
  EXPECT_TRUE(p.shows("Colours are remapped while rendering; the document itself never changes."));
}

TEST(PreferencesReading, EveryOpenTabRendersAgainOnlyWhenItsColoursChanged) {
  Prefs p;
  for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) p.open_doc(name);
  // Set after the documents are open, so the dialog is up over all three tabs.
  p.app->dialog = Dialog{"Preferences"};
  p.settle();
  // Leaves a marker in each view that rendering again clears. The page number in it has no meaning
  // of its own.
  const auto mark = [&] {
    for (auto& view : views_of(p.app->tabs)) view.render.slow_pages = {7};
  };
  // Counts the views whose marker is gone, so mark() has to come before the action being measured.
  const auto rendered_again = [&] {
    std::size_t n = 0;
    for (const auto& view : views_of(p.app->tabs)) n += view.render.slow_pages.empty() ? 1 : 0;
    return n;
  };
  mark();
  p.choose("Replace document colours", "Green on black");
  EXPECT_EQ(rendered_again(), 3u);
  for (const auto& view : views_of(p.app->tabs))
    EXPECT_EQ(p.app->session.get(view.doc)->render.reading_colors, document_area_of(*p.app).reading_colors());
  mark();
  // The same choice again changes no colours, so all the markers stay and no tab does needless
  // work.
  p.choose("Replace document colours", "Green on black");
  EXPECT_EQ(rendered_again(), 0u);
  p.click(Role::CheckBox, "Change the colour of line art as well as text");
  EXPECT_EQ(rendered_again(), 3u);
  // A tab closed meanwhile is simply no longer in the list.
  closing_of(*p.app).close_tab(1);
  p.draw();
  // Checks that the close went through, so that 2 below means every remaining tab.
  ASSERT_EQ(p.app->tabs.size(), 2u);
  // The toggle above cleared the markers, so they are set again for the tabs that are left.
  mark();
  p.choose("Replace document colours", "Yellow on black");
  EXPECT_EQ(rendered_again(), 2u);
  for (const auto& view : views_of(p.app->tabs))
    EXPECT_EQ(p.app->session.get(view.doc)->render.reading_colors, document_area_of(*p.app).reading_colors());
}

}  // namespace preferences_tests
