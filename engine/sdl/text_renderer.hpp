#pragma once

#include <SDL_ttf.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/mapped_file.hpp"
#include "engine/sdl/font_lookup.hpp"
#include "engine/sdl/sdl_handles.hpp"

struct SDL_Renderer;

namespace engine::sdl {

// Horizontal alignment of the lines inside a block of text.
enum class LineAlign { Left, Center, Right };

// A rendered block of text: white glyphs on transparent pixels, tinted when drawn with
// SDL_SetTextureColorMod / SDL_SetTextureAlphaMod. Sizes are in output pixels; `id` tells
// textures apart for as long as the process runs (see nextTextureId).
struct RenderedText {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    std::uint64_t id = 0;
};

// `text` with every character `font` has no glyph for (and every malformed byte) replaced by a
// white square (U+25A1), or a question mark where the font has none: a nickname in a script the
// font leaves out shows a mark for each such character instead of nothing.
std::string textWithProvidedGlyphs(TTF_Font* font, std::string_view text);

// Renders UTF-8 text with one font file through SDL2_ttf and keeps the results as textures.
// Sizes are asked for in output pixels, so text drawn at the display's pixel scale stays crisp
// on high-density screens. Blocks not asked for during `kKeepFrames` frames are dropped.
class TextRenderer {
  public:
    static constexpr int kKeepFrames = 90;
    static constexpr int kMinPixelSize = 4;
    static constexpr int kMaxPixelSize = 512;

    // Opens SDL2_ttf for the font; returns nullptr (logged) when the font cannot be used.
    static std::unique_ptr<TextRenderer> create(SDL_Renderer* renderer, FontFile font);

    struct Private {};  // only create() makes one
    TextRenderer(Private, SDL_Renderer* renderer, FontFile font);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // The block for `text` at `pixelSize`, broken into lines at '\n' and, when wrapWidth > 0,
    // at word boundaries to fit wrapWidth pixels. Returns nullptr for empty text or when the
    // text cannot be rendered (logged once per text).
    const RenderedText* render(std::string_view text, int pixelSize, int wrapWidth,
                               LineAlign align);

    // Height of one line at `pixelSize`, in pixels (0 when the size cannot be opened).
    int lineHeight(int pixelSize);

    // Marks the end of a drawn frame: blocks unused for too long are released, and the pages of
    // the font file read for the text made in it leave memory.
    void endFrame();

    std::size_t cachedCount() const { return blocks_.size(); }
    const FontFile& font() const { return font_; }

  private:
    struct FontDeleter {
        void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
    };
    using FontPtr = std::unique_ptr<TTF_Font, FontDeleter>;

    struct Key {
        std::string text;
        int pixelSize;
        int wrapWidth;
        LineAlign align;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Block {
        TexturePtr texture;
        RenderedText view;
        std::uint64_t lastUsed = 0;
    };

    TTF_Font* fontAt(int pixelSize);

    SDL_Renderer* renderer_;
    FontFile font_;
    std::unique_ptr<MappedFile> file_;  // the face is opened from this mapping
    FontPtr face_;                      // one face, set to the size asked for last
    int faceSize_ = 0;
    bool glyphsMade_ = true;  // since the font's pages were last given back (opening reads some)
    std::unordered_map<Key, Block, KeyHash> blocks_;
    std::uint64_t frame_ = 0;
};

}  // namespace engine::sdl
