#pragma once

// Levelled log and the consistency check of the network library.
// Every check of the library is one easyCnnLog call; a failed check writes two
// fatal lines, calls the fatal handler (when one is installed) and then throws
// CheckFailure, so the operation that made it never goes on with sizes or
// counts it found wrong.

#include <functional>
#include <stdexcept>
#include <string>

namespace EasyCNN {

enum LogLevel : int { Verbose = 0, Critical = 1, Fatal = 2 };

using LogSink = std::function<void(LogLevel, const std::string &)>;
// Receives the user value given to setFatalHandler and the failed check's message.
using FatalHandler = std::function<int(int userValue, const char *message)>;

// The error a failed check raises: the qualified function name and the message.
class CheckFailure : public std::runtime_error
{
public:
    CheckFailure(const std::string &function, const std::string &message);
    const std::string &function() const { return functionName; }
    const std::string &message() const { return messageText; }

private:
    std::string functionName;
    std::string messageText;
};

// Messages pass when threshold <= their level (0 all, 1 critical and fatal, 3 none).
void logVerbose(const char *format, ...) __attribute__((format(printf, 1, 2)));
void logCritical(const char *format, ...) __attribute__((format(printf, 1, 2)));
void logFatal(const char *format, ...) __attribute__((format(printf, 1, 2)));
void setLogLevel(int threshold);
int getLogLevel();
// Replaces the sink; an empty callable restores consoleLogSink.
void setLogSink(LogSink sink);
// Installs the handler a failed check calls; an empty one removes it.
void setFatalHandler(FatalHandler handler, int userValue);
// "[YYYY/MM/DD hh:mm:ss][level] message" on standard output, flushed.
void consoleLogSink(LogLevel level, const std::string &message);
// The console line without the time stamp's clock: used by consoleLogSink and its tests.
std::string formatConsoleLine(int year, int month, int day, int hour, int minute, int second,
                              LogLevel level, const std::string &message);
// printf formatting into a string of exactly the needed length.
std::string formatString(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The check: returns at once when the condition holds; otherwise logs
// "FILE:%s,FUNCTION:%s,LINE:%d" and the message as fatal lines, calls the
// fatal handler and throws CheckFailure.
void easyCnnLog(const std::string &file, const std::string &function, int line, bool condition,
                const char *format, ...) __attribute__((format(printf, 5, 6)));

} // namespace EasyCNN

// A check with this source file and line.
#define EASYCNN_CHECK(function, condition, ...) \
    ::EasyCNN::easyCnnLog(__FILE__, function, __LINE__, static_cast<bool>(condition), __VA_ARGS__)
