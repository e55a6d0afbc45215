/*
 * Turns request bodies, the bearer header and mode and span names into checked values, and errors
 * into JSON bodies. Each body parser passes its field list to readObject, which checks size and
 * depth, streams the text through MemberReader and matches the members it collected against the
 * list. The result is either an Object or the ApiError to answer with, so a parser returns the
 * error before it touches the Object. After that, find on a required field cannot give null, which
 * is why its result is dereferenced unchecked. Nothing is kept between calls.
 */
#include "server/requests.hpp"

#include <algorithm>
#include <array>

#include "server/codec.hpp"

namespace scores {

namespace {

using nlohmann::json;

// The position is the span's number: parseSpan turns "week" into 1 and spanName turns 1 back, so
// reordering the names renumbers the spans.
constexpr std::array<std::string_view, kSpanCount> kSpans = {"all", "week", "today"};

enum class Kind { string, integer };

struct Field {
    std::string_view name;
    Kind kind;
    bool required;
};

// The nesting depth of a JSON text, counted outside strings; bodies here are flat, and a deep
// text is refused before the parser builds (and later destroys) a deep tree.
std::size_t nesting(std::string_view text) {
    // Brackets are not matched by kind, and a surplus closer is passed over so that the unsigned
    // depth cannot wrap; the parser refuses such text afterwards. {"a":[1]} gives 2, {"a":"[["}
    // gives 1.
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // The character after a backslash is skipped whatever it is, so an escaped quote does
            // not end the string and an escaped backslash does not escape the quote behind it.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

ApiError malformed(std::string message) {
    return {400, "malformed_json", std::move(message)};
}

// One member of a body's object: its name and, when it is a string or an integer (the only
// kinds the fields have), its value.
struct Member {
    enum class Type { string, integer, other };
    std::string name;
    // Stays `other` for null, booleans, floats, arrays and objects, whose events set no value;
    // readObject then reports a known field as wrong_type.
    Type type = Type::other;
    std::string text;
    bool isUnsigned = false;  // nlohmann reads every integer from 0 up as unsigned
    std::int64_t integer = 0;
    std::uint64_t unsignedInteger = 0;
};

// Reads a body as events, keeping only the top-level members: no tree is built for a body
// that is thrown away after its few fields are taken.
class MemberReader {
  public:
    using Json = nlohmann::json;

    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(Json::number_integer_t value) {
        if (Member* m = current()) {
            m->type = Member::Type::integer;
            m->integer = value;
        }
        return true;
    }
    bool number_unsigned(Json::number_unsigned_t value) {
        if (Member* m = current()) {
            m->type = Member::Type::integer;
            m->isUnsigned = true;
            m->unsignedInteger = value;
        }
        return true;
    }
    // Also reached by 1.0 and by an integer that does not fit 64 bits, which nlohmann reads as a
    // float: neither counts as an integer.
    bool number_float(Json::number_float_t, const Json::string_t&) { return true; }
    bool string(Json::string_t& value) {
        if (Member* m = current()) {
            m->type = Member::Type::string;
            m->text = std::move(value);
        }
        return true;
    }
    bool binary(Json::binary_t&) { return true; }
    bool start_object(std::size_t) {
        // Depth is 0 only before the root opens, so [{}] leaves this false: its object starts at
        // depth 1.
        rootIsObject_ = rootIsObject_ || depth_ == 0;
        ++depth_;
        return true;
    }
    bool key(Json::string_t& name) {
        // Keys of nested objects come at depth 2 or more and are dropped. A repeated top-level key
        // gets a second entry, which lets readObject notice it; a parsed tree would have merged
        // the two.
        if (depth_ == 1) {
            members_.emplace_back();
            members_.back().name = std::move(name);
        }
        return true;
    }
    bool end_object() {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) {
        ++depth_;
        return true;
    }
    bool end_array() {
        --depth_;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        // Stops the parse and makes sax_parse return false, so bad JSON ends as an ApiError and
        // not as an exception.
        return false;
    }

    bool rootIsObject() const { return rootIsObject_; }
    std::vector<Member>& members() { return members_; }

  private:
    // The member a value at the top level belongs to; values nested deeper belong to none.
    Member* current() { return depth_ == 1 && !members_.empty() ? &members_.back() : nullptr; }

    int depth_ = 0;
    bool rootIsObject_ = false;
    std::vector<Member> members_;
};

// The members of a body that passed readObject, each of its field's kind.
class Object {
  public:
    explicit Object(std::vector<Member> members) : members_(std::move(members)) {}
    // The pointer leads into this Object and lasts no longer than it does. Null means an optional
    // field was left out.
    const Member* find(std::string_view name) const {
        for (const Member& m : members_) {
            if (m.name == name) {
                return &m;
            }
        }
        return nullptr;
    }

  private:
    std::vector<Member> members_;
};

// The body as one object holding only `fields`, each of its kind, each once. Faults are
// reported in the order: size, depth, JSON, not an object, a repeated member, then the
// members by name (an unknown one or one of the wrong kind), then the first missing field.
Parsed<Object> readObject(std::string_view body, std::initializer_list<Field> fields,
                          bool emptyIsObject = false) {
    if (body.size() > kMaxBodyBytes) {
        return ApiError{413, "body_too_large", "the body is over 256 KiB"};
    }
    // Must come before the parse, since blank text is not valid JSON and would be refused there.
    if (emptyIsObject && body.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        return Object({});
    }
    // Two levels, not one, so that {"nickname":[]} gets as far as the field check and is answered
    // with wrong_type and the field's name.
    if (nesting(body) > 2) {
        return malformed("the body nests too deeply");
    }
    MemberReader reader;
    if (!json::sax_parse(body.begin(), body.end(), &reader)) {
        return malformed("the body is not valid JSON");
    }
    if (!reader.rootIsObject()) {
        return malformed("the body is not a JSON object");
    }
    std::vector<Member>& members = reader.members();
    // Brings equal names side by side for the duplicate check, and makes the first fault reported
    // independent of the order the client sent: of unknown "b" and "a", "a" is named.
    std::sort(members.begin(), members.end(),
              [](const Member& a, const Member& b) { return a.name < b.name; });
    for (std::size_t i = 1; i < members.size(); ++i) {
        if (members[i].name == members[i - 1].name) {
            return malformed("a field appears twice");
        }
    }
    for (const Member& member : members) {
        const std::string& key = member.name;
        const auto known = std::find_if(fields.begin(), fields.end(),
                                        [&](const Field& f) { return f.name == key; });
        if (known == fields.end()) {
            return badField("unknown_field", key, "field '" + key + "' is not known");
        }
        const bool fits = member.type == (known->kind == Kind::string ? Member::Type::string
                                                                      : Member::Type::integer);
        if (!fits) {
            return badField("wrong_type", key,
                            "field '" + key + "' must be " +
                                (known->kind == Kind::string ? "a string" : "an integer"));
        }
    }
    for (const Field& field : fields) {
        const bool present = std::any_of(members.begin(), members.end(),
                                         [&](const Member& m) { return m.name == field.name; });
        if (field.required && !present) {
            return badField("missing_field", field.name,
                            "field '" + std::string(field.name) + "' is missing");
        }
    }
    return Object(std::move(members));
}

}  // namespace

std::string errorBody(const ApiError& error) {
    json body = {{"error", error.code}, {"message", error.message}};
    // Extra entries land beside `error` and `message`; one of the same name would replace it.
    for (const auto& [key, value] : error.extra.items()) {
        body[key] = value;
    }
    // Ill-formed UTF-8 becomes the replacement character; the default handler would throw while an
    // error is being answered.
    return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

ApiError badField(std::string code, std::string_view field, std::string message) {
    ApiError error{400, std::move(code), std::move(message)};
    error.extra["field"] = std::string(field);
    return error;
}

Parsed<RegisterRequest> parseRegister(std::string_view body) {
    // An empty body counts as {}, and a missing nickname leaves the request's default. The
    // nickname's content is not checked here.
    auto value = readObject(body, {{"nickname", Kind::string, false}}, true);
    if (auto* error = std::get_if<ApiError>(&value)) {
        return *error;
    }
    RegisterRequest request;
    if (const Member* nickname = std::get<Object>(value).find("nickname")) {
        request.nickname = nickname->text;
    }
    return request;
}

Parsed<NicknameRequest> parseNickname(std::string_view body) {
    auto value = readObject(body, {{"nickname", Kind::string, true}});
    if (auto* error = std::get_if<ApiError>(&value)) {
        return *error;
    }
    return NicknameRequest{std::get<Object>(value).find("nickname")->text};
}

Parsed<GameRequest> parseGame(std::string_view body) {
    auto value = readObject(body, {{"mode", Kind::string, true}});
    if (auto* error = std::get_if<ApiError>(&value)) {
        return *error;
    }
    const auto mode = parseMode(std::get<Object>(value).find("mode")->text);
    if (!mode) {
        return badField("invalid_mode", "mode", "mode must be Easy, Normal, Hard or Time");
    }
    return GameRequest{*mode};
}

Parsed<SubmissionRequest> parseSubmission(std::string_view body) {
    auto value = readObject(body, {{"game_id", Kind::string, true},
                                   {"score", Kind::integer, true},
                                   {"record", Kind::string, true}});
    if (auto* error = std::get_if<ApiError>(&value)) {
        return *error;
    }
    const Object& object = std::get<Object>(value);
    SubmissionRequest request;
    request.gameId = object.find("game_id")->text;
    // A negative or huge number: integers from 0 up arrive unsigned, up to 2^64 - 1.
    const Member& score = *object.find("score");
    // -1 arrives signed and fails the test below 0. 18446744073709551615 arrives unsigned and is
    // compared that way, since a cast made first would turn it into -1.
    if (score.isUnsigned ? score.unsignedInteger > kMaxScore
                         : score.integer < 0 || score.integer > kMaxScore) {
        return badField("wrong_type", "score", "score must be an integer from 0 to 2147483647");
    }
    request.score =
        score.isUnsigned ? static_cast<std::int64_t>(score.unsignedInteger) : score.integer;
    request.record = object.find("record")->text;
    return request;
}

std::optional<Credential> parseAuthorization(std::string_view header) {
    constexpr std::string_view kScheme = "Bearer ";
    // The scheme must match exactly, case and single space included. substr clamps its length, so
    // a shorter header just compares unequal.
    if (header.substr(0, kScheme.size()) != kScheme) {
        return std::nullopt;
    }
    header.remove_prefix(kScheme.size());
    const std::size_t dot = header.find('.');
    if (dot == std::string_view::npos) {
        return std::nullopt;
    }
    auto id = canonicalUuid(header.substr(0, dot));
    const std::string_view secret = header.substr(dot + 1);
    // The length is tested first, so a secret of another size is never decoded. Decoding only
    // proves the alphabet: the bytes are dropped and the credential carries the text as sent,
    // beside the UUID in canonicalUuid's form.
    if (!id || secret.size() != 43 || !decodeBase64Url(secret)) {
        return std::nullopt;
    }
    return Credential{std::move(*id), std::string(secret)};
}

std::optional<int> parseMode(std::string_view name) {
    for (const modes::ModeInfo& mode : modes::kModes) {
        // Compared byte for byte, so a name in another case is unknown.
        if (mode.key == name) {
            return mode.number;
        }
    }
    return std::nullopt;
}

std::string_view modeName(int mode) {
    for (const modes::ModeInfo& row : modes::kModes) {
        if (row.number == mode) {
            return row.key;
        }
    }
    // An unknown number gives an empty name here, whereas spanName throws.
    return "";
}

std::optional<int> parseSpan(std::string_view name) {
    for (int i = 0; i < kSpanCount; ++i) {
        if (kSpans[static_cast<std::size_t>(i)] == name) {
            return i;
        }
    }
    return std::nullopt;
}

std::string_view spanName(int span) {
    // at() throws std::out_of_range for a number outside the table; a negative one becomes a huge
    // index and throws too.
    return kSpans.at(static_cast<std::size_t>(span));
}

}  // namespace scores
