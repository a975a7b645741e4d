// The enablement rules and current labels read from the session's documents.

#include "folium/engine/commands.hpp"
#include "folium/engine/protection.hpp"
#include "folium/engine/session.hpp"
#include "folium/crypt/security_handler.hpp"

#include <algorithm>

namespace folium_engine::commands {
namespace {

const Document* find_active(const Session& session, std::optional<DocId> active) {
  if (!active) return nullptr;
  return session.get(*active);
}

// The facts the rule of `kind` needs; the security summary only for Encrypted, which is
// the one rule that builds something.
DocumentFacts facts_of(const Document& doc, Enablement::Kind kind) {
  DocumentFacts f;
  f.editable = doc.editor.has_value();
  if (doc.editor) {
    const auto& store = doc.editor->store;
    if (store.security && store.security->restricted()) {
      f.restricted = true;
      f.permissions = static_cast<std::uint32_t>(store.security->permissions());
    }
    if (kind == Enablement::Kind::Encrypted) f.encrypted = security_summary(store).has_value();
    if (!doc.editor->undo.empty()) f.newest_undo = &doc.editor->undo.back().label.text();
    if (!doc.editor->redo.empty()) f.newest_redo = &doc.editor->redo.back().label.text();
  }
  f.has_fields = doc.fields && !doc.fields->empty();
  f.has_comments = !doc.info.annotations.empty();
  f.has_redaction_marks = std::any_of(doc.info.annotations.begin(), doc.info.annotations.end(),
                                      [](const auto& a) { return a.subtype == "Redact"; });
  f.marks = doc.marks;
  return f;
}

}  // namespace

bool is_enabled(const Enablement& rule, const Session& session, std::optional<DocId> active) {
  const Document* doc = find_active(session, active);
  if (!doc) return is_enabled(rule, nullptr);
  const DocumentFacts facts = facts_of(*doc, rule.kind);
  return is_enabled(rule, &facts);
}

std::string current_label(std::string_view id, std::string_view label, const Session& session,
                          std::optional<DocId> active) {
  const Document* doc = find_active(session, active);
  if (!doc) return current_label(id, label, nullptr);
  // Only the stacks are read: no rule's summary is built.
  const DocumentFacts facts = facts_of(*doc, Enablement::Kind::Undo);
  return current_label(id, label, &facts);
}

}  // namespace folium_engine::commands
