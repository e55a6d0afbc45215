#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/picture.hpp"
#include "engine/sdl/sdl_handles.hpp"
#include "engine/sdl/texture_formats.hpp"

namespace engine::sdl {

// Textures made from engine pictures, pre-scaled to the pixel size they are drawn at and with
// their tint colour baked in, so that the software renderer copies pixels one to one: fast
// (tinting while copying costs several times a plain copy) and crisp. A picture drawn in many
// sizes or tints (a shrinking ball) keeps a few variants; beyond that the nearest variant is
// scaled and tinted while drawing. Variants not drawn for kKeepFrames drawn frames are released.
// Opaque pictures are kept in the output's own pixel layout, translucent ones in the alpha
// layout that matches it (see TextureFormats). A stretched picture drawn at its full size keeps
// only its stored pixels as a texture, drawn as slices (see picture_slices.hpp).
//
// On the software renderer an opaque picture drawn over kDirectPixels or more (a window-sized
// background) keeps no texture at all: each redraw packs, and resizes, just the part it needs
// straight from the picture's pixels (drawDirect), exactly as the texture would hold them.
// Redraws of a part of the window are small, so this costs little, and it saves a texture as
// large as the window. Where whole redraws are frequent and resizing is slow (the page, at a
// phone's pixel density), setKeepLargePictures(true) keeps them as textures like the others:
// resized once, then copied.
class PictureTextures {
  public:
    static constexpr int kKeepFrames = 90;
    static constexpr std::size_t kMaxVariantsPerPicture = 12;
    static constexpr long kDirectPixels = 256L * 256L;

    // What to draw: the texture, and whether the tint's colour is already in it (otherwise
    // the caller applies it as a colour modulation). Its size may differ from the one asked for.
    // `id` tells textures apart for as long as the process runs (see nextTextureId); `opaque`
    // says whether every pixel of the picture is. `sliced`: the texture holds the picture's
    // stored pixels only, to be drawn in slices to its full size. `direct`: there is no
    // texture; the picture is drawn with drawDirect at the size asked for, tint included.
    struct Drawable {
        SDL_Texture* texture = nullptr;
        bool tintBaked = false;
        int width = 0;
        int height = 0;
        std::uint64_t id = 0;
        bool opaque = false;
        bool sliced = false;
        bool direct = false;
    };

    explicit PictureTextures(SDL_Renderer* renderer, TextureFormats formats = {})
        : renderer_(renderer), formats_(formats), inPlace_(writesInPlace(renderer)) {}

    // `picture` at width x height pixels, tinted by tintRgb (0xRRGGBB). Empty when it cannot be
    // made.
    Drawable get(const Picture& picture, int width, int height, std::uint32_t tintRgb);
    // Whether every pixel of the picture is opaque (then it can be copied without blending).
    bool opaque(const Picture& picture);
    // Large opaque pictures get textures too (none is drawn direct), and a stretched picture
    // drawn up to kNearFullPixels off its full size is drawn in slices of its stored pixels
    // (as at its full size) instead of resized whole; off by default.
    void setKeepLargePictures(bool on) { keepLarge_ = on; }
    static constexpr int kNearFullPixels = 2;

    // Draws the part inside `clip` of a picture that get() gave as direct, drawn over `dst`:
    // its colour channels multiplied by `color`'s (as a baked tint), its alpha by color.a, with
    // `blend`. Each pixel is the one a texture of the whole would hold, wherever `clip` cuts.
    void drawDirect(const Picture& picture, const SDL_Rect& dst, const SDL_Rect& clip,
                    SDL_Color color, SDL_BlendMode blend);

    // Makes ahead, `rows` rows per call, the texture get() makes for `picture` drawn at
    // width x height untinted, so that its first draw only copies it (a large picture resized
    // to the window takes long to make at once): true once it is made, a variant like any
    // other from then on (also when get() made it first). Each pixel is the one get() makes.
    bool prepare(const Picture& picture, int width, int height, int rows);
    // With keeping on, the pixels of the texture prepare() made last are kept for takePrepared
    // (to be stored for a later start): packed in preparedFormat, width * height of them.
    void setKeepPrepared(bool on) { keepPrepared_ = on; }
    std::vector<Uint32> takePrepared() { return std::exchange(prepared_, {}); }
    // The format prepare() packs `picture` in (none for a picture without pixels).
    std::optional<Uint32> preparedFormat(const Picture& picture);
    // Gives `picture` drawn at width x height untinted the texture of `packed`, pixels as
    // prepare() packs them (kept from an earlier start), instead of making it: false when they
    // do not fit. Only pixels from prepare() for this picture and size draw as get() would.
    bool adoptPrepared(const Picture& picture, int width, int height,
                       const std::vector<Uint32>& packed);
    // The same with `fill` writing the width * height pixels straight into the new texture;
    // when it answers false the texture is dropped and false is answered.
    bool adoptPrepared(const Picture& picture, int width, int height,
                       const std::function<bool(std::span<Uint32>)>& fill);

    void endFrame();
    // Textures kept (pictures drawn directly keep none).
    std::size_t textureCount() const;

  private:
    struct Variant {
        int width;
        int height;
        std::uint32_t tint;
        TexturePtr texture;
        std::uint64_t id;
        std::uint64_t lastUsed;
        // Drawn at width x height from a texture of the stored pixels.
        bool sliced = false;
        int textureWidth = width;
        int textureHeight = height;
        // No texture: drawn straight from the picture's pixels.
        bool direct = false;

        Drawable drawable(std::uint32_t tintAsked, bool opaque) const {
            return {
                texture.get(), tint == tintAsked, textureWidth, textureHeight, id, opaque, sliced,
                direct};
        }
    };
    struct Entry {
        // Identifies the picture beyond its address, which may be reused after it is freed.
        const std::uint8_t* pixels = nullptr;
        int width = 0;
        int height = 0;
        std::string name;
        bool opaque = false;
        std::vector<Variant> variants;
    };

    // The entry for `picture` (made afresh when the address now holds another picture), or
    // nullptr for a picture without pixels.
    Entry* entryFor(const Picture& picture);
    // A texture of the picture at width x height, or of its stored pixels as they are.
    TexturePtr makeTexture(const Picture& picture, bool opaque, int width, int height,
                           std::uint32_t tint, bool stored = false) const;
    // Whether `picture` drawn at width x height is drawn in slices of its stored pixels.
    bool drawnInSlices(const Picture& picture, int width, int height) const;
    // Whether the renderer's locked textures are their own pixels (the software renderer's).
    static bool writesInPlace(SDL_Renderer* renderer);
    // Adds the texture of `packed` (width x height in `format`) as the picture's untinted
    // variant; false when the texture cannot be made.
    bool addPrepared(Entry& entry, Uint32 format, int width, int height,
                     const std::vector<Uint32>& packed);
    void addVariant(Entry& entry, TexturePtr texture, int width, int height);
    static bool hasUntinted(const Entry& entry, int width, int height);
    // The variant used longest ago, to make room in a full list (not empty).
    static Variant& leastRecentlyUsed(std::vector<Variant>& variants);
    // The texture drawDirect packs rows into, at least `width` pixels wide.
    SDL_Texture* strip(int width);

    SDL_Renderer* renderer_;
    TextureFormats formats_;
    bool inPlace_;
    bool keepLarge_ = false;
    bool keepPrepared_ = false;
    std::vector<Uint32> prepared_;
    std::unordered_map<const Picture*, Entry> entries_;
    std::uint64_t frame_ = 0;
    static constexpr int kStripRows = 16;
    TexturePtr strip_;
    int stripWidth_ = 0;
    // The texture prepare() is making: for which picture and size, its packed rows so far.
    struct Preparing {
        const std::uint8_t* pixels = nullptr;
        int width = 0;
        int height = 0;
        int nextRow = 0;
        std::vector<Uint32> packed;
    };
    Preparing preparing_;
};

}  // namespace engine::sdl
