// The text table: the locale rule, the number placeholder and what every language must carry.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "common/texts.hpp"

namespace {

using texts::Language;

// Restores the language in use after a test that changes it.
class TextsTest : public testing::Test {
  protected:
    // The current language is shared state that outlives a test. Korean is also what an empty
    // environment gives, and gtest runs TearDown even when an assertion ends the test early.
    void TearDown() override { texts::setCurrent(Language::Korean); }
};

TEST_F(TextsTest, LocaleNamesPickKoreanOnlyForKorean) {
    // The whole language part before '_', '.' or '@' decides, in upper or lower case: "kok_IN"
    // begins with ko yet gives English. An empty name gives nullopt, which keeps it apart from a
    // foreign locale.
    const std::map<std::string, std::optional<Language>> cases = {
        {"ko_KR.UTF-8", Language::Korean},  {"ko", Language::Korean},
        {"KO_kr", Language::Korean},        {"ko@latin", Language::Korean},
        {"en_GB.UTF-8", Language::English}, {"C", Language::English},
        {"POSIX", Language::English},       {"kok_IN", Language::English},
        {"de_DE", Language::English},       {"", std::nullopt},
    };
    for (const auto& [locale, language] : cases) {
        EXPECT_EQ(texts::languageOfLocale(locale), language) << locale;
    }
}

TEST_F(TextsTest, TheEnvironmentIsReadInGettextsOrder) {
    struct Case {
        std::map<std::string, std::string> env;
        Language expected;
    };
    // LANGUAGE wins over LC_ALL, then LC_MESSAGES, then LANG. In a LANGUAGE list the first entry
    // decides: "en_GB:ko" gives English although Korean follows and LANG asks for it.
    const Case cases[] = {
        {{}, Language::Korean},
        {{{"LANG", "en_US.UTF-8"}}, Language::English},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "ko_KR.UTF-8"}}, Language::Korean},
        {{{"LC_MESSAGES", "ko_KR"}, {"LC_ALL", "C"}}, Language::English},
        {{{"LC_ALL", "C"}, {"LANGUAGE", "ko:en"}}, Language::Korean},
        {{{"LANGUAGE", "en_GB:ko"}, {"LANG", "ko_KR"}}, Language::English},
        // An empty variable counts as unset.
        {{{"LANGUAGE", ""}, {"LANG", "en_US"}}, Language::English},
    };
    for (const Case& c : cases) {
        // The lookup is passed in, so the cases do not depend on the process environment. A name
        // absent from the map gives nullopt, while one set to "" arrives as an empty string.
        const Language got = texts::languageOfEnvironment([&](const char* name) {
            const auto it = c.env.find(name);
            return it == c.env.end() ? std::nullopt : std::optional<std::string>(it->second);
        });
        EXPECT_EQ(got, c.expected) << c.env.size() << " variables";
    }
}

TEST_F(TextsTest, ANumberTakesThePlaceOfItsPlaceholderInEitherLanguage) {
    EXPECT_EQ(texts::format(TextKey::RankPlace, 3, Language::Korean), "3위");
    EXPECT_EQ(texts::format(TextKey::RankPlace, 3, Language::English), "No. 3");
    EXPECT_EQ(texts::format(TextKey::ScoreLabel, -12, Language::Korean), "Score: -12");
    // A text without a placeholder is left as it is.
    EXPECT_EQ(texts::format(TextKey::Close, 5, Language::Korean), "닫기");

    texts::setCurrent(Language::English);
    // Without a language argument the current one is used, hence the setCurrent call before it.
    EXPECT_EQ(texts::format(TextKey::AdRewardIn, 4), "Reward in 4 s");
    EXPECT_STREQ(texts::get(TextKey::GameTitle), "Colorballs");
    texts::setCurrent(Language::Korean);
    EXPECT_STREQ(texts::get(TextKey::GameTitle), "컬러볼");
}

// Every language has every text, with the same placeholders as the Korean one, and texts of
// one line stay one line (their labels are one line high).
TEST_F(TextsTest, EveryLanguageCarriesEveryTextWithItsPlaceholders) {
    // Counts matches that do not overlap by resuming after each one; `what` must not be empty, or
    // the search would not advance.
    const auto count = [](std::string_view text, std::string_view what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string_view::npos;
             at = text.find(what, at + what.size())) {
            ++n;
        }
        return n;
    };
    for (std::size_t k = 0; k < kTextKeyCount; ++k) {
        // Needs the TextKey values to run from 0 to kTextKeyCount - 1 without gaps.
        const auto key = static_cast<TextKey>(k);
        const std::string_view korean = texts::get(key, Language::Korean);
        ASSERT_FALSE(korean.empty()) << k;
        for (const Language language : texts::kLanguages) {
            const std::string_view text = texts::get(key, language);
            EXPECT_FALSE(text.empty()) << k;
            EXPECT_EQ(count(text, "%d"), count(korean, "%d")) << k << ": " << text;
            // Catches other specifiers as well: a stray "%s" leaves the "%d" count equal but
            // raises this one.
            EXPECT_EQ(count(text, "%"), count(korean, "%")) << k << ": " << text;
            if (count(korean, "\n") == 0) {
                EXPECT_EQ(count(text, "\n"), 0) << k << ": " << text;
            }
        }
    }
}

}  // namespace
