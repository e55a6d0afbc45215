/*
 * Assembles the ball object and the pictures it can show. The picture list moves into the
 * template's lambda, and each run of the lambda builds a fresh object whose image, button and
 * ColoredBall are tied together through handles. The order of the list matters, because
 * ColoredBall::init uses a colour number as an index into it.
 */
#include "board/ball_template.hpp"

#include <memory>
#include <utility>

#include "assets/balls.hpp"
#include "board/colored_ball.hpp"
#include "engine/button.hpp"
#include "engine/game_object.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"

engine::Template makeBallTemplate(std::vector<engine::PicturePtr> colorSprites) {
    return engine::Template([sprites = std::move(colorSprites)] {
        auto object = std::make_unique<engine::GameObject>("Ball");
        auto& rect = object->addComponent<engine::LayoutRect>();
        // Both anchors sit in the parent's lower-left corner, so a ball's anchored position is
        // measured from there.
        rect.setAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
        rect.setPivot({0.5f, 0.5f});
        rect.setSizeDelta({100.0f, 100.0f});
        auto& image = object->addComponent<engine::Image>();
        if (!sprites.empty()) {
            // The first colour is a starting picture; ColoredBall::init replaces it with the one
            // for the ball's own colour.
            image.setPicture(sprites.front());
        }
        auto& button = object->addComponent<engine::Button>();
        button.setTargetImage(&image);
        // The balls answer the mouse with the preview of their group instead.
        button.setHoverable(false);
        auto& ball = object->addComponent<ColoredBall>();
        ball.color_sprite_ = sprites;
        ball.image_color_ = engine::Handle<engine::Image>(&image);
        ball.button_ = engine::Handle<engine::Button>(&button);
        // The click holds a handle, not a reference, so a click that arrives after the ball is
        // gone does nothing.
        button.onClick().add([target = engine::Handle<ColoredBall>(&ball)] {
            if (ColoredBall* b = target.get()) {
                b->ballClicked();
            }
        });
        return object;
    });
}

std::vector<engine::PicturePtr> makeBallSprites() {
    std::vector<engine::PicturePtr> sprites;
    for (int color = 0; color < assets::kBallColorCount; ++color) {
        assets::RgbaImage picture = assets::makeBallPicture(color);
        sprites.push_back(std::make_shared<const engine::Picture>(picture.width, picture.height,
                                                                  std::move(picture.pixels),
                                                                  "ball_" + std::to_string(color)));
    }
    return sprites;
}
