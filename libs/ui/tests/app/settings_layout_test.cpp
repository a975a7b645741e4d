// The settings file across versions: a state with every setting changed is written,
// read into a fresh state and written again unchanged; the files an earlier version
// wrote still load to the same state; and malformed values keep what a fresh state has.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "folium/ui/actions/action_wizard.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/home/pinned.hpp"
#include "folium/ui/comments/custom_stamps.hpp"
#include "folium/ui/app/signing.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "fresh_app.hpp"
#include <nlohmann/json.hpp>
#include "folium/engine/dates.hpp"
#include "folium/engine/session.hpp"
#include "folium/render/reading/reading_colors.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/panels/docking.hpp"
#include "folium/ui/app/settings.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/documents/family.hpp"
#include "folium/ui/comments/prefs.hpp"
#include "folium/ui/canvas/document_area.hpp"
#include "folium/ui/home/family.hpp"

namespace {

using folium_ui::FoliumApp;
using nlohmann::json;

// The path starts from the source directory, so the fixtures are found whatever directory the test
// is run from.
std::filesystem::path fixture(std::string_view name) {
  return folium_testing::source_dir() / "libs/ui/tests/fixtures" / name;
}

// A fresh state on a machine with a Brazilian locale and the user "Ana", where every
// file exists.
std::unique_ptr<FoliumApp> fresh_state() {
  // The predicate answers whether a path exists. Reading back drops recent files that are gone, so
  // paths such as "/docs/a.pdf" survive a restore here only because every path is said to exist.
  return settings_tests::fresh_app([](const std::string&) { return true; });
}

// Every setting away from its fresh value (the saved signature as drawn strokes).
std::unique_ptr<FoliumApp> changed_state() {
  namespace docking = folium_ui::docking;
  using N = docking::model::Node<docking::Panel>;
  using folium_ui::combine_ui::SortKey;
  // The values below have to be ones that reading back accepts unchanged: a value that gets
  // clamped or trimmed would differ after a restart, and the byte comparison with the fixtures
  // would fail.
  auto app = fresh_state();

  const std::string pem = folium_testing::read_file(fixture("trusted_certificate.pem"));
  // A certificate that fails to load leaves "trusted" as it was. That does not pass unnoticed,
  // because EverySettingSurvivesARestart demands that each key differ from its fresh value in some
  // state.
  auto certs =
      folium_sign::x509::load_certificates(std::vector<std::uint8_t>(pem.begin(), pem.end()));
  if (certs) app->session.set_trusted_certificates(std::move(*certs));
  // Step::from_id gives nothing for an id it does not know, and the result is dereferenced
  // unchecked, so the ids used here must be known ones. "sanitize" keeps no text, hence the empty
  // string.
  folium_ui::action_wizard_of(*app).actions() = {{"Prep",
                   "Footer, then clean",
                   {*folium_engine::actions::Step::from_id("add_footer", "p. 1"),
                    *folium_engine::actions::Step::from_id("sanitize", "")}}};
  app->prefs.animation_effects = folium_ui::motion::AnimationEffects::Off;
  app->prefs.decimal_comma = true;
  comment_prefs_of(*app).author = "Bea Lima";
  // The order has to name all five columns once each; a repeated or absent one makes reading back
  // refuse the columns altogether.
  combine_of(*app).columns.order = {SortKey::Size, SortKey::Name, SortKey::Warnings, SortKey::Modified,
                                SortKey::Pages};
  // 4000 is the widest a column may be, so it comes back unclamped, and 130.5 shows that fractions
  // are kept.
  combine_of(*app).columns.widths = std::array<float, 5>{130.5f, 200, 61, 90, 4000};
  combine_of(*app).view = true;
  combine_of(*app).zoom = 1.5f;
  // The pointer leads into the application's own comment styles, so the assignments below change
  // the state directly.
  auto* ink = comment_prefs_of(*app).style("comment.ink");
  ink->color = {0.25, 0.5, 0.75};
  ink->opacity = 0.5;
  ink->width = 3.5;
  ink->fill = folium_ui::comments::Rgb{0, 0.5, 1};
  comment_prefs_of(*app).style("comment.square")->fill = folium_ui::comments::Rgb{1, 1, 1};
  dock_of(*app).state().comments_closed = true;
  custom_stamps_of(*app).set_custom({
      {"Mine", "Ok", "ok.pdf", 1, folium_cos::bytes::make_buffer({'%', 'P', 'D', 'F'})}});
  (void)folium_engine::dates::set_date_format(app->session.date_pattern, "dd.mm.yyyy");
  (void)folium_engine::dates::set_date_language(app->session.date_language, std::string_view("de"));
  // Two pages side by side without continuous scrolling is written as "two-up-single"; with
  // continuous scrolling it would be "two-up".
  document_area_of(*app).view_defaults().two_up = true;
  document_area_of(*app).view_defaults().continuous = false;
  document_area_of(*app).view_defaults().highlight_fields = true;
  // Kind 3 is the zoom given as a percentage, and only with it does the number below count: 1.25
  // is written as "125%".
  document_area_of(*app).view_defaults().zoom_kind = 3;
  document_area_of(*app).view_defaults().zoom = 1.25f;
  app->prefs.default_mode = folium_ui::Mode::Edit;
  // Both ids have file paths, because ids whose path starts with "windows:" or "keychain:" are not
  // written. The second also carries a reason for being unusable, so both shapes of the entry
  // occur.
  signing_state_of(*app).digital_ids = {{"/ids/a.p12", "A", "CA", "a@x", "2030-01-01", std::nullopt},
                      {"/ids/b.p12", "B", "CA", "b@x", "2031", "expired"}};
  // This layout has no Tools panel, which agrees with the closed left side set below. A fresh
  // state has the left side open.
  dock_of(*app).state().workspace.layout.root =
      docking::split(docking::model::SplitSize::fixed_second(330),
                     N::tabs({docking::Panel::Canvas}), N::tabs({docking::Panel::Inspector}));
  dock_of(*app).state().left_open = false;
  dock_of(*app).state().right = folium_ui::RightPanel::Pages;
  app->prefs.fill_text_size = 14.5;
  app->prefs.flatten_fill_sign = true;
  signing_state_of(*app).initials = folium_ui::fill_sign::Typed{"BL"};
  app->session.javascript_off = true;
  app->prefs.language = "de";
  // Without this the session is not written and "last_session" stays null, so the stored files
  // below would not reach the text.
  app->prefs.reopen_last_session = true;
  document_files_of(*app).sessions().stored = folium_ui::last_session::LastSession{
      {{"/docs/a.pdf", 3}, {"/docs/b.pdf", 0}}, std::string("/docs/b.pdf")};
  // This flag makes the next save write the stored session in place of one gathered from the open
  // documents.
  document_files_of(*app).sessions().stored_current = true;
  pinned_of(*app).state.folders = {"/home/bea/docs", "/srv/shared"};
  // The first colour is the text and the second the background, so this is white on black.
  document_area_of(*app).reading_colors() =
      folium_render::reading::ReadingColors{{255, 255, 255}, {0, 0, 0}, true, false};
  home_of(*app).recent() = {{"a.pdf", "/docs/a.pdf", 3, 1200}, {"b.pdf", "/docs/b.pdf", 1, 90}};
  app->prefs.reload_changed_files = false;
  app->prefs.scroll_speed = folium_ui::scroll_speed::ScrollSpeed::Fast;
  signing_state_of(*app).graphic = folium_ui::sign_ui::GraphicFillSign{};
  // Two strokes, one with two points and one with a single point, so a lone dot must survive as
  // well. The coordinates are exact in a 32-bit float and come back equal.
  signing_state_of(*app).signature = folium_ui::fill_sign::Drawn{{{{0.5f, 1.25f}, {2, 3}}, {{4, 5}}}};
  // The setter is used because expect_same_settings compares the dark flag too, not just the
  // stored preference.
  app->set_theme_preference(folium_ui::Theme::Dark);
  app->prefs.ui_scale = 1.5f;
  app->prefs.units = folium_ui::units::Unit::Points;
  return app;
}

// The saved signature's other two kinds, each in a key of its own.
std::unique_ptr<FoliumApp> typed_signature_state() {
  auto app = changed_state();
  // The spaces around the name are part of the value: text is tested for being blank but is kept
  // untrimmed.
  signing_state_of(*app).signature = folium_ui::fill_sign::Typed{"  Bea Lima "};
  return app;
}
std::unique_ptr<FoliumApp> image_signature_state() {
  auto app = changed_state();
  // One pixel of four bytes, red, green, blue and alpha. The count has to match width times height
  // times four, since the result is dereferenced without a check.
  const auto png =
      *folium_engine::signature_image::SignatureImage::from_pixels({1, 2, 250, 255}, 1, 1);
  signing_state_of(*app).signature = folium_ui::fill_sign::Image{png};
  // The graphic takes the picture too, so "sign_graphic" is also covered in its object form and
  // not just as a plain name.
  signing_state_of(*app).graphic = folium_ui::fill_sign::Image{png};
  return app;
}

using StateMaker = std::unique_ptr<FoliumApp> (*)();
// The state is kept as a function, not an object, so that each test builds its own and no restore
// in one test can affect another.
struct Layout {
  const char* file;
  StateMaker state;
};
// A signature fills one of three keys and leaves the other two null, so no single state can move
// every key off its fresh value. The three rows together do.
constexpr Layout kPreviousLayouts[] = {
    {"settings_previous.json", changed_state},
    {"settings_previous_typed.json", typed_signature_state},
    {"settings_previous_image.json", image_signature_state},
};

// The session a restart reads back is the one the next save writes while it holds.
void keep_read_session(FoliumApp& app) {
  // Restoring puts the session in "last", while saving writes "stored". Without this copy a
  // restored state would not write the session it has just read, and the text would differ.
  document_files_of(app).sessions().stored = document_files_of(app).sessions().last;
  document_files_of(app).sessions().stored_current = true;
}

// The members the settings hold, compared one by one so that a failure names the field.
void expect_same_settings(const FoliumApp& a, const FoliumApp& b) {
  // A new setting needs a line here, or a restart could lose it and only the text comparisons
  // would notice. The session is left out, as the two sides hold it in different members.
  EXPECT_EQ(dock_of(a).state().workspace, dock_of(b).state().workspace);
  EXPECT_EQ(dock_of(a).state().left_open, dock_of(b).state().left_open);
  EXPECT_EQ(dock_of(a).state().right, dock_of(b).state().right);
  EXPECT_EQ(combine_of(a).columns, combine_of(b).columns);
  EXPECT_EQ(combine_of(a).view, combine_of(b).view);
  EXPECT_EQ(combine_of(a).zoom, combine_of(b).zoom);
  EXPECT_EQ(home_of(a).recent(), home_of(b).recent());
  EXPECT_EQ(pinned_of(a).state.folders, pinned_of(b).state.folders);
  EXPECT_EQ(a.prefs.reopen_last_session, b.prefs.reopen_last_session);
  EXPECT_EQ(a.prefs.reload_changed_files, b.prefs.reload_changed_files);
  EXPECT_EQ(a.prefs.theme, b.prefs.theme);
  EXPECT_EQ(a.dark, b.dark);
  EXPECT_EQ(a.prefs.scroll_speed, b.prefs.scroll_speed);
  EXPECT_EQ(a.prefs.animation_effects, b.prefs.animation_effects);
  EXPECT_EQ(a.prefs.units, b.prefs.units);
  EXPECT_EQ(a.prefs.decimal_comma, b.prefs.decimal_comma);
  EXPECT_EQ(document_area_of(a).reading_colors(), document_area_of(b).reading_colors());
  EXPECT_EQ(a.prefs.ui_scale, b.prefs.ui_scale);
  EXPECT_EQ(a.prefs.default_mode, b.prefs.default_mode);
  EXPECT_EQ(document_area_of(a).view_defaults(), document_area_of(b).view_defaults());
  EXPECT_EQ(a.prefs.language, b.prefs.language);
  EXPECT_EQ(a.session.date_pattern, b.session.date_pattern);
  EXPECT_EQ(a.session.date_language, b.session.date_language);
  EXPECT_EQ(a.prefs.flatten_fill_sign, b.prefs.flatten_fill_sign);
  EXPECT_EQ(a.prefs.fill_text_size, b.prefs.fill_text_size);
  EXPECT_EQ(signing_state_of(a).signature, signing_state_of(b).signature);
  EXPECT_EQ(signing_state_of(a).initials, signing_state_of(b).initials);
  EXPECT_EQ(dock_of(a).state().comments_closed, dock_of(b).state().comments_closed);
  EXPECT_EQ(comment_prefs_of(a), comment_prefs_of(b));
  EXPECT_EQ(custom_stamps_of(a).custom(), custom_stamps_of(b).custom());
  EXPECT_EQ(signing_state_of(a).graphic, signing_state_of(b).graphic);
  EXPECT_EQ(signing_state_of(a).digital_ids, signing_state_of(b).digital_ids);
  EXPECT_EQ(folium_ui::action_wizard_of(a).actions(), folium_ui::action_wizard_of(b).actions());
  EXPECT_EQ(a.session.javascript_off, b.session.javascript_off);
  // Both pointers are dereferenced next, so a null one has to stop here. The assertion leaves only
  // this function, and the calling test goes on, which is why this check comes last.
  ASSERT_TRUE(a.session.trusted && b.session.trusted);
  EXPECT_EQ(a.session.trusted->certificates, b.session.trusted->certificates);
}

TEST(SettingsLayout, RegistryCoversThePreviousLayout) {
  const auto& all = folium_ui::settings::registered().all();
  std::set<std::string> keys;
  for (const auto& s : all) {
    // The insertion reports false for a key already in the set, so a duplicate is named here; the
    // comparison of sets below could not show it.
    EXPECT_TRUE(keys.insert(std::string(s.key)).second) << "registered twice: " << s.key;
  }
  // Exactly the keys the previous layout wrote.
  const json previous = json::parse(folium_testing::read_file(fixture("settings_previous.json")));
  std::set<std::string> previous_keys;
  for (const auto& [key, value] : previous.items()) previous_keys.insert(key);
  // Equality works both ways: a key that was added and a key that was removed each fail, and the
  // fixture has to change along with the registry.
  EXPECT_EQ(keys, previous_keys);
}

// The application's registry holds every family's keys in the order of reading back, each
// bound once to its family's state.
TEST(SettingsLayout, EveryRegisteredKeyIsBoundOnceByItsFamily) {
  // The application stays in a local variable for the whole test, because the registry's callbacks
  // work on its state.
  const auto app = fresh_state();
  const folium_ui::settings::Registry& bound = folium_ui::settings_registry(*app);
  EXPECT_EQ(bound.unbound(), std::vector<std::string_view>{});
  EXPECT_EQ(bound.misbound(), std::vector<std::string>{});
  // Vectors and not sets, because the final comparison also checks the order, which is the order
  // in which settings are read back.
  std::vector<std::string_view> keys, registered;
  for (const auto& s : bound.all()) {
    keys.push_back(s.key);
    EXPECT_TRUE(s.write) << s.key;
  }
  for (const auto& s : folium_ui::settings::registered().all()) {
    registered.push_back(s.key);
    // The shared table only describes the keys. A callback found in it would mean that a family
    // had bound its state there and not in the application's own registry.
    EXPECT_FALSE(s.write || s.read) << "bound to nothing: " << s.key;
  }
  EXPECT_EQ(keys, registered);
}

// A key is bound once, and only a key that was added: a mistaken binding is listed and the
// first one stays.
TEST(SettingsRegistry, BindingAKeyNotAddedOrASecondTimeIsCaughtAndTheFirstStays) {
  using folium_ui::settings::Key;
  using folium_ui::settings::Saved;
  // The fresh value is given as JSON text, so "null" stands for a JSON null and not for a word.
  constexpr Key kKeys[] = {{.key = "a", .fresh = "1"}, {.key = "b", .fresh = "null"}};
  folium_ui::settings::Registry registry;
  registry.add(kKeys);
  // The counter shows which binding is kept: only the first one for "a" has a reader, so a count
  // of 1 means that the second did not replace it.
  int read = 0;
  registry.bind(
      "a", [] { return json(1); }, [&read](const Saved&) { ++read; });
  registry.bind("a", [] { return json(2); });
  registry.bind("c", [] { return json(3); });
  // The second binding of "a" and the binding of the unknown "c" are listed in the order they were
  // made. "b" was added but never bound, so it shows up as unbound instead.
  EXPECT_EQ(registry.misbound(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(registry.unbound(), std::vector<std::string_view>{"b"});
  ASSERT_EQ(registry.all().size(), 2u);
  const folium_ui::settings::Setting* a = registry.find("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->write(), json(1));
  const json root = json::object();
  a->read(Saved(root, "{}"));
  EXPECT_EQ(read, 1);
  EXPECT_EQ(registry.find("c"), nullptr);
}

TEST(SettingsLayout, FreshStateWritesThePreviousDefaults) {
  // The whole text is compared, so key order, number format and spacing count as well as the
  // values.
  const std::string text = fresh_state()->persist();
  EXPECT_EQ(text, folium_testing::read_file(fixture("settings_defaults.json")));
  const json j = json::parse(text);
  for (const auto& s : folium_ui::settings::registered().all()) {
    // A key without a declared fresh value is covered only by the comparison with the fixture
    // above.
    if (s.fresh.empty()) continue;
    EXPECT_EQ(j.at(std::string(s.key)), json::parse(s.fresh)) << s.key;
  }
}

TEST(SettingsLayout, EverySettingSurvivesARestart) {
  const json fresh = json::parse(fresh_state()->persist());
  // Gathered over all three states and checked after the loop, since the signature keys differ
  // from fresh in one state each.
  std::set<std::string> changed_somewhere;
  for (const auto& layout : kPreviousLayouts) {
    SCOPED_TRACE(layout.file);
    const auto before = layout.state();
    const std::string text = before->persist();
    // The same state writes what the previous layout wrote, byte for byte.
    EXPECT_EQ(text, folium_testing::read_file(fixture(layout.file)));
    const json written = json::parse(text);
    for (const auto& [key, value] : written.items())
      if (value != fresh.at(key)) changed_somewhere.insert(key);

    auto after = fresh_state();
    after->restore(text);
    // The session is compared here, where "last" on the restored side must match "stored" on the
    // original; expect_same_settings does not look at it.
    EXPECT_EQ(document_files_of(*after).sessions().last, *document_files_of(*before).sessions().stored);
    keep_read_session(*after);
    expect_same_settings(*after, *before);
    // Equal members are not enough: the second save has to give the same bytes, which also catches
    // a value that is read correctly but written differently.
    EXPECT_EQ(after->persist(), text);
  }
  // Each setting was away from its fresh value in one of the states.
  for (const auto& [key, value] : fresh.items())
    EXPECT_TRUE(changed_somewhere.contains(key)) << key;
}

TEST(SettingsLayout, PreviousLayoutFilesLoad) {
  for (const auto& layout : kPreviousLayouts) {
    SCOPED_TRACE(layout.file);
    const std::string text = folium_testing::read_file(fixture(layout.file));
    // Restoring an empty text changes nothing, so an empty fixture would only produce a long list
    // of misleading differences below.
    ASSERT_FALSE(text.empty());
    auto loaded = fresh_state();
    loaded->restore(text);
    keep_read_session(*loaded);
    // The expected state is built afresh from code and lives until this statement ends, so the
    // fixture is checked against known values and not against another load.
    expect_same_settings(*loaded, *layout.state());
    EXPECT_EQ(loaded->persist(), text);
  }
}

TEST(SettingsLayout, MalformedValuesKeepWhatThereWas) {
  // Settings that assign their fall-back whenever their key is unreadable.
  const std::set<std::string> falls_back{"actions", "combine_columns", "custom_stamps",
                                         "sign_graphic", "ui_scale"};
  // This is the JSON string "nan" with its quotes, which parses well and has the wrong type. A
  // bare NaN is no JSON at all and is tried at the end.
  const std::string nan = "\"nan\"";
  const std::string huge = "1e300";  // beyond a 32-bit float
  // Each value is JSON text that parses but does not suit its key. Several are near misses: 0.49
  // and 3.01 for the scale, 256 for a colour byte, four good widths and one too large, or a name
  // in the wrong letter case.
  const std::vector<std::pair<std::string, std::vector<std::string>>> rows{
      {"actions", {"\"x\"", "{}", R"([{"name":5,"steps":[]}])"}},
      {"animation_effects", {"\"OFF\"", "2", "null"}},
      {"author", {"\"   \"", "5", "[\"Ana\"]"}},
      {"combine_columns",
       {"[]", R"({"order":"name"})", R"({"widths":[130,130,130]})",
        R"({"widths":[130,130,130,130,1e300]})",
        R"({"order":["name","name","pages","modified","warnings"]})"}},
      {"combine_view", {"\"List\"", "1", "true"}},
      {"combine_zoom", {"\"1.5\"", "true", nan, huge, "null"}},
      {"comment_styles",
       {"\"x\"",
        R"([{"tool":"comment.ink","width":"3","opacity":null,"color":[1,2],"fill":"red"}])",
        R"([{"tool":"comment.nope","width":3}])"}},
      {"comments_panel_closed", {"1", "\"true\""}},
      {"custom_stamps", {"\"x\"", R"([{"name":"n"}])"}},
      {"date_format", {"5", "null"}},
      {"date_language", {"5", "true"}},
      {"default_layout", {"\"three-up\"", "true"}},
      {"default_mode", {"\"Read\"", "1"}},
      {"default_zoom", {"\"7%\"", "\"7000\"", "1.25", nan}},
      {"digital_ids", {"\"x\"", R"([{"path":"/c","name":"C"}])"}},
      {"docking", {"5", "\"x\""}},
      {"docking_left_open", {"\"false\""}},
      {"docking_right", {"\"Nope\"", "5"}},
      {"fill_text_size", {"3.99", "300.5", "\"12\"", nan, huge}},
      {"flatten_fill_sign", {"1", "\"true\""}},
      {"highlight_fields", {"1", "\"true\""}},
      {"initials", {"5", R"({"Nope":1})"}},
      {"javascript", {"\"false\"", "0"}},
      {"language", {"\"xx-yy\"", "5"}},
      {"last_session", {"\"x\"", R"({"files":"x"})"}},
      {"pinned_folders", {"\"x\"", "{}"}},
      {"reading_colors", {"\"x\"", R"({"params":[[1,2,3],[4,5,256],true,false]})"}},
      {"recent", {"{}", R"([{"name":"n","path":"/p","pages":-1,"size":1}])"}},
      {"reload_changed_files", {"0", "\"no\""}},
      {"reopen_last_session", {"\"yes\"", "1"}},
      {"scroll_speed", {"7", "\"quick\""}},
      {"sign_graphic", {"\"Other\"", "5"}},
      {"signature", {"[[[1,1e300]]]", "\"x\""}},
      {"signature_image", {R"({"Typed":"x"})", R"({"Image":"***"})"}},
      {"signature_text", {"\"   \"", "5"}},
      {"theme", {"\"dark\"", "3"}},
      {"trusted", {"[5]", "\"x\"", R"(["-----BEGIN CERTIFICATE-----",7])"}},
      {"ui_scale", {"0.49", "3.01", "\"1.5\"", nan, huge}},
      {"units", {"\"furlongs\"", "1"}},
      {"decimal_separator", {"\"Comma\"", "true", "\",\""}},
  };
  const std::string fresh_text = fresh_state()->persist();
  const json fresh = json::parse(fresh_text);
  // The changed state has a drawn signature, so the value to keep for "signature_text" and
  // "signature_image" is null.
  const json changed = json::parse(changed_state()->persist());
  std::set<std::string> covered;
  for (const auto& [key, values] : rows) {
    covered.insert(key);
    for (const auto& value : values) {
      // The value goes in as it is, without escaping, giving for example {"ui_scale":0.49}. The
      // text holds one key only, so all others are absent.
      const std::string text = "{\"" + key + "\":" + value + "}";
      SCOPED_TRACE(text);
      // A fresh state stays fresh in every setting.
      auto app = fresh_state();
      app->restore(text);
      // The whole text is compared, so a malformed value may not disturb any other setting either.
      EXPECT_EQ(app->persist(), fresh_text);
      // A changed state keeps its value, or takes the fall-back.
      auto kept = changed_state();
      kept->restore(text);
      // Only the one key is compared. The settings that fall back do so for an absent key too, so
      // a text holding just "theme" also resets the scale, and the whole texts would differ.
      EXPECT_EQ(json::parse(kept->persist()).at(key),
                falls_back.contains(key) ? fresh.at(key) : changed.at(key));
    }
  }
  // A new setting without a row of malformed values fails here.
  for (const auto& [key, value] : fresh.items())
    EXPECT_TRUE(covered.contains(key)) << "no malformed values for " << key;

  // Texts that are not JSON, or hold numbers JSON has not or no double holds, change
  // nothing.
  for (const char* text : {R"({"combine_zoom":NaN})", R"({"ui_scale":Infinity})",
                           R"({"ui_scale":1e999})", R"({"fill_text_size":-1e999})", "{\"", "nan"}) {
    SCOPED_TRACE(text);
    auto app = changed_state();
    const std::string before = app->persist();
    app->restore(text);
    // The whole text can be compared this time: when parsing fails, nothing is read at all, so
    // even the settings that fall back on an absent key keep their values.
    EXPECT_EQ(app->persist(), before);
  }
}

}  // namespace
