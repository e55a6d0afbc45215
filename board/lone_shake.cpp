// A tap on a ball that has no group of its colour: the ball shakes sideways for a few frames and
// a soft sound plays, so the tap is answered although nothing is removed.
#include "audio/audio_manager.hpp"
#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "board/field_manager.hpp"
#include "engine/layout_rect.hpp"

namespace {

// Where the ball rests in its cell, as its anchored position.
float restX(const ColoredBall& ball) {
    return FieldManager::Instance()
        .Positions()[static_cast<std::size_t>(ball.currentX)]
                    [static_cast<std::size_t>(ball.currentY)]
        .x;
}

}  // namespace

void ColoredBallManager::ShakeLoneBall(ColoredBall& ball) {
    // One shake at a time: the one before ends with its ball back in place.
    lone_shake_.stop();
    if (ColoredBall* before = shaking_.get();
        before != nullptr && before->life() == shaking_life_ && !before->beingColumnTranslated) {
        if (engine::LayoutRect* rect = before->rect()) {
            rect->setAnchoredX(restX(*before));
        }
    }
    shaking_ = &ball;
    shaking_life_ = ball.life();
    lone_shake_ = startTask(LoneShakeTask(&ball, ball.life()));
    if (AudioManager* audio = AudioManager::Registered()) {
        audio->PlayFeedbackSound(FeedbackSound::bump);
    }
}

engine::Task ColoredBallManager::LoneShakeTask(engine::Handle<ColoredBall> ball,
                                               std::uint32_t life) {
    const float cell = FieldManager::Instance().CellSizeX();
    for (const float offset : kLoneShake) {
        ColoredBall* b = ball.get();
        engine::LayoutRect* rect = b != nullptr ? b->rect() : nullptr;
        // A ball freed, or moved sideways by a push, is left to what moves it now.
        if (rect == nullptr || b->life() != life || b->beingColumnTranslated) {
            co_return;
        }
        rect->setAnchoredX(restX(*b) + offset * cell);
        co_await engine::nextFrame();
    }
}
