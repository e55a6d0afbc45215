/*
 * Tests the check that trims a raw nickname and either accepts it or names the problem. A table
 * pairs raw input with the expected problem and, for accepted names, the trimmed text; a second
 * test pins the length limit. Raw names are byte strings, so bad encodings are spelled with hex
 * escapes.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/nickname_rules.hpp"

namespace {

using core::NicknameProblem;

TEST(NicknameRules, CheckTrimsAndRefusesWhatARowCannotShow) {
    struct Case {
        const char* what;
        std::string raw;
        NicknameProblem problem;
        std::string nickname;
    };
    // The NUL case passes its length, since a string built from the bare literal would stop at the
    // NUL. The override case splits its literal because a following b would be read as part of the
    // hex escape.
    const Case cases[] = {
        {"plain", "ball", NicknameProblem::none, "ball"},
        {"Korean, trimmed", "  볼마스터 ", NicknameProblem::none, "볼마스터"},
        {"25 characters", std::string(25, 'a'), NicknameProblem::too_long, ""},
        {"spaces only", "   ", NicknameProblem::empty, ""},
        {"empty", "", NicknameProblem::empty, ""},
        {"tab inside", "a\tb", NicknameProblem::control_character, ""},
        {"NUL inside", std::string("a\0b", 3), NicknameProblem::control_character, ""},
        {"DEL", "a\x7f", NicknameProblem::control_character, ""},
        {"C1 control U+0085", "a\xc2\x85", NicknameProblem::control_character, ""},
        {"right-to-left override",
         "a\xe2\x80\xae"
         "b",
         NicknameProblem::direction_character, ""},
        {"first strong isolate", "\xe2\x81\xa8x", NicknameProblem::direction_character, ""},
        {"right-to-left mark", "x\xe2\x80\x8f", NicknameProblem::direction_character, ""},
        {"Arabic letter mark", "x\xd8\x9c", NicknameProblem::direction_character, ""},
        {"byte-order mark", "\xef\xbb\xbfx", NicknameProblem::direction_character, ""},
        {"lone continuation byte", "a\x80", NicknameProblem::invalid_utf8, ""},
        {"overlong slash", "\xc0\xaf", NicknameProblem::invalid_utf8, ""},
        {"surrogate", "\xed\xa0\x80", NicknameProblem::invalid_utf8, ""},
        {"cut short", "\xea\xb0", NicknameProblem::invalid_utf8, ""},
        {"SQL and markup pass as text", "'; DROP TABLE x;--<b>", NicknameProblem::none,
         "'; DROP TABLE x;--<b>"},
    };
    for (const Case& c : cases) {
        const auto check = core::checkNickname(c.raw);
        EXPECT_EQ(check.problem, c.problem) << c.what;
        // A refused name is compared by its problem alone; the empty nickname in those rows is
        // filler.
        if (c.problem == NicknameProblem::none && !c.nickname.empty()) {
            EXPECT_EQ(check.nickname, c.nickname) << c.what;
        }
    }
}

TEST(NicknameRules, TwentyFourWideCharactersFitAndTheNameKeepsThem) {
    std::string name;
    // Each of these characters takes three bytes in UTF-8, so 72 bytes pass: the limit counts
    // characters, and the 25th breaks it.
    for (int i = 0; i < 24; ++i) {
        name += "가";
    }
    EXPECT_EQ(core::checkNickname(name).problem, NicknameProblem::none);
    EXPECT_EQ(core::checkNickname(name).nickname, name);
    EXPECT_EQ(core::checkNickname(name + "가").problem, NicknameProblem::too_long);
}

}  // namespace
