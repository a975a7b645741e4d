#pragma once
// The fixed texts of the application state as the control channel's state report and
// debug output show them: the workspace mode, the tools panel, the inspector page and
// the open modal dialog. These texts are output, not settings: the settings keep their
// own lower-case forms.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "folium/ui/right_panel.hpp"
#include "folium/ui/look/display_prefs.hpp"

namespace folium_ui {

// "AllTools", "Read", "Edit", "Convert" or "Sign".
std::string_view state_text(Mode mode);
// The inspector page's name, for example "Comments".
std::string_view state_text(RightPanel panel);

// What the tools panel shows: the list of all tools or one tool group's page.
struct LeftPanel {
  struct AllTools {
    friend bool operator==(const AllTools&, const AllTools&) = default;
  };
  struct Tool {
    std::string group;  // an id of the tool groups
    friend bool operator==(const Tool&, const Tool&) = default;
  };
  std::variant<AllTools, Tool> value = AllTools{};
  // "AllTools" or Tool("export").
  std::string text() const;
  friend bool operator==(const LeftPanel&, const LeftPanel&) = default;
};

// The open modal dialog: its kind and, for Properties, Marks and Export, its page.
struct Dialog {
  enum Kind : std::uint8_t {
    CreateImages,
    Properties,
    About,
    Shortcuts,
    Split,
    NumberPages,
    Protect,
    PageBoxes,
    Marks,
    Export,
    Signature,
    CommentProps,
    ReplacePages,
    FieldProps,
    BulkFieldProps,
    RedactPages,
    RedactSearch,
    RedactProps,
    RedactApply,
    Print,
    Revert,
    LinkProps,
    Extract,
    RotatePages,
    RemoveHidden,
    Sanitize,
    Recovery,
    SummarizeComments,
    Sign,
    Optimize,
    DuplicateField,
    AccessibilityOptions,
    RecognizeText,
    JsConsole,
    DocumentJs,
    Preferences,
    CompareFiles,
    ActionWizard,
    PdfA,
    CreateStamp,
    AltText,
    AuditSpace,
    CertificateViewer,
  };
  static constexpr std::uint8_t kKinds = CertificateViewer + 1;
  enum PropertiesPage : std::uint8_t { Description, InitialView, Security, Fonts, Advanced };
  enum MarksPage : std::uint8_t { HeaderFooter, Watermark, Background };
  enum ExportPage : std::uint8_t { Image, Text, AllImages };

  Kind kind = CreateImages;
  // The sub-page of Properties, Marks or Export; 0 for the other kinds.
  std::uint8_t page = 0;

  static Dialog properties(PropertiesPage p) { return {Properties, p}; }
  static Dialog marks(MarksPage p) { return {Marks, p}; }
  static Dialog export_(ExportPage p) { return {Export, p}; }
  // Whether this kind carries a sub-page.
  static bool has_page(Kind kind) { return kind == Properties || kind == Marks || kind == Export; }
  // The name alone for a kind without a page, else for example Properties(Security).
  std::string text() const;
  friend bool operator==(const Dialog&, const Dialog&) = default;
};

}  // namespace folium_ui
