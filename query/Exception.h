#pragma once

#include <exception>
#include <string>

// The one family in which failures travel. The message is UTF-8 and is shown
// to the user exactly as carried; it is caught only by the run command and by
// the event loop's catch-all.
class Exception : public std::exception {
public:
  explicit Exception(std::string message) : FMessage(std::move(message)) {}
  const std::string& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FMessage.c_str(); }

private:
  std::string FMessage;
};

// Every failure of the connection, transaction and query, the engine's own included.
class EDatabaseError : public Exception {
public:
  using Exception::Exception;
  // A failure that names a component carries "<name> : <text>".
  static EDatabaseError Named(const std::string& componentName, const std::string& text) {
    return EDatabaseError(ComponentMessage(componentName, text));
  }
  static std::string ComponentMessage(const std::string& componentName, const std::string& text) {
    return componentName + " : " + text;
  }
};

// The engine library cannot be loaded.
class EInOutError : public Exception {
public:
  using Exception::Exception;
};

// A value read from the database cannot be converted (dates, times, BCD).
class EConvertError : public Exception {
public:
  using Exception::Exception;
};

// A result that does not fit the memory it may hold, or any allocation that
// failed during a run; carries ResultTooLargeMessage.
class EOutOfMemory : public Exception {
public:
  using Exception::Exception;
};
