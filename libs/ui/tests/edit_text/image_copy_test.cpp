// Copying a page's picture as an image file: the name made from the document's, the names
// the clean-up may delete, the copy folder, the write that leaves only the newest copy and
// never follows a link, and the whole request in the application with a stand-in
// clipboard.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "../i18n_test_support.hpp"
#include "folium/engine/page_images.hpp"
#include "folium/engine/session.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/edit_text/family.hpp"
#include "folium/ui/edit_text/image_copy.hpp"
#include "folium/ui/edit_text/images.hpp"
#include "picture_pdf.hpp"

namespace image_copy_tests {

namespace fs = std::filesystem;
namespace pick = folium_ui::image_pick;

// Sets environment variables for one test and puts back what was there.
class Env {
 public:
  // Passing nullopt removes the variable. The earlier value is kept on the first call for a name
  // alone, so a test that sets the same name twice still gets back what stood there before the
  // test.
  void set(const char* name, std::optional<std::string> value) {
    if (!kept_.contains(name)) {
      // The text is copied into a string at once, because the pointer from getenv may no longer
      // hold after the setenv or unsetenv below.
      const char* old = std::getenv(name);
      kept_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  // Declare an Env before the CopyRig that depends on it: locals are destroyed in reverse order,
  // so the application is gone before the variables change back.
  ~Env() {
    for (const auto& [name, value] : kept_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

 private:
  // A nullopt value records that the variable did not exist, which is not the same as existing
  // with empty text; the destructor unsets such a name.
  std::map<std::string, std::optional<std::string>> kept_;
};

std::vector<std::uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

TEST(CopiedImageNames, ThePrefixComesFromTheDocumentsName) {
  // One trailing ".pdf" goes, forbidden and control characters become "_", then spaces and dots
  // are trimmed from both ends; if nothing is left, "Folium" stands in. So "  .hidden. .pdf" gives
  // "hidden", and "...pdf" leaves "..", which trims to nothing. The two bytes c2 85 are one
  // control character and give one "_", while the two bytes of the accented letter stay.
  const std::pair<std::string, std::string> rows[] = {
      {"Annual report.pdf", "Annual report"},
      {"a:b?.v2.pdf", "a_b_.v2"},
      {"...pdf", "Folium"},
      {"   .pdf", "Folium"},
      {"..", "Folium"},
      {"notes", "notes"},
      {"x/y\\z*\"<>|.pdf", "x_y_z_____"},
      {"\x01tab\there.pdf", "_tab_here"},
      {"c1\xc2\x85x.pdf", "c1_x"},
      {"  .hidden. .pdf", "hidden"},
      {"caf\xc3\xa9.pdf", "caf\xc3\xa9"},
  };
  for (const auto& [name, prefix] : rows) EXPECT_EQ(pick::copied_image_prefix(name), prefix) << name;
  // Counted in characters, not bytes: 200 two-byte letters keep their first 80.
  std::string long_name;
  for (int i = 0; i < 200; ++i) long_name += "\xc3\xa9";
  // 80 letters of two bytes are 160 bytes. A cut after 80 bytes would leave 40 letters here, and
  // for a name mixing letter widths it could split a character.
  EXPECT_EQ(pick::copied_image_prefix(long_name + ".pdf"), long_name.substr(0, 160));
  EXPECT_EQ(pick::copied_image_prefix(std::string(200, 'a') + ".pdf"), std::string(80, 'a'));
  // No prefix made from any name can leave the folder.
  for (const char* name : {"../../etc.pdf", "/", "./.", "a/../b"}) {
    const std::string prefix = pick::copied_image_prefix(name);
    EXPECT_EQ(prefix.find('/'), std::string::npos) << name;
    // "." and ".." hold no slash, so the check above would let them through although they name
    // folders.
    EXPECT_NE(prefix, ".");
    EXPECT_NE(prefix, "..");
  }
  // Page and picture are passed counted from zero and written counted from one: 11 becomes p12 and
  // 2 becomes img3.
  EXPECT_EQ(pick::copied_image_name("Annual report", 11, 2, "png"), "Annual report p12 img3.png");
}

TEST(CopiedImageNames, OnlyTheCopiedImageFormIsRecognised) {
  // A false match would let the clean-up delete a file that is no copy, so the form is strict: a
  // prefix that isn't empty, digits alone after "p" and "img", and a lower-case "jpg" or "png" at
  // the very end. The prefix may itself look like a page part, as in "a b p1 p2 img3.png".
  const std::pair<const char*, bool> rows[] = {
      {"a p1 img2.jpg", true},      {"Annual report p12 img3.png", true},
      {"a p1 img2.JPG", false},     {"a p img2.png", false},
      {" p1 img2.png", false},      {"a p1 img.png", false},
      {"a p1 img2.jpeg", false},    {"a p1x img2.png", false},
      {"a p1 img2x.png", false},    {"notes.txt", false},
      {"x img1.png", false},        {"a p1 img2.png.part", false},
      {"a b p1 p2 img3.png", true}, {".png", false},
  };
  for (const auto& [name, ok] : rows) EXPECT_EQ(pick::is_copied_image_name(name), ok) << name;
}

TEST(CopiedImageFolder, PortableElseAnAbsoluteLocalDataFolder) {
  // The portable folder wins when both are given, and gets no "Folium" level of its own. A
  // relative data folder counts as none, since where it leads would depend on the working
  // directory.
  EXPECT_EQ(pick::copy_folder(fs::path("/p/FoliumData"), fs::path("/l")), fs::path("/p/FoliumData/Clipboard"));
  EXPECT_EQ(pick::copy_folder(std::nullopt, fs::path("/l")), fs::path("/l/Folium/Clipboard"));
  EXPECT_EQ(pick::copy_folder(std::nullopt, fs::path("relative")), std::nullopt);
  EXPECT_EQ(pick::copy_folder(std::nullopt, std::nullopt), std::nullopt);
}

TEST(CopiedImageFolder, EachCopyLeavesOnlyItselfOfTheCopiesAndNeverFollowsALink) {
  folium_testing::TempDir dir;
  const fs::path folder = dir / "Folium" / "Clipboard";
  const fs::path outside = dir / "outside p1 img1.png";
  folium_testing::write_file(outside, "keep");
  // Neither "Folium" nor "Clipboard" exists yet, so this first write also has to create both
  // levels.
  auto first = pick::write_copied_image(folder, "a p1 img1.png", bytes_of("one"));
  ASSERT_TRUE(first) << first.error().message();
  EXPECT_EQ(*first, folder / "a p1 img1.png");
  struct stat st{};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  // Masking with 0777 drops the file type bits. Copies may show private pages, so the folder must
  // be open to its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // What the clean-up must leave: other names, a folder and a link of the copied form.
  folium_testing::write_file(folder / "notes.txt", "n");
  // This name has the picture part but no page part, so it is not of the copied form.
  folium_testing::write_file(folder / "x img1.png", "x");
  fs::create_directory(folder / "d p1 img1.png");
  fs::create_symlink(outside, folder / "l p1 img1.png");
  auto second = pick::write_copied_image(folder, "b p2 img1.jpg", bytes_of("two"));
  ASSERT_TRUE(second) << second.error().message();
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.insert(entry.path().filename().string());
  // Of the earlier entries just "a p1 img1.png" is gone. The folder and the link have names of the
  // copied form, so they stay because of what they are, not what they are called.
  EXPECT_EQ(left, (std::set<std::string>{"b p2 img1.jpg", "notes.txt", "x img1.png", "d p1 img1.png",
                                          "l p1 img1.png"}));
  EXPECT_EQ(folium_testing::read_file(folder / "b p2 img1.jpg"), "two");
  EXPECT_EQ(folium_testing::read_file(outside), "keep");

  // A name that is not of the copied form, or could leave the folder, is never written.
  for (const char* name : {"../x p1 img1.png", "a/b p1 img1.png", "notes.txt"}) {
    // The first two names end in a valid form and are refused for the slash; the third has no
    // slash and is refused for its form.
    auto refused = pick::write_copied_image(folder, name, bytes_of("z"));
    ASSERT_FALSE(refused) << name;
    EXPECT_EQ(refused.error().message(), "the file name is not valid");
  }
  // A link standing for the folder is no folder.
  const fs::path linked = dir / "linked";
  // The link leads to a folder that has just accepted copies, so the refusal can come from nothing
  // but the link itself.
  fs::create_symlink(folder, linked);
  auto through = pick::write_copied_image(linked, "c p1 img1.png", bytes_of("z"));
  ASSERT_FALSE(through);
  EXPECT_EQ(through.error().message(), linked.string() + " is not a folder");
  EXPECT_FALSE(fs::exists(folder / "c p1 img1.png"));
  // A file where the folder should be.
  folium_testing::write_file(dir / "plain", "f");
  auto file = pick::write_copied_image(dir / "plain", "c p1 img1.png", bytes_of("z"));
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().message(), (dir / "plain").string() + " is not a folder");
}

TEST(CopiedImageFolder, AFailedWriteLeavesNoFileBehind) {
  folium_testing::TempDir dir;
  const fs::path folder = dir / "Clipboard";
  // A folder holding a file stands where the copy would go: it is no copy to clear, and
  // the finished file cannot take its name.
  fs::create_directories(folder / "a p1 img1.png");
  // The file inside matters: an empty folder could be taken away by a plain remove, which would
  // free the name and let the write succeed.
  folium_testing::write_file(folder / "a p1 img1.png" / "inside", "i");
  auto refused = pick::write_copied_image(folder, "a p1 img1.png", bytes_of("z"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), pick::CopyFileErrorKind::NotWritten);
  // The text is the system's own for the error code, so it is compared through strerror rather
  // than with fixed words, which differ between systems.
  EXPECT_EQ(refused.error().message(), std::strerror(refused.error().code()));
  std::set<std::string> left;
  // The iterator also lists names that begin with a dot, so a temporary file left in this folder
  // would show up under whatever name it had.
  for (const auto& entry : fs::directory_iterator(folder)) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, std::set<std::string>{"a p1 img1.png"}) << "no half-written file stays";
}

// An application with one open document and a clipboard that records what it is given. The handler
// keeps the rig's address, so a rig must stay where it was built.
struct CopyRig {
  i18n_test::EnglishAfter english;
  std::unique_ptr<folium_ui::FoliumApp> app = folium_ui::FoliumApp::create();
  struct Copied {
    std::vector<std::uint8_t> bytes;
    std::string media_type;
    std::string path;
  };
  std::vector<Copied> copied;

  CopyRig(const std::string& pdf, const std::string& name) {
    app->prefs.language = "en";
    // The document comes from memory with no path, so the copy's prefix can be made from nothing
    // but this name. EXPECT is used because ASSERT returns from the function, which a constructor
    // does not allow.
    EXPECT_TRUE(opener_of(*app).open_bytes_with_focus(name, std::nullopt, {pdf.begin(), pdf.end()}, true));
    app->shell.copy_image_file = [this](std::vector<std::uint8_t> bytes, std::string type,
                                        std::string path)
        -> std::expected<void, folium_ui::ClipboardError> {
      // The file is whole before the clipboard names it.
      EXPECT_EQ(folium_testing::read_file(path), std::string(bytes.begin(), bytes.end()));
      // The moves must come after the comparison above, which still reads both the bytes and the
      // path.
      copied.push_back({std::move(bytes), std::move(type), std::move(path)});
      return {};
    };
  }
  // Sends the request for the first picture of the first page straight to the editing code, with
  // no picture picked, so the files are named "p1 img1".
  void copy() {
    folium_ui::text_editing_of(*app).carry_out_request(
        app->tabs.front()->view, {folium_ui::edit_text_ui::ImageRequest::Kind::CopyFile, 0, 0});
  }
  // Without a notice this gives empty text, so a message that never came fails the comparison
  // instead of reading an empty optional.
  std::string note() const { return app->notice.text.value_or(""); }
};

TEST(CopyImageFile, TheFileIsWrittenNamedAndHandedToTheClipboard) {
  folium_testing::TempDir dir;
  Env env;
  env.set("LOCALAPPDATA", dir.path().string());
  CopyRig rig(edit_text_test_names::picture_pdf(4, 2), "Annual: report.pdf");
  rig.copy();
  EXPECT_EQ(rig.note(), "The image has been copied as a PNG file");
  ASSERT_EQ(rig.copied.size(), 1u);
  EXPECT_EQ(rig.copied[0].media_type, "image/png");
  // The colon becomes "_" and the space after it stays, so "Annual: report.pdf" gives "Annual_
  // report".
  EXPECT_EQ(rig.copied[0].path, (dir / "Folium/Clipboard/Annual_ report p1 img1.png").string());
  // The letters start at the second byte of a PNG file; the first is not a letter.
  EXPECT_EQ(std::string(rig.copied[0].bytes.begin() + 1, rig.copied[0].bytes.begin() + 4), "PNG");

  // The clipboard's refusal is told as the copy's.
  rig.app->shell.copy_image_file = [](std::vector<std::uint8_t>, std::string, std::string) {
    return std::expected<void, folium_ui::ClipboardError>(std::unexpected(
        folium_ui::ClipboardError::of(folium_ui::ClipboardErrorKind::FilesNotHere)));
  };
  rig.copy();
  EXPECT_EQ(rig.note(), "Couldn't copy the image: the clipboard can't hold files here");
}

TEST(CopyImageFile, CtrlCOnAPickedPictureCopiesItsFileWhileItIsStillThere) {
  folium_testing::TempDir dir;
  Env env;
  env.set("LOCALAPPDATA", dir.path().string());
  CopyRig rig(edit_text_test_names::picture_pdf(4, 2), "scan.pdf");
  auto& view = rig.app->tabs.front()->view;
  // The outline is taken from the engine, so that the last pick below matches the picture's own
  // numbers exactly.
  const auto images = folium_engine::page_images(*rig.app->session.get(view.doc), 0);
  ASSERT_EQ(images.size(), 1u);
  const auto& b = images[0].bbox;
  // Picked with another outline: the picture there now is not the one picked.
  view.picked_image = folium_ui::canvas::PickedImage{0, 0, {b[0], b[1], b[2] + 5, b[3]}};
  rig.app->copy_picked_image(0);
  EXPECT_TRUE(rig.copied.empty());
  // The stale pick is dropped and the user told to pick again; so is one past the pictures.
  EXPECT_FALSE(view.picked_image);
  EXPECT_EQ(rig.note(), "The page has changed; select the image again");
  // The outline is right this time, but index 3 is past the page's single picture, so the lookup
  // must check the range first.
  view.picked_image = folium_ui::canvas::PickedImage{0, 3, {b[0], b[1], b[2], b[3]}};
  rig.app->copy_picked_image(0);
  EXPECT_FALSE(view.picked_image);
  EXPECT_TRUE(rig.copied.empty());
  view.picked_image = folium_ui::canvas::PickedImage{0, 0, {b[0], b[1], b[2], b[3]}};
  rig.app->copy_picked_image(0);
  ASSERT_EQ(rig.copied.size(), 1u);
  EXPECT_EQ(rig.copied[0].path, (dir / "Folium/Clipboard/scan p1 img1.png").string());
  EXPECT_EQ(rig.note(), "The image has been copied as a PNG file");
}

TEST(CopyImageFile, NoFolderALinkedFolderAndForbiddenCopying) {
  folium_testing::TempDir dir;
  {
    Env env;
    // All three go, because any one left over from the machine running the test could still supply
    // a data folder.
    for (const char* name : {"LOCALAPPDATA", "XDG_DATA_HOME", "HOME"}) env.set(name, std::nullopt);
    CopyRig rig(edit_text_test_names::picture_pdf(4, 2), "a.pdf");
    rig.copy();
    EXPECT_EQ(rig.note(), "Couldn't copy the image: there is no folder for the copied file");
    EXPECT_TRUE(rig.copied.empty());
  }
  {
    Env env;
    fs::create_directories(dir / "real");
    fs::create_directories(dir / "local/Folium");
    // "Folium" is a real folder and just the last level is a link, so the check has to look at the
    // copy folder itself.
    fs::create_symlink(dir / "real", dir / "local/Folium/Clipboard");
    env.set("LOCALAPPDATA", (dir / "local").string());
    CopyRig rig(edit_text_test_names::picture_pdf(4, 2), "a.pdf");
    rig.copy();
    // The message names the link's path, not the folder it leads to.
    EXPECT_EQ(rig.note(), "Couldn't copy the image: " + (dir / "local/Folium/Clipboard").string() +
                              " is not a folder");
    EXPECT_TRUE(fs::is_empty(dir / "real"));
  }
  {
    // This stands in the last block, so the two cases above have run before the tool is asked for.
    FOLIUM_REQUIRE_TOOL("qpdf");
    Env env;
    env.set("LOCALAPPDATA", (dir / "forbidden").string());
    // The user password is empty, so the document opens without asking, but with the user's rights
    // and not the owner's; extraction is therefore forbidden.
    CopyRig rig(folium_testing::qpdf_encrypt(edit_text_test_names::picture_pdf(4, 2), "", "owner", {"--extract=n"}), "a.pdf");
    rig.copy();
    EXPECT_EQ(rig.note(), "The document's security settings don't allow copying text and images");
    EXPECT_TRUE(rig.copied.empty());
    // Nothing created this folder beforehand, so its absence shows that the refusal comes before
    // any folder or file is made.
    EXPECT_FALSE(fs::exists(dir / "forbidden"));
  }
}

}  // namespace image_copy_tests
