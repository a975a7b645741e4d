/*
 * Decides whether a command is enabled and which label it shows, from a plain record of facts
 * about the active document; a null pointer means that no document is active. Rules for changing a
 * document first need it to be editable, then a permission bit where protection restricts it, and
 * for some also something to act on, such as a field or a mark. The label function uses the same
 * record to put the newest undo or redo step into the text. Neither function changes anything.
 */
#include "folium/engine/commands.hpp"

#include <algorithm>

namespace folium_engine::commands {
namespace {

// Not restricted, or restricted with one of `bits` set.
bool allows(const DocumentFacts& doc, std::uint32_t bits) {
  return !doc.restricted || (doc.permissions & bits) != 0;
}

}  // namespace

bool is_enabled(const Enablement& rule, const DocumentFacts* active) {
  // Answered before the null test, because this is the one rule that holds without a document.
  if (rule.kind == Enablement::Kind::Always) return true;
  if (!active) return false;
  const DocumentFacts& doc = *active;
  const bool editable = doc.editable;
  switch (rule.kind) {
    case Enablement::Kind::Always:
      return true;
    case Enablement::Kind::Document:
    case Enablement::Kind::CoverPage:
      return true;
    case Enablement::Kind::Assemble:
      return editable && allows(doc, kPermissionAssemble | kPermissionModify);
    case Enablement::Kind::Modify:
      return editable && allows(doc, kPermissionModify);
    case Enablement::Kind::Annotate:
      return editable && allows(doc, kPermissionAnnotate);
    // A document that cannot be edited has no permissions to withhold copying.
    case Enablement::Kind::Copy:
      return !editable || allows(doc, kPermissionCopy);
    case Enablement::Kind::Fill:
      // Either permission bit is enough for filling, but there must also be a field to fill.
      return editable && allows(doc, kPermissionFillForms | kPermissionAnnotate) && doc.has_fields;
    case Enablement::Kind::ModifyComments:
      return editable && allows(doc, kPermissionModify) && doc.has_comments;
    case Enablement::Kind::ModifyFields:
      return editable && allows(doc, kPermissionModify) && doc.has_fields;
    case Enablement::Kind::Redactions:
      return editable && allows(doc, kPermissionModify) && doc.has_redaction_marks;
    case Enablement::Kind::Mark:
      return editable && allows(doc, kPermissionModify) &&
             std::find(doc.marks.begin(), doc.marks.end(), rule.mark) != doc.marks.end();
    case Enablement::Kind::Editable:
      return editable;
    case Enablement::Kind::Encrypted:
      return editable && doc.encrypted;
    case Enablement::Kind::Restricted:
      // Being restricted is not enough: at least one bit of the mask must be withheld.
      return editable && doc.restricted && (doc.permissions & kPermissionMask) != kPermissionMask;
    case Enablement::Kind::Undo:
      return editable && doc.newest_undo != nullptr;
    case Enablement::Kind::Redo:
      return editable && doc.newest_redo != nullptr;
  }
  return false;
}

std::string current_label(std::string_view id, std::string_view label,
                          const DocumentFacts* active) {
  const std::string* step = nullptr;
  std::string_view tmpl;
  if (active && active->editable) {
    if (id == "edit.undo" && active->newest_undo) {
      step = active->newest_undo;
      tmpl = "Undo {}";
    } else if (id == "edit.redo" && active->newest_redo) {
      step = active->newest_redo;
      tmpl = "Redo {}";
    }
  }
  // The given label stays for other commands, without an editable document and when there is no
  // step to name.
  if (!step) return std::string(label);
  std::string out;
  // Copies the template and puts the step's text in place of "{}": "Undo {}" with the step
  // "Rotate" gives "Undo Rotate". The inserted text is not scanned again, so braces in it stay as
  // they are.
  for (std::size_t i = 0; i < tmpl.size();) {
    if (tmpl.substr(i, 2) == "{}") {
      out += *step;
      i += 2;
    } else {
      out += tmpl[i++];
    }
  }
  return out;
}

}  // namespace folium_engine::commands
