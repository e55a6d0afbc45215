/*
 * Builds the object tree of a dialog window in code and wraps the builder in a template. Small
 * helpers each add a child or give it its picture or text, and buildWindow puts them together
 * under one root that carries the ConfirmWindow. The message and caption labels are handed to that
 * component, which finds its buttons from them, so a caption has to stay inside its button's
 * object. The tree leaves here fully transparent and with its buttons switched off; the
 * ConfirmWindow fills and shows it.
 */
#include "ui/dialog_window_template.hpp"

#include <memory>
#include <string>

#include "assets/palette.hpp"
#include "common/texts.hpp"
#include "engine/button.hpp"
#include "engine/game_object.hpp"
#include "engine/group_opacity.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "engine/text_label.hpp"
#include "ui/confirm_window.hpp"

namespace {

namespace palette = assets::palette;
using engine::Vec2;

engine::Color engineColor(assets::Color c) {
    return {c.r, c.g, c.b, c.a};
}

// Both anchors are the same point of the parent, so `size` is the node's plain size and `position`
// is the distance from that point to the pivot.
engine::GameObject& addRect(engine::GameObject& parent, std::string name, Vec2 anchor, Vec2 pivot,
                            Vec2 position, Vec2 size) {
    engine::GameObject& node = parent.createChild(std::move(name));
    auto& rect = node.addComponent<engine::LayoutRect>();
    rect.setAnchors(anchor, anchor);
    rect.setPivot(pivot);
    rect.setSizeDelta(size);
    rect.setAnchoredPosition(position);
    return node;
}

// The anchors are the parent's corners, so the child follows the parent's size, and `outset`
// pushes each edge outwards. With 28 on the 860 by 540 root the child is 916 by 596.
engine::GameObject& addStretched(engine::GameObject& parent, std::string name, float outset) {
    engine::GameObject& node = parent.createChild(std::move(name));
    auto& rect = node.addComponent<engine::LayoutRect>();
    rect.setAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rect.setOffsetMin({-outset, -outset});
    rect.setOffsetMax({outset, outset});
    return node;
}

engine::Image& addImage(engine::GameObject& node, const engine::LazyPicturePtr& picture,
                        assets::Color tint) {
    auto& image = node.addComponent<engine::Image>();
    image.setPicture(picture);
    image.setColor(engineColor(tint));
    return image;
}

engine::TextLabel& addText(engine::GameObject& node, std::string text, float size,
                           assets::Color color) {
    auto& label = node.addComponent<engine::TextLabel>();
    label.setText(std::move(text));
    label.setFontSize(size);
    label.setColor(engineColor(color));
    label.setAlignment(engine::HAlign::Center, engine::VAlign::Middle);
    return label;
}

// A pill button at the bottom of the card, `x` from the card's centre; its caption is "Label".
engine::TextLabel& addButton(engine::GameObject& card, const DialogWindowLook& look,
                             std::string name, float x, std::string caption, assets::Color fill,
                             assets::Color text) {
    // Anchor and pivot are both bottom centre, so the button reaches from 56 to 172 above the
    // card's lower edge.
    engine::GameObject& node = addRect(card, std::move(name), {0.5f, 0.0f}, {0.5f, 0.0f},
                                       {x, 56.0f}, {kDialogButtonWidth, kDialogButtonHeight});
    engine::Image& image = addImage(node, look.button, fill);
    auto& button = node.addComponent<engine::Button>();
    button.setTargetImage(&image);
    engine::GameObject& label = addStretched(node, "Label", 0.0f);
    // Hidden until a dialog fills the window, so a new window shows no stray buttons.
    node.setActive(false);
    return addText(label, std::move(caption), 46.0f, text);
}

std::unique_ptr<engine::GameObject> buildWindow(const DialogWindowLook& look) {
    auto root = std::make_unique<engine::GameObject>("DialogWindow");
    auto& rect = root->addComponent<engine::LayoutRect>();
    rect.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.setPivot({0.5f, 0.5f});
    rect.setSizeDelta({kDialogCardWidth, kDialogCardHeight});
    // The window's opening motion ends on this scale.
    rect.setLocalScale({look.scale, look.scale});
    // Faded in by the window when it opens.
    root->addComponent<engine::GroupOpacity>().setAlpha(0.0f);
    auto& window = root->addComponent<ConfirmWindow>();

    // Without a picture the shadow is left out altogether, since a plain coloured box would not
    // pass for one.
    if (look.shadow) {
        engine::GameObject& shadow = addStretched(*root, "Shadow", kDialogShadowBlur);
        addImage(shadow, look.shadow, palette::kPanelShadow);
    }
    // The card covers the root exactly, so the message and buttons can hang on the root and still
    // be placed from the card's edges.
    engine::GameObject& card = addStretched(*root, "Card", 0.0f);
    addImage(card, look.card, palette::kPanel);

    // Starts 56 below the top edge and is 280 high, so it ends 204 above the bottom, 32 clear of
    // the buttons.
    engine::GameObject& notice = addRect(*root, "Notice", {0.5f, 1.0f}, {0.5f, 1.0f},
                                         {0.0f, -56.0f}, {kDialogCardWidth - 110.0f, 280.0f});
    window.text_notice_ = &addText(notice, "", 44.0f, palette::kTextOnPanel);

    // This is 170 + 16 = 186, so No spans -356 to -16 and Yes 16 to 356, with a gap of 32 between
    // them.
    const float half = kDialogButtonWidth / 2.0f + 16.0f;
    window.text_no_ = &addButton(*root, look, "No", -half, texts::get(TextKey::No),
                                 palette::kButtonSecondary, palette::kTextOnLightButton);
    window.text_yes_ = &addButton(*root, look, "Yes", half, texts::get(TextKey::Yes),
                                  palette::kButtonPrimary, palette::kTextOnButton);
    window.text_ok_ = &addButton(*root, look, "Ok", 0.0f, texts::get(TextKey::Ok),
                                 palette::kButtonPrimary, palette::kTextOnButton);
    return root;
}

}  // namespace

// The look is copied into the builder, so it need not outlive this call.
engine::Template makeDialogWindowTemplate(DialogWindowLook look) {
    return engine::Template([look] { return buildWindow(look); });
}
