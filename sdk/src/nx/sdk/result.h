#pragma once

#include <utility>

namespace nx::sdk {

class IString;

enum class ErrorCode: int
{
    noError = 0,
    unauthorized = -1,
    notImplemented = -21,
    networkError = -22,
    ioError = -31,
    otherError = -100,
    noData = -101,
    internalError = -1000,
    invalidParams = -1001,
};

/** A failed error's message carries one reference for whoever receives the error. */
class Error
{
public:
    Error(ErrorCode errorCode, const IString* errorMessage):
        m_errorCode(errorCode), m_errorMessage(errorMessage)
    {
    }

    // As the server's SDK declares them: copy assignment but no copy constructor, so errors and
    // results are moved or returned, never copied.
    Error(Error&&) = default;
    Error& operator=(const Error&) = default;

    bool isOk() const { return m_errorCode == ErrorCode::noError && m_errorMessage == nullptr; }

    ErrorCode errorCode() const { return m_errorCode; }
    const IString* errorMessage() const { return m_errorMessage; }

private:
    ErrorCode m_errorCode;
    const IString* m_errorMessage;
};

/**
 * A value or an error, laid out as the error followed by the value. An interface pointer value
 * carries one reference for the receiver.
 */
template<typename Value>
class Result
{
public:
    Result(): m_error(ErrorCode::noError, nullptr), m_value() {}

    Result(Value value): m_error(ErrorCode::noError, nullptr), m_value(std::move(value)) {}

    Result(Error&& error): m_error(std::move(error)), m_value() {}

    Result& operator=(Value value)
    {
        m_error = Error(ErrorCode::noError, nullptr);
        m_value = std::move(value);
        return *this;
    }

    Result& operator=(Error&& error)
    {
        m_error = std::move(error);
        m_value = Value();
        return *this;
    }

    bool isOk() const { return m_error.isOk(); }
    const Error& error() const { return m_error; }
    Value value() const { return m_value; }

private:
    Error m_error;
    Value m_value;
};

template<>
class Result<void>
{
public:
    Result(): m_error(ErrorCode::noError, nullptr) {}

    Result(Error&& error): m_error(std::move(error)) {}

    Result& operator=(Error&& error)
    {
        m_error = std::move(error);
        return *this;
    }

    bool isOk() const { return m_error.isOk(); }
    const Error& error() const { return m_error; }

private:
    Error m_error;
};

} // namespace nx::sdk
