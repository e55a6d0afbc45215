#include "engine/sdl/font_lookup.hpp"

#include <fontconfig/fontconfig.h>

#include <memory>

#include "engine/log.hpp"

namespace engine::sdl {
namespace {

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;
struct ConfigDeleter {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
using ConfigPtr = std::unique_ptr<FcConfig, ConfigDeleter>;

// Hangul syllables the game shows; a font must have all of them to count as Korean-capable.
constexpr FcChar32 kProbe[] = {0xCEEC, 0xB7EC, 0xBCFC, 0xC810, 0xC218};

// Looks at the glyph set of the matched font itself, since asking for a language only ranks
// candidates and guarantees nothing. The set belongs to the pattern and must not be destroyed
// here.
bool coversProbe(FcPattern* font) {
    FcCharSet* chars = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch || chars == nullptr) {
        return false;
    }
    for (FcChar32 c : kProbe) {
        if (FcCharSetHasChar(chars, c) == FcFalse) {
            return false;
        }
    }
    return true;
}

// Matches one request; the result is accepted only if it really covers Korean text and, when a
// family was asked for, is that family (fontconfig otherwise substitutes the nearest font).
std::optional<FontFile> match(FcConfig* config, const char* family) {
    PatternPtr pattern(FcPatternCreate());
    if (!pattern) {
        return std::nullopt;
    }
    FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ko"));
    if (family != nullptr) {
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    }
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());

    FcResult result = FcResultNoMatch;
    PatternPtr font(FcFontMatch(config, pattern.get(), &result));
    if (!font || result != FcResultMatch || !coversProbe(font.get())) {
        return std::nullopt;
    }
    FcChar8* file = nullptr;
    if (FcPatternGetString(font.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr) {
        return std::nullopt;
    }
    FontFile found;
    found.path = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(font.get(), FC_INDEX, 0, &found.faceIndex);
    FcChar8* foundFamily = nullptr;
    if (FcPatternGetString(font.get(), FC_FAMILY, 0, &foundFamily) == FcResultMatch &&
        foundFamily != nullptr) {
        found.family = reinterpret_cast<const char*>(foundFamily);
    }
    if (family != nullptr) {
        bool sameFamily = false;
        for (int i = 0; !sameFamily; ++i) {
            FcChar8* name = nullptr;
            if (FcPatternGetString(font.get(), FC_FAMILY, i, &name) != FcResultMatch) {
                break;
            }
            sameFamily = FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0;
        }
        if (!sameFamily) {
            return std::nullopt;
        }
    }
    return found;
}

}  // namespace

// A configuration of its own, let go once the font is found: the parsed configuration and the
// font list are only needed for this look-up, and fontconfig's default one would stay in memory.
std::optional<FontFile> findKoreanFont() {
    const ConfigPtr config(FcInitLoadConfigAndFonts());
    if (!config) {
        logError("fontconfig could not be initialised; text will not be drawn");
        return std::nullopt;
    }
    for (const char* family : {"NanumGothic", "NanumSquare", static_cast<const char*>(nullptr)}) {
        if (auto found = match(config.get(), family)) {
            return found;
        }
    }
    logError("no font with Korean glyphs found through fontconfig (install fonts-nanum)");
    return std::nullopt;
}

}  // namespace engine::sdl
