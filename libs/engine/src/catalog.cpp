// The tool catalogue's contents, in catalogue order.

#include "folium/engine/catalog.hpp"

namespace folium_engine::catalog {
namespace {

// Holds the tool catalogue as constant tables in three levels and finds a group by its id. Item
// rows give a status, a label, an icon name and a dotted id; section arrays put a heading over
// item arrays; TOOL_GROUPS ties the sections to a group. Each level names the one below, so an
// array has to be declared before the array that uses it. Order in the braces is the catalogue
// order, and group() is the only code here that reads the tables.
constexpr ToolItem kExport_0[] = {
    {ToolStatus::available(), "Microsoft Word (.docx)", "file-text", "export.docx"},
    {ToolStatus::planned("M10"), "Spreadsheet (.xlsx)", "grid-3x3", "export.xlsx"},
    {ToolStatus::available(), "Presentation (.pptx)", "presentation", "export.pptx"},
    {ToolStatus::available(), "Image (PNG)", "image", "export.image"},
    {ToolStatus::available(), "Export all images", "image", "export.all_images"},
    {ToolStatus::available(), "HTML web page", "file-symlink", "export.html"},
    {ToolStatus::available(), "Rich Text Format (.rtf)", "file-text", "export.rtf"},
    {ToolStatus::available(), "Text (plain)", "type", "export.text"},
    {ToolStatus::planned("M10"), "PostScript / EPS", "file-down", "export.ps"},
};
// A row added to an item array needs no change here, but a new item array stays outside the
// catalogue until a section row names it.
constexpr ToolSection kExportSections[] = {
    {"Export to", kExport_0},
};
// Signature and initials each have a second row whose id adds ".change". The ids start with
// "sign.fill" while the group is "fill_sign", so an item's group cannot be worked out from its id.
constexpr ToolItem kFillSign_0[] = {
    {ToolStatus::available(), "Add text", "type", "sign.fill.text"},
    {ToolStatus::available(), "Checkmark", "check", "sign.fill.check"},
    {ToolStatus::available(), "Cross", "x", "sign.fill.cross"},
    {ToolStatus::available(), "Dot", "circle-dot", "sign.fill.dot"},
    {ToolStatus::available(), "Line", "minus", "sign.fill.line"},
    {ToolStatus::available(), "Date", "clock-3", "sign.fill.date"},
    {ToolStatus::available(), "Signature", "signature", "sign.fill.signature"},
    {ToolStatus::available(), "Initials", "signature", "sign.fill.initials"},
    {ToolStatus::available(), "Change signature", "signature", "sign.fill.signature.change"},
    {ToolStatus::available(), "Change initials", "signature", "sign.fill.initials.change"},
};
constexpr ToolSection kFillSignSections[] = {
    {"Fill", kFillSign_0},
};
// All five ids come back in kOrganize_0 under other labels: page.rotate is "Rotate pages" here and
// "Rotate" there. An item id is therefore not unique in the catalogue, and a search from id to
// label can have more than one answer.
constexpr ToolItem kEdit_0[] = {
    {ToolStatus::available(), "Rotate pages", "rotate-cw", "page.rotate"},
    {ToolStatus::available(), "Insert pages", "file-plus-2", "page.insert"},
    {ToolStatus::available(), "Delete pages", "trash-2", "page.delete"},
    {ToolStatus::available(), "Extract pages", "file-output", "page.extract"},
    {ToolStatus::available(), "Organize pages", "layout-grid", "page.organize"},
};
// Status is set row by row, so a planned item such as edit.attach can stand among available ones
// without affecting them.
constexpr ToolItem kEdit_1[] = {
    {ToolStatus::available(), "Edit text & images", "text-cursor-input", "edit.edit_text"},
    {ToolStatus::available(), "Text", "type", "edit.text"},
    {ToolStatus::available(), "Image", "image-plus", "edit.image"},
    {ToolStatus::available(), "Header and footer", "heading", "edit.header_footer"},
    {ToolStatus::available(), "Watermark", "stamp", "edit.watermark"},
    {ToolStatus::available(), "Link", "link-2", "edit.link"},
    {ToolStatus::available(), "Bates numbering", "hash", "edit.bates"},
    {ToolStatus::available(), "Background", "palette", "edit.background"},
    {ToolStatus::planned("M12"), "Attach file", "paperclip", "edit.attach"},
};
// The rows here decide the order of the headings; the _0 and _1 in the array names have no effect
// on it.
constexpr ToolSection kEditSections[] = {
    {"Modify page", kEdit_0},
    {"Add content", kEdit_1},
};
// create.multiple and create.multiple_separate share an icon and the start of their ids, so only a
// comparison of the full id tells them apart.
constexpr ToolItem kCreate_0[] = {
    {ToolStatus::available(), "Single file", "file-input", "create.file"},
    {ToolStatus::available(), "Multiple files", "files", "create.multiple"},
    {ToolStatus::available(), "Separate PDFs", "files", "create.multiple_separate"},
    {ToolStatus::available(), "Images", "image", "create.images"},
    {ToolStatus::available(), "Clipboard", "copy-plus", "create.clipboard"},
    {ToolStatus::available(), "Blank page", "file-plus-2", "create.blank"},
};
constexpr ToolSection kCreateSections[] = {
    {"Create from", kCreate_0},
};
// Even a single tool goes through an item array and a section, because a group row takes sections
// and not items. Its id belongs to the "page." family although the group is "combine".
constexpr ToolItem kCombine_0[] = {
    {ToolStatus::available(), "Add files to combine", "files", "page.combine"},
};
constexpr ToolSection kCombineSections[] = {
    {"Combine", kCombine_0},
};
// Shares five ids with kEdit_0 and adds page.replace and page.split, which appear nowhere else. A
// status change to one of the shared five has to be made in both arrays to keep them in step.
constexpr ToolItem kOrganize_0[] = {
    {ToolStatus::available(), "Page grid", "layout-grid", "page.organize"},
    {ToolStatus::available(), "Rotate", "rotate-cw", "page.rotate"},
    {ToolStatus::available(), "Delete", "trash-2", "page.delete"},
    {ToolStatus::available(), "Extract", "file-output", "page.extract"},
    {ToolStatus::available(), "Insert", "file-plus-2", "page.insert"},
    {ToolStatus::available(), "Replace", "replace", "page.replace"},
    {ToolStatus::available(), "Split", "scissors", "page.split"},
};
// page.boxes is listed again in kPrintProduction_0 with the same label and icon. The label "Page
// labels" goes with the id page.number, so ids should be copied from the row and not derived from
// the wording.
constexpr ToolItem kOrganize_1[] = {
    {ToolStatus::available(), "Set page boxes", "square-dashed-mouse-pointer", "page.boxes"},
    {ToolStatus::available(), "Crop pages", "crop", "page.crop"},
    {ToolStatus::available(), "Duplicate pages", "copy-plus", "page.duplicate"},
    {ToolStatus::available(), "Page labels", "tag", "page.number"},
    {ToolStatus::planned("M4"), "Page transitions", "presentation", "page.transitions"},
};
constexpr ToolSection kOrganizeSections[] = {
    {"Page options", kOrganize_0},
    {"More", kOrganize_1},
};
// Several ids differ from their labels: "Strikethrough" is comment.strikeout and "Text box" is
// comment.freetext. Rewording a label leaves the id as it is.
constexpr ToolItem kComment_0[] = {
    {ToolStatus::available(), "Sticky note", "sticky-note", "comment.note"},
    {ToolStatus::available(), "Highlight text", "highlighter", "comment.highlight"},
    {ToolStatus::available(), "Underline", "underline", "comment.underline"},
    {ToolStatus::available(), "Strikethrough", "strikethrough", "comment.strikeout"},
    {ToolStatus::available(), "Squiggly underline", "spline", "comment.squiggly"},
    {ToolStatus::available(), "Text box", "type", "comment.freetext"},
};
// comment.stamp also forms the whole of kStamp_0, there labelled "Stamp palette", so one id is
// reached from two groups.
constexpr ToolItem kComment_1[] = {
    {ToolStatus::available(), "Draw freehand", "pencil", "comment.ink"},
    {ToolStatus::available(), "Rectangle", "square", "comment.square"},
    {ToolStatus::available(), "Oval", "circle", "comment.circle"},
    {ToolStatus::available(), "Line", "minus", "comment.line"},
    {ToolStatus::available(), "Arrow", "move-right", "comment.arrow"},
    {ToolStatus::available(), "Cloud", "cloud", "comment.cloud"},
    {ToolStatus::available(), "Stamp", "stamp", "comment.stamp"},
};
constexpr ToolItem kComment_2[] = {
    {ToolStatus::available(), "Comment list", "message-square-text", "comment.list"},
    {ToolStatus::available(), "Flatten comments", "layers", "comment.flatten"},
};
// Three headings over one family of ids: each item in these sections starts with "comment.", so
// moving a row between them changes the layout but not its id.
constexpr ToolSection kCommentSections[] = {
    {"Markup", kComment_0},
    {"Drawing", kComment_1},
    {"Review", kComment_2},
};
// ocr.enhance is planned while ocr.enhance_camera is available. One id is the beginning of the
// other, so matching by prefix would mix up their states.
constexpr ToolItem kScan_0[] = {
    {ToolStatus::available(), "In this file", "scan-text", "ocr.recognize"},
    {ToolStatus::available(), "In multiple files", "files", "ocr.recognize_batch"},
    {ToolStatus::planned("M10"), "Enhance scanned file", "sparkles", "ocr.enhance"},
    {ToolStatus::available(), "Enhance camera image", "camera", "ocr.enhance_camera"},
    {ToolStatus::planned("M10"), "Correct recognized text", "text-select", "ocr.correct"},
};
constexpr ToolSection kScanSections[] = {
    {"Recognize text", kScan_0},
};
// Both rows are available although the "protect" group itself is marked planned. The group's
// status is written by hand in TOOL_GROUPS and is not worked out from its items.
constexpr ToolItem kProtect_0[] = {
    {ToolStatus::available(), "Protect with password", "lock", "protect.password"},
    {ToolStatus::available(), "Remove hidden information", "eye-off", "protect.remove_hidden"},
};
// Only the certificate row is planned, and it carries the same "M8" as the group row.
constexpr ToolItem kProtect_1[] = {
    {ToolStatus::planned("M8"), "Encrypt with certificate", "file-lock-2", "protect.certificate"},
    {ToolStatus::available(), "Security properties", "shield-check", "protect.properties"},
    {ToolStatus::available(), "Remove security", "lock-open", "protect.remove"},
};
constexpr ToolSection kProtectSections[] = {
    {"Protect", kProtect_0},
    {"Advanced options", kProtect_1},
};
// redact.sanitize and protect.remove_hidden are separate ids in separate groups; a change to one
// row does not reach the other.
constexpr ToolItem kRedact_0[] = {
    {ToolStatus::available(), "Redact text and images", "rectangle-horizontal", "redact.mark"},
    {ToolStatus::available(), "Redact pages", "file-x", "redact.pages"},
    {ToolStatus::available(), "Find text and redact", "file-search", "redact.search"},
    {ToolStatus::available(), "Set properties", "settings-2", "redact.properties"},
    {ToolStatus::available(), "Sanitize document", "sparkles", "redact.sanitize"},
};
constexpr ToolSection kRedactSections[] = {
    {"Redact", kRedact_0},
};
// The ids begin with "optimize." while the group id is "compress", so passing the part before the
// dot to group() would return null.
constexpr ToolItem kCompress_0[] = {
    {ToolStatus::available(), "Reduce file size", "file-down", "optimize.reduce"},
    {ToolStatus::available(), "Advanced optimization", "settings-2", "optimize.advanced"},
    {ToolStatus::available(), "Audit space usage", "gauge", "optimize.audit"},
};
constexpr ToolSection kCompressSections[] = {
    {"Optimize", kCompress_0},
};
// form.fields and form.field.properties differ early in the id, so "form.field" is a prefix of
// both. The two tab order rows differ only in their last part.
constexpr ToolItem kForm_0[] = {
    {ToolStatus::available(), "Field list", "list", "form.fields"},
    {ToolStatus::available(), "Detect form fields", "scan", "form.detect"},
    {ToolStatus::available(), "Clear form", "eraser", "form.clear"},
    {ToolStatus::available(), "Field properties", "settings-2", "form.field.properties"},
    {ToolStatus::available(), "Tab order by rows", "rows-3", "form.tab_order.row"},
    {ToolStatus::available(), "Tab order by columns", "columns-3", "form.tab_order.column"},
    {ToolStatus::available(), "Flatten form fields", "layers", "form.flatten"},
    {ToolStatus::available(), "Import data", "file-input", "form.import_data"},
    {ToolStatus::available(), "Export data", "file-output", "form.export_data"},
};
// These rows share the prefix "form.add.". The digital signature field, form.add.signature, is a
// different id from sign.fill.signature and sign.digital, which belong to other groups.
constexpr ToolItem kForm_1[] = {
    {ToolStatus::available(), "Text field", "text-cursor-input", "form.add.text"},
    {ToolStatus::available(), "Checkbox", "check-circle-2", "form.add.checkbox"},
    {ToolStatus::available(), "Radio button", "circle", "form.add.radio"},
    {ToolStatus::available(), "Drop-down list", "chevron-down", "form.add.combo"},
    {ToolStatus::available(), "List box", "list", "form.add.list"},
    {ToolStatus::available(), "Button", "square", "form.add.button"},
    {ToolStatus::available(), "Image field", "image", "form.add.image"},
    {ToolStatus::available(), "Date field", "clock-3", "form.add.date"},
    {ToolStatus::available(), "Digital signature", "signature", "form.add.signature"},
};
constexpr ToolSection kFormSections[] = {
    {"Fields", kForm_0},
    {"Add form components", kForm_1},
};
// Repeats the id from kComment_1 under another label and the same icon, which gives stamps a group
// of their own.
constexpr ToolItem kStamp_0[] = {
    {ToolStatus::available(), "Stamp palette", "stamp", "comment.stamp"},
};
constexpr ToolSection kStampSections[] = {
    {"Stamps", kStamp_0},
};
// These ids share the "sign." prefix with the Fill & Sign rows but have no "fill" part. Visible
// and invisible certification are two ids, not one id with an option.
constexpr ToolItem kCertificate_0[] = {
    {ToolStatus::available(), "Digitally sign", "signature", "sign.digital"},
    {ToolStatus::planned("M9"), "Timestamp", "clock-3", "sign.timestamp"},
    {ToolStatus::available(), "Validate all signatures", "badge-check", "sign.validate"},
    {ToolStatus::available(), "Certify (visible signature)", "badge-check", "sign.certify"},
    {ToolStatus::available(), "Certify (invisible signature)", "badge-check",
     "sign.certify_invisible"},
};
constexpr ToolSection kCertificateSections[] = {
    {"Certificates", kCertificate_0},
};
// page.boxes is the one available row in a group marked planned, and it repeats the row in
// kOrganize_1.
constexpr ToolItem kPrintProduction_0[] = {
    {ToolStatus::planned("M11"), "Output preview", "layers", "prepress.output_preview"},
    {ToolStatus::planned("M11"), "Preflight", "file-check", "preflight.run"},
    {ToolStatus::planned("M11"), "Convert colors", "palette", "prepress.convert_colors"},
    {ToolStatus::available(), "Set page boxes", "square-dashed-mouse-pointer", "page.boxes"},
    {ToolStatus::planned("M11"), "Add printer marks", "ruler", "prepress.marks"},
    {ToolStatus::planned("M11"), "Fix hairlines", "minus", "prepress.hairlines"},
};
constexpr ToolSection kPrintProductionSections[] = {
    {"Print production", kPrintProduction_0},
};
// measure.geo is the only planned row; the group stays available because its status is given
// separately.
constexpr ToolItem kMeasure_0[] = {
    {ToolStatus::available(), "Distance", "ruler", "measure.distance"},
    {ToolStatus::available(), "Perimeter", "ruler", "measure.perimeter"},
    {ToolStatus::available(), "Area", "ruler", "measure.area"},
    {ToolStatus::available(), "Drawing scale", "ruler", "measure.scale"},
    {ToolStatus::available(), "Measurement information", "ruler", "measure.info"},
    {ToolStatus::available(), "Snapping", "ruler", "measure.snap"},
    {ToolStatus::available(), "Export measurements", "file-output", "measure.export"},
    {ToolStatus::planned("M12"), "Geospatial location", "compass", "measure.geo"},
};
constexpr ToolSection kMeasureSections[] = {
    {"Measure", kMeasure_0},
};
// The id prefix is "doc.", not the group's "compare".
constexpr ToolItem kCompare_0[] = {
    {ToolStatus::available(), "Select files to compare", "git-compare", "doc.compare"},
};
constexpr ToolSection kCompareSections[] = {
    {"Compare", kCompare_0},
};
// Two of the five rows are planned and share the marker "M13"; the marker is text repeated in each
// row, so moving both means editing both.
constexpr ToolItem kActions_0[] = {
    {ToolStatus::available(), "Action Wizard", "list-checks", "actions.wizard"},
    {ToolStatus::planned("M13"), "Make accessible", "accessibility", "actions.make_accessible"},
    {ToolStatus::available(), "Prepare for distribution", "send", "actions.distribution"},
    {ToolStatus::available(), "Optimize scanned documents", "scan-text", "actions.optimize_scans"},
    {ToolStatus::planned("M13"), "Archive documents", "file-check", "actions.archive"},
};
constexpr ToolSection kActionsSections[] = {
    {"Actions list", kActions_0},
};
// The ids use the short prefix "a11y." while group() knows the group only as "accessibility".
constexpr ToolItem kAccessibility_0[] = {
    {ToolStatus::planned("M12"), "Automatically tag PDF", "tag", "a11y.autotag"},
    {ToolStatus::available(), "Change reading options", "book-open", "a11y.reading_options"},
    {ToolStatus::available(), "Check for accessibility", "accessibility", "a11y.check"},
    {ToolStatus::available(), "Open accessibility report", "file-text", "a11y.report"},
    {ToolStatus::available(), "Add alternate text", "image", "a11y.alt_text"},
    {ToolStatus::available(), "Tags panel", "tag", "a11y.tags"},
    {ToolStatus::planned("M12"), "Fix reading order", "list-ordered", "a11y.reading_order"},
};
constexpr ToolSection kAccessibilitySections[] = {
    {"Accessibility", kAccessibility_0},
};
// preflight.run is also in kPrintProduction_0 with the same label, icon and planned marker. Making
// it available takes an edit in both places, or the two groups would disagree.
constexpr ToolItem kStandards_0[] = {
    {ToolStatus::available(), "Save as PDF/A", "file-check", "standards.pdfa"},
    {ToolStatus::planned("M11"), "Save as PDF/X", "file-check", "standards.pdfx"},
    {ToolStatus::planned("M11"), "Save as PDF/UA", "accessibility", "standards.pdfua"},
    {ToolStatus::planned("M11"), "Preflight", "file-check", "preflight.run"},
};
constexpr ToolSection kStandardsSections[] = {
    {"Standards", kStandards_0},
};
// Group and item are both marked planned with "M12", and each marker has to be changed on its own.
constexpr ToolItem kSearchIndex_0[] = {
    {ToolStatus::planned("M12"), "Manage embedded index", "file-search", "search.index"},
};
constexpr ToolSection kSearchIndexSections[] = {
    {"Index", kSearchIndex_0},
};
// The console row is available and has the prefix "tools.", while the two planned rows use "js.".
// The group row is planned as well, with the same "M6" as those two.
constexpr ToolItem kJavascript_0[] = {
    {ToolStatus::available(), "Console", "braces", "tools.js_console"},
    {ToolStatus::planned("M6"), "Document JavaScripts", "file-text", "js.document"},
    {ToolStatus::planned("M6"), "Document actions", "list-checks", "js.actions"},
};
constexpr ToolSection kJavascriptSections[] = {
    {"JavaScript", kJavascript_0},
};
// These rows and their group use a third status, optional, which appears nowhere else in the
// catalogue.
constexpr ToolItem kAi_0[] = {
    {ToolStatus::optional(), "Summarize", "sparkles", "ai.summary"},
    {ToolStatus::optional(), "Ask about this document", "message-circle-reply", "ai.ask"},
    {ToolStatus::optional(), "Translate", "languages", "ai.translate"},
};
// The heading also tells the user that the feature is off by default; it is only text, and nothing
// here reads or enforces it.
constexpr ToolSection kAiSections[] = {
    {"Bring your own model (off by default)", kAi_0},
};

}  // namespace

// constinit makes the compiler refuse any row that needs work at run time, so the table is ready
// before dynamic initialisers run. The size is written out: a 24th row without raising 23 does not
// compile. All rows but the last pass nullopt before the final number, and "ai" passes the text
// "Optional". The final numbers repeat between groups, for example in "export" and "combine", so
// only the id identifies a group.
constinit const std::array<ToolGroup, 23> TOOL_GROUPS = {{
    {ToolStatus::available(), "export", "Export a PDF", "file-output", kExportSections,
     std::nullopt, 0xE86F3A},
    {ToolStatus::available(), "fill_sign", "Fill & Sign", "pen-line", kFillSignSections,
     std::nullopt, 0xE64E8E},
    {ToolStatus::available(), "edit", "Edit a PDF", "file-pen-line", kEditSections, std::nullopt,
     0x8F3BD6},
    {ToolStatus::available(), "create", "Create a PDF", "file-plus-2", kCreateSections,
     std::nullopt, 0x3E3EE0},
    {ToolStatus::available(), "combine", "Combine files", "files", kCombineSections, std::nullopt,
     0xE86F3A},
    {ToolStatus::available(), "organize", "Organize pages", "layout-grid", kOrganizeSections,
     std::nullopt, 0x5B9D2D},
    {ToolStatus::available(), "comment", "Add comments", "message-square-text", kCommentSections,
     std::nullopt, 0x1A8AE8},
    {ToolStatus::available(), "scan", "Scan & OCR", "scan-text", kScanSections, std::nullopt,
     0x5B9D2D},
    {ToolStatus::planned("M8"), "protect", "Protect a PDF", "shield-check", kProtectSections,
     std::nullopt, 0xE86F3A},
    {ToolStatus::available(), "redact", "Redact a PDF", "rectangle-horizontal", kRedactSections,
     std::nullopt, 0x3E3EE0},
    {ToolStatus::available(), "compress", "Compress a PDF", "file-down", kCompressSections,
     std::nullopt, 0x3E3EE0},
    {ToolStatus::available(), "form", "Prepare a form", "text-cursor-input", kFormSections,
     std::nullopt, 0xE64E8E},
    {ToolStatus::available(), "stamp", "Add a stamp", "stamp", kStampSections, std::nullopt,
     0xE64E8E},
    {ToolStatus::available(), "certificate", "Use a certificate", "badge-check",
     kCertificateSections, std::nullopt, 0xA89C14},
    {ToolStatus::planned("M11"), "print_production", "Use print production", "printer",
     kPrintProductionSections, std::nullopt, 0xE64E8E},
    {ToolStatus::available(), "measure", "Measure objects", "ruler", kMeasureSections, std::nullopt,
     0x8F3BD6},
    {ToolStatus::available(), "compare", "Compare files", "git-compare", kCompareSections,
     std::nullopt, 0x8F3BD6},
    {ToolStatus::available(), "actions", "Use guided actions", "list-checks", kActionsSections,
     std::nullopt, 0xE64E8E},
    {ToolStatus::available(), "accessibility", "Prepare for accessibility", "accessibility",
     kAccessibilitySections, std::nullopt, 0xE64E8E},
    {ToolStatus::available(), "standards", "Apply PDF standards", "file-check", kStandardsSections,
     std::nullopt, 0x3E3EE0},
    {ToolStatus::planned("M12"), "search_index", "Add search index", "file-search",
     kSearchIndexSections, std::nullopt, 0x5B9D2D},
    {ToolStatus::planned("M6"), "javascript", "Use JavaScript", "braces", kJavascriptSections,
     std::nullopt, 0xE86F3A},
    {ToolStatus::optional(), "ai", "AI assistant", "sparkles", kAiSections, "Optional", 0x8F3BD6},
}};

// Walks the table in order and returns a pointer into it, which stays valid for the whole run and
// must not be freed. The match is exact and case-sensitive on the group id: "fill_sign" finds a
// row, while "Fill_Sign", the label "Fill & Sign" and an item id such as "sign.fill.text" do not.
const ToolGroup* group(std::string_view id) {
  // Compares lengths before bytes; nothing is allocated or normalised.
  for (const ToolGroup& g : TOOL_GROUPS)
    if (g.id.size() == id.size() && g.id == id) return &g;
  // An unknown or empty id ends here, so callers have to test for null before using the result.
  return nullptr;
}

}  // namespace folium_engine::catalog
