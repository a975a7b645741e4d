#include "folium/ui/app/family_entries.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/create.hpp"
#include "folium/ui/app/control_window.hpp"
#include "folium/ui/canvas/document_area.hpp"
#include "folium/ui/updates/updates.hpp"

#include <unistd.h>

#include <cstdlib>

#include "folium/platform/loaded_library.hpp"
#include "folium/platform/log.hpp"
#include "folium/ui/print/family.hpp"
#include "folium/ui/control/channel.hpp"
#include "folium/ui/documents/recovery_service.hpp"
#include "folium/ui/control/dispatch.hpp"
#include "folium/ui/control/dock.hpp"
#include "loom/ui/gui/context.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/comments/tools.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/documents/start_opens.hpp"
#include "folium/ui/app/options.hpp"
#include "folium/ui/documents/last_session.hpp"
#include "folium/ui/documents/family.hpp"
#include "folium/ui/comments/prefs.hpp"
#include "folium/ui/app/preferences.hpp"
#include "folium/engine/dates.hpp"
#include <nlohmann/json.hpp>

namespace folium_ui {

namespace {
constexpr const char* kTarget = "folium";
}

bool nss_store_present() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == 0) return false;
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::path(home) / ".pki" / "nssdb" / "cert9.db", ec))
    return false;
  return folium_platform::loaded_library::open("libnss3.so") != nullptr;
}

control::Control& FoliumApp::attach_control(loom_ui::gui::Context& gui) {
  std::optional<control::Control>& channel = control_of(*this).channel;
  channel = control::attach(gui);
  channel->frames.handle = control::with_dock_methods(control::dispatch);
  return *channel;
}

std::expected<std::unique_ptr<FoliumApp>, std::string> create_app(CreateInput input) {
  namespace log = folium_platform::log;
  // First act: from here on a failure is the application's own, and no second run with
  // another renderer follows.
  if (input.created) input.created->store(true);

  auto app = FoliumApp::create();
  if (input.prepare) input.prepare(*app);
  app->prefs.units = units::Unit::system();
  app->prefs.reopen_last_session = false;

  const units::Unit system_units = app->prefs.units;
  bool units_stored = false;
  bool decimals_stored = false;
  bool date_stored = false;
  if (input.stored) {
    std::optional<std::string> text = input.stored("folium");
    if (!text) text = input.stored("stampwell");
    if (text) {
      const auto root = nlohmann::json::parse(*text, nullptr, false);
      units_stored = root.is_object() && root.contains("units");
      decimals_stored = root.is_object() && root.contains("decimal_separator");
      date_stored = root.is_object() && root.contains("date_format");
      app->restore(*text);
    }
  }

  // The language first, from the settings or the command line (which the loop at the end
  // applies again with the rest): the notices below and the names made from the defaults
  // are in the user's language from the first frame on.
  for (const auto& [name, value] : input.options)
    if (name == "language") (void)options::set_option(*app, name, value);
  // What the settings do not hold follows the interface language until the user chooses.
  const RegionalDefaults regional = regional_defaults(app->prefs.language, system_units);
  if (!units_stored) app->prefs.units = regional.units;
  if (!decimals_stored) app->prefs.decimal_comma = regional.decimal_comma;
  decimals::set_comma(app->prefs.decimal_comma);
  if (!date_stored)
    (void)folium_engine::dates::set_date_format(app->session.date_pattern,
                                                regional.date_pattern.value_or("m/d/yyyy"));
  i18n::set_current(i18n::Lang::from_pref(app->prefs.language));
  if (comment_prefs_of(*app).author == "Guest")
    comment_prefs_of(*app).author = comments::default_author([](const char* name) { return std::getenv(name); });

  document_area_of(*app).motion().source = std::move(input.motion_source);
  if (input.update_source)
    update_check_of(*app).update_source =
        std::make_shared<const updates::Source>(std::move(input.update_source));
  printing_of(*app).set_source(std::move(input.printer_source));
  // The system's store of signing identities is offered where it can be opened: the NSS
  // library and the user's database are there.
  app->prefs.windows_store_ids = nss_store_present();
  if (input.instance_inbox) app->shell.instance_inbox = std::move(input.instance_inbox);

  if (input.control_path) {
    const std::string& given = *input.control_path;
    auto fail = [&given](const std::string& error) {
      std::string message =
          "--control " + given + ": " + error +
          ". Use a control file in a folder only you can write, such as ~/.folium-control.json";
      log::error(kTarget, message);
      return message;
    };
    control::Control channel = input.gui ? control::attach(*input.gui) : control::attach();
    channel.frames.handle = control::with_dock_methods(control::dispatch);
    auto served = control::serve(channel, app->jobs);
    if (!served) return std::unexpected(fail(served.error()));
    const std::filesystem::path path(given);
    if (control::folder_open_to_others(path))
      log::warn(kTarget,
                "the folder of the control file " + given +
                    " can be written by other users; keep it in a folder only you can write");
    auto written = control::write_private_file(
        path, control::connection_json(static_cast<long>(::getpid()), served->port, served->token));
    if (!written) return std::unexpected(fail(written.error()));
    control_of(*app).channel = std::move(channel);
    // The token stays out of the log: the file holds it for the client.
    log::info(kTarget, "UI control channel on 127.0.0.1:" + std::to_string(served->port) +
                           " (connection details in " + given + ")");
  }

  if (auto folder = recovery::RecoveryStore::default_dir())
    document_files_of(*app).recovery().enable(recovery::RecoveryStore(*folder));

  if (input.renderer.max_texture_dimension_2d > 0)
    app->shell.max_texture_side = input.renderer.max_texture_dimension_2d;
  if (input.renderer.gpu) {
    log::info(kTarget, "renderer: GPU API, adapter " + input.renderer.adapter_name + " (" +
                           input.renderer.device_type + ", " + input.renderer.backend +
                           "), largest 2D texture " +
                           std::to_string(input.renderer.max_texture_dimension_2d));
    if (input.renderer.device_type == "Cpu")
      app->notify(
          "Quire is drawing without a graphics processor, so it may be slow. Updating the graphics "
          "driver may help.");
  } else {
    log::info(kTarget, "renderer: the OpenGL back end draws");
  }
  // A software renderer's textures are in this process's memory: the views keep fewer.
  if (input.gui != nullptr && input.renderer.device_type == "Cpu")
    input.gui->textures().set_in_process_memory(true);
  if (input.portable_problem) {
    const std::string folder = input.portable_problem->folder.string();
    app->notify(
        "Portable mode is off: {folder} can't be written ({error}). Settings are kept in your user "
        "folder instead.",
        {{"folder", folder}, {"error", input.portable_problem->error}});
  }

  opener_of(*app).take_start(std::move(input.start_opens));
  // A form laid out again after an edit is laid out by a job, as its open is.
  app->session.relayout_later = input.open_later;
  if (input.create_images) {
    const Seams& seams = app->seams;
    if (auto message = seams.begin_image_import_paths
                           ? seams.begin_image_import_paths(input.paths)
                           : opener_of(*app).begin_image_import_paths(input.paths))
      app->notify(std::move(*message));
  } else {
    last_session::reopen_last_files(*app, input.paths);
    opener_of(*app).open_on_jobs = input.open_later;
    opener_of(*app).hold_later_reads = input.open_later && input.hold_later_reads;
    for (const auto& path : input.paths) {
      if (app->seams.open_path)
        app->seams.open_path(path);
      else
        opener_of(*app).open_path_later(path);
    }
  }
  opener_of(*app).end_start();

  // The options apply to the documents of the start, so they wait for their opens.
  if (opener_of(*app).any_opening()) {
    opener_of(*app).options_after_open = std::move(input.options);
    return app;
  }
  for (const auto& [name, value] : input.options) {
    if (auto done = options::set_option(*app, name, value); !done)
      log::warn(kTarget, "--" + name + " " + value + ": " + done.error());
  }
  return app;
}

}  // namespace folium_ui
