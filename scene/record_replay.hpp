#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/component.hpp"
#include "records/record.hpp"

// Plays a game record back in the real scene (--replay): the game starts with the record's
// seed and id, and each event is applied in its game frame as the game took it: the move on its
// cell with its item, the advertisements' outcomes, the countdown's seconds, the L key, giving
// up, continues. The countdown follows the record's ticks rather than its own clock, so a
// second an advertisement card held in the recorded game holds in the replay too. Nothing is
// ranked. Starts once the menu takes taps; `done()` once every event is applied.
class RecordReplay : public engine::Component {
  public:
    explicit RecordReplay(records::Record record) : record_(std::move(record)) {}

    bool done() const { return next_ >= record_.events.size(); }

  protected:
    void update() override;

  private:
    void apply(const records::Event& e);
    void play(const records::Event& e);
    // The countdown runs from the record alone.
    static void holdCountdown();

    // Frames of the menu before the game starts: its fade in has ended.
    static constexpr int kMenuFrames = 15;

    records::Record record_;
    std::size_t next_ = 0;
    int menuFrames_ = 0;
    bool started_ = false;
    // The engine frame of game frame 0, and the game frame a resume goes on from.
    std::int64_t startFrame_ = 0;
    std::int64_t frameBase_ = 0;
};
