// The sound cache keeps finished clips between starts and never hands back a file it cannot
// vouch for: anything missing, cut short, changed or made by another version reads as absent.
#include "engine/clip_cache.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/file_bytes.hpp"
#include "tests/support/log_capture.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

using test_support::bytesOf;
using test_support::writeBytes;

// Copies the samples out, so the result can be compared by value and stays valid after the clip is
// gone.
std::vector<std::int16_t> samplesOf(const AudioClip& clip) {
    return {clip.samples().begin(), clip.samples().end()};
}

// The samples from `first` on, as many as `scratch` holds, read the way the music is played.
std::vector<std::int16_t> piece(const AudioClip& clip, std::size_t first,
                                std::vector<std::int16_t> scratch) {
    const auto part = clip.samplesAt(first, scratch);
    return {part.begin(), part.end()};
}

// Fills 2001 stereo frames, 4002 samples, with a sequence that jumps through the whole 16-bit
// range: -32768, then -24849, and so on. No value repeats within this length, so misplaced or
// swapped samples show up in a comparison.
AudioClip stereoClip(const std::string& name) {
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 2001 * 2; ++i) {
        samples.push_back(static_cast<std::int16_t>((i * 7919) % 65536 - 32768));
    }
    return AudioClip(name, 2, std::move(samples));
}

class ClipCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test name and process id keep tests running side by side out of each other's
        // directory. An earlier run may have left the same path behind, so it is cleared first.
        // The directory is not created here; that is left to the cache or the test.
        dir_ = fs::temp_directory_path() /
               ("cb_clip_cache_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(getpid()));
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

TEST_F(ClipCacheTest, AStoredClipReadsBackAsItWasWithNothingLeftBeside) {
    const ClipCache cache(dir_ / "colorballs", 7);
    EXPECT_EQ(cache.load("bgm_menu"), nullptr) << "nothing stored yet";

    const AudioClip clip = stereoClip("bgm_menu");
    ASSERT_TRUE(cache.store(clip));  // makes the directory
    const AudioClipPtr loaded = cache.load("bgm_menu");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->name(), "bgm_menu");
    EXPECT_EQ(loaded->channels(), 2);
    EXPECT_EQ(samplesOf(*loaded), samplesOf(clip));

    // The samples are read from the file; pages given back are read again when played.
    loaded->releasePages();
    EXPECT_EQ(samplesOf(*loaded), samplesOf(clip));
    // Read a piece at a time (as the music is played), anywhere in the clip: the same samples.
    for (const std::size_t first : {std::size_t{0}, std::size_t{1}, std::size_t{3001}}) {
        std::vector<std::int16_t> scratch(std::min<std::size_t>(1000, 4002 - first), -1);
        EXPECT_EQ(piece(*loaded, first, scratch), piece(clip, first, scratch)) << first;
    }

    // Stored again (a later start after a damaged file): replaced whole, no temporary left,
    // and a clip loaded before keeps what it had.
    ASSERT_TRUE(cache.store(AudioClip("bgm_menu", 1, {1, 2, 3})));
    EXPECT_EQ(samplesOf(*cache.load("bgm_menu")), (std::vector<std::int16_t>{1, 2, 3}));
    EXPECT_EQ(samplesOf(*loaded), samplesOf(clip));
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir_ / "colorballs")) {
        files.push_back(entry.path().filename());
    }
    EXPECT_EQ(files, std::vector<fs::path>{"bgm_menu.clip"});
}

TEST_F(ClipCacheTest, AFileItCannotVouchForReadsAsAbsent) {
    const ClipCache cache(dir_, 7);
    const AudioClip clip = stereoClip("click");
    ASSERT_TRUE(cache.store(clip));
    const fs::path file = cache.fileFor("click");
    const std::vector<char> good = bytesOf(file);
    // The samples alone take 4002 * 2 = 8004 bytes. This ensures that the fixed offsets and the
    // halfway point used below fall inside real content.
    ASSERT_GT(good.size(), 8000u);

    struct Case {
        const char* what;
        std::function<void(std::vector<char>&)> spoil;
    };
    // The first five cases change the length and the rest keep it, altering a single byte. A size
    // check alone would therefore miss the second half.
    const Case cases[] = {
        {"empty", [](std::vector<char>& b) { b.clear(); }},
        {"cut inside the header", [](std::vector<char>& b) { b.resize(20); }},
        {"cut inside the samples", [](std::vector<char>& b) { b.resize(b.size() / 2); }},
        {"checksum missing", [](std::vector<char>& b) { b.resize(b.size() - 8); }},
        {"a byte too many", [](std::vector<char>& b) { b.push_back(0); }},
        {"a sample changed", [](std::vector<char>& b) { b[b.size() / 2] ^= 0x10; }},
        {"the checksum changed", [](std::vector<char>& b) { b.back() ^= 0x01; }},
        {"another layout", [](std::vector<char>& b) { b[8] = 9; }},
        {"mono in the header", [](std::vector<char>& b) { b[20] = 1; }},
        {"another magic", [](std::vector<char>& b) { b[0] = 'X'; }},
    };
    for (const Case& c : cases) {
        // Starting from the intact bytes each time keeps the damage from adding up, so a failure
        // points to one cause.
        std::vector<char> bytes = good;
        c.spoil(bytes);
        writeBytes(file, bytes);
        EXPECT_EQ(cache.load("click"), nullptr) << c.what;
    }

    // Putting the good bytes back and loading them shows that the refusals came from the damage
    // and not from the path or the way the file is rewritten.
    writeBytes(file, good);
    ASSERT_NE(cache.load("click"), nullptr);
    EXPECT_EQ(ClipCache(dir_, 8).load("click"), nullptr) << "made by another version";
    // The bytes are intact, so only a comparison of the name stored in the file with the one asked
    // for can refuse this copy.
    fs::copy_file(file, cache.fileFor("hide"));
    EXPECT_EQ(cache.load("hide"), nullptr) << "a clip under another clip's name";
}

// Another program cutting the file short while the clip is held: the part cut off plays as
// silence instead of faulting on a mapped page that is gone.
TEST_F(ClipCacheTest, AFileCutShortWhileItsClipIsHeldReadsAsSilenceWhereItWasCut) {
    const ClipCache cache(dir_, 7);
    const AudioClip clip = stereoClip("bgm_game");
    ASSERT_TRUE(cache.store(clip));
    const AudioClipPtr loaded = cache.load("bgm_game");
    ASSERT_NE(loaded, nullptr);
    fs::resize_file(cache.fileFor("bgm_game"), 1000);  // the header and a few samples are left
    const std::vector<std::int16_t> start = piece(*loaded, 0, std::vector<std::int16_t>(100));
    EXPECT_EQ(start, piece(clip, 0, std::vector<std::int16_t>(100)));
    EXPECT_EQ(piece(*loaded, 3000, std::vector<std::int16_t>(100, -1)),
              std::vector<std::int16_t>(100, 0));
}

TEST_F(ClipCacheTest, NamesThatAreNotPlainFileNamesAreRefused) {
    // The cache sits one level below dir_, so "../escape" would land at dir_ / "escape.clip". The
    // last check looks there and the cleanup would still remove it.
    const ClipCache cache(dir_ / "c", 1);
    for (const char* name : {"", "../escape", "a/b", "dot.name", "space name"}) {
        EXPECT_FALSE(cache.store(AudioClip(name, 1, {1, 2}))) << name;
        EXPECT_EQ(cache.load(name), nullptr) << name;
    }
    EXPECT_FALSE(fs::exists(dir_ / "escape.clip"));
}

TEST_F(ClipCacheTest, ADirectoryThatCannotBeWrittenIsOnlyAFailedStore) {
    // SetUp leaves the directory missing, and the blocking file cannot be written without it.
    fs::create_directories(dir_);
    writeBytes(dir_ / "file", {'x'});  // a file where the cache's directory would be
    // A regular file in the middle of the path makes creating the directory fail whatever the
    // user's permissions are. The store must report this by returning false, without throwing.
    const ClipCache cache(dir_ / "file" / "colorballs", 1);
    EXPECT_FALSE(cache.store(stereoClip("tick")));
    EXPECT_EQ(cache.load("tick"), nullptr);
}

// The message names what is wrong, not the outcome of cleaning up after it ("Success").
TEST_F(ClipCacheTest, AClipWhosePlaceIsADirectoryIsNotStoredAndSaysWhy) {
    const ClipCache cache(dir_, 1);
    fs::create_directories(cache.fileFor("tick"));
    test_support::LogCapture log;
    EXPECT_FALSE(cache.store(stereoClip("tick")));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find("Is a directory"), std::string::npos) << log.text();
    EXPECT_EQ(log.lines()[0].text.find("Success"), std::string::npos) << log.text();
    EXPECT_TRUE(fs::is_directory(cache.fileFor("tick")));
}

}  // namespace
}  // namespace engine
