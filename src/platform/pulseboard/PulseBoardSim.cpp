/*
 * Simulates trigger boards in memory behind the library's C exports. Apart from the enumeration,
 * each export packs its arguments for the log and passes a small body to call(), which does the
 * locking, logging, board checks and scripted failures before the body touches the board. The
 * control functions at the end set up and inspect the same single state under the same mutex.
 * Boards come from a test or, failing that, from the scenario file read at the first library call,
 * so tests should set theirs up before calling an export.
 */
#include "platform/pulseboard/PulseBoardSim.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QVector>

#include <cstring>
#include <mutex>

namespace {

// A rule that answers matching calls with status instead of running them. A negative board matches
// every index, and remaining counts down to 0, when the rule is dropped.
struct Failure
{
    QString function;
    int board = -1;
    int32_t status = 0;
    int remaining = 0;
};

// Everything the exports and the control functions share; each access holds lock.
struct Simulation
{
    std::mutex lock;
    QVector<PulseBoardSim::BoardState> boards;
    QVector<Failure> failures;
    QStringList log;
    // Once true, the environment's scenario file is no longer considered until reset().
    bool scripted = false;
    bool enumerationOverridden = false;
    int32_t enumerationAnswer = 0;
};

Simulation &sim()
{
    // Built at first use, which the language makes safe even when several threads arrive together.
    static Simulation s;
    return s;
}

// With the lock held: the scenario file of the environment, once, unless a test scripted the boards.
bool parseScenario(Simulation &s, const QByteArray &json, QString *error);

void loadEnvironmentScenario(Simulation &s)
{
    if (s.scripted)
        return;
    // Set before the file is tried, so that an unset variable or a broken file is dealt with once
    // and not again at every call.
    s.scripted = true;
    const QString path = qEnvironmentVariable("TARVEX_SIM_PULSEBOARD");
    if (path.isEmpty())
        return;
    QFile file(path);
    QString error;
    if (!file.open(QIODevice::ReadOnly) || !parseScenario(s, file.readAll(), &error))
        qWarning("pulseBoard stand-in: scenario %s not loaded: %s", qPrintable(path), qPrintable(error));
}

// Parses into local lists and hands them over only at the end, so a rejected scenario leaves the
// simulation as it was. The caller holds the lock.
bool parseScenario(Simulation &s, const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (!doc.isObject()) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                   : QStringLiteral("not a JSON object");
        return false;
    }
    const QJsonObject root = doc.object();
    QVector<PulseBoardSim::BoardState> boards;
    // A missing key reads as an empty array, so {} is a valid scenario with no boards and no
    // failures.
    for (const QJsonValue &entry : root.value("boards").toArray()) {
        if (!entry.isObject()) {
            if (error)
                *error = QStringLiteral("a board is not an object");
            return false;
        }
        PulseBoardSim::BoardState board;
        board.present = true;
        const QJsonValue serial = entry.toObject().value("serial");
        // A serial that is absent or not a string makes a board without serial number, while ""
        // makes one whose serial is empty.
        if (serial.isString()) {
            board.hasSerial = true;
            board.serial = serial.toString().toUtf8();
        }
        boards << board;
    }
    QVector<Failure> failures;
    for (const QJsonValue &entry : root.value("failures").toArray()) {
        const QJsonObject f = entry.toObject();
        // An entry that is not an object reads as an empty one and is turned down here too.
        if (!f.value("function").isString()) {
            if (error)
                *error = QStringLiteral("a failure names no function");
            return false;
        }
        // Left-out keys mean any board, status 1 and a single call.
        failures << Failure {f.value("function").toString(), f.value("board").toInt(-1),
                             int32_t(f.value("status").toInt(1)), f.value("count").toInt(1)};
    }
    // Boards and failures are replaced, not added to; the log and an overridden enumeration answer
    // stay.
    s.boards = boards;
    s.failures = failures;
    s.scripted = true;
    return true;
}

// One library call under the lock: logged, checked for a board (and for it being open
// unless opening), then for a scripted failure; body runs only when all pass.
template <typename Body>
void call(const char *function, int32_t index, int32_t *status, const QStringList &arguments, bool needsOpen,
          Body body)
{
    Simulation &s = sim();
    // Held until body has returned. The mutex is not recursive, so a body must not call an export
    // or a control function.
    std::lock_guard<std::mutex> guard(s.lock);
    loadEnvironmentScenario(s);
    // Logged before any check, so refused calls show up as well. Switching channel 3 on at board 0
    // gives "vttrigger_api_set_channel_switch|0|3|1".
    s.log << (QStringList {QLatin1String(function), QString::number(index)} + arguments).join('|');
    int32_t result = PulseBoardSim::Ok;
    if (index < 0 || index >= s.boards.size())
        result = PulseBoardSim::NoBoard;
    else if (needsOpen && !s.boards[index].open)
        result = PulseBoardSim::NotOpen;
    // A call refused for its index or a closed board does not use up a scripted failure.
    if (result == PulseBoardSim::Ok) {
        // The first matching rule wins, so rules for the same function are used up in the order
        // they were added. With status 5 and count 2, two calls answer 5 and the third reaches the
        // board.
        for (int i = 0; i < s.failures.size(); ++i) {
            Failure &f = s.failures[i];
            if (f.function == QLatin1String(function) && (f.board < 0 || f.board == index) && f.remaining > 0) {
                result = f.status;
                // Removing the entry ends the life of f, so the status is copied out first and the
                // loop is left right after.
                if (--f.remaining == 0)
                    s.failures.remove(i);
                break;
            }
        }
    }
    if (result == PulseBoardSim::Ok)
        result = body(s.boards[index]);
    // A caller without a status word learns nothing, but the board still acts.
    if (status)
        *status = result;
}

// 64 bits hold both the signed and the unsigned 32-bit arguments, so 4294967295 is logged as such
// and not as -1.
QString num(int64_t v)
{
    return QString::number(v);
}

// Channels count from 1 and the arrays from 0: channel 8 is element 7. Bodies check this before
// they index.
bool validChannel(int32_t channel)
{
    return channel >= 1 && channel <= 8;
}

bool validLaser(int32_t laser)
{
    return laser == 1 || laser == 2;
}

} // namespace

// ---- the library's exports ----------------------------------------------------------------

extern "C" {

int32_t vttrigger_api_enumeratedevices(void)
{
    Simulation &s = sim();
    std::lock_guard<std::mutex> guard(s.lock);
    loadEnvironmentScenario(s);
    s.log << QStringLiteral("vttrigger_api_enumeratedevices");
    // Only the number reported changes. With an answer of 3 and one board attached, index 1 still
    // gets NoBoard from the other exports.
    if (s.enumerationOverridden)
        return s.enumerationAnswer;
    return int32_t(s.boards.size());
}

void vttrigger_api_opendevice(int32_t index, int32_t *status)
{
    // The one call that does not need an open board; opening a board that is already open succeeds
    // again.
    call("vttrigger_api_opendevice", index, status, {}, false, [](PulseBoardSim::BoardState &b) {
        b.open = true;
        return int32_t(PulseBoardSim::Ok);
    });
}

void vttrigger_api_closeevice(int32_t index, int32_t *status)
{
    // Only the open flag is cleared, so the board's settings survive closing and reopening. A
    // second close answers NotOpen.
    call("vttrigger_api_closeevice", index, status, {}, true, [](PulseBoardSim::BoardState &b) {
        b.open = false;
        return int32_t(PulseBoardSim::Ok);
    });
}

void vttrigger_api_get_serial_number(int32_t index, int32_t *status, char *buffer, int32_t length)
{
    call("vttrigger_api_get_serial_number", index, status, {num(length)}, true,
         [buffer, length](PulseBoardSim::BoardState &b) {
             if (!buffer || length <= 0)
                 return int32_t(PulseBoardSim::BadArgument);
             // As much of the serial number as fits; the zero byte only when there is room.
             std::memset(buffer, 0, size_t(length));
             // A board without serial number still answers Ok, with the buffer left all zero.
             if (b.hasSerial)
                 std::memcpy(buffer, b.serial.constData(), size_t(qMin<int>(length, b.serial.size())));
             return int32_t(PulseBoardSim::Ok);
         });
}

void vttrigger_api_set_signal_output(int32_t index, int32_t *status, int32_t on)
{
    call("vttrigger_api_set_signal_output", index, status, {num(on)}, true, [on](PulseBoardSim::BoardState &b) {
        // Kept exactly as passed, not reduced to 0 or 1, so a test can see the value the caller
        // sent.
        b.signalOutput = on;
        return int32_t(PulseBoardSim::Ok);
    });
}

void vttrigger_api_set_source_switch(int32_t index, int32_t *status, int32_t on)
{
    call("vttrigger_api_set_source_switch", index, status, {num(on)}, true, [on](PulseBoardSim::BoardState &b) {
        b.sourceSwitch = on;
        return int32_t(PulseBoardSim::Ok);
    });
}

void vttrigger_api_set_channel_switch(int32_t index, int32_t *status, int32_t channel, int32_t on)
{
    call("vttrigger_api_set_channel_switch", index, status, {num(channel), num(on)}, true,
         [channel, on](PulseBoardSim::BoardState &b) {
             // Checked inside the body, so a closed board or a scripted failure is reported ahead
             // of a bad channel.
             if (!validChannel(channel))
                 return int32_t(PulseBoardSim::BadArgument);
             b.channelSwitch[size_t(channel - 1)] = on;
             return int32_t(PulseBoardSim::Ok);
         });
}

void vttrigger_api_set_leaser_switch_configuration(int32_t index, int32_t *status, int32_t laser, int32_t on)
{
    call("vttrigger_api_set_leaser_switch_configuration", index, status, {num(laser), num(on)}, true,
         [laser, on](PulseBoardSim::BoardState &b) {
             if (!validLaser(laser))
                 return int32_t(PulseBoardSim::BadArgument);
             b.laserSwitch[size_t(laser - 1)] = on;
             return int32_t(PulseBoardSim::Ok);
         });
}

void vttrigger_api_set_cycle_and_high(int32_t index, int32_t *status, uint32_t period1, uint32_t period2,
                                      uint32_t high1, uint32_t high2)
{
    call("vttrigger_api_set_cycle_and_high", index, status, {num(period1), num(period2), num(high1), num(high2)},
         true, [=](PulseBoardSim::BoardState &b) {
             // The packed time words are stored undecoded, in the order BoardState gives for
             // cycle.
             b.cycle = {period1, period2, high1, high2};
             return int32_t(PulseBoardSim::Ok);
         });
}

void vttrigger_api_set_channel_signal_configuration(int32_t index, int32_t *status, int32_t channel, uint32_t delay1,
                                                    uint32_t delay2)
{
    call("vttrigger_api_set_channel_signal_configuration", index, status, {num(channel), num(delay1), num(delay2)},
         true, [=](PulseBoardSim::BoardState &b) {
             if (!validChannel(channel))
                 return int32_t(PulseBoardSim::BadArgument);
             b.channelDelay[size_t(channel - 1)] = {delay1, delay2};
             return int32_t(PulseBoardSim::Ok);
         });
}

void vttrigger_api_set_leaser_signal_configuration(int32_t index, int32_t *status, int32_t laser, uint32_t qout1,
                                                   uint32_t qout2, uint32_t clk1, uint32_t clk2)
{
    call("vttrigger_api_set_leaser_signal_configuration", index, status,
         {num(laser), num(qout1), num(qout2), num(clk1), num(clk2)}, true, [=](PulseBoardSim::BoardState &b) {
             if (!validLaser(laser))
                 return int32_t(PulseBoardSim::BadArgument);
             // Each call replaces all four words of that laser; the other laser keeps its own.
             b.laserDelay[size_t(laser - 1)] = {qout1, qout2, clk1, clk2};
             return int32_t(PulseBoardSim::Ok);
         });
}

} // extern "C"

// ---- control of the simulation ----------------------------------------------------------------

namespace PulseBoardSim {

void reset()
{
    Simulation &s = sim();
    std::lock_guard<std::mutex> guard(s.lock);
    s.boards.clear();
    s.failures.clear();
    s.log.clear();
    // Lets the next library call look at the environment again.
    s.scripted = false;
    s.enumerationOverridden = false;
    s.enumerationAnswer = 0;
}

void setBoards(const QList<QByteArray> &serials)
{
    Simulation &s = sim();
    std::lock_guard<std::mutex> guard(s.lock);
    // The new boards start closed with zeroed settings. Scripted failures and the log are kept;
    // reset() clears those.
    s.boards.clear();
    for (const QByteArray &serial : serials) {
        BoardState board;
        board.present = true;
        // Null and empty differ: QByteArray("") is a board that has a serial number of no
        // characters.
        board.hasSerial = !serial.isNull();
        board.serial = serial;
        s.boards << board;
    }
    s.scripted = true;
}

void setEnumerationAnswer(int32_t count)
{
    Simulation &s = sim();
    std::lock_guard<std::mutex> guard(s.lock);
    s.enumerationOverridden = true;
    s.enumerationAnswer = count;
    s.scripted = true;
}

bool loadScenario(const QByteArray &json, QString *error)
{
    Simulation &s = sim();
    std::lock_guard<std::mutex> guard(s.lock);
    // On failure scripted keeps its value, so the environment's file may still be read at the next
    // library call.
    return parseScenario(s, json, error);
}

bool loadScenarioFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The lock is not taken here, since loadScenario() takes it and a second locking by the same
    // thread would hang.
    return loadScenario(file.readAll(), error);
}

void failNext(const QString &function, int32_t status, int count, int board)
{
    Simulation &s = sim();
    std::lock_guard<std::mutex> guard(s.lock);
    // Set even for a count of 0. A test that scripts a failure before the first library call
    // therefore has to attach its boards itself, as the environment's file is no longer read.
    s.scripted = true;
    if (count > 0)
        s.failures << Failure {function, board, status, count};
}

BoardState board(int index)
{
    Simulation &s = sim();
    std::lock_guard<std::mutex> guard(s.lock);
    // Returns a copy, which later calls do not change; an index out of range gives a default state
    // with present false. The environment's scenario is not loaded here, so before the first
    // library call its boards do not show.
    return index >= 0 && index < s.boards.size() ? s.boards[index] : BoardState();
}

int boardCount()
{
    Simulation &s = sim();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.boards.size();
}

QStringList callLog()
{
    Simulation &s = sim();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.log;
}

void clearCallLog()
{
    Simulation &s = sim();
    std::lock_guard<std::mutex> guard(s.lock);
    s.log.clear();
}

QStringList calls(const QString &function)
{
    QStringList out;
    // callLog() locks and returns a copy, so the search runs without the lock.
    for (const QString &line : callLog())
        if (line == function || line.startsWith(function + '|'))
            out << line;
    return out;
}

} // namespace PulseBoardSim
