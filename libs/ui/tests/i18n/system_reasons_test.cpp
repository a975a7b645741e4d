// The system's reasons by error number: each English text is the system's own words for its
// number, every catalogue translates every one, and a reason kept beside its number by a
// carrier (a written file, a recovery copy, a linked file, the print spooler) is said in the
// user's language while anything else is shown as the data it is.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "folium/platform/error.hpp"
#include "folium/print/error.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/shared/atomic_write.hpp"
#include "folium/ui/documents/recovery.hpp"
#include "folium/ui/i18n/catalog.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/i18n/system_reasons.hpp"
#include "i18n_test_support.hpp"
#include "loom/print/error.hpp"

namespace system_reasons_test {

using folium_ui::i18n::describe;
using folium_ui::i18n::kSystemReasons;
using folium_ui::i18n::LANGUAGES;
using folium_ui::i18n::system_reason;
using i18n_test::LanguageScope;

TEST(SystemReasons, EachIsTheSystemsWordsForItsNumberAndEveryCatalogueTranslatesIt) {
  // insert reports false for a number already present, so two rows for one error number fail at
  // the second of them.
  std::set<int> codes;
  for (const auto& row : kSystemReasons) {
    EXPECT_TRUE(codes.insert(row.code).second) << row.english;
    // The English column has to equal strerror byte for byte, so the table is tied to the wording
    // of the C library the test runs with and to an untranslated message locale.
    EXPECT_EQ(row.english, std::strerror(row.code)) << row.code;
  }
  // A minimum, not the full table: dropping one of these rows fails, while extra rows are allowed
  // as long as they pass the loop above.
  for (const int code : {ENOENT, EACCES, EPERM, ENOSPC, EDQUOT, EROFS, EEXIST, ENOTDIR, EISDIR,
                         ENAMETOOLONG, ELOOP, EBUSY, ETXTBSY, EIO, EMFILE, ENFILE, ENOMEM, EFBIG,
                         EXDEV, EBADF, ECONNREFUSED, ECONNRESET, ETIMEDOUT, EHOSTUNREACH,
                         ENETUNREACH, EPIPE, EAGAIN, EINVAL})
    EXPECT_TRUE(codes.contains(code)) << std::strerror(code);

  // Adding or removing a language means changing this number. The assertion stops the test before
  // the loop runs over a list of unexpected size.
  ASSERT_EQ(LANGUAGES.size(), 22u);  // English and the 21 catalogues
  for (std::size_t i = 1; i < LANGUAGES.size(); ++i) {
    const auto& info = LANGUAGES[i];
    const auto parsed = folium_ui::i18n::catalog::parse(
        info.catalog_text, folium_ui::i18n::plural_forms(info.plural), info.rtl);
    for (const auto& row : kSystemReasons) {
      const auto found = parsed.catalog.plain_of(row.english);
      // Has to be an assertion that returns, since the two checks after it dereference found.
      ASSERT_TRUE(found) << info.code << ": no entry for \"" << row.english << "\"";
      // An entry that merely repeats the English counts as untranslated, even though the lookup
      // succeeds.
      EXPECT_NE(*found, row.english) << info.code << " leaves \"" << row.english << "\" in English";
      EXPECT_FALSE(found->empty()) << info.code << ": " << row.english;
    }
  }
}

// The words given with a number are translated when they are the system's own for that number.
// ENOSPC with "No space left on device" becomes Portuguese, but EACCES with "Permission denied?"
// differs by one character and is shown as it came. The number 0 names no error, so even
// "Permission denied" stays English there.
TEST(SystemReasons, AReasonIsSaidThroughTheTableAndAnythingElseShownAsData) {
  // A number outside the table: its words in another language are not known here.
  const int outside = ENOEXEC;
  // Guards the choice of ENOEXEC: if the table gained a row for it, the case below would no longer
  // test an unknown number.
  for (const auto& row : kSystemReasons) ASSERT_NE(row.code, outside);
  // 300 characters, longer than what is shown: the result keeps the first 200 and ends in an
  // ellipsis.
  const std::string long_text(300, 'x');
  struct Case {
    const char* what;
    std::string said;
    std::string english;
    std::string portuguese;
  };
  // A lambda, not a plain vector, because system_reason picks the language when it is called. Each
  // call builds the strings anew, so the same cases can be read first in English and then in
  // Portuguese.
  const auto cases = [&] {
    return std::vector<Case>{
        {"a number of the table", system_reason(EACCES), "Permission denied", "Permissão negada"},
        {"a number outside the table", system_reason(outside), std::strerror(outside),
         std::strerror(outside)},
        {"the system's words kept beside their number", system_reason(ENOSPC, "No space left on device"),
         "No space left on device", "Não há espaço livre no dispositivo"},
        {"words that are not the system's for that number", system_reason(EACCES, "Permission denied?"),
         "Permission denied?", "Permission denied?"},
        {"a carrier's own refusal", system_reason(EEXIST, "every temporary file name tried is taken"),
         "every temporary file name tried is taken", "every temporary file name tried is taken"},
        {"a text that reads as a placeholder", system_reason(EIO, "{reason} %s"), "{reason} %s",
         "{reason} %s"},
        {"no number", system_reason(0, "Permission denied"), "Permission denied", "Permission denied"},
        {"a long text", system_reason(EIO, long_text), std::string(200, 'x') + "\u2026",
         std::string(200, 'x') + "\u2026"},
    };
  };
  for (const auto& c : cases()) EXPECT_EQ(c.said, c.english) << c.what;
  // Holds until the end of the test, so the English pass has to come before it.
  LanguageScope scope("pt-br");
  for (const auto& c : cases()) EXPECT_EQ(c.said, c.portuguese) << c.what;
}

// Five errors from different sources are each turned into a sentence by describe, first in English
// and then in Portuguese. The first two come from real calls that fail; the other three are built
// by hand with a known number.
TEST(SystemReasons, TheCarriersKeepTheNumberAndSayTheReasonInTheUsersLanguage) {
  folium_testing::TempDir dir;
  namespace editing = folium_ui::editing;
  // A write refused by the system, through the real writer.
  editing::detail::set_fault([](std::string_view step) { return step == "write" ? EACCES : 0; });
  const std::vector<std::uint8_t> bytes{'a'};
  const auto written = editing::write_atomically((dir / "out.pdf").string(), bytes);
  // Cleared before the first assertion: ASSERT_FALSE returns from the test on failure, and a fault
  // left set would then carry over into later tests.
  editing::detail::set_fault(nullptr);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().code, EACCES);

  // A recovery copy that is not there.
  const folium_ui::recovery::RecoveryStore store(dir.path());
  // Nothing in this test stores a copy under this id, so the read fails with ENOENT from the file
  // system, with no fault injected.
  const auto read = store.read("0123456789abcdef0123456789abcdef");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().code, ENOENT);

  // Carries both the system's words and their number. The number is what lets the reason after the
  // colon be translated along with the sentence around it.
  const folium_engine::links::RemoteDocumentPathError linked{
      folium_engine::links::RemoteDocumentPathError::Kind::Unreadable, std::strerror(EISDIR),
      EISDIR};
  // The number sits two levels down, in the loom_print error held by the Spool alternative, and
  // describe has to reach it there.
  const folium_print::PrintError spooler(folium_print::PrintError::Spool{
      loom_print::Error(loom_print::Error::Kind::NoSpooler, std::strerror(ECONNREFUSED), ECONNREFUSED)});
  // Holds a kind and a number but no text, so the words can come from the number alone.
  const folium_platform::Error platform{folium_platform::ErrorKind::System, EROFS};

  struct Case {
    const char* what;
    std::string english;
    std::string portuguese;
  };
  const auto said = [&] {
    // The order must match the rows of cases below, since the two are paired by index.
    return std::vector<std::string>{describe(written.error()), describe(read.error()),
                                    describe(linked), describe(spooler), describe(platform)};
  };
  const std::vector<Case> cases{
      {"a refused write", "Permission denied", "Permissão negada"},
      {"a missing recovery copy", "No such file or directory", "Arquivo ou pasta inexistente"},
      {"a linked file that is a folder", "the linked file couldn't be read: Is a directory",
       "não foi possível ler o arquivo vinculado: É uma pasta"},
      {"no print server", "the print spooler is not available: Connection refused",
       "o serviço de impressão não está disponível: Conexão recusada"},
      {"a read-only file system", "Read-only file system",
       "Sistema de arquivos somente para leitura"},
  };
  const auto english = said();
  // Equal sizes are required before the loops index one list by the length of the other.
  ASSERT_EQ(english.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(english[i], cases[i].english) << cases[i].what;
  // The English words are the messages' own: logs and probes read the same sentence.
  EXPECT_EQ(english[2], linked.message());
  EXPECT_EQ(english[3], spooler.message());
  EXPECT_EQ(english[4], folium_platform::error_message(platform));

  // The errors were created while English was current. Calling said() again shows that the
  // language is chosen when an error is described, not when it arises.
  LanguageScope scope("pt-br");
  const auto portuguese = said();
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(portuguese[i], cases[i].portuguese) << cases[i].what;
}

}  // namespace system_reasons_test
