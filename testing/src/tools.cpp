/*
 * Gives tests their surroundings: corpus files, temporary folders, whole-file reading and writing,
 * and outside programs run with their output captured. run_tool() is the core; the qpdf helpers
 * put bytes in a TempDir, run the program there and read the result back before the folder is
 * removed. Failures of the file helpers throw, while a program that cannot start or exits badly is
 * reported in the ToolResult.
 */
#include "folium/testing/tools.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "folium/testing/spawn_args.hpp"

extern char** environ;

namespace folium_testing {

namespace fs = std::filesystem;

fs::path corpus_dir() { return fs::path(FOLIUM_CORPUS_DIR); }
fs::path source_dir() { return fs::path(FOLIUM_SOURCE_DIR); }

// A missing corpus folder gives an empty list, not an error. Sorting is needed because directory
// order is unspecified.
std::vector<fs::path> corpus_files() {
  std::vector<fs::path> files;
  std::error_code ec;
  if (!fs::is_directory(corpus_dir(), ec)) return files;
  for (const auto& entry : fs::directory_iterator(corpus_dir(), ec)) {
    if (entry.is_regular_file() && entry.path().extension() == ".pdf")
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool have_tool(std::string_view name) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    if (::access((fs::path(dir) / name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Feeds input and collects both outputs in one poll loop, since serving the pipes one after
// another could leave parent and child each waiting on a full pipe.
ToolResult run_tool(const std::vector<std::string>& argv, std::string_view input,
                    const std::vector<std::string>& env) {
  // A tool may answer and exit before it has read all its input: the write then fails with
  // EPIPE, which ends the input, instead of the signal killing the test.
  static const bool no_sigpipe = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)no_sigpipe;
  ToolResult result;
  if (argv.empty()) return result;
  int in_pipe[2], out_pipe[2], err_pipe[2];
  // Close-on-exec keeps the child from inheriting the parent's pipe ends; holding the write end of
  // its own input, it would never see that input end. The dup2 copies on 0, 1 and 2 do not carry
  // the flag and stay open.
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 ||
      pipe2(err_pipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);

  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e) env_strings.emplace_back(*e);
  for (const auto& extra : env) {
    auto eq = extra.find('=');
    // The key keeps its "=", so setting A=1 replaces A=0 but leaves AB=0 alone. Entries must have
    // the form NAME=value.
    auto key = extra.substr(0, eq + 1);
    std::erase_if(env_strings, [&](const std::string& s) { return s.starts_with(key); });
    env_strings.push_back(extra);
  }
  std::vector<char*> envp = null_terminated(env_strings);
  std::vector<std::string> args = argv;
  std::vector<char*> argp = null_terminated(args);

  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  // The child's ends are closed in the parent below: while it held a write end of the output
  // pipes, reading them would never reach the end.
  posix_spawn_file_actions_destroy(&actions);
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  // posix_spawnp() returns the error number itself and does not report through errno.
  if (rc != 0) {
    ::close(in_pipe[1]);
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    result.err = std::strerror(rc);
    return result;
  }

  size_t written = 0;
  int in_fd = in_pipe[1];
  if (input.empty()) {
    ::close(in_fd);
    in_fd = -1;
  } else {
    // Without this, writing a large input could block while the tool itself waits for its output
    // to be read.
    fcntl(in_fd, F_SETFL, O_NONBLOCK);
  }
  int out_fd = out_pipe[0], err_fd = err_pipe[0];
  char buf[65536];
  // Runs until both outputs have ended, whether or not all input was taken.
  while (out_fd >= 0 || err_fd >= 0) {
    pollfd fds[3];
    int n = 0;
    if (out_fd >= 0) fds[n++] = {out_fd, POLLIN, 0};
    if (err_fd >= 0) fds[n++] = {err_fd, POLLIN, 0};
    if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
    if (::poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      // Any event counts, also a hang-up that was not asked for: the read below then returns 0 and
      // closes that end.
      if (!fds[i].revents) continue;
      if (fds[i].fd == in_fd) {
        ssize_t w = ::write(in_fd, input.data() + written, input.size() - written);
        if (w > 0) written += static_cast<size_t>(w);
        // EAGAIN only means the pipe is full for now. Any other error marks the input as done, so
        // its end is closed next.
        if (w < 0 && errno != EAGAIN) written = input.size();
        if (written >= input.size()) {
          ::close(in_fd);
          in_fd = -1;
        }
        continue;
      }
      ssize_t r = ::read(fds[i].fd, buf, sizeof buf);
      std::string& target = fds[i].fd == out_fd ? result.out : result.err;
      if (r > 0) {
        target.append(buf, static_cast<size_t>(r));
      } else {
        ::close(fds[i].fd);
        (fds[i].fd == out_fd ? out_fd : err_fd) = -1;
      }
    }
  }
  // Still open when the tool closed its outputs before taking all its input.
  if (in_fd >= 0) ::close(in_fd);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A tool ended by a signal has no exit code and reports -1.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path.string());
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TempDir::TempDir() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = fs::temp_directory_path() / ("folium-test-" + std::to_string(rd()));
    std::error_code ec;
    // Gives true only if this call made the folder, so a name already taken leads to another try
    // instead of a shared folder.
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

// A test may have taken away rights on the folder, so the owner's are added back before removal.
// Errors go to ec because a destructor must not throw.
TempDir::~TempDir() {
  std::error_code ec;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

// Options come before the input and output paths. Any exit code but 0, including the one for
// warnings, fails the test and gives an empty string.
std::string qpdf_rewrite(std::string_view pdf, const std::vector<std::string>& options) {
  TempDir dir;
  write_file(dir / "in.pdf", pdf);
  std::vector<std::string> argv{"qpdf"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.insert(argv.end(), {(dir / "in.pdf").string(), (dir / "out.pdf").string()});
  const ToolResult r = run_tool(argv);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  if (r.exit_code != 0) return {};
  return read_file(dir / "out.pdf");
}

std::string qpdf_encrypt(std::string_view plain, const std::string& user, const std::string& owner,
                         const std::vector<std::string>& restrictions) {
  // qpdf reads the passwords and key length by position; restrictions must stand between the
  // length and the "--" that closes the group.
  std::vector<std::string> options{"--encrypt", user, owner, "256"};
  options.insert(options.end(), restrictions.begin(), restrictions.end());
  options.push_back("--");
  return qpdf_rewrite(plain, options);
}

}  // namespace folium_testing
