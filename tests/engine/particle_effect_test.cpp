#include "engine/particle_effect.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "engine/canvas.hpp"
#include "engine/draw_list.hpp"
#include "engine/headless_runner.hpp"
#include "engine/layout_rect.hpp"
#include "tests/engine/particle_frames.hpp"

namespace {

using particle_test::Frame;
using particle_test::frameOf;

struct EffectFixture : testing::Test {
    engine::HeadlessRunner run;
    engine::ParticleEffect* effect = nullptr;
    std::vector<Frame> frames;

    void SetUp() override {
        auto& canvas = run.scene().createRoot("Canvas");
        auto& rect = canvas.addComponent<engine::LayoutRect>();
        rect.setAnchors({0, 0}, {1, 1});
        rect.setSizeDelta({0, 0});
        canvas.addComponent<engine::Canvas>();
        auto& object = canvas.createChild("Effect");
        object.addComponent<engine::LayoutRect>();
        effect = &object.addComponent<engine::ParticleEffect>();
        effect->setPlayOnEnable(false);
        effect->setStopAction(engine::StopAction::Disable);
        // A burst and a stream, falling and fading.
        engine::ParticleEffect::Settings& s = effect->settings();
        s.duration = 0.2f;
        s.burst = 7;
        s.ratePerSecond = 50.0f;
        s.lifetime = 0.3f;
        s.speed = 200.0f;
        s.startSize = 20.0f;
        s.endSize = 2.0f;
        s.startColor = {1.0f, 0.5f, 0.25f, 1.0f};
        s.endColor = {0.5f, 0.5f, 1.0f, 0.0f};
        s.gravity = 150.0f;
        run.load();
        run.step();
    }
    void record() { frames.push_back(frameOf(*effect)); }
    void stepAndRecord(int n) {
        for (int i = 0; i < n; ++i) {
            run.step();
            record();
        }
    }
};

// The effect's particles frame by frame through a full play, one cut short by stop(), one cut
// short by its object being switched off, a play started twice before its first frame, and the
// plays after them: each play goes on drawing from the same generator, so every later play
// shows the particles it showed before.
TEST_F(EffectFixture, ParticlesFrameByFrameThroughPlaysCutShortAndRestarted) {
    effect->play();
    record();  // as drawn before its first step
    stepAndRecord(13);
    EXPECT_FALSE(effect->gameObject()->activeSelf()) << "finished and switched off";

    effect->gameObject()->setActive(true);
    effect->play();
    stepAndRecord(3);
    effect->stop();
    record();

    effect->play();
    effect->play();
    stepAndRecord(2);
    effect->gameObject()->setActive(false);
    record();

    effect->gameObject()->setActive(true);
    effect->play();
    effect->stop();
    effect->play();
    stepAndRecord(13);

    // count, sum of x, sum of y, sum of sizes, sum of opacities
    const std::vector<Frame> expected = {
        {7, 0.000000, 0.000000, 140.000000, 7.000000},
        {8, 0.005440, -11.296104, 141.854948, 6.991942},
        {10, -0.302171, -21.260912, 159.255546, 7.736419},
        {12, -8.118329, -35.933305, 171.955296, 8.219739},
        {13, -21.076727, -52.106076, 162.267133, 7.570396},
        {15, -32.874599, -71.256173, 167.561101, 7.642283},
        {15, -44.672472, -92.906270, 132.855071, 5.714171},
        {15, -56.470342, -117.056370, 98.149044, 3.786058},
        {11, -105.606186, -48.722908, 59.436998, 2.079833},
        {6, -51.224135, -31.734083, 31.103078, 1.061282},
        {4, -71.495449, 6.496410, 15.503722, 0.416873},
        {1, -0.168401, -32.111332, 3.235971, 0.068665},
        {0, 0.000000, 0.000000, 0.000000, 0.000000},
        {0, 0.000000, 0.000000, 0.000000, 0.000000},
        {8, -12.868847, 21.182469, 141.948503, 6.997139},
        {10, -31.729406, 39.755066, 159.454970, 7.747498},
        {12, -48.693833, 62.683707, 172.211691, 8.233983},
        {0, 0.000000, 0.000000, 0.000000, 0.000000},
        {8, 2.754355, 6.119266, 141.332893, 6.962939},
        {10, -2.295761, 11.247366, 158.027929, 7.668218},
        {0, 0.000000, 0.000000, 0.000000, 0.000000},
        {8, 9.240263, 19.443248, 141.820137, 6.990008},
        {10, 11.176484, 37.611093, 159.211864, 7.733992},
        {12, 8.264348, 49.544481, 171.485196, 8.193622},
        {13, 3.972925, 53.804777, 161.571630, 7.531757},
        {15, 5.972079, 55.161426, 167.160065, 7.620004},
        {15, 7.971234, 54.018077, 132.748503, 5.708250},
        {15, 9.970389, 50.374729, 98.336940, 3.796497},
        {10, -53.934173, -41.048979, 59.212296, 2.178461},
        {5, -40.472150, -10.555888, 30.155730, 1.119763},
        {3, 28.088459, -52.633522, 17.703699, 0.650205},
        {3, 32.999749, -62.210260, 11.018800, 0.278822},
        {1, 22.473558, 13.627612, 2.359137, 0.019952},
        {0, 0.000000, 0.000000, 0.000000, 0.000000},
    };
    particle_test::expectFrames(frames, expected);
}

}  // namespace
