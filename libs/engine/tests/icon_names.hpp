/*
 * Gives callers one shared, read-only set of strings to look names up in, built the first time it
 * is asked for and kept until the program ends.
 */
#pragma once
// The names of the built-in icon set, copied for the engine tests (which cannot link the
// interface); the interface tests check the table and the catalogue against the real set.

#include <set>
#include <string>

// Being inline, the function can be defined in each source file that includes this header, and
// they all share the one set inside it. A lookup compares whole strings, case included: "trash"
// and "trash-2" are separate entries, and "Trash" is not found.
inline const std::set<std::string>& icon_names() {
  // Built once, on the first call, even if several threads make that call together; being const,
  // it can then be read from them without a lock. The set sorts its entries and drops repeats, so
  // the order below carries no meaning. Each comma matters: without the one after "bold", the
  // compiler would join it to its neighbour as "boldbook-open", and both names would be lost
  // without an error.
  static const std::set<std::string> names = {
      "accessibility", "align-center", "align-justify", "align-left", "align-right", "app-window",
      "arrow-left-right", "arrow-up-down", "arrow-up-right", "badge-check", "bandage", "bell", "blend",
      "bold", "book-open", "bookmark", "bookmark-plus", "braces", "brush", "brush-cleaning", "camera",
      "check", "check-circle-2", "chevron-down", "chevron-left", "chevron-right", "chevron-up",
      "chevrons-left", "chevrons-right", "circle", "circle-check", "circle-dashed", "circle-dot",
      "circle-help", "circle-x", "clipboard-paste", "clock", "clock-3", "cloud", "cloud-upload", "code-xml",
      "columns-2", "columns-3", "compass", "contrast", "copy", "copy-plus", "crop", "droplet", "ellipsis",
      "ellipsis-vertical", "eraser", "external-link", "eye", "eye-off", "file-check", "file-code",
      "file-down", "file-input", "file-lock-2", "file-minus", "file-output", "file-pen-line", "file-plus",
      "file-plus-2", "file-scan", "file-search", "file-spreadsheet", "file-symlink", "file-text", "file-x",
      "files", "film", "filter", "flip-horizontal-2", "flip-vertical-2", "folder", "folder-open",
      "folder-plus", "gauge", "git-compare", "globe", "grid-3x3", "hand", "hash", "heading", "highlighter",
      "house", "image", "image-plus", "info", "italic", "languages", "lasso", "layers", "layout-grid", "link",
      "link-2", "list", "list-checks", "list-ordered", "lock", "lock-open", "maximize", "maximize-2",
      "message-circle-reply", "message-square", "message-square-plus", "message-square-quote",
      "message-square-text", "messages-square", "mic", "minimize", "minimize-2", "minus", "monitor", "moon",
      "mouse-pointer-2", "move", "move-right", "navigation", "paint-bucket", "palette", "panel-left",
      "panel-right", "panels-top-left", "paperclip", "pen-line", "pen-tool", "pencil", "pentagon", "pin",
      "pipette", "plus", "presentation", "printer", "rectangle-horizontal", "redo-2", "replace", "reply",
      "rotate-ccw", "rotate-cw", "rows-3", "ruler", "save", "scan", "scan-text", "scissors", "search", "send",
      "settings", "settings-2", "share-2", "shield-check", "signature", "sliders-horizontal", "sparkles",
      "spline", "square", "square-dashed", "square-dashed-mouse-pointer", "square-terminal",
      "squares-subtract", "stamp", "star", "sticky-note", "strikethrough", "sun", "swatch-book", "tag",
      "text-cursor-input", "text-select", "thumbs-down", "thumbs-up", "trash", "trash-2", "triangle-alert",
      "type", "underline", "undo-2", "user-round", "wand-sparkles", "wrench", "x", "zoom-in", "zoom-out",
  };
  // The reference stays valid after the return because the set is static; callers that bind it to
  // a reference avoid copying every string.
  return names;
}
