#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "persistence/save_info.hpp"

namespace persistence {

// The saved game as a binary object-graph stream (MS-NRBF), as .NET's BinaryFormatter writes a
// `SaveController+SaveInfo` object: header, library, the root class with its member types, the
// 11 x 15 rectangular array of `BallInfo` (member references, runs of nulls compacted), then the
// `BallInfo` objects (the class in full once, by id afterwards) and the end record.
std::vector<std::uint8_t> writeSaveStream(const SaveInfo& info);

// The code module the writer names in its library record.
inline constexpr const char* kSaveLibraryName =
    "Colorballs, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

struct SaveStreamResult {
    std::optional<SaveInfo> info;  // set when the stream held a valid saved game
    std::string error;             // why not, otherwise
};

// Reads a stream in any valid encoding of that graph (nulls single or in runs, objects inline or
// by reference, classes in full or by id, zero bytes after the end record). Anything else, a
// mode other than 0 to 2, a negative score or a colour outside the mode's colours, gives an
// error. Never reads outside `bytes` and allocates no more than its size justifies.
SaveStreamResult readSaveStream(std::span<const std::uint8_t> bytes);

}  // namespace persistence
