#include "open_address.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "folium/testing/tools.hpp"

namespace folium {
namespace {

namespace fs = std::filesystem;

TEST(OpenAddress, RunsXdgOpenWithTheAddressAsOneArgumentAndNoShell) {
  folium_testing::TempDir dir;
  fs::path out = dir.path() / "args";
  fs::path fake = dir.path() / "xdg-open";
  {
    std::ofstream s(fake);
    s << "#!/bin/sh\nls /proc/$$/fd > '" << out.string() << ".fds'\n"
      << "for a in \"$@\"; do printf '[%s]' \"$a\"; done > '" << out.string() << ".tmp'\nmv '"
      << out.string() << ".tmp' '" << out.string() << "'\n";
  }
  fs::permissions(fake, fs::perms::owner_all);
  std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (dir.path().string() + ":/usr/bin:/bin").c_str(), 1);
  // A descriptor left open without close-on-exec, as a lock file may be.
  const int held = ::dup2(::open("/dev/null", O_RDONLY), 57);
  ASSERT_EQ(held, 57);
  // Shell syntax stays text: nothing runs but the handler, and it sees one argument.
  folium_engine::jobs::Jobs jobs;  // the application's service in the program
  auto r = open_address("https://example.com/a b;$(touch " + (dir.path() / "pwned").string() + ")",
                        jobs);
  ::setenv("PATH", old_path.c_str(), 1);
  ASSERT_TRUE(r) << r.error();
  for (int i = 0; i < 500 && !fs::exists(out); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(folium_testing::read_file(out),
            "[https://example.com/a b;$(touch " + (dir.path() / "pwned").string() + ")]");
  EXPECT_FALSE(fs::exists(dir.path() / "pwned"));
  // The handler held none of our descriptors above the standard three.
  std::string fds = folium_testing::read_file(out.string() + ".fds");
  EXPECT_EQ(("\n" + fds).find("\n57\n"), std::string::npos) << fds;
  ::close(held);
}

TEST(OpenAddress, RefusesWhatIsNoAddress) {
  folium_engine::jobs::Jobs jobs;
  for (const char* bad : {"", "--help", "-x", "https://a\nb", "x\x7f"})
    EXPECT_FALSE(open_address(bad, jobs)) << bad;
}

}  // namespace
}  // namespace folium
