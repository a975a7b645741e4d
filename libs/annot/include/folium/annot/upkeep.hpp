#pragma once
// Keeping each comment's stored appearance in step with its dictionary: redrawing after an
// edit (refusing when the new appearance would show "?" where the old one drew the text),
// storing a new appearance, and, for display, a copy of the document in which every comment
// without a normal appearance has one, with the streams kept in a per-document cache.

#include <cstdint>
#include <expected>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "folium/annot/annot.hpp"

namespace folium_annot {

// Redraws the comment at `ref` after its dictionary changed; refuses, changing nothing,
// when its present appearance draws a text that the new one would show with "?".
std::expected<void, AnnotError> set_appearance(Document& doc, ObjRef ref);
// Redraws the comment at `ref` whatever its text.
std::expected<void, AnnotError> draw_appearance(Document& doc, ObjRef ref);
// The new normal appearance of `annot`; a turned image keeps its stored turn.
std::optional<Stream> build_appearance(const Document& doc, const Dict& annot);
// Stores `stream` as the normal appearance of the comment at `ref`.
std::expected<void, AnnotError> apply_appearance(Document& doc, ObjRef ref, const Dict& annot,
                                                 Stream stream);

// The appearance streams built for display, by annotation object; one per open document,
// used only by the thread that owns it. An entry is served only while the comment's object
// is the one its stream was drawn from (the same object or an equal one), so an edit that
// reaches the display without a `clear` still gets a fresh appearance.
class AppearanceCache {
 public:
  // Past this many entries the cache starts again rather than grow.
  static constexpr std::size_t MAX_ENTRIES = 1000000;
  // The most stream data kept in all (64 MiB).
  static constexpr std::uint64_t MAX_BYTES = 67108864;

  AppearanceCache();
  // Drops every entry, the last display and the counts, with a new hash seed. The last walk
  // of the pages stays: it describes a document, not the streams drawn for it.
  void clear();

  std::size_t size() const { return map.size(); }
  std::uint64_t bytes = 0;   // data length of the streams kept since the last clear
  std::uint64_t hits = 0;    // streams taken from the cache
  std::uint64_t builds = 0;  // streams built because the cache had none

  struct Hash {
    std::uint64_t seed = 0;
    std::size_t operator()(const ObjRef& r) const noexcept;
  };
  struct Entry {
    folium_cos::document::SharedObject source;  // the comment object the stream was drawn from
    Stream stream;
  };
  std::unordered_map<ObjRef, Entry, Hash> map;

  // The document last shown and the copy made for it, kept while every stream of that copy
  // is in the map (so the copy holds no stream data past the byte budget): the same document
  // shown again gets that copy back instead of a new one.
  struct LastDisplay {
    Document shown;
    std::optional<Document> copy;
    std::uint64_t streams = 0;  // appearances the copy carries
  };
  std::optional<LastDisplay> last;

  // What the last walk of a document's pages found: the document, its pages (their object
  // numbers sorted with their places, to find a changed page, when the pages are not listed
  // in ascending number order already, as most files list them: then the pages themselves
  // are searched, and a long document holds no second list of them), the places whose page has an
  // /Annots entry, and whether any annotation listed there is a widget. A store an edit made
  // from that document reads every object it did not edit as that document does, so only
  // those places and the pages it edited can list a comment: the next walk reads them alone.
  // Of those, a place whose page lists only widgets, links and pop-ups (a form's pages) is
  // `quiet`: kept with the objects it was read through (its /Annots array when that is an
  // object of its own, and every annotation listed), sorted by number, it is read again only
  // when the edit changed one of them; the others, `drawing`, are read by every walk. The
  // places that list a widget are kept too, for `widgets` to follow the places passed over.
  struct Walked {
    Document over;
    std::vector<ObjRef> pages;
    std::vector<std::pair<std::uint32_t, std::size_t>> numbers;
    std::vector<std::size_t> annotated;
    bool widgets = false;
    std::vector<std::size_t> drawing;
    std::vector<std::pair<std::uint32_t, std::size_t>> quiet;
    std::vector<std::size_t> with_widgets;
  };
  std::optional<Walked> walked;

  // Keeps `stream`, drawn from `source`, for `ref` when it fits in the byte budget
  // (clearing first at the entry cap); whether it was kept.
  bool keep(ObjRef ref, folium_cos::document::SharedObject source, const Stream& stream);
};

// A copy of `doc` in which every comment lacking a normal appearance has one, or nothing
// when none lacks one (or the document has no page tree). `doc` is never changed.
std::optional<Document> with_missing_appearances_cached(const Document& doc, AppearanceCache& cache);

// Whether `doc` may have form fields: false only when the last walk of `cache` was a walk
// of `doc` that found no widget on any page and its catalog has no /AcroForm, so that no
// field can be listed from the form or from the pages.
bool may_hold_fields(const Document& doc, const AppearanceCache& cache);

// The border width restyling starts from: /BS /W only, else 1.
double border_width_of(const Dict& annot);
// The endings restyling starts from: two for lines, one for callouts, else nothing.
std::optional<std::vector<LineEnding>> line_endings_of(const Dict& annot);

}  // namespace folium_annot
