/*
 * Turns two word lists into a list of changes and prints such a list as text. compare makes a
 * token of each word, has detail::diff_tokens write the edit script, then walks that script with
 * one index per document. Each run of edits between equal words is cut by page, and both halves go
 * through side, which builds the text and line boxes. report reads nothing but a finished
 * Comparison, the names and the visual page list, so it needs neither word list any more.
 */
#include "folium/compare/compare.hpp"
#include "tokens.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace folium_compare {

std::size_t Comparison::count(ChangeKind kind) const {
  return static_cast<std::size_t>(std::count_if(changes.begin(), changes.end(),
                                                [&](const Change& c) { return c.kind == kind; }));
}

Side side(std::span<const Word> words, const Word* anchor) {
  Side out;
  if (words.empty()) {
    if (anchor) {
      out.anchor = anchor->rect;
      out.page = anchor->page;
    }
    return out;
  }
  // The page comes from the first word alone, so the words should all lie on one page; compare
  // sees to that with by_page.
  out.page = words.front().page;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i) out.text += ' ';
    out.text += words[i].text;
  }
  for (const Word& w : words) {
    const Rect& r = w.rect;
    // The new word's height, not the box's, sets both tolerances. A word 10 high joins when its y0
    // is less than 5 off and the gap is under 20; for a word 1 high the limits are 0.5 and 8.
    const double h = r.y1 - r.y0;
    if (!out.rects.empty()) {
      // Only the latest box can grow, so a word that returns to an earlier line starts a box of
      // its own.
      Rect& box = out.rects.back();
      // Same line (baselines close), a small gap, and not running backwards.
      if (std::fabs(box.y0 - r.y0) < 0.5 * std::max(h, 1.0) &&
          r.x0 - box.x1 < 2 * std::max(h, 4.0) && r.x0 >= box.x0 - 1) {
        box.x0 = std::min(box.x0, r.x0);
        box.y0 = std::min(box.y0, r.y0);
        box.x1 = std::max(box.x1, r.x1);
        box.y1 = std::max(box.y1, r.y1);
        continue;
      }
    }
    out.rects.push_back(r);
  }
  return out;
}

namespace {

// The run cut where its words change page, in order.
std::vector<std::span<const Word>> by_page(std::span<const Word> run) {
  std::vector<std::span<const Word>> out;
  std::size_t start = 0;
  // The loop goes one step past the last word to close the final group, and the size test comes
  // first to keep run[i] in range. Pages 2, 2, 3 give groups of two words and one; an empty run
  // gives none.
  for (std::size_t i = 1; i <= run.size(); ++i)
    if (i == run.size() || run[i].page != run[start].page) {
      out.push_back(run.subspan(start, i - start));
      start = i;
    }
  return out;
}

}  // namespace

Comparison compare(std::span<const Word> old_words, std::span<const Word> new_words,
                   HashFn hash_fn) {
  std::vector<detail::Token> a, b;
  a.reserve(old_words.size());
  b.reserve(new_words.size());
  // The loop variable must stay a reference: the token keeps a view of the caller's string, and a
  // copy would be gone after each step.
  for (const Word& w : old_words) a.push_back({hash_fn(w.text), w.text});
  for (const Word& w : new_words) b.push_back({hash_fn(w.text), w.text});
  std::vector<Op> ops;
  ops.reserve(a.size() + b.size());
  detail::diff_tokens(a, b, ops, 0);

  Comparison out;
  out.old_word_count = old_words.size();
  out.new_word_count = new_words.size();
  // The word that follows a change in one document, or its last word at the end.
  auto anchor_in = [](std::span<const Word> words, std::size_t index) -> const Word* {
    if (words.empty()) return nullptr;
    return index < words.size() ? &words[index] : &words.back();
  };
  // oi and ni are the old and new words used up by the ops before k, so they double as indices of
  // the next word on each side.
  std::size_t oi = 0, ni = 0, k = 0;
  while (k < ops.size()) {
    if (ops[k] == Op::Equal) {
      ++oi;
      ++ni;
      ++k;
      continue;
    }
    const std::size_t old_start = oi, new_start = ni;
    // Takes in the whole run of edits whatever their order: delete, insert, delete is one change
    // of two old words and one new word.
    for (; k < ops.size() && ops[k] != Op::Equal; ++k) {
      if (ops[k] == Op::Delete)
        ++oi;
      else
        ++ni;
    }
    // A change keeps to one page of each document: the words of a page added or taken
    // away are a change of their own, and no box of one page is drawn on another.
    const auto old_pages = by_page(old_words.subspan(old_start, oi - old_start));
    const auto new_pages = by_page(new_words.subspan(new_start, ni - new_start));
    // Groups are paired by position, not by page number. Old words on page 2 against new words on
    // pages 2 and 3 give a Replaced, then an Inserted.
    const std::size_t groups = std::max(old_pages.size(), new_pages.size());
    for (std::size_t g = 0; g < groups; ++g) {
      const auto old_run = g < old_pages.size() ? old_pages[g] : std::span<const Word>{};
      const auto new_run = g < new_pages.size() ? new_pages[g] : std::span<const Word>{};
      // A side without words is anchored where the other side's words stand in it: after
      // its last change, at the word that follows.
      const std::size_t old_next = old_run.empty() ? oi : static_cast<std::size_t>(old_run.data() - old_words.data()) + old_run.size();
      // Both runs are views into the full lists, so the pointer difference is the index of the
      // run's first word; adding the size gives the word after it.
      const std::size_t new_next = new_run.empty() ? ni : static_cast<std::size_t>(new_run.data() - new_words.data()) + new_run.size();
      Change change;
      // At least one run has words here, since g is below the larger group count and by_page
      // yields no empty group.
      change.kind = !old_run.empty() && !new_run.empty() ? ChangeKind::Replaced
                    : old_run.empty()                    ? ChangeKind::Inserted
                                                         : ChangeKind::Deleted;
      change.old_side = side(old_run, anchor_in(old_words, old_next));
      change.new_side = side(new_run, anchor_in(new_words, new_next));
      out.changes.push_back(std::move(change));
    }
  }
  return out;
}

std::string report(const Comparison& comparison, std::string_view old_name,
                   std::string_view new_name, std::span<const std::uint32_t> visual_pages,
                   folium_feature::Translate translate) {
  const auto n = [](std::uint64_t v) { return std::to_string(v); };
  // Translating before filling keeps names and document text away from the translator: a file
  // called "Replaced" keeps its name.
  const auto say = [&](ReportText text, std::initializer_list<folium_feature::Named> named) {
    const std::string_view templ = translate(folium_feature::template_of(kReportTemplates, text));
    return folium_feature::fill(templ, std::span<const folium_feature::Named>(named.begin(), named.size()));
  };
  std::string out(translate(folium_feature::template_of(kReportTemplates, ReportText::Title)));
  out += "\n\n" + say(ReportText::OldFile, {{"name", old_name}}) + "\n" +
         say(ReportText::NewFile, {{"name", new_name}}) + "\n\n";
  const std::string total = n(comparison.changes.size());
  const std::string replaced = n(comparison.count(ChangeKind::Replaced));
  const std::string inserted = n(comparison.count(ChangeKind::Inserted));
  const std::string deleted = n(comparison.count(ChangeKind::Deleted));
  out += say(ReportText::Summary,
             {{"n", total}, {"replaced", replaced}, {"inserted", inserted}, {"deleted", deleted}}) +
         "\n";
  if (!visual_pages.empty())
    out += say(ReportText::VisualSummary, {{"n", n(visual_pages.size())}}) + "\n";
  // This depends on the text changes alone, so it can also follow a visual summary when only the
  // look of the pages differs.
  if (comparison.changes.empty())
    out += "\n" + say(ReportText::Identical, {}) + "\n";
  std::uint64_t number = 0;
  for (const Change& c : comparison.changes) {
    const ReportText kind = c.kind == ChangeKind::Inserted  ? ReportText::Inserted
                            : c.kind == ChangeKind::Deleted ? ReportText::Deleted
                                                            : ReportText::Replaced;
    const std::string kind_name(translate(folium_feature::template_of(kReportTemplates, kind)));
    // Pages are widened to 64 bits before the 1 is added, so the largest 32-bit page does not wrap
    // to 0. A side without words shows its anchor's page, or page 1 when its document has no
    // words.
    const std::string at = n(++number), old_page = n(std::uint64_t{c.old_side.page} + 1),
                      new_page = n(std::uint64_t{c.new_side.page} + 1);
    out += "\n" +
           say(ReportText::Heading,
               {{"number", at}, {"kind", kind_name}, {"old", old_page}, {"new", new_page}}) +
           "\n";
    if (!c.old_side.text.empty()) out += "   " + say(ReportText::OldText, {{"text", c.old_side.text}}) + "\n";
    if (!c.new_side.text.empty()) out += "   " + say(ReportText::NewText, {{"text", c.new_side.text}}) + "\n";
  }
  // The numbering runs on from the text changes: after one change, visual pages 0 and 2 become
  // entry 2 for page 1 and entry 3 for page 3.
  for (const std::uint32_t page : visual_pages) {
    const std::string at = n(++number), shown = n(std::uint64_t{page} + 1);
    out += "\n" + say(ReportText::VisualHeading, {{"number", at}, {"page", shown}}) + "\n";
  }
  return out;
}

}  // namespace folium_compare
