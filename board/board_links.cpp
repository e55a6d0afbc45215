/*
 * Builds the links on the first call; later calls share them.
 */
#include "board/board_links.hpp"

BoardLinks& boardLinks() {
    static BoardLinks links;
    return links;
}
