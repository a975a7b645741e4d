// The measuring tools in the whole application: the tool names and default scales, the end
// of a drawn measurement, the commands and options that choose a tool, the panel pressed
// through the widget registry, clicks on a page (snapping, closing an area, the keys) and
// the CSV export through the file dialog.

#include "../i18n_test_support.hpp"
#include "../documents/scripted_pickers.hpp"
#include "folium/engine/edit.hpp"
#include "folium/ui/measure/measure_ui.hpp"
#include "folium/ui/measure/family.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "folium/engine/session.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/options.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/canvas/routing.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "ui_harness.hpp"
#include "folium/ui/panels/dock.hpp"

namespace folium_ui::measure_ui {
namespace {

namespace gui = loom_ui::gui;

// A letter page with a stroked line from (100, 500) to (400, 500), and a Line annotation
// that says it is a distance measurement but carries no scale.
std::string drawing_pdf(bool unsupported, int rotate = 0,
                        const std::string& content = "2 w 100 500 m 400 500 l S") {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R") +
          (unsupported ? " /Annots [5 0 R]" : "") + " /Rotate " + std::to_string(rotate) + " >>",
      folium_testing::stream_object(content)};
  if (unsupported)
    objects.push_back(
        "<< /Type /Annot /Subtype /Line /IT /LineDimension /Rect [0 0 10 10] /L [0 0 10 0] >>");
  return folium_testing::write_pdf(objects);
}

struct App {
  i18n_test::EnglishAfter english;
  Harness h{{1400, 1000}};
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  double now = 0;

  explicit App(bool open = true, bool unsupported = false, int rotate = 0,
               const std::string& content = "2 w 100 500 m 400 500 l S") {
    app->prefs.language = "en";
    if (!open) return;
    const std::string pdf = drawing_pdf(unsupported, rotate, content);
    EXPECT_TRUE(
        opener_of(*app).open_bytes_with_focus("a.pdf", std::nullopt, {pdf.begin(), pdf.end()}, true));
  }
  void frame() {
    testing::frame(h, now += 0.016, [&](Ui& ui) {
      app->logic(ui.ctx());
      app->ui(ui.ctx());
    });
  }
  void frames(int n = 3) {
    for (int i = 0; i < n; ++i) frame();
  }
  MeasureView& view() { return folium_ui::measure_tools_of(*app, app->tabs.at(0)->view.doc); }
  canvas::DocView& doc_view() { return app->tabs.at(0)->view; }
  const folium_engine::Document& doc() { return *app->session.get(doc_view().doc); }
  std::optional<WidgetNode> find(Role role, std::string_view label) {
    return h.ctx().registry().find(role, label);
  }
  void press(Role role, std::string_view label) {
    folium_ui::testing::click_widget(h, role, label, [&] { frames(2); });
  }
  // The screen point of a user-space point of the first page, shown upright (its own turn
  // and the view's add up to a whole one).
  gui::Vec2 screen(double x, double y) {
    for (const auto& [page, r] : doc_view().drawn.page_rects)
      if (page == 0)
        return {static_cast<float>(r.x0 + x / 612 * r.width()),
                static_cast<float>(r.y0 + (792 - y) / 792 * r.height())};
    ADD_FAILURE() << "the first page is not drawn";
    return {};
  }
  void move(gui::Vec2 p) {
    h.ctx().input().push({InputEvent::Kind::MouseMove, p});
    frame();
  }
  void click(gui::Vec2 p, unsigned mods = 0) {
    move(p);
    h.ctx().input().push({.kind = InputEvent::Kind::MouseButton, .button = 0, .down = true, .mods = mods});
    h.ctx().input().push({.kind = InputEvent::Kind::MouseButton, .button = 0, .down = false, .mods = mods});
    frame();
    // Far enough in time that the next click is not a double click.
    now += 1.0;
    frame();
  }
  void key(gui::Key k) {
    h.ctx().input().push({.kind = InputEvent::Kind::Key, .down = true, .key = k});
    frames(2);
  }
  void measure_with(std::string_view id) {
    ASSERT_TRUE(app->execute(id)) << id;
    frames();
  }
};

TEST(MeasureTool, NamesAndDefaultScales) {
  struct Case {
    std::string_view name;
    std::optional<Tool> tool;
  };
  for (const Case& c : {Case{"distance", Tool{Tool::Distance}}, Case{"perimeter", Tool{Tool::Perimeter}},
                        Case{"area", Tool{Tool::Area}}, Case{"calibrate", Tool{Tool::Calibrate}},
                        Case{"Distance", std::nullopt}, Case{" area", std::nullopt},
                        Case{"measure-area", std::nullopt}, Case{"", std::nullopt}}) {
    EXPECT_EQ(Tool::from_name(c.name), c.tool) << c.name;
    if (c.tool) {
      EXPECT_EQ(c.tool->name(), c.name);
    }
  }
  EXPECT_EQ(Tool{Tool::Calibrate}.kind(), folium_measure::MeasureKind::Distance);
  EXPECT_EQ(Tool{Tool::Area}.kind(), folium_measure::MeasureKind::Area);
  struct Unit {
    units::Unit unit;
    double factor;
    std::string_view label;
  };
  for (const Unit& u : {Unit{units::Unit::Inches, 1.0 / 72, "in"},
                        Unit{units::Unit::Millimetres, 0.35277777777777775, "mm"},
                        Unit{units::Unit::Centimetres, 0.035277777777777776, "cm"},
                        Unit{units::Unit::Points, 1.0, "pt"}}) {
    const auto s = default_scale(u.unit);
    EXPECT_DOUBLE_EQ(s.x_factor, u.factor) << u.label;
    EXPECT_EQ(s.unit, u.label);
    EXPECT_EQ(s.precision, 2);
  }
}

// The file keeps an area's unit as "m^2"; the screen writes the superscript, and only where
// "^2" ends a unit.
TEST(MeasureTool, AreaReadingsShowTheSquareSign) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"17.36 m^2", "17.36 m\u00b2"},
      {"4.00 in^2 wall", "4.00 in\u00b2 wall"},
      {"12.50 cm", "12.50 cm"},
      {"2^2x ^2 m^2^2", "2^2x ^2 m^2\u00b2"},
      {"", ""},
  };
  for (const auto& [file, shown] : cases) EXPECT_EQ(shown_reading(file), shown) << file;
}

TEST(MeasureFinish, TooFewPointsStayAndEnoughQueueTheMeasurement) {
  App a;
  const auto& doc = a.doc();
  std::optional<folium_engine::Edit> slot;
  MeasureView v;
  v.scale = default_scale(units::Unit::Inches);
  v.points = {{0, 0}};
  finish(v, slot, doc, 0, Tool{Tool::Perimeter}, "Ana");
  EXPECT_EQ(v.message, "This measurement needs at least 2 points.");
  EXPECT_EQ(v.points.size(), 1u);
  EXPECT_FALSE(slot);
  v.points.push_back({72, 0});
  finish(v, slot, doc, 0, Tool{Tool::Area}, "Ana");
  EXPECT_EQ(v.message, "This measurement needs at least 3 points.");
  EXPECT_EQ(v.points.size(), 2u);
  // Without a scale nothing happens at all.
  const auto kept = v.scale;
  v.scale.reset();
  finish(v, slot, doc, 0, Tool{Tool::Distance}, "Ana");
  EXPECT_FALSE(slot);
  EXPECT_EQ(v.points.size(), 2u);
  v.scale = kept;
  v.label = "wall";
  finish(v, slot, doc, 0, Tool{Tool::Distance}, "Ana");
  ASSERT_TRUE(slot);
  const auto* add = slot->get_if<folium_engine::Edit::AddMeasurement>();
  ASSERT_NE(add, nullptr);
  const auto& m = add->measurement;
  EXPECT_EQ(m.kind, folium_measure::MeasureKind::Distance);
  EXPECT_EQ(m.points, (std::vector<folium_measure::Point>{{0, 0}, {72, 0}}));
  EXPECT_EQ(m.label, "wall");
  EXPECT_EQ(m.author, "Ana");
  EXPECT_EQ(m.color, (folium_annot::Color{0, 0.47, 0.84}));
  EXPECT_FALSE(m.fill);
  EXPECT_EQ(m.scale, *kept);
  // The view is back to idle; the label stays for the next measurement.
  EXPECT_TRUE(v.points.empty());
  EXPECT_FALSE(v.scale);
  EXPECT_EQ(v.label, "wall");
  // Calibrating measures the pair on the displayed page and queues nothing.
  std::optional<folium_engine::Edit> none;
  v.points = {{100, 500}, {100, 644}};
  finish(v, none, doc, 0, Tool{Tool::Calibrate}, "Ana");
  EXPECT_FALSE(none);
  EXPECT_DOUBLE_EQ(v.page_distance, 144);
  EXPECT_TRUE(v.points.empty());
}

TEST(MeasureCommands, ChooseTheToolAndOpenThePanel) {
  App a;
  a.frames();
  struct Case {
    std::string_view id;
    std::optional<std::string_view> tool;
  };
  for (const Case& c : {Case{"measure.distance", "measure-distance"},
                        Case{"measure.perimeter", "measure-perimeter"},
                        Case{"measure.area", "measure-area"}, Case{"measure.calibrate", "measure-calibrate"}}) {
    a.view().points = {{1, 2}};
    measuring_of(*a.app).start(Tool::from_name(c.id.substr(8)));
    EXPECT_EQ(canvas::quick_tool_name(canvas::quick_tool_of(*a.app)), *c.tool) << c.id;
    EXPECT_TRUE(a.view().points.empty()) << c.id;
    const auto* detail = std::get_if<LeftPanel::Tool>(&dock_of(*a.app).state().left_panel.value);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->group, "measure");
    EXPECT_TRUE(dock_of(*a.app).state().left_open);
  }
  // The others open the panel and leave the tool as it is.
  dock_of(*a.app).state().left_open = false;
  a.view().points = {{1, 2}};
  ASSERT_TRUE(a.app->execute("measure.scale"));
  EXPECT_TRUE(dock_of(*a.app).state().left_open);
  EXPECT_EQ(a.view().points.size(), 1u);
  EXPECT_EQ(measuring_of(*a.app).active_tool(), Tool{Tool::Calibrate});
  // The options take the tool names with their prefix, repeated or not.
  for (std::string_view option : {"quick", "tool"}) {
    EXPECT_TRUE(options::set_option(*a.app, option, "measure-measure-area")) << option;
    EXPECT_EQ(measuring_of(*a.app).active_tool(), Tool{Tool::Area});
    const auto refused = options::set_option(*a.app, option, "measure-Area");
    ASSERT_FALSE(refused) << option;
    EXPECT_EQ(refused.error(), "unknown tool measure-Area");
  }
}

TEST(MeasurePanel, ButtonsPrefillAndTheEmptyState) {
  {
    App none(false);
    testing::settle(none.h, 0.1, [&](Ui& ui) { (void)measuring_of(*none.app).panel_body(ui, 0); });
    EXPECT_TRUE(none.find(Role::Label, "Open a PDF to measure it."));
    EXPECT_FALSE(none.find(Role::Button, "Distance"));
  }
  for (const auto& [unit, real, label] : {std::tuple{units::Unit::Inches, 1.0, "in"},
                                         std::tuple{units::Unit::Millimetres, 25.4, "mm"}}) {
    App a;
    a.app->prefs.units = unit;
    ASSERT_TRUE(a.app->execute("measure.info"));
    a.frames();
    for (const char* text : {"Distance", "Perimeter", "Area"}) {
      const auto b = a.find(Role::Button, text);
      ASSERT_TRUE(b) << text;
      EXPECT_FALSE(b->flags.selected) << text;
    }
    EXPECT_DOUBLE_EQ(a.view().page_distance, 72);
    EXPECT_NEAR(a.view().real_distance, real, 1e-9);
    EXPECT_EQ(a.view().unit, label);
    EXPECT_EQ(a.view().decimals, 2);
    EXPECT_TRUE(a.find(Role::Label, "Click the first point to begin."));
    a.press(Role::Button, "Perimeter");
    EXPECT_EQ(measuring_of(*a.app).active_tool(), Tool{Tool::Perimeter});
    EXPECT_TRUE(a.find(Role::Button, "Perimeter")->flags.selected);
    a.press(Role::Button, "Calibrate from two points");
    EXPECT_EQ(measuring_of(*a.app).active_tool(), Tool{Tool::Calibrate});
    for (const char* text : {"Distance", "Perimeter", "Area"})
      EXPECT_FALSE(a.find(Role::Button, text)->flags.selected) << text;
  }
}

TEST(MeasurePanel, ApplyScaleSetsTheViewportAndARefusalIsTold) {
  App a;
  ASSERT_TRUE(a.app->execute("measure.scale"));
  a.frames();
  const folium_measure::Scale fallback = default_scale(units::Unit::Inches);
  a.view().real_distance = 2;
  a.view().unit = "ft";
  a.view().decimals = 1;
  a.press(Role::Button, "Apply scale");
  a.frames();
  auto scale = a.doc().measurement_scale_or(0, {300, 400}, fallback);
  ASSERT_TRUE(scale) << scale.error();
  EXPECT_EQ(scale->unit, "ft");
  EXPECT_EQ(scale->precision, 1);
  EXPECT_NEAR(scale->x_factor * scale->distance_factor, 2.0 / 72, 1e-12);
  // The next page visit fills the fields from the scale now in force.
  a.view().scale_page.reset();
  a.frames();
  EXPECT_NEAR(a.view().real_distance, 2, 1e-9);
  EXPECT_EQ(a.view().unit, "ft");
  // A viewport of no width is refused by the document and nothing changes.
  const auto generation = a.doc().generation;
  a.view().entire_page = false;
  a.frames();
  ASSERT_TRUE(a.find(Role::Label, "Viewport rectangle in page points (x, y, width, height)"));
  a.view().viewport_width = 0;
  a.press(Role::Button, "Apply scale");
  a.frames();
  EXPECT_EQ(a.doc().generation, generation);
  ASSERT_TRUE(a.app->notice.text);
  EXPECT_NE(a.app->notice.text->find("viewport needs a positive rectangle"), std::string::npos)
      << *a.app->notice.text;
}

// The viewport's name is written into the file: a pt-BR user's scale is named in Portuguese,
// and a name the user typed is kept when the page changes.
TEST(MeasurePanel, TheViewportIsNamedInTheUsersLanguage) {
  App a;
  a.app->prefs.language = "pt-br";
  ASSERT_TRUE(a.app->execute("measure.scale"));
  a.frames();
  EXPECT_EQ(a.view().viewport_name, "Escala do desenho");
  a.view().viewport_name = "Planta baixa";
  a.view().scale_page = 5;
  a.frames();
  EXPECT_EQ(a.view().viewport_name, "Planta baixa");
}

TEST(MeasurePanel, ADocumentWithoutAStructureIsToldInTheUsersLanguage) {
  App a;
  ASSERT_TRUE(a.app->execute("measure.info"));
  a.frames();
  // The document opened for viewing only: the saved measurements can't be listed.
  folium_engine::Document* doc = a.app->session.get_mut(a.doc_view().doc);
  ASSERT_NE(doc, nullptr);
  doc->editor.reset();
  doc->edit_error = folium_engine::Reason::of(folium_engine::ReasonKind::StructureUnreadable);
  ++doc->generation;
  a.app->prefs.language = "pt-br";
  a.frames();
  EXPECT_TRUE(a.find(Role::Label, "não é possível ler o documento"));
  EXPECT_FALSE(a.find(Role::Label, "the document can't be read"));
}

TEST(MeasureOnPage, DistanceSnapsToTheLineAndIsSaved) {
  // A page turned by a quarter in a view turned by three quarters shows upright, and the
  // points still land exactly on the line's ends in user space.
  for (const auto& [page_turn, view_turn] : {std::pair{0, 0}, std::pair{90, 270}}) {
    App turned(true, false, page_turn);
    turned.doc_view().view_rotation = static_cast<std::uint16_t>(view_turn);
    turned.frames();
    turned.measure_with("measure.distance");
    turned.click(turned.screen(102, 503));
    ASSERT_EQ(turned.view().points.size(), 1u) << page_turn;
    EXPECT_EQ(turned.view().points[0], (folium_measure::Point{100, 500})) << page_turn;
    turned.click(turned.screen(397, 498));
    turned.frames();
    const auto listed = turned.doc().measurements();
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->measurements.size(), 1u) << page_turn;
    EXPECT_EQ(listed->measurements[0].points,
              (std::vector<folium_measure::Point>{{100, 500}, {400, 500}}));
    EXPECT_EQ(listed->measurements[0].reading.value_text, "4.17 in");
  }
  App a;
  a.frames();
  a.measure_with("measure.distance");
  a.click(a.screen(102, 503));
  a.click(a.screen(397, 498));
  a.frames();
  // The panel lists it and picking it shows its reading with the select tool.
  a.press(Role::Button, "Page 1: 4.17 in ");
  EXPECT_FALSE(measuring_of(*a.app).active_tool());
  ASSERT_TRUE(a.view().reading);
  EXPECT_TRUE(a.find(Role::Label, "X: 4.167   Y: 0.000"));
  EXPECT_TRUE(a.find(Role::Label, "Angle: 0.00\u00b0"));
  EXPECT_EQ(a.doc_view().selected_comment, (std::pair<std::uint64_t, std::uint64_t>{0, 0}));
}

TEST(MeasureOnPage, AnOverfullDrawingIsToldAndStillSnapsToWhatWasKept) {
  std::string content;
  for (int i = 0; i < 20001; ++i) content += "100 " + std::to_string(100 + i % 600) + " m 400 500 l S ";
  App a(true, false, 0, content);
  a.frames();
  a.measure_with("measure.distance");
  // Away from the crossing the cut-short drawing is told; at the crossing of the ends
  // of every line, the limited intersection search.
  a.move(a.screen(101, 101));
  EXPECT_EQ(a.view().message,
            "This drawing exceeds the snapping limit; only the first paths are used.");
  ASSERT_TRUE(a.view().snap_cache);
  const auto* kept = std::get_if<folium_measure::snap::Geometry>(&a.view().snap_cache->geometry);
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(kept->truncated);
  a.move(a.screen(401, 501));
  EXPECT_EQ(a.view().message,
            "This area has too many overlapping paths; intersection snapping is limited.");
  a.click(a.screen(401, 501));
  ASSERT_EQ(a.view().points.size(), 1u);
  EXPECT_NEAR(a.view().points[0][0], 400, 1e-6);
  EXPECT_NEAR(a.view().points[0][1], 500, 1e-6);
  // The geometry is built once for the page and its generation, not every frame.
  const auto* before = kept;
  a.move(a.screen(300, 600));
  EXPECT_EQ(std::get_if<folium_measure::snap::Geometry>(&a.view().snap_cache->geometry), before);
}

TEST(MeasureOnPage, AreaClosesWithinSixPointsOfTheFirst) {
  for (const auto& [off, closes] : {std::pair{6.0f, true}, std::pair{7.0f, false}}) {
    App a;
    a.frames();
    a.view().snap = false;
    a.measure_with("measure.area");
    for (auto [x, y] : {std::pair{100.0, 700.0}, std::pair{300.0, 700.0}, std::pair{300.0, 600.0}})
      a.click(a.screen(x, y));
    ASSERT_EQ(a.view().points.size(), 3u);
    const gui::Vec2 first = a.screen(100, 700);
    a.click({first.x + off, first.y});
    a.frames();
    const auto listed = a.doc().measurements();
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->measurements.size(), closes ? 1u : 0u) << off;
    EXPECT_EQ(a.view().points.size(), closes ? 0u : 4u) << off;
  }
}

TEST(MeasureOnPage, KeysFinishRemoveAndCancel) {
  App a;
  a.frames();
  a.view().snap = false;
  a.measure_with("measure.perimeter");
  a.click(a.screen(100, 700));
  a.key(gui::Key::Enter);
  EXPECT_EQ(a.view().message, "This measurement needs at least 2 points.");
  EXPECT_EQ(a.view().points.size(), 1u);
  EXPECT_TRUE(a.find(Role::Label, "This measurement needs at least 2 points."));
  a.click(a.screen(200, 700));
  a.click(a.screen(200, 600));
  a.key(gui::Key::Backspace);
  EXPECT_EQ(a.view().points.size(), 2u);
  // Keys typed into the panel's Label field are the field's.
  const auto field = a.find(Role::TextField, "Label");
  ASSERT_TRUE(field);
  a.h.ctx().registry().queue({field->id, ActionKind::Focus, {}});
  a.frames(2);
  a.key(gui::Key::Backspace);
  a.key(gui::Key::Enter);
  EXPECT_EQ(a.view().points.size(), 2u);
  a.h.ctx().surrender_focus();
  a.frames(2);
  a.key(gui::Key::Escape);
  EXPECT_TRUE(a.view().points.empty());
  // Shift holds the second point to a 45-degree step from the first.
  a.click(a.screen(100, 700));
  a.click(a.screen(300, 710), testing::kShift);
  ASSERT_EQ(a.view().points.size(), 2u);
  EXPECT_NEAR(a.view().points[1][1], a.view().points[0][1], 1e-9);
  EXPECT_GT(a.view().points[1][0], 250);
  a.key(gui::Key::Enter);
  const auto listed = a.doc().measurements();
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->measurements.size(), 1u);
  EXPECT_EQ(listed->measurements[0].reading.kind, folium_measure::MeasureKind::Perimeter);
}

// Dialogs that answer with one path at once.
void answer_with(FoliumApp& app, std::string path) {
  file_dialogs_of(app).pickers.show = [path](pickers::AskKind, const FileDialogRequest& request) {
    EXPECT_EQ(request.file_name, "measurements.csv");
    EXPECT_EQ(request.filters.size(), 1u);
    return pickers::DialogAnswer{pickers::DialogAnswer::State::Paths, {path}};
  };
  file_dialogs_of(app).pickers.start = scripted_pickers::in_place();
}

std::string read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(MeasureExport, WritesTheCsvAndCountsUnsupportedEntries) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("quire-measure-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    App a(true, true);
    answer_with(*a.app, (dir / "out.csv").string());
    ASSERT_TRUE(a.app->execute("measure.info"));
    a.frames();
    EXPECT_TRUE(a.find(Role::Label, "Unsupported measurements: 1"));
    EXPECT_TRUE(a.find(Role::Label, "Saved measurements: 0"));
    measuring_of(*a.app).export_csv();
    EXPECT_EQ(a.app->notice.text, "1 measurements use an unsupported format and are left out.");
    a.frames();
    EXPECT_EQ(a.app->notice.text, "Saved measurements.");
    const std::string csv = read(dir / "out.csv");
    EXPECT_EQ(csv, folium_measure::csv({}));
    EXPECT_EQ(csv.find('\n'), csv.size() - 1);
  }
  {
    // A folder that is not there: the system's reason reads in the user's language.
    App a;
    a.app->prefs.language = "pt-br";
    answer_with(*a.app, (dir / "missing" / "out.csv").string());
    a.frames();
    measuring_of(*a.app).export_csv();
    a.frames();
    ASSERT_TRUE(a.app->notice.text);
    EXPECT_NE(a.app->notice.text->find("Arquivo ou pasta inexistente"), std::string::npos)
        << *a.app->notice.text;
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace folium_ui::measure_ui
