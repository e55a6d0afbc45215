// The picture cache keeps made pictures between starts and never hands back pixels it cannot
// vouch for: a file of another key, version or build, cut short, grown or changed reads as
// absent, and a picture written a part at a time reads back as one written whole.
#include "engine/picture_cache.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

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

// Pixels no two of which are alike, so a shifted or swapped part shows.
std::vector<std::uint32_t> pixelsFor(const PictureKey& key) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(key.width) * key.height);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<std::uint32_t>(i * 2654435761U) ^ 0xff000000U;
    }
    return pixels;
}

const PictureKey kKey{"background", 0x1234567890abcdefULL, 7, 5, 0x16362004};

class PictureCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("cb_picture_cache_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(getpid()));
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

TEST_F(PictureCacheTest, PixelsWrittenInPartsReadBackAsWrittenWholeWithNothingLeftBeside) {
    const PictureCache cache(dir_ / "pictures", 3);
    EXPECT_FALSE(cache.load(kKey)) << "nothing stored yet";
    const std::vector<std::uint32_t> pixels = pixelsFor(kKey);
    ASSERT_TRUE(cache.store(kKey, pixels));
    const std::vector<char> whole = bytesOf(cache.fileFor(kKey.name));
    EXPECT_EQ(cache.load(kKey), pixels);

    // Odd part sizes: the parts round to whole pairs of pixels, the last one is short.
    for (const std::size_t part : {std::size_t{1}, std::size_t{12}, std::size_t{20}}) {
        fs::remove(cache.fileFor(kKey.name));
        PictureCache::Writer writer(cache, kKey, pixels);
        int calls = 1;
        while (!writer.writeSome(part)) {
            EXPECT_FALSE(fs::exists(cache.fileFor(kKey.name))) << "only complete files appear";
            ++calls;
        }
        EXPECT_TRUE(writer.ok());
        EXPECT_GT(calls, 1) << part;
        EXPECT_EQ(bytesOf(cache.fileFor(kKey.name)), whole) << part;
    }
    std::vector<std::uint32_t> into(pixels.size(), 0);
    EXPECT_TRUE(cache.loadInto(kKey, into));
    EXPECT_EQ(into, pixels);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "pictures"), fs::directory_iterator()),
              1);

    // A writer stopped halfway (the page closed) leaves its part, which the next start removes;
    // the finished file stays.
    {
        PictureCache::Writer writer(cache, kKey, pixels);
        EXPECT_FALSE(writer.writeSome(16));
    }
    const fs::path left = cache.fileFor(kKey.name).string() + ".partial";
    ASSERT_TRUE(fs::exists(left));
    cache.removeUnfinished();
    EXPECT_FALSE(fs::exists(left));
    EXPECT_EQ(cache.load(kKey), pixels);
    PictureCache(dir_ / "nowhere", 3).removeUnfinished();  // no directory: nothing to do
}

TEST_F(PictureCacheTest, PixelsOfAnyOtherKeyOrVersionAreNotHandedBack) {
    const PictureCache cache(dir_, 3);
    ASSERT_TRUE(cache.store(kKey, pixelsFor(kKey)));
    const std::vector<std::pair<std::string, std::function<void(PictureKey&)>>> others = {
        {"source (what it was made from, and by which build)",
         [](PictureKey& k) { k.source ^= 1; }},
        {"width and height swapped (same count)",
         [](PictureKey& k) { std::swap(k.width, k.height); }},
        {"size", [](PictureKey& k) { k.height += 1; }},
        {"format", [](PictureKey& k) { k.format = 0x16161804; }},
    };
    for (const auto& [what, change] : others) {
        PictureKey other = kKey;
        change(other);
        EXPECT_FALSE(cache.load(other)) << what;
    }
    EXPECT_FALSE(PictureCache(dir_, 4).load(kKey)) << "another version";
    // Another name under the same file would need another name: names are the files.
    EXPECT_FALSE(cache.load({"../background", kKey.source, kKey.width, kKey.height, kKey.format}));
    EXPECT_TRUE(cache.load(kKey));

    // A name keeps one file: the picture at another size replaces it.
    PictureKey larger = kKey;
    larger.width = 9;
    ASSERT_TRUE(cache.store(larger, pixelsFor(larger)));
    EXPECT_FALSE(cache.load(kKey));
    EXPECT_EQ(cache.load(larger), pixelsFor(larger));
}

TEST_F(PictureCacheTest, ADamagedFileReadsAsAbsentAndIsReplacedWhenStoredAgain) {
    const PictureCache cache(dir_, 3);
    const std::vector<std::uint32_t> pixels = pixelsFor(kKey);
    ASSERT_TRUE(cache.store(kKey, pixels));
    const std::vector<char> good = bytesOf(cache.fileFor(kKey.name));
    const std::vector<std::pair<std::string, std::function<void(std::vector<char>&)>>> damage = {
        {"a header byte", [](std::vector<char>& b) { b[13] ^= 0x10; }},
        {"a pixel byte", [](std::vector<char>& b) { b[b.size() / 2] ^= 0x01; }},
        {"the checksum", [](std::vector<char>& b) { b.back() ^= 0x40; }},
        {"cut short", [](std::vector<char>& b) { b.resize(b.size() - 4); }},
        {"grown", [](std::vector<char>& b) { b.insert(b.end(), 8, '\0'); }},
        {"empty", [](std::vector<char>& b) { b.clear(); }},
        {"two pixels swapped",
         [](std::vector<char>& b) { std::swap_ranges(b.end() - 16, b.end() - 12, b.end() - 12); }},
    };
    for (const auto& [what, change] : damage) {
        std::vector<char> bytes = good;
        change(bytes);
        writeBytes(cache.fileFor(kKey.name), bytes);
        EXPECT_FALSE(cache.load(kKey)) << what;
        std::vector<std::uint32_t> into(pixels.size());
        EXPECT_FALSE(cache.loadInto(kKey, into)) << what;
        // Only the pixels are left to check once the length and header are right.
        const bool pixelsOnly =
            what == "a pixel byte" || what == "the checksum" || what == "two pixels swapped";
        EXPECT_EQ(cache.mayHold(kKey), pixelsOnly) << what;
    }
    ASSERT_TRUE(cache.store(kKey, pixels));
    EXPECT_EQ(cache.load(kKey), pixels);
    std::vector<std::uint32_t> small(pixels.size() - 1);
    EXPECT_FALSE(cache.loadInto(kKey, small)) << "room for other than width * height pixels";
}

TEST_F(PictureCacheTest, WhatCannotBeWrittenIsReportedAndLeavesNoFile) {
    const PictureCache cache(dir_, 3);
    fs::create_directories(cache.fileFor(kKey.name));  // its place taken by a directory
    {
        test_support::LogCapture log;
        EXPECT_FALSE(cache.store(kKey, pixelsFor(kKey)));
        EXPECT_EQ(log.count(LogLevel::Warning), 1);
    }
    EXPECT_TRUE(fs::is_directory(cache.fileFor(kKey.name)));
    EXPECT_FALSE(fs::exists(cache.fileFor(kKey.name).string() + ".partial"));
    test_support::LogCapture log;
    PictureKey wrong = kKey;
    wrong.name = "other";
    EXPECT_FALSE(cache.store(wrong, std::vector<std::uint32_t>(3)))
        << "pixels that do not fit the size";
    EXPECT_FALSE(cache.store({"a/b", 1, 1, 1, 1}, {1}));
    EXPECT_FALSE(fs::exists(cache.fileFor("other")));
    EXPECT_EQ(log.count(LogLevel::Warning), 2);
}

TEST(PictureCacheFingerprint, TellsContentsAndLengthsApart) {
    const std::vector<std::uint8_t> a(1500, 7);
    std::vector<std::uint8_t> b = a;
    b[1499] = 8;
    std::vector<std::uint8_t> c = a;
    c.push_back(0);  // a trailing zero, as the last word's padding is
    EXPECT_EQ(PictureCache::fingerprint(a), PictureCache::fingerprint(a));
    EXPECT_NE(PictureCache::fingerprint(a), PictureCache::fingerprint(b));
    EXPECT_NE(PictureCache::fingerprint(a), PictureCache::fingerprint(c));
    EXPECT_NE(PictureCache::fingerprint(a, 1), PictureCache::fingerprint(a, 2));
}

}  // namespace
}  // namespace engine
