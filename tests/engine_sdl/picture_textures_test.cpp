#include "engine/sdl/picture_textures.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

namespace engine::sdl {
namespace {

class PictureTexturesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        target_.reset(SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888));
        renderer_.reset(SDL_CreateSoftwareRenderer(target_.get()));
        ASSERT_TRUE(renderer_);
    }
    SurfacePtr target_;
    RendererPtr renderer_;
};

TEST_F(PictureTexturesTest, MakesOneVariantPerSizeAndTintAndReusesIt) {
    PictureTextures textures(renderer_.get());
    const auto picture = Picture::solid(8, 8, Color::white());
    const auto a = textures.get(*picture, 20, 20, 0xFF0000);
    ASSERT_NE(a.texture, nullptr);
    EXPECT_TRUE(a.tintBaked);
    int w = 0;
    int h = 0;
    SDL_QueryTexture(a.texture, nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 20);
    EXPECT_EQ(textures.get(*picture, 20, 20, 0xFF0000).texture, a.texture);
    EXPECT_NE(textures.get(*picture, 20, 20, 0x00FF00).texture, a.texture);
    EXPECT_EQ(textures.textureCount(), 2U);
    EXPECT_TRUE(textures.opaque(*picture));
}

TEST_F(PictureTexturesTest, AnAnimatedPictureFallsBackToTintingWhileDrawing) {
    PictureTextures textures(renderer_.get());
    const auto picture = Picture::solid(8, 8, {1, 1, 1, 0.5F});
    for (int size = 1; size <= static_cast<int>(PictureTextures::kMaxVariantsPerPicture); ++size) {
        ASSERT_TRUE(textures.get(*picture, size, size, 0x336699).tintBaked);
    }
    const auto fallback = textures.get(*picture, 40, 40, 0x336699);
    ASSERT_NE(fallback.texture, nullptr);
    EXPECT_FALSE(fallback.tintBaked) << "the caller must tint this one";
    EXPECT_LE(textures.textureCount(), PictureTextures::kMaxVariantsPerPicture);
    EXPECT_FALSE(textures.opaque(*picture));

    for (int i = 0; i <= PictureTextures::kKeepFrames; ++i) {
        textures.endFrame();
    }
    EXPECT_EQ(textures.textureCount(), 0U) << "variants not drawn for a while are released";
}

TEST_F(PictureTexturesTest, OpaquePicturesUseTheOutputsLayoutAndEachTextureHasItsOwnId) {
    PictureTextures textures(renderer_.get(), textureFormatsFor(SDL_PIXELFORMAT_RGB888));
    const auto opaque = Picture::solid(8, 8, Color::white());
    const auto translucent = Picture::solid(8, 8, {1, 1, 1, 0.5F});
    auto formatOf = [](SDL_Texture* t) {
        Uint32 format = 0;
        SDL_QueryTexture(t, &format, nullptr, nullptr, nullptr);
        return format;
    };
    const auto a = textures.get(*opaque, 10, 12, 0xFFFFFF);
    const auto b = textures.get(*translucent, 10, 12, 0xFFFFFF);
    ASSERT_NE(a.texture, nullptr);
    ASSERT_NE(b.texture, nullptr);
    EXPECT_EQ(formatOf(a.texture), static_cast<Uint32>(SDL_PIXELFORMAT_RGB888));
    EXPECT_EQ(formatOf(b.texture), static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888));
    EXPECT_EQ(a.width, 10);
    EXPECT_EQ(a.height, 12);
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(textures.get(*opaque, 10, 12, 0xFFFFFF).id, a.id) << "the same variant";
    EXPECT_NE(textures.get(*opaque, 10, 12, 0x00FF00).id, a.id);
}

TEST_F(PictureTexturesTest, BrokenPicturesGiveNothing) {
    PictureTextures textures(renderer_.get());
    const Picture empty(0, 0, {});
    EXPECT_EQ(textures.get(empty, 10, 10, 0xFFFFFF).texture, nullptr);
}

}  // namespace
}  // namespace engine::sdl
