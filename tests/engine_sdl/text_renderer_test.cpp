#include "engine/sdl/text_renderer.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/sdl/font_lookup.hpp"
#include "engine/sdl/sdl_handles.hpp"

namespace engine::sdl {
namespace {

// Text drawn with a software renderer onto a plain surface: no display needed.
class TextRendererTest : public ::testing::Test {
  protected:
    // A fatal assertion here also skips the test body, so the tests use these members without
    // checking them again.
    void SetUp() override {
        auto font = findKoreanFont();
        ASSERT_TRUE(font.has_value()) << "fonts-nanum (or another Korean font) is required";
        font_ = *font;
        target_.reset(SDL_CreateRGBSurfaceWithFormat(0, 400, 200, 32, SDL_PIXELFORMAT_ARGB8888));
        ASSERT_TRUE(target_);
        renderer_.reset(SDL_CreateSoftwareRenderer(target_.get()));
        ASSERT_TRUE(renderer_);
        text_ = TextRenderer::create(renderer_.get(), font_);
        ASSERT_TRUE(text_);
    }

    // Counts pixels of the target that are no longer the background.
    int inkedPixels() {
        int count = 0;
        SDL_LockSurface(target_.get());
        for (int y = 0; y < target_->h; ++y) {
            // The pitch counts bytes and may exceed the width times 4, so the row is found through
            // a byte pointer before it is read as pixels.
            const auto* row = reinterpret_cast<const Uint32*>(
                static_cast<const Uint8*>(target_->pixels) + y * target_->pitch);
            for (int x = 0; x < target_->w; ++x) {
                // The mask drops alpha, so only a black background counts as empty. The caller has
                // to clear to black first.
                count += (row[x] & 0x00FFFFFFU) != 0 ? 1 : 0;
            }
        }
        SDL_UnlockSurface(target_.get());
        return count;
    }

    // The target's pixels after drawing `text` alone on black.
    std::vector<Uint32> drawn(const RenderedText& text) {
        SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
        SDL_RenderClear(renderer_.get());
        const SDL_Rect where{0, 0, text.width, text.height};
        SDL_RenderCopy(renderer_.get(), text.texture, nullptr, &where);
        SDL_LockSurface(target_.get());
        std::vector<Uint32> pixels;
        for (int y = 0; y < target_->h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(
                static_cast<const Uint8*>(target_->pixels) + y * target_->pitch);
            pixels.insert(pixels.end(), row, row + target_->w);
        }
        SDL_UnlockSurface(target_.get());
        return pixels;
    }

    // Members are destroyed from last to first: the text renderer, then its renderer, then the
    // surface that renderer draws on.
    FontFile font_;
    SurfacePtr target_;
    RendererPtr renderer_;
    std::unique_ptr<TextRenderer> text_;
};

TEST_F(TextRendererTest, FindsAKoreanFontByLanguageNotByPath) {
    EXPECT_FALSE(font_.path.empty());
    EXPECT_NE(font_.family.find("Nanum"), std::string::npos) << font_.family;
}

TEST_F(TextRendererTest, RendersHangulVisiblyAndCachesTheBlock) {
    const RenderedText* title = text_->render("컬러볼", 48, 0, LineAlign::Center);
    ASSERT_NE(title, nullptr);
    // Three syllables about 48 wide come to some 144, so a bound of 96 leaves room for narrower
    // glyphs.
    EXPECT_GT(title->width, 48 * 2);  // three full-width syllables
    EXPECT_GE(title->height, 48);

    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer_.get());
    const SDL_Rect where{10, 10, title->width, title->height};
    SDL_RenderCopy(renderer_.get(), title->texture, nullptr, &where);
    // Real glyphs cover a good share of their box; a row of "tofu" boxes or nothing would not.
    EXPECT_GT(inkedPixels(), title->width * title->height / 10);

    // The same arguments give back the same block. The size is part of what identifies a block, so
    // asking for 24 adds a second entry beside the first.
    EXPECT_EQ(text_->render("컬러볼", 48, 0, LineAlign::Center), title);
    EXPECT_EQ(text_->cachedCount(), 1U);
    EXPECT_NE(text_->render("컬러볼", 24, 0, LineAlign::Center), title);
    EXPECT_EQ(text_->cachedCount(), 2U);
}

TEST_F(TextRendererTest, BreaksAtNewlinesAndWrapsToTheWidth) {
    const int line = text_->lineHeight(30);
    ASSERT_GT(line, 0);
    const RenderedText* one = text_->render("공을 눌러 보세요", 30, 0, LineAlign::Left);
    const RenderedText* two = text_->render("공을 눌러\n보세요", 30, 0, LineAlign::Left);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_GE(two->height, one->height + line / 2);

    // The limit is the measured width of a shorter sentence, so this longer one needs at least two
    // lines whatever font was found.
    const RenderedText* wrapped =
        text_->render("같은 색 공을 눌러 한꺼번에 없애 보세요", 30, one->width, LineAlign::Center);
    ASSERT_NE(wrapped, nullptr);
    EXPECT_LE(wrapped->width, one->width);
    EXPECT_GE(wrapped->height, 2 * line - 2);
}

TEST_F(TextRendererTest, EmptyTextIsNothingAndUnusedBlocksAreDropped) {
    EXPECT_EQ(text_->render("", 30, 0, LineAlign::Left), nullptr);
    ASSERT_NE(text_->render("점수", 30, 0, LineAlign::Left), nullptr);
    // The block outlives exactly kKeepFrames frame ends without being rendered again, and the next
    // one drops it. The empty text above added no entry, hence the count of 1.
    for (int i = 0; i < TextRenderer::kKeepFrames; ++i) {
        text_->endFrame();
    }
    EXPECT_EQ(text_->cachedCount(), 1U);
    text_->endFrame();
    EXPECT_EQ(text_->cachedCount(), 0U);
}

// The font file's pages are given back after each frame that made text: glyphs made again from
// it later (their block dropped, the face set to another size and back) are the same pixels.
TEST_F(TextRendererTest, TextMadeAgainAfterTheFontLeftMemoryIsTheSame) {
    const char* words = "컬러볼 최고 점수";
    const RenderedText* first = text_->render(words, 40, 0, LineAlign::Center);
    ASSERT_NE(first, nullptr);
    const std::vector<Uint32> before = drawn(*first);
    for (int i = 0; i <= TextRenderer::kKeepFrames; ++i) {
        text_->endFrame();
    }
    ASSERT_EQ(text_->cachedCount(), 0U);
    ASSERT_NE(text_->render("다시", 24, 0, LineAlign::Center), nullptr);
    text_->endFrame();
    const RenderedText* again = text_->render(words, 40, 0, LineAlign::Center);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(drawn(*again), before);
}

}  // namespace
}  // namespace engine::sdl

namespace engine::sdl {
namespace {

// Characters the font has no glyph for become a white square; the rest, line breaks and
// spaces included, stay as they are, and a malformed byte is one square, not a crash.
TEST(TextWithProvidedGlyphs, MarksEveryCharacterTheFontLacks) {
    auto file = findKoreanFont();
    ASSERT_TRUE(file.has_value()) << "fonts-nanum (or another Korean font) is required";
    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font* font = TTF_OpenFontIndex(file->path.c_str(), 24, file->faceIndex);
    ASSERT_NE(font, nullptr) << TTF_GetError();
    ASSERT_NE(TTF_GlyphIsProvided32(font, 0x25A1), 0);
    ASSERT_EQ(TTF_GlyphIsProvided32(font, 0x1F600), 0);  // an emoji: in no Korean text font
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"김철수 A1", "김철수 A1"},
        {"별\xF0\x9F\x98\x80님", "별\xE2\x96\xA1님"},
        {"\xF0\x9F\x98\x80\n\xF0\x9F\x98\x80", "\xE2\x96\xA1\n\xE2\x96\xA1"},
        {"a\xFF"
         "b",
         "a\xE2\x96\xA1"
         "b"},
        {"\xE2\x96", "\xE2\x96\xA1\xE2\x96\xA1"},  // cut short: a square per byte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(textWithProvidedGlyphs(font, c.text), c.shown) << c.text;
    }
    TTF_CloseFont(font);
    TTF_Quit();
}

}  // namespace
}  // namespace engine::sdl
