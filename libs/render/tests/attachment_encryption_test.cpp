// A file that encrypts only its embedded files: its pages render and its summary lists the
// attachment without a password; reading the attachment asks for the password.

#include <gtest/gtest.h>

#include <folium/testing/attachment_encryption.hpp>

#include "folium/render/inspect/inspect.hpp"
#include "folium/render/inspect/inspector.hpp"
#include "folium/render/raster/renderer.hpp"
#include "folium/testing/tools.hpp"
#include "render_pdf_writer.hpp"

namespace {

using namespace folium_render::raster;
namespace in = folium_render::inspect;

// Copies the characters into a new buffer on every call, so each reading in these tests starts
// from the same bytes and shares no buffer with the one before it.
folium_cos::bytes::Buffer buffer(const std::string& pdf) {
  return folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(pdf.begin(), pdf.end()));
}

TEST(AttachmentEncryption, PagesRenderAndTheSummaryListsTheFileWithoutPassword) {
  // Runs the whole check once per cipher; `false` selects AES-128, and the trace label names the
  // variant in a failure.
  for (const bool aes256 : {false, true}) {
    SCOPED_TRACE(aes256 ? "AES-256" : "AES-128");
    const std::string pdf = folium_testing::attachment_encrypted_pdf(aes256);
    PageRenderer renderer(render_tests::shared_bytes(pdf), {});
    ASSERT_TRUE(renderer.has_document());
    RenderRequest raster;
    raster.scale = 0.5F;
    const RenderedPage page = renderer.render(raster);
    ASSERT_FALSE(page.error) << *page.error;
    std::size_t ink = 0;
    const auto bytes = page.pixels.bytes();
    // Each pixel takes four bytes, so `i * 4` is its first channel. A blank white page would count
    // 0 dark pixels; more than 100 shows that the page's content was really painted.
    for (std::size_t i = 0; i < page.pixels.size(); ++i) ink += bytes[i * 4] < 128 ? 1 : 0;
    EXPECT_GT(ink, 100U);

    // The copy keeps the scale of 0.5 and changes only the kind, so the same renderer answers both
    // requests without a password.
    RenderRequest text = raster;
    text.kind = RequestKind::Text;
    const RenderedPage words = renderer.render(text);
    ASSERT_TRUE(words.text);

    auto info = in::inspect(buffer(pdf), std::nullopt);
    ASSERT_TRUE(info) << info.error().message();
    ASSERT_EQ(info->pages.size(), 1U);
    // Asserted rather than expected, because the next line indexes the first entry.
    ASSERT_EQ(info->attachments.size(), 1U);
    EXPECT_EQ(info->attachments[0].name, folium_testing::ATTACHMENT_NAME);
  }
}

TEST(AttachmentEncryption, ReadingTheAttachmentAsksForThePassword) {
  for (const bool aes256 : {false, true}) {
    SCOPED_TRACE(aes256 ? "AES-256" : "AES-128");
    const std::string pdf = folium_testing::attachment_encrypted_pdf(aes256);
    auto info = in::inspect(buffer(pdf), std::nullopt);
    ASSERT_TRUE(info);
    ASSERT_EQ(info->attachments.size(), 1U);
    // A reference into `info`, which therefore has to outlive the three reads below. The entry was
    // listed without a password and still has to identify the attachment when the file is read
    // again from a new buffer.
    const in::Attachment& listed = info->attachments[0];

    auto locked = in::attachment_data(buffer(pdf), std::nullopt, listed);
    ASSERT_FALSE(locked);
    EXPECT_EQ(locked.error().message(), "the document is protected by a password");
    // A wrong password must be told apart from a missing one: `std::nullopt` above gives the
    // protected message, a string that does not match gives this one.
    auto wrong = in::attachment_data(buffer(pdf), std::string("not it"), listed);
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().message(), "the password is incorrect");
    auto read = in::attachment_data(buffer(pdf),
                                    std::string(folium_testing::ATTACHMENT_USER_PASSWORD), listed);
    ASSERT_TRUE(read) << read.error().message();
    // Compares the full contents, so data that came out with the wrong length or still encrypted
    // fails here.
    EXPECT_EQ(std::string(read->begin(), read->end()), folium_testing::ATTACHMENT_TEXT);
  }
}

TEST(AttachmentEncryption, PdftotextAgreesThePagesNeedNoPassword) {
  FOLIUM_REQUIRE_TOOL("pdftotext");
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "a.pdf", folium_testing::attachment_encrypted_pdf(false));
  // The final "-" sends the extracted text to standard output, which `r.out` holds. No password
  // option is passed, so exit code 0 means an independent reader opened the file without one.
  auto r = folium_testing::run_tool({"pdftotext", (dir / "a.pdf").string(), "-"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find(folium_testing::ATTACHMENT_PAGE_TEXT), std::string::npos) << r.out;
}

}  // namespace
