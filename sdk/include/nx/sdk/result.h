/*
 * Carries the outcome of a call as a value or as an error code with a message. A default Error
 * means success, so a Result made from a value, or from nothing, is ok, while one made from an
 * Error is judged by that error's code alone.
 */
#pragma once

#include <string>
#include <utility>

namespace nx::sdk {

enum class ErrorCode: int
{
    noError = 0,
    networkError = -22,
    unauthorized = -1,
    otherError = -100,
    notImplemented = -21,
    internalError = -1000,
    invalidParams = -1001,
};

class Error
{
public:
    Error() = default;
    Error(ErrorCode errorCode, std::string errorMessage):
        m_errorCode(errorCode), m_errorMessage(std::move(errorMessage))
    {
    }

    bool isOk() const { return m_errorCode == ErrorCode::noError; }
    ErrorCode errorCode() const { return m_errorCode; }
    const std::string& errorMessage() const { return m_errorMessage; }

private:
    ErrorCode m_errorCode = ErrorCode::noError;
    std::string m_errorMessage;
};

inline Error error(ErrorCode errorCode, std::string errorMessage)
{
    return Error(errorCode, std::move(errorMessage));
}

/** A value, or an Error saying why there is none. Raw pointer values carry one reference. */
template<typename Value>
class Result
{
public:
    // m_value() zeroes a plain type, so a pointer starts as null and a number as 0.
    Result(): m_value() {}
    Result(Value value): m_value(std::move(value)) {}
    // The value is initialized here too; callers should look at isOk() before value().
    Result(Error error): m_value(), m_error(std::move(error)) {}

    bool isOk() const { return m_error.isOk(); }
    const Error& error() const { return m_error; }
    const Value& value() const { return m_value; }
    Value& value() { return m_value; }

private:
    Value m_value;
    Error m_error;
};

template<>
class Result<void>
{
public:
    Result() = default;
    Result(Error error): m_error(std::move(error)) {}

    bool isOk() const { return m_error.isOk(); }
    const Error& error() const { return m_error; }

private:
    Error m_error;
};

} // namespace nx::sdk
