// The private CUPS spooler of the print tests.

#include "folium/testing/cupsd.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <cstdlib>
#include <thread>

#include "folium/testing/spawn_args.hpp"

extern char** environ;

namespace folium_testing {
namespace {

namespace fs = std::filesystem;

// A PPD whose queue takes PDF as it is (the pass-through filter) on Letter or A4, two-sided
// or not, with a paper source and a quality to choose.
constexpr const char* PPD = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "QUIRETST.PPD"
*Manufacturer: "Quire"
*Product: "(Quire test sink)"
*ModelName: "Quire test sink"
*ShortNickName: "Quire test sink"
*NickName: "Quire test sink"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/pdf 0 gziptoany"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea Letter/US Letter: "0 0 612 792"
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension Letter/US Letter: "612 792"
*PaperDimension A4/A4: "595 842"
*OpenUI *InputSlot/Media Source: PickOne
*OrderDependency: 20 AnySetup *InputSlot
*DefaultInputSlot: Tray1
*InputSlot Tray1/Tray 1: ""
*InputSlot Manual/Manual Feed: ""
*CloseUI: *InputSlot
*OpenUI *Duplex/2-Sided Printing: PickOne
*OrderDependency: 30 AnySetup *Duplex
*DefaultDuplex: None
*Duplex None/Off: ""
*Duplex DuplexNoTumble/Long Edge: ""
*Duplex DuplexTumble/Short Edge: ""
*CloseUI: *Duplex
)PPD";

// Probes by really connecting, since a socket file can exist before a server listens on it. The
// connection is dropped at once; only the yes or no matters, and every failure, even a missing
// socket file, reads as no.
bool connectable(const fs::path& socket) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string path = socket.string();
  // sun_path is a fixed array that must also hold the closing zero, so a path exactly as long as
  // the array is refused too.
  if (path.size() >= sizeof addr.sun_path) {
    ::close(fd);
    return false;
  }
  // addr was zero-initialised and the path is shorter than the array, so the copied bytes are
  // already followed by a zero.
  std::copy(path.begin(), path.end(), addr.sun_path);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

// Goes from checks to files, daemon, queue and at last the environment. A step that fails leaves
// its reason in why_not_ and returns before CUPS_SERVER is touched, so the variable points here
// only once the queue exists. dir_ is read from temp_, which must therefore be declared before it.
PrivateCupsd::PrivateCupsd() : dir_(temp_.path()) {
  const fs::path cupsd = "/usr/sbin/cupsd";
  if (::access(cupsd.c_str(), X_OK) != 0) {
    why_not_ = "cupsd is not installed";
    return;
  }
  if (!have_tool("lpadmin") || !have_tool("lpstat")) {
    why_not_ = "the CUPS client tools (lpadmin, lpstat) are not installed";
    return;
  }
  std::error_code ec;
  for (const char* sub :
       {"root", "root/ppd", "spool", "spool/tmp", "cache", "state", "logs", "out"})
    fs::create_directories(dir_ / sub, ec);
  // The spooler's helpers run as its own user: they must reach the folder.
  for (const auto& p : {dir_, dir_ / "spool", dir_ / "spool/tmp", dir_ / "out"})
    fs::permissions(p, fs::perms::all, fs::perm_options::replace, ec);
  // The Listen line names the same socket() that connectable() polls and the client tools get
  // through -h. With no authentication asked for, lpadmin can make the queue without a password.
  // PreserveJobHistory keeps finished jobs listed, which wait_completed() depends on.
  write_file(dir_ / "cupsd.conf",
             "LogLevel warn\n"
             "Listen " +
                 socket() +
                 "\n"
                 "Browsing No\nDefaultShared No\nWebInterface No\n"
                 "MaxCopies 32767\nPreserveJobHistory Yes\nPreserveJobFiles No\n"
                 "DefaultAuthType None\n"
                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
  const std::string d = dir_.string();
  write_file(dir_ / "cups-files.conf",
             "ServerRoot " + d + "/root\nRequestRoot " + d + "/spool\nTempDir " + d +
                 "/spool/tmp\nCacheDir " + d + "/cache\nStateDir " + d +
                 "/state\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                 "AccessLog " +
                 d + "/logs/access_log\nErrorLog " + d +
                 "/logs/error_log\n"
                 "PageLog " +
                 d + "/logs/page_log\nFileDevice Yes\nSandboxing Relaxed\n");
  write_file(dir_ / "quire-test.ppd", PPD);

  const std::string conf = (dir_ / "cupsd.conf").string();
  const std::string files = (dir_ / "cups-files.conf").string();
  // -f keeps cupsd in the foreground, so the spawned pid stays the daemon's own. Without it the
  // process would fork away, and waitpid() and stop() would act on the wrong one.
  std::vector<std::string> args{cupsd.string(), "-f", "-c", conf, "-s", files};
  std::vector<char*> argv = null_terminated(args);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    why_not_ = "cupsd could not be started";
    return;
  }
  // Set only after a successful spawn; until then stop() sees no process and does nothing.
  pid_ = pid;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!connectable(socket())) {
    int status = 0;
    // WNOHANG gives 0 while the daemon runs and its pid once it has ended. That call also reaps
    // it, so pid_ is cleared to keep stop() from signalling a number the system may hand out
    // again.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      why_not_ = "cupsd stopped at once: " + log();
      return;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      stop();
      why_not_ = "cupsd did not open its socket";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The place of -E matters to lpadmin: after -p it enables the queue and lets it accept jobs,
  // before it it would ask for encryption.
  const auto added =
      run_tool({"lpadmin", "-h", socket(), "-p", QUEUE, "-E", "-v", "file://" + output().string(),
                "-P", (dir_ / "quire-test.ppd").string()});
  // Makes the queue the server's default, so a client that names no printer prints to it.
  const auto chosen = run_tool({"lpadmin", "-h", socket(), "-d", QUEUE});
  // Both results are tested together, so the message joins the error text of both calls; one of
  // them may be empty.
  if (added.exit_code != 0 || chosen.exit_code != 0) {
    stop();
    why_not_ = "the test queue could not be made: " + added.err + chosen.err;
    return;
  }
  // The old value is copied before setenv() below replaces it, as the pointer from getenv() may
  // not outlive that call.
  if (const char* old = std::getenv("CUPS_SERVER")) saved_server_ = old;
  ::setenv("CUPS_SERVER", socket().c_str(), 1);
  ::unsetenv("PRINTER");
  ::unsetenv("LPDEST");
}

// The daemon is stopped in the body, before the members are destroyed, so it no longer writes to
// its folder when temp_ goes.
PrivateCupsd::~PrivateCupsd() {
  stop();
  if (saved_server_)
    ::setenv("CUPS_SERVER", saved_server_->c_str(), 1);
  else
    ::unsetenv("CUPS_SERVER");
}

// Asks cupsd to end and blocks until it has, which also reaps it. Clearing pid_ makes a second
// call harmless, as when the constructor gave up and the destructor follows.
void PrivateCupsd::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

ToolResult PrivateCupsd::lpstat(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{"lpstat", "-h", socket()};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_tool(argv);
}

// Polls until at least count jobs are listed as completed, or gives up with false after 30
// seconds. The count runs over the queue's whole history: after two finished jobs, a test that
// prints a third must wait for 3, not 1.
bool PrivateCupsd::wait_completed(std::size_t count) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    const auto listed = lpstat({"-W", "completed", "-o", QUEUE});
    std::size_t lines = 0;
    // lpstat writes one line per job here, so newlines count jobs; the comparison adds 1 or 0.
    for (const char c : listed.out) lines += c == '\n';
    if (listed.exit_code == 0 && lines >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Does not throw on an unreadable log, because the constructor calls it for a daemon that may have
// died before writing one.
std::string PrivateCupsd::log() const {
  try {
    return read_file(dir_ / "logs" / "error_log");
  } catch (const std::exception&) {
    return "(no error log)";
  }
}

}  // namespace folium_testing
