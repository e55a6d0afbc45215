#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/handle.hpp"
#include "engine/math.hpp"
#include "engine/time.hpp"

namespace engine {

class LayoutRect;

enum class Ease { Linear, OutQuad, InQuad, InOutQuad };
float applyEase(Ease ease, float t);

namespace detail {
enum class TweenKind { MoveX, MoveY, Shake };

struct TweenRecord {
    TweenKind kind = TweenKind::MoveX;
    Handle<LayoutRect> target;
    Ease ease = Ease::OutQuad;
    bool snapping = false;
    TimeUnits duration = 0;
    TimeUnits elapsed = 0;
    std::int64_t createdFrame = 0;
    float from = 0.0f;
    float to = 0.0f;
    Vec2 origin;                  // shake: start position, restored at the end
    std::vector<Vec2> waypoints;  // shake: offsets from origin, the last one zero
    std::function<void()> onComplete;
    bool finished = false;
};
}  // namespace detail

// Weak reference to a running tween, used to set its completion callback and easing right after
// making it. A tween that has ended ignores every call.
class Tween {
  public:
    Tween() = default;
    // Called once, in the tween phase of the frame in which the tween reaches its end.
    Tween& onComplete(std::function<void()> callback);
    Tween& setEase(Ease ease);
    bool running() const;
    // Ends the tween where it is, without its completion callback.
    void kill();

  private:
    friend class TweenSystem;
    explicit Tween(std::weak_ptr<detail::TweenRecord> record) : record_(std::move(record)) {}
    std::weak_ptr<detail::TweenRecord> record_;
};

// Tweens of a layout rectangle's anchored position. The start value is read when the tween is
// made; the tween first advances in the next frame, so a 0.2 s tween made in frame 0 completes in
// frame 6 at 30 frames per second. A tween dies silently with its target. Default easing:
// out-quad; no snapping to whole units unless asked.
Tween moveAnchorX(LayoutRect& target, float to, float durationSeconds, bool snapping = false);
Tween moveAnchorY(LayoutRect& target, float to, float durationSeconds, bool snapping = false);
// Restarts the shakes' own sequence of random numbers from `seed` (the game does at every new
// board). Shakes never draw from engine::Random.
void seedShakes(std::uint64_t seed);

// Shakes the anchored position around where it is: `vibrato` direction changes per second,
// each turned by up to `randomnessDegrees` away from the opposite of the last one, `strength`
// units from the start at most (decreasing to zero with fadeOut). Ends exactly at the start.
Tween shakeAnchorPosition(LayoutRect& target, float durationSeconds, float strength,
                          int vibrato = 10, float randomnessDegrees = 90.0f, bool snapping = false,
                          bool fadeOut = true);
// Ends every running tween of `target` at once: each jumps to its end value and runs its
// completion, as if its time were up.
void finishTweens(LayoutRect& target);

// The tweens of one runtime.
class TweenSystem {
  public:
    void setClock(const FrameClock* clock) { clock_ = clock; }
    Tween add(std::shared_ptr<detail::TweenRecord> record);
    // Frame phase: advance every tween made before this frame and run completions.
    void advance(TimeUnits delta);
    void finishTweensOf(const LayoutRect& target);
    void clear();
    std::size_t runningCount() const;

  private:
    const FrameClock* clock_ = nullptr;
    std::vector<std::shared_ptr<detail::TweenRecord>> tweens_;
};

}  // namespace engine
