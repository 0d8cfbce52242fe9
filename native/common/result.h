#pragma once
// Failures are values: every fallible call returns Result<T>, either a value or one plain error text.
// The text is what the page finally sees, so it is written for people, never a code.

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tavlo {

struct Error {
    std::string text;
};

inline Error fail(std::string text) { return Error{std::move(text)}; }

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    T release_value() { return std::get<0>(std::move(m_state)); }

    const std::string& error() const { return std::get<1>(m_state).text; }
    Error release_error() { return std::get<1>(std::move(m_state)); }

    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }

private:
    std::variant<T, Error> m_state;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)) {}

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    void release_value() {}
    const std::string& error() const { return m_error->text; }
    Error release_error() { return std::move(*m_error); }

private:
    std::optional<Error> m_error;
};

}  // namespace tavlo

// TRY(expr): unwrap a Result or return its error from the enclosing function (GCC/Clang statement
// expression, the same idiom as Ladybird's TRY).
#define TRY(expression)                                          \
    ({                                                           \
        auto _tavlo_try_result = (expression);                   \
        if (!_tavlo_try_result.ok())                             \
            return _tavlo_try_result.release_error();            \
        _tavlo_try_result.release_value();                       \
    })
