// The platform dialog without a desktop portal: stand-in zenity and kdialog programs on
// PATH record the arguments they were started with and answer as the real ones do.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <sstream>

#include "folium/testing/tools.hpp"
#include "folium/ui/documents/pickers.hpp"

namespace {

namespace pk = folium_ui::pickers;

// Sets an environment variable for as long as the object lives, then puts back what was there.
class Env {
 public:
  Env(const char* name, std::string value) : name_(name) {
    // The old value is copied, since the pointer from getenv may not survive the setenv below. An
    // empty optional means the variable was not set, which is different from set to nothing, and
    // the destructor then unsets it.
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~Env() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object, as a string literal does.
  const char* name_;
  std::optional<std::string> old_;
};

struct NativeDialog : ::testing::Test {
  folium_testing::TempDir dir;
  // No session bus: the portal cannot answer and the stand-ins are asked.
  Env bus{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"};
  // This saves the real PATH. SetUp then points it at the test folder alone, so an installed
  // zenity or kdialog cannot be found.
  Env path{"PATH", ""};
  Env args{"FAKE_ARGS", ""};

  void SetUp() override {
    ::setenv("PATH", dir.path().c_str(), 1);
    ::setenv("FAKE_ARGS", (dir / "args").c_str(), 1);
  }
  // A stand-in dialog program that prints `out` and exits with `status`.
  void program(const std::string& name, const std::string& out, int status) {
    // The script appends each argument to the record on a line of its own. The output text is used
    // as the printf format, so the shell turns \\036 and \\n into bytes, and the text must hold no
    // percent sign or single quote.
    folium_testing::write_file(
        dir / name,
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$FAKE_ARGS\"; done\nprintf '" +
            out + "'\nexit " + std::to_string(status) + "\n");
    ::chmod((dir / name).c_str(), 0755);
  }
  std::vector<std::string> argv() {
    std::vector<std::string> out;
    std::string line;
    std::istringstream in(folium_testing::read_file(dir / "args"));
    while (std::getline(in, line)) out.push_back(line);
    // The script appends, so the record is removed to let the next call see only later runs.
    std::filesystem::remove(dir / "args");
    return out;
  }
};

TEST_F(NativeDialog, ZenityIsAskedWithGlobsInBothCasesAndItsAnswerRead) {
  // Octal 036, the record separator, stands between the two paths. The space in the first path
  // stays, and the newline at the end is dropped.
  program("zenity", "/tmp/a b.pdf\\036/tmp/c.pdf\\n", 0);
  pk::DialogRequest request;
  request.title = "Combine";
  request.filters = {{"PDF", {"pdf"}}, {"Images", {"png", "JPG"}}};
  const auto answer = pk::show_native(pk::AskKind::OpenFiles, request);
  EXPECT_EQ(answer.state, pk::DialogAnswer::State::Paths);
  EXPECT_EQ(answer.paths, (std::vector<std::string>{"/tmp/a b.pdf", "/tmp/c.pdf"}));
  const auto args = argv();
  for (const char* want :
       {"--file-selection", "--multiple", "--title=Combine", "--file-filter=PDF | *.pdf *.PDF",
        "--file-filter=Images | *.png *.PNG *.jpg *.JPG"})
    EXPECT_NE(std::find(args.begin(), args.end(), want), args.end()) << want;

  // Writing the script again replaces the old one. Exit status 1 means the user cancelled, while 5
  // counts as a failure.
  program("zenity", "", 1);
  EXPECT_EQ(pk::show_native(pk::AskKind::OpenFile, {}).state, pk::DialogAnswer::State::Cancelled);
  program("zenity", "", 5);
  EXPECT_EQ(pk::show_native(pk::AskKind::OpenFile, {}).state, pk::DialogAnswer::State::Failed);
}

TEST_F(NativeDialog, KdialogIsNextAndNothingUsableFails) {
  // There is no zenity in the folder, so kdialog is tried. It gets the folder and the proposed
  // name joined into one path.
  program("kdialog", "/home/ana/out.pdf\\n", 0);
  pk::DialogRequest request;
  request.filters = {{"PDF", {"pdf"}}};
  request.folder = "/home/ana";
  request.file_name = "report.pdf";
  const auto answer = pk::show_native(pk::AskKind::SaveFile, request);
  EXPECT_EQ(answer.state, pk::DialogAnswer::State::Paths);
  EXPECT_EQ(answer.paths, std::vector<std::string>{"/home/ana/out.pdf"});
  EXPECT_EQ(argv(), (std::vector<std::string>{"--getsavefilename", "/home/ana/report.pdf",
                                              "*.pdf *.PDF|PDF"}));
  // With neither program left the answer is Failed, not Cancelled, so a caller can tell a missing
  // dialog from a user who declined.
  std::filesystem::remove(dir / "kdialog");
  EXPECT_EQ(pk::show_native(pk::AskKind::PickFolder, {}).state, pk::DialogAnswer::State::Failed);
}

}  // namespace
