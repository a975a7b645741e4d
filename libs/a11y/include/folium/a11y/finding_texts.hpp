#pragma once
// Every sentence the checker's findings can say, in English as the rules write them: the
// templates, and the shorter sentences that fill a structure finding's "{what}". A finding
// keeps its template untranslated; the screens and the saved report translate it when they
// show it, so each text here has its entry in every catalogue.

#include <array>
#include <string_view>

namespace folium_a11y::finding_text {

// The document rules.
inline constexpr std::string_view kNoScreenReaders =
    "The security settings don't allow screen readers to read the text";
inline constexpr std::string_view kImagesOnly =
    "No page has text: the document appears to be images of pages";
inline constexpr std::string_view kNoTags = "The document has no tags (structure tree)";
inline constexpr std::string_view kNotMarked =
    "The document isn't marked as tagged (MarkInfo Marked)";
inline constexpr std::string_view kNoLanguage = "No document language is set";
// "{}" is the language as the file writes it.
inline constexpr std::string_view kBadLanguage =
    "The document language \"{}\" isn't a language tag (such as en-US)";
inline constexpr std::string_view kNoTitle = "The document has no title";
inline constexpr std::string_view kTitleNotShown =
    "The window shows the file name, not the title (Initial View > Show)";
inline constexpr std::string_view kNoBookmarks = "{n} pages and no bookmarks";

// The page rules. English picks the item or items form by the count; other languages word
// the sentence so that it reads for any count.
inline constexpr std::string_view kUntaggedDocument =
    "The document isn't tagged, so none of its content is";
inline constexpr std::string_view kUntaggedItem = "Page {p}: {n} untagged content item";
inline constexpr std::string_view kUntaggedItems = "Page {p}: {n} untagged content items";
inline constexpr std::string_view kUntaggedField = "Form field on page {p} isn't tagged";
// "{}" is the annotation's subtype as the file names it.
inline constexpr std::string_view kUntaggedAnnotation = "{} annotation on page {p} isn't tagged";
inline constexpr std::string_view kUntaggedUnknownAnnotation =
    "Unknown annotation on page {p} isn't tagged";
inline constexpr std::string_view kNotStructureTabs = "Page {p} doesn't tab in structure order";
// "{}" is the font's name.
inline constexpr std::string_view kNoUnicode =
    "Font {} on page {p} doesn't map its characters to Unicode";
inline constexpr std::string_view kNoUnicodeUnnamed =
    "Font (unnamed) on page {p} doesn't map its characters to Unicode";
// "{}" is the field's full name.
inline constexpr std::string_view kNoTooltip =
    "Field \"{}\" on page {p} has no description (tooltip)";

// A structure finding: the element's standard type, where it is, and what is wrong with it.
inline constexpr std::string_view kElementOnPage = "{ty} element on page {p}: {what}";
inline constexpr std::string_view kElement = "{ty} element: {what}";
inline constexpr std::string_view kInnerAlt =
    "its alternate text is inside another element's and will never be read";
inline constexpr std::string_view kNoAlt = "no alternate text";
inline constexpr std::string_view kNoSummary = "no summary";
inline constexpr std::string_view kRowOutside = "not in a Table, THead, TBody or TFoot";
inline constexpr std::string_view kCellOutside = "not in a TR";
inline constexpr std::string_view kItemOutside = "not in an L (list)";
inline constexpr std::string_view kLabelOutside = "not in an LI (list item)";
inline constexpr std::string_view kFirstHeadingSkips =
    "the first heading is an H{n}; headings should not skip levels";
inline constexpr std::string_view kHeadingSkips =
    "H{n} follows an H{d}; headings should not skip levels";
inline constexpr std::string_view kNoHeaderCells = "no header cells (TH)";
inline constexpr std::string_view kUnevenRows = "rows have between {min} and {max} columns";
inline constexpr std::string_view kAltWithoutContent =
    "alternate text on an element with no page content";
inline constexpr std::string_view kAltHidesAnnotation =
    "alternate text hides an annotation inside it";

// The line that ends a rule's list when it found more than it keeps.
inline constexpr std::string_view kMore = "\u2026 and {n} more";

inline constexpr std::array kAll{
    kNoScreenReaders,   kImagesOnly,         kNoTags,
    kNotMarked,         kNoLanguage,         kNoTitle,
    kTitleNotShown,     kNoBookmarks,        kUntaggedDocument,
    kUntaggedItem,      kUntaggedItems,      kUntaggedField,
    kUntaggedAnnotation, kUntaggedUnknownAnnotation, kNotStructureTabs,
    kNoUnicode,         kNoUnicodeUnnamed,   kNoTooltip,
    kElementOnPage,     kElement,            kInnerAlt,
    kNoAlt,             kNoSummary,          kRowOutside,
    kCellOutside,       kItemOutside,        kLabelOutside,
    kFirstHeadingSkips, kHeadingSkips,       kNoHeaderCells,
    kUnevenRows,        kAltWithoutContent,  kAltHidesAnnotation,
    kMore,              kBadLanguage,
};

}  // namespace folium_a11y::finding_text
