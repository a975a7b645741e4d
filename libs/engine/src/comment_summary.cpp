// The comment summary's text and the names of comment kinds.

#include "folium/engine/comment_summary.hpp"

#include "folium/engine/session.hpp"
#include "new_file.hpp"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

namespace folium_engine {

using folium_render::inspect::Annotation;

namespace summary_parts {

// Replies nest at most this deep below a top-level comment (65 levels from 0).
constexpr std::size_t kMaxDepth = 64;

// Text from the document is laid out as text only: a form feed would start a new page of
// the summary, so it is written as its code point like every character the font lacks.
void append_text(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '\f')
      out += "[U+000C]";
    else
      out.push_back(c);
  }
}

std::string_view or_empty(const std::optional<std::string>& s) {
  return s ? std::string_view(*s) : std::string_view();
}

// Absent sorts before every text; texts compare byte by byte.
bool text_less(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  if (!a || !b) return !a && b;
  return std::string_view(*a) < std::string_view(*b);
}

// The replies of a list by the name they answer, each name's in list order (state
// replies are no replies here), and which are written already: names need not be
// unique, and a reply met again through another of the same name is not written twice.
struct Replies {
  explicit Replies(const std::vector<Annotation>& list) : list(list), written(list.size()) {
    for (std::size_t i = 0; i < list.size(); ++i)
      if (!list[i].state && list[i].in_reply_to) to[*list[i].in_reply_to].push_back(i);
  }
  const std::vector<Annotation>& list;
  std::unordered_map<std::string_view, std::vector<std::size_t>> to;
  std::vector<bool> written;
};

void replies_into(std::string& text, Replies& replies, std::string_view parent, std::size_t depth) {
  if (depth > kMaxDepth || replies.list.empty()) return;
  const auto found = replies.to.find(parent);
  if (found == replies.to.end()) return;
  const std::string indent(4 * (depth + 1), ' ');
  for (const std::size_t i : found->second) {
    if (replies.written[i]) continue;
    replies.written[i] = true;
    const Annotation& reply = replies.list[i];
    text += indent;
    text += "Author: ";
    append_text(text, or_empty(reply.author));
    text += "  Subject: Reply  Date: ";
    append_text(text, or_empty(reply.modified));
    text += '\n';
    std::string_view rest = or_empty(reply.contents);
    while (!rest.empty()) {
      const auto end = rest.find('\n');
      std::string_view line = rest.substr(0, end);
      if (line.ends_with('\r')) line.remove_suffix(1);
      text += indent;
      append_text(text, line);
      text += '\n';
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    if (reply.name) replies_into(text, replies, *reply.name, depth + 1);
  }
}

// The page layout drops the spaces a line starts with, and with them the nesting of the
// replies: those become no-break spaces, which it keeps and draws as spaces.
std::string keep_indentation(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  bool line_start = true;
  for (char c : text) {
    if (c == ' ' && line_start) {
      out += "\xC2\xA0";
      continue;
    }
    line_start = c == '\n';
    out.push_back(c);
  }
  return out;
}

}  // namespace summary_parts

std::string_view comment_type_name(std::string_view subtype) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"Text", "Sticky Note"},
      {"FreeText", "Text Box"},
      {"Ink", "Pencil"},
      {"Square", "Rectangle"},
      {"Circle", "Oval"},
      {"Line", "Line"},
      {"Polygon", "Polygon"},
      {"PolyLine", "Polygonal Line"},
      {"Highlight", "Highlight"},
      {"Underline", "Underline"},
      {"StrikeOut", "Strikethrough"},
      {"Squiggly", "Squiggly"},
      {"Caret", "Inserted Text"},
      {"Stamp", "Stamp"},
      {"Sound", "Sound"},
      {"Redact", "Redaction"},
      {"FileAttachment", "File Attachment"}};
  for (const auto& [from, to] : kNames)
    if (from == subtype) return to;
  return subtype;
}

std::string_view comment_kind(const Annotation& comment) {
  if (comment.intent) {
    // The PDF name, with its capital W, is what typewriter comments carry.
    if (*comment.intent == "FreeTextCallout") return "Callout";
    if (*comment.intent == "FreeTextTypeWriter") return "Typewriter";
    if (*comment.intent == "PolygonCloud") return "Cloud";
  }
  return comment_type_name(comment.subtype);
}

void write_replies(std::string& text, const std::vector<Annotation>& list, std::string_view parent,
                   std::size_t depth) {
  summary_parts::Replies replies(list);
  summary_parts::replies_into(text, replies, parent, depth);
}

std::string comment_summary(std::string_view name, const std::vector<Annotation>& list,
                            CommentOrder order) {
  struct Entry {
    const Annotation* comment;
    std::size_t number;
  };
  std::vector<Entry> top;
  for (const Annotation& a : list) {
    if (a.in_reply_to || a.state) continue;
    const bool same_page = !top.empty() && top.back().comment->page == a.page;
    top.push_back({&a, same_page ? top.back().number + 1 : 1});
  }
  const auto by = [&](auto less) {
    std::stable_sort(top.begin(), top.end(),
                     [&](const Entry& x, const Entry& y) { return less(*x.comment, *y.comment); });
  };
  switch (order) {
    case CommentOrder::Author:
      by([](const Annotation& x, const Annotation& y) {
        return summary_parts::text_less(x.author, y.author);
      });
      break;
    case CommentOrder::Date:
      by([](const Annotation& x, const Annotation& y) {
        return summary_parts::text_less(x.modified, y.modified);
      });
      break;
    case CommentOrder::Type:
      by([](const Annotation& x, const Annotation& y) {
        return comment_kind(x) < comment_kind(y);
      });
      break;
    default:
      break;
  }
  const bool page_order =
      order != CommentOrder::Author && order != CommentOrder::Date && order != CommentOrder::Type;

  std::string text = "Summary of Comments on ";
  summary_parts::append_text(text, name);
  text += "\n\n";
  if (top.empty()) {
    text += "This document has no comments.\n";
    return text;
  }
  summary_parts::Replies replies(list);
  const Annotation* before = nullptr;
  for (const Entry& e : top) {
    const Annotation& c = *e.comment;
    if (page_order && (before == nullptr || before->page != c.page))
      text += "Page: " + std::to_string(c.page + 1) + "\n";
    before = &c;
    text += "Number: " + std::to_string(e.number) + "\n  Author: ";
    summary_parts::append_text(text, summary_parts::or_empty(c.author));
    text += "  Subject: ";
    summary_parts::append_text(text, comment_kind(c));
    if (!page_order) text += "  Page: " + std::to_string(c.page + 1);
    text += "  Date: ";
    summary_parts::append_text(text, summary_parts::or_empty(c.modified));
    text += '\n';
    if (c.contents && !c.contents->empty()) {
      summary_parts::append_text(text, *c.contents);
      text += '\n';
    }
    // A reply listed under an earlier comment of the same name is not listed again, so
    // that the text grows with the list and not with the square of it.
    if (c.name) summary_parts::replies_into(text, replies, *c.name, 0);
    text += '\n';
  }
  return text;
}

std::expected<Buffer, EditError> summarize_comments(const Snapshot& doc, CommentOrder order,
                                                   const TextLayout& layout) {
  std::vector<Annotation> read_now;
  if (doc.parts_pending) {
    if (doc.store) {
      read_now = comment_list(*doc.store);
    } else {
      auto store = doc.read();
      if (!store) return std::unexpected(EditError::write_failed(Reason::cos(store.error())));
      read_now = comment_list(*store);
    }
  }
  const std::string text =
      comment_summary(doc.name, doc.parts_pending ? read_now : doc.summary->annotations, order);
  auto store = layout(summary_parts::keep_indentation(text),
                      TextPageSetup{"Summary of Comments on " + doc.name, 612, 792, 11});
  if (!store) return std::unexpected(EditError::Create{std::move(store.error())});
  return write_new_file(*store, doc.taken_at);
}

}  // namespace folium_engine
