#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/handle.hpp"
#include "engine/math.hpp"
#include "engine/scroll_list.hpp"

namespace engine {
class Image;
class TextLabel;
}  // namespace engine

// One row of the ranking list.
struct RankingMemberData {
    std::string nickname_;
    std::int32_t rank_ = 0;  // 1 for the first row
    std::int32_t score_ = 0;
};

// A row of the ranking list on screen: rank, nickname and score. A row of the signed-in player
// is marked: its background (when set) turns to ownTint and the nickname to ownText.
class RankingCellView : public engine::ScrollCellView {
  public:
    // Set by the row template.
    engine::Handle<engine::TextLabel> text_rank_;
    engine::Handle<engine::TextLabel> text_nickname_;
    engine::Handle<engine::TextLabel> text_value_;
    engine::Handle<engine::Image> background_;
    engine::Color plainTint{1.0f, 1.0f, 1.0f, 0.0f};
    engine::Color ownTint{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color plainText{0.0f, 0.0f, 0.0f, 1.0f};
    engine::Color ownText{0.0f, 0.0f, 0.0f, 1.0f};
    // Longer nicknames are shown cut, with "…" (0: never cut).
    std::size_t nicknameCharacters = 0;

    RankingMemberData data_;

    // Keeps the row and refreshes.
    void SetData(const RankingMemberData& data);
    void RefreshCellView() override;

    // Whether this row is the signed-in player's (its nickname is theirs).
    bool own() const { return own_; }

  private:
    bool own_ = false;
};
