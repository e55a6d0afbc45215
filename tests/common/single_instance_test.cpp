/*
 * Exercises four ways of reaching the one instance of a class: an accessor that raises until
 * something live is registered, a holder that makes bare objects until a placed one registers, a
 * plain object built on first use, and a public handle. Small components register in different
 * lifecycle steps, which shows from which moment an accessor succeeds. Their holders are static
 * and shared by the tests, so the fixture empties them before each one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/instance_messages.hpp"
#include "common/single_instance.hpp"
#include "engine/headless_runner.hpp"
#include "engine/task.hpp"

namespace {

// Style 1, registered in the creation step.
class Audio : public engine::Component {
  public:
    // Raises UnassignedInstanceError with this message while the handle has no live target.
    // Registering in awake makes the accessor usable in the start steps, even in those of objects
    // placed earlier in the scene.
    static Audio& Instance() {
        return single_instance::requireLive(instance, instance_messages::AudioManager);
    }
    static inline engine::Handle<Audio> instance;

  protected:
    void awake() override { instance = this; }
};

// Style 1, registered in the start step.
class Board : public engine::Component {
  public:
    static Board& Instance() {
        return single_instance::requireLive(instance, instance_messages::ColoredBallManager);
    }
    static inline engine::Handle<Board> instance;

  protected:
    // Because registration waits for start, the start of an object earlier in the scene still
    // finds nothing; the first update does find it.
    void start() override { instance = this; }
};

// Style 1, registered inside a task one frame after the start step.
class Services : public engine::Component {
  public:
    static Services& Instance() {
        return single_instance::requireLive(instance, instance_messages::GooglePlayGameServices);
    }
    static inline engine::Handle<Services> instance;

  protected:
    void start() override { startTask(registerLater()); }

  private:
    engine::Task registerLater() {
        // After this wait the task resumes in the next frame's task phase, which follows the
        // updates, so it is the update after that which first sees the instance.
        co_await engine::nextFrame();
        instance = this;
    }
};

// Reads the managers in its own steps and notes what it found.
class Reader : public engine::Component {
  public:
    // Each step adds three entries, for Audio, Board and Services in that order, either "step:ok"
    // or the step with the error text.
    std::vector<std::string> seen;

  protected:
    void awake() override { note("awake"); }
    void start() override { note("start"); }
    // The frame number, counted from 0, keeps the entries of successive updates apart.
    void update() override { note("update" + std::to_string(engine::Time::frameCount())); }

  private:
    void note(const std::string& step) {
        // Taking any callable lets three unrelated accessors share one try block. The error is
        // caught here so that it becomes an entry and the remaining accessors are still asked.
        auto ask = [&](auto accessor) {
            try {
                accessor();
                seen.push_back(step + ":ok");
            } catch (const UnassignedInstanceError& e) {
                seen.push_back(step + ":" + e.what());
            }
        };
        ask([] { Audio::Instance(); });
        ask([] { Board::Instance(); });
        ask([] { Services::Instance(); });
    }
};

// Style 2: a bare instance on demand.
class Rewarded : public engine::Component {
  public:
    // The factory runs on each access for as long as no placed component is stored. The holder
    // keeps what it makes, so references to earlier bare objects stay valid until it is reset.
    static Rewarded& Instance() {
        return instance_.get([] {
            auto bare = std::make_unique<Rewarded>();
            bare->placement = "bare";
            return bare;
        });
    }
    static inline single_instance::BareOrPlaced<Rewarded> instance_;
    std::string placement = "constructed";

  protected:
    void awake() override { instance_ = this; }
};

// Style 3: a plain object whose constructor has a side effect.
class Holder {
  public:
    static Holder& Instance() { return instance.get(); }
    static inline single_instance::Plain<Holder> instance;
    // Being static, the count outlives the object and shows whether a reset led to a second
    // construction.
    static inline int loads = 0;
    Holder() { ++loads; }
};

// Style 4: a public field; a second component keeps the first registered.
class Music : public engine::Component {
  public:
    static inline engine::Handle<Music> Instance;

  protected:
    void awake() override {
        // The live check lets a new component replace a destroyed one, and the comparison keeps a
        // registered component from destroying itself. Without the return, the component about to
        // go would still overwrite the handle.
        if (Instance.live() && Instance.get() != this) {
            gameObject()->destroy();
            return;
        }
        Instance = this;
    }
};

// Static holders would carry one test's registrations into the next. The load counter needs its
// own line because resetting the holder drops the object but leaves the count as it is.
struct SingleInstance : testing::Test {
    void SetUp() override {
        Audio::instance.reset();
        Board::instance.reset();
        Services::instance.reset();
        Rewarded::instance_.resetForTests();
        Holder::instance.resetForTests();
        Holder::loads = 0;
        Music::Instance.reset();
    }
};

TEST_F(SingleInstance, MessagesAreExact) {
    EXPECT_EQ(instance_messages::AudioManager, "AudioManager was not yet assigned !");
    EXPECT_EQ(instance_messages::SettingsManager, "SettingsManager was not yet assigned !");
    // The two messages above have a "yet" and a space before the exclamation mark; these nine
    // share the other wording and differ only in the name.
    const std::pair<std::string_view, std::string_view> plain[] = {
        {instance_messages::ButtonsController, "ButtonsController"},
        {instance_messages::CanvasController, "CanvasController"},
        {instance_messages::ColoredBallManager, "ColoredBallManager"},
        {instance_messages::GameModeManager, "GameModeManager"},
        {instance_messages::GameOverScript, "GameOverScript"},
        {instance_messages::GooglePlayGameServices, "GooglePlayGameServices"},
        {instance_messages::LimitManager, "LimitManager"},
        {instance_messages::MiddlePanelManager, "MiddlePanelManager"},
        {instance_messages::ScoreManager, "ScoreManager"},
    };
    for (const auto& [message, name] : plain) {
        EXPECT_EQ(message, std::string(name) + " was not assigned!");
    }
}

TEST_F(SingleInstance, RaisingAccessorFollowsTheRegistrationStep) {
    engine::HeadlessRunner run;
    // Created before the managers, so its steps run ahead of theirs; that is why it misses Audio
    // in awake and Board in start.
    auto& reader = run.scene().createRoot("Reader").addComponent<Reader>();
    auto& managers = run.scene().createRoot("Managers");
    managers.addComponent<Audio>();
    managers.addComponent<Board>();
    managers.addComponent<Services>();
    run.load();
    // Two steps give twelve entries: three accessors in each of awake, start, the update of frame
    // 0 and the update of frame 1.
    run.step(2);
    const std::string board = "ColoredBallManager was not assigned!";
    const std::string services = "GooglePlayGameServices was not assigned!";
    // The reader's start runs before the board's (scene order): the board is not there yet.
    EXPECT_THAT(
        reader.seen,
        testing::ElementsAre("awake:AudioManager was not yet assigned !", "awake:" + board,
                             "awake:" + services, "start:ok", "start:" + board, "start:" + services,
                             "update0:ok", "update0:ok", "update0:" + services, "update1:ok",
                             "update1:ok", "update1:" + services));
    run.step();  // the services task registered in frame 1's task phase
    EXPECT_EQ(reader.seen.back(), "update2:ok");
}

TEST_F(SingleInstance, AccessorRaisesAfterTheRegisteredComponentIsDestroyed) {
    engine::HeadlessRunner run;
    auto& audio = run.scene().createRoot("Audio").addComponent<Audio>();
    run.load();
    run.step();
    EXPECT_EQ(&Audio::Instance(), &audio);
    audio.gameObject()->destroy();
    run.step();
    EXPECT_TRUE(Audio::instance.assigned());  // still stored, but not live
    try {
        Audio::Instance();
        // Reached only if the accessor returned normally; without this line a missing error would
        // go unnoticed.
        FAIL() << "expected UnassignedInstanceError";
    } catch (const UnassignedInstanceError& e) {
        EXPECT_STREQ(e.what(), "AudioManager was not yet assigned !");
    }
}

TEST_F(SingleInstance, BareInstancesAreNewOnEveryAccessUntilAPlacedOneRegisters) {
    Rewarded& first = Rewarded::Instance();
    Rewarded& second = Rewarded::Instance();
    EXPECT_NE(&first, &second);
    // A bare component was never added to an object in a scene, so it does not count as live,
    // though its fields can still be used.
    EXPECT_FALSE(first.live());
    EXPECT_EQ(first.placement, "bare");
    first.placement = "changed";  // a field set through one access is not seen by the next
    EXPECT_EQ(Rewarded::Instance().placement, "bare");
    EXPECT_EQ(first.placement, "changed");  // earlier bare instances stay valid

    engine::HeadlessRunner run;
    auto& placed = run.scene().createRoot("Ads").addComponent<Rewarded>();
    run.load();
    EXPECT_EQ(&Rewarded::Instance(), &placed);
    EXPECT_EQ(&Rewarded::Instance(), &placed);
    EXPECT_EQ(Rewarded::instance_.stored(), &placed);
    // The three are the first, the second and the unnamed one made for the placement check.
    // Accesses after the registration added none, and registering did not discard the old ones.
    EXPECT_EQ(Rewarded::instance_.bareCount(), 3u);
}

TEST_F(SingleInstance, PlainObjectIsConstructedOnceOnFirstUse) {
    EXPECT_FALSE(Holder::instance.isSet());
    Holder& a = Holder::Instance();
    Holder& b = Holder::Instance();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(Holder::loads, 1);
    // Dropping the object makes the next access construct another, which takes the count from 1 to
    // 2.
    Holder::instance.resetForTests();
    Holder::Instance();
    EXPECT_EQ(Holder::loads, 2);
}

TEST_F(SingleInstance, OneCallResetsEveryRegisteredHolderAndHook) {
    Holder& before = Holder::Instance();
    Rewarded::Instance();
    int counter = 5;
    {
        // The hook is enrolled only while it exists, so the inner scope ends it before the counter
        // it refers to.
        const single_instance::ResetHook hook{[&counter] { counter = 0; }};
        single_instance::resetAllForTests();
        EXPECT_FALSE(Holder::instance.isSet());
        EXPECT_EQ(Rewarded::instance_.stored(), nullptr);
        EXPECT_EQ(Rewarded::instance_.bareCount(), 0u);
        EXPECT_EQ(counter, 0);
        EXPECT_NE(&Holder::Instance(), &before);  // made afresh, its constructor run again
        EXPECT_EQ(Holder::loads, 2);
        // Any run of the old hook would turn this back to 0, so the 5 found after the scope shows
        // that it has left the list.
        counter = 5;
    }
    // A hook or holder that is gone has left the list: resetting runs nothing of it.
    {
        // A second holder of the same type, separate from the static one, goes out of scope while
        // it still owns an object; the reset that follows must not reach for it.
        single_instance::Plain<Holder> local;
        local.get();
    }
    single_instance::resetAllForTests();
    EXPECT_EQ(counter, 5);
    EXPECT_FALSE(Holder::instance.isSet());
}

TEST_F(SingleInstance, SecondPublicFieldComponentDestroysItsOwnObject) {
    engine::HeadlessRunner run;
    auto& first = run.scene().createRoot("Music").addComponent<Music>();
    run.load();
    run.step();
    const engine::Template another([] {
        auto object = std::make_unique<engine::GameObject>("Music2");
        object->addComponent<Music>();
        return object;
    });
    // Made only after the first component has registered, so its awake finds a live rival and
    // destroys its own object. A handle is kept because, unlike a reference, it can still be asked
    // once the object is gone.
    engine::Handle<engine::GameObject> copy = run.scene().instantiate(another);
    run.step();
    EXPECT_FALSE(copy.live());
    EXPECT_EQ(Music::Instance.get(), &first);
}

TEST_F(SingleInstance, ReadingAnEmptyOrDestroyedPublicFieldFailsWithTheClassName) {
    // Used for both ways of having no live target: a handle never assigned and one whose component
    // was destroyed. The name in the text is the one the caller passes, here "MusicBase" although
    // the component is Music.
    const auto expectFailure = [] {
        try {
            single_instance::readPublished(Music::Instance, "MusicBase");
            FAIL() << "expected an error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "MusicBase.Instance is not set");
        }
    };
    expectFailure();

    engine::HeadlessRunner run;
    auto& music = run.scene().createRoot("Music").addComponent<Music>();
    run.load();
    EXPECT_EQ(&single_instance::readPublished(Music::Instance, "MusicBase"), &music);
    music.gameObject()->destroy();
    run.step();
    expectFailure();
}

}  // namespace
