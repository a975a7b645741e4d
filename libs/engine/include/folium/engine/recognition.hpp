#pragma once
// Recognising a document's text from a snapshot: what the recognition reads, copied out of
// it; the pages recognised, on any thread; and their words applied by the session as one
// edit ("Recognize text").

#include <cstddef>
#include <expected>
#include <vector>

#include "folium/engine/doc_id.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/faults.hpp"
#include "folium/engine/ocr.hpp"
#include "folium/engine/snapshot.hpp"

namespace folium_engine {
class Session;

// How text recognition reads the pages: the library's own settings under the name the
// session's callers use.
using RecognizeOptions = folium_ocr::OcrOptions;
}

namespace folium_engine::ocr {

// What recognising pages `pages` (from 0; empty: every page; indexes past the last page
// dropped) of the snapshot reads, owned by the job; each selected page's pictures give the
// resolution it is read at.
OcrJob job_of(const Snapshot& doc, const std::vector<std::size_t>& pages,
              const OcrOptions& options);

// Every page's result (those with notes too) of recognising the pages with `with`'s engine,
// or why not: a document that cannot be edited is refused before any page is looked at,
// and a recognition that could not run is the recognition library's error, kept whole.
std::expected<std::vector<OcrPage>, EditError> recognize(const Snapshot& doc,
                                                         const std::vector<std::size_t>& pages,
                                                         const OcrOptions& options,
                                                         const Faults& with);

// Applies the pages' words to the document as invisible text, one undo step "Recognize
// text" (nothing when no page has words), and gives the number of words.
std::expected<std::size_t, EditError> apply_words(Session& session, DocId id,
                                                  const std::vector<OcrPage>& pages);

}  // namespace folium_engine::ocr
