#include "server/requests.hpp"

#include <algorithm>
#include <array>
#include <set>

#include "server/codec.hpp"

namespace scores {

namespace {

using nlohmann::json;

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
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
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

// The body as one object holding only `fields`, each of its kind, each once.
Parsed<json> readObject(std::string_view body, std::initializer_list<Field> fields,
                        bool emptyIsObject = false) {
    if (body.size() > kMaxBodyBytes) {
        return ApiError{413, "body_too_large", "the body is over 256 KiB"};
    }
    if (emptyIsObject && body.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        return json::object();
    }
    if (nesting(body) > 2) {
        return malformed("the body nests too deeply");
    }
    bool duplicate = false;
    std::set<std::string> seen;
    const json::parser_callback_t noteKeys = [&](int depth, json::parse_event_t event,
                                                 json& parsed) {
        if (event == json::parse_event_t::key && depth == 1 &&
            !seen.insert(parsed.get<std::string>()).second) {
            duplicate = true;
        }
        return true;
    };
    json value = json::parse(body.begin(), body.end(), noteKeys, false);
    if (value.is_discarded()) {
        return malformed("the body is not valid JSON");
    }
    if (!value.is_object()) {
        return malformed("the body is not a JSON object");
    }
    if (duplicate) {
        return malformed("a field appears twice");
    }
    for (const auto& entry : value.items()) {
        const std::string& key = entry.key();
        const json& item = entry.value();
        const auto known = std::find_if(fields.begin(), fields.end(),
                                        [&](const Field& f) { return f.name == key; });
        if (known == fields.end()) {
            return badField("unknown_field", key, "field '" + key + "' is not known");
        }
        const bool fits = known->kind == Kind::string
                              ? item.is_string()
                              : item.is_number_integer() || item.is_number_unsigned();
        if (!fits) {
            return badField("wrong_type", key,
                            "field '" + key + "' must be " +
                                (known->kind == Kind::string ? "a string" : "an integer"));
        }
    }
    for (const Field& field : fields) {
        if (field.required && !value.contains(field.name)) {
            return badField("missing_field", field.name,
                            "field '" + std::string(field.name) + "' is missing");
        }
    }
    return value;
}

}  // namespace

std::string errorBody(const ApiError& error) {
    json body = {{"error", error.code}, {"message", error.message}};
    for (const auto& [key, value] : error.extra.items()) {
        body[key] = value;
    }
    return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

ApiError badField(std::string code, std::string_view field, std::string message) {
    ApiError error{400, std::move(code), std::move(message)};
    error.extra["field"] = std::string(field);
    return error;
}

Parsed<RegisterRequest> parseRegister(std::string_view body) {
    auto value = readObject(body, {{"nickname", Kind::string, false}}, true);
    if (auto* error = std::get_if<ApiError>(&value)) {
        return *error;
    }
    const json& object = std::get<json>(value);
    RegisterRequest request;
    if (object.contains("nickname")) {
        request.nickname = object["nickname"].get<std::string>();
    }
    return request;
}

Parsed<NicknameRequest> parseNickname(std::string_view body) {
    auto value = readObject(body, {{"nickname", Kind::string, true}});
    if (auto* error = std::get_if<ApiError>(&value)) {
        return *error;
    }
    return NicknameRequest{std::get<json>(value)["nickname"].get<std::string>()};
}

Parsed<GameRequest> parseGame(std::string_view body) {
    auto value = readObject(body, {{"mode", Kind::string, true}});
    if (auto* error = std::get_if<ApiError>(&value)) {
        return *error;
    }
    const auto mode = parseMode(std::get<json>(value)["mode"].get<std::string>());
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
    const json& object = std::get<json>(value);
    SubmissionRequest request;
    request.gameId = object["game_id"].get<std::string>();
    // A negative or huge number: nlohmann keeps integers past 2^63 as unsigned.
    const json& score = object["score"];
    if (score.is_number_unsigned()
            ? score.get<std::uint64_t>() > kMaxScore
            : score.get<std::int64_t>() < 0 || score.get<std::int64_t>() > kMaxScore) {
        return badField("wrong_type", "score", "score must be an integer from 0 to 2147483647");
    }
    request.score = score.get<std::int64_t>();
    request.record = object["record"].get<std::string>();
    return request;
}

std::optional<Credential> parseAuthorization(std::string_view header) {
    constexpr std::string_view kScheme = "Bearer ";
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
    if (!id || secret.size() != 43 || !decodeBase64Url(secret)) {
        return std::nullopt;
    }
    return Credential{std::move(*id), std::string(secret)};
}

std::optional<int> parseMode(std::string_view name) {
    for (const modes::ModeInfo& mode : modes::kModes) {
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
    return kSpans.at(static_cast<std::size_t>(span));
}

}  // namespace scores
