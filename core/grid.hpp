#pragma once

#include <array>
#include <cassert>
#include <concepts>
#include <cstddef>
#include <cstdint>

namespace core {

// The board is 11 columns by 15 rows.
inline constexpr std::int32_t kColumns = 11;
inline constexpr std::int32_t kRows = 15;
inline constexpr std::int32_t kCells = kColumns * kRows;

// A colour number, 0 or more; kEmpty stands for a cell without a ball.
using Colour = std::int32_t;
inline constexpr Colour kEmpty = -1;

// A cell: column 0 is the leftmost, row 0 the bottom one.
struct Cell {
    std::int32_t column;
    std::int32_t row;
    friend constexpr bool operator==(const Cell&, const Cell&) = default;
};

constexpr bool onBoard(Cell c) {
    return c.column >= 0 && c.column < kColumns && c.row >= 0 && c.row < kRows;
}

// Anything that tells the colour in each cell of the board (kEmpty where there is no ball). The
// rules only ask it about cells on the board.
template <class G>
concept ColourGrid = requires(const G& g, std::int32_t column, std::int32_t row) {
    { g.colour(column, row) } -> std::convertible_to<Colour>;
};

template <ColourGrid G>
constexpr Colour colourAt(const G& g, Cell c) {
    return g.colour(c.column, c.row);
}

// Whether a cell holds no ball. The rules that only need to know that (falls, pushes, the item
// areas) ask a grid's empty() when it has one, which may be cheaper than reading the colour.
template <ColourGrid G>
constexpr bool emptyAt(const G& g, std::int32_t column, std::int32_t row) {
    if constexpr (requires { g.empty(column, row); }) {
        return g.empty(column, row);
    } else {
        return g.colour(column, row) == kEmpty;
    }
}

// An ordered list of at most N items that never allocates (the rules run on every tap).
template <class T, std::size_t N>
class FixedList {
  public:
    using value_type = T;

    constexpr void push_back(const T& item) {
        assert(size_ < N && "FixedList is full");
        items_[size_++] = item;
    }
    constexpr std::size_t size() const { return size_; }
    constexpr bool empty() const { return size_ == 0; }
    constexpr const T& operator[](std::size_t i) const { return items_[i]; }
    constexpr T& operator[](std::size_t i) { return items_[i]; }
    constexpr const T* begin() const { return items_.data(); }
    constexpr const T* end() const { return items_.data() + size_; }
    constexpr T* begin() { return items_.data(); }
    constexpr T* end() { return items_.data() + size_; }
    constexpr void clear() { size_ = 0; }

  private:
    std::array<T, N> items_;
    std::size_t size_ = 0;
};

using Cells = FixedList<Cell, static_cast<std::size_t>(kCells)>;

// A set of cells, one bit each.
class CellSet {
  public:
    constexpr bool contains(Cell c) const { return (bits_[index(c) / 64] >> (index(c) % 64)) & 1u; }
    constexpr void insert(Cell c) { bits_[index(c) / 64] |= std::uint64_t{1} << (index(c) % 64); }

  private:
    static constexpr std::size_t index(Cell c) {
        return static_cast<std::size_t>(c.column * kRows + c.row);
    }
    std::array<std::uint64_t, (kCells + 63) / 64> bits_{};
};

// The board as plain data: the colour of every cell, indexed [column][row].
struct Board {
    std::array<std::array<Colour, kRows>, kColumns> cells;

    constexpr Board() {
        for (auto& column : cells) {
            column.fill(kEmpty);
        }
    }
    constexpr Colour colour(std::int32_t column, std::int32_t row) const {
        return cells[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
    }
    constexpr void set(Cell c, Colour colour) {
        cells[static_cast<std::size_t>(c.column)][static_cast<std::size_t>(c.row)] = colour;
    }
    friend constexpr bool operator==(const Board&, const Board&) = default;
};

// A copy of any grid's colours as plain data.
template <ColourGrid G>
constexpr Board boardOf(const G& g) {
    Board board;
    for (std::int32_t x = 0; x < kColumns; ++x) {
        for (std::int32_t y = 0; y < kRows; ++y) {
            board.set({x, y}, g.colour(x, y));
        }
    }
    return board;
}

}  // namespace core
