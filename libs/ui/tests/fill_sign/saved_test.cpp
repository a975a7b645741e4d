// The saved signature and initials: their equality, their settings keys and JSON form,
// the picture's Base64 text and its limits, their previews and textures, the signing
// graphic, the typed raster, and the two entries with their commands.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "folium/ui/app.hpp"
#include "folium/ui/app/signing.hpp"
#include "folium/ui/fill_sign/family.hpp"
#include "folium/ui/fill_sign/fill_sign.hpp"
#include "folium/ui/look/theme.hpp"
#include "test_names.hpp"
#include "../ui_harness.hpp"
#include "screen_names.hpp"

namespace {

using namespace fill_sign_test_names;
using folium_engine::signature_image::SignatureImage;
using namespace screen_test_names;
using nlohmann::json;
namespace uit = folium_ui::testing;

// Every byte starts at 255, then the loop overwrites the three colour bytes of each pixel, so the
// picture is opaque and of one grey. Width is widened to size_t before multiplying, which keeps
// the byte count out of 32-bit arithmetic. If from_pixels refuses the pixels, the test is marked
// failed and an empty picture comes back instead of a bad dereference.
SignatureImage sig_picture(std::uint32_t w, std::uint32_t h, std::uint8_t grey = 0) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 255);
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = grey;
  auto image = SignatureImage::from_pixels(std::move(rgba), w, h);
  EXPECT_TRUE(image);
  return image ? *image : SignatureImage{};
}

// Restoring goes into a newly created app, so what a test finds in its signing state comes from
// this text and not from an app used earlier.
std::unique_ptr<FoliumApp> restored_from(const std::string& text) {
  auto app = FoliumApp::create();
  app->restore(text);
  return app;
}

TEST(SavedSignatures, EqualityByValue) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const SavedSig a = fsg::Drawn{{{{0.5f, 1}, {2, 3}}}};
  EXPECT_EQ(a, SavedSig(fsg::Drawn{{{{0.5f, 1}, {2, 3}}}}));
  // The same two points, split into two strokes of one point each, make a different signature:
  // stroke boundaries count.
  EXPECT_NE(a, SavedSig(fsg::Drawn{{{{0.5f, 1}}, {{2, 3}}}}));
  // NaN is unequal to itself, so a drawing holding one differs even from itself. A comparison by
  // address or by raw bytes would call them equal.
  const SavedSig odd = fsg::Drawn{{{{nan, 1}}}};
  EXPECT_NE(odd, odd);
  // A trailing space counts; equality does not trim the text.
  EXPECT_NE(SavedSig(fsg::Typed{"Ada"}), SavedSig(fsg::Typed{"Ada "}));
  const SignatureImage p = sig_picture(3, 2);
  SignatureImage copy = p;
  // The copy gets its own PNG buffer with the same bytes, so the equality below holds only if
  // contents are compared, not buffer pointers.
  copy.png = folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(p.png->data(), p.png->data() + p.png->size()));
  EXPECT_EQ(SavedSig(fsg::Image{p}), SavedSig(fsg::Image{copy}));
  EXPECT_NE(SavedSig(fsg::Image{p}), SavedSig(fsg::Image{sig_picture(3, 2, 9)}));
  EXPECT_NE(SavedSig(fsg::Image{p}), SavedSig(fsg::Typed{"Ada"}));
}

TEST(SavedSignatures, SettingsKeysByKind) {
  const SignatureImage p = sig_picture(4, 2);
  const std::string data = fsg::image_data(p).get<std::string>();
  // Each row gives the expected value of the three signature keys. One key carries the value and
  // the other two are null, so saving one kind leaves no value of another kind behind.
  const struct {
    const char* name;
    SavedSig sig;
    json signature, text, image;
  } rows[] = {
      {"typed", fsg::Typed{" Ada "}, nullptr, " Ada ", nullptr},
      {"drawn", fsg::Drawn{{{{0.5f, 0.25f}}}}, json::parse("[[[0.5,0.25]]]"), nullptr, nullptr},
      {"picture", fsg::Image{p}, nullptr, nullptr, json{{"Image", data}}},
  };
  for (const auto& row : rows) {
    auto app = FoliumApp::create();
    signing_state_of(*app).signature = row.sig;
    signing_state_of(*app).initials = row.sig;
    const json j = json::parse(app->persist());
    EXPECT_EQ(j["signature"], row.signature) << row.name;
    EXPECT_EQ(j["signature_text"], row.text) << row.name;
    EXPECT_EQ(j["signature_image"], row.image) << row.name;
    EXPECT_EQ(j["initials"], fsg::to_json(row.sig)) << row.name;
    // Initials have a single key, whose value is an object with one entry named after the kind,
    // unlike the signature with its three keys.
    EXPECT_EQ(j["initials"].size(), 1u) << row.name;
    // The round trip must give back the same value, including the spaces around " Ada ".
    auto back = restored_from(j.dump());
    EXPECT_EQ(signing_state_of(*back).signature, std::optional<SavedSig>(row.sig)) << row.name;
    EXPECT_EQ(signing_state_of(*back).initials, std::optional<SavedSig>(row.sig)) << row.name;
  }
  // A bare variant name, an unknown one, or a picture's key holding another kind: ignored.
  auto bare = restored_from(R"({"initials":"Typed","signature_image":{"Typed":"x"}})");
  EXPECT_FALSE(signing_state_of(*bare).initials);
  EXPECT_FALSE(signing_state_of(*bare).signature);
  EXPECT_FALSE(signing_state_of(*restored_from(R"({"initials":{"Written":"x"}})")).initials);
  // An object naming two kinds at once is refused as a whole; neither of them is picked.
  EXPECT_FALSE(signing_state_of(*restored_from(R"({"initials":{"Typed":"x","Drawn":[]}})")).initials);
  // Text of spaces alone restores as no signature, while " Ada " above is kept untrimmed.
  EXPECT_FALSE(signing_state_of(*restored_from(R"({"signature_text":"   "})")).signature);
}

TEST(SavedSignatures, PictureTextLimitsAndAlphabet) {
  const SignatureImage p = sig_picture(2, 2);
  const std::string good = fsg::image_data(p).get<std::string>();
  ASSERT_TRUE(fsg::read_image_data(good));
  EXPECT_EQ(*fsg::read_image_data(good)->png, *p.png);
  // The longest text passes the length check and fails later, as what it is not.
  const std::string longest(fsg::kMaxImageData, 'A');
  ASSERT_FALSE(fsg::read_image_data(longest));
  EXPECT_NE(fsg::read_image_data(longest).error(), "signature image exceeds 4 MiB");
  // The limit is inclusive: a text of kMaxImageData characters gets past the length check, and one
  // character more is refused with the size message.
  EXPECT_EQ(fsg::read_image_data(longest + "A").error(), "signature image exceeds 4 MiB");
  std::string url = good;
  // Rewrites the text in the URL-safe Base64 alphabet, which the reader must refuse.
  for (char& c : url)
    if (c == '+') c = '-';
    else if (c == '/') c = '_';
  // With no '=' in the text, find gives npos and substr returns it whole. The list below then adds
  // a surplus '=' instead, so there is a wrongly padded case either way.
  const std::string unpadded = good.substr(0, good.find('='));
  // The added "-A==" makes sure a URL-safe character is present even when the picture's own text
  // had no '+' or '/' to replace.
  for (const json& bad : {json(5), json(url + "-A=="), json("_w=="), json(unpadded == good ? good + "=" : unpadded),
                          json("AQJ="), json("AQI=")})
    EXPECT_FALSE(fsg::read_image_data(bad)) << bad.dump();
}

TEST(SavedSignatures, PicturesAreFittedAndTheirTexturesMadeOnce) {
  Harness h({600, 400});
  const SignatureImage p = sig_picture(20, 10);
  fsg::PreviewCache cache;
  uit::Painted painted;
  uit::frame(h, 0, [&](Ui& ui) {
    painted = uit::painted_by(ui, [&] { fsg::paint_saved(ui, {100, 100, 300, 150}, SavedSig(fsg::Image{p}), cache, "saved-x"); });
    (void)fsg::image_texture(ui, p, cache, "saved-x");
  });
  // Painting and then asking for the texture under the same key uploads once, because the second
  // request finds the first one's texture in the cache.
  EXPECT_EQ(h.backend().uploaded, 1);
  // The box is 200 by 50 and the picture 20 by 10, so the scale is the smaller of 10 and 5. That
  // gives 100 by 50, centred across: x from 150 to 250, with the full height from 100 to 150.
  const auto box = painted.bounds_of({255, 255, 255, 255});
  EXPECT_FLOAT_EQ(box.x0, 150);
  EXPECT_FLOAT_EQ(box.x1, 250);
  EXPECT_FLOAT_EQ(box.y0, 100);
  EXPECT_FLOAT_EQ(box.y1, 150);
  // A different picture takes the place of the first.
  uit::frame(h, 1, [&](Ui& ui) { (void)fsg::image_texture(ui, sig_picture(20, 10, 40), cache, "saved-x"); });
  // The count is cumulative: one upload for the first picture and one for its replacement under
  // the same key.
  EXPECT_EQ(h.backend().uploaded, 2);
  // A drawing of only NaN points paints nothing.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  uit::frame(h, 2, [&](Ui& ui) {
    painted = uit::painted_by(ui, [&] {
      fsg::paint_saved(ui, {0, 0, 100, 50}, SavedSig(fsg::Drawn{{{{nan, nan}, {nan, 0}}}}), cache, "saved-y");
    });
  });
  EXPECT_TRUE(painted.vertices.empty());
}

TEST(SavedSignatures, SigningGraphics) {
  // An empty drawing still gives a graphic, one without strokes, whereas blank typed text further
  // down gives none.
  const auto empty = fsg::graphic(SavedSig(fsg::Drawn{}));
  ASSERT_TRUE(empty);
  ASSERT_TRUE(std::holds_alternative<folium_sign::graphic::Strokes>(*empty));
  EXPECT_TRUE(std::get<folium_sign::graphic::Strokes>(*empty).strokes.empty());
  const auto drawn = fsg::graphic(SavedSig(fsg::Drawn{{{{0.5f, 0.25f}}}}));
  EXPECT_EQ(std::get<folium_sign::graphic::Strokes>(*drawn).strokes[0][0],
            (folium_sign::graphic::Point{0.5, 0.25}));
  EXPECT_FALSE(fsg::graphic(SavedSig(fsg::Typed{"   "})));
  EXPECT_TRUE(std::holds_alternative<folium_sign::graphic::Outline>(*fsg::graphic(SavedSig(fsg::Typed{"Ada"}))));
  const SignatureImage p = sig_picture(5, 3);
  const auto pic = std::get<folium_sign::graphic::Image>(*fsg::graphic(SavedSig(fsg::Image{p})));
  EXPECT_EQ(pic.width, 5u);
  EXPECT_EQ(pic.height, 3u);
  EXPECT_EQ(pic.rgba, p.rgba);
}

// Checks colour and alpha bytes alike. An empty vector also counts as clear, so a preview that
// returns no pixels passes too.
bool all_clear(const std::vector<std::uint8_t>& px) {
  return std::all_of(px.begin(), px.end(), [](std::uint8_t b) { return b == 0; });
}

TEST(SavedSignatures, TypedRaster) {
  for (const std::string& text : {std::string(), std::string("   "), std::string(257, 'a')})
    EXPECT_TRUE(all_clear(fsg::script_preview(text, 120, 40))) << text.size();
  const std::uint32_t w = 200, h = 100;
  const auto o = fsg::script_preview("o", w, h);
  ASSERT_FALSE(all_clear(o));
  // Steps pixel by pixel, four bytes each. Alpha is either 0 or 255, so the raster has hard edges
  // with no partly covered pixels.
  for (std::size_t i = 0; i < o.size(); i += 4) {
    ASSERT_EQ(o[i], 0);
    ASSERT_TRUE(o[i + 3] == 0 || o[i + 3] == 255);
  }
  // Even-odd filling leaves the counter clear: a clear pixel with ink on all four sides.
  const auto ink = [&](std::uint32_t x, std::uint32_t y) { return o[(y * w + x) * 4 + 3] != 0; };
  bool counter = false;
  // Border pixels are left out, since they have no pixel beyond them on one side and could not be
  // enclosed. Both loops stop at the first enclosed pixel.
  for (std::uint32_t y = 1; y + 1 < h && !counter; ++y)
    for (std::uint32_t x = 1; x + 1 < w && !counter; ++x) {
      if (ink(x, y)) continue;
      bool l = false, r = false, u = false, d = false;
      for (std::uint32_t i = 0; i < x; ++i) l = l || ink(i, y);
      for (std::uint32_t i = x + 1; i < w; ++i) r = r || ink(i, y);
      for (std::uint32_t i = 0; i < y; ++i) u = u || ink(x, i);
      for (std::uint32_t i = y + 1; i < h; ++i) d = d || ink(x, i);
      counter = l && r && u && d;
    }
  EXPECT_TRUE(counter);
  // A long name is bound by the width: 2.5 % free at the sides at most, more above and below.
  const auto wide = fsg::script_preview("Augusta Ada King, Countess of Lovelace", w, h);
  // The bounds start inverted so that the first inked pixel sets them. A raster without ink would
  // leave wl at 200 and fail the check against 12.
  std::uint32_t wl = w, wr = 0, wt = h, wb = 0;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      if (wide[(y * w + x) * 4 + 3] != 0)
        wl = std::min(wl, x), wr = std::max(wr, x), wt = std::min(wt, y), wb = std::max(wb, y);
  // The free margin of 2.5 % of 200 pixels is 5, and the bound of 4 leaves one pixel for rounding.
  EXPECT_GE(wl, 4u);
  EXPECT_LE(wr, w - 4);
  // Ink must begin within 12 pixels of the left edge, which shows that the text fills the width.
  // The rows above and below stay free by more than 10 pixels because the height is not the limit.
  EXPECT_LE(wl, 12u);
  EXPECT_GT(wt, 10u);
  EXPECT_LT(wb, h - 10);
}

TEST(SavedSignatures, EntriesOfferWhatIsSaved) {
  auto app = FoliumApp::create();
  Harness h({800, 600});
  std::optional<std::string> chosen;
  // Each frame overwrites chosen, so it holds the answer of the last frame drawn. The state is
  // read anew in every frame, which lets the test change it between frames.
  const auto draw = [&](Ui& root) {
    Ui ui = root.child("entries", {10, 10, 260, 400});
    chosen = fsg::signature_entries(ui, 10, folium_ui::fill_sign_of(*app).state(),
                                    folium_ui::theme::Tokens::light_set());
  };
  const auto labels = [&] {
    std::vector<std::string> out;
    // A button without a label is listed by its description, so such buttons still count towards
    // the four expected below.
    for (const auto& n : h.ctx().registry().last_frame())
      if (n.role == loom_ui::gui::Role::Button) out.push_back(n.label.empty() ? n.description : n.label);
    return out;
  };
  uit::settle(h, 0, draw);
  EXPECT_EQ(labels(), (std::vector<std::string>{"Add signature", "Add initials"}));
  signing_state_of(*app).signature = fsg::Typed{"Ada Lovelace"};
  uit::settle(h, 1, draw);
  const auto shown = labels();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0], "Use signature");
  EXPECT_EQ(shown[3], "Add initials");
  const auto* use = folium_ui::testing::labelled(h, "Use signature");
  ASSERT_NE(use, nullptr);
  // The click is only queued here; the next frame acts on it and returns the command.
  h.ctx().registry().queue({use->id, loom_ui::gui::ActionKind::Click, {}});
  uit::frame(h, 2, draw);
  EXPECT_EQ(chosen, "sign.fill.signature");
  // Slot 0 of the previews belongs to the signature and is filled once its entry has been drawn.
  EXPECT_TRUE(signing_state_of(*app).previews[0]);
  // Removing it turns the entry back into Add.
  signing_state_of(*app).signature.reset();
  uit::frame(h, 3, draw);
  EXPECT_EQ(labels(), (std::vector<std::string>{"Add signature", "Add initials"}));
}

}  // namespace
