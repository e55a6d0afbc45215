#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "services/score_store.hpp"

namespace engine {
class ScoreDatabase;
}

// The desktop's score store: the rows live in the preference database file, in a table of their
// own (engine::ScoreDatabase), each written in its own transaction. Every row is signed the way
// the preference store signs its values: a key-table index picked at random and the check digest
// of type tag "score" over the row text
//     <path>_<nickname>_<score>_<time>
// (score and time in decimal), i.e. the MD5 of
//     "score_" + privateKey + "_" + keys[index] + "_" + <row text>.
// A row whose digest does not match (edited by hand, or written by a build with other
// constants) is left out of the ranking. Nicknames are stored cleaned (CleanNickname); a
// submission without a nickname stores nothing. Each table keeps its best kKeptRows signed rows.
class LocalScoreStore final : public ScoreStore {
  public:
    // A store in memory only.
    LocalScoreStore();
    // A store on `database`; null falls back to memory.
    explicit LocalScoreStore(std::unique_ptr<engine::ScoreDatabase> database);
    ~LocalScoreStore() override;

    // The store in the preference database file at `file` (in memory when it cannot be opened).
    static std::unique_ptr<LocalScoreStore> OpenFile(const std::filesystem::path& file);

    void Submit(std::string_view path, ScoreEntry entry, Submitted done) override;
    void Fetch(std::string_view path, std::size_t limit, Fetched done) override;

    // The signed text of a row (see above).
    static std::string RowText(std::string_view path, std::string_view nickname, std::int32_t score,
                               std::int64_t time);
    static std::string RowDigest(int index, std::string_view path, std::string_view nickname,
                                 std::int32_t score, std::int64_t time);

  private:
    std::unique_ptr<engine::ScoreDatabase> db_;
};
