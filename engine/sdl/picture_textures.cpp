/*
 * Turns pictures into SDL textures and keeps them for reuse. Each picture has an entry with
 * variants, told apart by size and tint; get() finds or makes one and stamps it with the current
 * frame, and endFrame() drops those left unused too long. A variant is a whole texture, the stored
 * pixels of a stretched picture to be drawn in slices, or a direct one with no texture, whose
 * picture drawDirect() sends through a shared strip. prepare() and adoptPrepared() put untinted
 * variants in place before get() needs them, prepare() doing so a few rows per call.
 */
#include "engine/sdl/picture_textures.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "engine/log.hpp"
#include "engine/sdl/picture_scaler.hpp"
#include "engine/sdl/texture_id.hpp"

namespace engine::sdl {
namespace {

// Larger than any screen: beyond this a picture is drawn by scaling a smaller texture.
constexpr int kMaxTextureSide = 4096;
// The tint that means untinted. As a mask it also cuts a tint to its low 24 bits, so 0xFF336699
// and 0x336699 find the same variant.
constexpr std::uint32_t kWhite = 0xFFFFFFU;

// Rows of a picture at its own size: its stored rows, or, when `stretch` is set, each row of a
// stretched picture stretched out into a buffer of its own.
class SourceRows {
  public:
    // An empty row_ is what marks the unstretched case, so the flag needs no field of its own.
    SourceRows(const Picture& picture, bool stretch)
        : picture_(picture), row_(stretch ? static_cast<std::size_t>(picture.width()) * 4U : 0U) {}

    // With stretching on, every call overwrites the same buffer, so a row is valid only until the
    // next call, which is all the scaler asks for. Without it the pointer goes straight into the
    // picture's stored pixels.
    const std::uint8_t* operator()(int y) {
        if (!row_.empty()) {
            picture_.fullRow(y, row_.data());
            return row_.data();
        }
        return picture_.pixels().data() +
               static_cast<std::size_t>(y) * static_cast<std::size_t>(picture_.storedWidth()) * 4U;
    }

  private:
    // Held by reference: the picture must outlive this object.
    const Picture& picture_;
    std::vector<std::uint8_t> row_;
};

}  // namespace

// A missing renderer or a failed query counts as no, which leads to the buffered path that works
// with any renderer.
bool PictureTextures::writesInPlace(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return renderer != nullptr && SDL_GetRendererInfo(renderer, &info) == 0 &&
           (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// Makes one texture with the tint already packed into its pixels. With `stored` set the size
// passed in is ignored and the stored pixels are packed one to one, for drawing in slices. Returns
// null, logged, when SDL cannot make the texture.
TexturePtr PictureTextures::makeTexture(const Picture& picture, bool opaque, int width, int height,
                                        std::uint32_t tint, bool stored) const {
    if (stored) {
        width = picture.storedWidth();
        height = picture.storedHeight();
    }
    const Uint32 format = opaque ? formats_.opaque : formats_.translucent;
    // The software renderer's textures are plain surfaces: locked, they hand out their own
    // pixels, so the picture is packed (and resized) straight into them. Elsewhere a streaming
    // texture keeps a second copy, so the pixels go through a buffer into a static one.
    TexturePtr texture(SDL_CreateTexture(
        renderer_, format, inPlace_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, width,
        height));
    if (!texture) {
        logWarning("could not make a texture for picture '" + picture.name() +
                   "': " + SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<Uint32[]> buffer;
    void* target = nullptr;
    int pitch = width * 4;
    // The buffer also serves when locking fails. A locked texture sets its own pitch, in bytes and
    // possibly more than width * 4, which is why packRow steps by pitch and not by width.
    if (!inPlace_ || SDL_LockTexture(texture.get(), nullptr, &target, &pitch) != 0) {
        // Every pixel is written below: no need to clear it first.
        buffer.reset(
            new Uint32[static_cast<std::size_t>(width) * static_cast<std::size_t>(height)]);
        target = buffer.get();
        pitch = width * 4;
    }
    auto packRow = [&](int y, const std::uint8_t* rgba) {
        packPixels(rgba, static_cast<std::size_t>(width), format, tint,
                   reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(target) +
                                             static_cast<std::ptrdiff_t>(y) * pitch));
    };
    SourceRows sourceRow(picture, picture.stretched() && !stored);
    // Rows are packed one to one when the sizes agree; the scaler runs only for a real change of
    // size.
    if (stored || (width == picture.width() && height == picture.height())) {
        for (int y = 0; y < height; ++y) {
            packRow(y, sourceRow(y));
        }
    } else {
        // std::ref keeps the scaler working on this object; a plain std::function would copy it
        // together with its row buffer.
        resizeRgbaRows(picture.width(), picture.height(), width, height, std::ref(sourceRow),
                       packRow);
    }
    // The buffer exists exactly when no lock is held, so it also tells whether to upload or to
    // unlock.
    if (buffer) {
        SDL_UpdateTexture(texture.get(), nullptr, buffer.get(), width * 4);
    } else {
        SDL_UnlockTexture(texture.get());
    }
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    return texture;
}

// Whether a stretched picture can be drawn from its stored pixels alone: at its full size, or
// close to it if keepLarge_ is set. The size may not fall below the stored one, because
// sliceSpans() gives no spans then. For 100 pixels stored as 9 it gives 4 copied, 1 repeated 92
// times and 4 copied.
bool PictureTextures::drawnInSlices(const Picture& picture, int width, int height) const {
    if (!picture.stretched()) {
        return false;
    }
    if (width == picture.width() && height == picture.height()) {
        return true;
    }
    // A pixel or two off its full size (the drawn rectangle rounds otherwise than the picture's
    // size): the slices give what the picture made at that size holds, where resizing the whole
    // picture would take long and blur it a little.
    return keepLarge_ && std::abs(width - picture.width()) <= kNearFullPixels &&
           std::abs(height - picture.height()) <= kNearFullPixels &&
           width >= picture.storedWidth() && height >= picture.storedHeight();
}

// Finds or creates the entry of a picture; null when the picture is empty or its buffer does not
// match its stored size. It may leave an entry without variants, which endFrame() clears away.
PictureTextures::Entry* PictureTextures::entryFor(const Picture& picture) {
    if (picture.width() <= 0 || picture.height() <= 0 ||
        picture.pixels().size() != static_cast<std::size_t>(picture.storedWidth()) *
                                       static_cast<std::size_t>(picture.storedHeight()) * 4U) {
        return nullptr;
    }
    Entry& entry = entries_[&picture];
    // The key is only the picture's address, where another picture may live later. A different
    // pixel buffer, size or name therefore starts the entry afresh and drops its old textures.
    if (entry.pixels != picture.pixels().data() || entry.width != picture.width() ||
        entry.height != picture.height() || entry.name != picture.name()) {
        entry = Entry{};
        entry.pixels = picture.pixels().data();
        entry.width = picture.width();
        entry.height = picture.height();
        entry.name = picture.name();
        entry.opaque = true;
        const auto& px = picture.pixels();
        // Alpha is the fourth byte of each pixel. The scan ends at the first one below 255 and is
        // done once per entry; the stored pixels are enough, since stretching only repeats them.
        for (std::size_t i = 3; i < px.size() && entry.opaque; i += 4) {
            entry.opaque = px[i] == 255;
        }
    }
    return &entry;
}

// Needs a non-empty list, as it dereferences the result; callers use it only once the list is
// full. On a tie the earlier variant is chosen.
PictureTextures::Variant& PictureTextures::leastRecentlyUsed(std::vector<Variant>& variants) {
    return *std::min_element(
        variants.begin(), variants.end(),
        [](const Variant& a, const Variant& b) { return a.lastUsed < b.lastUsed; });
}

// Tries in turn an exact match, a direct variant for large opaque pictures, a new texture while
// there is room, and last the nearest untinted one. The result may thus have another size than
// asked for, and is empty when the picture is unusable or no texture could be made.
PictureTextures::Drawable PictureTextures::get(const Picture& picture, int width, int height,
                                               std::uint32_t tintRgb) {
    Entry* entry = entryFor(picture);
    if (entry == nullptr) {
        return {};
    }
    // A request for 5000 x 3000 is looked up and made as 4096 x 3000, and the drawing has to scale
    // it up.
    width = std::clamp(width, 1, kMaxTextureSide);
    height = std::clamp(height, 1, kMaxTextureSide);
    tintRgb &= kWhite;

    for (Variant& v : entry->variants) {
        if (v.width == width && v.height == height && v.tint == tintRgb) {
            v.lastUsed = frame_;
            return v.drawable(tintRgb, entry->opaque);
        }
    }
    if (inPlace_ && !keepLarge_ && entry->opaque && !picture.stretched() &&
        static_cast<long>(width) * height >= kDirectPixels) {
        Variant v{width, height, tintRgb, nullptr, nextTextureId(), frame_};
        // No pixels are made here. The variant gives the size an id that stays the same from frame
        // to frame for as long as it is kept.
        v.direct = true;
        if (entry->variants.size() < kMaxVariantsPerPicture) {
            entry->variants.push_back(std::move(v));
            return entry->variants.back().drawable(tintRgb, entry->opaque);
        }
        // Sizes come and go (an animation): the variant used longest ago makes room.
        Variant& oldest = leastRecentlyUsed(entry->variants);
        oldest = std::move(v);
        return oldest.drawable(tintRgb, entry->opaque);
    }
    // At its full size a stretched picture needs no more than its stored pixels.
    const bool sliced = drawnInSlices(picture, width, height);
    if (entry->variants.size() < kMaxVariantsPerPicture) {
        if (TexturePtr texture =
                makeTexture(picture, entry->opaque, width, height, tintRgb, sliced)) {
            Variant v{width, height, tintRgb, std::move(texture), nextTextureId(), frame_};
            // The variant keeps the size asked for, so that the next lookup matches, and notes the
            // smaller size of its texture separately.
            if (sliced) {
                v.sliced = true;
                v.textureWidth = picture.storedWidth();
                v.textureHeight = picture.storedHeight();
            }
            entry->variants.push_back(std::move(v));
            return entry->variants.back().drawable(tintRgb, entry->opaque);
        }
        return {};
    }
    // Many variants already (an animation): an untinted one of the nearest size, tinted and
    // scaled while drawing.
    Variant* best = nullptr;
    // Wanted 100 x 50, a variant of 90 x 50 is 10 away and one of 120 x 60 is 30 away, so the
    // first is taken.
    auto distance = [&](const Variant& v) {
        return std::abs(v.width - width) + std::abs(v.height - height);
    };
    for (Variant& v : entry->variants) {
        // A tinted variant would be tinted a second time, a sliced one holds only the stored
        // pixels, and a direct one has no texture to scale.
        if (v.tint == kWhite && !v.sliced && !v.direct &&
            (best == nullptr || distance(v) < distance(*best))) {
            best = &v;
        }
    }
    if (best == nullptr) {
        // Make room with the variant used longest ago.
        Variant& oldest = leastRecentlyUsed(entry->variants);
        // Made before the old variant gives way, so a failure loses nothing. It is untinted so
        // that later requests of other sizes and tints can share it.
        TexturePtr texture = makeTexture(picture, entry->opaque, width, height, kWhite);
        if (!texture) {
            return {};
        }
        oldest = Variant{width, height, kWhite, std::move(texture), nextTextureId(), frame_};
        best = &oldest;
    }
    best->lastUsed = frame_;
    return best->drawable(tintRgb, entry->opaque);
}

bool PictureTextures::opaque(const Picture& picture) {
    const Entry* entry = entryFor(picture);
    return entry != nullptr && entry->opaque;
}

// Does at most `rows` rows of the untinted texture per call, at least one, and returns true when
// there is nothing left to do. With a height of 100 and 30 rows a call, three calls return false
// and the fourth does the last 10 and returns true.
bool PictureTextures::prepare(const Picture& picture, int width, int height, int rows) {
    Entry* entry = entryFor(picture);
    if (entry == nullptr || width < 1 || height < 1 || width > kMaxTextureSide ||
        height > kMaxTextureSide) {
        return true;  // nothing get() would keep
    }
    for (const Variant& v : entry->variants) {
        if (v.width == width && v.height == height && v.tint == kWhite) {
            return true;
        }
    }
    // Pictures get() keeps no whole texture of: drawn direct, or a stretched one's slices.
    const bool direct = inPlace_ && !keepLarge_ && entry->opaque && !picture.stretched() &&
                        static_cast<long>(width) * height >= kDirectPixels;
    if (direct || drawnInSlices(picture, width, height)) {
        return true;
    }
    const Uint32 format = entry->opaque ? formats_.opaque : formats_.translucent;
    Preparing& p = preparing_;
    // Only one picture at one size is in progress at a time. Asking for another discards the rows
    // done so far, so finish one before starting the next.
    if (p.pixels != picture.pixels().data() || p.width != width || p.height != height) {
        p = Preparing{picture.pixels().data(), width, height, 0, {}};
        p.packed.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    }
    // The rows of this call exactly as the whole resize makes them (see resizeRgbaArea).
    const int count = std::clamp(rows, 1, height - p.nextRow);
    SourceRows sourceRow(picture, picture.stretched());
    // y counts from the top of the whole output, not of this call's rows, in both branches below.
    auto packRow = [&](int y, const std::uint8_t* rgba) {
        packPixels(rgba, static_cast<std::size_t>(width), format, kWhite,
                   p.packed.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width));
    };
    if (width == picture.width() && height == picture.height()) {
        for (int y = p.nextRow; y < p.nextRow + count; ++y) {
            packRow(y, sourceRow(y));
        }
    } else {
        resizeRgbaArea(picture.width(), picture.height(), width, height,
                       {0, p.nextRow, width, count}, std::ref(sourceRow), packRow);
    }
    p.nextRow += count;
    if (p.nextRow < height) {
        return false;
    }
    // p refers to preparing_, so the pixels must be moved out before the reset empties it.
    std::vector<Uint32> packed = std::move(p.packed);
    preparing_ = Preparing{};
    // A texture that could not be made still ends the preparation with true; the packed pixels are
    // then not kept in prepared_.
    if (addPrepared(*entry, format, width, height, packed) && keepPrepared_) {
        prepared_ = std::move(packed);
    }
    return true;
}

bool PictureTextures::addPrepared(Entry& entry, Uint32 format, int width, int height,
                                  const std::vector<Uint32>& packed) {
    TexturePtr texture(
        SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, width, height));
    if (!texture) {
        return false;  // get() tries again, and says why
    }
    SDL_UpdateTexture(texture.get(), nullptr, packed.data(), width * 4);
    addVariant(entry, std::move(texture), width, height);
    return true;
}

// Takes over a finished untinted texture. It counts as used in the current frame, which gives it
// the usual time to be drawn before endFrame() drops it; in a full list it replaces the variant
// used longest ago.
void PictureTextures::addVariant(Entry& entry, TexturePtr texture, int width, int height) {
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    Variant v{width, height, kWhite, std::move(texture), nextTextureId(), frame_};
    if (entry.variants.size() < kMaxVariantsPerPicture) {
        entry.variants.push_back(std::move(v));
    } else {
        leastRecentlyUsed(entry.variants) = std::move(v);
    }
}

// Counts sliced and direct variants too: get() would return those for this size, so a prepared
// texture would go unused.
bool PictureTextures::hasUntinted(const Entry& entry, int width, int height) {
    return std::any_of(entry.variants.begin(), entry.variants.end(), [&](const Variant& v) {
        return v.width == width && v.height == height && v.tint == kWhite;
    });
}

// The pixel format adoptPrepared() expects its pixels in; it depends on whether the picture is
// opaque.
std::optional<Uint32> PictureTextures::preparedFormat(const Picture& picture) {
    const Entry* entry = entryFor(picture);
    if (entry == nullptr) {
        return std::nullopt;
    }
    return entry->opaque ? formats_.opaque : formats_.translucent;
}

// The pixels must be untinted, in preparedFormat() and without gaps between rows. True also when
// such a variant is already there, in which case they are ignored.
bool PictureTextures::adoptPrepared(const Picture& picture, int width, int height,
                                    const std::vector<Uint32>& packed) {
    Entry* entry = entryFor(picture);
    if (entry == nullptr || width < 1 || height < 1 || width > kMaxTextureSide ||
        height > kMaxTextureSide ||
        packed.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return false;
    }
    if (hasUntinted(*entry, width, height)) {
        return true;
    }
    return addPrepared(*entry, entry->opaque ? formats_.opaque : formats_.translucent, width,
                       height, packed);
}

// `fill` gets width * height pixels to write and is called at most once, or not at all if the
// variant exists. When it returns false nothing is added.
bool PictureTextures::adoptPrepared(const Picture& picture, int width, int height,
                                    const std::function<bool(std::span<Uint32>)>& fill) {
    Entry* entry = entryFor(picture);
    if (entry == nullptr || width < 1 || height < 1 || width > kMaxTextureSide ||
        height > kMaxTextureSide) {
        return false;
    }
    if (hasUntinted(*entry, width, height)) {
        return true;
    }
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const Uint32 format = entry->opaque ? formats_.opaque : formats_.translucent;
    // Filled in place where the texture's rows lie end to end; through a copy elsewhere.
    TexturePtr texture(
        SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, width, height));
    void* pixels = nullptr;
    int pitch = 0;
    if (texture && SDL_LockTexture(texture.get(), nullptr, &pixels, &pitch) == 0) {
        bool filled = false;
        // At a width of 100 the rows lie end to end only with a pitch of 400; a pitch of 512 would
        // leave gaps that a single span cannot skip.
        if (pitch == width * 4) {
            filled = fill({static_cast<Uint32*>(pixels), count});
        }
        SDL_UnlockTexture(texture.get());
        if (pitch == width * 4) {
            if (filled) {
                addVariant(*entry, std::move(texture), width, height);
            }
            return filled;
        }
    }
    std::vector<Uint32> packed(count);
    return fill(packed) && adoptPrepared(picture, width, height, packed);
}

// Ends the frame that all lastUsed stamps refer to. A variant used in frame 10 goes once frame_ -
// 10 exceeds kKeepFrames, and an entry goes with its last variant.
void PictureTextures::endFrame() {
    ++frame_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        std::erase_if(it->second.variants,
                      [this](const Variant& v) { return frame_ - v.lastUsed > kKeepFrames; });
        it = it->second.variants.empty() ? entries_.erase(it) : std::next(it);
    }
}

// Direct variants hold no texture and are left out; the shared strip is not counted either.
std::size_t PictureTextures::textureCount() const {
    std::size_t n = 0;
    for (const auto& [key, entry] : entries_) {
        n += static_cast<std::size_t>(std::count_if(entry.variants.begin(), entry.variants.end(),
                                                    [](const Variant& v) { return !v.direct; }));
    }
    return n;
}

// The strip only grows: after a width of 300 a request for 200 gets the same texture, and one for
// 500 makes a new one. Callers must therefore use just the columns they need. After a failure the
// width is 0 and the next call tries again.
SDL_Texture* PictureTextures::strip(int width) {
    if (!strip_ || stripWidth_ < width) {
        strip_.reset(SDL_CreateTexture(renderer_, formats_.opaque, SDL_TEXTUREACCESS_STREAMING,
                                       width, kStripRows));
        stripWidth_ = strip_ ? width : 0;
        if (!strip_) {
            logWarning(std::string("could not make a texture to draw pictures through: ") +
                       SDL_GetError());
        }
    }
    return strip_.get();
}

// Draws the picture scaled to dst, but makes only the pixels inside clip. Stretched pictures and
// buffers of the wrong size are left undrawn, as is a picture wholly outside clip.
void PictureTextures::drawDirect(const Picture& picture, const SDL_Rect& dst, const SDL_Rect& clip,
                                 SDL_Color color, SDL_BlendMode blend) {
    SDL_Rect part{0, 0, 0, 0};
    if (picture.stretched() || picture.width() <= 0 || picture.height() <= 0 ||
        picture.pixels().size() != static_cast<std::size_t>(picture.width()) *
                                       static_cast<std::size_t>(picture.height()) * 4U ||
        SDL_IntersectRect(&dst, &clip, &part) == SDL_FALSE) {
        return;
    }
    SDL_Texture* texture = strip(part.w);
    if (texture == nullptr) {
        return;
    }
    // The colour is packed into the pixels as a tint, so the texture's own colour must be neutral
    // or it would apply twice. Alpha is left to the copy.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, color.a);
    SDL_SetTextureBlendMode(texture, blend);
    const std::uint32_t tint = static_cast<std::uint32_t>(color.r) << 16U |
                               static_cast<std::uint32_t>(color.g) << 8U | color.b;
    // Rows are packed into the strip and copied to the output kStripRows at a time.
    void* pixels = nullptr;
    int pitch = 0;
    int top = 0;
    int rows = 0;
    // SDL needs the texture unlocked before it is copied. Only the filled part is taken, as the
    // strip may be wider and the last batch shorter; rows = 0 makes the next row lock it again.
    auto copyRows = [&] {
        SDL_UnlockTexture(texture);
        const SDL_Rect from{0, 0, part.w, rows};
        const SDL_Rect to{part.x, top, part.w, rows};
        SDL_RenderCopy(renderer_, texture, &from, &to);
        rows = 0;
    };
    bool failed = false;
    auto packRow = [&](int y, const std::uint8_t* rgba) {
        // The scaler cannot be stopped from here, so after a failed lock the remaining rows are
        // ignored. rows is then 0, and the final copy is skipped too.
        if (failed) {
            return;
        }
        if (rows == 0) {
            if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
                failed = true;
                return;
            }
            // y is a row of the scaled picture: with dst.y = -20 and a clip from 0, the first row
            // is 20 and lands at output row 0.
            top = dst.y + y;
        }
        packPixels(rgba, static_cast<std::size_t>(part.w), formats_.opaque, tint,
                   reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(pixels) +
                                             static_cast<std::ptrdiff_t>(rows) * pitch));
        if (++rows == kStripRows) {
            copyRows();
        }
    };
    // The visible part relative to the scaled picture's own corner, as the scaler expects it.
    const PixelArea area{part.x - dst.x, part.y - dst.y, part.w, part.h};
    const auto rowBytes = static_cast<std::size_t>(picture.width()) * 4U;
    if (dst.w == picture.width() && dst.h == picture.height()) {
        for (int y = area.y; y < area.y + area.h; ++y) {
            packRow(y, picture.pixels().data() + static_cast<std::size_t>(y) * rowBytes +
                           static_cast<std::size_t>(area.x) * 4U);
        }
    } else {
        resizeRgbaArea(
            picture.width(), picture.height(), dst.w, dst.h, area,
            [&picture, rowBytes](int y) {
                return picture.pixels().data() + static_cast<std::size_t>(y) * rowBytes;
            },
            packRow);
    }
    // The last batch is rarely full; it still has to be drawn, and the strip unlocked.
    if (rows > 0) {
        copyRows();
    }
}

}  // namespace engine::sdl
