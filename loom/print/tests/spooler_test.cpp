// The back end against a private CUPS spooler: the listing, a job that comes out as the
// queue's file, the job's attributes as the spooler keeps them, the paper check, the
// printer's options, and a spooler that does not answer. Where cupsd cannot start, the
// spooler rows are skipped with the reason; the pure rules are tested apart.

#include <gtest/gtest.h>

#include <cups/cups.h>

#include "folium/testing/cupsd.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "loom/print/print.hpp"

namespace loom_print {
namespace {

using folium_testing::PrivateCupsd;

// `count` A4 pages.
std::vector<std::uint8_t> a4_pdf(int count) {
  // References go by position in the vector: the catalog is object 1, the page tree object 2 and
  // the pages start at 3. For three pages `kids` becomes "3 0 R 4 0 R 5 0 R ".
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
  std::string kids;
  for (int i = 0; i < count; ++i) kids += std::to_string(3 + i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
  for (int i = 0; i < count; ++i)
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] >>");
  const std::string text = folium_testing::write_pdf(objects);
  return {text.begin(), text.end()};
}

// The value pdfinfo prints after "name:", trimmed.
std::string info_field(const std::string& info, const std::string& name) {
  // The colon is part of the search, so asking for "Pages" cannot stop at the "Page size:" line.
  const auto at = info.find(name + ":");
  if (at == std::string::npos) return {};
  const auto start = info.find_first_not_of(' ', at + name.size() + 1);
  // On a last line without a newline the length comes out huge, and substr cuts it to the end of
  // the text.
  return info.substr(start, info.find('\n', start) - start);
}

// The sheets have the size of the a4_pdf pages, so a test passes the same count to both to keep
// the job and its document in step.
Job job_for(int sheets) {
  Job job;
  job.title = "report.pdf";
  job.sheets.assign(static_cast<std::size_t>(sheets), SheetSize{595.28, 841.89});
  return job;
}

// GoogleTest builds a new fixture for each test, so every test has its own spooler and an empty
// queue. The member exists before SetUp runs, which is why SetUp can already ask whether it is
// running.
class PrivateSpooler : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!cupsd_.running())
      GTEST_SKIP() << "no private spooler (" << cupsd_.why_not()
                   << "); the listing and job rules are checked without one";
    cupsSetServer(nullptr);  // read CUPS_SERVER again on this thread
  }
  // Runs before cupsd_ is destroyed, so the thread does not hold on to the name of a server that
  // is about to go away.
  void TearDown() override { cupsSetServer(nullptr); }
  PrivateCupsd cupsd_;
};

TEST_F(PrivateSpooler, ListsTheQueueAsTheDefault) {
  const auto listed = printers();
  ASSERT_EQ(listed.size(), 1u) << cupsd_.log();
  EXPECT_EQ(listed[0].name, PrivateCupsd::QUEUE);
  EXPECT_TRUE(listed[0].is_default);
  EXPECT_EQ(listed[0].two_sided, std::optional<bool>(true));
}

TEST_F(PrivateSpooler, AJobComesOutAsTheQueuesFile) {
  FOLIUM_REQUIRE_TOOL("pdfinfo");
  const auto pdf = a4_pdf(3);
  Job job = job_for(3);
  job.duplex = Duplex::LongEdge;
  const auto sent = submit(job, pdf);
  ASSERT_TRUE(sent) << sent.error().message() << cupsd_.log();
  EXPECT_EQ(*sent, 3u);
  // The output file is inspected only after the job is reported complete; earlier it could be
  // missing or half written.
  ASSERT_TRUE(cupsd_.wait_completed(1)) << cupsd_.log();
  const auto listed = cupsd_.lpstat({"-W", "completed", "-o", PrivateCupsd::QUEUE});
  EXPECT_NE(listed.out.find(std::string(PrivateCupsd::QUEUE) + "-"), std::string::npos);
  const auto info = folium_testing::run_tool({"pdfinfo", cupsd_.output().string()});
  EXPECT_EQ(info_field(info.out, "Pages"), "3") << info.out << info.err;
  EXPECT_EQ(info_field(info.out, "Page size"), "595.28 x 841.89 pts (A4)") << info.out;
}

// The attributes the spooler keeps for a job held so that it never prints.
struct Kept {
  // Zero copies means that the spooler's answer held no such attribute, as an empty `sides` does.
  int copies = 0;
  std::optional<std::string> sides;
};

// Expects exactly one active job, reads its attributes and then removes it, so that the next
// submit in the same test again finds an empty queue.
Kept held_job_attributes() {
  Kept kept;
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC,
                              HTTP_ENCRYPTION_IF_REQUESTED, 1, 30000, nullptr);
  // ASSERT_NE needs a function returning void, so the failure is recorded here and the early
  // return is written out below.
  EXPECT_NE(http, nullptr);
  if (!http) return kept;
  cups_job_t* jobs = nullptr;
  // The 0 asks for the jobs of all users, and a held job counts as active. On failure the count is
  // negative, which the test below and cupsFreeJobs both cope with.
  const int count = cupsGetJobs2(http, &jobs, PrivateCupsd::QUEUE, 0, CUPS_WHICHJOBS_ACTIVE);
  EXPECT_EQ(count, 1);
  if (count >= 1) {
    const int id = jobs[0].id;
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const std::string uri = "ipp://localhost/jobs/" + std::to_string(id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    // cupsDoRequest frees the request itself, so only the answer is deleted here.
    if (ipp_t* answer = cupsDoRequest(http, request, "/")) {
      if (ipp_attribute_t* a = ippFindAttribute(answer, "copies", IPP_TAG_INTEGER))
        kept.copies = ippGetInteger(a, 0);
      if (ipp_attribute_t* a = ippFindAttribute(answer, "sides", IPP_TAG_KEYWORD))
        kept.sides = ippGetString(a, 0, nullptr);
      ippDelete(answer);
    }
    // The last argument purges the job instead of leaving it in the history as cancelled.
    cupsCancelJob2(http, PrivateCupsd::QUEUE, id, 1);
  }
  cupsFreeJobs(count, jobs);
  httpClose(http);
  return kept;
}

TEST_F(PrivateSpooler, CopiesAreClampedAndSidesOnlySentWithADuplex) {
  Job job = job_for(1);
  job.copies = 40000;
  // Holding the job keeps it active until held_job_attributes has looked at it; otherwise it could
  // print and leave the active list first.
  job.driver_settings = {{"job-hold-until", "indefinite"}};
  const auto sent = submit(job, a4_pdf(1));
  ASSERT_TRUE(sent) << sent.error().message() << cupsd_.log();
  const Kept kept = held_job_attributes();
  EXPECT_EQ(kept.copies, 32767);
  EXPECT_EQ(kept.sides, std::nullopt);

  // The same Job is sent again, so the hold setting still applies.
  job.copies = 2;
  job.duplex = Duplex::ShortEdge;
  ASSERT_TRUE(submit(job, a4_pdf(1)));
  const Kept two_sided = held_job_attributes();
  EXPECT_EQ(two_sided.copies, 2);
  EXPECT_EQ(two_sided.sides, std::optional<std::string>("two-sided-short-edge"));
}

TEST_F(PrivateSpooler, RefusalsAndOptions) {
  Job odd = job_for(1);
  // Only the declared sheet changes; the PDF sent with it is still A4, so the refusal comes from
  // job.sheets.
  odd.sheets = {{300, 300}};
  const std::vector<std::pair<Job, std::string>> rows{
      {odd, "the printer cannot use the PDF sheet size; select matching paper and try again"},
      {[&] {
         Job j = job_for(1);
         j.printer = "nowhere";
         return j;
       }(),
       "the printer is not available: nowhere"},
  };
  for (const auto& [job, message] : rows) {
    const auto sent = submit(job, a4_pdf(1));
    ASSERT_FALSE(sent) << message;
    EXPECT_EQ(sent.error().message(), message);
  }
  // A queue that takes no jobs refuses with the spooler's own text.
  ASSERT_EQ(folium_testing::run_tool({"cupsreject", "-h", cupsd_.socket(), PrivateCupsd::QUEUE})
                .exit_code,
            0);
  const auto rejected = submit(job_for(1), a4_pdf(1));
  ASSERT_FALSE(rejected);
  // Only a fragment is compared, because the wording is the spooler's own.
  EXPECT_NE(rejected.error().message().find("not accepting jobs"), std::string::npos)
      << rejected.error().message();
  // The queue has to accept jobs again before the submit that follows.
  ASSERT_EQ(folium_testing::run_tool({"cupsaccept", "-h", cupsd_.socket(), PrivateCupsd::QUEUE})
                .exit_code,
            0);
  // Shrinking to fit falls back to the default paper.
  odd.scaling = Scaling::ShrinkToFit;
  odd.driver_settings = {{"job-hold-until", "indefinite"}};
  EXPECT_TRUE(submit(odd, a4_pdf(1)));
  // Called for its check that one job is waiting and for removing that job; the attributes are not
  // needed.
  held_job_attributes();

  const auto options = open_printer_preferences(PrivateCupsd::QUEUE);
  ASSERT_TRUE(options) << options.error().message();
  const auto source = std::find_if(options->begin(), options->end(),
                                   [](const PrinterOption& o) { return o.name == "media-source"; });
  // Stops the test before the end iterator would be dereferenced.
  ASSERT_NE(source, options->end());
  EXPECT_EQ(source->choices.size(), 2u);
  EXPECT_FALSE(source->label.empty());
  const auto missing = open_printer_preferences("nowhere");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(),
            "the printer's preferences could not be opened: the printer is not available: nowhere");
}

// A plain TEST without the fixture, so it also runs where cupsd cannot start.
TEST(DeadSpooler, NoListingAndTheSpoolerMessage) {
  folium_testing::TempDir dir;
  // Nothing listens at this path in a fresh directory, so connecting fails at once. CUPS takes a
  // server name that starts with a slash as a local socket.
  const std::string socket = (dir / "none.sock").string();
  cupsSetServer(socket.c_str());
  // The listing has no way to report an error: a dead spooler looks the same as one without
  // printers.
  EXPECT_TRUE(printers().empty());
  const auto sent = submit(job_for(1), a4_pdf(1));
  ASSERT_FALSE(sent);
  EXPECT_TRUE(sent.error().message().starts_with("the print spooler is not available: "))
      << sent.error().message();
  const auto options = open_printer_preferences("Office");
  ASSERT_FALSE(options);
  EXPECT_TRUE(
      options.error().message().starts_with("the printer's preferences could not be opened: "));
  // Drops the dead socket so that later tests on this thread do not inherit it.
  cupsSetServer(nullptr);
}

}  // namespace
}  // namespace loom_print
