#include "engine/sdl/text_renderer.hpp"

#include <SDL.h>

#include <algorithm>
#include <functional>

#include "engine/log.hpp"
#include "engine/sdl/texture_id.hpp"

namespace engine::sdl {
namespace {

// TTF_Init is counted by SDL2_ttf itself; one init per renderer keeps it balanced.
bool initTtf() {
    if (TTF_Init() != 0) {
        logError(std::string("SDL2_ttf could not start: ") + TTF_GetError());
        return false;
    }
    return true;
}

int ttfAlign(LineAlign align) {
    switch (align) {
        case LineAlign::Left:
            return TTF_WRAPPED_ALIGN_LEFT;
        case LineAlign::Center:
            return TTF_WRAPPED_ALIGN_CENTER;
        case LineAlign::Right:
            return TTF_WRAPPED_ALIGN_RIGHT;
    }
    return TTF_WRAPPED_ALIGN_LEFT;
}

}  // namespace

// Mixes in each field that Key's equality compares. A field added to Key joins the comparison by
// itself, but has to be added here to spread the hashes.
std::size_t TextRenderer::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::string>{}(k.text);
    auto mix = [&h](std::size_t v) { h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6U) + (h >> 2U); };
    mix(static_cast<std::size_t>(k.pixelSize));
    mix(static_cast<std::size_t>(k.wrapWidth));
    mix(static_cast<std::size_t>(k.align));
    return h;
}

// Once the object exists its destructor calls TTF_Quit, so an early return between initTtf() and
// make_unique would leave the init count unbalanced.
std::unique_ptr<TextRenderer> TextRenderer::create(SDL_Renderer* renderer, FontFile font) {
    if (renderer == nullptr || !initTtf()) {
        return nullptr;
    }
    auto text = std::make_unique<TextRenderer>(Private{}, renderer, std::move(font));
    text->file_ = MappedFile::open(text->font_.path);
    if (!text->file_) {
        return nullptr;  // the destructor balances TTF_Init
    }
    // Opening one size proves the font usable, and the face stays open for later sizes.
    if (text->fontAt(24) == nullptr) {
        return nullptr;  // the destructor balances TTF_Init
    }
    return text;
}

TextRenderer::TextRenderer(Private, SDL_Renderer* renderer, FontFile font)
    : renderer_(renderer), font_(std::move(font)) {}

// The order matters: the face reads from the mapping, so it closes before file_, and both go
// before TTF_Quit. The textures belong to the SDL renderer, which has to be alive here still.
TextRenderer::~TextRenderer() {
    blocks_.clear();
    face_.reset();
    file_.reset();
    TTF_Quit();
}

TTF_Font* TextRenderer::fontAt(int pixelSize) {
    pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
    if (face_) {
        // One face for every size: another size is set on it rather than opened anew (each
        // opened face keeps its own tables and caches of the large Hangul font).
        if (pixelSize != faceSize_) {
            // On failure faceSize_ keeps its old value, so the next request for this size tries
            // again.
            if (TTF_SetFontSize(face_.get(), pixelSize) != 0) {
                logError("could not size font " + font_.path + ": " + TTF_GetError());
                return nullptr;
            }
            faceSize_ = pixelSize;
        }
        return face_.get();
    }
    // SDL reads this memory in place without copying it, so file_ has to stay mapped as long as
    // face_ is open. The 1 below makes SDL2_ttf close the stream itself.
    SDL_RWops* rw = SDL_RWFromConstMem(file_->data(), static_cast<int>(file_->size()));
    FontPtr opened(rw != nullptr ? TTF_OpenFontIndexRW(rw, 1, pixelSize, font_.faceIndex)
                                 : nullptr);
    if (!opened) {
        logError("could not open font " + font_.path + ": " + TTF_GetError());
        return nullptr;
    }
    // Unhinted outlines: FreeType's auto-hinter costs most of the time of a Hangul glyph, and
    // the game's text is large enough to look the same without it.
    TTF_SetFontHinting(opened.get(), TTF_HINTING_NONE);
    face_ = std::move(opened);
    faceSize_ = pixelSize;
    return face_.get();
}

int TextRenderer::lineHeight(int pixelSize) {
    TTF_Font* f = fontAt(pixelSize);
    return f != nullptr ? TTF_FontLineSkip(f) : 0;
}

namespace {

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The next code point of UTF-8 `text` at `at` (advanced past it); U+FFFD for a malformed one.
char32_t nextCodePoint(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    const int length = lead < 0x80           ? 1
                       : (lead >> 5) == 0x6  ? 2
                       : (lead >> 4) == 0xE  ? 3
                       : (lead >> 3) == 0x1E ? 4
                                             : 0;
    if (length == 0 || at + length > text.size()) {
        ++at;
        return 0xFFFD;
    }
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            ++at;
            return 0xFFFD;
        }
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    at += length;
    return c;
}

}  // namespace

std::string textWithProvidedGlyphs(TTF_Font* font, std::string_view text) {
    // A white square stands for a character the font has no glyph for (a nickname in a script
    // the font leaves out), else a question mark; nothing is left blank.
    const char32_t substitute = TTF_GlyphIsProvided32(font, 0x25A1) != 0 ? 0x25A1 : U'?';
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        const char32_t c = nextCodePoint(text, at);
        if (c == U'\n' || c == U' ' || TTF_GlyphIsProvided32(font, c) != 0) {
            out.append(text.substr(start, at - start));
        } else {
            appendUtf8(out, substitute);
        }
    }
    return out;
}

const RenderedText* TextRenderer::render(std::string_view text, int pixelSize, int wrapWidth,
                                         LineAlign align) {
    if (text.empty()) {
        return nullptr;
    }
    pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
    wrapWidth = std::max(wrapWidth, 0);
    Key key{std::string(text), pixelSize, wrapWidth, align};
    if (auto it = blocks_.find(key); it != blocks_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture ? &it->second.view : nullptr;
    }

    Block block;
    block.lastUsed = frame_;
    if (TTF_Font* f = fontAt(pixelSize)) {
        TTF_SetFontWrappedAlign(f, ttfAlign(align));
        const SDL_Color white{255, 255, 255, 255};
        const std::string shown = textWithProvidedGlyphs(f, key.text);
        SurfacePtr surface(TTF_RenderUTF8_Blended_Wrapped(f, shown.c_str(), white,
                                                          static_cast<Uint32>(wrapWidth)));
        if (surface) {
            block.texture.reset(SDL_CreateTextureFromSurface(renderer_, surface.get()));
        }
        if (block.texture) {
            SDL_SetTextureBlendMode(block.texture.get(), SDL_BLENDMODE_BLEND);
            block.view = {block.texture.get(), surface->w, surface->h, nextTextureId()};
        } else {
            logWarning("could not render text '" + key.text.substr(0, 80) + "': " + SDL_GetError());
        }
    }
    glyphsMade_ = true;
    auto [it, inserted] = blocks_.emplace(std::move(key), std::move(block));
    return it->second.texture ? &it->second.view : nullptr;
}

// The glyphs of Hangul text lie all over the large font file, and the pages FreeType read them
// from would stay in memory: they are given back after each frame that made text (read again
// from the system's file cache when a new text needs them).
void TextRenderer::endFrame() {
    ++frame_;
    if (glyphsMade_) {
        glyphsMade_ = false;
        file_->releasePages();
    }
    std::erase_if(blocks_, [this](const auto& entry) {
        return frame_ - entry.second.lastUsed > kKeepFrames;
    });
}

}  // namespace engine::sdl
