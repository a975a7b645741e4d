#include "folium/platform/log.hpp"
#include "glfw_shell.hpp"

namespace folium {

std::expected<void, ShellError> run_with_fallback(RendererChoice choice, StartupState state,
                                                  const RunOnce& run_once) {
  // The record itself stays for a second run; the copy shares the created flag and
  // the inbox with it.
  StartupState first = state;
  auto result = run_once(native_options(choice != RendererChoice::OpenGl, state.settings_folder),
                         std::move(first));
  if (result) return result;
  if (!result.error().gpu || choice != RendererChoice::Automatic || state.launch.created->load())
    return result;
  folium_platform::log::error(
      "folium", "the GPU renderer did not start (" + result.error().diagnostic +
                    "); starting with OpenGL instead. Set FOLIUM_RENDERER to \"gl\" to "
                    "skip the GPU renderer.");
  // The options are made before the record moves into the call: the order in which a
  // call's arguments are evaluated is unspecified, and a moved-from settings folder
  // would put the storage file in the working directory.
  NativeOptions fallback = native_options(false, state.settings_folder);
  return run_once(std::move(fallback), std::move(state));
}

}  // namespace folium
