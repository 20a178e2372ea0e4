// Errors as values for the render layer.
//
// Every fallible call of the render layer returns a Result<T> (a value or an Error) or a Status
// (success or an Error). An Error carries a code that callers branch on and a message that is
// stable: tests compare it and tools print it unchanged. Nothing in the render layer throws.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace orvanta::render {

enum class ErrorCode {
  InvalidArgument,  // a size, handle or value the call cannot use
  UnknownName,      // a uniform, texture, macro or technique the effect does not declare
  TypeMismatch,     // a value of another type than the declared one
  OutOfRange,       // an array index or count past the declared size
  ParseError,       // an effect file or a GLSL declaration the parser cannot read
  CompileError,     // the GL compiler refused a shader
  LinkError,        // the GL linker refused a program, or its layout differs from ours
  Unsupported,      // the context lacks what the call needs (float targets, uniform buffers ...)
  GlError,          // GL reported an error while creating a resource
  ContextError,     // no display or context could be created
  IoError,          // a file could not be read or written
};

struct Error {
  ErrorCode code;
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

// Success or an Error.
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
  Error error_{ErrorCode::InvalidArgument, {}};
  bool ok_ = true;
};

inline Status ok_status() { return {}; }

}  // namespace orvanta::render
