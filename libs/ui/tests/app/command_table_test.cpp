// The command table the families' declarations make, each with its rule,
// against its listing; the shortcut texts and matching, and the label of the moment.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "folium/ui/command_table.hpp"
#include "folium/ui/look/icons.hpp"

namespace command_table_tests {

using namespace folium_ui::commands;
using folium_engine::commands::DocumentFacts;
using folium_engine::commands::Enablement;
using K = Enablement::Kind;

// The set holds views, not copies, so the names behind builtin_icons() have to outlive the loop
// and the returned set. InvariantsOfTheData checks every command's icon against it, so an icon
// name that is missing here fails that test.
std::set<std::string_view> table_icon_names() {
  std::set<std::string_view> names;
  for (const auto& entry : folium_ui::icons::builtin_icons()) names.insert(entry.name);
  return names;
}

// The listing: number, id, label, icon, menu, enablement, Windows and symbol shortcut.
constexpr std::string_view kCommandListing = R"(
1	file.open	Open…	folder-open	File	Always	Ctrl+O	⌘O
2	file.open_recent	Open Recent	clock	File	Always	-	-
3	file.clear_recent	Clear Recent Files	trash-2	-	Always	-	-
4	file.pin_folder	Pin folder to Home…	folder-plus	File	Always	-	-
5	create.blank	New blank PDF	file-plus-2	File	Always	-	-
6	measure.distance	Measure distance	ruler	-	Annotate	-	-
7	measure.perimeter	Measure perimeter	ruler	-	Annotate	-	-
8	measure.area	Measure area	ruler	-	Annotate	-	-
9	measure.scale	Set measurement scale	ruler	-	Annotate	-	-
10	measure.info	Measurement information	ruler	-	Document	-	-
11	measure.snap	Measurement snapping	ruler	-	Document	-	-
12	measure.export	Export measurements as CSV	file-output	-	Document	-	-
13	page.copy	Copy pages	copy	-	Document	-	-
14	page.cut	Cut pages	scissors	-	Assemble	-	-
15	page.paste	Paste pages	clipboard-paste	-	Assemble	-	-
16	create.file	Create PDF from file…	file-input	File	Always	-	-
17	create.multiple	Create PDF from multiple files…	files	File	Always	-	-
18	create.multiple_separate	Create separate PDFs…	files	File	Always	-	-
19	create.images	Create PDF from images…	image	File	Always	-	-
20	create.clipboard	Create PDF from clipboard	copy-plus	File	Always	-	-
21	page.combine	Combine files…	files	File	Always	-	-
22	file.save	Save	save	File	Document	Ctrl+S	⌘S
23	file.save_as	Save as…	save	File	Document	Ctrl+Shift+S	⇧⌘S
24	file.close	Close file	x	File	Document	Ctrl+W	⌘W
25	file.close_all	Close all	x	File	Document	Ctrl+Shift+W	⇧⌘W
26	file.revert	Revert	rotate-ccw	File	Undo	-	-
27	print.dialog	Print…	printer	File	Document	Ctrl+P	⌘P
28	file.properties	Document properties…	info	File	Document	Ctrl+D	⌘D
29	edit.undo	Undo	undo-2	Edit	Undo	Ctrl+Z	⌘Z
30	edit.redo	Redo	redo-2	Edit	Redo	Ctrl+Shift+Z	⇧⌘Z
31	edit.find	Find…	search	Edit	Document	Ctrl+F	⌘F
32	edit.advanced_search	Advanced search…	search	Edit	Document	Ctrl+Shift+F	⇧⌘F
33	view.palette	Find tools and commands…	search	View	Always	Ctrl+K	⌘K
34	view.layout.single	Single page	file-text	-	Document	-	-
35	view.layout.two_up	Two-page view	columns-2	-	Document	-	-
36	view.continuous	Continuous scrolling	arrow-up-down	-	Document	-	-
37	view.layout.cover	Show cover page in two-page view	bookmark	-	CoverPage	-	-
38	view.fit_width_scrolling	Fit to width scrolling	arrow-left-right	-	Document	-	-
39	view.fit_one_page	Fit one full page	maximize-2	-	Document	-	-
40	view.fit_visible	Fit visible	scan	-	Document	Ctrl+3	⌘3
41	view.marquee_zoom	Marquee zoom	zoom-in	View	Document	-	-
42	edit.column_select	Column select	text-select	Edit	Document	-	-
43	edit.snapshot	Take a snapshot	camera	Edit	Copy	-	-
44	view.full_screen	Full screen mode	maximize	View	Document	Ctrl+L	⌘L
45	view.read_mode	Read mode	book-open	View	Document	Ctrl+H	⌃⌘H
46	view.focus_page_input	Go to page…	text-cursor-input	View	Document	Ctrl+Shift+N	⇧⌘N
47	ui.dock.reset	Reset panel layout	settings	View	Always	-	-
48	view.theme	Switch light / dark theme	moon	-	Always	-	-
49	view.theme.system	Use system setting	settings	-	Always	-	-
50	view.theme.light	Light gray	sun	-	Always	-	-
51	view.theme.dark	Dark gray	moon	-	Always	-	-
52	comment.list	Comments panel	message-square-text	View	Document	-	-
53	comment.note	Add a sticky note	sticky-note	-	Annotate	-	-
54	comment.freetext	Add a text box	type	-	Annotate	-	-
55	comment.highlight	Highlight text	highlighter	-	Annotate	-	-
56	comment.underline	Underline text	underline	-	Annotate	-	-
57	comment.strikeout	Strikethrough text	strikethrough	-	Annotate	-	-
58	comment.squiggly	Squiggly underline text	spline	-	Annotate	-	-
59	comment.ink	Draw freehand	pencil	-	Annotate	-	-
60	comment.line	Draw a line	minus	-	Annotate	-	-
61	comment.arrow	Draw an arrow	move-right	-	Annotate	-	-
62	comment.square	Draw a rectangle	square	-	Annotate	-	-
63	comment.circle	Draw an oval	circle	-	Annotate	-	-
64	comment.polygon	Draw a polygon	pentagon	-	Annotate	-	-
65	comment.polyline	Draw connected lines	spline	-	Annotate	-	-
66	comment.cloud	Draw a cloud	cloud	-	Annotate	-	-
67	comment.callout	Add a callout	message-square-quote	-	Annotate	-	-
68	comment.caret	Insert text	text-cursor-input	-	Annotate	-	-
69	comment.replace	Replace text	replace	-	Annotate	-	-
70	comment.attach	Attach a file	paperclip	-	Annotate	-	-
71	comment.eraser	Erase drawings	eraser	-	Annotate	-	-
72	form.fields	Form fields panel	list	View	Document	-	-
73	form.clear	Clear form	eraser	Edit	Fill	-	-
74	comment.flatten	Flatten comments	layers	-	ModifyComments	-	-
75	comment.import	Import comments…	file-input	-	Modify	-	-
76	comment.stamp	Add a stamp	stamp	-	Annotate	-	-
77	comment.export	Export all comments to data file…	file-output	-	ModifyComments	-	-
78	comment.hide_all	Hide all comments	eye-off	-	Document	-	-
79	comment.summarize	Summarize comments	file-text	-	Document	-	-
80	form.import_data	Import form data…	file-input	-	Modify	-	-
81	form.export_data	Export form data…	file-output	-	ModifyFields	-	-
82	standards.pdfa	PDF/A…	file-check	-	Document	-	-
83	actions.wizard	Action Wizard…	list-checks	-	Always	-	-
84	actions.distribution	Prepare for distribution…	send	-	Always	-	-
85	actions.optimize_scans	Optimize scanned documents…	scan-text	-	Always	-	-
86	doc.compare	Compare files…	git-compare	-	Document	-	-
87	form.detect	Detect form fields	scan	-	Modify	-	-
88	form.merge_data	Merge data files into spreadsheet…	file-spreadsheet	-	Always	-	-
89	form.flatten	Flatten form fields	layers	-	ModifyFields	-	-
90	form.prepare	Prepare a form	text-cursor-input	-	Modify	-	-
91	form.tab_order.row	Tab order: by rows	rows-3	-	ModifyFields	-	-
92	form.tab_order.column	Tab order: by columns	columns-3	-	ModifyFields	-	-
93	form.tab_order.structure	Tab order: by document structure	list	-	ModifyFields	-	-
94	edit.text	Add text	type	-	Modify	-	-
95	edit.edit_text	Edit text & images	text-cursor-input	-	Modify	-	-
96	edit.link	Add or edit links	link-2	-	Modify	-	-
97	edit.links_from_urls	Create links from URLs	link-2	-	Modify	-	-
98	edit.remove_links	Remove all links	trash-2	-	Modify	-	-
99	edit.bates	Add Bates numbering…	hash	-	Modify	-	-
100	edit.image	Add image…	image-plus	-	Modify	-	-
101	redact.mark	Redact text and images	rectangle-horizontal	-	Modify	-	-
102	redact.pages	Redact pages…	file-x	-	Modify	-	-
103	redact.search	Find text and redact…	file-search	-	Modify	-	-
104	redact.properties	Redaction properties…	settings-2	-	Document	-	-
105	redact.apply	Apply redactions…	check	-	Redactions	-	-
106	redact.clear	Clear redaction marks	eraser	-	Redactions	-	-
107	protect.remove_hidden	Remove hidden information…	eye-off	-	Modify	-	-
108	redact.sanitize	Sanitize document…	sparkles	-	Modify	-	-
109	form.field.properties	Field properties…	settings-2	-	ModifyFields	-	-
110	form.add.text	Add a text field	text-cursor-input	-	Modify	-	-
111	form.add.checkbox	Add a checkbox	check-circle-2	-	Modify	-	-
112	form.add.radio	Add a radio button	circle	-	Modify	-	-
113	form.add.combo	Add a drop-down list	chevron-down	-	Modify	-	-
114	form.add.list	Add a list box	list	-	Modify	-	-
115	form.add.button	Add a button	square	-	Modify	-	-
116	form.add.image	Add an image field	image	-	Modify	-	-
117	form.add.date	Add a date field	clock-3	-	Modify	-	-
118	form.add.signature	Add a digital signature field	signature	-	Modify	-	-
119	sign.digital	Digitally sign	signature	-	Document	-	-
120	sign.certify	Certify (visible signature)	badge-check	-	Document	-	-
121	sign.certify_invisible	Certify (invisible signature)	badge-check	-	Document	-	-
122	sign.validate	Validate all signatures	badge-check	-	Document	-	-
123	sign.panel	Signatures panel	signature	View	Document	-	-
124	sign.fill.text	Fill & Sign: add text	type	-	Annotate	-	-
125	sign.fill.check	Fill & Sign: checkmark	check	-	Annotate	-	-
126	sign.fill.cross	Fill & Sign: cross	x	-	Annotate	-	-
127	sign.fill.dot	Fill & Sign: dot	circle-dot	-	Annotate	-	-
128	sign.fill.line	Fill & Sign: line	minus	-	Annotate	-	-
129	sign.fill.date	Fill & Sign: date	clock-3	-	Annotate	-	-
130	sign.fill.signature	Fill & Sign: sign	signature	-	Annotate	-	-
131	sign.fill.initials	Fill & Sign: initials	signature	-	Annotate	-	-
132	sign.fill.signature.change	Fill & Sign: change signature	signature	-	Always	-	-
133	sign.fill.signature.remove	Fill & Sign: remove saved signature	x	-	Always	-	-
134	sign.fill.initials.remove	Fill & Sign: remove saved initials	x	-	Always	-	-
135	sign.fill.initials.change	Fill & Sign: change initials	signature	-	Always	-	-
136	export.image	Export to image…	image	File	Copy	-	-
137	optimize.reduce	Reduce file size…	file-down	File	Document	-	-
138	optimize.advanced	Optimize PDF…	settings-2	File	Document	-	-
139	optimize.audit	Audit space usage…	gauge	-	Document	-	-
140	export.text	Export to text…	type	File	Copy	-	-
141	export.docx	Export to Word…	file-text	File	Copy	-	-
142	export.pptx	Export to PowerPoint…	presentation	File	Copy	-	-
143	export.html	Export to HTML…	file-symlink	File	Copy	-	-
144	export.rtf	Export to RTF…	file-text	File	Copy	-	-
145	app.preferences	Preferences…	settings	Edit	Always	Ctrl+,	⌘,
146	tools.js_console	JavaScript console…	square-terminal	-	Document	Ctrl+J	⌘J
147	tools.document_js	Document JavaScripts…	file-code	-	Modify	-	-
148	ocr.recognize	Recognize text…	scan-text	-	Modify	-	-
149	ocr.enhance_camera	Enhance camera image	camera	-	Modify	-	-
150	ocr.recognize_batch	Recognize text in multiple files…	files	-	Always	-	-
151	a11y.check	Check for accessibility…	accessibility	-	Document	-	-
152	a11y.report	Open accessibility report	file-text	-	Document	-	-
153	a11y.reading_options	Change reading options…	book-open	-	Document	-	-
154	a11y.alt_text	Add alternate text…	image	-	Modify	-	-
155	a11y.tags	Tags panel	tag	-	Document	-	-
156	export.all_images	Export all images…	image	File	Copy	-	-
157	edit.header_footer	Add header & footer…	heading	-	Modify	-	-
158	edit.header_footer.update	Update header & footer…	heading	-	Mark header and footer	-	-
159	edit.header_footer.remove	Remove header & footer	heading	-	Mark header and footer	-	-
160	edit.watermark	Add watermark…	stamp	-	Modify	-	-
161	edit.watermark.update	Update watermark…	stamp	-	Mark watermark	-	-
162	edit.watermark.remove	Remove watermark	stamp	-	Mark watermark	-	-
163	edit.background	Add background…	palette	-	Modify	-	-
164	edit.background.update	Update background…	palette	-	Mark background	-	-
165	edit.background.remove	Remove background	palette	-	Mark background	-	-
166	protect.password	Protect using password…	lock	File	Editable	-	-
167	protect.remove	Remove security	lock-open	File	Encrypted	-	-
168	protect.unlock	Enter permissions password…	lock-open	-	Restricted	-	-
169	protect.properties	Security properties…	shield-check	File	Document	-	-
170	page.organize	Organize pages	layout-grid	Pages	Document	-	-
171	bookmark.add	New bookmark	bookmark-plus	Pages	Assemble	Ctrl+B	⌘B
172	bookmark.from_structure	New bookmarks from structure	list	Pages	Assemble	-	-
173	page.rotate	Rotate pages clockwise	rotate-cw	Pages	Assemble	-	-
174	page.rotate_ccw	Rotate pages counterclockwise	rotate-ccw	Pages	Assemble	-	-
175	page.delete	Delete pages	trash-2	Pages	Assemble	-	-
176	page.insert_blank	Insert blank page	file-plus	Pages	Assemble	-	-
177	page.rotate_dialog	Rotate pages…	rotate-cw	Pages	Assemble	-	-
178	page.duplicate	Duplicate pages	copy-plus	Pages	Assemble	-	-
179	page.crop	Crop pages	crop	Pages	Assemble	-	-
180	page.boxes	Set page boxes…	square-dashed-mouse-pointer	Pages	Assemble	-	-
181	page.insert	Insert pages from file…	file-input	Pages	Assemble	-	-
182	page.replace	Replace pages…	replace	Pages	Assemble	-	-
183	page.extract	Extract pages…	file-output	Pages	Assemble	-	-
184	page.split	Split document…	scissors	Pages	Assemble	-	-
185	page.number	Number pages…	hash	Pages	Assemble	-	-
186	help.shortcuts	Keyboard shortcuts	circle-help	Help	Always	-	-
187	help.check_updates	Check for updates…	cloud	Help	Always	-	-
188	help.about	About Folium	info	Help	Always	-	-
)";

// Splits kCommandListing into rows of cells, keeping the order of the text. The raw string starts
// with a line break, so the first line read is empty and has to be skipped; without the skip, row
// 0 would be one empty cell and each number would be off by one. The text ends right after the
// last row's line break, where getline stops without producing another row.
std::vector<std::vector<std::string>> listing_rows() {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in{std::string(kCommandListing)};
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::vector<std::string> cells;
    // start is the first character of the current cell. For "2<tab>file.open_recent" the first
    // find gives 1, so the cell is "2" and start becomes 2; the next find gives npos, so the rest
    // of the line is the last cell. Two tabs in a row give an empty cell rather than shifting the
    // later columns, and a tab at the end of a line would add an empty ninth cell.
    std::size_t start = 0;
    while (true) {
      const std::size_t tab = line.find('\t', start);
      cells.push_back(
          line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      // The last cell has no tab after it. This test comes after the push so that the cell is
      // kept, and before start is moved, as npos + 1 would wrap round to 0 and read the line
      // again.
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

// Turns a rule into the word the listing uses in its sixth column, so a failed comparison shows
// readable names. A new kind needs a case here and its word in the listing. The switch has no
// default, which lets a compiler that warns about unhandled enumerators point at the gap; until
// then the kind reads "?", which no row contains, so the entry test fails for it.
std::string enablement_name(const Enablement& e) {
  switch (e.kind) {
    case K::Always:
      return "Always";
    case K::Document:
      return "Document";
    case K::Assemble:
      return "Assemble";
    case K::Modify:
      return "Modify";
    case K::Annotate:
      return "Annotate";
    case K::Copy:
      return "Copy";
    case K::Fill:
      return "Fill";
    case K::ModifyComments:
      return "ModifyComments";
    case K::ModifyFields:
      return "ModifyFields";
    case K::Redactions:
      return "Redactions";
    // Mark is the one kind that carries a second value, e.mark, which says which sort of mark the
    // page content must have.
    case K::Mark: {
      // The order of these names follows the numeric values of e.mark: 0 is the header and footer,
      // 1 the watermark, 2 the background. Reordering that enumeration without this array would
      // swap the names in the comparison.
      const char* names[] = {"Mark header and footer", "Mark watermark", "Mark background"};
      const auto m = static_cast<std::uint8_t>(e.mark);
      // The bound keeps a value added later from reading past the three names. It gives "Mark ?",
      // which matches no row, so the entry test reports it.
      return m < 3 ? names[m] : "Mark ?";
    }
    case K::Editable:
      return "Editable";
    case K::Encrypted:
      return "Encrypted";
    case K::Restricted:
      return "Restricted";
    case K::Undo:
      return "Undo";
    case K::Redo:
      return "Redo";
    case K::CoverPage:
      return "CoverPage";
  }
  return "?";
}

// Each family declares its commands' rules beside them: every command the families
// register has exactly the listing's entry, rule included, wherever its family lists it.
TEST(CommandTable, MatchesTheListingEntryByEntry) {
  // The rows and the table are matched by id, not by position, so moving a command within or
  // between families does not fail this test. Equal sizes, distinct listed ids and a successful
  // lookup for each of them together mean that no command can be registered without a row. Adding
  // a command therefore takes a new row, the next number and both counts raised by one.
  const auto rows = listing_rows();
  ASSERT_EQ(rows.size(), 188u);
  ASSERT_EQ(table().size(), 188u);
  // These views point into the strings of rows, which is const and lives until the end of the
  // test.
  std::set<std::string_view> listed;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& r = rows[i];
    // The cells are read by index below, so a row with a lost or extra tab has to stop the test
    // here. The index printed counts from 0: a message with 32 is about the row numbered 33.
    ASSERT_EQ(r.size(), 8u) << i;
    // The numbers must run from 1 without gaps, so a row inserted in the middle means renumbering
    // all the rows after it.
    EXPECT_EQ(r[0], std::to_string(i + 1));
    // A repeated id would be found twice and hide a command that has no row, while the counts
    // still agreed.
    EXPECT_TRUE(listed.insert(r[1]).second) << r[1];
    const CommandSpec* found = command(r[1]);
    ASSERT_NE(found, nullptr) << r[1];
    const CommandSpec& c = *found;
    EXPECT_EQ(c.label, r[2]) << r[1];
    EXPECT_EQ(c.icon, r[3]) << r[1];
    // A command outside the menus has no value here and a "-" in the listing. The same sign stands
    // for a command without a shortcut in the last two columns.
    EXPECT_EQ(c.menu ? std::string(*c.menu) : "-", r[4]) << r[1];
    EXPECT_EQ(enablement_name(c.enablement), r[5]) << r[1];
    // label(false) gives the form with words, such as Ctrl+O, and label(true) the form with
    // symbols, such as ⌘O. Both come from the same shortcut, so a row has either both texts or two
    // "-".
    EXPECT_EQ(c.shortcut ? c.shortcut->label(false) : "-", r[6]) << r[1];
    EXPECT_EQ(c.shortcut ? c.shortcut->label(true) : "-", r[7]) << r[1];
    // This flag has no column in the listing, so the rule is written out: only undo and redo give
    // way while the user types in a text field. A further command that should do so has to be
    // added to this condition. The Shortcuts test shows the effect on matching.
    EXPECT_EQ(c.while_typing, c.id != "edit.undo" && c.id != "edit.redo") << r[1];
  }
}

// These checks look at the table alone, without the listing, so they also catch a mistake that was
// made the same way in both places, such as two commands sharing a label or a shortcut.
TEST(CommandTable, InvariantsOfTheData) {
  std::set<std::string_view> ids, labels, icons;
  // This set owns its strings, unlike the sets of views above, so it does not depend on how long
  // the text returned by label() lives.
  std::set<std::string> shortcuts;
  std::size_t with_shortcut = 0, dialogs = 0, always = 0;
  const auto known_icons = table_icon_names();
  for (const CommandSpec& c : table()) {
    EXPECT_TRUE(ids.insert(c.id).second) << c.id;
    EXPECT_TRUE(labels.insert(c.label).second) << c.label;
    if (c.shortcut) {
      ++with_shortcut;
      // Uniqueness is checked on the form with words. Two commands with the same keys could not
      // both be reached, as match_shortcut returns a single command.
      EXPECT_TRUE(shortcuts.insert(c.shortcut->label(false)).second) << c.id;
    }
    // The ellipsis is the single character U+2026, not three full stops. A label typed with "..."
    // would not be counted, and the total of 68 would show it.
    if (c.label.ends_with("\u2026")) ++dialogs;
    if (c.enablement.kind == K::Always) ++always;
    // An icon is named by text, so a misspelt name would otherwise compile without complaint.
    EXPECT_TRUE(known_icons.contains(c.icon)) << c.id << " " << c.icon;
    if (c.menu) {
      // A command may have no menu at all, but one that names a menu must use one of these five
      // spellings exactly.
      const std::set<std::string_view> menus = {"File", "Edit", "View", "Pages", "Help"};
      EXPECT_TRUE(menus.contains(*c.menu)) << c.id;
    }
  }
  // These totals are a second record of the table and change with it. A new command with a
  // shortcut, a label ending in an ellipsis and the rule Always raises all three by one.
  EXPECT_EQ(with_shortcut, 19u);
  EXPECT_EQ(dialogs, 68u);
  EXPECT_EQ(always, 30u);

  // Stored values: 3 to 19 without 13; Mark by its kind.
  std::set<std::uint8_t> stored;
  for (const CommandSpec& c : table()) stored.insert(c.enablement.stored_value());
  // The 17 kinds give 19 values: 16 kinds with one value each, and Mark with one for each of its
  // three sorts. Comparing the whole set means that a value which disappears, a new one, or two
  // rules falling together on one value all fail, as does any use of 13.
  EXPECT_EQ(stored, (std::set<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16,
                                            17, 18, 19}));
}

TEST(CommandTable, LookupIsExact) {
  // The pointer is checked with ASSERT because the next line reads through it.
  ASSERT_NE(command("file.open"), nullptr);
  EXPECT_EQ(command("file.open")->label, "Open\u2026");
  // Every entry is found as itself, the last as well as the first.
  for (const CommandSpec& c : table()) EXPECT_EQ(command(c.id), &c) << c.id;
  // Near misses of a real id: a space after or before it, another case, nothing at all, and a bare
  // prefix. Each must give null, so the lookup may not trim, fold case or accept the beginning of
  // an id.
  for (const char* id : {"file.open ", "File.open", " file.open", "", "file"})
    EXPECT_EQ(command(id), nullptr) << id;
}

TEST(Shortcuts, BothFormsAndMatching) {
  // The symbol form is not just the other form with ⌘ in place of Ctrl. Shift moves to the front,
  // so Ctrl+Shift+S becomes ⇧⌘S, and view.read_mode has an additional ⌃, so Ctrl+H becomes ⌃⌘H. It
  // is the only listed command with that sign.
  const std::vector<std::tuple<std::string, std::string, std::string>> forms = {
      {"file.open", "Ctrl+O", "\u2318O"},
      {"file.save_as", "Ctrl+Shift+S", "\u21E7\u2318S"},
      {"app.preferences", "Ctrl+,", "\u2318,"},
      {"view.read_mode", "Ctrl+H", "\u2303\u2318H"},
      {"edit.redo", "Ctrl+Shift+Z", "\u21E7\u2318Z"},
  };
  for (const auto& [id, windows, mac] : forms) {
    const CommandSpec* c = command(id);
    // Both the command and its shortcut are needed below, and either may be absent.
    ASSERT_TRUE(c && c->shortcut) << id;
    EXPECT_EQ(c->shortcut->label(false), windows);
    EXPECT_EQ(c->shortcut->label(true), mac);
  }

  // Gives a match that found nothing the text "-", so that a failure prints ids instead of
  // pointers and null is never read.
  auto id_of = [](const CommandSpec* c) { return c ? std::string(c->id) : std::string("-"); };
  // The arguments are the key, the main modifier, Shift, and whether a text field has the focus.
  // Shift has to agree exactly: Z with it is redo and without it undo, so a match that ignored
  // Shift would return whichever command came first.
  EXPECT_EQ(id_of(match_shortcut("Z", true, true, false)), "edit.redo");
  EXPECT_EQ(id_of(match_shortcut("Z", true, false, false)), "edit.undo");
  EXPECT_EQ(id_of(match_shortcut("S", true, true, false)), "file.save_as");
  EXPECT_EQ(id_of(match_shortcut("S", true, false, false)), "file.save");
  // The main modifier with H is enough for read mode, although its symbol form also shows ⌃.
  EXPECT_EQ(id_of(match_shortcut("H", true, false, false)), "view.read_mode");
  EXPECT_EQ(id_of(match_shortcut(",", true, false, false)), "app.preferences");
  // S without the main modifier is ordinary typing and must match nothing, even when no text field
  // has the focus.
  EXPECT_EQ(id_of(match_shortcut("S", false, false, false)), "-");
  // Q belongs to no row of the listing, so the right modifier alone does not produce a match.
  EXPECT_EQ(id_of(match_shortcut("Q", true, false, false)), "-");
  // A focused text field keeps its own undo and redo keys; saving still works.
  EXPECT_EQ(id_of(match_shortcut("Z", true, false, true)), "-");
  // Redo has to be held back as well as undo. If only the plain Z gave way, Shift would reach the
  // document's history while the user was editing a field.
  EXPECT_EQ(id_of(match_shortcut("Z", true, true, true)), "-");
  EXPECT_EQ(id_of(match_shortcut("S", true, false, true)), "file.save");
}

TEST(CommandTable, TheLabelOfTheMomentNamesTheNewestStep) {
  // No document is opened here; current_label works from these facts alone. newest_undo starts out
  // null, and the label is then the plain "Undo".
  DocumentFacts doc;
  doc.editable = true;
  EXPECT_EQ(current_label(*command("edit.undo"), &doc), "Undo");
  const std::string rotate = "Rotate pages";
  // The facts hold only a pointer to the step's name, so rotate has to stay alive for as long as
  // doc is used.
  doc.newest_undo = &rotate;
  EXPECT_EQ(current_label(*command("edit.undo"), &doc), "Undo Rotate pages");
  // file.revert has the same enablement rule as edit.undo, yet its label stays as it is, so the
  // step's name is not added on the strength of the rule. Redo does not take the name of an undo
  // step either.
  EXPECT_EQ(current_label(*command("file.revert"), &doc), "Revert");
  EXPECT_EQ(current_label(*command("edit.redo"), &doc), "Redo");
  EXPECT_EQ(current_label(*command("file.open"), &doc), "Open\u2026");
}

}  // namespace command_table_tests
