// Exporting from the window: the office formats' save dialog and write-back, the Export
// dialog's rows and button through the widget registry, and the export job's files and
// messages.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "../documents/scripted_pickers.hpp"
#include "../dialogs/dialog_screen.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/export/export_ui.hpp"
#include "folium/ui/export/family.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "screen_names.hpp"

namespace {

using folium_testing::TempDir;
using namespace screen_test_names;
using folium_ui::testing::DialogScreen;
namespace pk = folium_ui::pickers;
namespace ex = folium_ui::export_ui;

// `pages` Letter pages, each with its number as text ("Page 1" …), and a 40 × 30 picture
// on the first.
std::string numbered_pdf(int pages) {
  // Objects are numbered from 1 in list order: catalog 1, page tree 2, picture 3, then a page and
  // its content stream in turn. Page i is therefore object 4 + 2i and its stream 5 + 2i, so three
  // pages give the kids "4 0 R 6 0 R 8 0 R".
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  // Three bytes for each of the 40 × 30 pixels, 3600 in all, as /DeviceRGB with 8 bits per
  // component needs. The /Length below is taken from this string, so the two can't drift apart.
  const std::string picture(40 * 30 * 3, '\x40');
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>",
      "<< /Type /XObject /Subtype /Image /Width 40 /Height 30 /ColorSpace /DeviceRGB "
      "/BitsPerComponent 8 /Length " +
          std::to_string(picture.size()) + " >>\nstream\n" + picture + "\nendstream",
  };
  // The page goes in before its stream. Swapping the two, or adding an object ahead of them,
  // breaks the numbers that the kids and /Contents count on.
  for (int i = 0; i < pages; ++i) {
    std::string content = "BT /F1 18 Tf 72 700 Td (Page " + std::to_string(i + 1) + ") Tj ET";
    // The matrix scales the unit square to 40 × 30 points, and q and Q keep it from affecting
    // anything drawn later. The other pages list the picture in their resources but don't draw it.
    if (i == 0) content += " q 40 0 0 30 72 500 cm /Im1 Do Q";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                      std::to_string(5 + 2 * i) +
                      " 0 R /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont "
                      "/Helvetica >> >> /XObject << /Im1 3 0 R >> >> >>");
    objects.push_back(folium_testing::stream_object(content));
  }
  return folium_testing::write_pdf(objects);
}

// A window whose file dialogs answer from a list and whose jobs run in place.
struct Rig : DialogScreen {
  // Answers still to be given, filled by `answer` and handed to the scripted pickers together with
  // `asked`. A dialog that finds none here counts as cancelled.
  std::deque<pk::DialogAnswer> answers;
  std::vector<std::pair<pk::AskKind, folium_ui::FileDialogRequest>> asked;

  Rig() {
    scripted_pickers::install(file_dialogs_of(*app).pickers, asked, answers);
    // The job's body runs on the calling thread before the starter returns. Its files and final
    // message are thus there as soon as the launch is over, and the tests need no waiting.
    app->jobs.set_starter([](std::function<void()> body) -> folium_engine::jobs::Started {
      body();
      return {};
    });
  }
  // The current language is shared by the whole process. Without this reset, a test that switches
  // to Russian or German would leave later ones comparing English text with translations, and a
  // destructor also runs when an ASSERT ends the test early.
  ~Rig() { folium_ui::i18n::set_current(folium_ui::i18n::Lang::english()); }
  // Queues one chosen path. Tests call it before the command or click that opens the dialog.
  void answer(std::string path) {
    answers.push_back({pk::DialogAnswer::State::Paths, {std::move(path)}});
  }
  // Asking and acting on the answer are two steps: the command puts the question, and the chosen
  // path is acted on here. Tests call this before they look at files or notices.
  void take() { file_dialogs_of(*app).take_file_dialog_results(); }
  // No notice reads as an empty string, so comparing with "" checks that nothing was said.
  std::string note() const { return app->notice.text.value_or(""); }
  // A reference to the window's own options, so a test can set a value past the widgets and later
  // read what a click changed.
  ex::ExportOptions& options() { return folium_ui::export_of(*app).options(); }
  // The last message of the latest export job.
  std::string job_message() const {
    const auto slot = folium_ui::export_of(*app).progress();
    if (!slot || !slot->value || !slot->value->final_message) return {};
    return *slot->value->final_message;
  }
  // Labels of the menu items in the latest frame, in the order they are listed. A menu has to be
  // opened by a click first, or there is nothing to collect.
  std::vector<std::string> items() const {
    std::vector<std::string> out;
    for (const auto& n : last())
      if (n.role == Role::MenuItem) out.push_back(n.label);
    return out;
  }
  std::vector<std::string> selected_items() const {
    std::vector<std::string> out;
    for (const auto& n : last())
      if (n.role == Role::MenuItem && n.flags.selected) out.push_back(n.label);
    return out;
  }
};

// Folder iteration has no fixed order, so the names are sorted to make comparisons stable.
// Expected lists must follow string order, in which "Doc_page_10" would come before "Doc_page_2".
// A folder that doesn't exist makes the iterator throw.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    out.push_back(entry.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// ---- Office formats ----

TEST(OfficeExport, ProposesTheDocumentsStemWithTheFormatsExtension) {
  struct Case {
    std::string name;
    std::string command;
    std::string proposed;
    std::string filter;
  };
  // The stem loses ".pdf" or ".PDF", and repeatedly: "notes.pdf.pdf" becomes "notes". A mixed-case
  // ending isn't taken off, so "Mixed.Pdf" keeps it and gets ".rtf" added behind.
  for (const Case& c : std::vector<Case>{{"Report.pdf", "export.pptx", "Report.pptx", "PPTX"},
                                         {"Scan.PDF", "export.docx", "Scan.docx", "DOCX"},
                                         {"notes.pdf.pdf", "export.docx", "notes.docx", "DOCX"},
                                         {"Mixed.Pdf", "export.rtf", "Mixed.Pdf.rtf", "RTF"},
                                         {"Web.pdf", "export.html", "Web.html", "HTML"}}) {
    // A new window for each case keeps `asked` at one entry, so index 0 is this case's dialog.
    Rig rig;
    rig.open(numbered_pdf(1), c.name);
    rig.command(c.command);
    // ASSERT rather than EXPECT, because the lines below index into the list and must not run when
    // it is empty.
    ASSERT_EQ(rig.asked.size(), 1u) << c.name;
    EXPECT_EQ(rig.asked[0].first, pk::AskKind::SaveFile);
    EXPECT_EQ(rig.asked[0].second.title, "Export");
    EXPECT_EQ(rig.asked[0].second.file_name, c.proposed);
    ASSERT_EQ(rig.asked[0].second.filters.size(), 1u);
    EXPECT_EQ(rig.asked[0].second.filters[0].first, c.filter);
  }
}

// Three rounds in one window: a cancelled dialog, a written file and a failed write. The cancelled
// one comes first, while the folder is still empty and no notice has been given.
TEST(OfficeExport, WritesWhereTheDialogPointsOrNothingWhenCancelled) {
  TempDir dir;
  Rig rig;
  rig.open(numbered_pdf(2), "Doc.pdf");
  rig.command("export.docx");  // answered with nothing: cancelled
  rig.take();
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  EXPECT_EQ(rig.note(), "");

  const auto target = dir / "Doc.docx";
  rig.answer(target.string());
  rig.command("export.docx");
  rig.take();
  EXPECT_EQ(rig.note(), "Exported to " + target.string());
  // A .docx file is a ZIP package, and those begin with the bytes "PK". This shows that real
  // content was written without comparing all of it.
  EXPECT_EQ(folium_testing::read_file(target).substr(0, 2), "PK");

  // The folder "missing" is never created, so the write has to fail. The notice is checked up to
  // the colon, leaving the reason behind it open.
  const auto nowhere = dir / "missing" / "Doc.rtf";
  rig.answer(nowhere.string());
  rig.command("export.rtf");
  rig.take();
  EXPECT_TRUE(rig.note().starts_with("Couldn't write " + nowhere.string() + ": ")) << rig.note();
  EXPECT_FALSE(std::filesystem::exists(nowhere));
}

// ---- The Export dialog ----

struct ExportDialog : Rig {
  // Opens the document and then runs the command for `kind`, so a test begins with the dialog
  // already on screen. Any kind other than Image or Text takes the last branch, the one for all
  // images.
  explicit ExportDialog(
      folium_ui::export_ui::ExportPage kind = folium_ui::export_ui::ExportPage::Image,
      int pages = 3) {
    open(numbered_pdf(pages), "Doc.pdf");
    command(kind == folium_ui::export_ui::ExportPage::Image  ? "export.image"
            : kind == folium_ui::export_ui::ExportPage::Text ? "export.text"
                                                             : "export.all_images");
  }
  // Checks the kind as well, so a different dialog on screen doesn't count as the Export dialog
  // being open.
  bool is_open() const { return app->dialog && app->dialog->kind == DialogId{"Export"}; }
};

TEST(ExportDialogRows, ResolutionChoicesShowTheCurrentOneSelected) {
  ExportDialog rig;
  EXPECT_TRUE(rig.shows("Export to Image"));
  EXPECT_EQ(rig.node(Role::Button, "Resolution").value, "150 pixels/inch");
  // The button opens the list, and its choices can then be read and clicked as menu items.
  rig.click(Role::Button, "Resolution");
  EXPECT_EQ(rig.items(), (std::vector<std::string>{"72 pixels/inch", "96 pixels/inch",
                                                   "150 pixels/inch", "300 pixels/inch",
                                                   "600 pixels/inch"}));
  EXPECT_EQ(rig.selected_items(), std::vector<std::string>{"150 pixels/inch"});
  rig.click(Role::MenuItem, "600 pixels/inch");
  EXPECT_EQ(rig.options().dpi, 600);
  EXPECT_EQ(ex::resolution_label(72), "72 pixels/inch");
}

TEST(ExportDialogRows, TheFormatComboAndTheQualityJpegStartsAt) {
  ExportDialog rig;
  // Picks a format as a user does, with one click to open the list and one on the entry.
  const auto choose = [&](const char* format) {
    rig.click(Role::Button, "Format");
    rig.click(Role::MenuItem, format);
  };
  EXPECT_EQ(rig.node(Role::Button, "Format").value, "PNG");
  rig.click(Role::Button, "Format");
  EXPECT_EQ(rig.items(), (std::vector<std::string>{"PNG", "JPEG", "TIFF"}));
  EXPECT_EQ(rig.selected_items(), std::vector<std::string>{"PNG"});
  // Choosing the format that is already set leaves PNG in place, and PNG shows no quality slider.
  rig.click(Role::MenuItem, "PNG");
  EXPECT_FALSE(rig.has(Role::Slider, "Quality"));
  EXPECT_TRUE(rig.shows("One PNG file per page, named after the document."));
  // A value other than 85 is set first, so the 85 read after the switch must come from choosing
  // JPEG and not from the starting options.
  rig.options().quality = 40;
  choose("JPEG");
  EXPECT_EQ(rig.node(Role::Button, "Format").value, "JPEG");
  EXPECT_EQ(rig.options().format, 1);
  EXPECT_EQ(rig.options().quality, 85);
  EXPECT_TRUE(rig.shows("One JPEG file per page, named after the document."));
  rig.options().quality = 50;
  choose("JPEG");  // already JPEG: the quality stays
  EXPECT_EQ(rig.options().quality, 50);
  // Leaving JPEG and coming back counts as a new choice: the 50 set above is replaced by 85,
  // unlike when JPEG was chosen twice in a row.
  choose("TIFF");
  EXPECT_EQ(rig.options().format, 2);
  EXPECT_EQ(rig.node(Role::Button, "Format").value, "TIFF");
  choose("JPEG");
  EXPECT_EQ(rig.options().quality, 85);
}

TEST(ExportDialogRows, SmallestPictureChoicesTakeTheLanguagesPluralForms) {
  ExportDialog rig(folium_ui::export_ui::ExportPage::AllImages);
  EXPECT_TRUE(rig.shows("Export All Images"));
  EXPECT_EQ(rig.node(Role::Button, "Exclude images smaller than").value, "No limit");
  rig.click(Role::Button, "Exclude images smaller than");
  EXPECT_EQ(rig.items(), (std::vector<std::string>{"No limit", "16 pixels", "32 pixels",
                                                   "64 pixels", "128 pixels", "256 pixels"}));
  EXPECT_EQ(rig.selected_items(), std::vector<std::string>{"No limit"});
  rig.click(Role::MenuItem, "64 pixels");
  EXPECT_EQ(rig.options().min_pixels, 64u);
  // The language changes after the last click, because the widgets above are found by their
  // English labels. From here on the labels are made directly by `smallest_label`.
  folium_ui::i18n::set_current(*folium_ui::i18n::Lang::from_code("ru"));
  std::vector<std::string> russian;
  for (std::uint32_t n : ex::kSmallestSides) russian.push_back(ex::smallest_label(n));
  // Russian picks the form by the number's last digits: 32 and 64 end in 2 and 4 and take
  // "пикселя", while 16, a teen, and 128, ending in 8, take "пикселей".
  EXPECT_EQ(russian[1], "16 пикселей");
  EXPECT_EQ(russian[2], "32 пикселя");
  EXPECT_EQ(russian[3], "64 пикселя");
  EXPECT_EQ(russian[4], "128 пикселей");
  // For the entry without a limit it is enough that the English words are gone; the exact
  // translation is left free.
  EXPECT_NE(russian[0], "No limit");
}

TEST(ExportDialogRows, TheTextKindHasNoFormatRow) {
  ExportDialog rig(folium_ui::export_ui::ExportPage::Text);
  EXPECT_TRUE(rig.shows("Export to Text"));
  EXPECT_TRUE(rig.shows("Plain text in reading order; pages are separated by form feeds."));
  EXPECT_FALSE(rig.has(Role::Button, "PNG"));
  EXPECT_FALSE(rig.has(Role::Button, "Resolution"));
  EXPECT_FALSE(rig.shows("Format"));
}

TEST(ExportDialogRows, ARangeWithoutAPageLeavesExportDisabled) {
  for (folium_ui::export_ui::ExportPage kind :
       {folium_ui::export_ui::ExportPage::Image, folium_ui::export_ui::ExportPage::Text,
        folium_ui::export_ui::ExportPage::AllImages}) {
    ExportDialog rig(kind, 2);
    // A span from 2 back to 1 holds no page, although the document has two.
    rig.options().pages = folium_ui::marks_ui::PageRange{false, 2, 1};
    rig.settle();
    EXPECT_TRUE(rig.node(Role::Button, "Export").flags.disabled) << static_cast<int>(kind);
    // Tries both ways to press the disabled button, a click and Enter while it has the focus.
    // Neither may close the dialog or open the folder picker.
    rig.click(Role::Button, "Export");
    rig.act(Role::Button, "Export", ActionKind::Focus);
    rig.h.key(loom_ui::gui::Key::Enter);
    rig.settle();
    EXPECT_TRUE(rig.is_open()) << static_cast<int>(kind);
    EXPECT_TRUE(rig.asked.empty()) << static_cast<int>(kind);
    // The default range takes in pages again, so the button comes back to life after the next
    // settled frame.
    rig.options().pages = {};
    rig.settle();
    EXPECT_FALSE(rig.node(Role::Button, "Export").flags.disabled) << static_cast<int>(kind);
    rig.click(Role::Button, "Export");
    EXPECT_FALSE(rig.is_open()) << static_cast<int>(kind);
    // Exactly one question also proves that the attempts on the disabled button asked nothing.
    ASSERT_EQ(rig.asked.size(), 1u) << static_cast<int>(kind);
    EXPECT_EQ(rig.asked[0].first, pk::AskKind::PickFolder);
    EXPECT_EQ(rig.asked[0].second.title, "Choose a folder for the exported files");
  }
}

// The shared page range chooser: "Even pages only" exports pages 2 and 4 of five, and a
// span cut to its odd pages the odd ones in it.
TEST(ExportDialogRows, TheRangeChooserExportsEvenOrOddPages) {
  TempDir dir;
  ExportDialog rig(folium_ui::export_ui::ExportPage::Image, 5);
  EXPECT_TRUE(rig.has(Role::CheckBox, "All pages"));
  EXPECT_TRUE(rig.has(Role::CheckBox, "Pages from"));
  rig.click(Role::Button, "Subset");
  EXPECT_EQ(rig.items(), (std::vector<std::string>{"All pages in range", "Even pages only", "Odd pages only"}));
  rig.click(Role::MenuItem, "Even pages only");
  EXPECT_EQ(rig.options().pages.parity, folium_engine::PageParity::Even);
  // The range gives page indexes from 0, so pages 2 and 4 are 1 and 3. File names count from 1,
  // which is why the same pages appear below as "Doc_page_2.png" and "Doc_page_4.png".
  EXPECT_EQ(rig.options().pages.pages(5), (std::vector<std::size_t>{1, 3}));
  rig.answer(dir.path().string());
  rig.click(Role::Button, "Export");
  rig.take();
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"Doc_page_2.png", "Doc_page_4.png"}));
  // The choice stays for the next opening.
  rig.command("export.image");
  rig.settle();
  EXPECT_EQ(rig.node(Role::Button, "Subset").value, "Even pages only");
}

// The options belong to the window's export state, not to the dialog. Cancel closes the dialog
// without taking back the TIFF chosen in it.
TEST(ExportDialogRows, OptionsOutliveTheDialog) {
  ExportDialog rig;
  rig.click(Role::Button, "Format");
  rig.click(Role::MenuItem, "TIFF");
  rig.click(Role::Button, "Cancel");
  EXPECT_FALSE(rig.is_open());
  rig.command("export.image");
  EXPECT_EQ(rig.node(Role::Button, "Format").value, "TIFF");
}

// ---- The export job ----

TEST(ExportJob, PageImagesAreNamedByPageAndCounted) {
  TempDir dir;
  ExportDialog rig(folium_ui::export_ui::ExportPage::Image, 9);
  struct Case {
    std::vector<std::size_t> pages;
    std::uint8_t format;
    std::vector<std::string> files;
    std::string message;
  };
  // Formats 0, 1 and 2 write .png, .jpg and .tif. Pages are indexes from 0, so {1, 4, 8} gives
  // files 2, 5 and 9, and a single page gets the singular "1 image".
  for (const Case& c : std::vector<Case>{
           {{1, 4, 8}, 1, {"Doc_page_2.jpg", "Doc_page_5.jpg", "Doc_page_9.jpg"}, "Exported 3 images"},
           {{0}, 0, {"Doc_page_1.png"}, "Exported 1 image"},
           {{2}, 2, {"Doc_page_3.tif"}, "Exported 1 image"}}) {
    // A new folder for each case, so that the listing holds this case's files and none from the
    // one before.
    TempDir out;
    ex::ExportJob job;
    job.source = rig.doc().export_source();
    job.pages = c.pages;
    job.stem = "Doc";
    // At 36 dpi a Letter page of 612 × 792 points is drawn at 306 × 396 pixels, which keeps the
    // pictures small.
    job.dpi = 36;
    job.format = c.format;
    // Clears what the previous case left, so the message and counts read below belong to this
    // launch.
    folium_ui::export_of(*rig.app).progress().reset();
    folium_ui::export_of(*rig.app).launch(std::move(job), out.path().string());
    EXPECT_EQ(names_in(out.path()), c.files);
    EXPECT_EQ(rig.job_message(), c.message + " to " + out.path().string());
    // The job was moved into the launch, so the counts are compared with the case's own page list.
    const auto& value = *folium_ui::export_of(*rig.app).progress()->value;
    EXPECT_EQ(value.done, c.pages.size());
    EXPECT_EQ(value.total, c.pages.size());
  }
}

TEST(ExportJob, TheResolutionNoteNamesPagesDrawnSmaller) {
  struct Case {
    std::vector<std::array<float, 2>> sizes;
    std::vector<std::size_t> pages;
    double dpi;
    std::string note;
  };
  // The notes follow the longer side: 2000 points at 294 dpi and 3000 points at 196 dpi both come
  // to about 8167 pixels. In the third case the Letter page reaches 6600 pixels at 600 dpi and is
  // drawn as asked, so two pages are counted, with the lower of their resolutions.
  for (const Case& c : std::vector<Case>{
           {{{2000, 1000}}, {0}, 600, " (1 at 294 dpi, the largest size they can be drawn at)"},
           {{{612, 792}}, {0}, 300, ""},
           {{{612, 792}, {2000, 1000}, {3000, 1000}}, {0, 1, 2}, 600,
            " (2 at 196 dpi, the largest size they can be drawn at)"},
           {{{612, 792}}, {4}, 600, ""},  // a page without a size counts as drawn as asked
       }) {
    ex::ExportJob job;
    // The note is worked out from page sizes, page list and resolution alone, so no document or
    // window is needed here.
    job.source.page_sizes = c.sizes;
    job.pages = c.pages;
    job.dpi = c.dpi;
    EXPECT_EQ(ex::resolution_note(job), c.note) << c.dpi;
  }
}

TEST(ExportJob, TextAndPicturesGoIntoTheFolder) {
  ExportDialog rig(folium_ui::export_ui::ExportPage::Text, 3);
  TempDir out;
  ex::ExportJob job;
  job.source = rig.doc().export_source();
  job.pages = {0, 1, 2};
  job.stem = "Doc";
  // Mode 1 exports text and mode 2, used further down, the embedded pictures. The job is passed
  // without a move because all four launches reuse it.
  job.mode = 1;
  folium_ui::export_of(*rig.app).launch(job, out.path().string());
  EXPECT_EQ(names_in(out.path()), std::vector<std::string>{"Doc.txt"});
  // The form feed stands between pages and not after the last one, while each page's text ends in
  // a newline of its own.
  EXPECT_EQ(folium_testing::read_file(out / "Doc.txt"), "Page 1\n\fPage 2\n\fPage 3\n");
  EXPECT_EQ(rig.job_message(), "Exported the text of 3 pages to " + out.path().string());
  job.pages = {1};
  folium_ui::export_of(*rig.app).launch(job, out.path().string());
  EXPECT_EQ(rig.job_message(), "Exported the text of 1 page to " + out.path().string());

  // A separate folder keeps Doc.txt out of the listing of pictures.
  TempDir pictures;
  job.mode = 2;
  job.pages = {0, 1, 2};
  folium_ui::export_of(*rig.app).launch(job, pictures.path().string());
  // Three pages give one file because page 1 alone draws the picture. The name carries the page
  // and a four-digit picture number.
  EXPECT_EQ(names_in(pictures.path()), std::vector<std::string>{"Doc_Page_1_Image_0001.png"});
  EXPECT_EQ(rig.job_message(), "Exported 1 image to " + pictures.path().string());
  job.min_pixels = 31;  // the picture's smaller side is 30
  folium_ui::export_of(*rig.app).launch(job, pictures.path().string());
  // The file from the launch before is still in this folder, so the message is what shows that
  // nothing was exported this time. Zero takes the plural form.
  EXPECT_EQ(rig.job_message(), "Exported 0 images to " + pictures.path().string());
}

TEST(ExportJob, AFolderThatCannotBeWrittenStopsTheExport) {
  ExportDialog rig(folium_ui::export_ui::ExportPage::Image, 2);
  TempDir dir;
  // The path is never created, and the job doesn't create it either, as the last check shows.
  const auto missing = dir / "gone";
  ex::ExportJob job;
  job.source = rig.doc().export_source();
  job.pages = {0, 1};
  job.stem = "Doc";
  job.dpi = 36;
  folium_ui::export_of(*rig.app).launch(job, missing.string());
  const std::string message = rig.job_message();
  // The first page that can't be written ends the job, so the message names that file in place of
  // a count. The reason in the middle isn't compared, but the folder still follows at the end.
  EXPECT_TRUE(message.starts_with("Export stopped: Doc_page_1.png: ")) << message;
  EXPECT_TRUE(message.ends_with(" to " + missing.string())) << message;
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(ExportJob, MessagesSpeakTheLanguageTheJobStartedIn) {
  ExportDialog rig(folium_ui::export_ui::ExportPage::Text, 2);
  TempDir out;
  ex::ExportJob job;
  job.source = rig.doc().export_source();
  job.pages = {0, 1};
  job.stem = "Doc";
  job.mode = 1;
  // The language has to be set before the launch, since the expected text and the job's message
  // are both made from the current one.
  folium_ui::i18n::set_current(*folium_ui::i18n::Lang::from_code("de"));
  const std::string expected =
      folium_ui::i18n::fmt(folium_ui::i18n::t("{msg} to {dir}"),
                           {{"msg", folium_ui::i18n::fmt(folium_ui::i18n::t("Exported the text of {n} pages"),
                                                         {{"n", "2"}})},
                            {"dir", out.path().string()}});
  folium_ui::export_of(*rig.app).launch(job, out.path().string());
  EXPECT_EQ(rig.job_message(), expected);
  // If the translation were absent and the English template came back, both sides would still
  // agree. This check makes sure that the text really is German.
  EXPECT_EQ(expected.find("Exported"), std::string::npos) << expected;
}

TEST(ExportJob, TheConfirmedDialogStartsTheJobInTheChosenFolder) {
  TempDir out;
  ExportDialog rig(folium_ui::export_ui::ExportPage::Image, 2);
  // At 72 dpi one point is one pixel, so each page is drawn at 612 × 792.
  rig.options().dpi = 72;
  rig.answer(out.path().string());
  rig.click(Role::Button, "Export");
  // Handing over the chosen folder starts the job, which runs in place, so both files exist when
  // this returns.
  rig.take();
  EXPECT_EQ(names_in(out.path()), (std::vector<std::string>{"Doc_page_1.png", "Doc_page_2.png"}));
  // The frame shows the job's last message and forgets its slot.
  folium_ui::export_of(*rig.app).show_progress(rig.h.ctx());
  EXPECT_EQ(rig.note(), "Exported 2 images to " + out.path().string());
  EXPECT_FALSE(folium_ui::export_of(*rig.app).progress());
}

TEST(ExportJob, ADocumentThatMayNotBeCopiedIsNotExported) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Rig rig;
  // The option --extract=n withdraws the permission to copy content, which is the one the export
  // looks at. The document itself still opens.
  rig.open(folium_testing::qpdf_encrypt(numbered_pdf(1), "", "owner", {"--extract=n"}), "Doc.pdf");
  for (folium_ui::export_ui::ExportPage kind :
       {folium_ui::export_ui::ExportPage::Image, folium_ui::export_ui::ExportPage::Text,
        folium_ui::export_ui::ExportPage::AllImages}) {
    // Without this, the notice from the previous kind would satisfy the check even if this kind
    // said nothing.
    rig.app->notice.text.reset();
    // Starts the export directly. The refusal comes before any folder is asked for, so `asked`
    // stays empty for all three kinds.
    folium_ui::export_of(*rig.app).start(kind);
    EXPECT_EQ(rig.note(), "The document's security settings don't allow exporting its content");
    EXPECT_TRUE(rig.asked.empty());
  }
}

}  // namespace
