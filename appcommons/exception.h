// The exception the program raises for failures it cannot go on after (a library that does not
// bind, a cast to the wrong class); start-up and the application object show its message.
#pragma once

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};
