#pragma once
// The real window shell: GLFW 3.3 with OpenGL 3.3 or Vulkan, Dear ImGui under the
// toolkit, the renderer choice with its one OpenGL fallback, the storage file, and the
// frame loop that sleeps until input, a repaint request or the waker.

#include <functional>
#include <memory>

#include "app.hpp"
#include "renderer_choice.hpp"
#include "window_shell.hpp"

struct GLFWwindow;

namespace folium {

using RunOnce = std::function<std::expected<void, ShellError>(NativeOptions, StartupState)>;

// Runs `run_once` with the options for `choice`; after a GPU failure of the automatic
// choice before the application was created, logs one error and runs again with
// OpenGL. `settings_folder` places the storage file.
std::expected<void, ShellError> run_with_fallback(RendererChoice choice, StartupState state,
                                                  const RunOnce& run_once);

// Makes the application creator for one run's start-up record.
using CreatorFactory = std::function<AppCreator(StartupState&)>;

// One run of the window with these options: opens it, creates its renderer and the
// application, runs the frame loop until the window closes (or SIGTERM / SIGINT), saves
// the storage. Test hook: FOLIUM_TEST_SCREENSHOT=<file> writes the first frame drawn
// half a second after opening as a PNG.
std::expected<void, ShellError> run_window(NativeOptions options, StartupState state,
                                           const CreatorFactory& make_creator);

// The window `run_window` runs now on this process's UI thread, or null (the test probes
// reach GLFW's callbacks through it).
GLFWwindow* running_window();

// The shell over `run_window` with the renderer choice; the stand-in application when
// no factory is given.
std::unique_ptr<WindowShell> make_glfw_shell(CreatorFactory factory = nullptr);

}  // namespace folium
