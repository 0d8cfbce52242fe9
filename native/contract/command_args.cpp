/*
 * Turns a command's JSON arguments into typed values or errors that name the command and key.
 * Lookups go through find(), which folds an absent key and null into one "not given" result. Each
 * optional scalar reader checks the type and range, and its required counterpart calls it and adds
 * only the missing-key error. Lists and raw values call find() directly. The stored arguments are
 * only read, so getters can be called in any order and repeatedly.
 */
#include "contract/command_args.h"

#include <limits>

namespace tavlo {

CommandArgs::CommandArgs(std::string command, Json args)
    : m_command(std::move(command)), m_args(std::move(args)) {}

const Json* CommandArgs::find(std::string_view key) const {
    // Arguments that are not an object act as if they had no keys: required getters report a
    // missing key and optional ones return nothing.
    if (!m_args.is_object())
        return nullptr;
    auto it = m_args.find(std::string(key));
    if (it == m_args.end() || it->is_null())
        return nullptr;
    // The pointer refers into m_args, so it must not outlive this object; the getters copy the
    // value out before returning.
    return &*it;
}

Error CommandArgs::missing(std::string_view key) const {
    return fail("invalid args `" + std::string(key) + "` for command `" + m_command +
                "`: command " + m_command + " missing required key " + std::string(key));
}

Error CommandArgs::wrong_type(std::string_view key, std::string_view expected) const {
    return fail("invalid args `" + std::string(key) + "` for command `" + m_command +
                "`: expected " + std::string(expected));
}

Result<std::string> CommandArgs::string(std::string_view key) const {
    // A wrong type has already become an error here, so an empty result can only mean the key was
    // absent or null.
    auto found = TRY(optional_string(key));
    if (!found)
        return missing(key);
    return std::move(*found);
}

Result<std::optional<std::string>> CommandArgs::optional_string(std::string_view key) const {
    const Json* v = find(key);
    if (!v)
        return std::optional<std::string>{};
    if (!v->is_string())
        return wrong_type(key, "a string");
    return std::optional<std::string>{v->get<std::string>()};
}

Result<uint32_t> CommandArgs::u32(std::string_view key) const {
    auto found = TRY(optional_u32(key));
    if (!found)
        return missing(key);
    return *found;
}

Result<std::optional<uint32_t>> CommandArgs::optional_u32(std::string_view key) const {
    const Json* v = find(key);
    if (!v)
        return std::optional<uint32_t>{};
    // The range is checked at 64 bits before narrowing: 4294967295 passes, while 4294967296 would
    // otherwise wrap to 0.
    if (v->is_number_unsigned() && v->get<uint64_t>() <= std::numeric_limits<uint32_t>::max())
        return std::optional<uint32_t>{static_cast<uint32_t>(v->get<uint64_t>())};
    // Covers non-negative numbers held in signed form, as when the JSON was built from a C++ int.
    // Negative and floating-point numbers, even 5.0, end in the type error.
    if (v->is_number_integer() && v->get<int64_t>() >= 0 &&
        v->get<int64_t>() <= std::numeric_limits<uint32_t>::max())
        return std::optional<uint32_t>{static_cast<uint32_t>(v->get<int64_t>())};
    return wrong_type(key, "an unsigned 32-bit integer");
}

Result<int64_t> CommandArgs::i64(std::string_view key) const {
    auto found = TRY(optional_i64(key));
    if (!found)
        return missing(key);
    return *found;
}

Result<std::optional<int64_t>> CommandArgs::optional_i64(std::string_view key) const {
    const Json* v = find(key);
    if (!v)
        return std::optional<int64_t>{};
    // This test comes first because is_number_integer() is also true for unsigned values. Without
    // it, 9223372036854775808 would reach the signed conversion and come out negative.
    if (v->is_number_unsigned()) {
        if (v->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return wrong_type(key, "a signed 64-bit integer");
        return std::optional<int64_t>{static_cast<int64_t>(v->get<uint64_t>())};
    }
    if (v->is_number_integer())
        return std::optional<int64_t>{v->get<int64_t>()};
    return wrong_type(key, "an integer");
}

Result<bool> CommandArgs::boolean(std::string_view key) const {
    auto found = TRY(optional_boolean(key));
    if (!found)
        return missing(key);
    return *found;
}

Result<std::optional<bool>> CommandArgs::optional_boolean(std::string_view key) const {
    const Json* v = find(key);
    if (!v)
        return std::optional<bool>{};
    if (!v->is_boolean())
        return wrong_type(key, "a boolean");
    return std::optional<bool>{v->get<bool>()};
}

Result<std::vector<std::string>> CommandArgs::string_list(std::string_view key) const {
    const Json* v = find(key);
    if (!v)
        return missing(key);
    if (!v->is_array())
        return wrong_type(key, "a list of strings");
    std::vector<std::string> out;
    out.reserve(v->size());
    // One element that is not a string, null included, fails the whole list, so no partial result
    // is returned. An empty array gives an empty list.
    for (const auto& item : *v) {
        if (!item.is_string())
            return wrong_type(key, "a list of strings");
        out.push_back(item.get<std::string>());
    }
    return out;
}

Result<Json> CommandArgs::value(std::string_view key) const {
    const Json* v = find(key);
    if (!v)
        return missing(key);
    return *v;
}

// No type is demanded here, so nothing can fail and a plain optional is enough. The caller gets
// its own copy of the value.
std::optional<Json> CommandArgs::optional_value(std::string_view key) const {
    const Json* v = find(key);
    if (!v)
        return std::nullopt;
    return *v;
}

}  // namespace tavlo
