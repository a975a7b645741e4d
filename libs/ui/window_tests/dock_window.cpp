// Shows the program's dock workspace with plain panel bodies in a real OpenGL window,
// reads the frame back, writes it as a PNG next to the build and checks that the
// screenshot and the widget registry agree on the panels' sizes; then drags the
// "Tools" tab onto the inspector, closes the inspector from its tab menu, floats the
// tools panel and shrinks its window with xdotool, checking that each took effect. Exits 0 when
// every check holds. Run under a virtual display.
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/panels/docking.hpp"
#include "gl_rig.hpp"

extern char** environ;

namespace {

using loom_ui::gui::Color;
using loom_ui::gui::Role;

constexpr int kWidth = 1200;
constexpr int kHeight = 800;

using window_rig::check;

// The dock's flat fills sit within two steps of their tokens.
bool near(Color a, Color b) { return window_rig::near(a, b, 2); }

loom_ui::gui::Context* g_ctx = nullptr;

void on_cursor(GLFWwindow*, double x, double y) {
  g_ctx->input().push({.kind = loom_ui::gui::InputEvent::Kind::MouseMove,
                       .pos = {static_cast<float>(x), static_cast<float>(y)}});
}
void on_button(GLFWwindow*, int button, int action, int) {
  g_ctx->input().push({.kind = loom_ui::gui::InputEvent::Kind::MouseButton,
                       .button = button,
                       .down = action == GLFW_PRESS});
}
void on_focus(GLFWwindow*, int focused) {
  g_ctx->input().push({.kind = loom_ui::gui::InputEvent::Kind::Focus, .down = focused != 0});
}

// Starts xdotool with a fixed argument list; the pid, or -1.
pid_t spawn(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// xdotool's arguments for a drag with the left button: down at (x, y), a first small step
// to (step_x, step_y), then on to (to_x, to_y), where it lets go; 0.3 s between the steps.
std::vector<std::string> drag_args(int x, int y, int step_x, int step_y, int to_x, int to_y) {
  std::vector<std::string> args{"xdotool"};
  const auto move = [&](int px, int py) {
    args.insert(args.end(), {"mousemove", std::to_string(px), std::to_string(py), "sleep", "0.3"});
  };
  move(x, y);
  args.insert(args.end(), {"mousedown", "1", "sleep", "0.3"});
  move(step_x, step_y);
  move(to_x, to_y);
  args.insert(args.end(), {"mouseup", "1"});
  return args;
}

// One run of the dock workspace in the window: the frame loop, the pointer driven through
// xdotool, and the registry the checks read.
struct DockRun {
  window_rig::Window& rig;
  loom_ui::gui::Context& ctx;
  folium_ui::theme::Tokens tokens = folium_ui::theme::Tokens::get(ctx);
  folium_ui::docking::Workspace workspace = folium_ui::docking::Workspace::defaults();
  folium_ui::docking::Bodies bodies;  // plain bodies
  std::vector<std::string> notices;
  double now = 0;
  int wx = 0, wy = 0;  // the window's position on the screen

  loom_ui::gui::Registry& reg() { return ctx.registry(); }

  void frame(window_rig::Pixels* read) {
    glfwPollEvents();
    now += 0.016;
    window_rig::draw_frame(rig, ctx, now, folium_ui::theme::prepare_fonts(ctx, 1.0f), [&] {
      auto root = ctx.root();
      root.painter().rect_filled(root.rect(), tokens.canvas);
      for (auto& action : folium_ui::docking::draw(root, workspace.layout, bodies))
        if (auto r = workspace.apply(action); !r) notices.push_back(r.error().message());
    });
    if (read != nullptr) *read = rig.read_back();
    glfwSwapBuffers(rig.glfw());
  }

  // Runs xdotool with `args`, drawing frames until it exits (10 s at most) and ten more;
  // gives whether it finished.
  bool run(std::vector<std::string> args) {
    pid_t p = spawn(std::move(args));
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool finished = false;
    while (p > 0 && std::chrono::steady_clock::now() < until) {
      frame(nullptr);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      int st = 0;
      if (waitpid(p, &st, WNOHANG) == p) {
        finished = true;
        break;
      }
    }
    for (int i = 0; i < 10; ++i) frame(nullptr);
    return finished;
  }

  std::pair<int, int> centre_of(const loom_ui::gui::Rect& r) const {
    return std::pair{wx + static_cast<int>((r.x0 + r.x1) / 2),
                     wy + static_cast<int>((r.y0 + r.y1) / 2)};
  }

  // A click with `button` at the centre of `r`, named `what` in the check.
  void click(const loom_ui::gui::Rect& r, const char* button, const std::string& what) {
    auto [px, py] = centre_of(r);
    check(run({"xdotool", "mousemove", std::to_string(px), std::to_string(py), "sleep", "0.2",
               "click", button}),
          what);
  }
};

// The first frame: the tab headers and the bodies stand where the layout puts them, in the
// registry and on screen. False when the tabs are missing and nothing further can be checked.
bool check_first_layout(DockRun& d, const window_rig::Pixels& pixels) {
  auto tools = d.reg().find(Role::Tab, "Tools");
  auto inspector = d.reg().find(Role::Tab, "Inspector");
  check(tools && inspector, "registry holds the Tools and Inspector tabs");
  if (!tools || !inspector) return false;
  check(tools->bounds.y1 - tools->bounds.y0 == 26, "tab header is 26 pt high");
  check(inspector->bounds.x0 == kWidth - 330, "inspector tab starts 330 pt from the right edge");

  // The tools body (token `surface`) runs from x 0 to 271; the 4-pt gap follows; the
  // document view (token `sunken`) starts at 276.
  const auto& tokens = d.tokens;
  int y = 400;
  int surface_end = -1;
  for (int x = 2; x < kWidth; ++x) {
    if (near(pixels.at(x, y), tokens.surface))
      surface_end = x;
    else if (surface_end >= 0)
      break;
  }
  check(surface_end >= 268 && surface_end <= 271,
        "tools panel body is 272 pt wide on screen (surface until x " +
            std::to_string(surface_end) + ")");
  check(near(pixels.at(280, y), tokens.sunken), "document view starts after the 4-pt gap");
  check(near(pixels.at(273, y), tokens.canvas),
        "the gap between tools and document shows neither body");
  check(near(pixels.at(kWidth - 330 + 5, y), tokens.surface),
        "inspector body starts 330 pt from the right");
  check(near(pixels.at(kWidth - 330 - 5, y), tokens.sunken),
        "document view ends 4 pt before the inspector");
  check(near(pixels.at(kWidth - 330 + 200, 5), tokens.panel),
        "inspector header is filled with the panel token");
  check(near(pixels.at(kWidth - 330 + 200, 30), tokens.surface),
        "inspector body begins below the 26-pt header");
  return true;
}

// Drags the Tools tab onto the left quarter of the inspector with the real pointer.
void drag_tools_onto_inspector(DockRun& d) {
  auto tools = d.reg().find(Role::Tab, "Tools");
  if (!tools) return;
  int sx = d.wx + static_cast<int>((tools->bounds.x0 + tools->bounds.x1) / 2);
  int sy = d.wy + 13;
  int tx = d.wx + kWidth - 330 + 30;
  int ty = d.wy + 400;
  pid_t pid = spawn(drag_args(sx, sy, sx + 20, sy + 4, tx, ty));
  check(pid > 0, "xdotool started");
  auto before = d.workspace.layout;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool done = false;
  while (std::chrono::steady_clock::now() < deadline) {
    d.frame(nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    int status = 0;
    if (!done && pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
      done = true;
      for (int i = 0; i < 10; ++i) d.frame(nullptr);
      break;
    }
  }
  check(done, "xdotool finished");
  check(!(d.workspace.layout == before), "the dragged Tools panel moved");
  // Tools now stands left of the inspector, inside the right part of the window.
  auto moved = d.reg().find(Role::Tab, "Tools");
  check(moved && moved->bounds.x0 > 300, "the Tools tab now sits on the right side");
  check(d.notices.empty(), "no refusal was reported");
}

// Closes the inspector through its tab menu with the real pointer.
void close_inspector(DockRun& d) {
  if (auto insp = d.reg().find(Role::Tab, "Inspector"))
    d.click(insp->bounds, "3", "right click on the Inspector tab");
  auto close = d.reg().find(Role::MenuItem, "Close panel");
  check(close.has_value(), "the tab menu shows \"Close panel\"");
  if (close) d.click(close->bounds, "1", "click on \"Close panel\"");
  check(!d.reg().find(Role::Tab, "Inspector"), "the inspector was closed");
  check(!d.reg().find(Role::MenuItem, "Close panel"), "the menu closed after the command");
}

// Floats the Tools panel from its tab menu, then shrinks its window with the resize grip.
void float_and_shrink_tools(DockRun& d) {
  if (auto t = d.reg().find(Role::Tab, "Tools"))
    d.click(t->bounds, "3", "right click on the Tools tab");
  if (auto fl = d.reg().find(Role::MenuItem, "Float panel"))
    d.click(fl->bounds, "1", "click on \"Float panel\"");
  auto& floating = d.workspace.layout.floating;
  bool floated = floating.size() == 1 && floating[0].panels.size() == 1 &&
                 floating[0].panels[0] == folium_ui::docking::Panel::Tools;
  check(floated, "the Tools panel floats in a window of its own");
  auto grip = d.reg().find(Role::Splitter, "Resize panel window");
  check(grip.has_value(), "the floating window has its resize grip");
  if (floated && grip) {
    auto start = floating[0].rect;
    auto [gx, gy] = d.centre_of(grip->bounds);
    check(d.run(drag_args(gx, gy, gx - 10, gy - 10, gx - 40, gy - 200)), "drag of the resize grip");
    auto end = d.workspace.layout.floating[0].rect;
    check(end[3] < start[3] - 150, "the floating window got shorter (" +
                                       std::to_string(start[3]) + " to " +
                                       std::to_string(end[3]) + ")");
    check(end[2] >= 240 && end[2] <= start[2], "its width stays within the panel's limits");
    check(end[0] == start[0] && end[1] == start[1], "its top left corner stays");
  }
  check(d.notices.empty(), "no refusal was reported");
}

}  // namespace

int main(int argc, char** argv) {
  std::string out_dir = argc > 1 ? argv[1] : ".";
  window_rig::Window rig(kWidth, kHeight, "dock window");
  if (!rig.ok()) return 2;
  GLFWwindow* window = rig.glfw();
  {
    loom_ui::gui::Context ctx(rig.imgui());
    g_ctx = &ctx;
    glfwSetCursorPosCallback(window, on_cursor);
    glfwSetMouseButtonCallback(window, on_button);
    glfwSetWindowFocusCallback(window, on_focus);
    folium_ui::theme::apply(ctx, false);
    DockRun d{rig, ctx};
    window_rig::Pixels pixels;
    for (int i = 0; i < 3; ++i) d.frame(nullptr);
    d.frame(&pixels);
    window_rig::write_png(out_dir + "/dock-window.png", pixels);
    if (!check_first_layout(d, pixels)) return 1;
    glfwGetWindowPos(window, &d.wx, &d.wy);
    drag_tools_onto_inspector(d);
    close_inspector(d);
    float_and_shrink_tools(d);
    window_rig::Pixels after;
    d.frame(&after);
    window_rig::write_png(out_dir + "/dock-window-moved.png", after);
    ctx.textures().clear();
  }
  return window_rig::exit_code();
}
