// The application state's shared operations: the notification slot, the copy check, the
// panel choices, the frame finish over fake views and pools, and the creator with its
// control file.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <cctype>

#include "folium/platform/log.hpp"
#include "i18n_test_support.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/comments/state.hpp"
#include "folium/ui/documents/closing_flow.hpp"
#include "folium/ui/documents/opener.hpp"
#include <atomic>
#include "folium/engine/session.hpp"
#include "folium/render/raster/request.hpp"
#include "folium/ui/panels/docking.hpp"
#include "folium/ui/look/regional.hpp"
#include "folium/ui/shared/file_texts.hpp"
#include "folium/ui/optimize/optimize_ui.hpp"
#include <nlohmann/json.hpp>
#include "folium/ui/app/create.hpp"
#include "folium/ui/app/preferences.hpp"
#include "folium/engine/dates.hpp"
#include "folium/ui/control/channel.hpp"
#include "loom/ui/gui/harness.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/canvas/tools.hpp"
#include "folium/ui/chrome/family.hpp"
#include "screen_names.hpp"

namespace {

using folium_render::raster::RenderRequest;
using folium_render::raster::RequestKind;
using namespace screen_test_names;

// The process-wide capture of log records, shared with the other tests of this binary.
struct Logged {
  std::string all() {
    std::string out;
    for (const auto& r : i18n_test::capture().all()) out += r.message + "\n";
    return out;
  }
  void clear() { (void)i18n_test::capture().take(); }
};

Logged& capture() {
  static Logged logged;
  (void)i18n_test::capture();
  return logged;
}

TEST(Notifications, LifetimeCountsFromTheFirstFrameThatShowsIt) {
  auto app = FoliumApp::create();
  app->notify("first");
  app->notify("second");
  EXPECT_EQ(app->notice.text, "second");
  EXPECT_TRUE(app->notification_live(10.0));
  EXPECT_TRUE(app->notification_live(13.5));
  EXPECT_FALSE(app->notification_live(13.6));
  EXPECT_FALSE(app->notice.text);

  app->notify("Saved {name}", {{"name", "a.pdf"}});
  EXPECT_TRUE(app->notification_live(20.0));
  EXPECT_EQ(app->notice.text, "Saved a.pdf");
  // 3 s into it another post: a fresh 3.5 s.
  app->notify("again");
  EXPECT_TRUE(app->notification_live(23.0));
  EXPECT_TRUE(app->notification_live(26.4));
  EXPECT_FALSE(app->notification_live(26.6));
}

// A restricted file made by qpdf, opened with the user password.
std::string encrypted(const std::vector<std::string>& permissions) {
  const std::string content = "BT /F1 12 Tf 72 720 Td (Hi) Tj ET";
  const std::string plain = folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
       folium_testing::stream_object(content),
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 3 0 R >>"});
  return folium_testing::qpdf_encrypt(plain, "user", "owner", permissions);
}

folium_engine::DocId open(FoliumApp& app, const std::string& bytes, const std::string& password) {
  auto id = app.session.open("d.pdf", "/tmp/d.pdf", folium_testing::buffer_of(bytes), password);
  EXPECT_TRUE(id.has_value());
  return id.value_or(folium_engine::DocId());
}

TEST(CopyPermission, RestrictedDocuments) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  auto app = FoliumApp::create();
  const std::string no_copy = encrypted({"--extract=n"});
  const auto restricted = open(*app, no_copy, "user");
  EXPECT_FALSE(app->may_copy(restricted));
  EXPECT_EQ(app->notice.text,
            "The document's security settings don't allow copying text and images");

  app->notice.text.reset();
  const auto owner = open(*app, no_copy, "owner");  // full access: not enforced
  EXPECT_TRUE(app->may_copy(owner));
  const auto allowed = open(*app, encrypted({}), "user");
  EXPECT_TRUE(app->may_copy(allowed));
  EXPECT_TRUE(app->may_copy(folium_engine::DocId(999)));
  EXPECT_FALSE(app->notice.text);
}

TEST(Panels, RightPanelRevealsAndPreparing) {
  using folium_ui::RightPanel;
  auto app = FoliumApp::create();
  app->choose_right_panel(RightPanel::Comments);
  app->choose_right_panel(std::nullopt);
  EXPECT_TRUE(dock_of(*app).state().comments_closed);
  app->choose_right_panel(RightPanel::Bookmarks);
  dock_of(*app).state().comments_closed = false;
  app->choose_right_panel(std::nullopt);
  EXPECT_FALSE(dock_of(*app).state().comments_closed);
  EXPECT_FALSE(dock_of(*app).state().right);
  app->mode = folium_ui::Mode::Read;
  dock_of(*app).state().read_right = RightPanel::Layers;
  app->choose_right_panel(RightPanel::Pages);
  EXPECT_FALSE(dock_of(*app).state().read_right);
  app->reveal_tools();
  using folium_ui::docking::Panel;
  EXPECT_EQ(dock_of(*app).state().pending_reveals, (std::vector<Panel>{Panel::Inspector, Panel::Inspector,
                                                      Panel::Inspector, Panel::Tools}));

  struct Row {
    bool preview, left_open;
    std::optional<std::string> tool;
    std::uint8_t page_tool;
    bool expected;
  };
  for (const Row& r : std::vector<Row>{{false, true, "form", 0, true},
                                       {false, true, "forms", 0, false},
                                       {false, false, "form", 0, false},
                                       {false, false, std::nullopt, 7, true},
                                       {true, true, "form", 7, false}}) {
    tools_of(*app).form_preview = r.preview;
    dock_of(*app).state().left_open = r.left_open;
    tools_of(*app).tool = r.tool;
    tools_of(*app).page_tool = r.page_tool;
    EXPECT_EQ(app->is_preparing(), r.expected) << r.tool.value_or("-") << " " << int(r.page_tool);
  }

  for (int i = 0; i < 11; ++i) app->note_closed("/f" + std::to_string(i));
  ASSERT_EQ(chrome_of(*app).state().recently_closed.size(), 10u);
  EXPECT_EQ(chrome_of(*app).state().recently_closed.front(), "/f1");
}

// ---- Frame finish over fakes ----

struct FakePool final : folium_ui::RenderPort {
  bool inline_mode = false;
  int results = 0;
  int rests = 0;
  std::vector<std::vector<RenderRequest>> queues;
  void set_queue(const std::vector<RenderRequest>& r) override { queues.push_back(r); }
  void rest() override { ++rests; }
  bool try_recv_discard() override {
    if (results == 0) return false;
    --results;
    return true;
  }
  bool is_inline() const override { return inline_mode; }
};

struct FakeView final : folium_ui::RenderView {
  folium_engine::DocId id;
  std::vector<RenderRequest> handed_;
  std::vector<RenderRequest> wanted;
  int released = 0, received = 0;
  folium_engine::DocId doc() const override { return id; }
  std::vector<RenderRequest>& handed() override { return handed_; }
  void release_caches() override { ++released; }
  std::vector<RenderRequest> prepare_render_queue(float) override { return wanted; }
  void receive(loom_ui::gui::Context&, folium_ui::RenderPort&, bool drawn_now) override {
    ++received;
    if (drawn_now) ++received_before_drawing;
  }
  int received_before_drawing = 0;
};

TEST(FrameFinish, QueuesOnlyChangesAndQuietsBackgroundTabs) {
  loom_ui::gui::Harness h;
  auto app = FoliumApp::create();
  FakePool active_pool, background_pool, inline_pool;
  inline_pool.inline_mode = true;
  inline_pool.results = 3;
  background_pool.results = 4;
  auto make_view = [&](std::uint64_t id) {
    auto v = std::make_unique<FakeView>();
    v->id = folium_engine::DocId(id);
    return v;
  };
  // Tabs whose render views are fakes; the pools come through the seam.
  const auto add_tab = [&](std::uint64_t id) {
    app->tabs.push_back(
        std::make_unique<folium_ui::Tab>(folium_ui::canvas::DocView{}, make_view(id), nullptr));
  };
  add_tab(1);
  add_tab(2);
  add_tab(3);
  add_tab(4);  // its document is gone
  app->seams.pool_of = [&](folium_engine::DocId id) -> folium_ui::RenderPort* {
    switch (id.value) {
      case 1:
        return &active_pool;
      case 2:
        return &background_pool;
      case 3:
        return &inline_pool;
      default:
        return nullptr;
    }
  };
  auto& active = static_cast<FakeView&>(*app->tabs[0]->render);
  auto& background = static_cast<FakeView&>(*app->tabs[1]->render);
  auto& inline_view = static_cast<FakeView&>(*app->tabs[2]->render);
  background.handed_ = {RenderRequest{}};
  inline_view.handed_ = {RenderRequest{}};
  app->active_tab = 0;
  RenderRequest a{}, b{};
  a.page = 0;
  b.page = 1;
  active.wanted = {a, b};

  h.frame(0, [&](loom_ui::gui::Ui& ui) { app->finish_render_frame(ui.ctx(), 1.0f); });
  ASSERT_EQ(active_pool.queues.size(), 1u);
  EXPECT_EQ(active_pool.queues[0].size(), 2u);
  ASSERT_EQ(background_pool.queues.size(), 1u);
  EXPECT_TRUE(background_pool.queues[0].empty());
  EXPECT_EQ(background_pool.results, 0);  // drained
  EXPECT_EQ(inline_pool.results, 3);      // not asked: it would render
  EXPECT_TRUE(background.handed_.empty());
  EXPECT_EQ(background.released, 1);
  // Every background pool is told to rest its workers; the one in front is not.
  EXPECT_EQ(background_pool.rests, 1);
  EXPECT_EQ(inline_pool.rests, 1);
  EXPECT_EQ(active_pool.rests, 0);

  // Unchanged: no new queue, and the background pool is not told again.
  h.frame(0.1, [&](loom_ui::gui::Ui& ui) { app->finish_render_frame(ui.ctx(), 1.0f); });
  EXPECT_EQ(active_pool.queues.size(), 1u);
  EXPECT_EQ(background_pool.queues.size(), 1u);
  EXPECT_EQ(background.released, 2);
  EXPECT_EQ(active.received, 2);

  // One scale changes: the whole list again.
  active.wanted[1].scale = 1.5f;
  h.frame(0.2, [&](loom_ui::gui::Ui& ui) { app->finish_render_frame(ui.ctx(), 1.0f); });
  ASSERT_EQ(active_pool.queues.size(), 2u);
  EXPECT_EQ(active_pool.queues[1].size(), 2u);

  // Out of range: only the background release runs.
  app->active_tab = 9;
  h.frame(0.3, [&](loom_ui::gui::Ui& ui) { app->finish_render_frame(ui.ctx(), 1.0f); });
  EXPECT_EQ(active.released, 1);
  EXPECT_EQ(active_pool.queues.size(), 3u);  // the old active tab now gets its empty queue
  EXPECT_TRUE(active_pool.queues[2].empty());
  EXPECT_EQ(active_pool.rests, 1);
}

// Before the pages are laid out the active tab takes what its pool has ready, as results
// this frame draws; a pool handed nothing has nothing on its way, an inline one renders when
// asked, and a tab in the background or out of range takes nothing then.
TEST(FrameFinish, TheActiveTabTakesItsResultsBeforeThePagesAreDrawn) {
  struct Case {
    const char* what;
    bool inline_pool;
    bool handed;
    std::size_t active;
    int taken;
  };
  const Case cases[] = {
      {"a pool with requests on their way", false, true, 0, 1},
      {"a pool handed nothing", false, false, 0, 0},
      {"an inline pool", true, true, 0, 0},
      {"the tab in the background", false, true, 1, 0},
      {"no tab there", false, true, 9, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    loom_ui::gui::Harness h;
    auto app = FoliumApp::create();
    FakePool pool;
    pool.inline_mode = c.inline_pool;
    for (std::uint64_t id : {1u, 2u}) {
      auto v = std::make_unique<FakeView>();
      v->id = folium_engine::DocId(id);
      if (id == 1 && c.handed) v->handed_ = {RenderRequest{}};
      app->tabs.push_back(
          std::make_unique<folium_ui::Tab>(folium_ui::canvas::DocView{}, std::move(v), nullptr));
    }
    app->seams.pool_of = [&](folium_engine::DocId id) -> folium_ui::RenderPort* {
      return id.value == 1 ? &pool : nullptr;
    };
    app->active_tab = c.active;
    h.frame(0, [&](loom_ui::gui::Ui& ui) { app->take_render_results(ui.ctx()); });
    const auto& first = static_cast<FakeView&>(*app->tabs[0]->render);
    EXPECT_EQ(first.received_before_drawing, c.taken);
    EXPECT_EQ(first.received, c.taken);
  }
}

// A tab's view looks for its results again soon only while one of them changes the screen
// when it comes: a page's own picture rendered ahead for a page out of view waits for the
// frame that scrolls to the page; a picture in view, a page's text, a thumbnail or a tile
// does not wait.
TEST(FrameFinish, ATabAwaitsOnlyResultsThatShowWhenTheyCome) {
  auto app = FoliumApp::create();
  auto tab = folium_ui::make_tab(*app, folium_ui::canvas::DocView{});
  const auto request = [](std::size_t page, RequestKind kind, std::uint64_t generation,
                          bool tile) {
    RenderRequest r{};
    r.page = page;
    r.kind = kind;
    r.generation = generation;
    if (tile) r.tile = folium_render::raster::Tile{0, 0, 256, 256};
    return r;
  };
  struct Case {
    const char* what;
    std::vector<RenderRequest> handed;
    bool awaits;
  };
  const Case cases[] = {
      {"nothing handed", {}, false},
      {"the picture of a page ahead", {request(7, RequestKind::Raster, 1, false)}, false},
      {"the picture of a page in view", {request(3, RequestKind::Raster, 1, false)}, true},
      {"pictures ahead and one in view",
       {request(7, RequestKind::Raster, 1, false), request(3, RequestKind::Raster, 1, false)},
       true},
      {"the text of a page ahead", {request(7, RequestKind::Text, folium_ui::canvas::kTextKey, false)},
       true},
      {"the thumbnail of a page ahead",
       {request(7, RequestKind::Raster, folium_ui::canvas::kThumbBit | 1, false)}, true},
      {"a tile of a page ahead", {request(7, RequestKind::Raster, 1, true)}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tab->view.render.visible = {3};
    tab->view.render.queue = c.handed;
    EXPECT_EQ(tab->render->awaits_what_shows(), c.awaits);
  }
}

// ---- Creator ----

folium_ui::CreateInput input_with(std::map<std::string, std::string> stored) {
  folium_ui::CreateInput in;
  in.created = std::make_shared<std::atomic<bool>>(false);
  in.stored = [stored](std::string_view key) -> std::optional<std::string> {
    auto it = stored.find(std::string(key));
    if (it == stored.end()) return std::nullopt;
    return it->second;
  };
  return in;
}

TEST(Creator, StoredSettingsAndDefaults) {
  capture();
  folium_ui::CreateInput none;
  none.created = std::make_shared<std::atomic<bool>>(false);
  auto fresh = folium_ui::create_app(std::move(none));
  ASSERT_TRUE(fresh);
  EXPECT_EQ((*fresh)->prefs.theme, folium_ui::Theme::Light);
  EXPECT_EQ((*fresh)->prefs.language, "pt-br");
  // The units follow the default interface language, Brazilian Portuguese.
  EXPECT_EQ((*fresh)->prefs.units, folium_ui::units::Unit::Centimetres);
  EXPECT_TRUE(dock_of(**fresh).state().left_open);
  // The store is offered where it can be opened.
  EXPECT_EQ((*fresh)->prefs.windows_store_ids, folium_ui::nss_store_present());

  auto in = input_with({{"stampwell", R"({"theme":"Dark","reopen_last_session":true})"}});
  auto created = in.created;
  auto app = folium_ui::create_app(std::move(in));
  ASSERT_TRUE(app);
  EXPECT_TRUE(created->load());
  EXPECT_EQ((*app)->prefs.theme, folium_ui::Theme::Dark);
  EXPECT_TRUE((*app)->prefs.reopen_last_session);
  EXPECT_EQ(FoliumApp::kStorageKey, "folium");

  auto both = folium_ui::create_app(
      input_with({{"folium", R"({"theme":"System"})"}, {"stampwell", R"({"theme":"Dark"})"}}));
  EXPECT_EQ((*both)->prefs.theme, folium_ui::Theme::System);
}

// Until the user chooses, how dates are written, the units and the decimal separator follow
// the interface language; what the settings hold is kept. 3 January 2027 must not read as
// 1 March, and a Brazilian reads "94,00%" and types "2,5".
TEST(Creator, RegionalDefaultsFollowTheLanguageUntilChosen) {
  capture();
  using folium_ui::units::Unit;
  namespace decimals = folium_ui::decimals;
  const Unit system = Unit::system();
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    Unit units;
    std::string today;
    bool comma;
  };
  const Case cases[] = {
      {"nothing stored: Brazilian Portuguese", std::nullopt, Unit::Centimetres, "03/01/2027", true},
      {"English chosen, nothing else", R"({"language":"en"})", system, "1/3/2027", false},
      {"English spelled another way", R"({"language":"EN"})", system, "1/3/2027", false},
      {"stored units and pattern kept in pt-BR",
       R"({"language":"pt-br","units":"inches","date_format":"m/d/yyyy"})", Unit::Inches,
       "1/3/2027", true},
      {"stored units and pattern kept in English",
       R"({"language":"en","units":"millimetres","date_format":"yyyy-mm-dd"})", Unit::Millimetres,
       "2027-01-03", false},
      {"only the pattern stored", R"({"date_format":"d mmm yyyy"})", Unit::Centimetres,
       "3 jan. 2027", true},
      {"German writes a decimal comma too", R"({"language":"de"})", system, "1/3/2027", true},
      {"a stored point kept in pt-BR", R"({"language":"pt-br","decimal_separator":"point"})",
       Unit::Centimetres, "03/01/2027", false},
      {"a stored comma kept in English", R"({"language":"en","decimal_separator":"comma"})",
       system, "1/3/2027", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folium_ui::CreateInput in;
    in.created = std::make_shared<std::atomic<bool>>(false);
    if (c.stored) in.stored = input_with({{"folium", *c.stored}}).stored;
    auto app = folium_ui::create_app(std::move(in));
    ASSERT_TRUE(app);
    (*app)->session.clock = [] { return std::int64_t{1798934400}; };  // 2027-01-03 00:00 UTC
    EXPECT_EQ((*app)->prefs.units, c.units);
    EXPECT_EQ((*app)->date_text(std::nullopt).value_or("?"), c.today);
    EXPECT_EQ((*app)->prefs.decimal_comma, c.comma);
    EXPECT_EQ(decimals::shown("94.00%"), c.comma ? "94,00%" : "94.00%");
    EXPECT_EQ(decimals::read("2,5"), c.comma ? std::optional<double>(2.5) : std::nullopt);
    // What a restart finds.
    EXPECT_EQ(nlohmann::json::parse((*app)->persist()).at("decimal_separator"),
              c.comma ? "comma" : "point");
  }
  decimals::set_comma(false);
}

TEST(Creator, RegionalDefaultsOfEachLanguage) {
  using folium_ui::units::Unit;
  const auto br = folium_ui::regional_defaults("pt-br", Unit::Inches);
  EXPECT_EQ(br.date_pattern, std::optional<std::string_view>("dd/mm/yyyy"));
  EXPECT_EQ(br.units, Unit::Centimetres);
  EXPECT_TRUE(br.a4_paper);
  // "auto" is the program's own language.
  EXPECT_EQ(folium_ui::regional_defaults("auto", Unit::Inches).units, Unit::Centimetres);
  const auto en = folium_ui::regional_defaults("en", Unit::Millimetres);
  EXPECT_FALSE(en.date_pattern);
  EXPECT_EQ(en.units, Unit::Millimetres);
  EXPECT_FALSE(en.a4_paper);

  // A language change moves the values that still hold the old language's defaults only.
  folium_ui::Preferences prefs;
  folium_engine::Session session;
  prefs.units = Unit::Centimetres;
  (void)folium_engine::dates::set_date_format(session.date_pattern, "dd/mm/yyyy");
  folium_ui::follow_language(prefs, session, "pt-br", "en", Unit::Inches);
  EXPECT_EQ(prefs.units, Unit::Inches);
  EXPECT_FALSE(session.date_pattern);
  folium_ui::follow_language(prefs, session, "en", "pt-br", Unit::Inches);
  EXPECT_EQ(prefs.units, Unit::Centimetres);
  EXPECT_EQ(session.date_pattern, std::optional<std::string>("dd/mm/yyyy"));
  prefs.units = Unit::Points;
  (void)folium_engine::dates::set_date_format(session.date_pattern, "yyyy-mm-dd");
  folium_ui::follow_language(prefs, session, "pt-br", "en", Unit::Inches);
  EXPECT_EQ(prefs.units, Unit::Points);
  EXPECT_EQ(session.date_pattern, std::optional<std::string>("yyyy-mm-dd"));
}

TEST(Decimals, ShownAndReadWithTheSeparatorInForce) {
  namespace decimals = folium_ui::decimals;
  struct Row {
    const char* text;
    const char* comma;  // as shown with the comma
  };
  const Row rows[] = {{"94.00%", "94,00%"}, {"12.5 cm", "12,5 cm"}, {"-0.25", "-0,25"},
                      {"X: 1.000   Y: 2.500", "X: 1,000   Y: 2,500"}, {"v1.2", "v1,2"},
                      {"a.b", "a.b"}, {".5", ".5"}, {"5.", "5."}, {"1:2.5", "1:2,5"}};
  decimals::set_comma(true);
  for (const Row& r : rows) EXPECT_EQ(decimals::shown(r.text), r.comma) << r.text;
  for (const char* bad : {"", "2,5,1", "1.000,5", "abc", "1e999", ",,"}) EXPECT_FALSE(decimals::read(bad)) << bad;
  EXPECT_EQ(decimals::read("-0,25"), -0.25);
  // File sizes in the lists and the optimizer's report.
  EXPECT_EQ(folium_ui::folders_ui::size_text(1572864), "1,5 MB");
  EXPECT_EQ(folium_ui::optimize_ui::size_text(1536), "1,5 KB");
  decimals::set_comma(false);
  EXPECT_EQ(folium_ui::folders_ui::size_text(1572864), "1.5 MB");
  for (const Row& r : rows) EXPECT_EQ(decimals::shown(r.text), r.text) << r.text;
  EXPECT_FALSE(decimals::read("2,5"));

  // A language change moves a separator that still holds the old language's default only.
  using folium_ui::units::Unit;
  folium_ui::Preferences prefs;
  folium_engine::Session session;
  prefs.decimal_comma = true;
  folium_ui::follow_language(prefs, session, "pt-br", "en", Unit::Inches);
  EXPECT_FALSE(prefs.decimal_comma);
  EXPECT_FALSE(decimals::comma());
  folium_ui::follow_language(prefs, session, "en", "fr", Unit::Inches);
  EXPECT_TRUE(prefs.decimal_comma);
  prefs.decimal_comma = false;  // chosen in French
  folium_ui::follow_language(prefs, session, "fr", "pt-br", Unit::Inches);
  EXPECT_FALSE(prefs.decimal_comma);
  decimals::set_comma(false);
}

TEST(Creator, NoticesDocumentsAndOptions) {
  capture().clear();
  auto in = input_with({});
  in.renderer = {true, "llvmpipe", "Cpu", "Vulkan", 8192};
  in.portable_problem = folium_ui::PortableProblem{"/opt/q/data", "Read-only file system"};
  in.paths = {"/a.pdf", "/b.png"};
  in.options = {{"bogus", "1"}};
  in.create_images = true;
  std::vector<std::string> opened, imported;
  in.prepare = [&](FoliumApp& app) {
    app.seams.open_path = [&](const std::string& p) { opened.push_back(p); };
    app.seams.begin_image_import_paths =
        [&](const std::vector<std::string>& p) -> std::optional<folium_ui::i18n::Text> {
      imported = p;
      return std::nullopt;
    };
  };
  auto app = folium_ui::create_app(std::move(in));
  ASSERT_TRUE(app);
  // The notices are in the language of the settings (Brazilian Portuguese by default).
  EXPECT_EQ((*app)->notice.text,
            "O modo port\u00e1til est\u00e1 desativado: n\u00e3o \u00e9 poss\u00edvel gravar em /opt/q/data "
            "(Read-only file system). As configura\u00e7\u00f5es ficam na sua pasta de usu\u00e1rio.");
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(imported.size(), 2u);
  EXPECT_NE(capture().all().find("--bogus 1: unknown option bogus"), std::string::npos);

  auto cpu = input_with({});
  cpu.renderer = {true, "llvmpipe", "Cpu", "Vulkan", 8192};
  cpu.paths = {"/a.pdf"};
  cpu.prepare = [&](FoliumApp& a) {
    a.seams.open_path = [&](const std::string& p) { opened.push_back(p); };
  };
  auto soft = folium_ui::create_app(std::move(cpu));
  EXPECT_EQ((*soft)->notice.text,
            "O Quire est\u00e1 desenhando sem processador gr\u00e1fico e pode ficar lento. Atualizar o "
            "driver gr\u00e1fico pode ajudar.");
  EXPECT_EQ(opened, (std::vector<std::string>{"/a.pdf"}));
  // --language chooses the notices' language as well.
  auto english = input_with({});
  english.renderer = {true, "llvmpipe", "Cpu", "Vulkan", 8192};
  english.options = {{"language", "en"}};
  auto soft_en = folium_ui::create_app(std::move(english));
  EXPECT_EQ((*soft_en)->notice.text,
            "Quire is drawing without a graphics processor, so it may be slow. Updating the "
            "graphics driver may help.");
}

// Only a software renderer's textures are in the process's memory; the page views then
// keep their smaller budget.
TEST(Creator, ASoftwareRendererHoldsItsTexturesInTheProcess) {
  struct Case {
    folium_ui::RendererInfo renderer;
    bool in_process;
  };
  for (const Case& c : {Case{{true, "llvmpipe", "Cpu", "Vulkan", 8192}, true},
                        Case{{true, "Radeon", "DiscreteGpu", "Vulkan", 16384}, false},
                        Case{{false, "", "", "", 0}, false}}) {
    SCOPED_TRACE(c.renderer.adapter_name);
    loom_ui::gui::Harness h;
    auto in = input_with({});
    in.gui = &h.ctx();
    in.renderer = c.renderer;
    auto app = folium_ui::create_app(std::move(in));
    ASSERT_TRUE(app);
    EXPECT_EQ(h.ctx().textures().in_process_memory(), c.in_process);
  }
}

TEST(Creator, ControlFile) {
  capture().clear();
  folium_testing::TempDir dir;
  const auto path = dir / "c.json";
  auto in = input_with({});
  in.control_path = path.string();
  auto app = folium_ui::create_app(std::move(in));
  ASSERT_TRUE(app) << app.error();
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string text = folium_testing::read_file(path);
  // {"pid":<digits>,"port":<digits>,"token":"<32 lowercase hex>"} and nothing else.
  auto digits_at = [&text](std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    return end;
  };
  ASSERT_TRUE(text.starts_with(R"({"pid":)")) << text;
  const std::size_t pid_end = digits_at(7);
  ASSERT_GT(pid_end, 7u);
  ASSERT_EQ(text.substr(pid_end, 8), R"(,"port":)") << text;
  const std::size_t port_end = digits_at(pid_end + 8);
  const std::string port = text.substr(pid_end + 8, port_end - pid_end - 8);
  ASSERT_FALSE(port.empty());
  ASSERT_EQ(text.substr(port_end, 10), R"(,"token":")") << text;
  const std::string token = text.substr(port_end + 10, 32);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
  ASSERT_EQ(token.size(), 32u);
  EXPECT_EQ(text.substr(port_end + 42), "\"}") << text;
  const std::string logged = capture().all();
  EXPECT_NE(logged.find("UI control channel on 127.0.0.1:" + port + " (connection details in " +
                        path.string() + ")"),
            std::string::npos)
      << logged;
  EXPECT_EQ(logged.find(token), std::string::npos);
  // Nothing but the control file is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  auto root = input_with({});
  root.control_path = "/";
  auto refused = folium_ui::create_app(std::move(root));
  ASSERT_FALSE(refused);
  EXPECT_EQ(
      refused.error(),
      "--control /: not a file name. Use a control file in a folder only you can write, such as "
      "~/.folium-control.json");
}

TEST(Creator, ControlFileInAFolderWithoutWriteRight) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  folium_testing::TempDir dir;
  std::filesystem::create_directory(dir / "locked");
  ::chmod((dir / "locked").c_str(), 0500);
  auto in = input_with({});
  in.control_path = (dir / "locked" / "c.json").string();
  auto refused = folium_ui::create_app(std::move(in));
  ::chmod((dir / "locked").c_str(), 0700);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find(": Permission denied. Use a control file"), std::string::npos)
      << refused.error();
}

TEST(Creator, PrivateFileNeverFollowsALinkAndTakesTheNextName) {
  // A name already taken (here by a link an attacker placed) is skipped, not followed.
  folium_testing::TempDir dir;
  const auto target = dir / "c.json";
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(folium_ui::control::write_private_file(target, "{}"));
  EXPECT_EQ(folium_testing::read_file(target), "{}");
  std::vector<std::uint8_t> msg{1, 2, 3};
  // The reference vector of SipHash-1-3 with key 00..0f over the empty message.
  std::uint64_t k0 = 0x0706050403020100ull, k1 = 0x0f0e0d0c0b0a0908ull;
  EXPECT_NE(folium_ui::control::siphash13(k0, k1, msg.data(), 0),
            folium_ui::control::siphash13(k0, k1, msg.data(), 3));
}

}  // namespace

// ---- The families' per-tab records: made when a tab opens, made afresh when its document
// is read again and dropped when it closes, alone and through the application's own tabs.

namespace {

using folium_ui::services::PerTab;
using folium_ui::services::TabEvent;
using folium_ui::services::TabLifecycle;

struct TabNote {
  std::string text;
};

TEST(PerTab, FollowsEachTabsOpeningRereadingAndClosing) {
  struct Step {
    std::uint64_t doc;
    std::optional<TabEvent> event;  // none: the step writes "kept" into the record
    // What the list holds afterwards: the record of tab 1 and of tab 2 (none: no record).
    std::optional<std::string> one, two;
  };
  const std::vector<Step> steps = {
      {1, TabEvent::Opened, "", std::nullopt},
      {2, TabEvent::Opened, "", ""},
      {1, std::nullopt, "kept", ""},
      // Opening again (a tab told twice) keeps what the record holds.
      {1, TabEvent::Opened, "kept", ""},
      {2, std::nullopt, "kept", "kept"},
      {2, TabEvent::Reread, "kept", ""},
      {1, TabEvent::Closed, std::nullopt, ""},
      // A tab never seen opening is given its record when first asked.
      {1, std::nullopt, "kept", ""},
      {2, TabEvent::Closed, "kept", std::nullopt},
      // Closing a tab that has no record changes nothing.
      {2, TabEvent::Closed, "kept", std::nullopt},
  };
  PerTab<TabNote> notes;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    if (s.event)
      notes.tab_event(DocId(s.doc), *s.event);
    else
      notes[DocId(s.doc)].text = "kept";
    const TabNote* one = notes.find(DocId(1));
    const TabNote* two = notes.find(DocId(2));
    EXPECT_EQ(one ? std::optional(one->text) : std::nullopt, s.one) << "step " << i;
    EXPECT_EQ(two ? std::optional(two->text) : std::nullopt, s.two) << "step " << i;
    EXPECT_EQ(notes.size(), (one ? 1u : 0u) + (two ? 1u : 0u)) << "step " << i;
  }
}

TEST(PerTab, TheLifecycleTellsEveryKeptRecordUntilItLeaves) {
  PerTab<TabNote> first;
  PerTab<int> second;
  TabLifecycle lifecycle;
  lifecycle.keep(first);
  lifecycle.keep(second);
  lifecycle.tab_event(DocId(7), TabEvent::Opened);
  EXPECT_TRUE(first.find(DocId(7)));
  EXPECT_TRUE(second.find(DocId(7)));
  // A record kept elsewhere stays good while other tabs come and go.
  TabNote& kept = first[DocId(7)];
  kept.text = "seven";
  for (std::uint64_t id = 10; id < 40; ++id) lifecycle.tab_event(DocId(id), TabEvent::Opened);
  for (std::uint64_t id = 10; id < 40; ++id) lifecycle.tab_event(DocId(id), TabEvent::Closed);
  EXPECT_EQ(&kept, first.find(DocId(7)));
  EXPECT_EQ(kept.text, "seven");
  lifecycle.leave(second);
  lifecycle.tab_event(DocId(7), TabEvent::Closed);
  EXPECT_FALSE(first.find(DocId(7)));
  EXPECT_TRUE(second.find(DocId(7)));
}

// The comment tools' records follow the application's tabs: opening, reloading from the
// file and closing, each through the road a user takes.
TEST(PerTab, TheCommentToolsRecordsFollowTheApplicationsTabs) {
  i18n_test::EnglishAfter english;
  auto app = folium_ui::FoliumApp::create();
  app->prefs.language = "en";
  auto& tools = folium_ui::comment_tools_of(*app);
  for (const char* name : {"a.pdf", "b.pdf"}) {
    const std::string pdf = folium_testing::blank_pdf(1);
    ASSERT_TRUE(
        opener_of(*app).open_bytes_with_focus(name, std::nullopt, {pdf.begin(), pdf.end()}, true));
  }
  ASSERT_EQ(app->tabs.size(), 2u);
  const DocId a = app->tabs[0]->view.doc;
  const DocId b = app->tabs[1]->view.doc;
  ASSERT_TRUE(tools.find(a));
  ASSERT_TRUE(tools.find(b));
  tools[a].search = "draft";
  tools[b].search = "other";

  // Read again from its file, the tab's view starts afresh, and so does its record.
  const std::string two = folium_testing::blank_pdf(2);
  closing_of(*app).reload_view(0, folium_testing::buffer_of(two));
  ASSERT_EQ(app->tabs[0]->view.page_count, 2u);
  ASSERT_TRUE(tools.find(a));
  EXPECT_FALSE(tools.find(a)->search);
  EXPECT_EQ(tools.find(b)->search, "other");

  closing_of(*app).close_tab(0);
  ASSERT_EQ(app->tabs.size(), 1u);
  EXPECT_FALSE(tools.find(a));
  EXPECT_EQ(tools.find(b)->search, "other");
  app->tabs.clear();
  EXPECT_EQ(tools.size(), 0u);
}

}  // namespace
