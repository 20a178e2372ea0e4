// Errors as values for the whole tree: Result<T> (a value or an Error) and Status (success or an
// Error), used by the shell, the engine, the lighting package and the tools alike.
//
// An Error carries a code that callers branch on and a message that is stable: tests compare it
// whole, tools print it unchanged and some texts reach the user as they stand. Accessors are the
// same on both types: ok(), error(), message(), code(). Nothing here throws, and both types are
// [[nodiscard]]: a failure is never dropped by accident.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace orvanta {

enum class ErrorCode {
  Failed,           // a failure that callers do not tell apart; the message says what went wrong
  InvalidArgument,  // a size, handle or value the call cannot use
  UnknownName,      // a uniform, texture, macro or technique the effect does not declare
  TypeMismatch,     // a value of another type than the declared one
  OutOfRange,       // an array index or count past the declared size
  ParseError,       // a file or declaration the parser cannot read
  CompileError,     // the GL compiler refused a shader
  LinkError,        // the GL linker refused a program, or its layout differs from ours
  Unsupported,      // the context lacks what the call needs (float targets, uniform buffers ...)
  GlError,          // GL reported an error while creating a resource
  ContextError,     // no display or context could be created
  IoError,          // a file could not be read or written
};

struct Error {
  Error(ErrorCode c, std::string text) : code(c), message(std::move(text)) {}
  explicit Error(std::string text) : message(std::move(text)) {}

  ErrorCode code = ErrorCode::Failed;
  std::string message;
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}      // NOLINT(google-explicit-constructor)
  Result(Error error) : v_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(v_); }
  const T& value() const { return std::get<0>(v_); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  const Error& error() const { return std::get<1>(v_); }
  const std::string& message() const { return error().message; }
  ErrorCode code() const { return error().code; }

 private:
  std::variant<T, Error> v_;
};

// Success, or an Error.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error error) : error_(std::move(error)), ok_(false) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const Error& error() const { return error_; }
  const std::string& message() const { return error_.message; }
  ErrorCode code() const { return error_.code; }

 private:
  Error error_{ErrorCode::Failed, {}};
  bool ok_ = true;
};

inline Status ok_status() { return {}; }

}  // namespace orvanta
