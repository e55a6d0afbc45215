/*
 * Builds the --help text and the roff manual page from one set of bilingual tables, so that both
 * describe the same options, keys, variables, files and exit statuses. usageText lays the entries
 * out in two columns and wraps them by terminal width, counting wide letters as two. manualPage
 * leaves the layout to roff and instead escapes the text and adds the macros. Both walk
 * optionTable() once per section title and take each text in the language asked for with pick. The
 * tables are constant; the helpers append to a string that the caller owns.
 */
#include "app/help_text.hpp"

#include <cstdlib>
#include <optional>
#include <vector>

#include "app/program.hpp"

namespace app {
namespace {

// Appends every part to `out`; one piece at a time, with no temporary strings in between.
template <typename... Parts>
void append(std::string& out, const Parts&... parts) {
    (out.append(std::string_view(parts)), ...);
}

// Each part must convert to std::string_view, so a number has to be turned into text first.
template <typename... Parts>
std::string concat(const Parts&... parts) {
    std::string out;
    append(out, parts...);
    return out;
}

// A named entry of --help and the manual: a key, a variable, a file or an exit status.
struct HelpEntry {
    // The name is in both languages too, since some names are words ("arrow keys") and others are
    // the same in each.
    HelpText name;
    HelpText description;
};

// The option groups, in OptionSection's order.
constexpr HelpText kSectionTitles[] = {
    {"게임", "Playing"},
    {"창 없이 실행", "Runs without a window"},
    {"정보", "Information"},
};

// Put directly in front of an option's description, so it carries its own colon and closing space.
constexpr HelpText kNeedsFrames = {"--frames와 함께: ", "with --frames: "};

// English descriptions start in lower case: --help prints them so, and the manual page capitalises
// the first letter itself.
constexpr HelpEntry kKeys[] = {
    {{"화살표 키", "arrow keys"},
     {"판의 공 위로 커서를 옮깁니다", "move the cursor over the board's balls"}},
    {{"Tab, Shift+Tab", "Tab, Shift+Tab"},
     {"맨 위 화면의 버튼 위로 커서를 옮깁니다",
      "move the cursor over the buttons of the screen on top"}},
    {{"Enter, Space", "Enter, Space"},
     {"커서가 있는 것을 누릅니다", "press what the cursor is on"}},
    {{"Escape", "Escape"},
     {"뒤로 가기 키: 게임을 멈추고, 열린 창을 닫고, 메뉴에서는 게임을 끝냅니다",
      "the back key: pauses a game, closes a panel, quits from the menu"}},
    {{"F11, Alt+Enter", "F11, Alt+Enter"},
     {"창과 전체 화면을 오갑니다", "switch between a window and the full screen"}},
    {{"U, Ctrl+Z", "U, Ctrl+Z"},
     {"되돌리기 버튼을 누릅니다: 마지막으로 터뜨린 공을 되돌립니다",
      "press the undo button: take back the last removal"}},
    {{"L", "L"},
     {"게임을 바로 끝냅니다 (게임 오버 화면이 열립니다)",
      "end the game at once (the game-over screen opens)"}},
};

constexpr HelpText kPauseNote = {
    "게임 중에 창이 가려지거나 최소화되거나 포커스를 잃으면 게임이 저절로 멈춥니다.",
    "The game pauses by itself when its window is hidden, minimised or loses the focus during a "
    "game."};

constexpr HelpEntry kEnvironment[] = {
    {{"COLORBALLS_LOG", "COLORBALLS_LOG"},
     {"표준 오류에 쓰는 기록의 가장 낮은 등급: error, warning(기본값) 또는 info. --verbose는 "
      "info와 같습니다",
      "the lowest level of log lines written to the standard error: error, warning (the "
      "default) or info; --verbose is the same as info"}},
    {{"XDG_DATA_HOME", "XDG_DATA_HOME"},
     {"--data-dir가 없으면 게임 데이터를 $XDG_DATA_HOME/colorballs에 둡니다 (기본값 "
      "~/.local/share/colorballs)",
      "without --data-dir the game's data is kept in $XDG_DATA_HOME/colorballs (default "
      "~/.local/share/colorballs)"}},
    {{"XDG_CONFIG_HOME", "XDG_CONFIG_HOME"},
     {"창의 크기를 $XDG_CONFIG_HOME/colorballs/window.conf에 기억합니다 (기본값 "
      "~/.config/colorballs/window.conf)",
      "the window's size is remembered in $XDG_CONFIG_HOME/colorballs/window.conf (default "
      "~/.config/colorballs/window.conf)"}},
    {{"XDG_CACHE_HOME", "XDG_CACHE_HOME"},
     {"게임이 만든 소리를 $XDG_CACHE_HOME/colorballs에 두고 다음 시작 때 읽습니다 (기본값 "
      "~/.cache/colorballs)",
      "the sounds the game makes are kept in $XDG_CACHE_HOME/colorballs for the next start "
      "(default ~/.cache/colorballs)"}},
    {{"LANGUAGE, LC_ALL, LC_MESSAGES, LANG", "LANGUAGE, LC_ALL, LC_MESSAGES, LANG"},
     {"게임과 --help의 언어: 한국어 로케일(ko)이거나 아무것도 없으면 한국어, 아니면 영어 (게임의 "
      "언어는 설정에서 바꿀 수 있습니다)",
      "the language of the game and of --help: Korean for a Korean locale (ko) or when none is "
      "set, English otherwise (the game's can be changed in the settings)"}},
};

constexpr HelpEntry kFiles[] = {
    {{"~/.local/share/colorballs/prefs.sqlite3", "~/.local/share/colorballs/prefs.sqlite3"},
     {"최고 점수, 저장된 게임, 설정과 순위",
      "the best scores, the saved game, the settings and "
      "the rankings"}},
    {{"~/.local/share/colorballs/instance.lock", "~/.local/share/colorballs/instance.lock"},
     {"게임이 실행되는 동안 잡혀 있어, 같은 데이터 디렉터리로 두 번째 게임이 시작되지 않게 "
      "합니다 (종료 상태 3)",
      "held while the game runs, so that a second copy on the same data directory does not "
      "start (exit status 3)"}},
    {{"~/.config/colorballs/window.conf", "~/.config/colorballs/window.conf"},
     {"마지막으로 닫을 때의 창 크기 (--data-dir DIR이 있으면 DIR/window.conf)",
      "the window's size when it was last closed (DIR/window.conf with --data-dir DIR)"}},
    {{"~/.cache/colorballs/", "~/.cache/colorballs/"},
     {"첫 시작 때 만든 효과음과 음악. 다음 시작 때 다시 만들지 않고 읽으며, 지워도 됩니다",
      "the sound effects and music made at the first start, read at later starts instead of "
      "being made again; safe to delete"}},
};

// Indexed by the exit constants in kExitStatuses, so the text at position n has to be n. A new
// status needs a name here, a term in the assertion and an entry in the table.
constexpr std::string_view kExitNames[] = {"0", "1", "2", "3", "4"};
static_assert(kExitOk == 0 && kExitFailure == 1 && kExitUsage == 2 && kExitAlreadyRunning == 3 &&
                  kExitRecordMismatch == 4,
              "the exit statuses below are listed by number");

// The names are views of the literals in kExitNames, so the number shown follows from the constant
// and is not typed a second time.
constexpr HelpEntry kExitStatuses[] = {
    {{kExitNames[kExitOk], kExitNames[kExitOk]}, {"성공", "success"}},
    {{kExitNames[kExitFailure], kExitNames[kExitFailure]},
     {"실행이 실패함 (결과를 쓸 수 없거나, 스크립트의 누르기가 물체를 찾지 못함)",
      "a run failed (an output could not be written, a scripted tap found no object)"}},
    {{kExitNames[kExitUsage], kExitNames[kExitUsage]},
     {"명령줄이나 입력 스크립트가 잘못됨, 또는 --verify나 --replay의 기록을 읽을 수 없음",
      "a bad command line or input script, or a record --verify or --replay cannot read"}},
    {{kExitNames[kExitAlreadyRunning], kExitNames[kExitAlreadyRunning]},
     {"같은 데이터 디렉터리로 게임이 이미 실행 중임",
      "another copy of the game already runs on the data directory"}},
    {{kExitNames[kExitRecordMismatch], kExitNames[kExitRecordMismatch]},
     {"--verify의 기록을 다시 두면 기록된 점수나 판이 나오지 않음",
      "the record of --verify does not replay to its recorded score or board"}},
};

// Headings and fixed lines of --help and the manual page.
struct Wording {
    HelpText usage;
    // Also used by the manual page, in its synopsis line.
    HelpText optionsWord;
    // Printed as it stands, without wrapping, so each language's text has to fit the line width by
    // itself.
    HelpText summary;
    HelpText keys;
    HelpText environment;
    HelpText files;
    HelpText exitStatus;
};

constexpr Wording kWording = {
    {"사용법", "Usage"},
    {"옵션", "OPTIONS"},
    {"컬러볼 (Colorballs): 같은 색깔 공 무리를 눌러 터뜨리는 퍼즐 게임입니다.",
     "Colorballs (컬러볼): tap groups of same-coloured balls to clear them."},
    {"키", "Keys"},
    {"환경 변수", "Environment"},
    {"파일", "Files"},
    {"종료 상태", "Exit status"},
};

// The manual page's own headings and its description, which --help leaves out.
struct ManualWording {
    HelpText name;
    HelpText synopsis;
    HelpText description;
    HelpText options;
    HelpText keys;
    HelpText environment;
    HelpText files;
    HelpText exitStatus;
    HelpText licence;
    // The short description after the program's name in the NAME section; it has to stay on one
    // line.
    HelpText whatis;
};

constexpr ManualWording kManual = {
    {"이름", "NAME"},
    {"사용법", "SYNOPSIS"},
    {"설명", "DESCRIPTION"},
    {"옵션", "OPTIONS"},
    {"키", "KEYS"},
    {"환경 변수", "ENVIRONMENT"},
    {"파일", "FILES"},
    {"종료 상태", "EXIT STATUS"},
    {"라이선스", "LICENCE"},
    {"같은 색깔 공 무리를 터뜨리는 퍼즐 게임 (컬러볼)",
     "clear groups of same-coloured balls (컬러볼)"},
};

// Each element is one paragraph. The manual page alone prints them, and roff fills the lines, so
// the breaks between the literals here don't show.
constexpr HelpText kDescription[] = {
    {"세로 화면 퍼즐 게임입니다. 판에는 11열 15행의 색깔 공이 있습니다. 옆으로 맞닿은 같은 색깔 "
     "공이 있는 공을 누르면 그 무리가 한꺼번에 사라지고, 공 n개마다 n × n에 색깔 수에 따라 "
     "커지는 배수를 곱한 점수를 얻습니다. 위의 공은 빈자리로 떨어지고, 빈 열은 메워지며 왼쪽에서 "
     "새 열이 들어옵니다. 같은 색깔 공이 더 이상 맞닿지 않으면 게임이 끝납니다.",
     "A portrait puzzle game. The board holds 11 columns by 15 rows of coloured balls. Click a "
     "ball that touches a ball of its own colour along a side: the whole group vanishes and "
     "scores n × n times a multiplier that grows with the number of colours. The balls above "
     "fall into the gaps; emptied columns close up and new ones roll in from the left. The game "
     "ends when no two balls of one colour touch any more."},
    {"모드는 넷입니다: 색깔 네 가지, 다섯 가지, 여섯 가지의 쉬움, 보통, 어려움과, 큰 무리를 "
     "터뜨리면 시간이 채워지는 타임 모드. 그만둔 게임은 저장되어 다음 시작 때 이어 할 수 있고, "
     "모드마다 최고 점수가 남습니다.",
     "Four modes are offered: Easy, Normal and Hard with 4, 5 and 6 colours, and a Time mode "
     "with a countdown that big removals refill. A game that is left is saved and offered again "
     "at the next start; best scores are kept per mode."},
};

constexpr HelpText kLicence = {"MIT.", "MIT."};

// --- --help -------------------------------------------------------------------------------

constexpr std::size_t kWidth = 79;
constexpr std::size_t kIndent = 2;
// Names start at column 2 and keep at least two spaces before the description, so a name of up to
// 17 columns shares its line.
constexpr std::size_t kDescriptionColumn = 21;

// The code point of the UTF-8 sequence at text[i]; moves i past it.
char32_t decode(std::string_view text, std::size_t& i) {
    // The lead byte gives the length of the sequence: below 0x80 one byte, below 0xE0 two, below
    // 0xF0 three, otherwise four. The mask then keeps the lead's own payload bits.
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1   ? lead
                    : length == 2 ? lead & 0x1Fu
                    : length == 3 ? lead & 0x0Fu
                                  : lead & 0x07u;
    // Each following byte adds six bits. For "가" (EA B0 80) the lead gives 0xA, then 0x2B0, then
    // 0xAC00. The second condition keeps a sequence cut off at the end of the text from being read
    // past it.
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
        code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
    }
    // Moves by the full length even when the text ended early, so i can land beyond the end;
    // callers must test i < size, not i != size.
    i += length;
    return code;
}

// Inclusive ranges of code points that terminals draw two columns wide, among them the Hangul
// syllables (AC00 to D7A3), CJK ideographs and full-width forms. Signs outside them, such as "×",
// count as one column.
bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
           (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6);
}

// Returns views into `text`, which must outlive them. There is at least one part: an empty text
// gives one empty part, and two separators in a row give an empty part between them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        // At the last part `end` is npos, which substr takes as "up to the end of the text".
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// Appends `text` word by word, wrapped at kWidth; every line after the first starts at
// `indent`. A line of `text` that starts with a space is kept as it is.
void appendWrapped(std::string& out, std::string_view text, std::size_t column,
                   std::size_t indent) {
    // `column` is where the output already stands when the call begins, so the first line has only
    // the rest of the width. Later lines start again from `indent`.
    bool firstLine = true;
    for (std::string_view line : split(text, '\n')) {
        if (!firstLine) {
            out += '\n';
            out.append(indent, ' ');
            column = indent;
        }
        firstLine = false;
        // The column isn't counted on here, because the next line of the text sets it back to the
        // indent.
        if (line.starts_with(' ')) {
            out += line;
            continue;
        }
        bool lineStart = true;
        for (std::string_view word : split(line, ' ')) {
            const std::size_t width = displayWidth(word);
            // The 1 is the space before the word. From column 70 a word of 8 columns ends at 79
            // and stays; one of 9 would reach 80 and moves to the next line. The first word of a
            // line is placed whatever its width, so an overlong path sticks out instead of being
            // cut.
            if (!lineStart && column + 1 + width > kWidth) {
                out += '\n';
                out.append(indent, ' ');
                column = indent;
                lineStart = true;
            }
            if (!lineStart) {
                out += ' ';
                ++column;
            }
            out += word;
            column += width;
            lineStart = false;
        }
    }
    out += '\n';
}

// "  NAME   description", the description starting on the next line when the name is long.
void appendEntry(std::string& out, std::string_view name, std::string_view description) {
    out.append(kIndent, ' ');
    out += name;
    std::size_t column = kIndent + displayWidth(name);
    // A 17-column name ends at column 19 and stays on the line with two spaces after it. An
    // 18-column one ends at 20, so its description moves down.
    if (column + 2 > kDescriptionColumn) {
        out += '\n';
        // Makes the padding below a full 21 spaces on the new line. The check above also keeps
        // that unsigned subtraction from wrapping below zero.
        column = 0;
    }
    out.append(kDescriptionColumn - column, ' ');
    appendWrapped(out, description, kDescriptionColumn, kDescriptionColumn);
}

// Gives "-x, --name VALUE", leaving out the short name or the value when the row has none.
std::string optionHeading(const OptionRow& row) {
    std::string heading;
    if (!row.shortName.empty()) {
        append(heading, row.shortName, ", ");
    }
    heading += row.name;
    if (!row.value.empty()) {
        heading += ' ';
        heading += row.value;
    }
    return heading;
}

// Shared by both outputs, so the note about --frames appears in the same place in each.
std::string optionDescription(const OptionRow& row, Language language) {
    std::string text;
    if (row.needsFrames) {
        text += pick(kNeedsFrames, language);
    }
    text += pick(row.description, language);
    return text;
}

// A std::span, so that tables of different lengths go through the same function.
void appendEntries(std::string& out, std::span<const HelpEntry> entries, Language language) {
    for (const HelpEntry& entry : entries) {
        appendEntry(out, pick(entry.name, language), pick(entry.description, language));
    }
}

// --- the manual page ----------------------------------------------------------------------

// Text for a roff line: backslashes written as \e, the hyphens of option-like words (those
// starting with '-') as minus signs, and a leading '.' or '\'' kept from being read as a request.
std::string roff(std::string_view text) {
    std::string out;
    // The start of the text counts as the start of a word, so an option name standing alone is
    // recognised.
    bool wordStart = true;
    bool optionWord = false;
    for (char c : text) {
        if (wordStart) {
            // Decided once at the first letter and kept for the whole word: "--data-dir" becomes
            // "\-\-data\-dir", while the hyphen in "same-coloured" stays a hyphen.
            optionWord = c == '-';
        }
        // An opening bracket starts a word too, so an option right after "(" gets its minus signs.
        wordStart = c == ' ' || c == '(' || c == '\n';
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-' && optionWord) {
            out += "\\-";
        } else {
            out += c;
        }
    }
    if (out.starts_with('.') || out.starts_with('\'')) {
        // "\&" prints nothing, but it moves the dot or quote away from the start of the line,
        // where roff looks for requests. Only the start of the whole text is checked, so text with
        // several lines has to go through roffLines.
        out.insert(0, "\\&");
    }
    return out;
}

// A paragraph whose '\n' lines are kept as lines.
std::string roffLines(std::string_view text) {
    // Each line is escaped separately, so the check for a leading dot applies to every one of
    // them.
    std::string out;
    bool first = true;
    for (std::string_view line : split(text, '\n')) {
        if (!first) {
            // roff would otherwise fill the lines into one paragraph; ".br" forces the break and
            // must stand on a line of its own.
            out += "\n.br\n";
        }
        first = false;
        out += roff(line);
    }
    // Ends the line, so that a macro appended next starts at the beginning of a line, where roff
    // expects it.
    out += '\n';
    return out;
}

// Changes only an ASCII small letter, so Korean text, whose first byte is no ASCII letter, passes
// through untouched. Has to run before the text is escaped, while its first letter still comes
// first.
std::string capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    }
    return text;
}

// Returns the tag line that follows ".TP". The two-font macros join their arguments without
// spaces, so the spaces meant to be printed stand inside the quotes.
std::string roffOptionHeading(const OptionRow& row) {
    if (!row.shortName.empty()) {
        // Gives .BR \-x ", " \-\-name: both names bold, the comma between them in roman.
        return concat(".BR ", roff(row.shortName), " \", \" ", roff(row.name), "\n");
    }
    if (row.value.empty()) {
        return concat(".B ", roff(row.name), "\n");
    }
    // Gives .BI \-\-name " VALUE": the name bold, then the space and the value in italics.
    return concat(".BI ", roff(row.name), " \" ", roff(row.value), "\"\n");
}

void appendManualEntries(std::string& out, std::span<const HelpEntry> entries, Language language,
                         bool italicNames) {
    for (const HelpEntry& entry : entries) {
        // ".TP" takes the next line as the tag and the text after it as the indented body, so the
        // name must stay on exactly one line.
        out += ".TP\n";
        append(out, italicNames ? ".I " : ".B ", roff(pick(entry.name, language)), "\n");
        out += roffLines(capitalised(std::string(pick(entry.description, language))));
    }
}

}  // namespace

// For example "공 n개" takes 6 columns: two for each Korean letter, one for the space and one for
// "n".
std::size_t displayWidth(std::string_view text) {
    std::size_t width = 0;
    // No step in the loop header: decode moves i on by at least one byte each time.
    for (std::size_t i = 0; i < text.size();) {
        width += isWide(decode(text, i)) ? 2 : 1;
    }
    return width;
}

Language environmentLanguage() {
    return texts::languageOfEnvironment([](const char* name) -> std::optional<std::string> {
        // getenv returns null for a variable that isn't set, which becomes nullopt. One set to
        // nothing is passed on as an empty string, and the rule in texts decides what that means.
        const char* value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    });
}

std::string usageText(std::string_view program, Language language) {
    const auto text = [language](const HelpText& t) { return pick(t, language); };
    std::string out =
        concat(text(kWording.usage), ": ", program.empty() ? "colorballs" : program, " [",
               text(kWording.optionsWord), "]\n\n", text(kWording.summary), "\n");
    // The position of a title is the number of its section, so the titles must keep
    // OptionSection's order. A row whose section has no title would be printed nowhere.
    for (std::size_t s = 0; s < std::size(kSectionTitles); ++s) {
        append(out, "\n", text(kSectionTitles[s]), ":\n");
        for (const OptionRow& row : optionTable()) {
            // Scanning the whole table for each section groups the rows while keeping their table
            // order within a section.
            if (static_cast<std::size_t>(row.section) == s) {
                appendEntry(out, optionHeading(row), optionDescription(row, language));
            }
        }
    }
    append(out, "\n", text(kWording.keys), ":\n");
    appendEntries(out, kKeys, language);
    // Starts at column 0 with no indent, since the note is a paragraph under the keys and not an
    // entry.
    appendWrapped(out, pick(kPauseNote, language), 0, 0);
    append(out, "\n", text(kWording.environment), ":\n");
    appendEntries(out, kEnvironment, language);
    append(out, "\n", text(kWording.files), ":\n");
    appendEntries(out, kFiles, language);
    append(out, "\n", text(kWording.exitStatus), ":\n");
    appendEntries(out, kExitStatuses, language);
    return out;
}

std::string manualPage(Language language, std::string_view version, std::string_view date) {
    const auto text = [language](const HelpText& t) { return pick(t, language); };
    // A roff comment with a coding tag, which groff's preconv looks for in the first lines to read
    // the Korean text as UTF-8. It has to stay at the top.
    std::string out = "'\\\" -*- coding: UTF-8 -*-\n";
    const auto heading = [&](const HelpText& t) { append(out, ".SH ", text(t), "\n"); };
    // The fields are quoted because they may hold spaces. Version and date go in unescaped, so
    // they must not contain a double quote.
    append(out, ".TH COLORBALLS 6 \"", date, "\" \"colorballs ", version, "\" \"Games\"\n");
    heading(kManual.name);
    // "name \- description" on one line is the form that the tools behind whatis and apropos read.
    append(out, "colorballs \\- ", roff(text(kManual.whatis)), "\n");
    heading(kManual.synopsis);
    // The macro sets its arguments in roman and italics by turns and joins them, so this prints
    // [OPTIONS] with only the word in italics.
    append(out, ".B colorballs\n.RI [ ", text(kWording.optionsWord), " ]\n");
    heading(kManual.description);
    bool first = true;
    for (const HelpText& paragraph : kDescription) {
        // The first paragraph follows its heading directly; ".PP" separates the later ones.
        append(out, first ? "" : ".PP\n", roffLines(text(paragraph)));
        first = false;
    }
    heading(kManual.options);
    for (std::size_t s = 0; s < std::size(kSectionTitles); ++s) {
        append(out, ".SS ", text(kSectionTitles[s]), "\n");
        for (const OptionRow& row : optionTable()) {
            if (static_cast<std::size_t>(row.section) == s) {
                // Capitalising comes after the --frames note is joined on, so such a row begins
                // "With --frames:" and the option's own text stays in lower case.
                append(out, ".TP\n", roffOptionHeading(row),
                       roffLines(capitalised(optionDescription(row, language))));
            }
        }
    }
    heading(kManual.keys);
    appendManualEntries(out, kKeys, language, false);
    // ".PP" also ends the hanging indent of the last key, so the note starts at the section's
    // margin.
    append(out, ".PP\n", roffLines(text(kPauseNote)));
    heading(kManual.environment);
    appendManualEntries(out, kEnvironment, language, false);
    heading(kManual.files);
    // File names are set in italics, the names in the other tables in bold.
    appendManualEntries(out, kFiles, language, true);
    heading(kManual.exitStatus);
    appendManualEntries(out, kExitStatuses, language, false);
    heading(kManual.licence);
    append(out, roffLines(text(kLicence)));
    return out;
}

}  // namespace app
