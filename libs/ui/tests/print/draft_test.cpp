// The Print dialog's draft: the pages, layout and paper its settings give, the refusals,
// the job the back end gets, the opening's carried and fresh choices, and the small texts.

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "folium/ui/print/draft.hpp"

namespace {

namespace pu = folium_ui::print_ui;
namespace fp = folium_print;
using folium_ui::units::Unit;
using Pages = std::vector<std::uint64_t>;

// Fills a print draft's fields by hand and compares what the draft derives from them: the settings
// for a document, the job for the back end, a reopened draft and the small texts. Results and
// refusals come back as values, so the checks need no window or printer. Page numbers in the
// draft's fields and in the resulting settings count from 0, while range text and messages count
// from 1. Ten blank labels go with the ten-page document, and the three-page cases reuse them.
const std::vector<std::string> kNoLabels(10);

// The subset counts positions in the chosen list, not page numbers. "2-7" gives indices 1 to 6,
// and Odd keeps the first, third and fifth: 1, 3, 5, which are pages 2, 4 and 6. Even on the
// selection {1, 3, 8} keeps just its second entry, 3. Reversing comes after the subset: reversing
// first would give 6, 4, 2 instead of 5, 3, 1.
TEST(PrintDraftSettings, ChoosesThePagesByChoiceRangeSubsetAndOrder) {
  struct Case {
    const char* name;
    pu::PageChoice choice;
    std::string range;
    fp::PageSubset subset;
    bool reverse;
    Pages selected;
    std::uint64_t current;
    Pages want;
  };
  const std::vector<Case> cases{
      {"all", pu::PageChoice::All, "", fp::PageSubset::All, false, {}, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"blank range", pu::PageChoice::Range, "", fp::PageSubset::All, false, {}, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"spaces", pu::PageChoice::Range, "   ", fp::PageSubset::All, false, {}, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"2-7 odd", pu::PageChoice::Range, "2-7", fp::PageSubset::Odd, false, {}, 0, {1, 3, 5}},
      {"2-7 odd reversed", pu::PageChoice::Range, "2-7", fp::PageSubset::Odd, true, {}, 0, {5, 3, 1}},
      {"current", pu::PageChoice::Current, "", fp::PageSubset::All, false, {}, 4, {4}},
      {"selected", pu::PageChoice::Selected, "", fp::PageSubset::Even, false, {1, 3, 8}, 0, {3}},
  };
  for (const auto& c : cases) {
    pu::PrintDraft d;
    d.page_choice = c.choice;
    d.range_text = c.range;
    d.subset = c.subset;
    d.reverse = c.reverse;
    d.selected_pages = c.selected;
    d.current_page = c.current;
    const auto s = d.settings(10, kNoLabels);
    ASSERT_TRUE(s) << c.name << ": " << s.error().shown();
    EXPECT_EQ(s->pages, c.want) << c.name;
  }
}

TEST(PrintDraftSettings, RefusesPagesOutsideTheDocumentAndCutAndStackOnBothSides) {
  pu::PrintDraft current;
  current.page_choice = pu::PageChoice::Current;
  // Index 10 is page 11, one past the last page of ten.
  current.current_page = 10;
  EXPECT_EQ(current.settings(10, kNoLabels).error().shown(), "page 11 is out of range (1\u201310)");

  pu::PrintDraft selected;
  selected.page_choice = pu::PageChoice::Selected;
  // Index 2 is valid while 12 and 11 are not. The message names page 13, from index 12, so a check
  // that reported the smallest bad page would fail here with 12.
  selected.selected_pages = {2, 12, 11};
  EXPECT_EQ(selected.settings(10, kNoLabels).error().shown(),
            "page 13 is out of range (1\u201310)");
  // An empty selection is refused, unlike a blank range, which means the whole document.
  selected.selected_pages.clear();
  EXPECT_EQ(selected.settings(10, kNoLabels).error().shown(), "there are no pages to print");

  pu::PrintDraft stack;
  stack.layout_tab = pu::LayoutTab::Multiple;
  stack.page_order = fp::PageOrder::CutAndStack;
  stack.page_choice = pu::PageChoice::Current;
  EXPECT_TRUE(stack.settings(10, kNoLabels));
  stack.two_sided = loom_print::Duplex::LongEdge;
  EXPECT_EQ(stack.settings(10, kNoLabels).error().shown(),
            "Cut and stack needs Two-sided: Off. Print single-sided sheets.");
  // The copy is taken before another refused call, to show that settings() leaves the draft as it
  // was even when it gives an error.
  const pu::PrintDraft before = stack;
  (void)stack.settings(10, kNoLabels);
  EXPECT_EQ(stack, before);
}

TEST(PrintDraftSettings, GivesTheLayoutOfEachTabAndThePaper) {
  pu::PrintDraft d;
  d.size_mode = fp::SizeMode::Custom;
  d.custom_percent = 250;
  auto s = d.settings(3, kNoLabels);
  // std::get throws when the variant holds another alternative, so these comparisons also check
  // which kind of layout the tab chose.
  EXPECT_EQ(std::get<fp::Layout::Single>(s->layout.mode), (fp::Layout::Single{fp::SizeMode::Custom, 250}));
  // No paper was set, so this is the default in points: 210 mm / 25.4 * 72 = 595.28, and 297 mm
  // gives 841.89.
  EXPECT_EQ(s->paper, (std::pair{595.28, 841.89}));

  // The paper is an index, not a size. Entry 18 measures 841 by 1189 mm: 841 / 25.4 * 72 =
  // 2383.94.
  d.paper = 18;
  EXPECT_EQ(d.settings(3, kNoLabels)->paper, (std::pair{2383.94, 3370.39}));

  d.layout_tab = pu::LayoutTab::Multiple;
  d.page_border = true;
  // A count without a grid of its own takes one with room to spare: 5 pages go on 2 rows of 3,
  // leaving one cell empty.
  for (const auto& [n, rows, columns] :
       std::vector<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>>{
           {1, 1, 1}, {2, 1, 2}, {4, 2, 2}, {6, 2, 3}, {9, 3, 3}, {16, 4, 4}, {5, 2, 3}}) {
    d.pages_per_sheet = n;
    // Copied by value, because the settings it is read from are a temporary that dies at the end
    // of this statement.
    const auto m = std::get<fp::Layout::Multiple>(d.settings(3, kNoLabels)->layout.mode);
    EXPECT_EQ(m.rows * m.columns >= n, true) << n;
    EXPECT_EQ(std::pair(m.rows, m.columns), std::pair(rows, columns)) << n;
    EXPECT_TRUE(m.border);
  }
  d.layout_tab = pu::LayoutTab::Poster;
  EXPECT_EQ(std::get<fp::Layout::Poster>(d.settings(3, kNoLabels)->layout.mode),
            (fp::Layout::Poster{true, 200, 18}));
  d.layout_tab = pu::LayoutTab::Booklet;
  d.binding = fp::Binding::Right;
  EXPECT_EQ(std::get<fp::Layout::Booklet>(d.settings(3, kNoLabels)->layout.mode),
            (fp::Layout::Booklet{fp::BookletSubset::Both, fp::Binding::Right}));
}

TEST(PrintDraftJob, CarriesTheChoicesAndKeepsDriverSettingsToTheirPrinter) {
  pu::PrintDraft d;
  // Zero copies is raised to one in the job, as checked below.
  d.copies = 0;
  d.two_sided = loom_print::Duplex::ShortEdge;
  d.grayscale = true;
  d.collate = false;
  d.printer = "A";
  // Options are stored under the printer's name, here for "A" alone. InputSlot is not among them
  // and still reaches A's job, so the listed options do not filter single settings.
  d.driver_options = {{"A", {loom_print::PrinterOption{"Quality", "Quality", {"Draft", "High"}, "Draft"}}}};
  d.driver_settings = {{"Quality", "High"}, {"InputSlot", "Tray2"}};
  auto j = d.job("Report.pdf");
  EXPECT_EQ(j.title, "Report.pdf");
  EXPECT_EQ(j.printer, "A");
  EXPECT_EQ(j.copies, 1u);
  EXPECT_FALSE(j.collate);
  EXPECT_EQ(j.duplex, loom_print::Duplex::ShortEdge);
  EXPECT_TRUE(j.grayscale);
  EXPECT_EQ(j.scaling, loom_print::Scaling::Exact);
  const std::vector<std::pair<std::string, std::string>> in_key_order{{"InputSlot", "Tray2"},
                                                                     {"Quality", "High"}};
  EXPECT_EQ(j.driver_settings, in_key_order);

  // Another printer, or none, gets no driver settings, but the draft keeps them: choosing "A"
  // again brings both back.
  d.printer = "B";
  EXPECT_TRUE(d.job("x").driver_settings.empty());
  d.printer.reset();
  EXPECT_TRUE(d.job("x").driver_settings.empty());
  EXPECT_EQ(d.job("x").printer, "");
  d.printer = "A";
  EXPECT_EQ(d.job("x").driver_settings, in_key_order);
}

TEST(PrintDraftOpening, SetsTheOpeningsChoicesAfreshAndKeepsTheRest) {
  pu::PrintDraft before;
  before.copies = 3;
  before.range_text = "2-4";
  before.layout_tab = pu::LayoutTab::Multiple;
  before.pages_per_sheet = 4;
  before.preview_sheet = 5;
  before.printer = std::nullopt;
  before.printer_chosen = true;

  const std::vector<loom_print::Printer> printers{{"Lab", false, {}}, {"Office", true, false}};
  // The selection {7, 3} is stored sorted and makes Selected the page choice. With no printer
  // carried over, the one marked as default is taken, "Office", though "Lab" comes first.
  auto first = pu::reopened(before, {printers, true, 0, 2, {7, 3}, Unit::Millimetres});
  EXPECT_EQ(first.copies, 3u);
  EXPECT_EQ(first.range_text, "2-4");
  EXPECT_EQ(first.pages_per_sheet, 4u);
  EXPECT_EQ(first.preview_sheet, 0u);
  EXPECT_FALSE(first.printer_chosen);
  EXPECT_EQ(first.printer, "Office");
  EXPECT_TRUE(first.printers_loading);
  EXPECT_EQ(first.page_choice, pu::PageChoice::Selected);
  EXPECT_EQ(first.selected_pages, (Pages{3, 7}));
  EXPECT_EQ(first.current_page, 2u);
  EXPECT_EQ(first.units, Unit::Millimetres);

  // Without a selection, the carried Selected choice falls back to All, while a Range choice
  // survives. An empty printer list also drops the carried "Office".
  auto second = pu::reopened(first, {{}, false, 4, 0, {}, Unit::Inches});
  EXPECT_EQ(second.page_choice, pu::PageChoice::All);
  EXPECT_EQ(second.printer, std::nullopt);
  first.page_choice = pu::PageChoice::Range;
  EXPECT_EQ(pu::reopened(first, {{}, false, 4, 0, {}, Unit::Inches}).page_choice, pu::PageChoice::Range);

  // With no printer marked as default, the first in the list is used.
  EXPECT_EQ(pu::default_printer({{"Lab", false, {}}, {"Two", false, {}}}), "Lab");
}

TEST(PrintDraftTexts, PaperFileNameSizeAndPrinterLabel) {
  // The match ignores orientation, so 792 by 612 finds the same entry as 612 by 792. A size that
  // matches no paper, or no size, gives the default.
  EXPECT_EQ(pu::paper_for(std::pair{612.0, 792.0}), 0u);
  EXPECT_EQ(pu::paper_for(std::pair{792.0, 612.0}), 0u);
  EXPECT_EQ(pu::paper_for(std::pair{500.0, 700.0}), pu::kDefaultPaper);
  EXPECT_EQ(pu::paper_for(std::nullopt), pu::kDefaultPaper);

  // The ending is removed whatever its case and as often as it repeats, so "Report.pdf.pdf" does
  // not become "Report.pdf (print).pdf".
  for (const auto& [name, want] : std::vector<std::pair<std::string, std::string>>{
           {"Report.pdf", "Report (print).pdf"},
           {"Report.PDF", "Report (print).pdf"},
           {"Report.pdf.pdf", "Report (print).pdf"},
           {"Report", "Report (print).pdf"}})
    EXPECT_EQ(pu::print_file_name(name), want) << name;

  // 612 points / 72 = 8.50 inches, and 8.5 * 25.4 = 215.9 mm. Inches and centimetres show two
  // decimals, millimetres and points one.
  EXPECT_EQ(pu::size_text(612, 792, Unit::Inches), "8.50 \u00d7 11.00 in");
  EXPECT_EQ(pu::size_text(612, 792, Unit::Millimetres), "215.9 \u00d7 279.4 mm");
  EXPECT_EQ(pu::size_text(612, 792, Unit::Centimetres), "21.59 \u00d7 27.94 cm");
  EXPECT_EQ(pu::size_text(612, 792, Unit::Points), "612.0 \u00d7 792.0 pt");
  EXPECT_EQ(pu::size_text(595.28, 841.89, Unit::Millimetres), "210.0 \u00d7 297.0 mm");

  EXPECT_EQ(pu::printer_label("Office"), "Office");
  // The literal is split because a hex escape takes in every hex digit that follows, and the "b"
  // of "browser" is one. The length 8 is the control character plus seven letters.
  EXPECT_EQ(pu::printer_label(std::string("\x01" "browser", 8)), "Browser's print dialog");
}

}  // namespace
