// Every session error in its place with its message; wrapped errors keep theirs.

#include "folium/engine/edit_error.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using folium_engine::EditError;
using E = EditError;

TEST(EditError, EveryVariantInOrderWithItsMessage) {
  const std::vector<std::pair<EditError, std::string>> cases = {
      {E::NoSuchDocument{}, "no such document"},
      {E::CannotEdit{"the xref is broken"}, "this document can't be edited: the xref is broken"},
      {E::NotPermitted{"page changes"},
       "the document's security settings don't allow page changes; open it with the owner password "
       "to make "
       "this change"},
      {E::Organize{folium_organize::OrganizeError("no such page")}, "no such page"},
      {E::Outline{folium_organize::outline::OutlineError("no such bookmark")}, "no such bookmark"},
      {E::Annot{folium_annot::AnnotError("no such comment")}, "no such comment"},
      {E::Measure{{folium_annot::AnnotError("annotation failed")}}, "annotation failed"},
      {E::Message{"the document isn't protected"}, "the document isn't protected"},
      {E::WrongPassword{}, "the password is incorrect"},
      {E::Form{folium_forms::FormError("Total is already on those pages")},
       "Total is already on those pages"},
      {E::Redact{folium_redact::RedactError("there are no redaction marks to apply")},
       "there are no redaction marks to apply"},
      {E::Print{"there are no pages to print"}, "there are no pages to print"},
      {E::Accessibility{"no such tag"}, "no such tag"},
      {E::Data{folium_xfdf::DataError("nothing in the file matches this document")},
       "nothing in the file matches this document"},
      {E::Editing{folium_edit::EditError("page 2 has no image 5")}, "page 2 has no image 5"},
      {E::Create{folium_create::CreateError("invalid page size or count")},
       "invalid page size or count"},
      {E::WriteFailed{"disk full"}, "the edited document could not be written: disk full"},
      {E::ReopenFailed{"the saved file can't be opened"},
       "the edited document could not be reopened: the saved file can't be opened"},
      {E::Source{"a.png: the file has no image"}, "couldn't use a.png: the file has no image"},
      {E::NothingToUndo{}, "nothing to undo"},
      {E::NothingToRedo{}, "nothing to redo"},
      {E::Sign{"the certificate has expired"}, "the certificate has expired"},
      {E::Optimize{"the optimization was cancelled"}, "the optimization was cancelled"},
      {E::Cancelled{}, "cancelled"},
      {E::SignedDocument{"Apply redactions"},
       "Apply redactions isn't possible in a signed document: it would rewrite the file and "
       "invalidate the "
       "signatures"},
      {E::SignedNeedsIncremental{},
       "this document is signed: rewriting it would invalidate its signatures (save it "
       "incrementally "
       "instead)"},
      {E::Failed{"Rotate pages failed unexpectedly (boom); the document was not changed"},
       "Rotate pages failed unexpectedly (boom); the document was not changed"},
  };
  ASSERT_EQ(cases.size(), 27u);
  ASSERT_EQ(std::variant_size_v<EditError::Value>, 27u);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& [error, message] = cases[i];
    EXPECT_EQ(static_cast<std::size_t>(error.kind()), i);
    EXPECT_EQ(error.message(), message) << i;
  }
  EXPECT_EQ(cases[26].first.kind(), EditError::Kind::Failed);
}

TEST(EditError, MeasureErrorOfItsOwnShowsItsText) {
  EditError e = E::Measure{{std::string("invalid page transform")}};
  EXPECT_EQ(e.message(), "invalid page transform");
}

TEST(EditError, NotPermittedNamesAnyAction) {
  for (const char* action :
       {"changes to the document", "comments", "filling in form fields", "changing security",
        "copying text and images", "splitting the document", "extracting pages", "printing"}) {
    EXPECT_EQ(EditError::not_permitted(action).message(),
              std::string("the document's security settings don't allow ") + action +
                  "; open it with the owner password to make this change");
  }
}

TEST(EditError, SigningErrorBecomesItsMessage) {
  const EditError e = folium_sign::SignError("the key does not match the certificate");
  EXPECT_EQ(e.kind(), EditError::Kind::Sign);
  ASSERT_TRUE(e.get_if<E::Sign>());
  EXPECT_EQ(e.get_if<E::Sign>()->text, "the key does not match the certificate");
}

TEST(EditError, ComparesByVariantAndPayload) {
  EXPECT_EQ(EditError(E::NothingToUndo{}), EditError(E::NothingToUndo{}));
  EXPECT_NE(EditError(E::NothingToUndo{}), EditError(E::NothingToRedo{}));
  EXPECT_NE(EditError::failed("a"), EditError::failed("b"));
  EXPECT_NE(EditError(E::Print{"x"}), EditError(E::Optimize{"x"}));
}

}  // namespace
