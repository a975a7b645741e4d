// The tool catalogue against its listing, its ties to the command table and the lookup.

#include <gtest/gtest.h>

#include <folium/engine/catalog.hpp>
#include <folium/engine/commands.hpp>

#include <set>
#include <sstream>
#include <vector>

#include "command_rules.hpp"
#include "icon_names.hpp"

namespace {

using namespace folium_engine::catalog;
using folium_engine::command_test::rule;

// G id title icon status colour note / S title / T label command icon status.
constexpr std::string_view kCatalogListing = R"(
G	export	Export a PDF	file-output	Available	0xE86F3A	-
S	Export to
T	Microsoft Word (.docx)	export.docx	file-text	Available
T	Spreadsheet (.xlsx)	export.xlsx	grid-3x3	Planned M10
T	Presentation (.pptx)	export.pptx	presentation	Available
T	Image (PNG)	export.image	image	Available
T	Export all images	export.all_images	image	Available
T	HTML web page	export.html	file-symlink	Available
T	Rich Text Format (.rtf)	export.rtf	file-text	Available
T	Text (plain)	export.text	type	Available
T	PostScript / EPS	export.ps	file-down	Planned M10
G	fill_sign	Fill & Sign	pen-line	Available	0xE64E8E	-
S	Fill
T	Add text	sign.fill.text	type	Available
T	Checkmark	sign.fill.check	check	Available
T	Cross	sign.fill.cross	x	Available
T	Dot	sign.fill.dot	circle-dot	Available
T	Line	sign.fill.line	minus	Available
T	Date	sign.fill.date	clock-3	Available
T	Signature	sign.fill.signature	signature	Available
T	Initials	sign.fill.initials	signature	Available
T	Change signature	sign.fill.signature.change	signature	Available
T	Change initials	sign.fill.initials.change	signature	Available
G	edit	Edit a PDF	file-pen-line	Available	0x8F3BD6	-
S	Modify page
T	Rotate pages	page.rotate	rotate-cw	Available
T	Insert pages	page.insert	file-plus-2	Available
T	Delete pages	page.delete	trash-2	Available
T	Extract pages	page.extract	file-output	Available
T	Organize pages	page.organize	layout-grid	Available
S	Add content
T	Edit text & images	edit.edit_text	text-cursor-input	Available
T	Text	edit.text	type	Available
T	Image	edit.image	image-plus	Available
T	Header and footer	edit.header_footer	heading	Available
T	Watermark	edit.watermark	stamp	Available
T	Link	edit.link	link-2	Available
T	Bates numbering	edit.bates	hash	Available
T	Background	edit.background	palette	Available
T	Attach file	edit.attach	paperclip	Planned M12
G	create	Create a PDF	file-plus-2	Available	0x3E3EE0	-
S	Create from
T	Single file	create.file	file-input	Available
T	Multiple files	create.multiple	files	Available
T	Separate PDFs	create.multiple_separate	files	Available
T	Images	create.images	image	Available
T	Clipboard	create.clipboard	copy-plus	Available
T	Blank page	create.blank	file-plus-2	Available
G	combine	Combine files	files	Available	0xE86F3A	-
S	Combine
T	Add files to combine	page.combine	files	Available
G	organize	Organize pages	layout-grid	Available	0x5B9D2D	-
S	Page options
T	Page grid	page.organize	layout-grid	Available
T	Rotate	page.rotate	rotate-cw	Available
T	Delete	page.delete	trash-2	Available
T	Extract	page.extract	file-output	Available
T	Insert	page.insert	file-plus-2	Available
T	Replace	page.replace	replace	Available
T	Split	page.split	scissors	Available
S	More
T	Set page boxes	page.boxes	square-dashed-mouse-pointer	Available
T	Crop pages	page.crop	crop	Available
T	Duplicate pages	page.duplicate	copy-plus	Available
T	Page labels	page.number	tag	Available
T	Page transitions	page.transitions	presentation	Planned M4
G	comment	Add comments	message-square-text	Available	0x1A8AE8	-
S	Markup
T	Sticky note	comment.note	sticky-note	Available
T	Highlight text	comment.highlight	highlighter	Available
T	Underline	comment.underline	underline	Available
T	Strikethrough	comment.strikeout	strikethrough	Available
T	Squiggly underline	comment.squiggly	spline	Available
T	Text box	comment.freetext	type	Available
S	Drawing
T	Draw freehand	comment.ink	pencil	Available
T	Rectangle	comment.square	square	Available
T	Oval	comment.circle	circle	Available
T	Line	comment.line	minus	Available
T	Arrow	comment.arrow	move-right	Available
T	Cloud	comment.cloud	cloud	Available
T	Stamp	comment.stamp	stamp	Available
S	Review
T	Comment list	comment.list	message-square-text	Available
T	Flatten comments	comment.flatten	layers	Available
G	scan	Scan & OCR	scan-text	Available	0x5B9D2D	-
S	Recognize text
T	In this file	ocr.recognize	scan-text	Available
T	In multiple files	ocr.recognize_batch	files	Available
T	Enhance scanned file	ocr.enhance	sparkles	Planned M10
T	Enhance camera image	ocr.enhance_camera	camera	Available
T	Correct recognized text	ocr.correct	text-select	Planned M10
G	protect	Protect a PDF	shield-check	Planned M8	0xE86F3A	-
S	Protect
T	Protect with password	protect.password	lock	Available
T	Remove hidden information	protect.remove_hidden	eye-off	Available
S	Advanced options
T	Encrypt with certificate	protect.certificate	file-lock-2	Planned M8
T	Security properties	protect.properties	shield-check	Available
T	Remove security	protect.remove	lock-open	Available
G	redact	Redact a PDF	rectangle-horizontal	Available	0x3E3EE0	-
S	Redact
T	Redact text and images	redact.mark	rectangle-horizontal	Available
T	Redact pages	redact.pages	file-x	Available
T	Find text and redact	redact.search	file-search	Available
T	Set properties	redact.properties	settings-2	Available
T	Sanitize document	redact.sanitize	sparkles	Available
G	compress	Compress a PDF	file-down	Available	0x3E3EE0	-
S	Optimize
T	Reduce file size	optimize.reduce	file-down	Available
T	Advanced optimization	optimize.advanced	settings-2	Available
T	Audit space usage	optimize.audit	gauge	Available
G	form	Prepare a form	text-cursor-input	Available	0xE64E8E	-
S	Fields
T	Field list	form.fields	list	Available
T	Detect form fields	form.detect	scan	Available
T	Clear form	form.clear	eraser	Available
T	Field properties	form.field.properties	settings-2	Available
T	Tab order by rows	form.tab_order.row	rows-3	Available
T	Tab order by columns	form.tab_order.column	columns-3	Available
T	Flatten form fields	form.flatten	layers	Available
T	Import data	form.import_data	file-input	Available
T	Export data	form.export_data	file-output	Available
S	Add form components
T	Text field	form.add.text	text-cursor-input	Available
T	Checkbox	form.add.checkbox	check-circle-2	Available
T	Radio button	form.add.radio	circle	Available
T	Drop-down list	form.add.combo	chevron-down	Available
T	List box	form.add.list	list	Available
T	Button	form.add.button	square	Available
T	Image field	form.add.image	image	Available
T	Date field	form.add.date	clock-3	Available
T	Digital signature	form.add.signature	signature	Available
G	stamp	Add a stamp	stamp	Available	0xE64E8E	-
S	Stamps
T	Stamp palette	comment.stamp	stamp	Available
G	certificate	Use a certificate	badge-check	Available	0xA89C14	-
S	Certificates
T	Digitally sign	sign.digital	signature	Available
T	Timestamp	sign.timestamp	clock-3	Planned M9
T	Validate all signatures	sign.validate	badge-check	Available
T	Certify (visible signature)	sign.certify	badge-check	Available
T	Certify (invisible signature)	sign.certify_invisible	badge-check	Available
G	print_production	Use print production	printer	Planned M11	0xE64E8E	-
S	Print production
T	Output preview	prepress.output_preview	layers	Planned M11
T	Preflight	preflight.run	file-check	Planned M11
T	Convert colors	prepress.convert_colors	palette	Planned M11
T	Set page boxes	page.boxes	square-dashed-mouse-pointer	Available
T	Add printer marks	prepress.marks	ruler	Planned M11
T	Fix hairlines	prepress.hairlines	minus	Planned M11
G	measure	Measure objects	ruler	Available	0x8F3BD6	-
S	Measure
T	Distance	measure.distance	ruler	Available
T	Perimeter	measure.perimeter	ruler	Available
T	Area	measure.area	ruler	Available
T	Drawing scale	measure.scale	ruler	Available
T	Measurement information	measure.info	ruler	Available
T	Snapping	measure.snap	ruler	Available
T	Export measurements	measure.export	file-output	Available
T	Geospatial location	measure.geo	compass	Planned M12
G	compare	Compare files	git-compare	Available	0x8F3BD6	-
S	Compare
T	Select files to compare	doc.compare	git-compare	Available
G	actions	Use guided actions	list-checks	Available	0xE64E8E	-
S	Actions list
T	Action Wizard	actions.wizard	list-checks	Available
T	Make accessible	actions.make_accessible	accessibility	Planned M13
T	Prepare for distribution	actions.distribution	send	Available
T	Optimize scanned documents	actions.optimize_scans	scan-text	Available
T	Archive documents	actions.archive	file-check	Planned M13
G	accessibility	Prepare for accessibility	accessibility	Available	0xE64E8E	-
S	Accessibility
T	Automatically tag PDF	a11y.autotag	tag	Planned M12
T	Change reading options	a11y.reading_options	book-open	Available
T	Check for accessibility	a11y.check	accessibility	Available
T	Open accessibility report	a11y.report	file-text	Available
T	Add alternate text	a11y.alt_text	image	Available
T	Tags panel	a11y.tags	tag	Available
T	Fix reading order	a11y.reading_order	list-ordered	Planned M12
G	standards	Apply PDF standards	file-check	Available	0x3E3EE0	-
S	Standards
T	Save as PDF/A	standards.pdfa	file-check	Available
T	Save as PDF/X	standards.pdfx	file-check	Planned M11
T	Save as PDF/UA	standards.pdfua	accessibility	Planned M11
T	Preflight	preflight.run	file-check	Planned M11
G	search_index	Add search index	file-search	Planned M12	0x5B9D2D	-
S	Index
T	Manage embedded index	search.index	file-search	Planned M12
G	javascript	Use JavaScript	braces	Planned M6	0xE86F3A	-
S	JavaScript
T	Console	tools.js_console	braces	Available
T	Document JavaScripts	js.document	file-text	Planned M6
T	Document actions	js.actions	list-checks	Planned M6
G	ai	AI assistant	sparkles	Optional	0x8F3BD6	Optional
S	Bring your own model (off by default)
T	Summarize	ai.summary	sparkles	Optional
T	Ask about this document	ai.ask	message-circle-reply	Optional
T	Translate	ai.translate	languages	Optional
)";

// Gives the status as the listing spells it. A planned status carries its milestone, so one
// planned for M10 reads "Planned M10"; the other two kinds are a bare word.
std::string status_text(const ToolStatus& s) {
  switch (s.kind) {
    case ToolStatus::Kind::Available:
      return "Available";
    case ToolStatus::Kind::Planned:
      return "Planned " + std::string(s.milestone);
    case ToolStatus::Kind::Optional:
      return "Optional";
  }
  // Reached just for a kind outside the three enumerators; the listing has no such status, so the
  // comparison would report that line.
  return "?";
}

// Six upper-case digits padded with zeros, the listing's own spelling: 0x1A8AE8. A value above 24
// bits would print more digits and so differ from it.
std::string colour_text(std::uint32_t c) {
  // Room for "0x", the eight digits a 32-bit value can need and the terminating zero, 11
  // characters in all.
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%06X", c);
  return buf;
}

// The catalogue written out in the listing's form.
std::string written_out() {
  // The raw string begins with the line break that follows its opening bracket, so the written
  // text needs one too, or the two would be a line apart from the start.
  std::string out = "\n";
  // Groups, sections and tools are written in table order, so moving an entry in the table means
  // moving its line in the listing as well.
  for (const ToolGroup& g : TOOL_GROUPS) {
    // Columns are parted by tabs because titles contain spaces, as in "Export a PDF". An absent
    // note is written as "-", which keeps the number of columns the same.
    out += "G\t" + std::string(g.id) + "\t" + std::string(g.title) + "\t" + std::string(g.icon) +
           "\t" + status_text(g.status) + "\t" + colour_text(g.colour) + "\t" +
           (g.note ? std::string(*g.note) : "-") + "\n";
    for (const ToolSection& s : g.sections) {
      // A section has a title and nothing else; the tools that follow belong to it until the next
      // S or G line.
      out += "S\t" + std::string(s.title) + "\n";
      for (const ToolItem& t : s.tools)
        out += "T\t" + std::string(t.label) + "\t" + std::string(t.command) + "\t" +
               std::string(t.icon) + "\t" + status_text(t.status) + "\n";
    }
  }
  return out;
}

// Compares the two texts line by line instead of as one string, so that a failure names the line
// and shows both versions of it. Changing a label, icon, status or colour in the catalogue needs
// the same change in the listing.
TEST(Catalog, MatchesTheListing) {
  // The braces matter: with round brackets, expect(std::string(kCatalogListing)) would declare a
  // function instead of a stream.
  std::istringstream expect{std::string(kCatalogListing)}, actual{written_out()};
  std::string e, a;
  std::size_t line = 0;
  while (std::getline(expect, e)) {
    ++line;
    // Stops the test when the catalogue runs out first; going on would compare the remaining lines
    // with a string that no longer holds a line of it.
    ASSERT_TRUE(std::getline(actual, a)) << "missing from line " << line << ": " << e;
    // Goes on after a difference, so several changed lines are reported in one run. An entry
    // inserted in one text alone shifts what follows, and the first line reported is then the one
    // to look at.
    EXPECT_EQ(a, e) << "line " << line;
  }
  // The loop ends with the listing, so lines the catalogue has beyond it are noticed here alone.
  EXPECT_FALSE(std::getline(actual, a)) << "extra: " << a;
}

// Walks the catalogue once, checking entries on the way and adding up the totals compared at the
// end. The totals are needed because the checks inside the loops would all pass on an empty table.
TEST(Catalog, CountsAndTiesToTheCommandTable) {
  // These count entries, not distinct commands: page.rotate stands under both "edit" and
  // "organize" and adds two to the tools.
  std::size_t sections = 0, tools = 0, not_available = 0;
  std::set<std::string_view> ids;
  std::vector<std::string_view> not_available_commands_in_table;
  const auto& icons = icon_names();
  for (const ToolGroup& g : TOOL_GROUPS) {
    // insert reports false in second when the id is already there, so a duplicate fails at its
    // second appearance.
    EXPECT_TRUE(ids.insert(g.id).second) << g.id;
    EXPECT_FALSE(g.sections.empty()) << g.id;
    EXPECT_TRUE(icons.contains(std::string(g.icon))) << g.id;
    // Holds in both directions: the group "ai" must have a note and no other group may have one.
    EXPECT_EQ(g.note.has_value(), g.id == "ai") << g.id;
    // The colour is 24 bits, two hexadecimal digits each for red, green and blue, with nothing
    // above them.
    EXPECT_LE(g.colour, 0xFFFFFFu);
    sections += g.sections.size();
    for (const ToolSection& s : g.sections) {
      tools += s.tools.size();
      for (const ToolItem& t : s.tools) {
        EXPECT_TRUE(icons.contains(std::string(t.icon))) << t.label << " " << t.icon;
        if (t.status.kind == ToolStatus::Kind::Available) {
          // An available tool must have a rule under its command's exact name, so adding a tool as
          // available means adding its command to the table too.
          EXPECT_NE(rule(t.command), nullptr) << t.command;
        } else {
          // Planned and optional are counted together: 24 planned entries and the 3 optional ones
          // of "ai" make the 27 expected below.
          ++not_available;
          // The opposite of the branch above: a command that already has a rule while its tool is
          // not marked available is collected, and the list must end up empty.
          if (rule(t.command)) not_available_commands_in_table.push_back(t.command);
        }
      }
    }
  }
  // Adding or removing an entry changes these totals along with the listing. The 29 sections are
  // one for each of the 23 groups, one more each for edit, organize, protect and form, and two
  // more for comment.
  EXPECT_EQ(TOOL_GROUPS.size(), 23u);
  EXPECT_EQ(sections, 29u);
  EXPECT_EQ(tools, 147u);
  // Planned or optional tools name no command of the table: a tool whose command works is
  // badged available.
  EXPECT_EQ(not_available, 27u);
  EXPECT_TRUE(not_available_commands_in_table.empty());
}

TEST(Catalog, GroupLookupAndPlannedGroups) {
  ASSERT_NE(group("ai"), nullptr);
  // Compares addresses, so the lookup has to return the table's own entry and not a copy. It also
  // fixes "ai" as the last group and "export" as the first.
  EXPECT_EQ(group("ai"), &TOOL_GROUPS.back());
  EXPECT_EQ(group("export"), &TOOL_GROUPS.front());
  // The lookup takes the exact id: another case, a space on either side, a longer name and the
  // beginning of "print_production" all find nothing, and so does the empty string.
  for (const char* id : {"AI", "", "edit ", " edit", "ai_", "print"})
    EXPECT_EQ(group(id), nullptr) << id;

  const ToolGroup* js = group("javascript");
  // Asserted, not just expected, since the lines below read through the pointer.
  ASSERT_NE(js, nullptr);
  // A group's status is its own and is not worked out from its tools: this one is planned although
  // its console is available.
  EXPECT_EQ(js->status, ToolStatus::planned("M6"));
  // The console, which Ctrl+J opens, is ready; the rest of the group is planned.
  for (const ToolSection& s : js->sections)
    for (const ToolItem& t : s.tools) {
      // The one exception in the group, taken out before the checks for planned tools; without the
      // continue it would fail both of them.
      if (t.command == "tools.js_console") {
        EXPECT_EQ(t.status, ToolStatus::available()) << t.label;
        continue;
      }
      EXPECT_EQ(t.status, ToolStatus::planned("M6")) << t.label;
      // A planned tool has no rule yet. When its command arrives, its status here, the listing and
      // the count of tools not available change together.
      EXPECT_EQ(rule(t.command), nullptr) << t.command;
    }
  // Checked apart from the loop, since this is about the command table and not about the group's
  // entries.
  EXPECT_NE(rule("tools.js_console"), nullptr);

  const ToolGroup* protect = group("protect");
  ASSERT_NE(protect, nullptr);
  EXPECT_EQ(protect->status, ToolStatus::planned("M8"));
  // Counts over both sections of the group, since its tools are split between "Protect" and
  // "Advanced options".
  std::size_t available = 0, all = 0;
  for (const ToolSection& s : protect->sections)
    for (const ToolItem& t : s.tools) {
      ++all;
      // The comparison adds 1 when true and 0 when false.
      available += t.status.kind == ToolStatus::Kind::Available;
    }
  EXPECT_EQ(all, 5u);
  // Four of the five: encryption with a certificate is the one still planned, and the group as a
  // whole is marked planned for M8 all the same.
  EXPECT_EQ(available, 4u);
}

}  // namespace
