// The platform's file dialog on Linux: the desktop portal's file chooser over D-Bus, and
// without a portal zenity, then kdialog, started without a shell. Runs on the broker's
// worker thread only: every call here blocks until the user closes the dialog.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "folium/cos/ascii.hpp"
#include "folium/platform/gio.hpp"
#include "folium/platform/log.hpp"
#include "folium/ui/documents/pickers.hpp"

// Shows one file dialog and waits for its answer, trying three providers in turn. Each returns
// nothing when it could not be used, which lets show_native() go on to the next, or a
// DialogAnswer, which ends the search even if it says cancelled or failed. The portal answers by a
// D-Bus signal, so portal() runs a main loop of its own until on_response() stores the answer. The
// two programs share run(), which collects their output, and answer_of(), which turns exit code
// and text into paths.
extern char** environ;

namespace folium_ui::pickers {

namespace {

using State = DialogAnswer::State;

// Changes ASCII letters only, whatever the locale; other bytes, such as those of UTF-8 letters,
// pass through.
std::string upper(std::string s) {
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Each extension as a glob in both letter cases: file choosers match case-sensitively.
// The extension "*" stands for every file.
std::vector<std::string> globs_of(const std::vector<std::string>& extensions) {
  // "pdf" gives "*.pdf" and "*.PDF", while "7" gives a single "*.7" because both forms are equal.
  // Order is kept and duplicates are dropped.
  std::vector<std::string> out;
  for (const auto& e : extensions) {
    if (e == "*") {
      if (std::find(out.begin(), out.end(), "*") == out.end()) out.push_back("*");
      continue;
    }
    for (const std::string& form : {folium_cos::ascii::ascii_lower(e), upper(e)}) {
      const std::string glob = "*." + form;
      if (std::find(out.begin(), out.end(), glob) == out.end()) out.push_back(glob);
    }
  }
  return out;
}

// ---- The portal ----

using Gio = folium_platform::gio::Library;

// Lives on the stack of portal() and is reached from the signal callback by pointer, so each
// subscription has to be removed before portal() returns.
struct PortalWait {
  const Gio* gio = nullptr;
  GMainLoop* loop = nullptr;
  std::optional<DialogAnswer> answer;
};

void on_response(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                 GVariant* parameters, gpointer data) {
  auto* wait = static_cast<PortalWait*>(data);
  const Gio& gio = *wait->gio;
  // Stays 2, which ends as Failed below, unless the message says otherwise. 0 stands for a choice
  // made and 1 for a dialog the user closed.
  guint32 response = 2;
  GVariant* results = nullptr;
  gio.variant_get(parameters, "(u@a{sv})", &response, &results);
  DialogAnswer answer;
  if (response == 0) {
    answer.state = State::Paths;
    const gchar** uris = nullptr;
    // This format hands over the array but lends the strings: uris is freed on its own, and
    // results must stay alive until the strings have been read.
    if (results != nullptr && gio.variant_lookup(results, "uris", "^a&s", &uris) &&
        uris != nullptr) {
      for (const gchar** u = uris; *u != nullptr; ++u) {
        // Only local files are answers we can open or write.
        if (!gio.str_has_prefix(*u, "file://")) continue;
        gchar* path = gio.filename_from_uri(*u, nullptr, nullptr);
        if (path != nullptr) answer.paths.emplace_back(path);
        gio.free(path);
      }
      gio.free(uris);
    }
    // A choice without a single local file counts as cancelled, so callers never get State::Paths
    // with an empty list from here.
    if (answer.paths.empty()) answer.state = State::Cancelled;
  } else if (response == 1) {
    answer.state = State::Cancelled;
  } else {
    answer.state = State::Failed;
  }
  if (results != nullptr) gio.variant_unref(results);
  // The answer is stored before the loop is told to stop, as portal() reads it as soon as the loop
  // returns.
  wait->answer = std::move(answer);
  gio.main_loop_quit(wait->loop);
}

// None when there is no portal to ask, GIO itself included.
std::optional<DialogAnswer> portal(AskKind kind, const DialogRequest& request) {
  const Gio* loaded = folium_platform::gio::library();
  if (loaded == nullptr) {
    folium_platform::log::debug("folium", "file chooser portal: GIO cannot be loaded");
    return std::nullopt;
  }
  const Gio& gio = *loaded;
  // GDBus delivers signals to the context that was the thread's default when subscribing. Pushing
  // a private one first means that the loop below receives the response on this thread,
  // independent of the application's main loop.
  GMainContext* context = gio.main_context_new();
  gio.main_context_push_thread_default(context);
  std::optional<DialogAnswer> result;
  GError* error = nullptr;
  GDBusConnection* bus = gio.bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus != nullptr) {
    std::random_device rd;
    const std::string token = "folium" + std::to_string(rd() & 0x7fffffff);
    // The portal derives the request's object path from the caller's bus name and the token. A
    // name of ":1.42" becomes "1_42", and the path ends in "/1_42/" followed by the token.
    std::string sender = gio.dbus_connection_get_unique_name(bus) + 1;  // without ':'
    for (auto& c : sender)
      if (c == '.') c = '_';
    const std::string handle = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
    PortalWait wait;
    wait.gio = &gio;
    wait.loop = gio.main_loop_new(context, FALSE);
    // Subscribed before the call is made, since a response sent between the call and a later
    // subscription would be lost.
    const guint sub = gio.dbus_connection_signal_subscribe(
        bus, "org.freedesktop.portal.Desktop", "org.freedesktop.portal.Request", "Response",
        handle.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_response, &wait, nullptr);

    GVariantBuilder options;
    gio.variant_builder_init(&options, gio.variant_type("a{sv}"));
    gio.variant_builder_add(&options, "{sv}", "handle_token",
                            gio.variant_new_string(token.c_str()));
    if (kind == AskKind::OpenFiles)
      gio.variant_builder_add(&options, "{sv}", "multiple", gio.variant_new_boolean(TRUE));
    if (kind == AskKind::PickFolder)
      gio.variant_builder_add(&options, "{sv}", "directory", gio.variant_new_boolean(TRUE));
    if (kind == AskKind::SaveFile && request.file_name)
      gio.variant_builder_add(&options, "{sv}", "current_name",
                              gio.variant_new_string(request.file_name->c_str()));
    // Sent as a byte string because a Linux path need not be valid UTF-8, which a D-Bus string
    // must be.
    if (request.folder)
      gio.variant_builder_add(&options, "{sv}", "current_folder",
                              gio.variant_new_bytestring(request.folder->c_str()));
    if (!request.filters.empty()) {
      GVariantBuilder filters;
      gio.variant_builder_init(&filters, gio.variant_type("a(sa(us))"));
      for (const auto& [label, extensions] : request.filters) {
        GVariantBuilder patterns;
        gio.variant_builder_init(&patterns, gio.variant_type("a(us)"));
        // The 0 marks the pattern as a glob rather than a MIME type.
        for (const auto& glob : globs_of(extensions))
          gio.variant_builder_add(&patterns, "(us)", 0u, glob.c_str());
        // Adding the patterns builder through this format also ends it, so it needs no call of its
        // own to finish.
        gio.variant_builder_add(&filters, "(sa(us))", label.c_str(), &patterns);
      }
      gio.variant_builder_add(&options, "{sv}", "filters", gio.variant_builder_end(&filters));
    }
    // Picking several files or a folder is OpenFile too; the options set above make the
    // difference.
    const char* method = kind == AskKind::SaveFile ? "SaveFile" : "OpenFile";
    // Returns once the portal has accepted the request, with the request's path and not the user's
    // choice; that comes later as the signal.
    GVariant* reply = gio.dbus_connection_call_sync(
        bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
        "org.freedesktop.portal.FileChooser", method,
        gio.variant_new("(ssa{sv})", "", request.title.c_str(), &options), gio.variant_type("(o)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (reply != nullptr) {
      // The path is lent by reply, so reply is released only after the last use of it.
      const gchar* path = nullptr;
      gio.variant_get(reply, "(&o)", &path);
      // Older portals answer on a path of their own choosing.
      if (path != nullptr && handle != path) {
        gio.dbus_connection_signal_unsubscribe(bus, sub);
        const guint other = gio.dbus_connection_signal_subscribe(
            bus, "org.freedesktop.portal.Desktop", "org.freedesktop.portal.Request", "Response",
            path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_response, &wait, nullptr);
        // With an answer already stored, the loop must not start: its quit has been called, and no
        // second response would come to end it.
        if (!wait.answer) gio.main_loop_run(wait.loop);
        gio.dbus_connection_signal_unsubscribe(bus, other);
      } else {
        if (!wait.answer) gio.main_loop_run(wait.loop);
        gio.dbus_connection_signal_unsubscribe(bus, sub);
      }
      gio.variant_unref(reply);
      result = wait.answer;
    } else {
      // No reply leaves result empty, so the next provider is tried.
      gio.dbus_connection_signal_unsubscribe(bus, sub);
    }
    gio.main_loop_unref(wait.loop);
    gio.object_unref(bus);
  }
  // Holds the failure of either the connection or the call; the call is made only when the
  // connection succeeded, so error is still null when it is passed a second time.
  if (error != nullptr) {
    folium_platform::log::debug("folium", std::string("file chooser portal: ") + error->message);
    gio.error_free(error);
  }
  // Undoes the push on the same thread, and before the context is released.
  gio.main_context_pop_thread_default(context);
  gio.main_context_unref(context);
  return result;
}

// ---- zenity and kdialog ----

// Runs argv[0] from PATH with stdout on a pipe; none when it could not be started.
std::optional<std::pair<int, std::string>> run(const std::vector<std::string>& argv) {
  // Close-on-exec keeps both pipe ends out of the started program; the copy made by dup2 as its
  // standard output does not inherit that flag and stays open.
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  std::vector<char*> args;
  // The pointers lead into argv's strings, which outlive the spawn. The array must end with a null
  // pointer.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (rc != 0) {
    ::close(pipe_fds[0]);
    return std::nullopt;
  }
  std::string out;
  char chunk[4096];
  // Reads to the end before waiting, as a child with more output than the pipe holds would
  // otherwise block and never exit. The end comes only once no write end is open, which is why the
  // parent closes its own right after the spawn.
  for (;;) {
    const ssize_t n = ::read(pipe_fds[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  // Collects the child so that it does not remain as a zombie; an interrupted wait is repeated.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // posix_spawnp reports a missing program through the child's exit code 127.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return std::nullopt;
  // A child ended by a signal has no exit code and gets -1, which answer_of() reports as Failed.
  return std::pair{WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Empty pieces are dropped, so doubled or trailing separators add no paths, and a last piece that
// is just a newline is ignored.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::string current;
  for (char c : text) {
    if (c == separator) {
      if (!current.empty()) out.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty() && current != "\n") out.push_back(current);
  return out;
}

// Exit code 1 is the user's cancel and other nonzero codes are failures. Trailing newlines are
// removed before splitting, so that they do not stick to the last path; success without a path
// counts as cancelled.
DialogAnswer answer_of(const std::pair<int, std::string>& ran, char separator) {
  if (ran.first == 1) return {State::Cancelled, {}};
  if (ran.first != 0) return {State::Failed, {}};
  std::string text = ran.second;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  auto paths = split(text, separator);
  if (paths.empty()) return {State::Cancelled, {}};
  return {State::Paths, std::move(paths)};
}

// "/home/docs" and "a.xfdf" give "/home/docs/a.xfdf". A name without a folder stays relative, a
// folder alone is left as it is, and neither gives an empty string.
std::string start_path(const DialogRequest& request) {
  std::string out = request.folder.value_or("");
  if (request.file_name) {
    if (!out.empty() && out.back() != '/') out += '/';
    out += *request.file_name;
  }
  return out;
}

std::optional<DialogAnswer> zenity(AskKind kind, const DialogRequest& request) {
  // The record separator cannot occur in a path a user types.
  constexpr char kSeparator = '\x1e';
  std::vector<std::string> argv{"zenity", "--file-selection",
                                std::string("--separator=") + kSeparator};
  if (kind == AskKind::OpenFiles) argv.emplace_back("--multiple");
  if (kind == AskKind::PickFolder) argv.emplace_back("--directory");
  if (kind == AskKind::SaveFile) {
    argv.emplace_back("--save");
    argv.emplace_back("--confirm-overwrite");
  }
  if (!request.title.empty()) argv.push_back("--title=" + request.title);
  if (const auto start = start_path(request); !start.empty()) argv.push_back("--filename=" + start);
  for (const auto& [label, extensions] : request.filters) {
    // Label first, then the globs: "XFDF | *.xfdf *.XFDF".
    std::string filter = label + " |";
    for (const auto& glob : globs_of(extensions)) filter += " " + glob;
    argv.push_back("--file-filter=" + filter);
  }
  const auto ran = run(argv);
  // Empty only when the program could not be started; a cancel is an answer and must not bring up
  // another dialog.
  if (!ran) return std::nullopt;
  return answer_of(*ran, kSeparator);
}

std::optional<DialogAnswer> kdialog(AskKind kind, const DialogRequest& request) {
  std::vector<std::string> argv{"kdialog"};
  switch (kind) {
    case AskKind::OpenFile:
      argv.emplace_back("--getopenfilename");
      break;
    case AskKind::OpenFiles:
      // Separate output puts each path on a line of its own, which matches the newline given to
      // answer_of() below.
      argv.insert(argv.end(), {"--getopenfilename", "--multiple", "--separate-output"});
      break;
    case AskKind::PickFolder:
      argv.emplace_back("--getexistingdirectory");
      break;
    case AskKind::SaveFile:
      argv.emplace_back("--getsavefilename");
      break;
  }
  const std::string start = start_path(request);
  // The start path is positional and the filter comes after it, so "." fills its place when there
  // is none; otherwise the filter would be taken for the path.
  argv.push_back(start.empty() ? "." : start);
  if (kind != AskKind::PickFolder && !request.filters.empty()) {
    // Here the globs come before the label, and entries are separated by newlines: "*.csv
    // *.CSV|CSV".
    std::string filter;
    for (const auto& [label, extensions] : request.filters) {
      if (!filter.empty()) filter += "\n";
      std::string globs;
      for (const auto& glob : globs_of(extensions)) globs += (globs.empty() ? "" : " ") + glob;
      filter += globs + "|" + label;
    }
    argv.push_back(filter);
  }
  if (!request.title.empty()) argv.insert(argv.end(), {"--title", request.title});
  const auto ran = run(argv);
  if (!ran) return std::nullopt;
  return answer_of(*ran, '\n');
}

}  // namespace

// The first provider with an answer decides. Failed at the end means that none of the three could
// be used.
DialogAnswer show_native(AskKind kind, const DialogRequest& request) {
  if (auto answer = portal(kind, request)) return *answer;
  if (auto answer = zenity(kind, request)) return *answer;
  if (auto answer = kdialog(kind, request)) return *answer;
  return {State::Failed, {}};
}

}  // namespace folium_ui::pickers
