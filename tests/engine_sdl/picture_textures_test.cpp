/*
 * Checks how PictureTextures turns a Picture into something to draw: a texture for one size and
 * tint, a small texture of stored pixels to be drawn in slices, or no texture at all, with parts
 * packed while drawing. The tests use SDL's software renderer on a surface in memory, so they can
 * read the packed pixels back and compare them exactly without a window. For the large picture,
 * resizeRgba() and packPixels() give the expected pixels, whether the drawn ones came from get(),
 * drawDirect(), prepare() or adoptPrepared(). The last test needs no renderer: it compares
 * sliceSpans() with a table of spans.
 */
#include "engine/sdl/picture_textures.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/sdl/picture_scaler.hpp"
#include "engine/sdl/picture_slices.hpp"
#include "engine/sdl/texture_formats.hpp"

namespace engine::sdl {
namespace {

class PictureTexturesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // 32 bits per pixel, so that drawn() can read the surface's rows as Uint32 values.
        target_.reset(SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888));
        renderer_.reset(SDL_CreateSoftwareRenderer(target_.get()));
        ASSERT_TRUE(renderer_);
    }
    // Declared before the renderer that draws on it: members are destroyed in reverse order, so
    // the renderer goes first and never outlives its surface.
    SurfacePtr target_;
    RendererPtr renderer_;
};

TEST_F(PictureTexturesTest, MakesOneVariantPerSizeAndTintAndReusesIt) {
    PictureTextures textures(renderer_.get());
    const auto picture = Picture::solid(8, 8, Color::white());
    // The source is 8 x 8 but the variant is made at the drawn size, 20 x 20, with the tint
    // already multiplied into its pixels, so the caller must not tint it again.
    const auto a = textures.get(*picture, 20, 20, 0xFF0000);
    ASSERT_NE(a.texture, nullptr);
    EXPECT_TRUE(a.tintBaked);
    int w = 0;
    int h = 0;
    SDL_QueryTexture(a.texture, nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 20);
    EXPECT_EQ(textures.get(*picture, 20, 20, 0xFF0000).texture, a.texture);
    // A baked tint belongs to the texture's pixels, so another tint at the same size needs a
    // texture of its own. Of the three requests so far the second was a repeat, which leaves two
    // textures.
    EXPECT_NE(textures.get(*picture, 20, 20, 0x00FF00).texture, a.texture);
    EXPECT_EQ(textures.textureCount(), 2U);
    EXPECT_TRUE(textures.opaque(*picture));
}

TEST_F(PictureTexturesTest, AnAnimatedPictureFallsBackToTintingWhileDrawing) {
    PictureTextures textures(renderer_.get());
    const auto picture = Picture::solid(8, 8, {1, 1, 1, 0.5F});
    // Each size from 1 x 1 up to the limit is a new variant, so the loop uses up all that one
    // picture may have. The request for 40 x 40 after it is a further one only as long as the
    // limit stays below 40.
    for (int size = 1; size <= static_cast<int>(PictureTextures::kMaxVariantsPerPicture); ++size) {
        ASSERT_TRUE(textures.get(*picture, size, size, 0x336699).tintBaked);
    }
    const auto fallback = textures.get(*picture, 40, 40, 0x336699);
    ASSERT_NE(fallback.texture, nullptr);
    EXPECT_FALSE(fallback.tintBaked) << "the caller must tint this one";
    // The fallback must not push the picture past its limit either, or an animation that changes
    // size on each frame would keep adding textures.
    EXPECT_LE(textures.textureCount(), PictureTextures::kMaxVariantsPerPicture);
    EXPECT_FALSE(textures.opaque(*picture));

    // Runs kKeepFrames + 1 times, one frame more than a variant is kept without being drawn.
    // Nothing calls get() in between, as that would count as a use.
    for (int i = 0; i <= PictureTextures::kKeepFrames; ++i) {
        textures.endFrame();
    }
    EXPECT_EQ(textures.textureCount(), 0U) << "variants not drawn for a while are released";
}

// An opaque picture needs no alpha channel, so its texture can have the RGB888 layout of the
// output; a translucent one must keep its alpha and gets ARGB8888.
TEST_F(PictureTexturesTest, OpaquePicturesUseTheOutputsLayoutAndEachTextureHasItsOwnId) {
    PictureTextures textures(renderer_.get(), textureFormatsFor(SDL_PIXELFORMAT_RGB888));
    const auto opaque = Picture::solid(8, 8, Color::white());
    const auto translucent = Picture::solid(8, 8, {1, 1, 1, 0.5F});
    auto formatOf = [](SDL_Texture* t) {
        Uint32 format = 0;
        SDL_QueryTexture(t, &format, nullptr, nullptr, nullptr);
        return format;
    };
    // Width and height differ so that swapping them would show in the sizes checked below.
    const auto a = textures.get(*opaque, 10, 12, 0xFFFFFF);
    const auto b = textures.get(*translucent, 10, 12, 0xFFFFFF);
    ASSERT_NE(a.texture, nullptr);
    ASSERT_NE(b.texture, nullptr);
    EXPECT_EQ(formatOf(a.texture), static_cast<Uint32>(SDL_PIXELFORMAT_RGB888));
    EXPECT_EQ(formatOf(b.texture), static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888));
    EXPECT_EQ(a.width, 10);
    EXPECT_EQ(a.height, 12);
    // The id tells variants apart without comparing texture pointers: it stays the same for a
    // repeated request, and differs for another picture or another tint.
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(textures.get(*opaque, 10, 12, 0xFFFFFF).id, a.id) << "the same variant";
    EXPECT_NE(textures.get(*opaque, 10, 12, 0x00FF00).id, a.id);
}

// A picture of 0 x 0 pixels has nothing to resize; get() must answer with a null texture, which a
// caller has to check for.
TEST_F(PictureTexturesTest, BrokenPicturesGiveNothing) {
    PictureTextures textures(renderer_.get());
    const Picture empty(0, 0, {});
    EXPECT_EQ(textures.get(empty, 10, 10, 0xFFFFFF).texture, nullptr);
}

// What a texture leaves on a cleared target, as packed pixels.
std::vector<Uint32> drawn(SDL_Renderer* renderer, SDL_Surface* target, SDL_Texture* texture,
                          int width, int height) {
    // Clearing to the same opaque black each time makes two results comparable even for
    // translucent textures, which are blended with what is below them.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect where{0, 0, width, height};
    SDL_RenderCopy(renderer, texture, nullptr, &where);
    std::vector<Uint32> pixels;
    for (int y = 0; y < height; ++y) {
        // The pitch is in bytes and may be more than width * 4, so the row is found with byte
        // arithmetic first and only then read as Uint32.
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const std::uint8_t*>(target->pixels) + y * target->pitch);
        pixels.insert(pixels.end(), row, row + width);
    }
    return pixels;
}

TEST_F(PictureTexturesTest, AStretchedPictureKeepsItsStoredPixelsAtItsFullSize) {
    // A translucent 5 x 5 picture whose middle row and column stretch to 30 x 20.
    std::vector<std::uint8_t> stored;
    // Over the 25 pixels red rises from 0 to 240, blue falls from 250 to 10 and alpha rises from
    // 100 to 244: no channel wraps, no two pixels are alike and none is opaque or fully
    // transparent. A misplaced row or column would therefore show.
    for (int i = 0; i < 25; ++i) {
        stored.insert(stored.end(), {static_cast<std::uint8_t>(i * 10), 90,
                                     static_cast<std::uint8_t>(250 - i * 10),
                                     static_cast<std::uint8_t>(100 + i * 6)});
    }
    // The same picture in three forms: 5 x 5 stored pixels standing for 30 x 20, those pixels
    // expanded to a real 30 x 20, and the stored pixels as a plain 5 x 5 picture. The last two are
    // the references for the sliced and the resized case.
    const Picture stretched(30, 20, 5, 5, stored, "stretched");
    const Picture full(30, 20, stretched.expanded(), "full");
    const Picture small(5, 5, stored, "small");
    PictureTextures textures(renderer_.get());

    // At its full size: a texture of the stored pixels, to be drawn in slices.
    const auto sliced = textures.get(stretched, 30, 20, 0xFFCC88);
    ASSERT_NE(sliced.texture, nullptr);
    EXPECT_TRUE(sliced.sliced);
    EXPECT_TRUE(sliced.tintBaked);
    EXPECT_EQ(sliced.width, 5);
    // The size reported is that of the texture, 5 x 5, not the 30 x 20 asked for; the caller has
    // to stretch the slices over the full size itself.
    EXPECT_EQ(sliced.height, 5);
    const auto same = textures.get(small, 5, 5, 0xFFCC88);
    // A plain 5 x 5 picture with the same tint gives the reference, which shows that the stored
    // pixels went into the texture without being resized.
    EXPECT_EQ(drawn(renderer_.get(), target_.get(), sliced.texture, 5, 5),
              drawn(renderer_.get(), target_.get(), same.texture, 5, 5));
    EXPECT_FALSE(textures.get(full, 30, 20, 0xFFCC88).sliced);

    // At any other size (a panel popping in): the full picture resized.
    const auto a = textures.get(stretched, 45, 31, 0xFFCC88);
    // Neither side of 45 x 31 is a whole multiple of 30 x 20, so both pictures go through a real
    // resize, and the stretched one has to match its expanded form pixel for pixel.
    const auto b = textures.get(full, 45, 31, 0xFFCC88);
    ASSERT_NE(a.texture, nullptr);
    ASSERT_NE(b.texture, nullptr);
    EXPECT_FALSE(a.sliced);
    EXPECT_EQ(drawn(renderer_.get(), target_.get(), a.texture, 45, 31),
              drawn(renderer_.get(), target_.get(), b.texture, 45, 31));
    EXPECT_FALSE(textures.get(stretched, 29, 20, 0xFFCC88).sliced) << "resized by default";

    // Keeping large pictures, a pixel or two off its full size is drawn in slices too; further
    // off, or smaller than its stored pixels, it is resized.
    PictureTextures kept(renderer_.get());
    kept.setKeepLargePictures(true);
    // The first three are at most two pixels off 30 x 20 on either side, larger or smaller; 27 and
    // 23 are three off, on one side each, which is enough to have the picture resized.
    for (const auto& [w, h, slices] :
         {std::tuple{29, 20, true}, std::tuple{28, 22, true}, std::tuple{31, 19, true},
          std::tuple{27, 20, false}, std::tuple{30, 23, false}}) {
        const auto d = kept.get(stretched, w, h, 0xFFCC88);
        ASSERT_NE(d.texture, nullptr);
        EXPECT_EQ(d.sliced, slices) << w << " x " << h;
        if (slices) {
            EXPECT_EQ(d.width, 5);
            EXPECT_EQ(d.height, 5);
        }
    }
    // 2 x 4 is within two pixels of the full 4 x 4, but its width of 2 is less than the 3 stored
    // columns, so the unstretched ends would not fit and it must be resized.
    const Picture tiny(4, 4, 3, 3, std::vector<std::uint8_t>(36, 200), "tiny");
    EXPECT_FALSE(kept.get(tiny, 2, 4, 0xFFFFFF).sliced);
}

// A 97 x 61 picture with every pixel its own colour, and where the tests draw it, tinted.
constexpr int kLargeW = 97;
constexpr int kLargeH = 61;
// Covers x 13 to 312 and y 40 to 289 of the 320 x 320 target, which leaves a black margin on all
// four sides where stray pixels would show. Its 300 * 250 = 75000 pixels are more than
// PictureTextures::kDirectPixels (65536), so the picture counts as large.
constexpr SDL_Rect kLargeDst{13, 40, 300, 250};
constexpr std::uint32_t kLargeTint = 0xFFD0A0;
constexpr int kLargeOut = 320;

std::vector<std::uint8_t> largePixels() {
    std::vector<std::uint8_t> px;
    for (int i = 0; i < kLargeW * kLargeH; ++i) {
        // Alpha is 255 throughout, as only an opaque picture may be drawn without a texture. The
        // third channel takes its remainder before the subtraction, so it cannot go negative.
        for (const int channel : {i * 5, i * 11 + 40, 255 - i % 256, 255}) {
            px.push_back(static_cast<std::uint8_t>(channel % 256));
        }
    }
    return px;
}

// The target shows the picture resized to kLargeDst and tinted, and black around it.
void expectResizedLargePicture(const SDL_Surface& target, const std::vector<std::uint8_t>& px,
                               const TextureFormats& formats) {
    const SDL_Rect dst = kLargeDst;
    // Resized in one go, this is the reference for pictures drawn in pieces or made in bands:
    // seams between those would show as differences from it.
    const auto whole = resizeRgba(px, kLargeW, kLargeH, dst.w, dst.h);
    std::vector<Uint32> expected(static_cast<std::size_t>(dst.w));
    int wrong = 0;
    for (int y = 0; y < kLargeOut; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const std::uint8_t*>(target.pixels) + y * target.pitch);
        const bool inside = y >= dst.y && y < dst.y + dst.h;
        if (inside) {
            // Packs one row of the reference just as it should appear on the target. For y = 41
            // that is row 1 of the resized picture, starting at byte 1 * 300 * 4 = 1200.
            packPixels(whole.data() + static_cast<std::size_t>(y - dst.y) * dst.w * 4,
                       expected.size(), formats.opaque, kLargeTint, expected.data());
        }
        for (int x = 0; x < kLargeOut; ++x) {
            const bool in = inside && x >= dst.x && x < dst.x + dst.w;
            const Uint32 want = in ? expected[static_cast<std::size_t>(x - dst.x)] : 0U;
            // The top byte is masked out because RGB888 leaves it unused. The count goes up for
            // each differing pixel, but only the first three are reported, so a wholly wrong
            // picture doesn't flood the output.
            if ((row[x] & 0xFFFFFFU) != (want & 0xFFFFFFU) && ++wrong <= 3) {
                ADD_FAILURE() << "at (" << x << ", " << y << "): " << std::hex << row[x]
                              << " instead of " << want;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// A large picture drawn on a software renderer's surface, as the page draws its background.
class LargePictureOnTheSoftwareRenderer : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(renderer); }

    // The members are initialised in the order they are declared, and later ones use earlier ones:
    // the renderer needs the target, the picture needs px. Keep that order when adding or moving
    // members; it also destroys the renderer before its surface.
    const SurfacePtr target{
        SDL_CreateRGBSurfaceWithFormat(0, kLargeOut, kLargeOut, 32, SDL_PIXELFORMAT_RGB888)};
    const RendererPtr renderer{SDL_CreateSoftwareRenderer(target.get())};
    const TextureFormats formats = textureFormatsFor(SDL_PIXELFORMAT_RGB888);
    const std::vector<std::uint8_t> px = largePixels();
    const Picture picture{kLargeW, kLargeH, px, "large"};
    const SDL_Rect dst = kLargeDst;
};

// A large opaque picture on the software renderer keeps no texture: its parts are packed from its
// pixels as they are redrawn, and show exactly what a texture of the whole would.
TEST_F(LargePictureOnTheSoftwareRenderer,
       ALargeOpaquePictureShowsWhatItsTextureWouldWhereverItIsCut) {
    PictureTextures textures(renderer.get(), formats);

    const auto drawable = textures.get(picture, dst.w, dst.h, kLargeTint);
    EXPECT_TRUE(drawable.direct);
    EXPECT_EQ(drawable.texture, nullptr);
    EXPECT_TRUE(drawable.tintBaked);
    EXPECT_EQ(textures.textureCount(), 0U);
    EXPECT_EQ(textures.get(picture, dst.w, dst.h, kLargeTint).id, drawable.id)
        << "the same variant";
    // Even without a texture the id changes with the size, so it can still tell that the picture
    // would look different.
    EXPECT_NE(textures.get(picture, dst.w + 1, dst.h, kLargeTint).id, drawable.id);

    // Drawn in pieces that cut it at odd places, one reaching past its edges, none overlapping.
    SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer.get());
    // The same colour as kLargeTint, 0xFFD0A0, split into channels; expectResizedLargePicture()
    // packs its reference with that constant, so the two must change together.
    const SDL_Color tint{0xFF, 0xD0, 0xA0, 255};
    // The five pieces tile the 320 x 320 target exactly: x splits at 100 above y = 77, and at 57
    // and 58 below it. The piece one pixel wide would show a resize that depends on where the cut
    // begins.
    for (const SDL_Rect clip :
         {SDL_Rect{0, 0, 100, 77}, SDL_Rect{100, 0, 220, 77}, SDL_Rect{0, 77, 57, 243},
          SDL_Rect{57, 77, 1, 243}, SDL_Rect{58, 77, 262, 243}}) {
        textures.drawDirect(picture, dst, clip, tint, SDL_BLENDMODE_NONE);
    }
    // SDL may queue drawing commands; they have to be carried out before the surface's pixels are
    // read.
    SDL_RenderFlush(renderer.get());
    expectResizedLargePicture(*target, px, formats);
}

// Kept as a texture at its drawn size instead (the page's choice), the same picture is made once
// and shows the same pixels, copied whole or in the same pieces.
TEST_F(LargePictureOnTheSoftwareRenderer, ALargePictureKeptAsATextureShowsTheSamePixels) {
    PictureTextures textures(renderer.get(), formats);
    // Has to come before get(), which otherwise answers with a direct drawable for a picture of
    // this size.
    textures.setKeepLargePictures(true);

    const auto drawable = textures.get(picture, dst.w, dst.h, kLargeTint);
    ASSERT_FALSE(drawable.direct);
    ASSERT_NE(drawable.texture, nullptr);
    EXPECT_TRUE(drawable.tintBaked);
    EXPECT_EQ(drawable.width, dst.w);
    EXPECT_EQ(drawable.height, dst.h);
    EXPECT_EQ(textures.textureCount(), 1U);
    EXPECT_EQ(textures.get(picture, dst.w, dst.h, kLargeTint).texture, drawable.texture)
        << "made once";

    for (const bool pieces : {false, true}) {
        SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
        SDL_RenderClear(renderer.get());
        // Without blending the copy replaces the target's pixels, so what is compared is the
        // texture's own content.
        SDL_SetTextureBlendMode(drawable.texture, SDL_BLENDMODE_NONE);
        if (pieces) {
            for (const SDL_Rect clip : {SDL_Rect{0, 0, 100, 77}, SDL_Rect{100, 0, 220, 77},
                                        SDL_Rect{0, 77, 57, 243}, SDL_Rect{57, 77, 263, 243}}) {
                // Each piece copies to the full destination and lets the clip cut it, so the
                // texture is never scaled and the pieces line up.
                SDL_RenderSetClipRect(renderer.get(), &clip);
                SDL_RenderCopy(renderer.get(), drawable.texture, nullptr, &dst);
            }
            SDL_RenderSetClipRect(renderer.get(), nullptr);
        } else {
            SDL_RenderCopy(renderer.get(), drawable.texture, nullptr, &dst);
        }
        SDL_RenderFlush(renderer.get());
        expectResizedLargePicture(*target, px, formats);
    }
}

// How many pixels of `texture` drawn over kLargeDst differ from largePixels() resized whole.
int wrongPixelsOfLargeDrawn(SDL_Renderer* renderer, const SDL_Surface& target, SDL_Texture* texture,
                            const std::vector<std::uint8_t>& px, const TextureFormats& formats) {
    // Unlike expectResizedLargePicture(), this looks only inside the destination, expects no tint,
    // and returns the count so that the caller can add its own message.
    const SDL_Rect dst = kLargeDst;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    // White leaves the colours as they are; a colour mod set on the texture earlier would
    // otherwise change them.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_RenderCopy(renderer, texture, nullptr, &dst);
    SDL_RenderFlush(renderer);
    const auto whole = resizeRgba(px, kLargeW, kLargeH, dst.w, dst.h);
    std::vector<Uint32> expected(static_cast<std::size_t>(dst.w));
    int wrong = 0;
    for (int y = dst.y; y < dst.y + dst.h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const std::uint8_t*>(target.pixels) + y * target.pitch);
        packPixels(whole.data() + static_cast<std::size_t>(y - dst.y) * dst.w * 4, expected.size(),
                   formats.opaque, 0xFFFFFF, expected.data());
        for (int x = dst.x; x < dst.x + dst.w; ++x) {
            if ((row[x] & 0xFFFFFFU) !=
                (expected[static_cast<std::size_t>(x - dst.x)] & 0xFFFFFFU)) {
                ++wrong;
            }
        }
    }
    return wrong;
}

// Made ahead in bands of rows, the texture is the one get() then draws (no other is made), with
// the same pixels as made at once; a picture get() draws direct gets none ahead.
TEST_F(LargePictureOnTheSoftwareRenderer, ATextureMadeAheadInBandsIsTheOneDrawnWithTheSamePixels) {
    {
        PictureTextures direct(renderer.get(), formats);
        // With no wish to keep large pictures, this one is drawn direct, so there is nothing to
        // make: prepare() reports that it is done on its first call, though 7 rows are far fewer
        // than 250.
        EXPECT_TRUE(direct.prepare(picture, dst.w, dst.h, 7));
        EXPECT_EQ(direct.textureCount(), 0U);
    }
    PictureTextures textures(renderer.get(), formats);
    textures.setKeepLargePictures(true);
    // Starts at 1 because the call that returns true ends the loop without running its body.
    int calls = 1;
    while (!textures.prepare(picture, dst.w, dst.h, 37)) {
        ++calls;
        EXPECT_EQ(textures.textureCount(), 0U) << "kept only once all its rows are made";
    }
    // The number of bands, rounded up: (250 + 36) / 37 = 7, six of 37 rows and a last one of 28.
    EXPECT_EQ(calls, (dst.h + 36) / 37);
    EXPECT_EQ(textures.textureCount(), 1U);
    EXPECT_TRUE(textures.prepare(picture, dst.w, dst.h, 37)) << "made already";
    // prepare() takes no tint, so what it makes is the untinted variant; asking for white finds
    // it, and the count stays at 1.
    const auto untinted = textures.get(picture, dst.w, dst.h, 0xFFFFFF);
    EXPECT_EQ(textures.textureCount(), 1U);
    ASSERT_NE(untinted.texture, nullptr);
    EXPECT_FALSE(untinted.direct);

    // It shows the picture resized as a whole.
    EXPECT_EQ(wrongPixelsOfLargeDrawn(renderer.get(), *target, untinted.texture, px, formats), 0);
}

// Pixels kept from a prepare() (as a later start reads them back) give a new set of textures
// the texture it would make, without making it; pixels that are not there make none.
TEST_F(LargePictureOnTheSoftwareRenderer, PreparedPixelsKeptAndAdoptedDrawAsTheTextureMadeAhead) {
    std::vector<Uint32> kept;
    {
        PictureTextures textures(renderer.get(), formats);
        textures.setKeepLargePictures(true);
        // Set before the first prepare(), so that the pixels of all the bands are kept for
        // takePrepared().
        textures.setKeepPrepared(true);
        EXPECT_EQ(textures.preparedFormat(picture), formats.opaque);
        // The work is done in the condition: four calls make the 250 rows, three bands of 64 and
        // one of 58.
        while (!textures.prepare(picture, dst.w, dst.h, 64)) {
        }
        kept = textures.takePrepared();
        EXPECT_TRUE(textures.takePrepared().empty()) << "handed over once";
    }
    // One packed pixel for each place of the destination, 300 * 250 = 75000, with no padding
    // between rows.
    ASSERT_EQ(kept.size(), static_cast<std::size_t>(dst.w) * static_cast<std::size_t>(dst.h));
    // Tries both ways to hand the pixels over: a function that writes them into the memory it is
    // given, and a finished buffer. Each round starts with a new PictureTextures, so nothing is
    // left from the one before.
    for (const bool inPlace : {true, false}) {
        PictureTextures textures(renderer.get(), formats);
        textures.setKeepLargePictures(true);
        const bool adopted =
            inPlace ? textures.adoptPrepared(picture, dst.w, dst.h,
                                             [&kept](std::span<Uint32> out) {
                                                 // Copies all 75000 pixels without looking at the
                                                 // span's length, so the span must have room for the
                                                 // whole picture. Returning true says that it has
                                                 // been filled.
                                                 std::copy(kept.begin(), kept.end(), out.begin());
                                                 return true;
                                             })
                    : textures.adoptPrepared(picture, dst.w, dst.h, kept);
        ASSERT_TRUE(adopted) << inPlace;
        EXPECT_TRUE(textures.prepare(picture, dst.w, dst.h, 64)) << "nothing left to make";
        const auto untinted = textures.get(picture, dst.w, dst.h, 0xFFFFFF);
        EXPECT_EQ(textures.textureCount(), 1U);
        ASSERT_NE(untinted.texture, nullptr);
        EXPECT_EQ(wrongPixelsOfLargeDrawn(renderer.get(), *target, untinted.texture, px, formats),
                  0)
            << inPlace;
    }
    PictureTextures textures(renderer.get(), formats);
    EXPECT_FALSE(
        textures.adoptPrepared(picture, dst.w, dst.h, [](std::span<Uint32>) { return false; }));
    // The kept 75000 pixels don't fill 300 x 251, which takes 75300. Refused pixels must leave no
    // texture behind, as the count below confirms.
    EXPECT_FALSE(textures.adoptPrepared(picture, dst.w, dst.h + 1, kept)) << "another size";
    EXPECT_EQ(textures.textureCount(), 0U);
}

TEST(PictureTexturesDirect, OnlyLargeOpaquePicturesOnTheSoftwareRendererGoWithoutATexture) {
    const SurfacePtr target(
        SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888));
    const RendererPtr renderer(SDL_CreateSoftwareRenderer(target.get()));
    ASSERT_TRUE(renderer);
    PictureTextures textures(renderer.get());
    const auto opaque = Picture::solid(100, 100, Color::white());
    // Only just short of opaque, which is still enough to need blending and so a texture.
    const auto translucent = Picture::solid(100, 100, {1, 1, 1, 0.99F});
    const int side = 256;  // side * side is kDirectPixels
    static_assert(256L * 256L == PictureTextures::kDirectPixels);
    EXPECT_TRUE(textures.get(*opaque, side, side, 0xFFFFFF).direct);
    // 512 x 128 is 65536 pixels again: the number of pixels decides, not the length of a side. One
    // row less than 256 x 256 gives 65280, below the limit, and a texture is made.
    EXPECT_TRUE(textures.get(*opaque, 2 * side, side / 2, 0xFFFFFF).direct);
    const auto small = textures.get(*opaque, side, side - 1, 0xFFFFFF);
    EXPECT_FALSE(small.direct);
    EXPECT_NE(small.texture, nullptr);
    const auto see = textures.get(*translucent, side, side, 0xFFFFFF);
    EXPECT_FALSE(see.direct);
    EXPECT_NE(see.texture, nullptr);
    // Only the small and the translucent picture made a texture; the two direct requests added
    // none.
    EXPECT_EQ(textures.textureCount(), 2U);
}

TEST(PictureSlices, SplitAnAxisAsThePictureStretchesIt) {
    struct Case {
        int full;
        int stored;
        std::vector<SliceSpan> spans;  // src, srcSize, dst, dstSize
    };
    // The element at stored / 2 is the one that stretches. For 30 from 5 that is element 2: two
    // are copied before it and two after it, and it fills the remaining 30 - 4 = 26. For 6 from 2
    // it is element 1, the last, so no third span follows. Nothing stored, or more stored than the
    // full length, gives no spans.
    const std::vector<Case> cases = {
        {30, 5, {{0, 2, 0, 2}, {2, 1, 2, 26}, {3, 2, 28, 2}}},
        {5, 5, {{0, 5, 0, 5}}},  // not stretched: one copy
        {7, 1, {{0, 1, 0, 7}}},
        {6, 2, {{0, 1, 0, 1}, {1, 1, 1, 5}}},
        {4, 0, {}},
        {3, 4, {}},
    };
    for (const Case& c : cases) {
        const SliceSpans got = sliceSpans(c.full, c.stored);
        // Has to stop the test when the counts differ, since the loop below reads as many spans as
        // the table expects.
        ASSERT_EQ(got.count, static_cast<int>(c.spans.size())) << c.full << " from " << c.stored;
        for (std::size_t i = 0; i < c.spans.size(); ++i) {
            const SliceSpan& g = got.spans[i];
            const SliceSpan& e = c.spans[i];
            // Put into vectors, the four numbers are compared together, and a failure prints them
            // all.
            EXPECT_EQ(std::vector<int>({g.src, g.srcSize, g.dst, g.dstSize}),
                      std::vector<int>({e.src, e.srcSize, e.dst, e.dstSize}))
                << c.full << " from " << c.stored << ", span " << i;
        }
    }
}

}  // namespace
}  // namespace engine::sdl
