/*
 * Checks that text and symbols in the palette stand out enough from the colours behind them, and
 * that packing a colour into an integer keeps its channels in place. Every pair is measured
 * against its own minimum, so changing one shared colour, such as the top of the background, can
 * fail several pairs at once.
 */
#include <gtest/gtest.h>

#include "assets/contrast.hpp"
#include "assets/palette.hpp"
#include "common/modes.hpp"

namespace {

namespace palette = assets::palette;

TEST(Palette, TextIsReadableOnWhatItIsDrawnOn) {
    struct Pair {
        const char* what;
        assets::Color text;
        assets::Color on;
        double least;  // 4.5 for body text, 3 for large labels and symbols
    };
    // When the interface draws text on a new surface, that pair needs a row here; the loop below
    // tests nothing else.
    const Pair pairs[] = {
        {"text on panel", palette::kTextOnPanel, palette::kPanel, 4.5},
        {"muted text on panel", palette::kTextMutedOnPanel, palette::kPanel, 4.5},
        {"text on panel header", palette::kTextOnPanel, palette::kPanelHeader, 4.5},
        {"text on top of background", palette::kTextOnBackground, palette::kBackgroundTop, 4.5},
        {"text on bottom of background", palette::kTextOnBackground, palette::kBackgroundBottom,
         4.5},
        {"muted text on background", palette::kTextMutedOnBackground, palette::kBackgroundTop, 4.5},
        {"best score on background", palette::kBestScore, palette::kBackgroundTop, 4.5},
        {"time warning on background", palette::kTimeWarning, palette::kBackgroundTop, 3.0},
        {"label on primary button", palette::kTextOnButton, palette::kButtonPrimary, 3.0},
        {"label on confirm button", palette::kTextOnButton, palette::kButtonConfirm, 3.0},
        {"label on danger button", palette::kTextOnButton, palette::kButtonDanger, 3.0},
        {"label on secondary button", palette::kTextOnLightButton, palette::kButtonSecondary, 4.5},
        {"icon on panel", palette::kIconOnPanel, palette::kPanel, 3.0},
    };
    for (const Pair& p : pairs) {
        EXPECT_GE(assets::contrastRatio(p.text, p.on), p.least) << p.what;
    }
    // The labels on every mode's card.
    for (const modes::ModeInfo& mode : modes::kModes) {
        // Walks the mode table, so a new mode's card colour is held to the large-label minimum of
        // 3 without an edit here.
        EXPECT_GE(assets::contrastRatio(palette::kTextOnButton, palette::modeColor(mode)), 3.0)
            << "label on " << mode.key;
    }
}

TEST(Palette, PackedColoursKeepTheirChannels) {
    // Red is the highest byte and alpha the lowest: an opaque colour ends in FF.
    EXPECT_EQ(palette::packRgba(assets::rgb(0x3D6BF0)), 0x3D6BF0FFu);
    // Zero alpha must leave the other three bytes as they were, so the colour is not multiplied by
    // its alpha.
    EXPECT_EQ(palette::packRgba(assets::rgba(0x102030, 0.f)), 0x10203000u);
}

}  // namespace
