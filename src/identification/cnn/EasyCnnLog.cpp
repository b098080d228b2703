/*
 * Formats printf-style messages, filters them by a threshold and hands them to a replaceable sink;
 * it also carries out the library's checks. The log functions test the threshold, format the text
 * and pass it to emit. A failed check logs through the same path, then calls the installed handler
 * and throws. Sink and handler are shared state: they are copied under the mutex and called after
 * it is released, so either may itself log or install a replacement without deadlock.
 */
#include "identification/cnn/EasyCnnLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <mutex>

namespace EasyCNN {

namespace {

// The training thread and the classification on the GUI thread both set the
// threshold; the sink and handler are replaced under the mutex and copied before a call.
std::atomic<int> logThreshold{0};
std::mutex logStateMutex;
// A static inside the function is built on first use, so logging works even during the start-up of
// other static objects. The reference may only be used while the mutex is held.
LogSink &currentSink()
{
    static LogSink sink = consoleLogSink;
    return sink;
}
struct HandlerSlot
{
    FatalHandler handler;
    int userValue = 0;
};
HandlerSlot &currentHandler()
{
    static HandlerSlot slot;
    return slot;
}

// Formats twice: the first pass only measures, and it uses up its argument list, hence the copy.
// For "%d" with 42 the length is 2 and the second pass is given 3 bytes, the last for the
// terminator. A formatting error gives an empty string.
std::string formatArgs(const char *format, va_list args)
{
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0)
        return std::string();
    std::string text(static_cast<size_t>(length), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

void emit(LogLevel level, const std::string &message)
{
    LogSink sink;
    {
        std::lock_guard<std::mutex> lock(logStateMutex);
        sink = currentSink();
    }
    if (sink)
        sink(level, message);
}

bool passes(LogLevel level)
{
    return logThreshold.load() <= static_cast<int>(level);
}

} // namespace

CheckFailure::CheckFailure(const std::string &function, const std::string &message)
    : std::runtime_error(function + ": " + message), functionName(function), messageText(message)
{
}

std::string formatString(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = formatArgs(format, args);
    va_end(args);
    return text;
}

// Fits only a void variadic function whose last named parameter is called format. The threshold
// comes first, so a suppressed message is not formatted.
#define EASYCNN_LOG_AT(level)                    \
    if (!passes(level))                          \
        return;                                  \
    va_list args;                                \
    va_start(args, format);                      \
    std::string text = formatArgs(format, args); \
    va_end(args);                                \
    emit(level, text);

void logVerbose(const char *format, ...) { EASYCNN_LOG_AT(Verbose) }
void logCritical(const char *format, ...) { EASYCNN_LOG_AT(Critical) }
void logFatal(const char *format, ...) { EASYCNN_LOG_AT(Fatal) }

void setLogLevel(int threshold) { logThreshold.store(threshold); }
int getLogLevel() { return logThreshold.load(); }

void setLogSink(LogSink sink)
{
    std::lock_guard<std::mutex> lock(logStateMutex);
    currentSink() = sink ? std::move(sink) : LogSink(consoleLogSink);
}

void setFatalHandler(FatalHandler handler, int userValue)
{
    std::lock_guard<std::mutex> lock(logStateMutex);
    currentHandler().handler = std::move(handler);
    currentHandler().userValue = userValue;
}

std::string formatConsoleLine(int year, int month, int day, int hour, int minute, int second,
                              LogLevel level, const std::string &message)
{
    const char *name = "unknown";
    // Switching on the int lets a value outside the enumeration end up as "unknown".
    switch (static_cast<int>(level)) {
    case Verbose: name = "verbose"; break;
    case Critical: name = "critical"; break;
    case Fatal: name = "fatal"; break;
    default: break;
    }
    // The message is appended, not used as a format, so percent signs in it stay as they are.
    return formatString("[%04d/%02d/%02d %02d:%02d:%02d][%s] ", year, month, day, hour, minute, second, name)
           + message;
}

void consoleLogSink(LogLevel level, const std::string &message)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0.
    const std::string line = formatConsoleLine(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                               local.tm_min, local.tm_sec, level, message);
    std::cout << line << '\n';
    std::cout.flush();
}

void easyCnnLog(const std::string &file, const std::string &function, int line, bool condition,
                const char *format, ...)
{
    if (condition)
        return;
    va_list args;
    va_start(args, format);
    const std::string message = formatArgs(format, args);
    va_end(args);
    // A threshold above Fatal silences these two lines, but the handler is still called and the
    // exception still thrown.
    logFatal("FILE:%s,FUNCTION:%s,LINE:%d", file.c_str(), function.c_str(), line);
    logFatal("%s", message.c_str());
    HandlerSlot slot;
    {
        std::lock_guard<std::mutex> lock(logStateMutex);
        slot = currentHandler();
    }
    // The handler's return value is ignored: when it returns, the exception follows whatever it
    // answered.
    if (slot.handler)
        slot.handler(slot.userValue, message.c_str());
    throw CheckFailure(function, message);
}

} // namespace EasyCNN
