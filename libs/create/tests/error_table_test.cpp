// The creation error's table: every kind has its template and a sample of each fills it;
// a file's name and an image reader's diagnostic are shown as data.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "folium/create/create.hpp"
#include "folium/testing/error_table.hpp"

namespace folium_create {
namespace {

#pragma GCC diagnostic error "-Wswitch"
std::optional<CreateError> create_sample(CreateError::Kind kind) {
  using K = CreateError::Kind;
  // There is deliberately no default label: with -Wswitch raised to an error above, a kind added
  // to the enum stops the build here until it gets a sample. A default would silence that.
  switch (kind) {
    case K::Message: return CreateError("the page's content changed");
    // A file's error wraps another error as its reason, so this sample fills the name and a nested
    // message together.
    case K::File: return CreateError::file("scan.jpg", CreateError::of(K::NotJpeg));
    case K::Decode: return CreateError::decode("image too large");
    case K::ColourComponents: return CreateError::of(kind, 2);
    case K::Undrawable: return CreateError::undrawable(U'\u4E2D', 4);
    case K::SpaceNotExported: return CreateError::space_not_exported("Separation");
    case K::TooLargeToExport: return CreateError::too_large_to_export(20000, 30000);
    case K::BitsPerComponent: return CreateError::bits_per_component(3);
    case K::Cos: return CreateError::cos(folium_cos::CosError::missing_object(4));
    case K::TiffColourType: return CreateError::tiff_colour_type({8, TiffColour::Palette, 3, 1});
    // The kinds from here on carry no values, so the kind alone makes the sample. A kind whose
    // template gains a placeholder has to move up to a case of its own.
    case K::NoColourSpace:
    case K::DamagedColourSpace:
    case K::DamagedIcc:
    case K::IccComponents:
    case K::NestedIndexed:
    case K::NoLookupTable:
    case K::ShortImageData:
    case K::JpegInFilters:
    case K::Jpeg2000Export:
    case K::Jbig2Export:
    case K::CcittExport:
    case K::NoSize:
    case K::NotAnImageObject:
    case K::ClipboardImage:
    case K::ImageDpi:
    case K::NoImages:
    case K::NotAnImage:
    case K::NoImageInFile:
    case K::NotJpeg:
    case K::TruncatedJpegMarker:
    case K::TruncatedJpegSegmentLength:
    case K::InvalidJpegSegmentLength:
    case K::TruncatedJpegSegment:
    case K::BadFrameHeader:
    case K::NoImageSize:
    case K::Jp2WithoutHeader:
    case K::Jp2WithoutSize:
    case K::BadImageHeader:
    case K::DamagedJp2:
    case K::UnusualJp2Size:
    case K::PageSize:
    case K::NoPageTree:
    case K::ImageTooLarge:
    case K::NoMemory:
    case K::UnexpectedPalette:
    case K::PngUnreadable:
    case K::PngEndsEarly:
    case K::PngNotWritten:
    case K::TiffUnreadable:
    case K::TiffNoSize:
    case K::TiffSampleFormat:
    case K::FewerPixels:
    case K::TiffNotWritable:
    case K::TiffNotStarted:
    case K::TiffNotWritten:
    case K::EmptyImage:
    case K::OverLimit:
    case K::GifNoPicture:
    case K::GifNoColourTable:
    case K::GifUnreadable:
    case K::BmpUnreadable:
    case K::JpegSize:
    case K::DamagedPicture:
      return CreateError::of(kind);
  }
  // Every enumerator returns above, so this is reached only by a number cast to Kind that names
  // none of them.
  return std::nullopt;
}

TEST(CreateErrorTable, EveryKindHasATemplateItsValuesFill) {
  folium_testing::expect_error_table<CreateError>(create_sample);
}

// The parts are bits, model, photometric number and samples. The palette row leaves out its number
// 3 and its single sample, while the Other row has to say both 32845 and 2.
TEST(CreateErrorTable, ATiffColourTypeIsNamedByItsParts) {
  EXPECT_EQ(CreateError::tiff_colour_type({8, TiffColour::Palette, 3, 1}).message(),
            "8-bit palette TIFF images aren't supported yet");
  // A model without a name of its own is named by its number.
  EXPECT_EQ(CreateError::tiff_colour_type({16, TiffColour::Other, 32845, 2}).message(),
            "16-bit photometric 32845 (2 samples) TIFF images aren't supported yet");
  // Through a catalogue, every part is looked up: here each is marked as the catalogue's.
  const folium_feature::Translate marked = [](std::string_view text) -> std::string_view {
    // The keys are the English templates with their placeholders, so rewording a template means
    // changing it here as well. Text without an entry comes back as it went in.
    if (text == "{bits}-bit {colour} ({samples} samples)") return "<{colour}/{bits}/{samples}>";
    if (text == "photometric {number}") return "#{number}";
    return text;
  };
  // 32845 first fills "#{number}" and gives "#32845", which then stands for {colour} in the outer
  // template. The outer template puts the colour before the bits, which shows that values are
  // placed by name and not by position.
  EXPECT_EQ(say(TiffColourType{16, TiffColour::Other, 32845, 2}, marked), "<#32845/16/2>");
}

TEST(CreateErrorTable, AFilesRefusalIsSaidBehindItsName) {
  const auto refusal = CreateError::file("scan.jpg", CreateError::of(CreateError::Kind::ColourComponents, 2));
  EXPECT_EQ(refusal.message(), "scan.jpg: 2 colour components are not supported");
  EXPECT_EQ(refusal.name(), "scan.jpg");
  EXPECT_EQ(refusal.text(), "2 colour components are not supported");
  // Taking the name off gives back an error equal to the one that was wrapped, value 2 included,
  // not merely one with the same text.
  EXPECT_EQ(refusal.without_name(), CreateError::of(CreateError::Kind::ColourComponents, 2));
  // A name and a diagnostic that read as placeholders stay as written.
  EXPECT_EQ(CreateError::file("{reason}.png", std::string("{name}")).message(), "{reason}.png: {name}");
  // The tab is shown as an escape, since the raw character would be invisible in the message, and
  // its code point is padded to four hex digits. The 2 is the line of the text.
  EXPECT_EQ(CreateError::undrawable(U'\t', 2).message(),
            "the standard fonts can't draw \"\\t\" (U+0009) in the text (line 2); only Western "
            "European characters can be written there for now");
}

}  // namespace
}  // namespace folium_create
