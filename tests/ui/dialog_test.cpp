/*
 * Drives the dialog host and its confirm windows through a small scene built in code. A typical
 * test asks the host for a dialog, steps one frame so that the window fills its texts and picks
 * its buttons, then clicks and checks the answer, the dim and the host's two lists. A shown window
 * stands in active_windows_; when it hides it moves to disable_windows_, and a later request takes
 * it from there before the template makes another. Checks made before the step see the window
 * unfilled, or still with its previous texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/button.hpp"
#include "engine/game_object.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "engine/text_label.hpp"
#include "tests/ui/ui_scene.hpp"
#include "ui/confirm_window.hpp"
#include "ui/dialog_window_manager.hpp"

namespace {

DialogData yesNo(std::string notice) {
    DialogData d;
    d.type_ = DialogType::yes_no;
    d.notice_ = std::move(notice);
    d.yes_ = "예";
    d.no_ = "아니요";
    return d;
}

// The yes and no texts are set although this type has no such buttons, so a window that copied
// every text whatever its type would be caught by the check on text_yes_.
DialogData okOnly(std::string notice) {
    DialogData d;
    d.type_ = DialogType::ok;
    d.notice_ = std::move(notice);
    d.ok_ = "확인";
    d.yes_ = "stray yes";
    d.no_ = "stray no";
    return d;
}

// All callbacks from record() append to the one answers list, so with several dialogs open it
// holds their values in the order they were answered. A test that must tell which dialog answered
// passes its own callback instead.
class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ui.load();
        ui.step();  // the host registers in its start step
    }

    // Dereferences Instance, which is set in the host's start step, so this may be called only
    // after SetUp has stepped once.
    DialogWindowManager& host() { return *DialogWindowManager::Instance; }
    engine::Image& dim() { return *ui.object("Canvas/Dialogs/Dim").getComponent<engine::Image>(); }
    // The index is a position among the shown windows and shifts when one closes; at() throws if
    // it is past the end. Take the reference before a click that closes the window: afterwards the
    // window lives on in the reuse list, but the same index no longer finds it.
    ConfirmWindow& window(std::size_t i) {
        return *host().active_windows_.at(i)->getComponent<ConfirmWindow>();
    }
    // An empty handle counts as not shown, so a false result does not prove that the button
    // exists.
    static bool shown(const engine::Handle<engine::Button>& b) {
        return b && b->gameObject()->activeSelf();
    }
    static std::string text(const engine::Handle<engine::TextLabel>& l) { return l->text(); }

    ui_test::UiScene ui{ui_test::UiScene::Options::dialogsOnly()};
    std::vector<DialogValue> answers;
    DialogWindowManager::AnswerCallback record() {
        return [this](DialogValue v) { answers.push_back(v); };
    }
};

TEST_F(DialogTest, HostRegistersAndDimsNothingAtStart) {
    EXPECT_EQ(DialogWindowManager::Instance.get(), &ui.dialogs());
    EXPECT_FALSE(dim().enabled());
    EXPECT_FALSE(host().IsShowDialog());
}

TEST_F(DialogTest, YesNoDialogIsFilledOneFrameLaterAndAnswersOnce) {
    host().ShowDialog(yesNo("광고를 보시겠습니까?"), record());
    ASSERT_TRUE(host().IsShowDialog());
    EXPECT_TRUE(dim().enabled());
    ConfirmWindow& w = window(0);
    EXPECT_EQ(text(w.text_notice_), "");  // not filled yet

    ui.step();
    EXPECT_TRUE(w.initialize);
    EXPECT_EQ(text(w.text_notice_), "광고를 보시겠습니까?");
    EXPECT_EQ(text(w.text_yes_), "예");
    EXPECT_EQ(text(w.text_no_), "아니요");
    EXPECT_TRUE(shown(w.button_yes_));
    EXPECT_TRUE(shown(w.button_no_));
    EXPECT_FALSE(shown(w.button_ok_));

    // The click does everything in the same call: it answers, hides the window, moves it to the
    // reuse list and turns the dim off. That is why no step stands between it and the checks.
    w.button_no_->click();
    EXPECT_EQ(answers, std::vector<DialogValue>{DialogValue::no});
    EXPECT_FALSE(w.gameObject()->activeSelf());
    EXPECT_FALSE(host().IsShowDialog());
    EXPECT_FALSE(dim().enabled());
    EXPECT_FALSE(w.data_.has_value());
    // The window is kept for reuse.
    EXPECT_EQ(host().disable_windows_.size(), 1u);
}

TEST_F(DialogTest, OkDialogShowsOnlyTheOkButtonWithItsLabel) {
    host().ShowDialog(okOnly("아직 광고가 준비되지 않아 시청할 수 없습니다."), record());
    ui.step();
    ConfirmWindow& w = window(0);
    EXPECT_TRUE(shown(w.button_ok_));
    EXPECT_FALSE(shown(w.button_yes_));
    EXPECT_FALSE(shown(w.button_no_));
    EXPECT_EQ(text(w.text_ok_), "확인");
    // Only the stray text is ruled out. The label keeps whatever it held before, since an ok
    // dialog does not write it.
    EXPECT_NE(text(w.text_yes_), "stray yes");
    EXPECT_EQ(text(w.text_notice_), "아직 광고가 준비되지 않아 시청할 수 없습니다.");
    w.button_ok_->click();
    EXPECT_EQ(answers, std::vector<DialogValue>{DialogValue::ok});
}

TEST_F(DialogTest, AnUnknownTypeShowsNoButtons) {
    DialogData d = yesNo("?");
    // A value that matches neither type the tests use. The window then hides all three buttons but
    // still fills the notice, so the text does not depend on the type being known.
    d.type_ = static_cast<DialogType>(7);
    host().ShowDialog(d, record());
    ui.step();
    ConfirmWindow& w = window(0);
    EXPECT_FALSE(shown(w.button_ok_));
    EXPECT_FALSE(shown(w.button_yes_));
    EXPECT_FALSE(shown(w.button_no_));
    EXPECT_EQ(text(w.text_notice_), "?");
}

// Traced as active / reusable: [first, second] / [] after the requests, [second] / [first] after
// the yes click, [] / [first, second] after the ok click. Reuse takes from the front, so the third
// dialog gets first and the fourth gets second. The dim follows the active list and goes off only
// when that is empty.
TEST_F(DialogTest, TwoDialogsAtOnceKeepTheDimUntilBothAreAnsweredAndTheFirstClosedIsReusedFirst) {
    host().ShowDialog(yesNo("first"), record());
    host().ShowDialog(okOnly("second"), record());
    ASSERT_EQ(host().active_windows_.size(), 2u);
    // Kept as pointers because the indexes move: once first is answered, second stands at index 0.
    engine::GameObject* first = host().active_windows_[0].get();
    engine::GameObject* second = host().active_windows_[1].get();
    EXPECT_NE(first, second);
    ui.step();

    first->getComponent<ConfirmWindow>()->button_yes_->click();
    EXPECT_TRUE(dim().enabled());
    EXPECT_TRUE(host().IsShowDialog());
    second->getComponent<ConfirmWindow>()->button_ok_->click();
    EXPECT_FALSE(dim().enabled());
    EXPECT_EQ(answers, (std::vector<DialogValue>{DialogValue::yes, DialogValue::ok}));

    // Reuse in the order they were closed: first, then second.
    host().ShowDialog(okOnly("third"), record());
    EXPECT_EQ(host().active_windows_.back().get(), first);
    host().ShowDialog(okOnly("fourth"), record());
    EXPECT_EQ(host().active_windows_.back().get(), second);
    EXPECT_TRUE(host().disable_windows_.empty());
}

// Both windows come from one template, so without numbered names their paths would be equal and a
// tap by path could not choose between them. Each callback pushes its own number to show which
// dialog was answered.
TEST_F(DialogTest, EveryWindowHasItsOwnPathAndATapByPathAnswersThatOne) {
    std::vector<int> answered;
    host().ShowDialog(okOnly("first"), [&answered](DialogValue) { answered.push_back(1); });
    host().ShowDialog(okOnly("second"), [&answered](DialogValue) { answered.push_back(2); });
    ui.step();
    EXPECT_EQ(host().active_windows_[0]->path(), "Canvas/Dialogs/DialogWindow1");
    EXPECT_EQ(host().active_windows_[1]->path(), "Canvas/Dialogs/DialogWindow2");

    // The window on top, by its own path.
    ASSERT_TRUE(ui.run().tap("Canvas/Dialogs/DialogWindow2/Ok"));
    ui.step();
    EXPECT_EQ(answered, std::vector<int>{2});
    ASSERT_EQ(host().active_windows_.size(), 1u);
    EXPECT_EQ(host().active_windows_[0]->name(), "DialogWindow1");

    // A reused window keeps its name; a window made later takes the next number.
    host().ShowDialog(okOnly("third"), record());
    host().ShowDialog(okOnly("fourth"), record());
    // The list is now DialogWindow1, still open from the start, then DialogWindow2, reused for the
    // third dialog, then DialogWindow3, newly made because the reuse list was empty.
    EXPECT_EQ(host().active_windows_[1]->name(), "DialogWindow2");
    EXPECT_EQ(host().active_windows_[2]->name(), "DialogWindow3");
}

TEST_F(DialogTest, AReusedWindowShowsTheNewDialogNotTheOldOne) {
    std::vector<DialogValue> old;
    host().ShowDialog(yesNo("old"), [&old](DialogValue v) { old.push_back(v); });
    ui.step();
    ConfirmWindow& w = window(0);
    w.button_yes_->click();

    host().ShowDialog(okOnly("new"), record());
    // Equal addresses prove that the window was reused, not made again; the checks on stale text
    // below mean something only in that case.
    ASSERT_EQ(&window(0), &w);
    EXPECT_TRUE(w.gameObject()->activeSelf());
    // Until the fill the window holds the old texts; one frame later the new ones.
    EXPECT_EQ(text(w.text_notice_), "old");
    ui.step();
    EXPECT_EQ(text(w.text_notice_), "new");
    EXPECT_TRUE(shown(w.button_ok_));
    EXPECT_FALSE(shown(w.button_yes_));
    w.button_ok_->click();
    // Still one entry: the second request replaced the callback along with the data, so the click
    // on the reused window did not reach the first caller again.
    EXPECT_EQ(old, std::vector<DialogValue>{DialogValue::yes});
    EXPECT_EQ(answers, std::vector<DialogValue>{DialogValue::ok});
}

// On a click the callback runs first and the window leaves the active list after it. While the
// callback runs the outer window is therefore not reusable, and a nested request has to get a new
// one. The list goes from 1 to 2 inside the callback and back to 1 when outer leaves, so the dim
// stays on for the inner dialog.
TEST_F(DialogTest, TheAnswerCallbackRunsWhileTheWindowIsStillListed) {
    std::vector<bool> showingInside;
    std::size_t windowsInside = 0;
    host().ShowDialog(okOnly("outer"), [&](DialogValue) {
        showingInside.push_back(host().IsShowDialog());
        windowsInside = host().active_windows_.size();
        // A dialog opened from the callback gets another window.
        host().ShowDialog(okOnly("inner"), record());
    });
    ui.step();
    engine::GameObject* outer = host().active_windows_[0].get();
    outer->getComponent<ConfirmWindow>()->button_ok_->click();
    EXPECT_EQ(showingInside, std::vector<bool>{true});
    // Counted before the nested request, so the 1 is the outer window itself.
    EXPECT_EQ(windowsInside, 1u);
    ASSERT_EQ(host().active_windows_.size(), 1u);
    EXPECT_NE(host().active_windows_[0].get(), outer);
    EXPECT_TRUE(dim().enabled());
}

TEST_F(DialogTest, AHideNotificationForAWindowNotListedDestroysIt) {
    host().ShowDialog(okOnly("x"), record());
    ui.step();
    ConfirmWindow& w = window(0);
    w.button_ok_->click();
    ASSERT_EQ(host().disable_windows_.size(), 1u);
    // The window is hidden, so no longer active: another hide notification destroys it.
    host().ClosedDialog(*w.gameObject());
    // Destruction takes effect during the step. The reuse list keeps its entry, which is now a
    // dead handle.
    ui.step();
    EXPECT_FALSE(host().disable_windows_.front().live());

    // The kept entry is gone: the next request gets no window and answers none at once.
    host().ShowDialog(okOnly("y"), record());
    // The ok is from the first dialog, the none from the second. A dead entry at the front of the
    // reuse list does not make the host fall back to the template.
    EXPECT_EQ(answers, (std::vector<DialogValue>{DialogValue::ok, DialogValue::none}));
    EXPECT_FALSE(host().IsShowDialog());
}

TEST_F(DialogTest, AWindowDestroyedWhileShowingIsDroppedWithoutItsCallback) {
    host().ShowDialog(okOnly("x"), record());
    ui.step();
    host().active_windows_[0]->destroy();
    ui.step();
    // After this call the dead window no longer counts as shown and the dim is off. Its callback
    // is dropped, so the caller gets no value at all, not even none.
    host().UpdatePanel();
    EXPECT_FALSE(host().IsShowDialog());
    EXPECT_FALSE(dim().enabled());
    EXPECT_TRUE(answers.empty());
}

TEST_F(DialogTest, NoWindowFromTheTemplateAnswersNoneAndLeavesTheDimAsItWas) {
    host().default_dialog_template_ = engine::Template();
    host().ShowDialog(okOnly("x"), record());
    EXPECT_EQ(answers, std::vector<DialogValue>{DialogValue::none});
    EXPECT_FALSE(dim().enabled());

    // A template whose object has no ConfirmWindow: the object stays, unlisted.
    answers.clear();
    // The request fails as with the empty template, but only after the object has been made and
    // placed under the host, which is why it can be found by path afterwards.
    host().default_dialog_template_ =
        engine::Template([] { return std::make_unique<engine::GameObject>("NotADialog"); });
    host().ShowDialog(okOnly("x"), record());
    EXPECT_EQ(answers, std::vector<DialogValue>{DialogValue::none});
    EXPECT_NE(ui.scene().find("Canvas/Dialogs/NotADialog"), nullptr);
    EXPECT_FALSE(host().IsShowDialog());
}

// Hiding a window this way is not an answer, so its callback does not run, unlike a close through
// a button.
TEST_F(DialogTest, DestroyObjectHidesAShowingWindowFirst) {
    host().ShowDialog(okOnly("x"), record());
    ui.step();
    ConfirmWindow& w = window(0);
    w.DestroyObject();
    // Hidden first, so the host moved it to the reuse list; then destroyed at the frame's end.
    EXPECT_FALSE(host().IsShowDialog());
    ui.step();
    EXPECT_FALSE(host().disable_windows_.front().live());
    EXPECT_TRUE(answers.empty());
}

TEST_F(DialogTest, WindowsSitAtTheCentreOfTheHost) {
    host().ShowDialog(okOnly("x"), record());
    // No step is needed first: the parent and the position are set during the request, before the
    // window is filled.
    engine::GameObject* w = host().active_windows_[0].get();
    EXPECT_EQ(w->parent(), ui.dialogs().gameObject());
    EXPECT_EQ(w->rect()->localPosition().x, 0.0f);
    EXPECT_EQ(w->rect()->localPosition().y, 0.0f);
}

}  // namespace
