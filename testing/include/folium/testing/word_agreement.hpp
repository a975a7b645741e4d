#pragma once
// How far one program's page text agrees with pdftotext's word by word, and where it
// splits a word that pdftotext and mutool both keep whole. Words are the runs between
// white space; each counts with its multiplicity, so a word split in two is one word
// missing and two extra. Header-only and free of GoogleTest: the test-support tool and
// the corpus test measure alike.

#include <cstddef>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace folium_testing {

// The words of `text`, in order.
inline std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> out;
  std::istringstream in{std::string(text)};
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// The agreement of one page, and the words we split that both peers keep whole.
struct WordAgreement {
  std::size_t judged = 0;  // pdftotext's words
  std::size_t agreed = 0;  // of those, words we give too (as many times)
  // pdftotext's words that mutool gives too (pdftotext also prints glyph numbers where a
  // font maps no text, text drawn only as a clip and comments without an appearance), and
  // of those the words we give too.
  std::size_t confirmed = 0;
  std::size_t confirmed_agreed = 0;
  std::size_t ours = 0;            // our words
  std::vector<std::string> split;  // words both peers give whole, that we give in pieces

  WordAgreement& operator+=(const WordAgreement& o) {
    judged += o.judged;
    agreed += o.agreed;
    confirmed += o.confirmed;
    confirmed_agreed += o.confirmed_agreed;
    ours += o.ours;
    split.insert(split.end(), o.split.begin(), o.split.end());
    return *this;
  }
  // Agreed words per hundred of pdftotext's, and per hundred of those both peers give.
  double percent() const { return judged == 0 ? 100.0 : 100.0 * agreed / judged; }
  double confirmed_percent() const {
    return confirmed == 0 ? 100.0 : 100.0 * confirmed_agreed / confirmed;
  }
};

// Compares our text of a page with pdftotext's and mutool's text of the same page.
inline WordAgreement word_agreement(std::string_view ours, std::string_view pdftotext,
                                    std::string_view mutool) {
  const auto count = [](const std::vector<std::string>& ws) {
    std::map<std::string, std::size_t> c;
    for (const auto& w : ws) ++c[w];
    return c;
  };
  const std::vector<std::string> our_words = words_of(ours);
  const std::vector<std::string> their_words = words_of(pdftotext);
  auto ours_left = count(our_words);
  const auto second = count(words_of(mutool));
  auto second_left = second;
  WordAgreement out;
  out.judged = their_words.size();
  out.ours = our_words.size();
  std::vector<std::string> missing;
  for (const auto& w : their_words) {
    auto both = second_left.find(w);
    const bool confirmed = both != second_left.end() && both->second > 0;
    if (confirmed) {
      --both->second;
      ++out.confirmed;
    }
    auto it = ours_left.find(w);
    if (it != ours_left.end() && it->second > 0) {
      --it->second;
      ++out.agreed;
      if (confirmed) ++out.confirmed_agreed;
    } else {
      missing.push_back(w);
    }
  }
  // A missing word that mutool keeps whole too, and that a run of our words spells.
  for (const auto& w : missing) {
    if (!second.contains(w)) continue;
    for (std::size_t i = 0; i < our_words.size(); ++i) {
      std::string joined = our_words[i];
      for (std::size_t j = i + 1; j < our_words.size() && joined.size() < w.size(); ++j) {
        joined += our_words[j];
        if (joined == w) break;
      }
      if (joined == w && our_words[i] != w) {
        out.split.push_back(w);
        break;
      }
    }
  }
  return out;
}

}  // namespace folium_testing
