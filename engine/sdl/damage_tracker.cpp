/*
 * Compares two frames' op lists and turns the differences into rectangles to redraw. Ops without a
 * partner mark grid tiles, runs of marked tiles grow into rectangles, and rectangles that would
 * cut a scaled copy are merged. The tiles, the match tables and the result are members reused from
 * one comparison to the next, so compare() resets them first and its steps must run in that order.
 */
#include "engine/sdl/damage_tracker.hpp"

#include <algorithm>

namespace engine::sdl {
namespace {

bool empty(const SDL_Rect& r) {
    return r.w <= 0 || r.h <= 0;
}

SDL_Rect intersection(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::max(a.x, b.x);
    const int y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w);
    const int y1 = std::min(a.y + a.h, b.y + b.h);
    // Rectangles that do not meet give a size of zero rather than a negative one, which empty()
    // recognises.
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

SDL_Rect boundingBox(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::min(a.x, b.x);
    const int y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
}

bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

}  // namespace

std::int64_t DamageTracker::Damage::pixels(const SDL_Rect& area) const {
    if (whole) {
        // Widened before multiplying, so the product is not limited to the range of int.
        return static_cast<std::int64_t>(std::max(area.w, 0)) * std::max(area.h, 0);
    }
    std::int64_t n = 0;
    for (const SDL_Rect& r : rects) {
        n += static_cast<std::int64_t>(r.w) * r.h;
    }
    return n;
}

void DamageTracker::reset(const SDL_Rect& area) {
    area_ = area;
    // Rounded up so a partial tile covers the rest: an area 100 pixels wide gets 7 columns, the
    // last holding only 4 pixels.
    columns_ = empty(area) ? 0 : (area.w + kTile - 1) / kTile;
    rows_ = empty(area) ? 0 : (area.h + kTile - 1) / kTile;
    tiles_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), 0);
    marked_ = false;
    damage_.whole = false;
    damage_.rects.clear();
}

void DamageTracker::mark(const SDL_Rect& r) {
    const SDL_Rect c = intersection(r, area_);
    if (empty(c)) {
        return;
    }
    marked_ = true;
    const int c0 = (c.x - area_.x) / kTile;
    // The last pixel inside decides the last column, not the edge after it. With the area at 0, x
    // = 16 and w = 16 end at pixel 31, so only column 1 is marked.
    const int c1 = (c.x + c.w - 1 - area_.x) / kTile;
    const int r0 = (c.y - area_.y) / kTile;
    const int r1 = (c.y + c.h - 1 - area_.y) / kTile;
    for (int row = r0; row <= r1; ++row) {
        auto first = tiles_.begin() + static_cast<std::ptrdiff_t>(row * columns_ + c0);
        std::fill(first, first + (c1 - c0 + 1), std::uint8_t{1});
    }
}

void DamageTracker::markUnmatched(std::span<const DrawOp> before, std::span<const DrawOp> after) {
    // The unchanged ends need no search.
    std::size_t head = 0;
    while (head < before.size() && head < after.size() && before[head].sameLook(after[head])) {
        ++head;
    }
    std::size_t tail = 0;
    // Stopping short of the head keeps an op from being matched from both ends: for A A before and
    // A after, the head takes the only new A and the tail stays 0.
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail].sameLook(after[after.size() - 1 - tail])) {
        ++tail;
    }
    const std::size_t beforeEnd = before.size() - tail;
    const std::size_t afterEnd = after.size() - tail;

    byLook_.clear();
    for (std::size_t i = head; i < beforeEnd; ++i) {
        byLook_.emplace_back(before[i].lookHash(), i);
    }
    // Pairs sort by hash and then by index, so the search below lands on the earliest old op with
    // that hash that is not before `next`.
    std::sort(byLook_.begin(), byLook_.end());
    matched_.assign(before.size(), 0);
    // Each op of the new frame takes the first op of the old one with its look after the last
    // one taken, so the matched ops keep their order: outside the marked tiles every pixel is
    // covered by the same ops, one above the other as before.
    std::size_t next = head;  // the lowest old index still to be taken
    for (std::size_t j = head; j < afterEnd; ++j) {
        const DrawOp& op = after[j];
        const std::size_t hash = op.lookHash();
        auto it = std::lower_bound(byLook_.begin(), byLook_.end(), std::make_pair(hash, next));
        for (; it != byLook_.end() && it->first == hash; ++it) {
            // Different looks may share a hash, so the ops themselves are compared before a match
            // counts.
            if (before[it->second].sameLook(op)) {
                break;
            }
        }
        if (it != byLook_.end() && it->first == hash) {
            matched_[it->second] = 1;
            // Old ops skipped here can no longer be taken. For A B C becoming C A B, C takes index
            // 2 and `next` is 3, so the new A and B find no partner and are marked, as are the old
            // A and B below.
            next = it->second + 1;
        } else {
            mark(op.visible());
        }
    }
    for (std::size_t i = head; i < beforeEnd; ++i) {
        // An old op without a partner has gone, and what it covered must be drawn anew.
        if (matched_[i] == 0) {
            mark(before[i].visible());
        }
    }
}

void DamageTracker::collectRects() {
    // Runs of marked tiles per row; a run with the same columns as one in the row above
    // extends its rectangle downwards.
    struct Open {
        // Columns run from c0 up to but not including c1; r0 is the row where the run began.
        int c0;
        int c1;
        int r0;
        bool continued;
    };
    std::vector<Open> open;
    auto close = [this](const Open& o, int rowEnd) {
        const SDL_Rect tiles{area_.x + o.c0 * kTile, area_.y + o.r0 * kTile, (o.c1 - o.c0) * kTile,
                             (rowEnd - o.r0) * kTile};
        damage_.rects.push_back(intersection(tiles, area_));
    };
    // One pass beyond the last row finds no runs, which closes every rectangle still open.
    for (int row = 0; row <= rows_; ++row) {
        for (Open& o : open) {
            o.continued = false;
        }
        std::vector<Open> started;
        for (int c = 0; row < rows_ && c < columns_;) {
            if (tiles_[static_cast<std::size_t>(row * columns_ + c)] == 0) {
                ++c;
                continue;
            }
            const int c0 = c;
            while (c < columns_ && tiles_[static_cast<std::size_t>(row * columns_ + c)] != 0) {
                ++c;
            }
            auto same = std::find_if(open.begin(), open.end(), [&](const Open& o) {
                return o.c0 == c0 && o.c1 == c && !o.continued;
            });
            if (same != open.end()) {
                same->continued = true;
            } else {
                // Kept apart until the row is done, so `same` cannot match a run that began in
                // this very row.
                started.push_back({c0, c, row, true});
            }
        }
        for (const Open& o : open) {
            if (!o.continued) {
                // The run was missing from this row, so its rectangle ends above it. The clip in
                // close() trims tiles that reach past the area.
                close(o, row);
            }
        }
        std::erase_if(open, [](const Open& o) { return !o.continued; });
        open.insert(open.end(), started.begin(), started.end());
    }
}

void DamageTracker::keepScaledCopiesWhole(std::span<const DrawOp> after) {
    std::vector<std::size_t> touching;
    bool changed = true;
    // A joined rectangle may now cut another scaled copy, so the ops are gone through again until
    // a pass changes nothing. Rectangles only merge or grow, and stay inside the area, so this
    // ends.
    while (changed) {
        changed = false;
        for (const DrawOp& op : after) {
            if (!op.scaled()) {
                continue;
            }
            const SDL_Rect bounds = intersection(op.visible(), area_);
            if (empty(bounds)) {
                continue;
            }
            touching.clear();
            for (std::size_t i = 0; i < damage_.rects.size(); ++i) {
                if (!empty(intersection(damage_.rects[i], bounds))) {
                    touching.push_back(i);
                }
            }
            if (touching.empty() ||
                (touching.size() == 1 && contains(damage_.rects[touching[0]], bounds))) {
                continue;
            }
            SDL_Rect joined = bounds;
            // From the highest index down, so that erasing one leaves the remaining indices valid.
            for (auto i = touching.rbegin(); i != touching.rend(); ++i) {
                joined = boundingBox(joined, damage_.rects[*i]);
                damage_.rects.erase(damage_.rects.begin() + static_cast<std::ptrdiff_t>(*i));
            }
            damage_.rects.push_back(joined);
            changed = true;
        }
    }
}

// The result refers to the tracker's own member and is overwritten by the next call.
const DamageTracker::Damage& DamageTracker::compare(std::span<const DrawOp> before,
                                                    std::span<const DrawOp> after,
                                                    const SDL_Rect& area) {
    reset(area);
    markUnmatched(before, after);
    if (!marked_) {
        return damage_;
    }
    collectRects();
    keepScaledCopiesWhole(after);
    const double total = static_cast<double>(area.w) * static_cast<double>(area.h);
    // Joined rectangles may overlap, and the shared pixels are then counted more than once. For an
    // area of 1000 by 1000, a sum above 600000 switches to a whole redraw.
    if (static_cast<double>(damage_.pixels(area)) > kWholeShare * total) {
        damage_.whole = true;
        damage_.rects.clear();
    }
    return damage_;
}

}  // namespace engine::sdl
