#pragma once

#include <stdexcept>
#include <string>

namespace engine {

// Errors of use: thrown with the literal message the caller expects; the frame loop and the routine
// host catch them per callback, log them and go on.
class ArgumentError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class InvalidOperation : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class NullReference : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Malformed content: names the file and the place inside it.
class ContentError : public std::runtime_error {
public:
    ContentError(const std::string& file, const std::string& where, const std::string& what)
        : std::runtime_error(file + (where.empty() ? "" : " at " + where) + ": " + what) {}
};

}  // namespace engine
