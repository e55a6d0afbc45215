/*
 * Moves and shakes a LayoutRect's anchored position over time. The moveAnchor functions and
 * shakeAnchorPosition fill a record from the target's current position and hand it to the
 * runtime's TweenSystem, which owns it; the returned Tween holds only a weak reference. Each
 * advance() adds the frame's delta to the elapsed time, writes the position for the progress
 * reached and, at the end, runs the completion. Finishing or killing a tween only marks its
 * record, and advance() erases marked records after its loop. Shakes share one random sequence.
 */
#include "engine/tween.hpp"

#include <cmath>
#include <numbers>

#include "engine/guard.hpp"
#include "engine/layout_rect.hpp"
#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"

namespace engine {

float applyEase(Ease ease, float t) {
    t = clamp01(t);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::OutQuad:
            return t * (2.0f - t);
        case Ease::InQuad:
            return t * t;
        case Ease::InOutQuad:
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    }
    return t;
}

// A callback set after the tween has finished is dropped, not called late.
Tween& Tween::onComplete(std::function<void()> callback) {
    if (auto record = record_.lock(); record && !record->finished) {
        record->onComplete = std::move(callback);
    }
    return *this;
}

// Only moves are eased: apply() passes a shake's progress on unchanged, so the ease set here does
// not alter a shake.
Tween& Tween::setEase(Ease ease) {
    if (auto record = record_.lock(); record && !record->finished) {
        record->ease = ease;
    }
    return *this;
}

bool Tween::running() const {
    auto record = record_.lock();
    return record && !record->finished && record->target.live();
}

// The target stays where the last step left it and the completion does not run. The record itself
// goes in the next advance().
void Tween::kill() {
    if (auto record = record_.lock()) {
        record->finished = true;
    }
}

Tween TweenSystem::add(std::shared_ptr<detail::TweenRecord> record) {
    // Remembering the frame lets advance() skip the tween until a later one: made in frame 10, it
    // first moves in frame 11.
    record->createdFrame = clock_ != nullptr ? clock_->frame : 0;
    std::weak_ptr<detail::TweenRecord> weak = record;
    tweens_.push_back(std::move(record));
    return Tween(std::move(weak));
}

namespace {

// Shakes draw from their own sequence so that visual effects leave the game's random numbers
// alone; the game restarts it with every board (seedShakes), so where a shaken board stands at a
// frame follows from the game alone, not from the shakes of earlier games.
constexpr std::uint64_t kShakeStart = 0x2545f4914f6cdd1dull;
std::uint64_t& shakeState() {
    static std::uint64_t state = kShakeStart;
    return state;
}

float shakeRandom() {
    std::uint64_t& state = shakeState();
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // The shift leaves the top 24 bits, which a float holds exactly; dividing by 2^24 gives a
    // value from 0 up to but not including 1.
    return static_cast<float>(state >> 40) * (1.0f / 16777216.0f);
}

float snap(float v, bool snapping) {
    return snapping ? std::round(v) : v;
}

// Position of a shake at progress t: straight segments between the waypoints.
Vec2 shakeOffset(const detail::TweenRecord& r, float t) {
    const std::size_t n = r.waypoints.size();
    if (n == 0) {
        return {};
    }
    const float scaled = t * static_cast<float>(n);
    // With 4 waypoints and t = 0.625, scaled is 2.5: segment 2, half way from waypoint 1 to
    // waypoint 2. The min keeps t = 1 in the last segment instead of one past the end.
    const std::size_t segment = std::min(n - 1, static_cast<std::size_t>(scaled));
    const float local = scaled - static_cast<float>(segment);
    const Vec2 from = segment == 0 ? Vec2{} : r.waypoints[segment - 1];
    const Vec2 to = r.waypoints[segment];
    return from + (to - from) * local;
}

void apply(detail::TweenRecord& r, LayoutRect& rect, float t) {
    switch (r.kind) {
        case detail::TweenKind::MoveX:
            rect.setAnchoredX(snap(r.from + (r.to - r.from) * applyEase(r.ease, t), r.snapping));
            break;
        case detail::TweenKind::MoveY:
            rect.setAnchoredY(snap(r.from + (r.to - r.from) * applyEase(r.ease, t), r.snapping));
            break;
        case detail::TweenKind::Shake: {
            // Offsets are added to the origin recorded at the start, not to the current position,
            // so they do not build up from frame to frame; the end lands on the origin itself.
            const Vec2 p = t >= 1.0f ? r.origin : r.origin + shakeOffset(r, t);
            rect.setAnchoredPosition({snap(p.x, r.snapping), snap(p.y, r.snapping)});
            break;
        }
    }
}

}  // namespace

void TweenSystem::advance(TimeUnits delta) {
    const std::int64_t frame = clock_ != nullptr ? clock_->frame : 0;
    // Completions may add tweens, so the count is taken beforehand and the newcomers wait for a
    // later call. Access is by index because adding can reallocate the vector.
    const std::size_t count = tweens_.size();
    bool anyFinished = false;
    for (std::size_t i = 0; i < count; ++i) {
        detail::TweenRecord* r = tweens_[i].get();
        if (r->finished || r->createdFrame >= frame) {
            anyFinished = anyFinished || r->finished;
            continue;
        }
        LayoutRect* rect = r->target.get();
        if (rect == nullptr) {
            r->finished = true;  // the target is gone: the tween dies without completing
            anyFinished = true;
            continue;
        }
        r->elapsed += delta;
        // A zero duration is done at once, which also keeps it away from the division below.
        const bool done = r->elapsed >= r->duration;
        const float t = done ? 1.0f
                             : static_cast<float>(static_cast<double>(r->elapsed) /
                                                  static_cast<double>(r->duration));
        apply(*r, *rect, t);
        if (done) {
            // Marked before the callback runs, so inside it running() is already false and
            // finishTweensOf() does not complete this tween a second time.
            r->finished = true;
            anyFinished = true;
            if (r->onComplete) {
                // Keep the record (and the callback) alive while it runs.
                std::shared_ptr<detail::TweenRecord> keep = tweens_[i];
                detail::guarded("tween completion", rect, [&keep] { keep->onComplete(); });
            }
        }
    }
    if (anyFinished) {
        std::erase_if(tweens_, [](const auto& r) { return r->finished; });
    }
}

// Jumps each unfinished tween of the target to its end and runs its completion, in the order they
// were added. The size is read again on every pass, so tweens a completion adds for the same
// target are finished too. Nothing is erased here, as this may be called from a completion inside
// advance().
void TweenSystem::finishTweensOf(const LayoutRect& target) {
    // By index: a completion may add tweens.
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        std::shared_ptr<detail::TweenRecord> keep = tweens_[i];
        LayoutRect* rect = keep->target.get();
        if (keep->finished || rect != &target) {
            continue;
        }
        apply(*keep, *rect, 1.0f);
        keep->finished = true;
        if (keep->onComplete) {
            detail::guarded("tween completion", rect, [&keep] { keep->onComplete(); });
        }
    }
}

void TweenSystem::clear() {
    tweens_.clear();
}

// Finished tweens and those whose target is gone can still be stored until the next advance(), so
// they are filtered out here.
std::size_t TweenSystem::runningCount() const {
    std::size_t n = 0;
    for (const auto& r : tweens_) {
        n += (!r->finished && r->target.live()) ? 1 : 0;
    }
    return n;
}

namespace {

TweenSystem* systemFor(LayoutRect& target) {
    Scene* scene = target.scene();
    if (scene == nullptr || !target.live()) {
        logError("a tween needs a target that is in the scene");
        return nullptr;
    }
    return &scene->runtime().tweens();
}

Tween moveAnchor(detail::TweenKind kind, LayoutRect& target, float to, float seconds,
                 bool snapping) {
    TweenSystem* system = systemFor(target);
    // The empty Tween refers to no record, so calls chained on it do nothing.
    if (system == nullptr) {
        return {};
    }
    auto r = std::make_shared<detail::TweenRecord>();
    r->kind = kind;
    r->target = Handle<LayoutRect>(&target);
    r->snapping = snapping;
    r->duration = std::max<TimeUnits>(0, unitsFromSeconds(seconds));
    // The start is read now, not at the first step: if something else moves the target before
    // then, the tween still sets out from here.
    r->from = kind == detail::TweenKind::MoveX ? target.anchoredPosition().x
                                               : target.anchoredPosition().y;
    r->to = to;
    return system->add(std::move(r));
}

}  // namespace

void finishTweens(LayoutRect& target) {
    if (Scene* scene = target.scene(); scene != nullptr && target.live()) {
        scene->runtime().tweens().finishTweensOf(target);
    }
}

Tween moveAnchorX(LayoutRect& target, float to, float durationSeconds, bool snapping) {
    return moveAnchor(detail::TweenKind::MoveX, target, to, durationSeconds, snapping);
}

Tween moveAnchorY(LayoutRect& target, float to, float durationSeconds, bool snapping) {
    return moveAnchor(detail::TweenKind::MoveY, target, to, durationSeconds, snapping);
}

void seedShakes(std::uint64_t seed) {
    // splitmix64's finaliser spreads any seed; xorshift must never start from zero.
    std::uint64_t z = seed + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    // Each mixing step is reversible, so exactly one seed ends at zero; that one uses the default
    // start.
    shakeState() = z != 0 ? z : kShakeStart;
}

Tween shakeAnchorPosition(LayoutRect& target, float durationSeconds, float strength, int vibrato,
                          float randomnessDegrees, bool snapping, bool fadeOut) {
    TweenSystem* system = systemFor(target);
    if (system == nullptr) {
        return {};
    }
    auto r = std::make_shared<detail::TweenRecord>();
    r->kind = detail::TweenKind::Shake;
    r->target = Handle<LayoutRect>(&target);
    r->snapping = snapping;
    r->ease = Ease::Linear;
    r->duration = std::max<TimeUnits>(0, unitsFromSeconds(durationSeconds));
    r->origin = target.anchoredPosition();

    // One waypoint per vibration; each turns roughly back on the last, by up to the randomness,
    // and the last one returns to the start.
    const int points = std::max(
        2, static_cast<int>(std::lround(std::max(0, vibrato) * std::max(0.0f, durationSeconds))));
    const float spread = std::clamp(randomnessDegrees, 0.0f, 180.0f);
    float angle = shakeRandom() * 360.0f;
    r->waypoints.reserve(static_cast<std::size_t>(points));
    for (int i = 0; i < points - 1; ++i) {
        // With 5 points the fade runs 1, 0.75, 0.5, 0.25, and the closing zero waypoint completes
        // it.
        const float fade =
            fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(points - 1) : 1.0f;
        const float radians = angle * std::numbers::pi_v<float> / 180.0f;
        r->waypoints.push_back(
            {std::cos(radians) * strength * fade, std::sin(radians) * strength * fade});
        // The random factor lies between -1 and 1, so a spread of 90 turns the next direction by
        // 90 to 270 degrees, and a spread of 0 swings back and forth along one line.
        angle += 180.0f + (shakeRandom() * 2.0f - 1.0f) * spread;
    }
    r->waypoints.push_back({});
    return system->add(std::move(r));
}

}  // namespace engine
