#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/colored_ball.hpp"
#include "engine/game_object.hpp"
#include "engine/image.hpp"
#include "engine/input.hpp"
#include "engine/layout_rect.hpp"
#include "engine/particle_effect.hpp"
#include "pools/effect_pool_data.hpp"
#include "pools/pool_manager.hpp"
#include "scene/scene_paths.hpp"
#include "tests/board/game_board.hpp"
#include "tests/board/local_board.hpp"
#include "tests/engine/particle_frames.hpp"

namespace {

using board_test::LocalBoard;

// An empty list passes, so the callers that need objects check the size as well. An empty handle
// fails.
bool allOff(const auto& handles) {
    return std::all_of(handles.begin(), handles.end(),
                       [](const auto& h) { return h && !h->gameObject()->activeSelf(); });
}

TEST(PoolTest, FillsAFullBoardAndTwoEffectsPerTemplateAtStart) {
    LocalBoard local;
    // load carries out the creation step without the start step, which makes the moment between
    // the two visible.
    local.runner().load();
    EXPECT_EQ(PoolManager::Instance.get(), &local.pool()) << "registered in the creation step";
    EXPECT_TRUE(local.pool().Colors().empty()) << "filled in the start step";
    local.step();
    // One ball for every cell, 11 * 15 = 165; the board's single effect template gives two
    // effects.
    EXPECT_EQ(local.pool().Colors().size(), 165u);
    EXPECT_EQ(local.pool().Effects().size(), 2u);
    EXPECT_TRUE(allOff(local.pool().Colors()));
    EXPECT_TRUE(allOff(local.pool().Effects()));
    for (const auto& ball : local.pool().Colors()) {
        EXPECT_EQ(ball->gameObject()->parent(), &local.panelObject());
        EXPECT_EQ(ball->rect()->localPosition(), (engine::Vec2{0.0f, 0.0f}));
    }
    for (const auto& effect : local.pool().Effects()) {
        EXPECT_EQ(effect->gameObject()->parent(), nullptr) << "effects are made without a parent";
        const auto* data = effect->gameObject()->getComponent<EffectPoolData>();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->type_, PoolType::effect);
        EXPECT_EQ(data->sub_type_, 0);
        // The key stays 0 until SetPoolKey is called.
        EXPECT_EQ(data->GetPoolKey(), 0);
    }
}

TEST(PoolTest, HandsOutTheEarliestFreeBallAndGrowsWhenNoneIsFree) {
    LocalBoard local;
    local.start();
    PoolManager& pool = local.pool();
    std::vector<ColoredBall*> taken;
    for (int i = 0; i < 165; ++i) {
        taken.push_back(pool.GetBall());
        ASSERT_NE(taken.back(), nullptr);
        // Nothing has been switched off yet, so request i must return the ball at position i.
        EXPECT_EQ(taken.back(), pool.Colors()[static_cast<std::size_t>(i)].get());
        EXPECT_TRUE(taken.back()->gameObject()->activeSelf());
    }
    ColoredBall* extra = pool.GetBall();
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(pool.Colors().size(), 166u) << "the 166th ball is made on the spot";
    EXPECT_EQ(pool.Colors().back().get(), extra);

    // Switching balls off frees them; the earliest free one goes out first, the new one too.
    taken[7]->gameObject()->setActive(false);
    extra->gameObject()->setActive(false);
    // Position 7 comes before position 165, where the extra ball was appended.
    EXPECT_EQ(pool.GetBall(), taken[7]);
    EXPECT_EQ(pool.GetBall(), extra);
    // Both requests were met by freed balls, so the list has not grown.
    EXPECT_EQ(pool.Colors().size(), 166u);
}

TEST(PoolTest, AReusedBallShowsItsColourImageAgain) {
    LocalBoard local;
    local.start();
    ColoredBall* ball = local.pool().GetBall();
    ASSERT_NE(ball, nullptr);
    // The image has its own switch: switching the ball's object back on would not enable it, so
    // GetBall has to.
    ball->image_color_->setEnabled(false);  // as a removal leaves it
    ball->gameObject()->setActive(false);
    ColoredBall* again = local.pool().GetBall();
    ASSERT_EQ(again, ball);
    EXPECT_TRUE(again->image_color_->enabled());
}

TEST(PoolTest, EffectsArePlacedPlayingAndFreeThemselvesWhenDone) {
    LocalBoard local;
    local.start();
    PoolManager& pool = local.pool();
    ColoredBall* ball = pool.GetBall();
    // Scaled before the effect is attached, so that the effect gets a parent at half size.
    ball->rect()->setLocalScale({0.5f, 0.5f});  // a shrinking ball
    // Measured while the effect has no parent. To keep this world size under a ball at 0.5, its
    // local scale must be twice what a ball at 1 would need.
    const engine::Vec2 scale = pool.Effects()[0]->gameObject()->rect()->worldScale();
    const engine::Vec2 where{300.0f, 500.0f};
    engine::ParticleEffect* effect = pool.GetEffect(EffectType::destory, ball->gameObject(), where);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect, pool.Effects()[0].get());
    EXPECT_TRUE(effect->isPlaying());
    EXPECT_EQ(effect->gameObject()->parent(), ball->gameObject());
    // The position passed in is a world position, not an offset from the ball.
    EXPECT_NEAR(effect->gameObject()->rect()->worldPosition().x, where.x, 1e-3f);
    EXPECT_NEAR(effect->gameObject()->rect()->worldPosition().y, where.y, 1e-3f);
    EXPECT_NEAR(effect->gameObject()->rect()->worldScale().x, scale.x, 1e-5f)
        << "the effect keeps its size under the shrinking ball";
    EXPECT_NEAR(effect->gameObject()->rect()->worldScale().y, scale.y, 1e-5f);

    local.step(60);  // two seconds: the burst is long over
    EXPECT_FALSE(effect->gameObject()->activeSelf()) << "the effect switched itself off";
    // Getting the same object back shows that it became free by switching itself off, without a
    // call to the pool.
    EXPECT_EQ(pool.GetEffect(EffectType::destory, ball->gameObject(), where), effect);
    EXPECT_EQ(pool.Effects().size(), 2u);
}

// The removal effect handed out again and again, frame by frame: a full play, a play cut short
// by its ball being switched off, and the play after it, under another ball.
TEST(PoolTest, RemovalEffectFramesThroughPlaysCutShortAndHandedOutAgain) {
    LocalBoard local;
    local.start();
    PoolManager& pool = local.pool();
    std::vector<particle_test::Frame> frames;
    ColoredBall* ball = pool.GetBall();
    engine::ParticleEffect* effect =
        pool.GetEffect(EffectType::destory, ball->gameObject(), {300.0f, 500.0f});
    ASSERT_NE(effect, nullptr);
    auto stepAndRecord = [&](int n) {
        for (int i = 0; i < n; ++i) {
            local.step();
            frames.push_back(particle_test::frameOf(*effect));
        }
    };
    frames.push_back(particle_test::frameOf(*effect));
    stepAndRecord(14);
    EXPECT_FALSE(effect->gameObject()->activeSelf());

    ASSERT_EQ(pool.GetEffect(EffectType::destory, ball->gameObject(), {300.0f, 500.0f}), effect);
    stepAndRecord(2);
    ball->gameObject()->setActive(false);
    frames.push_back(particle_test::frameOf(*effect));

    ColoredBall* other = pool.GetBall();
    ASSERT_EQ(pool.GetEffect(EffectType::destory, other->gameObject(), {100.0f, 200.0f}), effect);
    EXPECT_EQ(effect->origin(), (engine::Vec2{100.0f, 200.0f}));
    frames.push_back(particle_test::frameOf(*effect));
    stepAndRecord(14);

    // count, sum of x, sum of y, sum of sizes, sum of opacities
    const std::vector<particle_test::Frame> expected = {
        {10, 0.000000, 0.000000, 260.000000, 10.000000},
        {10, -0.399896, -12.387585, 241.585670, 9.162985},
        {10, -0.799791, -28.108506, 223.171337, 8.325970},
        {10, -1.199686, -47.162757, 204.757008, 7.488955},
        {10, -1.599583, -69.550342, 186.342680, 6.651940},
        {10, -1.999478, -95.271260, 167.928350, 5.814925},
        {10, -2.399373, -124.325510, 149.514025, 4.977910},
        {10, -2.799271, -156.713096, 131.099695, 4.140895},
        {10, -3.199165, -192.434015, 112.685358, 3.303880},
        {10, -3.599060, -231.488270, 94.271032, 2.466865},
        {10, -3.998949, -273.875856, 75.856705, 1.629850},
        {9, 41.408119, -279.278182, 53.974163, 0.817007},
        {5, -21.270539, -128.590874, 25.205933, 0.236633},
        {2, -26.820736, -104.342976, 8.134401, 0.006109},
        {0, 0.000000, 0.000000, 0.000000, 0.000000},
        {10, -27.690179, 2.365143, 240.961435, 9.134611},
        {10, -55.380358, 1.396952, 221.922873, 8.269221},
        {0, 0.000000, 0.000000, 0.000000, 0.000000},
        {10, 0.000000, 0.000000, 260.000000, 10.000000},
        {10, -4.981749, 18.423205, 241.285849, 9.149357},
        {10, -9.963498, 33.513075, 222.571693, 8.298713},
        {10, -14.945247, 45.269612, 203.857534, 7.448070},
        {10, -19.926996, 53.692819, 185.143385, 6.597427},
        {10, -24.908746, 58.782687, 166.429234, 5.746783},
        {10, -29.890494, 60.539225, 147.715082, 4.896140},
        {10, -34.872244, 58.962428, 129.000932, 4.045497},
        {10, -39.853990, 54.052296, 110.286773, 3.194853},
        {10, -44.835735, 45.808836, 91.572618, 2.344210},
        {10, -49.817483, 34.232038, 72.858467, 1.493567},
        {8, -89.753703, 117.070650, 48.475691, 0.748895},
        {5, -129.348487, 184.368816, 24.746954, 0.215771},
        {1, -60.070362, 15.371080, 4.596273, 0.027103},
        {0, 0.000000, 0.000000, 0.000000, 0.000000},
    };
    particle_test::expectFrames(frames, expected);
}

// An effect cut short, whether before its first frame or during its burst, starts its next use
// as one that played to the end: nothing of the cut play is left in it. Both drew one burst
// from the generator, so their next plays match particle for particle.
TEST(PoolTest, AnEffectCutShortStartsItsNextUseAsOneThatFinished) {
    for (const int cutAfterFrames : {0, 1, 3}) {
        SCOPED_TRACE("cut after " + std::to_string(cutAfterFrames) + " frames");
        LocalBoard local;
        local.start();
        PoolManager& pool = local.pool();
        ColoredBall* first = pool.GetBall();
        ColoredBall* second = pool.GetBall();
        engine::ParticleEffect* cut = pool.GetEffect(EffectType::destory, first->gameObject(), {});
        engine::ParticleEffect* done =
            pool.GetEffect(EffectType::destory, second->gameObject(), {});
        ASSERT_NE(cut, done);
        local.step(cutAfterFrames);
        first->gameObject()->setActive(false);
        EXPECT_FALSE(cut->gameObject()->activeSelf());
        local.step(30);
        EXPECT_FALSE(done->gameObject()->activeSelf()) << "finished";

        engine::GameObject* parent = pool.GetBall()->gameObject();
        const engine::Vec2 where{400.0f, 700.0f};
        ASSERT_EQ(pool.GetEffect(EffectType::destory, parent, where), cut);
        ASSERT_EQ(pool.GetEffect(EffectType::destory, parent, where), done);
        for (int frame = 0; frame < 16; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            EXPECT_EQ(cut->isPlaying(), done->isPlaying());
            EXPECT_EQ(cut->origin(), done->origin());
            ASSERT_EQ(cut->particles().size(), done->particles().size());
            for (std::size_t i = 0; i < cut->particles().size(); ++i) {
                const engine::Particle& a = cut->particles()[i];
                const engine::Particle& b = done->particles()[i];
                EXPECT_EQ(a.position, b.position);
                EXPECT_EQ(a.velocity, b.velocity);
                EXPECT_EQ(a.size, b.size);
                EXPECT_EQ(a.age, b.age);
                EXPECT_EQ(a.lifetime, b.lifetime);
                EXPECT_EQ(a.color, b.color);
            }
            local.step();
        }
        EXPECT_FALSE(cut->gameObject()->activeSelf());
        EXPECT_FALSE(done->gameObject()->activeSelf());
    }
}

// Each hand-out gives an effect the world scale it was made with, whatever the balls it played
// under did: they shrink as they go, and one may still be shrunk (switched off, not yet reused)
// when its effect is handed out again, under another ball or the same one.
TEST(PoolTest, AReusedEffectHasTheScaleItWasMadeWith) {
    LocalBoard local;
    local.start();
    PoolManager& pool = local.pool();
    const engine::Vec2 made = pool.Effects()[0]->gameObject()->rect()->worldScale();
    ColoredBall* balls[2] = {pool.GetBall(), pool.GetBall()};
    struct Use {
        int ball;
        float ballScale;  // the ball's own scale when the effect is handed out
    };
    const Use uses[] = {{0, 1.0f}, {1, 1.0f}, {0, 1.0f}, {0, 0.5f}, {1, 2.0f}, {1, 1.0f}};
    for (const Use& use : uses) {
        SCOPED_TRACE(::testing::Message() << "ball " << use.ball << " at " << use.ballScale);
        ColoredBall* ball = balls[use.ball];
        ball->gameObject()->setActive(true);
        ball->rect()->setLocalScale({use.ballScale, use.ballScale});
        engine::ParticleEffect* effect =
            pool.GetEffect(EffectType::destory, ball->gameObject(), {250.0f, 400.0f});
        ASSERT_EQ(effect, pool.Effects()[0].get());
        EXPECT_EQ(effect->gameObject()->parent(), ball->gameObject());
        EXPECT_NEAR(effect->gameObject()->rect()->worldScale().x, made.x, 1e-5f);
        EXPECT_NEAR(effect->gameObject()->rect()->worldScale().y, made.y, 1e-5f);
        EXPECT_NEAR(effect->origin().x, 250.0f, 1e-3f);
        EXPECT_NEAR(effect->origin().y, 400.0f, 1e-3f);
        // Removed: the ball shrinks, then is switched off and takes its effect with it.
        ball->rect()->setLocalScale({0.4f, 0.4f});
        ball->gameObject()->setActive(false);
        ASSERT_FALSE(effect->gameObject()->activeSelf());
    }
}

TEST(PoolTest, TwoRequestsWhileBothEffectsAreInUseMakeTwoMore) {
    LocalBoard local;
    local.start();
    PoolManager& pool = local.pool();
    engine::GameObject* parent = pool.GetBall()->gameObject();
    ASSERT_NE(pool.GetEffect(EffectType::destory, parent, {}), nullptr);
    ASSERT_NE(pool.GetEffect(EffectType::destory, parent, {}), nullptr);
    EXPECT_EQ(pool.Effects().size(), 2u);
    engine::ParticleEffect* third = pool.GetEffect(EffectType::destory, parent, {});
    engine::ParticleEffect* fourth = pool.GetEffect(EffectType::destory, parent, {});
    EXPECT_EQ(pool.Effects().size(), 4u);
    // New effects go to the end of the list, so positions 2 and 3 follow the order of the
    // requests.
    EXPECT_EQ(third, pool.Effects()[2].get());
    EXPECT_EQ(fourth, pool.Effects()[3].get());
}

TEST(PoolTest, FreedEffectsAreHandedOutAgainEarliestFirst) {
    LocalBoard local;
    local.start();
    PoolManager& pool = local.pool();
    ColoredBall* ball = pool.GetBall();
    engine::GameObject* parent = ball->gameObject();
    std::vector<engine::ParticleEffect*> taken;
    // The first two come from the initial fill, the other two are made on request.
    for (int i = 0; i < 4; ++i) {
        taken.push_back(pool.GetEffect(EffectType::destory, parent, {}));
    }
    ASSERT_EQ(pool.Effects().size(), 4u);
    // Freed out of order: by hand, and by the ball they play under being switched off.
    taken[2]->gameObject()->setActive(false);
    // Under another ball it is not affected when the first parent is switched off below.
    taken[3]->gameObject()->setParent(local.pool().GetBall()->gameObject(), true);
    taken[0]->gameObject()->setActive(false);
    parent->setActive(false);  // takes taken[1] with it
    EXPECT_FALSE(taken[1]->gameObject()->activeSelf());
    // The earliest free ball is the parent just switched off, so this is the same object again.
    // taken[1] still hangs under it and counts as free because its own switch is off.
    engine::GameObject* other = pool.GetBall()->gameObject();
    // The effects were freed in the order 2, 0, 1 but must come back as 0, 1, 2: position decides,
    // not the time of release.
    EXPECT_EQ(pool.GetEffect(EffectType::destory, other, {}), taken[0]);
    EXPECT_EQ(pool.GetEffect(EffectType::destory, other, {}), taken[1]);
    EXPECT_EQ(pool.GetEffect(EffectType::destory, other, {}), taken[2]);
    // taken[3] still plays: the next one is made.
    EXPECT_EQ(pool.GetEffect(EffectType::destory, other, {}), pool.Effects()[4].get());
    // One taken again by something else while it was listed is not handed out twice.
    taken[0]->gameObject()->setActive(false);
    // Switched off and on again without the pool, so having been freed once is not enough: the
    // effect must still be off when it is handed out.
    taken[0]->gameObject()->setActive(true);
    EXPECT_EQ(pool.GetEffect(EffectType::destory, other, {}), pool.Effects()[5].get());
}

TEST(PoolTest, NoEffectOfAKindWithoutATemplate) {
    LocalBoard local;
    local.start();
    PoolManager& pool = local.pool();
    engine::GameObject* parent = pool.GetBall()->gameObject();
    // The local board has a template for the destory kind but none for bomb, and the free effects
    // of the other kind must not stand in for it.
    EXPECT_EQ(pool.GetEffect(EffectType::bomb, parent, {}), nullptr);
    EXPECT_EQ(pool.Effects().size(), 2u) << "nothing is made for a kind that has none";
}

TEST(PoolTest, WithoutEffectTemplatesNoEffectIsHandedOut) {
    LocalBoard::Options options;
    options.withEffect = false;
    LocalBoard local(options);
    local.start();
    EXPECT_TRUE(local.pool().Effects().empty());
    EXPECT_EQ(local.pool().GetEffect(EffectType::destory, nullptr, {}), nullptr);
    // The missing template affects the effects alone; the balls are filled as usual.
    EXPECT_EQ(local.pool().Colors().size(), 165u);
}

TEST(PoolTest, PoolKeysCountFromOneAndAreGivenOnce) {
    LocalBoard local;
    local.start();
    auto* first = local.pool().Effects()[0]->gameObject()->getComponent<EffectPoolData>();
    auto* second = local.pool().Effects()[1]->gameObject()->getComponent<EffectPoolData>();
    first->SetPoolKey();
    second->SetPoolKey();
    EXPECT_EQ(first->GetPoolKey(), 1);
    EXPECT_EQ(second->GetPoolKey(), 2);
    // A second call on an object that has a key changes neither the key nor the shared counter,
    // which stays at 2.
    first->SetPoolKey();
    EXPECT_EQ(first->GetPoolKey(), 1);
    // The counter is a static member, so these exact numbers need it to be 0 when the test begins.
    EXPECT_EQ(PoolManager::poolkey_, 2);
}

TEST(PoolTest, RefillingDestroysTheOldObjects) {
    LocalBoard local;
    local.start();
    // A handle can still be asked whether its object lives after the object is destroyed, which a
    // plain pointer could not.
    const engine::Handle<ColoredBall> oldBall = local.pool().Colors()[0];
    local.pool().CreatePoolObject();
    local.step();  // destroys are carried out at the end of the frame
    EXPECT_FALSE(oldBall.live());
    // The refill replaces the lists instead of adding to them, or there would be 330 balls.
    EXPECT_EQ(local.pool().Colors().size(), 165u);
    EXPECT_EQ(local.pool().Effects().size(), 2u);
}

// The game screen switched off while removal effects play (a removal, the L key and straight
// back to the menu) cuts them short: they never finish, yet they must be free again, so that once
// play has idled no effect is left switched on and the pool does not grow game after game.
TEST(PoolTest, EffectsCutShortWithTheGameScreenAreFreeAgain) {
    namespace paths = game_scene::paths;
    board_test::GameBoard game;
    game_test::GameFixture& fixture = game.game();
    PoolManager& pool = *PoolManager::Instance.get();
    auto playing = [&pool] {
        return std::count_if(pool.Effects().begin(), pool.Effects().end(),
                             [](const auto& e) { return e->isPlaying(); });
    };
    std::size_t largestRemoval = 2;  // the pool starts with two
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto group = fixture.findGroup();
        ASSERT_FALSE(group.empty());
        // Taken before the tap, while the group is still on the board.
        largestRemoval = std::max(largestRemoval, group.size());
        fixture.tapBall(group[0].first, group[0].second);
        fixture.press(engine::Key::L);
        fixture.tap(paths::kGameOverMenu);
        long playingAtTheEnd = 0;
        while (fixture.shown(paths::kGame)) {
            // Sampled before the step, so after the loop it holds the count from the last frame in
            // which the game screen was shown.
            playingAtTheEnd = playing();
            fixture.step();
        }
        // Without an effect still playing at that point the round would not test an interruption
        // at all.
        ASSERT_GT(playingAtTheEnd, 0) << "no effect was still playing when the game screen went";
        fixture.startMode(GameMode::GameMode_Easy);
        fixture.step(90);
        EXPECT_TRUE(allOff(pool.Effects()));
        // Free effects are handed out again: no more are made than one removal needs at once.
        EXPECT_LE(pool.Effects().size(), largestRemoval);
    }
}

}  // namespace
