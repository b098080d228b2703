#pragma once

#include <stdexcept>
#include <string>

// Raised by SerialPort for an input/output failure and for use of a closed port.
class SerialPortError : public std::runtime_error
{
public:
    explicit SerialPortError(const std::string &what) : std::runtime_error(what) {}
};
