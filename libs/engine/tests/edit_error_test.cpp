// Every session error in its place with its message; wrapped errors keep theirs.

#include "folium/engine/edit_error.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using folium_engine::EditError;
using Err = EditError;

TEST(EditError, EveryVariantInOrderWithItsMessage) {
  const std::vector<std::pair<EditError, std::string>> cases = {
      {Err::NoSuchDocument{}, "no such document"},
      {Err::CannotEdit{"the xref is broken"}, "this document can't be edited: the xref is broken"},
      {Err::NotPermitted{"page changes"},
       "the document's security settings don't allow page changes; open it with the owner password "
       "to make "
       "this change"},
      {Err::Organize{folium_organize::OrganizeError::no_such_page(7)}, "page 8 does not exist"},
      {Err::Outline{folium_organize::outline::OutlineError::no_such_bookmark({0, 2})},
       "there is no bookmark at [0, 2]"},
      {Err::Annot{folium_annot::AnnotError::invalid("no such comment")}, "no such comment"},
      {Err::Measure{folium_measure::MeasureError::annot_error(
           folium_annot::AnnotError::invalid("annotation failed"))},
       "annotation failed"},
      {Err::Message{"the document isn't protected"}, "the document isn't protected"},
      {Err::WrongPassword{}, "the password is incorrect"},
      {Err::Form{folium_forms::FormError::of(folium_forms::FormError::Kind::AlreadyOnPages, "Total")},
       "Total is already on those pages"},
      {Err::Redact{folium_redact::RedactError::refused("there are no redaction marks to apply")},
       "there are no redaction marks to apply"},
      {Err::Print{"", folium_print::PrintError::NoPages{}}, "there are no pages to print"},
      {Err::Accessibility{folium_a11y::A11yError::refused("no such tag")}, "no such tag"},
      {Err::Data{folium_xfdf::DataError::nothing_matches()},
       "nothing in the file matches this document"},
      {Err::Editing{folium_edit::EditError::refused("page 2 has no image 5")},
       "page 2 has no image 5"},
      {Err::Create{folium_create::CreateError("invalid page size or count")},
       "invalid page size or count"},
      {Err::WriteFailed{"disk full"}, "the edited document could not be written: disk full"},
      {Err::ReopenFailed{"the saved file can't be opened"},
       "the edited document could not be reopened: the saved file can't be opened"},
      {Err::Source{"a.png: the file has no image"}, "couldn't use a.png: the file has no image"},
      {Err::NothingToUndo{}, "nothing to undo"},
      {Err::NothingToRedo{}, "nothing to redo"},
      {Err::Sign{folium_sign::SignError::of(folium_sign::SignError::Kind::NoCatalog)},
       "the document has no catalog"},
      {Err::Optimize{folium_optimize::OptimizeError::refused("the optimization was cancelled")},
       "the optimization was cancelled"},
      {Err::Cancelled{}, "cancelled"},
      {Err::SignedDocument{"Apply redactions"},
       "Apply redactions isn't possible in a signed document: it would rewrite the file and "
       "invalidate the "
       "signatures"},
      {Err::SignedNeedsIncremental{},
       "this document is signed: rewriting it would invalidate its signatures (save it "
       "incrementally "
       "instead)"},
      {Err::Failed{"Rotate pages failed unexpectedly (boom); the document was not changed"},
       "Rotate pages failed unexpectedly (boom); the document was not changed"},
      {Err::Recognition{folium_ocr::OcrError::load("ocr engine", "no memory")},
       "loading ocr engine: no memory"},
  };
  ASSERT_EQ(cases.size(), 28u);
  ASSERT_EQ(std::variant_size_v<EditError::Value>, 28u);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& [error, message] = cases[i];
    EXPECT_EQ(static_cast<std::size_t>(error.kind()), i);
    EXPECT_EQ(error.message(), message) << i;
  }
  EXPECT_EQ(cases[26].first.kind(), EditError::Kind::Failed);
}

TEST(EditError, MeasureErrorOfItsOwnShowsItsText) {
  EditError e = Err::Measure{folium_measure::MeasureError::invalid("invalid page transform")};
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

TEST(EditError, SigningErrorIsKeptWhole) {
  const auto refusal = folium_sign::SignError::of(folium_sign::SignError::Kind::FieldSigned, "Ana");
  const EditError e = refusal;
  EXPECT_EQ(e.kind(), EditError::Kind::Sign);
  ASSERT_TRUE(e.get_if<Err::Sign>());
  EXPECT_EQ(e.get_if<Err::Sign>()->error, refusal);
  EXPECT_EQ(e.message(), "the field \"Ana\" is already signed");
}

TEST(EditError, LibraryErrorsNotBuiltKeepTheirWords) {
  const std::vector<std::pair<EditError, std::string>> cases = {
      {Err::Sign{folium_sign::SignError::not_built("signing")}, "signing is not built yet"},
      {Err::Optimize{folium_optimize::OptimizeError::not_built("optimisation")},
       "optimisation is not built yet"},
      {Err::Redact{folium_redact::RedactError::not_built("applying redactions")},
       "applying redactions is not built yet"},
      {Err::Editing{folium_edit::EditError::not_built("removing page marks")},
       "removing page marks is not built yet"},
      {Err::Measure{folium_measure::MeasureError::not_built("measuring")},
       "measuring is not built yet"},
      {Err::Accessibility{folium_a11y::A11yError::not_built("setting alternate text")},
       "setting alternate text is not built yet"},
      {Err::Print{"Report", folium_print::PrintError::OutOfRange{9, 2}},
       "Report: " + folium_print::PrintError(folium_print::PrintError::OutOfRange{9, 2}).message()},
  };
  for (const auto& [error, message] : cases) EXPECT_EQ(error.message(), message);
}

TEST(EditError, ComparesByVariantAndPayload) {
  EXPECT_EQ(EditError(Err::NothingToUndo{}), EditError(Err::NothingToUndo{}));
  EXPECT_NE(EditError(Err::NothingToUndo{}), EditError(Err::NothingToRedo{}));
  EXPECT_NE(EditError::failed("a"), EditError::failed("b"));
  EXPECT_NE(EditError(Err::Print{"x", folium_print::PrintError::NoPages{}}),
            EditError(Err::Print{"y", folium_print::PrintError::NoPages{}}));
  EXPECT_NE(EditError(Err::Sign{folium_sign::SignError::malformed("x")}),
            EditError(Err::Optimize{folium_optimize::OptimizeError::refused("x")}));
}

}  // namespace
