// Replies, review states, checkmarks, locking, deletion with everything that hangs on a
// comment, and the strike-out and caret of a text replacement.

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "edit_common.hpp"
#include "folium/annot/edit.hpp"

namespace folium_annot {
namespace {

using folium_cos::object::PdfString;

// For example "Marked set by unknown" when the author is empty.
std::string state_sentence(std::string_view state, std::string_view author) {
  return std::string(state) + " set by " + (author.empty() ? std::string("unknown") : std::string(author));
}

// Common body of replies, review states and checkmarks, which are all Text annotations pointing at
// their target through /IRT. A state or mark replaces the given text with a sentence, and if both
// were passed the mark would win. The result is what append_annot returns for the new entry.
std::expected<std::size_t, AnnotError> answer(Document& doc, std::size_t page, std::size_t index,
                                              std::string_view text, std::string_view author,
                                              const Meta& meta, std::optional<ReviewState> state,
                                              std::optional<bool> marked) {
  auto found = annot_ref(doc, page, index);
  if (!found) return std::unexpected(found.error());
  const auto [page_ref, target] = *found;
  const Dict answered = annot_dict(doc, target);
  // A pop-up only displays its parent comment, so it cannot be answered; the error tells a mark
  // from a reply.
  if (answered.name("Subtype") == std::optional<std::string_view>("Popup"))
    return std::unexpected(AnnotError::of(marked ? AnnotError::Kind::PopupMarked : AnnotError::Kind::PopupReply));
  std::string contents(text);
  if (state) contents = state_sentence(state->name(), author);
  if (marked) contents = state_sentence(*marked ? "Marked" : "Unmarked", author);

  Dict d = base_dict("Text", Rect{0, 0, 0, 0}, page_ref, contents, author, meta);
  if (marked) {
    // 30 is 2 + 4 + 8 + 16, in PDF terms hidden, print, no zoom and no rotate. Being hidden, the
    // mark needs no appearance and keeps the zero rectangle from base_dict.
    d.set("F", Object(30));
    d.set("IRT", Object(target));
    d.set("State", Object(PdfString::text(*marked ? "Marked" : "Unmarked")));
    d.set("StateModel", Object(PdfString::text("Marked")));
  } else {
    // The reply lies on the comment it answers and takes its colour. If that comment has no /Rect,
    // the zero rectangle stays.
    if (const Object* r = answered.get("Rect")) d.set("Rect", *r);
    // 28 is the flag word of a mark without the hidden bit: 4 + 8 + 16.
    d.set("F", Object(28));
    d.set("IRT", Object(target));
    d.set("Name", Object::name("Comment"));
    if (const Object* c = answered.get("C")) d.set("C", *c);
    if (state) {
      d.set("State", Object(PdfString::text(state->name())));
      d.set("StateModel", Object(PdfString::text("Review")));
      d.set("Subj", Object(PdfString::text("Status")));
    }
    // An appearance that draws nothing: a form with an empty box and no content. With it in place
    // a viewer has a picture to use and need not paint its own note icon over the parent comment.
    Dict form;
    form.set("Type", Object::name("XObject"));
    form.set("Subtype", Object::name("Form"));
    const std::array<double, 4> empty{0, 0, 0, 0};
    form.set("BBox", Object(num_array(empty)));
    // The stream is added as an object of its own because PDF allows streams only as indirect
    // objects; /AP then refers to it.
    const ObjRef normal = doc.add(Object(Stream::from_raw(std::move(form), {})));
    Dict ap;
    ap.set("N", Object(normal));
    d.set("AP", Object(std::move(ap)));
  }
  // The inner call runs first and makes the annotation an object, whose reference then goes into
  // the page's list.
  return detail::append_annot(doc, page_ref, doc.add(Object(std::move(d))));
}

// Takes the list entry itself and not a reference, so that comments written inline in /Annots can
// be tested as well. A missing or non-numeric /F means not locked.
bool is_locked_object(const Document& doc, const Object& entry) {
  const auto obj = doc.resolve(entry);
  const Dict* d = obj->dict_view();
  if (!d) return false;
  const Object* f = d->get("F");
  if (!f) return false;
  const auto v = doc.resolve(*f);
  if (v->kind() == Object::Kind::Integer) return (static_cast<std::uint64_t>(*v->as_int()) & detail::LOCKED) != 0;
  // A whole real such as 128.0 counts as its integer; the step through int64 keeps a negative
  // value defined.
  if (const auto* r = std::get_if<double>(&v->value); r && std::isfinite(*r) && std::trunc(*r) == *r)
    return (static_cast<std::uint64_t>(static_cast<std::int64_t>(*r)) & detail::LOCKED) != 0;
  return false;
}

}  // namespace

// With a state given, text is ignored, since answer writes its own sentence.
std::expected<std::size_t, AnnotError> reply(Document& doc, std::size_t page, std::size_t index,
                                             std::string_view text, std::string_view author,
                                             const Meta& meta, std::optional<ReviewState> state) {
  return answer(doc, page, index, text, author, meta, state, std::nullopt);
}

std::expected<std::size_t, AnnotError> add_reply(Document& doc, std::size_t page, std::size_t index,
                                                 std::string_view text, std::string_view author,
                                                 const Meta& meta) {
  return reply(doc, page, index, text, author, meta);
}

// The text is passed empty because answer fills /Contents from the state and the author.
std::expected<std::size_t, AnnotError> set_review_state(Document& doc, std::size_t page,
                                                        std::size_t index, ReviewState state,
                                                        std::string_view author, const Meta& meta) {
  return reply(doc, page, index, {}, author, meta, state);
}

// Adds a further Marked or Unmarked annotation on each call; the comment itself and its earlier
// marks are not edited.
std::expected<std::size_t, AnnotError> set_marked(Document& doc, std::size_t page, std::size_t index,
                                                  bool marked, std::string_view author,
                                                  const Meta& meta) {
  return answer(doc, page, index, {}, author, meta, std::nullopt, marked);
}

// Does not go through a lock check, as otherwise a locked comment could not be unlocked again. It
// also takes no Meta and redraws nothing: only /F changes.
std::expected<void, AnnotError> set_locked(Document& doc, std::size_t page, std::size_t index,
                                           bool locked) {
  auto found = annot_ref(doc, page, index);
  if (!found) return std::unexpected(found.error());
  const ObjRef ref = found->second;
  // Clears the one bit and puts it back if asked, so the other flags survive: 4 becomes 132 when
  // locked and 4 again when unlocked.
  std::uint64_t f = flags(doc, ref) & ~detail::LOCKED;
  if (locked) f |= detail::LOCKED;
  auto d = detail::dict_for_change(doc, ref);
  if (!d) return std::unexpected(d.error());
  d->set("F", Object(f));
  detail::store_dict(doc, ref, std::move(*d));
  return {};
}

// Works out which entries go along with the chosen one, then writes the page's list without them.
// The lock is tested on the chosen entry only, not on the replies and pop-ups that hang on it.
std::expected<void, AnnotError> delete_annotation(Document& doc, std::size_t page, std::size_t index) {
  auto found = detail::annots_at(doc, page, index);
  if (!found) return std::unexpected(found.error());
  const ObjRef page_ref = found->page;
  const std::vector<Object>& list = found->list;
  if (is_locked_object(doc, list[index])) return std::unexpected(detail::locked_error());

  // The set grows through replies (IRT), pop-ups (Parent) and each member's /Popup. Every
  // object joins once and is looked at once, so a reply chain that loops ends, and a page
  // of many comments is read in one pass rather than once per generation of replies.
  std::unordered_set<ObjRef> removed;
  std::vector<ObjRef> queue;
  // insert reports whether the reference is new, and only then is it queued; this is what ends a
  // loop of replies.
  const auto join = [&](ObjRef r) {
    if (removed.insert(r).second) queue.push_back(r);
  };
  // The page's entries that hang on each object, through /IRT or else /Parent.
  std::unordered_map<ObjRef, std::vector<ObjRef>> hanging;
  for (const Object& entry : list) {
    const auto r = entry.as_ref();
    // An entry written inline has no reference to be collected under, so it is passed over here.
    if (!r) continue;
    const auto obj = doc.get(r->num);
    const Dict* d = obj->dict_view();
    if (!d) continue;
    // An entry with both keys is listed under both targets; join drops the repeat.
    if (const auto irt = d->reference("IRT")) hanging[*irt].push_back(*r);
    if (const auto parent = d->reference("Parent")) hanging[*parent].push_back(*r);
  }
  // The starting point. An inline comment has no reference that replies could name, so for it only
  // its own pop-up can start the search.
  if (const auto r = list[index].as_ref()) join(*r);
  // An inline comment's own /Popup.
  if (const Dict* inline_dict = list[index].as_dict())
    if (const auto p = inline_dict->reference("Popup")) join(*p);
  // Goes by index because join appends to queue during the loop, which would invalidate iterators;
  // member is a copy for the same reason. Take comment 5 with pop-up 6 and reply 8, and reply 9 on
  // 8: the queue starts as 5, gains 6 and 8, and 8 then brings in 9.
  for (std::size_t next = 0; next < queue.size(); ++next) {
    const ObjRef member = queue[next];
    if (const auto it = hanging.find(member); it != hanging.end())
      for (const ObjRef r : it->second) join(r);
    const auto obj = doc.get(member.num);
    if (const Dict* d = obj->dict_view())
      if (const auto p = d->reference("Popup")) join(*p);
  }
  std::vector<Object> kept;
  kept.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    // The index test removes an inline comment, which is in no set. The reference test below also
    // catches a second entry for the same object.
    if (i == index) continue;
    if (const auto r = list[i].as_ref(); r && removed.contains(*r)) continue;
    kept.push_back(list[i]);
  }
  return set_annots(doc, page_ref, std::move(kept));
}

// Makes two annotations: a strike-out over the old text and a caret holding the new text, tied to
// it through /IRT. The strike-out has to exist first, since the caret needs its reference. That
// link also makes delete_annotation take the caret along with the strike-out.
std::expected<std::size_t, AnnotError> add_text_replacement(
    Document& doc, std::size_t page, const std::vector<Quad>& quads, std::string_view text,
    std::string_view author, const AnnotStyle& strike, const AnnotStyle& caret, const Meta& meta) {
  if (quads.empty()) return std::unexpected(AnnotError::of(AnnotError::Kind::NoTextToReplace));
  auto pages = page_refs(doc);
  if (!pages) return std::unexpected(pages.error());
  // Checked up front because the page reference is taken by index further down.
  if (page >= pages->size()) return std::unexpected(AnnotError::no_such_page(page));

  NewAnnotation out;
  out.page = static_cast<std::uint32_t>(page);
  out.color = strike.color;
  out.opacity = strike.opacity;
  out.width = strike.width;
  out.author = std::string(author);
  out.shape = shapes::TextMarkup{MarkupKind::StrikeOut, quads};
  auto at = add_annotation(doc, out, meta);
  if (!at) return std::unexpected(at.error());
  const ObjRef page_ref = (*pages)[page];
  // add_annotation returns only an index, so the list is read again to get the object. The
  // dereference relies on the new entry being a reference and not an inline dictionary.
  const auto list = annots(doc, page_ref);
  const ObjRef struck = *list[*at].as_ref();
  if (auto done = doc.update_dict(struck.num, struck.gen,
                                  [](Dict& d) { d.set("IT", Object::name("StrikeOutTextEdit")); });
      !done)
    return std::unexpected(AnnotError::cos_error(done.error()));

  // The caret goes at the end of the replaced text, so only the last quad counts. Taking the
  // extremes over its four points makes the order of the corners irrelevant.
  const Quad& last = quads.back();
  double xmax = last[0], ymin = last[1], ymax = last[1];
  for (std::size_t i = 0; i < 8; i += 2) {
    xmax = std::max(xmax, last[i]);
    ymin = std::min(ymin, last[i + 1]);
    ymax = std::max(ymax, last[i + 1]);
  }
  // Caret size follows the text height within limits: height 12 gives 7.2, height 5 is raised to 4
  // and height 50 held at 24.
  const double t = std::clamp(0.6 * (ymax - ymin), 4.0, 24.0);
  NewAnnotation in;
  in.page = out.page;
  in.color = caret.color;
  in.opacity = caret.opacity;
  in.width = caret.width;
  in.author = out.author;
  in.contents = std::string(text);
  // Centred on the right edge and mostly below the quad's bottom. With t = 7.2 it reaches 3.6 to
  // each side, 4.32 down and 2.88 up.
  in.shape = shapes::Caret{{xmax - t / 2, ymin - 0.6 * t, xmax + t / 2, ymin + 0.4 * t}};
  auto caret_at = add_annotation(doc, in, meta);
  if (!caret_at) return std::unexpected(caret_at.error());
  const ObjRef made = *annots(doc, page_ref)[*caret_at].as_ref();
  if (auto done = doc.update_dict(made.num, made.gen, [&](Dict& d) {
        d.set("IRT", Object(struck));
        // Group tells a viewer to treat caret and strike-out as one comment; without it /IRT would
        // read as an ordinary reply.
        d.set("RT", Object::name("Group"));
        d.set("Subj", Object(PdfString::text("Replace Text")));
      });
      !done)
    return std::unexpected(AnnotError::cos_error(done.error()));
  // The index of the strike-out, which heads the group, and not that of the caret.
  return *at;
}

}  // namespace folium_annot
