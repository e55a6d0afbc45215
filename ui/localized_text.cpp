/*
 * Writes looked-up texts onto labels and places an optional icon to the left of a centred caption,
 * using a width estimated from the caption's bytes. relabel does this again for a whole scene,
 * along with its score texts and online settings.
 */
#include "ui/localized_text.hpp"

#include "engine/game_object.hpp"
#include "engine/layout_rect.hpp"
#include "engine/scene.hpp"
#include "engine/text_label.hpp"
#include "flow/score_text.hpp"
#include "ui/online_settings.hpp"

std::string LocalizedText::text() const {
    return number ? texts::format(key, *number) : std::string(texts::get(key));
}

void LocalizedText::apply() {
    engine::TextLabel* label = gameObject()->getComponent<engine::TextLabel>();
    if (label == nullptr) {
        return;
    }
    const std::string shown = text();
    if (engine::LayoutRect* rect = icon.get()) {
        rect->setAnchoredPosition(
            {captionIconX(shown, label->fontSize()), rect->anchoredPosition().y});
    }
    label->setText(shown);
}

float captionWidth(std::string_view caption, float textSize) {
    // Each byte of a Korean syllable and each space count a third of an em (a syllable is
    // about one em wide); a Latin letter or digit about 0.6 em.
    float ems = 0.0f;
    for (const char c : caption) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for Latin letters
        // without this cast.
        const auto byte = static_cast<unsigned char>(c);
        ems += byte < 0x80 && byte != ' ' ? 0.6f : 0.32f;
    }
    // "Yes" at size 40 gives 1.8 em, or 72 units.
    return ems * textSize;
}

// The result is measured from the caption's centre: a width of 72 gives -44, 8 units beyond its
// left end.
float captionIconX(std::string_view caption, float textSize) {
    return -captionWidth(caption, textSize) / 2.0f - 8.0f;
}

void relabel(engine::Scene& scene) {
    scene.forEachObject([](engine::GameObject& object) {
        if (auto* localized = object.getComponent<LocalizedText>()) {
            localized->apply();
        }
        if (auto* best = object.getComponent<ScoreText>()) {
            best->Refresh();
        }
        // Online settings are refreshed only while their object is active in the hierarchy.
        if (auto* online = object.getComponent<OnlineSettings>();
            online != nullptr && object.activeInHierarchy()) {
            online->Refresh();
        }
    });
}
