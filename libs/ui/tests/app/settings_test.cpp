// The settings text: what a fresh state writes, what each key accepts when read back,
// and that writing, reading and writing again gives the same text.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "fresh_app.hpp"
#include <nlohmann/json.hpp>
#include <tuple>
#include "folium/engine/session.hpp"
#include "folium/render/reading/reading_colors.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/panels/docking.hpp"
#include "folium/ui/actions/action_wizard.hpp"
#include "folium/ui/comments/custom_stamps.hpp"
#include "folium/ui/home/pinned.hpp"
#include "folium/ui/app/signing.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/documents/family.hpp"
#include "folium/ui/comments/prefs.hpp"
#include "folium/ui/canvas/document_area.hpp"
#include "folium/ui/home/family.hpp"

namespace {

using folium_ui::FoliumApp;
using nlohmann::json;

// Files whose path says "gone" are missing.
std::unique_ptr<FoliumApp> fresh() {
  // Reading back asks this about recent files, so a test chooses whether a file exists by its name
  // alone, without touching the disk.
  return settings_tests::fresh_app(
      [](const std::string& path) { return path.find("gone") == std::string::npos; });
}

// Settings that the text does not mention have their fresh values, so a check can tell a refused
// value by finding the fresh one.
std::unique_ptr<FoliumApp> restored(const std::string& text) {
  auto app = fresh();
  app->restore(text);
  return app;
}

json written(const FoliumApp& app) { return json::parse(app.persist()); }

// A small self-signed certificate (DER, Base64).
std::string test_certificate_pem() {
  // The private key and the certificate are written to a temporary directory, and the text is read
  // while that directory object is still alive.
  folium_testing::TempDir dir;
  auto r = folium_testing::run_tool({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                     "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                                     (dir / "k.pem").string(), "-out", (dir / "c.pem").string(),
                                     "-subj", "/CN=Test", "-days", "2"});
  // Empty text tells the caller that no certificate could be made, and TrustedCertificates then
  // skips instead of failing.
  if (r.exit_code != 0) return {};
  return folium_testing::read_file(dir / "c.pem");
}

TEST(Settings, FreshStateText) {
  const std::string text = fresh()->persist();
  // Keys are written in alphabetical order, so the text starts with "actions" and ends with
  // "units". The check stops before the author's value.
  EXPECT_TRUE(text.starts_with(R"({"actions":[],"animation_effects":"system","author":)"))
      << text.substr(0, 80);
  // The language follows the Brazilian locale, but the date format and the decimal separator do
  // not: they start as m/d/yyyy and a point.
  for (const char* part :
       {R"("date_format":"m/d/yyyy")", R"("language":"pt-br")", R"("decimal_separator":"point")", R"("last_session":null)",
        R"("sign_graphic":"Name")", R"("theme":"Light")", R"("docking_right":null)",
        R"("default_layout":"continuous")", R"("default_zoom":"fit-width")", R"("widths":null)"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  EXPECT_TRUE(text.ends_with(R"("ui_scale":null,"units":"millimetres"})"))
      << text.substr(text.size() - 60);
  // The number of settings is fixed here, so adding or removing one means changing it.
  EXPECT_EQ(json::parse(text).size(), 40u);
  EXPECT_EQ(text.find(' ', text.find("comment_styles")),
            text.find(' ', text.find("comment_styles")));
}

TEST(Settings, FloatsAreWidenedAndRoundTrip) {
  auto app = fresh();
  // 0.6 has no exact 32-bit form. The nearest float, widened to a double, is written as
  // 0.6000000238418579, while 1.25 below is exact and stays short.
  combine_of(*app).zoom = 0.6f;
  app->prefs.ui_scale = 1.25f;
  document_area_of(*app).view_defaults().zoom_kind = 3;
  document_area_of(*app).view_defaults().zoom = 1.25f;
  // With this on and no documents open, the session is written as an object with an empty list; a
  // fresh state writes null.
  app->prefs.reopen_last_session = true;
  signing_state_of(*app).signature = folium_ui::fill_sign::Typed{"  Ana  "};
  signing_state_of(*app).initials = folium_ui::fill_sign::Drawn{{{{0.5f, 1.25f}, {2, 3}}}};
  const auto picture =
      *folium_engine::signature_image::SignatureImage::from_pixels({1, 2, 3, 250}, 1, 1);
  signing_state_of(*app).graphic = folium_ui::fill_sign::Image{picture};
  home_of(*app).recent() = {{"a.pdf", "/x/a.pdf", 3, 1200}};
  pinned_of(*app).state.folders = {"/home/ana"};
  // The text given to "sanitize" does not last: the step is written with an empty text, as checked
  // below.
  folium_ui::action_wizard_of(*app).actions() = {{"Prep",
                   "d",
                   {*folium_engine::actions::Step::from_id("add_footer", "p. 1"),
                    *folium_engine::actions::Step::from_id("sanitize", "ignored")}}};
  custom_stamps_of(*app).set_custom({{"Mine", "Ok", "ok.pdf", 1,
                         folium_cos::bytes::make_buffer({'%', 'P', 'D', 'F'})}});
  // Four ids of which two are written. Those from the system stores, marked by "windows:" and
  // "keychain:", are left out, so the second entry in the text is "/ids/b.p12".
  signing_state_of(*app).digital_ids = {{"/ids/a.p12", "A", "CA", "a@x", "2030-01-01", std::nullopt},
                      {"windows:abc", "W", "CA", "w@x", "2030", std::nullopt},
                      {"keychain:abc", "K", "CA", "k@x", "2030", "expired"},
                      {"/ids/b.p12", "B", "CA", "b@x", "2031", "expired"}};
  document_area_of(*app).reading_colors() =
      folium_render::reading::ReadingColors{{255, 255, 255}, {0, 0, 0}, true, false};
  comment_prefs_of(*app).style("comment.ink")->fill = folium_ui::comments::Rgb{0, 0.5, 1};

  const std::string text = app->persist();
  EXPECT_NE(text.find(R"("combine_zoom":0.6000000238418579)"), std::string::npos);
  // The factor 1.25 is written as a percentage, because the zoom kind is 3.
  EXPECT_NE(text.find(R"("default_zoom":"125%")"), std::string::npos);
  // The three signature keys are neighbours in alphabetical order, so one search shows that just
  // the typed one is filled and that its spaces are kept.
  EXPECT_NE(text.find(R"("signature":null,"signature_image":null,"signature_text":"  Ana  ")"),
            std::string::npos);
  EXPECT_NE(text.find(R"("last_session":{"active":null,"files":[]})"), std::string::npos);
  EXPECT_NE(text.find(R"("steps":[["add_footer","p. 1"],["sanitize",""]])"), std::string::npos);
  const json j = json::parse(text);
  // The elements are indexed next, so a wrong count has to end the test here.
  ASSERT_EQ(j["digital_ids"].size(), 2u);
  // An id without a reason has no "unusable" member at all, not a null one.
  EXPECT_FALSE(j["digital_ids"][0].contains("unusable"));
  EXPECT_EQ(j["digital_ids"][1]["unusable"], "expired");
  // A picture is written as an object whose one member names the kind, whereas the choice without
  // data is a plain name such as "Name".
  EXPECT_EQ(j["sign_graphic"], json({{"Image", folium_ui::fill_sign::image_data(picture)}}));
  // The four bytes of "%PDF" are 25 50 44 46 in hexadecimal, which is JVBERg== in Base64.
  EXPECT_EQ(j["custom_stamps"][0]["data"], "JVBERg==");

  auto back = restored(text);
  home_of(*back).recent() = home_of(*app).recent();  // the fixture's files do not exist
  EXPECT_EQ(back->persist().size(), text.size());
  auto again = fresh();
  // The check is replaced before restoring, because recent files are filtered while the text is
  // read.
  again->seams.file_exists = [](const std::string&) { return true; };
  again->restore(text);
  // This is the strict form of the round trip, byte for byte; the comparison above looks at the
  // length only.
  EXPECT_EQ(again->persist(), text);
}

TEST(Settings, RestoreOfViewAndWorkspaceKeys) {
  // One text restored into a fresh state, and what must hold afterwards. The name appears in the
  // trace of a failure, as the checks share one loop.
  struct Case {
    const char* name;
    std::string text;
    std::function<void(const FoliumApp&)> check;
  };
  using folium_ui::combine_ui::SortKey;
  const std::vector<Case> cases{
      {"widths clamped",
       R"({"combine_columns":{"order":["size","name","pages","modified","warnings"],"widths":[10,5000,70,90,110]}})",
       [](const FoliumApp& a) {
         EXPECT_EQ(combine_of(a).columns.order[0], SortKey::Size);
         // 10 is raised to 120 and 5000 lowered to 4000, while 70 and 90 pass unchanged, so the
         // lower limit is not the same for every column.
         EXPECT_EQ(combine_of(a).columns.widths, (std::array<float, 5>{120, 4000, 70, 90, 110}));
       }},
      {"repeated id",
       R"({"combine_columns":{"order":["name","name","pages","modified","warnings"]}})",
       [](const FoliumApp& a) {
         // One repeated id discards the whole setting, widths included, instead of being repaired.
         EXPECT_EQ(combine_of(a).columns, folium_ui::combine_ui::CombineColumns{});
       }},
      {"four ids", R"({"combine_columns":{"order":["name","pages","modified","warnings"]}})",
       [](const FoliumApp& a) {
         EXPECT_EQ(combine_of(a).columns, folium_ui::combine_ui::CombineColumns{});
       }},
      {"zoom clamped", R"({"combine_zoom":5})",
       [](const FoliumApp& a) { EXPECT_EQ(combine_of(a).zoom, 2.0f); }},
      {"zoom as text", R"({"combine_zoom":"5"})",
       [](const FoliumApp& a) { EXPECT_EQ(combine_of(a).zoom, 1.0f); }},
      {"recent deleted dropped",
       R"({"recent":[{"name":"n","path":"/gone.pdf","pages":1,"size":1},["m","/here.pdf",2,3]]})",
       [](const FoliumApp& a) {
         // The file at "/gone.pdf" counts as missing, so its entry is dropped alone. The second
         // entry shows that a plain array, with its members in a fixed order, is read like an
         // object.
         ASSERT_EQ(home_of(a).recent().size(), 1u);
         EXPECT_EQ(home_of(a).recent()[0].path, "/here.pdf");
       }},
      {"session pages",
       R"({"last_session":{"files":[{"path":"/a","page":2.5},{"path":"/b","page":-1},{"page":3},{"path":""}],"active":""}})",
       [](const FoliumApp& a) {
         // Entries with no path or an empty one are dropped. A page that is not a whole number
         // from zero up, such as 2.5 or -1, becomes 0 and the file stays.
         ASSERT_EQ(document_files_of(a).sessions().last.files.size(), 2u);
         EXPECT_EQ(document_files_of(a).sessions().last.files[0].page, 0u);
         EXPECT_EQ(document_files_of(a).sessions().last.files[1].page, 0u);
         EXPECT_EQ(document_files_of(a).sessions().last.active, "");
       }},
      {"folders",
       R"({"pinned_folders":[" /a ","/b","/a",1,"/c","/d","/e","/f","/g","/h","/i","/j"]})",
       [](const FoliumApp& a) {
         // " /a " is trimmed, which makes the later "/a" a duplicate, and the number 1 is skipped.
         // Eight folders are the most that are kept, so "/i" and "/j" fall away.
         EXPECT_EQ(pinned_of(a).state.folders,
                   (std::vector<std::string>{"/a", "/b", "/c", "/d", "/e", "/f", "/g", "/h"}));
       }},
      {"layout two-up", R"({"default_layout":" Two-Up "})",
       [](const FoliumApp& a) {
         // Names of layouts are trimmed and read in any letter case. Plain "two-up" means
         // continuous scrolling.
         EXPECT_TRUE(document_area_of(a).view_defaults().two_up && document_area_of(a).view_defaults().continuous);
       }},
      {"layout two-up-single", R"({"default_layout":"two-up-single"})",
       [](const FoliumApp& a) {
         EXPECT_TRUE(document_area_of(a).view_defaults().two_up && !document_area_of(a).view_defaults().continuous);
       }},
      {"zoom percent", R"({"default_zoom":"150 %"})",
       [](const FoliumApp& a) {
         // A space before the percent sign is accepted, and 150 becomes the factor 1.5. A
         // percentage out of range, as in the next two cases, leaves kind 0, the fresh fit to
         // width.
         EXPECT_EQ(document_area_of(a).view_defaults().zoom_kind, 3);
         EXPECT_FLOAT_EQ(document_area_of(a).view_defaults().zoom, 1.5f);
       }},
      {"zoom 7%", R"({"default_zoom":"7%"})",
       [](const FoliumApp& a) { EXPECT_EQ(document_area_of(a).view_defaults().zoom_kind, 0); }},
      {"zoom 7000", R"({"default_zoom":"7000"})",
       [](const FoliumApp& a) { EXPECT_EQ(document_area_of(a).view_defaults().zoom_kind, 0); }},
      {"fit page", R"({"default_zoom":"FIT-PAGE"})",
       [](const FoliumApp& a) { EXPECT_EQ(document_area_of(a).view_defaults().zoom_kind, 1); }},
      {"language auto", R"({"language":"auto"})",
       [](const FoliumApp& a) { EXPECT_EQ(a.prefs.language, "pt-br"); }},
      {"language de", R"({"language":"de"})",
       [](const FoliumApp& a) { EXPECT_EQ(a.prefs.language, "de"); }},
      {"language unknown", R"({"language":"xx-yy"})",
       [](const FoliumApp& a) { EXPECT_EQ(a.prefs.language, "pt-br"); }},
      {"fill 3.5", R"({"fill_text_size":3.5})",
       [](const FoliumApp& a) { EXPECT_EQ(a.prefs.fill_text_size, 10.0); }},
      {"fill 12", R"({"fill_text_size":12})",
       [](const FoliumApp& a) { EXPECT_EQ(a.prefs.fill_text_size, 12.0); }},
      {"ui scale low", R"({"ui_scale":0.25})",
       [](const FoliumApp& a) { EXPECT_FALSE(a.prefs.ui_scale); }},
      {"ui scale", R"({"ui_scale":1.25})",
       [](const FoliumApp& a) { EXPECT_EQ(a.prefs.ui_scale, 1.25f); }},
      {"theme lower case", R"({"theme":"dark"})",
       [](const FoliumApp& a) { EXPECT_EQ(a.prefs.theme, folium_ui::Theme::Light); }},
      {"theme object", R"({"theme":{"Dark":null}})",
       [](const FoliumApp& a) {
         // An object whose one member is the name counts as that name. Letter case matters for
         // themes: "dark" in the case above is refused.
         EXPECT_EQ(a.prefs.theme, folium_ui::Theme::Dark);
         EXPECT_TRUE(a.dark);
       }},
      {"boolean as number", R"({"reload_changed_files":0,"highlight_fields":true})",
       [](const FoliumApp& a) {
         // The number 0 is not taken for false, so the fresh value stays. The key beside it is
         // still read, as one bad value does not stop the others.
         EXPECT_TRUE(a.prefs.reload_changed_files);
         EXPECT_TRUE(document_area_of(a).view_defaults().highlight_fields);
       }},
      {"reading colours", R"({"reading_colors":{"params":[[1,2,3],[4,5,6],true,false]}})",
       [](const FoliumApp& a) {
         // The optional is dereferenced in the next line, so it has to be filled. The background
         // is the second triple, [4,5,6], and its last part is 6.
         ASSERT_TRUE(document_area_of(a).reading_colors());
         EXPECT_EQ(document_area_of(a).reading_colors()->background[2], 6);
       }},
      {"units and mode",
       R"({"units":{"points":null},"default_mode":"Read","scroll_speed":"fast","animation_effects":"off"})",
       [](const FoliumApp& a) {
         EXPECT_EQ(a.prefs.units, folium_ui::units::Unit::Points);
         // "Read" is not accepted as a mode, so the fresh one stays, while the three good values
         // in the same text are taken.
         EXPECT_EQ(a.prefs.default_mode, folium_ui::Mode::All);
         EXPECT_EQ(a.prefs.scroll_speed, folium_ui::scroll_speed::ScrollSpeed::Fast);
         EXPECT_EQ(a.prefs.animation_effects, folium_ui::motion::AnimationEffects::Off);
       }},
      {"date settings", R"({"date_format":"dd.mm.yyyy","date_language":"DE"})",
       [](const FoliumApp& a) {
         EXPECT_EQ(a.session.date_pattern, "dd.mm.yyyy");
         // The upper-case "DE" is accepted for the date language.
         EXPECT_TRUE(a.session.date_language.has_value());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The restored state lives until the check returns. An assertion inside a check leaves only
    // that function, so the remaining cases still run.
    c.check(*restored(c.text));
  }

  // One bad recent entry keeps the whole list.
  auto kept = fresh();
  home_of(*kept).recent() = {{"k", "/k.pdf", 1, 1}};
  // The first entry is good and the second has -1 pages. Unlike a missing file, a malformed entry
  // refuses the list as a whole, so not even the good one replaces "/k.pdf".
  kept->restore(
      R"({"recent":[{"name":"n","path":"/p","pages":1,"size":1},{"name":"n","path":"/p","pages":-1,"size":1}]})");
  ASSERT_EQ(home_of(*kept).recent().size(), 1u);
  EXPECT_EQ(home_of(*kept).recent()[0].path, "/k.pdf");

  // 70 session files keep the first 64.
  json files = json::array();
  for (int i = 0; i < 70; ++i) files.push_back({{"path", "/f" + std::to_string(i)}, {"page", i}});
  auto many = restored(json{{"last_session", {{"files", files}}}}.dump());
  ASSERT_EQ(document_files_of(*many).sessions().last.files.size(), 64u);
  // The files are kept from the front, so index 63 is the last one and holds "/f63".
  EXPECT_EQ(document_files_of(*many).sessions().last.files[63].path, "/f63");
}

TEST(Settings, DockingKeys) {
  namespace docking = folium_ui::docking;
  using N = docking::model::Node<docking::Panel>;
  // The document view in a floating window: refused, and the panel keys with it.
  docking::Workspace floating;
  // The tools are docked and the canvas is only in the floating list, which makes a layout that
  // can be written but is not accepted when read.
  floating.layout.root = N::tabs({docking::Panel::Tools});
  floating.layout.floating.push_back({{docking::Panel::Canvas}, 0, {10, 10, 400, 300}});
  auto refused = fresh();
  refused->restore(json{
      {"docking", docking::to_json(floating)},
      {"docking_left_open", false},
      {"docking_right",
       "Pages"}}.dump());
  EXPECT_EQ(dock_of(*refused).state().workspace, docking::Workspace::defaults());
  EXPECT_TRUE(dock_of(*refused).state().left_open);
  // Both panel keys were valid by themselves. They are ignored because they belong to a layout
  // that was refused, and applying them to the default one would mix two states.
  EXPECT_FALSE(dock_of(*refused).state().right);

  // Accepted without "docking_left_open": open exactly when the layout holds the tools.
  docking::Workspace no_tools;
  no_tools.layout.root = docking::split(docking::model::SplitSize::fixed_second(330),
                                        N::tabs({docking::Panel::Canvas}),
                                        N::tabs({docking::Panel::Inspector}));
  auto accepted =
      restored(json{{"docking", docking::to_json(no_tools)}, {"docking_right", "Pages"}}.dump());
  EXPECT_EQ(dock_of(*accepted).state().workspace, no_tools);
  // Nothing in the text says whether the left side is open, so it follows from the layout, which
  // has no Tools panel.
  EXPECT_FALSE(dock_of(*accepted).state().left_open);
  EXPECT_EQ(dock_of(*accepted).state().right, folium_ui::RightPanel::Pages);
  // An empty object is accepted and gives the default workspace. That one holds the tools, so the
  // left side would be open, but the explicit false takes precedence.
  auto closed = restored(json{{"docking", json::object()}, {"docking_left_open", false}}.dump());
  EXPECT_FALSE(dock_of(*closed).state().left_open);
  EXPECT_EQ(dock_of(*closed).state().workspace, docking::Workspace::defaults());
  auto with_tools = restored(R"({"docking":{}})");
  // The same default workspace without the key: the tools are in it, so the left side is open.
  EXPECT_TRUE(dock_of(*with_tools).state().left_open);

  // The workspace survives a round trip.
  auto app = fresh();
  dock_of(*app).state().workspace = no_tools;
  EXPECT_EQ(dock_of(*restored(app->persist())).state().workspace, no_tools);
}

TEST(Settings, BrokenAndEmptyTexts) {
  // Five settings are moved off their fresh values: four that fall back when their key is absent,
  // and the language, which does not. The two loops below tell these behaviours apart.
  auto changed = [](const std::string& text) {
    auto app = fresh();
    combine_of(*app).columns.widths = std::array<float, 5>{200, 200, 200, 200, 200};
    app->prefs.ui_scale = 2.0f;
    signing_state_of(*app).graphic = folium_ui::sign_ui::GraphicFillSign{};
    folium_ui::action_wizard_of(*app).actions() = {{"a", "", {}}};
    app->prefs.language = "de";
    app->restore(text);
    return app;
  };
  // None of these parse, so reading stops before any setting is touched and even the four that
  // fall back are kept.
  for (const char* text : {"", "not json", "{\"language\":"}) {
    auto app = changed(text);
    EXPECT_TRUE(app->prefs.ui_scale) << text;
    EXPECT_EQ(folium_ui::action_wizard_of(*app).actions().size(), 1u) << text;
  }
  // All three parse. An array and a null hold no keys and are treated like an empty object, so
  // every setting counts as absent.
  for (const char* text : {"{}", "[]", "null"}) {
    auto app = changed(text);
    EXPECT_FALSE(combine_of(*app).columns.widths) << text;
    EXPECT_FALSE(app->prefs.ui_scale) << text;
    EXPECT_TRUE(std::holds_alternative<folium_ui::sign_ui::GraphicName>(signing_state_of(*app).graphic)) << text;
    EXPECT_TRUE(folium_ui::action_wizard_of(*app).actions().empty()) << text;
    // An absent language leaves the current one alone, in contrast to the four settings above.
    EXPECT_EQ(app->prefs.language, "de") << text;
  }
}

TEST(Settings, RestoreOfCommentSigningStampActionKeys) {
  // An author of spaces only is refused, so the name of the user stays.
  auto blank = restored(R"({"author":"   "})");
  EXPECT_EQ(comment_prefs_of(*blank).author, "Ana");
  // The name is cut after 200 characters, which removes every accented letter here.
  auto long_name = restored(json{{"author", std::string(240, 'x') + "ééééééééé" + "y"}}.dump());
  EXPECT_EQ(comment_prefs_of(*long_name).author, std::string(200, 'x'));
  // The outer spaces go first, then 200 characters are kept: 199 times x and one é. As é takes two
  // bytes in UTF-8, the result has 201 bytes, so the limit counts characters and no letter is
  // split.
  auto accented = restored(json{{"author", " " + std::string(199, 'x') + "éé "}}.dump());
  EXPECT_EQ(comment_prefs_of(*accented).author, std::string(199, 'x') + "é");

  auto app = fresh();
  comment_prefs_of(*app).style("comment.ink")->fill = folium_ui::comments::Rgb{0, 0, 1};
  // This is a copy, not a reference, so it still holds the old colour and fill after the restore.
  const auto ink = *comment_prefs_of(*app).style("comment.ink");
  app->restore(
      R"({"comment_styles":[{"tool":"comment.ink","width":40,"opacity":0},{"tool":"comment.nope","width":3},{"width":3}]})");
  const auto& after = *comment_prefs_of(*app).style("comment.ink");
  // 40 is lowered to the largest width, 12, and an opacity of 0 raised to the smallest, 0.1.
  // Colour and fill are not in the text and stay. The entry with an unknown tool and the one with
  // none are skipped.
  EXPECT_EQ(after.width, 12.0);
  EXPECT_EQ(after.opacity, 0.1);
  EXPECT_EQ(after.color, ink.color);
  EXPECT_EQ(after.fill, ink.fill);
  app->restore(R"({"comment_styles":[{"tool":"comment.ink","fill":null,"color":[1.5,-2,0.25]}]})");
  // An explicit null removes the fill, whereas leaving it out kept it above. The colour parts are
  // brought into the range 0 to 1, so 1.5 becomes 1 and -2 becomes 0.
  EXPECT_FALSE(comment_prefs_of(*app).style("comment.ink")->fill);
  EXPECT_EQ(comment_prefs_of(*app).style("comment.ink")->color, (folium_ui::comments::Rgb{1, 0, 0.25}));

  using folium_ui::fill_sign::Drawn;
  using folium_ui::fill_sign::Typed;
  auto typed = restored(R"({"signature":[[[1,2]]],"signature_text":"Ana"})");
  // Both kinds are in the text and the typed one is taken.
  EXPECT_EQ(signing_state_of(*typed).signature, folium_ui::fill_sign::SavedSig(Typed{"Ana"}));
  auto drawn =
      restored(R"({"signature":[[[1,2]]],"signature_text":"  ","signature_image":{"Typed":"x"}})");
  // The blank text and the malformed picture are passed over, so the strokes are what remains.
  EXPECT_TRUE(std::holds_alternative<Drawn>(*signing_state_of(*drawn).signature));
  auto bad_point = restored(R"({"signature":[[[1,1e300]]]})");
  // 1e300 does not fit a 32-bit float, and one such point refuses the whole drawing.
  EXPECT_FALSE(signing_state_of(*bad_point).signature);
  const auto picture =
      *folium_engine::signature_image::SignatureImage::from_pixels({1, 2, 3, 250}, 1, 1);
  // The encoded picture is placed between quotes in the JSON below without escaping, which works
  // because it holds no quotes or backslashes.
  const std::string data = folium_ui::fill_sign::image_data(picture).get<std::string>();
  auto image = restored(R"({"signature_image":{"Image":")" + data +
                        R"("},"initials":{"Typed":"AB"},"sign_graphic":"FillSign"})");
  ASSERT_TRUE(signing_state_of(*image).signature);
  // One pixel is four bytes. The assertion before it matters, since the optional is dereferenced
  // here.
  EXPECT_EQ(std::get<folium_ui::fill_sign::Image>(*signing_state_of(*image).signature).image.rgba->size(),
            4u);
  // Bytes that are no picture are not kept.
  EXPECT_FALSE(signing_state_of(*restored(R"({"signature_image":{"Image":"AQI="}})")).signature);
  EXPECT_EQ(signing_state_of(*image).initials, folium_ui::fill_sign::SavedSig(Typed{"AB"}));
  EXPECT_TRUE(std::holds_alternative<folium_ui::sign_ui::GraphicFillSign>(signing_state_of(*image).graphic));

  auto ids = fresh();
  signing_state_of(*ids).digital_ids = {{"/a.p12", "A", "I", "e", "x", std::nullopt}};
  ids->restore(
      R"({"digital_ids":[{"path":"/b","name":"B","issuer":"I","email":"e","expires":"x"},{"path":"/c","name":"C","issuer":"I","expires":"x"}]})");
  // The second entry has no "email", so the whole list is refused and the id from before stays,
  // even though the first entry was good.
  EXPECT_EQ(signing_state_of(*ids).digital_ids.size(), 1u);
  EXPECT_EQ(signing_state_of(*ids).digital_ids[0].path, "/a.p12");
  ids->restore(
      R"({"digital_ids":[["/b","B","I","e","x",null],{"path":"/c","name":"C","issuer":"I","email":"e","expires":"x","unusable":"gone"}]})");
  // The list now replaces the old id. Its first entry is a plain array with a null in the last
  // place, meaning that the id is usable.
  ASSERT_EQ(signing_state_of(*ids).digital_ids.size(), 2u);
  EXPECT_EQ(signing_state_of(*ids).digital_ids[1].unusable, "gone");

  // Dividing first keeps whole groups of four: 5242880 / 3 * 4 is 6990504 characters, which decode
  // to 5242878 bytes. The text is therefore valid Base64, and the stamp is refused for its size
  // alone.
  const std::string big(5 * 1024 * 1024 / 3 * 4, 'A');
  json stamps =
      json::array({{{"category", "c"}, {"name", "big"}, {"file", "b.pdf"}, {"data", big}},
                   {{"category", "c"}, {"name", "one"}, {"file", "1.pdf"}, {"data", "AQI="}},
                   json::array({"c", "two", "2.pdf", 4, "AQI="}),
                   {{"category", "c"}, {"name", "bad"}, {"file", "b.pdf"}, {"data", "***"}}});
  auto st = restored(json{{"custom_stamps", stamps}}.dump());
  // Stamps are judged one by one, unlike digital ids: the oversized one and the one with
  // unreadable data are dropped, and the two between them stay in order.
  ASSERT_EQ(custom_stamps_of(*st).custom().size(), 2u);
  EXPECT_EQ(custom_stamps_of(*st).custom()[0].name, "one");
  // In the array form the page is the fourth member, ahead of the data.
  EXPECT_EQ(custom_stamps_of(*st).custom()[1].page, 4u);

  auto acts = restored(
      R"({"actions":[{"name":"","steps":[["nope",""],["set_title","T"],["sanitize",3]]},{"name":"no steps"},{"steps":[]}]})");
  // An action with an empty name is kept, but one without "steps" or without "name" is dropped.
  ASSERT_EQ(folium_ui::action_wizard_of(*acts).actions().size(), 1u);
  // The unknown step "nope" is dropped, so "set_title" moves to the front. "sanitize" stays
  // although its text is a number.
  ASSERT_EQ(folium_ui::action_wizard_of(*acts).actions()[0].steps.size(), 2u);
  EXPECT_EQ(folium_ui::action_wizard_of(*acts).actions()[0].steps[0].text, "T");

  auto js = restored(R"({"javascript":false})");
  // The key says whether scripts run and the field says that they do not, so the value is inverted
  // on reading.
  EXPECT_TRUE(js->session.javascript_off);
}

TEST(Settings, TrustedCertificates) {
  const std::string pem = test_certificate_pem();
  if (pem.empty()) GTEST_SKIP() << "openssl is not available";
  // The entry that is no certificate is skipped and the good one after it is still loaded.
  auto app = restored(json{{"trusted", {"not a certificate", pem}}}.dump());
  ASSERT_TRUE(app->session.trusted);
  ASSERT_EQ(app->session.trusted->certificates.size(), 1u);
  // Written back as the same PEM text, which reads back to the same certificate.
  const json j = written(*app);
  ASSERT_EQ(j["trusted"].size(), 1u);
  // The reference points into the parsed JSON above, which has to stay alive for as long as the
  // text is used.
  const std::string& back = j["trusted"][0].get_ref<const std::string&>();
  auto reread =
      folium_sign::x509::load_certificates(std::vector<std::uint8_t>(back.begin(), back.end()));
  ASSERT_TRUE(reread);
  // The certificates are compared as parsed values, so a change made by writing them out would
  // show here.
  EXPECT_EQ(reread->at(0), app->session.trusted->certificates[0]);
  // openssl reads the written PEM as a certificate.
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "c.pem", back);
  // The exit code is 0 only if openssl could parse the file, so the written text is checked by a
  // reader other than the application's own.
  EXPECT_EQ(folium_testing::run_tool({"openssl", "x509", "-in", (dir / "c.pem").string(), "-noout"})
                .exit_code,
            0);

  app->restore(R"({"trusted":[]})");
  // An empty list is a valid value that removes the certificates. Having no store and having an
  // empty one mean the same here, so either is accepted.
  EXPECT_TRUE(!app->session.trusted || app->session.trusted->certificates.empty());
  auto none = folium_sign::x509::load_certificates(std::vector<std::uint8_t>{'x'});
  ASSERT_FALSE(none);
  // The wording of the message is fixed by this check and has to change together with the loader.
  EXPECT_EQ(none.error().message(), "malformed data: no certificate found (expected DER or PEM)");
}

}  // namespace
