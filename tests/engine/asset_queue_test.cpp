#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/asset_queue.hpp"
#include "engine/draw_list.hpp"
#include "engine/headless_runner.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "engine/lazy_picture.hpp"
#include "engine/log.hpp"
#include "engine/visual_changes.hpp"

namespace {

using engine::AssetQueue;

// Records where each job was made and which deliveries arrived, in order.
struct Journal {
    std::vector<std::thread::id> madeOn;
    std::vector<int> delivered;
    std::vector<std::thread::id> deliveredOn;
};

// The returned job keeps references to the journal and the mutex, so both must live until the job
// is gone. The make half takes the lock because it may run on a worker. The deliver half does not,
// since deliveries are expected on the thread that reads the journal.
std::unique_ptr<engine::AssetJob> recordingJob(Journal& journal, int id, std::mutex& lock) {
    return engine::assetJob(
        [&journal, &lock, id] {
            std::lock_guard guard(lock);
            journal.madeOn.push_back(std::this_thread::get_id());
            return id;
        },
        [&journal](int made) {
            journal.delivered.push_back(made);
            journal.deliveredOn.push_back(std::this_thread::get_id());
        });
}

// Waits for the worker until `done` holds; however slowly a busy machine runs it, a minute
// stands for "never".
template <class Done>
void waitUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(AssetQueue, SlicesMakeOnTheCallingThreadInOrderAtLeastOneJobPerCall) {
    // With a budget of zero nanoseconds every call is over time at once, so this shows that a call
    // still completes one job. Otherwise loading would never advance.
    AssetQueue queue(AssetQueue::Mode::Slices, std::chrono::nanoseconds(0));
    Journal journal;
    std::mutex lock;
    for (int i = 0; i < 3; ++i) {
        queue.submit(recordingJob(journal, i, lock));
    }
    EXPECT_TRUE(journal.madeOn.empty());  // nothing is made on submit
    EXPECT_EQ(queue.deliverReady(), 1);
    EXPECT_EQ(journal.delivered, std::vector<int>{0});
    EXPECT_FALSE(queue.idle());
    // Unlike deliverReady, finish ignores the slice budget and works through both remaining jobs.
    queue.finish();
    EXPECT_EQ(journal.delivered, (std::vector<int>{0, 1, 2}));
    for (const auto id : journal.madeOn) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
    EXPECT_TRUE(queue.idle());
    EXPECT_EQ(queue.deliverReady(), 0);
}

// A job made in `parts` parts; each part adds its number to `made`, delivery records `id`.
class PartedJob final : public engine::AssetJob {
  public:
    PartedJob(Journal& journal, int id, int parts, std::vector<int>& made)
        : journal_(journal), id_(id), parts_(parts), made_(made) {}
    void make() override {
        while (!makePart()) {
        }
    }
    bool makePart() override {
        made_.push_back(id_ * 100 + next_);
        return ++next_ == parts_;
    }
    void deliver() override { journal_.delivered.push_back(id_); }

  private:
    Journal& journal_;
    int id_;
    int parts_;
    int next_ = 0;
    std::vector<int>& made_;
};

// In slices a job made in parts takes one part per frame at the least budget, is delivered
// after its last part, and the jobs after it wait their turn; a worker makes it whole.
TEST(AssetQueue, AJobMadeInPartsTakesAPartPerSliceAndKeepsTheOrder) {
    Journal journal;
    std::mutex lock;
    std::vector<int> made;
    {
        AssetQueue queue(AssetQueue::Mode::Slices, std::chrono::nanoseconds(0));
        queue.submit(std::make_unique<PartedJob>(journal, 1, 3, made));
        queue.submit(recordingJob(journal, 2, lock));
        EXPECT_EQ(queue.deliverReady(), 0);
        EXPECT_EQ(made, std::vector<int>{100});
        EXPECT_EQ(queue.deliverReady(), 0);
        EXPECT_FALSE(queue.idle());
        EXPECT_EQ(queue.deliverReady(), 1);  // the last part: delivered in the same frame
        EXPECT_EQ(made, (std::vector<int>{100, 101, 102}));
        EXPECT_EQ(journal.delivered, std::vector<int>{1});
        EXPECT_EQ(queue.deliverReady(), 1);
        EXPECT_EQ(journal.delivered, (std::vector<int>{1, 2}));
        EXPECT_TRUE(queue.idle());

        // finishFirst makes every part of what it waits for.
        queue.submit(std::make_unique<PartedJob>(journal, 3, 4, made));
        queue.finishFirst(queue.submitted());
        EXPECT_EQ(journal.delivered, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(made.size(), 7U);
    }
    made.clear();
    journal.delivered.clear();
    AssetQueue worker(AssetQueue::Mode::Worker);
    worker.submit(std::make_unique<PartedJob>(journal, 4, 5, made));
    worker.finish();
    EXPECT_EQ(made, (std::vector<int>{400, 401, 402, 403, 404}));
    EXPECT_EQ(journal.delivered, std::vector<int>{4});
}

// makeFirstFor makes parts of only the first jobs, for its budget (one part at the least),
// never waits, and hands over only those first jobs once done.
TEST(AssetQueue, MakingTheFirstJobsForABudgetStopsBetweenParts) {
    Journal journal;
    std::mutex lock;
    std::vector<int> made;
    AssetQueue queue(AssetQueue::Mode::Slices, std::chrono::hours(1));
    queue.submit(std::make_unique<PartedJob>(journal, 1, 2, made));
    queue.submit(recordingJob(journal, 2, lock));
    queue.makeFirstFor(1, std::chrono::nanoseconds(0));
    EXPECT_EQ(made, std::vector<int>{100});
    EXPECT_EQ(queue.handedOver(), 0U);
    queue.makeFirstFor(1, std::chrono::nanoseconds(0));
    EXPECT_EQ(queue.handedOver(), 1U);
    EXPECT_EQ(journal.delivered, std::vector<int>{1});
    queue.makeFirstFor(1, std::chrono::hours(1));  // done: the second job is left alone
    EXPECT_TRUE(journal.madeOn.empty());
    EXPECT_EQ(queue.handedOver(), 1U);
    queue.makeFirstFor(2, std::chrono::hours(1));
    EXPECT_EQ(journal.delivered, (std::vector<int>{1, 2}));
    EXPECT_EQ(queue.handedOver(), 2U);
}

// With a slice window, the frames run within one window (a loop catching up) share one budget:
// the first makes its part, the others make nothing until the next window.
TEST(AssetQueue, FramesWithinOneSliceWindowShareItsBudget) {
    Journal journal;
    std::vector<int> made;
    AssetQueue queue(AssetQueue::Mode::Slices, std::chrono::nanoseconds(0), std::chrono::hours(1));
    queue.submit(std::make_unique<PartedJob>(journal, 1, 3, made));
    for (int frame = 0; frame < 5; ++frame) {
        queue.deliverReady();
    }
    EXPECT_EQ(made, std::vector<int>{100});
    AssetQueue unwindowed(AssetQueue::Mode::Slices, std::chrono::nanoseconds(0));
    unwindowed.submit(std::make_unique<PartedJob>(journal, 2, 3, made));
    for (int frame = 0; frame < 2; ++frame) {
        unwindowed.deliverReady();
    }
    EXPECT_EQ(made, (std::vector<int>{100, 200, 201}));
}

TEST(AssetQueue, AWorkerMakesAwayFromTheMainThreadAndDeliveriesWaitForTheMainThread) {
    // Declared before the queue, so they outlive its worker.
    std::atomic<int> wakeups = 0;
    Journal journal;
    std::mutex lock;
    AssetQueue queue(AssetQueue::Mode::Worker);
    queue.setWakeup([&wakeups] { ++wakeups; });
    for (int i = 0; i < 4; ++i) {
        queue.submit(recordingJob(journal, i, lock));
    }
    // Made, but not handed over until the main thread asks.
    waitUntil([&] { return wakeups >= 4; });
    EXPECT_EQ(wakeups, 4);
    EXPECT_TRUE(journal.delivered.empty());
    EXPECT_EQ(queue.deliverReady(), 4);
    EXPECT_EQ(journal.delivered, (std::vector<int>{0, 1, 2, 3}));
    for (std::size_t i = 0; i < journal.madeOn.size(); ++i) {
        EXPECT_NE(journal.madeOn[i], std::this_thread::get_id());
        EXPECT_EQ(journal.deliveredOn[i], std::this_thread::get_id());
    }
    queue.submit(recordingJob(journal, 4, lock));
    queue.finish();
    EXPECT_EQ(journal.delivered.back(), 4);
    EXPECT_TRUE(queue.idle());
    // Every finished job calls the wakeup installed at that moment exactly once; once replaced,
    // the old one is never called again.
    waitUntil([&] { return wakeups >= 5; });
    ASSERT_EQ(wakeups, 5);
    std::atomic<int> later = 0;
    queue.setWakeup([&later] { ++later; });
    queue.submit(recordingJob(journal, 5, lock));
    waitUntil([&] { return later != 0; });
    queue.setWakeup({});
    EXPECT_EQ(later, 1);
    EXPECT_EQ(wakeups, 5);
    queue.finish();
}

// The first screen's pictures are waited for while what was queued after them (the rest of the
// art, the sounds) stays for the frames, even when already made; a job handed over earlier is
// not handed over again.
TEST(AssetQueue, FinishingTheFirstJobsLeavesTheLaterOnesToTheFrames) {
    for (const auto mode : {AssetQueue::Mode::Slices, AssetQueue::Mode::Worker}) {
        Journal journal;
        std::mutex lock;
        AssetQueue queue(mode, std::chrono::nanoseconds(0));
        queue.submit(recordingJob(journal, 0, lock));
        queue.deliverReady();
        if (mode == AssetQueue::Mode::Worker) {
            queue.finish();
        }
        EXPECT_EQ(journal.delivered, std::vector<int>{0});
        queue.submit(recordingJob(journal, 1, lock));
        queue.submit(recordingJob(journal, 2, lock));
        const std::uint64_t firstScreen = queue.submitted();
        EXPECT_EQ(firstScreen, 3u);
        queue.submit(recordingJob(journal, 3, lock));
        queue.submit(recordingJob(journal, 4, lock));
        if (mode == AssetQueue::Mode::Worker) {
            // Give the worker time to make the later ones too.
            const auto made = [&] {
                std::lock_guard guard(lock);
                return journal.madeOn.size();
            };
            waitUntil([&] { return made() >= 5; });
        }
        queue.finishFirst(firstScreen);
        EXPECT_EQ(journal.delivered, (std::vector<int>{0, 1, 2}));
        EXPECT_FALSE(queue.idle());
        queue.finishFirst(firstScreen);  // nothing more to wait for
        EXPECT_EQ(journal.delivered.size(), 3u);
        queue.finish();
        EXPECT_EQ(journal.delivered, (std::vector<int>{0, 1, 2, 3, 4}));
        EXPECT_TRUE(queue.idle());
    }
}

TEST(AssetQueue, AFailedJobIsLoggedOnDeliveryAndTheOthersArrive) {
    // Both modes must treat an exception from make alike, although in Worker mode it is thrown on
    // another thread and has to be carried across.
    for (const auto mode : {AssetQueue::Mode::Slices, AssetQueue::Mode::Worker}) {
        std::vector<std::string> errors;
        engine::ScopedLogSink sink([&errors](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Error) {
                errors.emplace_back(line);
            }
        });
        AssetQueue queue(mode);
        std::vector<int> delivered;
        queue.submit(engine::assetJob([]() -> int { throw std::runtime_error("no pixels"); },
                                      [&delivered](int v) { delivered.push_back(v); }));
        queue.submit(
            engine::assetJob([] { return 7; }, [&delivered](int v) { delivered.push_back(v); }));
        // The failing job goes first, so the 7 arrives only if the queue carries on after an
        // error. The exception's text must reach the log, but its deliver half must not run.
        queue.finish();
        EXPECT_EQ(delivered, std::vector<int>{7});
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("no pixels"), std::string::npos);
    }
}

// A job that notes whether it was delivered when it is destroyed, and on which thread.
struct DropProbe : engine::AssetJob {
    DropProbe(bool& delivered, std::thread::id& destroyedOn, std::atomic<bool>& started,
              std::atomic<bool>& release)
        : delivered(delivered), destroyedOn(destroyedOn), started(started), release(release) {}
    ~DropProbe() override { destroyedOn = std::this_thread::get_id(); }
    void make() override {
        started = true;
        // Holds the worker inside make, so the test can choose what happens while a job is half
        // done.
        while (!release) {
            std::this_thread::yield();
        }
    }
    void deliver() override { delivered = true; }
    bool& delivered;
    std::thread::id& destroyedOn;
    std::atomic<bool>& started;
    std::atomic<bool>& release;
};

TEST(AssetQueue, JobsLeftWhenTheQueueGoesAreDroppedOnTheMainThreadUndelivered) {
    bool firstDelivered = false;
    bool secondDelivered = false;
    std::thread::id firstOn;
    std::thread::id secondOn;
    std::atomic<bool> started = false;
    std::atomic<bool> release = false;
    {
        AssetQueue queue(AssetQueue::Mode::Worker);
        queue.submit(std::make_unique<DropProbe>(firstDelivered, firstOn, started, release));
        queue.submit(std::make_unique<DropProbe>(secondDelivered, secondOn, started, release));
        // Waiting here ensures the first job is already being made when the queue is destroyed.
        // Without it both jobs might still be waiting and the harder case would go untested.
        while (!started) {
            std::this_thread::yield();
        }
        // This must come before the closing brace: a destructor that waits for its worker would
        // otherwise never return, as make spins until release is set.
        release = true;  // the first finishes while the queue goes away
    }
    EXPECT_FALSE(firstDelivered);
    EXPECT_FALSE(secondDelivered);
    // A default thread id belongs to no thread, so equality also proves that the destructor ran.
    EXPECT_EQ(firstOn, std::this_thread::get_id());
    EXPECT_EQ(secondOn, std::this_thread::get_id());
}

// Provides a running scene with a canvas stretched over the whole screen, to which tests add named
// images.
struct LazyImages : testing::Test {
    engine::HeadlessRunner run;
    engine::GameObject* canvas = nullptr;

    void SetUp() override {
        canvas = &run.scene().createRoot("Canvas");
        auto& rect = canvas->addComponent<engine::LayoutRect>();
        rect.setAnchors({0, 0}, {1, 1});
        rect.setSizeDelta({0, 0});
    }
    engine::Image& image(const char* name) {
        auto& object = canvas->createChild(name);
        object.addComponent<engine::LayoutRect>();
        return object.addComponent<engine::Image>();
    }
    // Returns the pictures in drawing order as plain pointers, so tests compare identity and not
    // pixels. The scene or the pictures' owners must keep them alive while the result is used.
    std::vector<const engine::Picture*> drawn() {
        std::vector<engine::DrawItem> items;
        engine::collectDrawList(run.scene(), items);
        std::vector<const engine::Picture*> pictures;
        for (const auto& item : items) {
            pictures.push_back(item.picture);
        }
        return pictures;
    }
};

TEST_F(LazyImages, AnImageDrawsNothingUntilItsPictureIsMadeThenShowsIt) {
    auto lazy = std::make_shared<engine::LazyPicture>();
    engine::Image& a = image("A");
    engine::Image& b = image("B");
    a.setPicture(lazy);
    b.setPicture(lazy);
    EXPECT_TRUE(a.awaitingPicture());
    EXPECT_TRUE(drawn().empty());  // not even plain colour

    const auto picture = engine::Picture::solid(2, 2, engine::Color::white());
    const std::uint64_t before = engine::visualChangeCount();
    lazy->set(picture);
    EXPECT_GT(engine::visualChangeCount(), before);  // the window redraws
    EXPECT_EQ(a.picture(), picture);
    EXPECT_EQ(b.picture(), picture);
    // Both images list the same pointer, so the picture is shared between them and not copied.
    EXPECT_EQ(drawn(), (std::vector<const engine::Picture*>{picture.get(), picture.get()}));

    // Set again later (sharper art): it reaches images that still show it.
    const auto sharper = engine::Picture::solid(4, 4, engine::Color::white());
    lazy->set(sharper);
    EXPECT_EQ(a.picture(), sharper);
    // An image shown with a ready one shows it at once.
    engine::Image& c = image("C");
    c.setPicture(lazy);
    EXPECT_EQ(c.picture(), sharper);
    EXPECT_FALSE(c.awaitingPicture());
}

TEST_F(LazyImages, AnImageGivenAnotherPictureMeanwhileKeepsIt) {
    auto lazy = std::make_shared<engine::LazyPicture>();
    engine::Image& reused = image("Reused");
    engine::Image& gone = image("Gone");
    reused.setPicture(lazy);
    gone.setPicture(lazy);
    const auto own = engine::Picture::solid(1, 1, engine::Color::white());
    reused.setPicture(own);
    gone.gameObject()->destroy();
    // Destruction is carried out during a step, so without this the image called Gone would still
    // exist when the picture arrives.
    run.step();
    // Setting the picture must pass over the destroyed image and leave the reused one alone,
    // although both were once waiting for it.
    lazy->set(engine::Picture::solid(2, 2, engine::Color::white()));
    EXPECT_EQ(reused.picture(), own);
    EXPECT_FALSE(reused.awaitingPicture());
}

}  // namespace
