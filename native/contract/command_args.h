#pragma once
// Reads a command's arguments by their camelCase key from the page's JSON object. A missing required
// key or a value of the wrong JSON type is an error naming the command and the key; for optional
// arguments a missing key and JSON null both mean "not given".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/result.h"

namespace tavlo {

class CommandArgs {
public:
    CommandArgs(std::string command, Json args);

    const std::string& command() const { return m_command; }

    Result<std::string> string(std::string_view key) const;
    Result<std::optional<std::string>> optional_string(std::string_view key) const;
    Result<uint32_t> u32(std::string_view key) const;
    Result<std::optional<uint32_t>> optional_u32(std::string_view key) const;
    Result<int64_t> i64(std::string_view key) const;
    Result<std::optional<int64_t>> optional_i64(std::string_view key) const;
    Result<bool> boolean(std::string_view key) const;
    Result<std::optional<bool>> optional_boolean(std::string_view key) const;
    Result<std::vector<std::string>> string_list(std::string_view key) const;
    // Any JSON value (required: absent or null is an error).
    Result<Json> value(std::string_view key) const;
    // Any JSON value; absent and null both give nothing.
    std::optional<Json> optional_value(std::string_view key) const;

private:
    const Json* find(std::string_view key) const;
    Error missing(std::string_view key) const;
    Error wrong_type(std::string_view key, std::string_view expected) const;

    std::string m_command;
    Json m_args;
};

}  // namespace tavlo
