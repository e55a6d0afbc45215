/*
 * Carries an item button from its stored count to the effect of a tap. GuardedPrefs holds the true
 * count; have_count_ is a copy that UpdateItem() and OnClick() read again. A tap on a held item
 * either takes a removal back at once or goes to GameModeManager, which calls back to arm, lock
 * and spend. A tap with none held leads through the offer dialog, Advertise() and the
 * advertisement to AdWatchReward(), which refills the count. The pulse and the hint run as frame
 * tasks that check their handles as they go.
 */
#include "flow/boost_item.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "audio/audio_manager.hpp"
#include "common/dialog_data.hpp"
#include "common/items.hpp"
#include "common/texts.hpp"
#include "core/saturating.hpp"
#include "engine/game_object.hpp"
#include "engine/group_opacity.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "engine/text_label.hpp"
#include "flow/flow_links.hpp"
#include "flow/game_mode_manager.hpp"
#include "flow/game_recorder.hpp"
#include "persistence/guarded_prefs.hpp"

namespace {

// Switches the whole object, not only the component; an unset link is skipped.
void setObjectActive(engine::Component* component, bool active) {
    if (component != nullptr) {
        component->gameObject()->setActive(active);
    }
}

void showDialog(const DialogData& data, std::function<void(DialogValue)> callback) {
    flowLinks().showDialog(data, std::move(callback));
}

DialogData dialogData(DialogType type, std::string notice) {
    DialogData data;
    data.type_ = type;
    data.yes_ = texts::get(TextKey::WatchAd);
    data.no_ = texts::get(TextKey::Close);
    data.ok_ = texts::get(TextKey::Ok);
    data.notice_ = std::move(notice);
    return data;
}

}  // namespace

namespace {

// The stored keys of every kind under one prefix, made once: a tap that uses an item reads and
// writes its count several times. One per row of the item table, then the key of a kind
// without a row ("None", as items::itemTypeName names it).
using KindKeys = std::array<std::string, items::kItems.size() + 1>;

KindKeys kindKeys(const char* prefix) {
    KindKeys keys;
    for (std::size_t i = 0; i < items::kItems.size(); ++i) {
        keys[i] = std::string(prefix) + items::kItems[i].key;
    }
    keys.back() = std::string(prefix) + items::itemTypeName(ItemType::None);
    return keys;
}

// Relies on find() returning a pointer into kItems: its distance from the start is the key's
// index, so the third row gives keys[2].
const std::string& keyOf(const KindKeys& keys, ItemType type) {
    const items::ItemInfo* item = items::find(type);
    return item != nullptr ? keys[static_cast<std::size_t>(item - items::kItems.data())]
                           : keys.back();
}

// The refills of a kind (its row's); a kind without a row gets none.
std::int32_t perGame(ItemType type) {
    const items::ItemInfo* item = items::find(type);
    return item != nullptr ? item->perGame : 0;
}

std::int32_t perReward(ItemType type) {
    const items::ItemInfo* item = items::find(type);
    return item != nullptr ? item->perReward : 0;
}

}  // namespace

const std::string& BoostItem::CountKey(ItemType type) {
    static const KindKeys keys = kindKeys("BoostItemCount_");
    return keyOf(keys, type);
}

const std::string& BoostItem::RewardKey(ItemType type) {
    static const KindKeys keys = kindKeys("AdWatchReward_");
    return keyOf(keys, type);
}

// Remembers the tint set in the scene, which ShowArmed(false) puts back.
void BoostItem::awake() {
    if (engine::Image* button = img_button_.get()) {
        idle_tint_ = button->color();
    }
}

void BoostItem::start() {
    UpdateItem();
}

void BoostItem::onEnable() {
    UpdateItem();
    // startPulse() does nothing while the button is inactive, so one armed while hidden gets its
    // pulse here.
    if (armed_) {
        startPulse();
    }
}

void BoostItem::ShowArmed(bool armed) {
    armed_ = armed;
    if (engine::Image* button = img_button_.get()) {
        button->setColor(armed ? armed_tint_ : idle_tint_);
    }
    if (engine::Image* glow = img_glow_.get()) {
        glow->gameObject()->setActive(armed);
    }
    // PulseTask() has no end of its own while the glow exists, so disarming must stop it too.
    pulse_.stop();
    if (armed) {
        startPulse();
        showHintOnce();
    } else {
        hideHint();
    }
}

const std::string& BoostItem::HintKey(ItemType type) {
    static const KindKeys keys = kindKeys("ItemHintShown_");
    return keyOf(keys, type);
}

// When the hint cannot be shown now (nothing linked, no row, button inactive) it is not marked as
// shown, so a later use can still show it.
void BoostItem::showHintOnce() {
    engine::GameObject* hint = hint_.get();
    const items::ItemInfo* item = items::find(type_);
    if (hint == nullptr || item == nullptr || !gameObject()->activeInHierarchy() ||
        GuardedPrefs::GetInt(HintKey(type_), 0) != 0) {
        return;
    }
    // Marked before the fade starts, so a hint cut short does not come back.
    GuardedPrefs::SetInt(HintKey(type_), 1);
    GuardedPrefs::Save();
    if (engine::TextLabel* text = hint_text_.get()) {
        text->setText(texts::get(item->hint));
    }
    hint->setActive(true);
    hintTask_.stop();
    hintTask_ = startTask(HintTask(hint));
}

// The hint object is shared, and GameModeManager disarms all its buttons together, so only the
// button whose own task is running may switch it off.
void BoostItem::hideHint() {
    if (!hintTask_.running()) {
        return;
    }
    hintTask_.stop();
    if (engine::GameObject* hint = hint_.get()) {
        hint->setActive(false);
    }
}

engine::Task BoostItem::HintTask(engine::Handle<engine::GameObject> hint) {
    // Returns false once the hint object is gone, which ends the task; a missing group only means
    // no fade.
    const auto alpha = [&hint](float a) {
        engine::GameObject* h = hint.get();
        auto* group = h != nullptr ? h->getComponent<engine::GroupOpacity>() : nullptr;
        if (group != nullptr) {
            group->setAlpha(a);
        }
        return h != nullptr;
    };
    // 2 * 6 + 120 = 132: the opacity is 0 at frame 0, 0.5 at frame 3, 1 from 6 to 126, 0.5 at 129
    // and 0 again at 132.
    const int total = 2 * kHintFadeFrames + kHintHoldFrames;
    for (int frame = 0; frame <= total; ++frame) {
        const float in = static_cast<float>(frame) / kHintFadeFrames;
        const float out = static_cast<float>(total - frame) / kHintFadeFrames;
        if (!alpha(std::min({1.0f, in, out}))) {
            co_return;
        }
        co_await engine::nextFrame();
    }
    if (engine::GameObject* h = hint.get()) {
        h->setActive(false);
    }
}

void BoostItem::startPulse() {
    engine::Image* glow = img_glow_.get();
    if (glow != nullptr && gameObject()->activeInHierarchy()) {
        pulse_.stop();
        pulse_ = startTask(PulseTask(glow));
    }
}

engine::Task BoostItem::PulseTask(engine::Handle<engine::Image> glow) {
    constexpr float kTwoPi = 6.2831853f;
    // The counter wraps where the cosine completes its turn, so the pulse repeats without a jump.
    for (int frame = 0;; frame = (frame + 1) % kPulseFrames) {
        engine::Image* g = glow.get();
        if (g == nullptr) {
            co_return;
        }
        // Brightest and largest at the start of each second.
        const float wave =
            0.5f + 0.5f * std::cos(kTwoPi * static_cast<float>(frame) / kPulseFrames);
        engine::Color c = g->color();
        // At frame 0 the wave is 1, giving opacity 1 and scale 1.06; at frame 15 it is 0, giving
        // 0.45 and 1.
        c.a = 0.45f + 0.55f * wave;
        g->setColor(c);
        if (engine::LayoutRect* rect = g->gameObject()->rect()) {
            const float s = 1.0f + 0.06f * wave;
            rect->setLocalScale({s, s});
        }
        co_await engine::nextFrame();
    }
}

void BoostItem::UpdateItem() {
    if (engine::Image* lockMark = img_lock_.get()) {
        lockMark->setEnabled(lock_);
    }
    have_count_ = GuardedPrefs::GetInt(CountKey(type_), 0);
    // A count below zero, which DecItemCount() can store, is shown as none held.
    if (have_count_ <= 0) {
        setObjectActive(text_count_.get(), false);
        setObjectActive(image_buy_.get(), true);
    } else {
        if (engine::TextLabel* count = text_count_.get()) {
            count->gameObject()->setActive(true);
            count->setText(std::to_string(have_count_));
        }
        setObjectActive(image_buy_.get(), false);
    }
}

void BoostItem::LockItem() {
    lock_ = true;
    UpdateItem();
}

void BoostItem::UnlockItem() {
    lock_ = false;
    UpdateItem();
}

void BoostItem::IncItemCount(std::int32_t count) {
    // Adds to the stored count, not to have_count_, and stops at the type's limit instead of
    // wrapping round.
    GuardedPrefs::SetInt(CountKey(type_),
                         saturatingAdd(GuardedPrefs::GetInt(CountKey(type_), 0), count));
    UpdateItem();
}

void BoostItem::DecItemCount() {
    GuardedPrefs::SetInt(CountKey(type_),
                         saturatingSub(GuardedPrefs::GetInt(CountKey(type_), 0), 1));
    UpdateItem();
}

void BoostItem::ResetItemCount() {
    // Replaces what was left instead of adding to it: 5 held with a perGame of 3 become 3.
    GuardedPrefs::SetInt(CountKey(type_), perGame(type_));
    GuardedPrefs::DeleteKey(RewardKey(type_));
    GuardedPrefs::Save();
    UpdateItem();
}

void BoostItem::OnClick() {
    if (lock_) {
        return;
    }
    have_count_ = GuardedPrefs::GetInt(CountKey(type_), 0);
    const items::ItemInfo* row = items::find(type_);
    if (have_count_ > 0 && row != nullptr && row->area == items::ItemArea::TakeBack) {
        // Not armed: it acts at once, and is spent only when something was taken back.
        if (GameModeManager::Instance().TakeBackRemoval()) {
            // Recorded and spent only after TakeBackRemoval() succeeds; it refuses while an item
            // is selected, a dialog is open or there is nothing to take back.
            GameRecorder::Instance().undo();
            DecItemCount();
            showHintOnce();
        } else if (AudioManager* audio = AudioManager::Registered()) {
            audio->PlayFeedbackSound(FeedbackSound::bump);
        }
        return;
    }
    if (have_count_ > 0) {
        // Nothing is spent here: GameModeManager calls DecItemCount() once the board has used the
        // item, so deselecting costs nothing.
        GameModeManager::Instance().ActiveBoostItem(this);
        return;
    }

    // The answer may come after this button is gone; the handle then gives null and the answer is
    // dropped.
    const engine::Handle<BoostItem> self(this);
    if (GuardedPrefs::GetInt(RewardKey(type_), 0) != 0) {
        showDialog(dialogData(DialogType::ok, texts::get(TextKey::ItemNoMore)), [](DialogValue) {});
    } else {
        showDialog(dialogData(DialogType::yes_no, texts::get(TextKey::ItemOffer)),
                   [self](DialogValue value) {
                       if (BoostItem* item = self.get()) {
                           item->Advertise(value);
                       }
                   });
    }
}

// DialogValue::none, the answer when there is no dialog host, ends here like a refusal.
void BoostItem::Advertise(DialogValue value) {
    if (value != DialogValue::yes && value != DialogValue::ok) {
        return;
    }
    const engine::Handle<BoostItem> self(this);
    flowLinks().showRewardedVideo([self](bool success) {
        if (BoostItem* item = self.get()) {
            item->GoogleAdWatchReward(success);
        }
    });
}

void BoostItem::GoogleAdWatchReward(bool success) {
    AdWatchReward(success);
}

void BoostItem::AdWatchReward(bool success) {
    // A later report of the same advertisement must grant nothing.
    flowLinks().dropReward();
    // A failed advertisement is recorded as well.
    GameRecorder::Instance().reward(type_, success);
    if (success) {
        IncItemCount(perReward(type_));
        // From now on an empty button shows the ItemNoMore notice, until ResetItemCount() deletes
        // this key.
        GuardedPrefs::SetInt(RewardKey(type_), 1);
        return;
    }
    // The reward key stays unset, so the next tap can make the offer again.
    showDialog(dialogData(DialogType::ok, texts::get(TextKey::AdNotReady)), [](DialogValue) {});
}
