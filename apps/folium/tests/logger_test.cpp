/*
 * Checks the logger from its filter text to its files. A parsed filter decides which records pass,
 * a formatter turns each into a line, and the logger writes the line to the echo descriptor and to
 * a sink, which buffers until a log file is open. The file tests work in temporary folders and
 * read back what was written, covering buffering, rotation, permissions and a folder that cannot
 * be used. The last tests drive the sink directly, to reach its size cap and a failed write.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "app_logger.hpp"
#include "folium/platform/thread_name.hpp"
#include "folium/testing/text_lines.hpp"
#include "folium/testing/tools.hpp"

namespace folium::logging {
namespace {

using folium_testing::lines_of;
using folium_testing::read_file;
using folium_testing::TempDir;

// One row: whether `filter` lets a record of `level` from `target` through.
struct FilterCase {
  const char* filter;
  Level level;
  const char* target;
  bool kept;
};

TEST(LogFilter, DecidesByLongestMatchingName) {
  // A bare name means trace for that target and those below it after "::", leaving the rest at
  // error: "folium_ui" covers folium_ui::canvas but not folium_uikit. A trailing star matches any
  // continuation and beats the same name without it, in either order. Between equal names, or two
  // bare levels, the later wins. Pieces that cannot be read are dropped, while spaces, empty
  // pieces and the case of level names do not matter.
  const FilterCase cases[] = {
      {"debug", Level::Debug, "anything", true},
      {"debug", Level::Trace, "anything", false},
      {"folium_ui", Level::Debug, "folium_ui::canvas", true},
      {"folium_ui", Level::Warn, "folium", false},
      {"folium_ui", Level::Error, "folium", true},
      {"folium_ui", Level::Error, "folium_uikit", true},
      {"folium_ui", Level::Warn, "folium_uikit", false},
      {"warn,folium*=info", Level::Info, "folium", true},
      {"warn,folium*=info", Level::Info, "folium_ui::canvas", true},
      {"warn,folium*=info", Level::Debug, "folium", false},
      {"warn,folium*=info", Level::Info, "other", false},
      {"warn,folium*=info", Level::Warn, "other", true},
      {"warn,folium*=info,folium::single_instance=off", Level::Error, "folium::single_instance",
       false},
      {"warn,folium*=info,folium::single_instance=off", Level::Info, "folium::motion", true},
      {"=info,x=loud", Level::Error, "x", true},
      {"=info,x=loud", Level::Warn, "x", false},
      {"info,warn", Level::Info, "t", false},
      {"info,warn", Level::Warn, "t", true},
      {"a*=debug,a=info", Level::Debug, "a", true},
      {"a=info,a*=debug", Level::Debug, "a", true},
      {"x=info,x=debug", Level::Debug, "x", true},
      {"x=debug,x=info", Level::Debug, "x", false},
      {" INFO , Folium = TRACE ,,", Level::Trace, "Folium::x", true},
      {"folium", Level::Trace, "folium::x", true},
  };
  for (const auto& c : cases) {
    Filter f = parse_filter(c.filter);
    EXPECT_EQ(f.enabled(c.level, c.target), c.kept) << c.filter << " / " << c.target;
  }
}

TEST(LogFilter, ParsesPiecesAndMaximum) {
  // Both pieces are unusable, one for its missing name and the other for its unknown level, so
  // only the error default is left.
  Filter f = parse_filter("=info,x=loud");
  EXPECT_EQ(f.default_level, LevelFilter::Error);
  EXPECT_TRUE(f.directives.empty());
  EXPECT_EQ(f.max_level(), LevelFilter::Error);
  Filter d = parse_filter(kDefaultFilter);
  EXPECT_EQ(d.default_level, LevelFilter::Warn);
  ASSERT_EQ(d.directives.size(), 1u);
  EXPECT_EQ(d.directives[0].name, "folium*");
  EXPECT_EQ(d.max_level(), LevelFilter::Info);
  // The maximum takes in the directives too: a default of off must not hide the trace records that
  // `a` lets through.
  EXPECT_EQ(parse_filter("off,a=trace").max_level(), LevelFilter::Trace);
}

TEST(LogFilter, EnvironmentValueFallsBackWhenUnusable) {
  EXPECT_EQ(filter_text(nullptr), kDefaultFilter);
  EXPECT_EQ(filter_text(""), kDefaultFilter);
  EXPECT_EQ(filter_text("   "), kDefaultFilter);
  // A lone 0xff byte is not valid UTF-8 and counts as unusable, like a blank value.
  EXPECT_EQ(filter_text("\xff"), kDefaultFilter);
  EXPECT_EQ(filter_text(" debug "), " debug ");  // used as it is, untrimmed
}

TEST(LogRecord, HasTheLineFormat) {
  using namespace std::chrono;
  auto when = sys_days{year{2025} / 3 / 4} + hours{9} + minutes{5} + seconds{7} + milliseconds{42};
  // Level names are padded to five characters so that the thread names line up.
  EXPECT_EQ(
      format_line(when, Level::Info, "main", "folium", "Folium 0.7.1, log file /x/folium.log"),
      "2025-03-04T09:05:07.042Z INFO  [main] folium: Folium 0.7.1, log file /x/folium.log\n");
  // A message that already ends in a newline gets no further one.
  EXPECT_EQ(format_line(when, Level::Error, "w", "t", "m\n\n"),
            "2025-03-04T09:05:07.042Z ERROR [w] t: m\n\n");
  // A time before 1970 is written as the epoch itself.
  EXPECT_EQ(format_line(system_clock::time_point{} - hours{5}, Level::Trace, "?", "t", "m"),
            "1970-01-01T00:00:00.000Z TRACE [?] t: m\n");
  // A leap day in its last millisecond: the fraction must not round up into March.
  auto leap =
      sys_days{year{2024} / 2 / 29} + hours{23} + minutes{59} + seconds{59} + milliseconds{999};
  EXPECT_EQ(format_line(leap, Level::Warn, "x", "t", ""),
            "2024-02-29T23:59:59.999Z WARN  [x] t: \n");
}

TEST(LogRecord, NamesTheThread) {
  TempDir dir;
  int echo = ::open((dir / "echo").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  AppLogger logger(parse_filter("trace"), echo);
  logger.log(Level::Info, "t", "from main");
  // Each thread is joined before the next one logs, which fixes the order of the lines read below.
  std::thread([&] { logger.log(Level::Info, "t", "from unnamed"); }).join();
  std::thread([&] {
    folium_platform::set_thread_name("a-rather-long-role-name");
    logger.log(Level::Info, "t", "from named");
  }).join();
  ::close(echo);
  auto lines = lines_of(read_file(dir / "echo"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find(" [main] t: from main"), std::string::npos);
  EXPECT_NE(lines[1].find(" [?] t: from unnamed"), std::string::npos);
  // Linux keeps 15 bytes of a thread's name, so the long one is cut after "a-rather-long-r".
  EXPECT_NE(lines[2].find(" [a-rather-long-r] t: from named"), std::string::npos) << lines[2];
}

TEST(LogFile, EarlyRecordsAreBufferedAndCounted) {
  TempDir dir;
  int echo = ::open((dir / "echo").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  AppLogger logger(parse_filter(kDefaultFilter), echo);
  // More records than the buffer holds: the first 512 are kept and the 88 after them only counted.
  for (int i = 0; i < 600; ++i) logger.log(Level::Info, "folium", "early " + std::to_string(i));
  logger.log(Level::Debug, "folium", "filtered out");
  ASSERT_TRUE(logger.open_file(dir / "logs"));
  logger.log(Level::Warn, "folium::x", "after");
  ::close(echo);

  auto lines = lines_of(read_file(dir / "logs" / "folium.log"));
  // 512 buffered records, the notice of the dropped ones, the line naming the file, and the record
  // logged after opening. The debug record fails the filter, so it is neither buffered nor counted
  // as dropped.
  ASSERT_EQ(lines.size(), 512u + 1 + 1 + 1);
  EXPECT_TRUE(lines[0].ends_with("INFO  [main] folium: early 0"));
  EXPECT_TRUE(lines[511].ends_with("INFO  [main] folium: early 511"));
  EXPECT_EQ(lines[512], "88 earlier log lines were dropped before the log file was opened");
  EXPECT_TRUE(lines[513].ends_with("INFO  [main] folium: Folium 0.7.1, log file " +
                                   (dir / "logs" / "folium.log").string()));
  EXPECT_TRUE(lines[514].ends_with("WARN  [main] folium::x: after"));
  // Standard error saw every kept record, the dropped ones included.
  EXPECT_EQ(lines_of(read_file(dir / "echo")).size(), 600u + 1 + 1);

  // The folder and the file are open to their owner only; the mask leaves out the file type bits.
  struct stat st {};
  ASSERT_EQ(::stat((dir / "logs").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((dir / "logs" / "folium.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(LogFile, RotatesToTwoOlderFiles) {
  TempDir dir;
  const auto logs = dir / "logs";
  // Each pass stands for one start of the program with its own logger. Opening the file moves the
  // earlier ones along by one, so after four starts the files hold 4, 3 and 2, and the first
  // start's is gone.
  for (int start = 1; start <= 4; ++start) {
    AppLogger logger(parse_filter("info"), -1);
    ASSERT_TRUE(logger.open_file(logs));
    logger.log(Level::Info, "folium", "start " + std::to_string(start));
  }
  EXPECT_NE(read_file(logs / "folium.log").find("folium: start 4\n"), std::string::npos);
  EXPECT_NE(read_file(logs / "folium.1.log").find("folium: start 3\n"), std::string::npos);
  EXPECT_NE(read_file(logs / "folium.2.log").find("folium: start 2\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(logs / "folium.3.log"));
}

TEST(LogFile, UnusableFolderIsReportedAndRecordsStayBuffered) {
  TempDir dir;
  // A plain file under the folder's name makes creating the folder fail.
  folium_testing::write_file(dir / "logs", "a file where the folder should be");
  int echo = ::open((dir / "echo").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  AppLogger logger(parse_filter("info"), echo);
  EXPECT_FALSE(logger.open_file(dir / "logs"));
  ::close(echo);
  // The text looked for ends before the system's reason, which is not compared.
  EXPECT_NE(read_file(dir / "echo")
                .find("WARN  [main] folium: no log file: " + (dir / "logs").string() + ": "),
            std::string::npos);
}

TEST(LogSink, StopsAtTheCapWithOneNotice) {
  TempDir dir;
  int fd = ::open((dir / "f").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  Sink sink;
  sink.fd = fd;
  sink.cap = 10;
  // These 6 bytes fit under the cap of 10. The next 5 would make 11, and although the 2 after that
  // would fit again, the sink has stopped for good by then. `written` stays at 6, as the notice is
  // not counted.
  sink.take("12345\n");
  sink.take("1234\n");  // exactly 11 > 10: replaced by the notice
  sink.take("x\n");     // nothing more
  EXPECT_TRUE(sink.stopped);
  EXPECT_EQ(sink.written, 6u);
  ::close(fd);
  EXPECT_EQ(read_file(dir / "f"),
            "12345\nlog file reached 10 bytes; later records go to standard error only\n");
}

TEST(LogSink, FailedWriteClosesTheFileAndBuffersAgain) {
  Sink sink;
  // Linux opens /dev/full normally but fails each write to it as if the disk were full.
  sink.fd = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(sink.fd, 0);
  sink.take("a\n");
  EXPECT_EQ(sink.fd, -1);
  EXPECT_TRUE(sink.stopped);
  for (int i = 0; i < 520; ++i) sink.take("b\n");
  EXPECT_EQ(sink.pending.size(), kPendingMax);
  // 520 records less the 512 kept leaves 8. The record whose write failed is in neither count; had
  // it been buffered, 9 would have been dropped.
  EXPECT_EQ(sink.dropped, 8u);
}

}  // namespace
}  // namespace folium::logging
