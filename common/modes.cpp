/*
 * Answers mode lookups from one replaceable table view, which starts as kModes.
 */
#include "common/modes.hpp"

namespace modes {
namespace {

std::span<const ModeInfo> table_ = kModes;

}  // namespace

std::span<const ModeInfo> all() {
    return table_;
}

const ModeInfo* find(std::int32_t number) {
    for (const ModeInfo& mode : table_) {
        if (mode.number == number) {
            return &mode;
        }
    }
    return nullptr;
}

ScopedTable::ScopedTable(std::span<const ModeInfo> table) : before_(table_) {
    table_ = table;
}

// Nested scopes must end in reverse order, or a replaced table comes back.
ScopedTable::~ScopedTable() {
    table_ = before_;
}

}  // namespace modes
