#pragma once

#include <cstdint>
#include <string_view>

// Record and type codes of the MS-NRBF binary object-graph format, and the names our saved game
// uses in it. Shared by the stream writer and reader.
namespace persistence::nrbf {

enum Record : std::uint8_t {
    kSerializedStreamHeader = 0,
    kClassWithId = 1,
    kClassWithMembers = 3,
    kClassWithMembersAndTypes = 5,
    kBinaryArray = 7,
    kMemberPrimitiveTyped = 8,
    kMemberReference = 9,
    kObjectNull = 10,
    kMessageEnd = 11,
    kBinaryLibrary = 12,
    kObjectNullMultiple256 = 13,
    kObjectNullMultiple = 14,
};

enum BinaryType : std::uint8_t {
    kTypePrimitive = 0,
    kTypeString = 1,
    kTypeObject = 2,
    kTypeSystemClass = 3,
    kTypeClass = 4,
    kTypeObjectArray = 5,
    kTypeStringArray = 6,
    kTypePrimitiveArray = 7,
};

enum PrimitiveType : std::uint8_t { kPrimitiveInt32 = 8 };

enum ArrayType : std::uint8_t { kArrayRectangular = 2, kArrayRectangularOffset = 5 };

inline constexpr std::string_view kSaveInfoClass = "SaveController+SaveInfo";
inline constexpr std::string_view kBallInfoClass = "BallInfo";
inline constexpr std::string_view kBallGridType = "BallInfo[,]";
inline constexpr std::string_view kLevelMember = "current_level_";
inline constexpr std::string_view kScoresMember = "scores_";
inline constexpr std::string_view kBallsMember = "current_balls_";
inline constexpr std::string_view kColorMember = "color_";

}  // namespace persistence::nrbf
