/*
 * Runs the score, time limit, best score and continue menu components in a small scene and
 * compares the labels, pictures and preferences they leave behind. Objects and components are set
 * up before the scene is loaded, because ScoreText and ContinueMenu fill in what they show at that
 * point and again whenever their object is switched back on. Best scores go from GuardedPrefs
 * through the single HighScoreHolder to ScoreText, so the stored values must be written before the
 * holder is first used.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "engine/image.hpp"
#include "engine/picture.hpp"
#include "engine/text_label.hpp"
#include "flow/continue_menu.hpp"
#include "flow/high_score_holder.hpp"
#include "flow/limit_manager.hpp"
#include "flow/score_manager.hpp"
#include "flow/score_text.hpp"
#include "persistence/guarded_prefs.hpp"
#include "tests/flow/flow_scene.hpp"

namespace {

using flow_test::FlowScene;

// The label and the manager sit on the same object, and nothing else links them. Both pointers
// refer to components inside `scene`, so they must not be used after it is gone.
struct ScoreScene {
    FlowScene scene;
    engine::TextLabel* label = nullptr;
    ScoreManager* score = nullptr;

    ScoreScene() {
        engine::GameObject& object = scene.root().createChild("Score");
        label = &object.addComponent<engine::TextLabel>();
        score = &object.addComponent<ScoreManager>();
        scene.load();
    }
};

TEST(ScoreManager, EveryOperationRewritesTheLabelButThePropertyDoesNot) {
    ScoreScene s;
    EXPECT_EQ(&ScoreManager::Instance(), s.score);

    s.score->ResetScore();
    EXPECT_EQ(s.label->text(), "Score: 0");
    s.score->SetValue(350);
    EXPECT_EQ(s.label->text(), "Score: 350");
    s.score->IncreaseValue(25);
    EXPECT_EQ(s.label->text(), "Score: 375");

    // The property only stores the number, so the label still shows 375 from the increase before
    // it.
    s.score->Score(1000);
    EXPECT_EQ(s.score->Score(), 1000);
    EXPECT_EQ(s.label->text(), "Score: 375");

    // The subtraction starts from the stored 1000, not the 375 on the label, and there is no floor
    // at zero: 1000 - 1500 = -500.
    s.score->DecreaseValue(1500);
    EXPECT_EQ(s.score->Score(), -500);
    EXPECT_EQ(s.label->text(), "Score: -500");
}

TEST(ScoreManager, AdditionsSaturateInsteadOfOverflowing) {
    struct Case {
        std::int32_t start;
        std::int32_t increase;
        std::int32_t decrease;
        std::int32_t expected;
    };
    // Subtracting INT32_MIN from 0 gives 2147483648, one more than INT32_MAX, so the result stops
    // at the top. Negating the operand in 32 bits would already overflow.
    const Case cases[] = {
        {INT32_MAX - 5, 10, 0, INT32_MAX}, {INT32_MAX, INT32_MAX, 0, INT32_MAX},
        {INT32_MIN + 1, -5, 0, INT32_MIN}, {INT32_MIN + 3, 0, 10, INT32_MIN},
        {0, 0, INT32_MIN, INT32_MAX},      {100, 25, 5, 120},
    };
    ScoreScene s;
    for (const Case& c : cases) {
        s.score->SetValue(c.start);
        s.score->IncreaseValue(c.increase);
        s.score->DecreaseValue(c.decrease);
        EXPECT_EQ(s.score->Score(), c.expected)
            << c.start << " + " << c.increase << " - " << c.decrease;
        EXPECT_EQ(s.label->text(), "Score: " + std::to_string(c.expected));
    }
}

TEST(LimitManager, BonusIsCappedAtSixtyAndSaturates) {
    struct Case {
        std::int32_t start;
        std::int32_t bonus;
        std::int32_t expected;
    };
    // 55 + 9 = 64 is cut to 60. 59 + INT32_MAX does not fit in 32 bits, so the sum has to be kept
    // from wrapping before it is compared with the cap.
    const Case cases[] = {
        {55, 9, 60}, {30, 0, 30}, {10, 5, 15}, {59, INT32_MAX, 60}, {60, 1, 60}, {0, 60, 60},
    };
    FlowScene scene;
    engine::GameObject& object = scene.root().createChild("Time");
    engine::TextLabel& label = object.addComponent<engine::TextLabel>();
    LimitManager& limit = object.addComponent<LimitManager>();
    scene.load();
    EXPECT_EQ(&LimitManager::Instance(), &limit);

    for (const Case& c : cases) {
        limit.SetValue(c.start);
        // Shows that the label is rewritten even when the value stays the same, as with a bonus of
        // 0.
        label.setText("stale");
        limit.IncreaseValue(c.bonus);
        EXPECT_EQ(limit.RemainingTime(), c.expected) << c.start << " + " << c.bonus;
        EXPECT_EQ(label.text(), "Time : " + std::to_string(c.expected));
    }

    limit.ResetLimitTime(true);
    EXPECT_EQ(label.text(), "Time : 30");
    limit.RemainingTime(12);
    EXPECT_EQ(label.text(), "Time : 30");
    // 12 - 2147483647 = -2147483635 still fits. The second subtraction would pass INT32_MIN and
    // stops there.
    limit.DecreaseValue(INT32_MAX);
    EXPECT_EQ(limit.RemainingTime(), 12 - INT32_MAX);
    limit.DecreaseValue(INT32_MAX);
    EXPECT_EQ(limit.RemainingTime(), INT32_MIN);
}

TEST(ScoreText, GroupsDigitsByThreeAndShowsNothingForZero) {
    // The sign does not count as a digit, so -1234 gets one comma. INT32_MIN has no positive
    // counterpart in 32 bits and cannot simply be negated before grouping.
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, ""},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {100000, "100,000"},
        {1234567, "1,234,567"},
        {-1234, "-1,234"},
        {INT32_MAX, "2,147,483,647"},
        {INT32_MIN, "-2,147,483,648"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(ScoreText::FormatGrouped(value), text) << value;
    }
}

TEST(HighScoreHolder, LoadsOnFirstUseOnlyAndRaisesOnlyOnAHigherScore) {
    FlowScene scene;
    GuardedPrefs::SetInt("Easy", 120);
    GuardedPrefs::SetInt("Time", 45);
    // A value edited outside the game reads as 0.
    GuardedPrefs::SetInt("Hard", 500);
    // Writing straight to the store leaves the check entry made for 500, so the guarded read
    // rejects 900.
    scene.store().setInt("Hard", 900);

    EXPECT_FALSE(HighScoreHolder::created());
    HighScoreHolder& best = HighScoreHolder::Instance();
    EXPECT_TRUE(HighScoreHolder::created());
    // The order is Easy, Normal, Hard, Time. Normal was not stored yet and counts as 0.
    EXPECT_EQ(best.HighScores(), (std::vector<std::int32_t>{120, 0, 0, 45}));

    // Later reads return the same holder without loading again.
    GuardedPrefs::SetInt("Normal", 77);
    EXPECT_EQ(&HighScoreHolder::Instance(), &best);
    EXPECT_EQ(best.HighScores()[1], 0);

    EXPECT_FALSE(best.updateHighScore(80, 0));
    EXPECT_FALSE(best.updateHighScore(120, 0));  // equal is not a new best
    EXPECT_EQ(GuardedPrefs::GetInt("Easy"), 120);
    // A higher score changes both the holder's list and the stored preference.
    EXPECT_TRUE(best.updateHighScore(121, 0));
    EXPECT_EQ(best.HighScores()[0], 121);
    EXPECT_EQ(GuardedPrefs::GetInt("Easy"), 121);

    // There are four bests, so 4 is one past the last index.
    EXPECT_THROW(best.updateHighScore(10, 4), std::out_of_range);
    EXPECT_THROW(best.updateHighScore(10, -1), std::out_of_range);

    // A new process reads the stored bests back.
    HighScoreHolder::resetForTests();
    // The 77 written earlier for Normal shows up only now, because a new holder loads the
    // preferences again.
    EXPECT_EQ(HighScoreHolder::Instance().HighScores(),
              (std::vector<std::int32_t>{121, 77, 0, 45}));
}

TEST(ScoreText, FillsTheLabelEachTimeItIsShown) {
    FlowScene scene;
    GuardedPrefs::SetInt("Normal", 1000);
    engine::GameObject& object = scene.root().createChild("Best");
    engine::TextLabel& label = object.addComponent<engine::TextLabel>();
    ScoreText& text = object.addComponent<ScoreText>();
    text.text_score_ = &label;
    text.level = 1;
    scene.load();
    EXPECT_EQ(label.text(), "최고 점수\n1,000");

    // A new best reaches the label the next time it is shown.
    HighScoreHolder::Instance().updateHighScore(1234567, 1);
    // The holder does not push a new best to the label. The text changes only after the object is
    // switched off and on.
    EXPECT_EQ(label.text(), "최고 점수\n1,000");
    object.setActive(false);
    object.setActive(true);
    EXPECT_EQ(label.text(), "최고 점수\n1,234,567");

    // A mode without a best shows an empty second line.
    text.level = 3;
    object.setActive(false);
    object.setActive(true);
    EXPECT_EQ(label.text(), "최고 점수\n");

    // No label, or a mode that does not exist: nothing happens.
    text.level = 9;
    object.setActive(false);
    object.setActive(true);
    EXPECT_EQ(label.text(), "최고 점수\n");
    // The mode is valid again here, so the missing label is the only reason the old text stays.
    text.text_score_.reset();
    text.level = 1;
    object.setActive(false);
    object.setActive(true);
    EXPECT_EQ(label.text(), "최고 점수\n");
}

}  // namespace

namespace {

TEST(ContinueMenu, ShowsThePictureOfThePreviousModeWhenShown) {
    flow_test::FlowScene scene;
    GuardedPrefs::SetInt("previous_level_mode", 2);
    std::vector<engine::PicturePtr> pictures;
    for (int i = 0; i < 4; ++i) {
        pictures.push_back(engine::Picture::solid(1 + i, 1, engine::Color::white()));
    }
    engine::GameObject& panel = scene.root().createChild("Continue");
    ContinueMenu& menu = panel.addComponent<ContinueMenu>();
    menu.img_ = &panel.createChild("Picture").addComponent<engine::Image>();
    menu.level_sprites_ = pictures;
    scene.load();
    EXPECT_EQ(menu.img_->picture(), pictures[2]);

    GuardedPrefs::SetInt("previous_level_mode", 0);
    EXPECT_EQ(menu.img_->picture(), pictures[2]);  // chosen when shown, not before
    panel.setActive(false);
    panel.setActive(true);
    EXPECT_EQ(menu.img_->picture(), pictures[0]);

    // A mode without a picture leaves the image as it was.
    for (std::int32_t level : {4, -1, 100}) {
        // With four pictures the valid levels are 0 to 3, so 4 is the first one past the end.
        menu.SetContinueLevel(level);
        EXPECT_EQ(menu.img_->picture(), pictures[0]) << level;
    }
    // The limit follows the current length of the list: with two pictures left, level 3 is ignored
    // while level 1 still works.
    menu.level_sprites_.resize(2);
    menu.SetContinueLevel(3);
    EXPECT_EQ(menu.img_->picture(), pictures[0]);
    menu.SetContinueLevel(1);
    EXPECT_EQ(menu.img_->picture(), pictures[1]);
}

}  // namespace
