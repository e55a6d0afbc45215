/*
 * Turns the bytes of a saved game into a SaveInfo in two passes. The first walks the records in
 * stream order and fills the tables of libraries, class layouts, objects and board cells, keeping
 * references as plain ids because their targets may come later. The second, resolve, follows those
 * ids from the root, checks classes and value ranges, and requires each object to be used exactly
 * once. A broken rule throws StreamError from wherever it is found, and readSaveStream turns it
 * into the result's error text.
 */
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "persistence/nrbf_cursor.hpp"
#include "persistence/nrbf_records.hpp"
#include "persistence/save_stream.hpp"

namespace persistence {
namespace {

using namespace nrbf;

constexpr int kCellCount = kSavedBoardColumns * kSavedBoardRows;
// The root, the board array and one object per cell.
constexpr std::size_t kMaxObjects = 2 + kCellCount;
constexpr std::size_t kMaxLibraries = 16;

enum class ClassKind { SaveInfo, BallInfo };

// A class as a record described it: which of ours it is and, for each member in the order the
// stream lists them, the member it is.
struct ClassLayout {
    ClassKind kind = ClassKind::BallInfo;
    // Maps stream order to our own member order: 0 level, 1 scores, 2 board for SaveInfo, and 0
    // colour for BallInfo. A stream listing scores_, current_level_, current_balls_ gives {1, 0,
    // 2}.
    std::array<std::uint8_t, 3> slots{};
    std::uint8_t count = 0;
    // True when the record also listed member types. Integers then follow as bare four bytes;
    // otherwise each comes wrapped in a typed record of its own.
    bool typed = false;

    // A view into this layout: it must not outlive it, and it has to be taken again after count
    // grows.
    std::span<const std::uint8_t> members() const { return {slots.data(), count}; }
};

struct Value {
    // The default, Null, is also what an empty board cell holds. The number has a meaning only for
    // Int and Ref.
    enum class Kind { Null, Int, Ref } kind = Kind::Null;
    std::int32_t number = 0;  // the integer, or the id referred to
};

struct Object {
    std::int32_t id = 0;
    bool isArray = false;
    ClassKind kind = ClassKind::BallInfo;
    // Indexed by slot, not by the order in the stream, so resolve can read members[0] as the level
    // whatever order the stream used.
    std::array<Value, 3> members{};
    // Counted by resolve, which accepts only objects that end at exactly 1.
    int uses = 0;
};

// Holds the state of one parse. The tables only grow and are not cleared, so each stream needs a
// fresh Reader and a single call of read().
class Reader {
  public:
    // Only a view of the bytes is kept, so the buffer must outlive the reader.
    explicit Reader(std::span<const std::uint8_t> bytes) : in_(bytes) {}

    SaveInfo read();

  private:
    void readLibrary();
    std::uint8_t nextRecord();
    std::int32_t readClassObject(std::uint8_t record, std::optional<ClassKind> expected);
    ClassLayout readClassInfo(std::int32_t& id);
    void readMemberTypes(const ClassLayout& layout);
    void requireLibrary(std::int32_t id) const;
    std::int32_t readArray();
    Value readIntMember(bool typed);
    Value readArrayMember();
    Object& addObject(std::int32_t id);
    Object* findObject(std::int32_t id);
    // The first object whose id is not below `id` (objects_ is sorted by id).
    std::vector<Object>::iterator firstNotBelow(std::int32_t id);
    Object& use(const Value& value, const char* what);
    SaveInfo resolve(std::int32_t rootId);

    Cursor in_;
    std::vector<std::int32_t> libraries_;
    // By the id of the object whose record described the class.
    std::vector<std::pair<std::int32_t, ClassLayout>> layouts_;
    // Sorted by id.
    std::vector<Object> objects_;
    // The cells of the one board array.
    std::vector<Value> cells_;
};

void Reader::readLibrary() {
    std::int32_t id = in_.int32();
    in_.string();  // the library's name: any code module will do
    // Checked before the id is stored, so a stream made of nothing but library records ends at the
    // seventeenth.
    if (libraries_.size() >= kMaxLibraries) {
        fail("too many libraries");
    }
    if (std::find(libraries_.begin(), libraries_.end(), id) != libraries_.end()) {
        fail("library id used twice");
    }
    libraries_.push_back(id);
}

// The next record type, after any library records (which may come before any object).
std::uint8_t Reader::nextRecord() {
    std::uint8_t record = in_.byte();
    while (record == kBinaryLibrary) {
        readLibrary();
        record = in_.byte();
    }
    return record;
}

// Libraries must come before the records that name them, as only ids read so far are known here.
void Reader::requireLibrary(std::int32_t id) const {
    if (std::find(libraries_.begin(), libraries_.end(), id) == libraries_.end()) {
        fail("unknown library");
    }
}

Object& Reader::addObject(std::int32_t id) {
    // This limit equals the capacity reserved below, so insertions never outgrow it.
    if (objects_.size() >= kMaxObjects) {
        fail("too many objects");
    }
    if (objects_.empty()) {
        // Reserved before searching: an insertion must not reallocate under `at`.
        objects_.reserve(kMaxObjects);
    }
    auto at = firstNotBelow(id);
    if (at != objects_.end() && at->id == id) {
        fail("object id used twice");
    }
    // Inserting in the middle shifts the later elements, so the returned reference holds only
    // until the next addObject. Callers fill in the object at once.
    return *objects_.insert(at, Object{.id = id});
}

Object* Reader::findObject(std::int32_t id) {
    auto at = firstNotBelow(id);
    // Points into objects_. This is used only from resolve, when no more objects are added and the
    // pointer stays good.
    return at != objects_.end() && at->id == id ? &*at : nullptr;
}

std::vector<Object>::iterator Reader::firstNotBelow(std::int32_t id) {
    return std::lower_bound(objects_.begin(), objects_.end(), id,
                            [](const Object& object, std::int32_t key) { return object.id < key; });
}

// Reads the part shared by both describing records: object id (handed back through the parameter),
// class name, member count and member names. Member types, if the record has them, and the library
// id are left for the caller to read next.
ClassLayout Reader::readClassInfo(std::int32_t& id) {
    id = in_.int32();
    std::string name = in_.string();
    std::int32_t count = in_.int32();
    ClassLayout layout;
    std::vector<std::string_view> members;
    if (name == kSaveInfoClass) {
        layout.kind = ClassKind::SaveInfo;
        members = {kLevelMember, kScoresMember, kBallsMember};
    } else if (name == kBallInfoClass) {
        layout.kind = ClassKind::BallInfo;
        members = {kColorMember};
    } else {
        fail("unknown class");
    }
    // Has to come before the loop: it caps the count at 3, the size of slots. With repeated and
    // unknown names refused below, it also means that each expected member appears exactly once.
    if (count != static_cast<std::int32_t>(members.size())) {
        fail("wrong number of members");
    }
    for (std::int32_t i = 0; i < count; ++i) {
        std::string member = in_.string();
        auto found = std::find(members.begin(), members.end(), member);
        // For an unknown name this is one past the last slot; the test below fails before it can
        // be stored.
        auto slot = static_cast<std::uint8_t>(found - members.begin());
        auto taken = layout.members();
        if (found == members.end() || std::find(taken.begin(), taken.end(), slot) != taken.end()) {
            fail("unknown or repeated member");
        }
        layout.slots[layout.count++] = slot;
    }
    return layout;
}

// Member types: integers must be primitive Int32, the board a class "BallInfo[,]".
void Reader::readMemberTypes(const ClassLayout& layout) {
    // The stream lists all type codes first and only then the details that some of them need,
    // hence two loops. A SaveInfo in its usual order reads 0, 0, 4, then 8, 8, then the grid type
    // name and its library id.
    std::array<std::uint8_t, 3> types{};
    for (std::size_t i = 0; i < layout.count; ++i) {
        types[i] = in_.byte();
    }
    for (std::size_t i = 0; i < layout.count; ++i) {
        bool isBoard = layout.kind == ClassKind::SaveInfo && layout.slots[i] == 2;
        if (isBoard) {
            // The name is read only when the code matched, since other codes are followed by
            // different data.
            if (types[i] != kTypeClass || in_.string() != kBallGridType) {
                fail("board member of another type");
            }
            requireLibrary(in_.int32());
        } else if (types[i] != kTypePrimitive || in_.byte() != kPrimitiveInt32) {
            fail("integer member of another type");
        }
    }
}

Value Reader::readIntMember(bool typed) {
    if (typed) {
        return Value{Value::Kind::Int, in_.int32()};
    }
    // Without declared types the value has its own record: record type, primitive type, then the
    // four bytes.
    if (nextRecord() != kMemberPrimitiveTyped || in_.byte() != kPrimitiveInt32) {
        fail("integer member is not an Int32");
    }
    return Value{Value::Kind::Int, in_.int32()};
}

// The board may be referred to by id or stand in place. An array in place is registered under its
// own id, so both forms give a Ref that resolve handles alike.
Value Reader::readArrayMember() {
    switch (nextRecord()) {
        case kMemberReference:
            return Value{Value::Kind::Ref, in_.int32()};
        case kBinaryArray:
            return Value{Value::Kind::Ref, readArray()};
        default:
            fail("board member is not an array");
    }
}

// Reads one object of either class with its members and returns its id. For a saved game whose
// board stands in place this nests: readArrayMember calls readArray, which calls back here for
// balls.
std::int32_t Reader::readClassObject(std::uint8_t record, std::optional<ClassKind> expected) {
    std::int32_t id = 0;
    ClassLayout layout;
    if (record == kClassWithId) {
        id = in_.int32();
        std::int32_t classId = in_.int32();
        auto found = std::find_if(layouts_.begin(), layouts_.end(),
                                  [classId](const auto& entry) { return entry.first == classId; });
        if (found == layouts_.end()) {
            fail("class id refers to no class");
        }
        // Copied, because reading the members can append to layouts_ and move its entries.
        layout = found->second;
    } else {
        layout = readClassInfo(id);
        if (record == kClassWithMembersAndTypes) {
            layout.typed = true;
            readMemberTypes(layout);
        }
        requireLibrary(in_.int32());
        // Only a record that describes the class can be referred to by later ones.
        layouts_.emplace_back(id, layout);
    }
    // Must stay ahead of the members: inside the board only a BallInfo passes, and its single
    // integer cannot nest further, which bounds the recursion.
    if (expected && layout.kind != *expected) {
        fail("object of the wrong class");
    }
    std::array<Value, 3> members{};
    // Values arrive in stream order and are stored by slot: with slots {1, 0, 2} the first integer
    // goes to members[1].
    for (std::uint8_t slot : layout.members()) {
        bool isBoard = layout.kind == ClassKind::SaveInfo && slot == 2;
        members[slot] = isBoard ? readArrayMember() : readIntMember(layout.typed);
    }
    // Added after its members, which may add objects of their own (the vector may move).
    Object& object = addObject(id);
    object.kind = layout.kind;
    object.members = members;
    return id;
}

std::int32_t Reader::readArray() {
    std::int32_t id = in_.int32();
    std::uint8_t shape = in_.byte();
    if (shape != kArrayRectangular && shape != kArrayRectangularOffset) {
        fail("board is not a rectangular array");
    }
    if (in_.int32() != 2) {
        fail("board array is not of rank 2");
    }
    std::int32_t columns = in_.int32();
    std::int32_t rows = in_.int32();
    if (columns != kSavedBoardColumns || rows != kSavedBoardRows) {
        fail("board array has the wrong lengths");
    }
    // This shape carries a lower bound for each dimension; with both at 0 it means the same as the
    // plain rectangular one.
    if (shape == kArrayRectangularOffset && (in_.int32() != 0 || in_.int32() != 0)) {
        fail("board array does not start at index 0");
    }
    if (in_.byte() != kTypeClass || in_.string() != kBallInfoClass) {
        fail("board array of another element type");
    }
    requireLibrary(in_.int32());
    // A finished array leaves kCellCount entries, so any entry here means that a board was already
    // read.
    if (!cells_.empty()) {
        fail("more than one board array");
    }
    // The kind keeps its BallInfo default for an array, so users must test isArray before trusting
    // kind.
    addObject(id).isArray = true;
    cells_.reserve(kCellCount);
    while (cells_.size() < kCellCount) {
        std::size_t left = kCellCount - cells_.size();
        std::uint8_t record = nextRecord();
        // Wide enough for both run formats; a negative count stays negative until the check below.
        std::int64_t nulls = 0;
        switch (record) {
            case kObjectNull:
                nulls = 1;
                break;
            case kObjectNullMultiple256:
                nulls = in_.byte();
                break;
            case kObjectNullMultiple:
                nulls = in_.int32();
                break;
            case kMemberReference:
                cells_.push_back(Value{Value::Kind::Ref, in_.int32()});
                // Goes on with the next cell, past the handling of null runs.
                continue;
            case kClassWithId:
            case kClassWithMembers:
            case kClassWithMembersAndTypes: {
                std::int32_t ball = readClassObject(record, ClassKind::BallInfo);
                cells_.push_back(Value{Value::Kind::Ref, ball});
                continue;
            }
            default:
                fail("unexpected record in the board array");
        }
        // With 5 cells left a run of 6 fails. Runs of 0 or less fail too, so each record accepted
        // fills at least one cell.
        if (nulls < 1 || static_cast<std::uint64_t>(nulls) > left) {
            fail("run of nulls does not fit the board array");
        }
        cells_.insert(cells_.end(), static_cast<std::size_t>(nulls), Value{});
    }
    return id;
}

// Follows a reference and marks its target as used. A second use throws, so what passes is a tree
// without sharing or cycles.
Object& Reader::use(const Value& value, const char* what) {
    if (value.kind != Value::Kind::Ref) {
        fail(std::string(what) + " is missing");
    }
    Object* found = findObject(value.number);
    if (!found) {
        fail(std::string("reference to ") + what + " points nowhere");
    }
    if (++found->uses > 1) {
        fail(std::string(what) + " refers to an object already in use (shared or a cycle)");
    }
    return *found;
}

SaveInfo Reader::resolve(std::int32_t rootId) {
    SaveInfo info;
    // The root counts as used from the start, so a board or cell pointing back at it fails.
    Object& root = use(Value{Value::Kind::Ref, rootId}, "root object");
    if (root.isArray || root.kind != ClassKind::SaveInfo) {
        fail("root object is not a saved game");
    }
    info.current_level_ = root.members[0].number;
    info.scores_ = root.members[1].number;
    Object& board = use(root.members[2], "board array");
    if (!board.isArray) {
        fail("board member does not refer to an array");
    }
    // Comes before the colour count, which is derived from the level.
    if (info.current_level_ < 0 || info.current_level_ > 2) {
        fail("mode " + std::to_string(info.current_level_) + " cannot be saved");
    }
    // Scores only ever grow from 0.
    if (info.scores_ < 0) {
        fail("score " + std::to_string(info.scores_) + " is negative");
    }
    // Easy, Normal and Hard play with 4, 5 and 6 colours.
    const std::int32_t colours = 4 + info.current_level_;
    // The board is known to be an array here, and readArray returns only with all cells filled, so
    // each index exists.
    for (int i = 0; i < kCellCount; ++i) {
        const Value& element = cells_[static_cast<std::size_t>(i)];
        if (element.kind == Value::Kind::Null) {
            continue;
        }
        Object& ball = use(element, "ball");
        if (ball.isArray || ball.kind != ClassKind::BallInfo) {
            fail("board cell is not a BallInfo");
        }
        std::int32_t color = ball.members[0].number;
        if (color < 0 || color >= colours) {
            fail("colour " + std::to_string(color) + " is not one of the mode's colours");
        }
        // Cells are stored column by column: with 9 rows, index 11 would be column 1, row 2.
        info.current_balls_[static_cast<std::size_t>(i / kSavedBoardRows)]
                           [static_cast<std::size_t>(i % kSavedBoardRows)] = BallInfo{color};
    }
    // Catches objects that were read but that nothing refers to.
    for (const auto& object : objects_) {
        if (object.uses == 0) {
            fail("object not part of the saved game");
        }
    }
    return info;
}

SaveInfo Reader::read() {
    if (in_.byte() != kSerializedStreamHeader) {
        fail("no stream header");
    }
    std::int32_t rootId = in_.int32();
    // Still has to be read to reach the version fields.
    in_.int32();  // header id: not used
    if (in_.int32() != 1 || in_.int32() != 0) {
        fail("unknown format version");
    }
    // Ends only at the end record; a stream that runs out before it fails in the cursor.
    for (;;) {
        std::uint8_t record = nextRecord();
        if (record == kMessageEnd) {
            break;
        }
        switch (record) {
            case kClassWithId:
            case kClassWithMembers:
            case kClassWithMembersAndTypes:
                // Either class may stand at the top level. The returned id is not needed, as
                // resolve finds objects by id.
                readClassObject(record, std::nullopt);
                break;
            case kBinaryArray:
                readArray();
                break;
            default:
                fail("unexpected record " + std::to_string(record));
        }
    }
    // Zero bytes after the end record are tolerated, anything else is not.
    for (std::uint8_t rest : in_.rest()) {
        if (rest != 0) {
            fail("data after the end of the stream");
        }
    }
    return resolve(rootId);
}

}  // namespace

// The info is assigned only once read() has returned, so a failure leaves it as constructed and
// sets the error instead. Exceptions other than StreamError pass through to the caller.
SaveStreamResult readSaveStream(std::span<const std::uint8_t> bytes) {
    SaveStreamResult result;
    try {
        result.info = Reader(bytes).read();
    } catch (const StreamError& error) {
        result.error = error.what;
    }
    return result;
}

}  // namespace persistence
