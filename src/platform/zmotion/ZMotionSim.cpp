/*
 * Answers the motion controller library's calls from memory, with no hardware behind them. A
 * command call takes the lock, logs itself, checks the handle and passes its text to run, which
 * matches it against a fixed set of patterns and changes an axis. No timer moves the axes: a
 * motion is stored as start, speed and start time, and a position or speed is worked out from the
 * simulated clock when it is asked for. The ZMotionSim functions load scenarios, set faults and
 * read back the same shared state, so they take the same lock.
 */
#include "platform/zmotion/ZMotionSim.h"
#include "platform/zmotion/zauxdll2.h"
#include "platform/zmotion/zmotion.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

enum class Motion { Idle, Move, Jog };

// Holds where and when a motion began instead of a current position. Code that alters a running
// motion has to settle the axis first, or the time already elapsed would be recomputed with the
// new values.
struct Axis
{
    double start = 0.0;     // demand position when the motion began
    double target = 0.0;    // Move: where it ends
    int direction = 1;      // Jog: +1 forward, -1 reverse
    double speed = 1000.0;  // units per second while moving
    double began = 0.0;     // simulated seconds
    Motion motion = Motion::Idle;
    // Only stored on assignment; the axis speed changes when the SP routine runs.
    int pSP = 0;
    // Read when the MOVE routine starts, so a later assignment does not redirect a move under way.
    int pPOS = 0;
};

// A default-constructed Controller is the start state. reset and loadScenario both assign a fresh
// one, so a field added here is cleared by both unless loadScenario copies it back.
struct Controller
{
    // Keeps the environment's scenario from replacing a loaded one. reset clears it, so the next
    // connect looks at the environment again.
    bool scenarioLoaded = false;
    QString address = "192.168.0.11";
    double resolution[3] = {1000, 1000, 1000};
    double mposOffset[3] = {0, 0, 0};
    double unitsPerSpeed = 1000.0;
    double timeScale = 1.0;
    QSet<int> failResolution;
    QSet<int> neverStops;
    QSet<QString> refused;
    bool failSpeedRead = false;
    Axis axes[3];
    QStringList log;
    QStringList commands;
    QSet<quintptr> open;
    quintptr nextHandle = 0x5a00;
};

// Guards sim. The helpers in this namespace expect it to be held already. It is not recursive, so
// a helper must not call a ZMotionSim function while holding it.
std::mutex lock;
Controller sim;
const auto epoch = std::chrono::steady_clock::now();

// Scales the whole time since epoch: with timeScale 10, 3 real seconds read as 30. Changing the
// scale therefore shifts the clock itself, and start times taken before no longer fit it.
double nowSeconds()
{
    const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch).count();
    return real * sim.timeScale;
}

// A move from 10000 to 4000 at 2000 units per second is at 8000 after 1 s and at 4000 from 3 s on.
// A jog has no end and no travel limit.
double demandAt(const Axis &a, double t)
{
    const double elapsed = t - a.began;
    switch (a.motion) {
    case Motion::Idle:
        return a.start;
    case Motion::Move: {
        const double distance = a.target - a.start;
        const double travelled = a.speed * elapsed;
        // Arrival yields the target itself, not a computed sum, which is what lets speedAt detect
        // it with an exact comparison.
        if (travelled >= std::fabs(distance))
            return a.target;
        return a.start + (distance < 0 ? -travelled : travelled);
    }
    case Motion::Jog:
        return a.start + a.direction * a.speed * elapsed;
    }
    return a.start;
}

// A finished move keeps Motion::Move and reads as stopped only because demandAt has reached the
// target. The sign gives the direction, except for an axis in neverStops: that one reports its
// positive speed, or 1.0 when the speed is not above zero, even while idle.
double speedAt(int axis, double t)
{
    const Axis &a = sim.axes[axis];
    if (sim.neverStops.contains(axis))
        return a.speed > 0 ? a.speed : 1.0;
    switch (a.motion) {
    case Motion::Idle:
        return 0.0;
    case Motion::Move:
        if (demandAt(a, t) == a.target)
            return 0.0;
        return a.target < a.start ? -a.speed : a.speed;
    case Motion::Jog:
        return a.direction * a.speed;
    }
    return 0.0;
}

// Ends the current motion where the axis is now.
void settle(int axis, double t)
{
    Axis &a = sim.axes[axis];
    // Must come before the two assignments below, because demandAt still needs the old motion and
    // start time.
    a.start = demandAt(a, t);
    a.motion = Motion::Idle;
    a.began = t;
}

void startMove(int axis, double target)
{
    const double t = nowSeconds();
    settle(axis, t);
    Axis &a = sim.axes[axis];
    a.target = target;
    a.motion = Motion::Move;
    a.began = t;
}

// Cuts the text to fit and always terminates it: "1000\r\n" into a buffer of 4 gives "100". A null
// or zero-length buffer is left alone.
void reply(char *response, uint32_t length, const QByteArray &text)
{
    if (!response || length == 0)
        return;
    const uint32_t n = std::min<uint32_t>(length - 1, uint32_t(text.size()));
    std::memcpy(response, text.constData(), n);
    response[n] = '\0';
}

bool known(ZMC_HANDLE handle)
{
    return handle && sim.open.contains(quintptr(handle));
}

int axisOfLetter(QChar c)
{
    return c == 'X' ? 0 : c == 'Y' ? 1 : c == 'Z' ? 2 : -1;
}

// Runs one command text; 0 when accepted, with the reply text in *out.
int32_t run(const QString &text, QByteArray *out)
{
    // The patterns are anchored and take blanks literally. "CANCEL AXIS(1)" without its trailing
    // blank matches nothing and falls through to 2000.
    static const QRegularExpression assignSpeed("^pSP([XYZ])=(-?[0-9]+)$");
    static const QRegularExpression assignTarget("^pPOS([XYZ])=(-?[0-9]+)$");
    static const QRegularExpression askResolution("^\\?pRES([XYZ])$");
    static const QRegularExpression runSpeed("^RUNTASK ([0-9]+),SP([XYZ])$");
    static const QRegularExpression runRoutine("^RUNTASK ([0-9]+), (MOVE|HOME)([XYZ])$");
    static const QRegularExpression jog("^(FORWARD|REVERSE) AXIS\\(([0-9]+)\\) $");
    static const QRegularExpression cancel("^CANCEL AXIS\\(([0-9]+)\\) $");
    // Tested before any pattern, so a refused text sets no variable and starts no motion.
    if (sim.refused.contains(text))
        return 2001;
    QRegularExpressionMatch m;
    if ((m = assignSpeed.match(text)).hasMatch()) {
        sim.axes[axisOfLetter(m.captured(1)[0])].pSP = m.captured(2).toInt();
        return 0;
    }
    if ((m = assignTarget.match(text)).hasMatch()) {
        sim.axes[axisOfLetter(m.captured(1)[0])].pPOS = m.captured(2).toInt();
        return 0;
    }
    if ((m = askResolution.match(text)).hasMatch()) {
        const int axis = axisOfLetter(m.captured(1)[0]);
        if (sim.failResolution.contains(axis))
            return 2002;
        *out = QByteArray::number(sim.resolution[axis], 'g', 9) + "\r\n";
        return 0;
    }
    if ((m = runSpeed.match(text)).hasMatch()) {
        const int axis = axisOfLetter(m.captured(2)[0]);
        // The task number has to belong to the letter: "RUNTASK 3,SPX" fails because X is axis 0
        // and needs 2.
        if (m.captured(1).toInt() != axis + 2)
            return 2003;
        Axis &a = sim.axes[axis];
        // Stops a motion under way where it is. demandAt multiplies the full elapsed time by the
        // speed, so going from 1000 to 5000 after 2 s of a long move would make the axis leap from
        // 2000 to 10000 units travelled.
        settle(axis, nowSeconds());
        // The sign of pSP is dropped, since direction comes from the target or the jog: -5 at 1000
        // units per speed gives 5000. With 0, a later move stays at its start.
        a.speed = std::fabs(double(a.pSP) * sim.unitsPerSpeed);
        return 0;
    }
    if ((m = runRoutine.match(text)).hasMatch()) {
        const int axis = axisOfLetter(m.captured(3)[0]);
        if (m.captured(1).toInt() != axis + 2)
            return 2003;
        // HOME is an ordinary move to 0 at the axis's present speed.
        startMove(axis, m.captured(2) == "MOVE" ? double(sim.axes[axis].pPOS) : 0.0);
        return 0;
    }
    if ((m = jog.match(text)).hasMatch()) {
        const int axis = m.captured(2).toInt();
        if (axis > 2)
            return 2004;
        const double t = nowSeconds();
        settle(axis, t);
        Axis &a = sim.axes[axis];
        a.direction = m.captured(1) == "FORWARD" ? 1 : -1;
        a.motion = Motion::Jog;
        a.began = t;
        return 0;
    }
    if ((m = cancel.match(text)).hasMatch()) {
        const int axis = m.captured(1).toInt();
        if (axis > 2)
            return 2004;
        settle(axis, nowSeconds());
        return 0;
    }
    return 2000;
}

QSet<int> intSet(const QJsonValue &v)
{
    QSet<int> out;
    for (const QJsonValue &e : v.toArray())
        out.insert(e.toInt());
    return out;
}

// Called with the lock held, and gives it up around loadScenario, which takes it itself. Other
// calls can get in meanwhile, so a caller must not carry values read from sim across this call. If
// the file cannot be read or holds no JSON object, scenarioLoaded stays false and the next connect
// tries again.
void loadEnvironmentScenario()
{
    if (sim.scenarioLoaded)
        return;
    const QString path = qEnvironmentVariable("TARVEX_SIM_ZMOTION");
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray json = file.readAll();
    lock.unlock();
    ZMotionSim::loadScenario(json);
    lock.lock();
}

} // namespace

extern "C" {

int32_t ZMC_OpenEth(char *ipaddr, ZMC_HANDLE *handle)
{
    std::lock_guard<std::mutex> g(lock);
    loadEnvironmentScenario();
    const QString address = QString::fromLatin1(ipaddr ? ipaddr : "");
    sim.log << "ZMC_OpenEth|" + address;
    if (!handle)
        return 20;
    if (address != sim.address) {
        *handle = nullptr;
        return 20;
    }
    // A handle is a running number cast to a pointer type and must not be dereferenced; it counts
    // only through its membership in sim.open.
    const quintptr h = sim.nextHandle++;
    sim.open.insert(h);
    *handle = reinterpret_cast<ZMC_HANDLE>(h);
    return 0;
}

int32_t ZMC_DirectCommand(ZMC_HANDLE handle, const char *command, char *response, uint32_t responseLength)
{
    std::lock_guard<std::mutex> g(lock);
    const QString text = QString::fromLatin1(command ? command : "");
    // Logged before the handle is checked, so commands sent on a closed or null handle appear in
    // the logs too.
    sim.log << QString("ZMC_DirectCommand|%1|%2").arg(text).arg(responseLength);
    sim.commands << text;
    if (!known(handle))
        return 10;
    QByteArray out;
    const int32_t result = run(text, &out);
    reply(response, responseLength, out);
    return result;
}

// The command runs before this returns and its result is passed back; only the reply text is
// dropped. The timeout is logged and otherwise has no effect.
int32_t ZMC_ExecuteNoAck(ZMC_HANDLE handle, const char *command, uint32_t timeoutMs)
{
    std::lock_guard<std::mutex> g(lock);
    const QString text = QString::fromLatin1(command ? command : "");
    sim.log << QString("ZMC_ExecuteNoAck|%1|%2").arg(text).arg(timeoutMs);
    sim.commands << text;
    if (!known(handle))
        return 10;
    QByteArray out;
    return run(text, &out);
}

int32_t ZMC_Execute(ZMC_HANDLE handle, const char *command, uint32_t timeoutMs, char *response,
                    uint32_t responseLength)
{
    std::lock_guard<std::mutex> g(lock);
    const QString text = QString::fromLatin1(command ? command : "");
    sim.log << QString("ZMC_Execute|%1|%2|%3").arg(text).arg(timeoutMs).arg(responseLength);
    sim.commands << text;
    if (!known(handle))
        return 10;
    QByteArray out;
    const int32_t result = run(text, &out);
    // A refused text leaves out empty, so the caller gets an empty string. With an unknown handle
    // the buffer is not touched at all.
    reply(response, responseLength, out);
    return result;
}

// Stops no axis; it only tells whether the handle is open.
int32_t ZMC_CancelOnline(ZMC_HANDLE handle)
{
    std::lock_guard<std::mutex> g(lock);
    sim.log << "ZMC_CancelOnline";
    return known(handle) ? 0 : 10;
}

// Motions carry on after a close. Closing the same handle again returns 10.
int32_t ZMC_Close(ZMC_HANDLE handle)
{
    std::lock_guard<std::mutex> g(lock);
    sim.log << "ZMC_Close";
    if (!known(handle))
        return 10;
    sim.open.remove(quintptr(handle));
    return 0;
}

int32_t ZAux_Spec_UnSetCardHandle(uint16_t card)
{
    std::lock_guard<std::mutex> g(lock);
    sim.log << QString("ZAux_Spec_UnSetCardHandle|%1").arg(card);
    return 0;
}

// Narrowing to float keeps whole units exact only up to 16777216; demandPosition returns the same
// position as a double.
int32_t ZAux_GetDpos(ZMC_HANDLE handle, int axis, float *value)
{
    std::lock_guard<std::mutex> g(lock);
    sim.log << QString("ZAux_GetDpos|%1").arg(axis);
    if (!known(handle) || axis < 0 || axis > 2 || !value)
        return 10;
    *value = float(demandAt(sim.axes[axis], nowSeconds()));
    return 0;
}

int32_t ZAux_GetMpos(ZMC_HANDLE handle, int axis, float *value)
{
    std::lock_guard<std::mutex> g(lock);
    sim.log << QString("ZAux_GetMpos|%1").arg(axis);
    if (!known(handle) || axis < 0 || axis > 2 || !value)
        return 10;
    *value = float(demandAt(sim.axes[axis], nowSeconds()) + sim.mposOffset[axis]);
    return 0;
}

int32_t ZAux_GetCurSpeed(ZMC_HANDLE handle, int axis, float *value)
{
    std::lock_guard<std::mutex> g(lock);
    sim.log << QString("ZAux_GetCurSpeed|%1").arg(axis);
    if (!known(handle) || axis < 0 || axis > 2 || !value || sim.failSpeedRead)
        return 10;
    *value = float(speedAt(axis, nowSeconds()));
    return 0;
}

} // extern "C"

namespace ZMotionSim {

void reset()
{
    std::lock_guard<std::mutex> g(lock);
    sim = Controller();
}

// Parsing comes before the lock and before any change, so a failed load leaves the current state
// as it was.
bool loadScenario(const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (!doc.isObject()) {
        if (error)
            *error = parseError.errorString();
        return false;
    }
    const QJsonObject o = doc.object();
    std::lock_guard<std::mutex> g(lock);
    // The logs and connections outlive the swap. Handles opened earlier stay valid, and keeping
    // the counter prevents a number still open from being given out twice.
    const QStringList keptLog = sim.log;
    const QStringList keptCommands = sim.commands;
    const QSet<quintptr> keptOpen = sim.open;
    const quintptr keptNext = sim.nextHandle;
    sim = Controller();
    sim.log = keptLog;
    sim.commands = keptCommands;
    sim.open = keptOpen;
    sim.nextHandle = keptNext;
    sim.scenarioLoaded = true;
    sim.address = o.value("address").toString(sim.address);
    sim.unitsPerSpeed = o.value("unitsPerSpeed").toDouble(sim.unitsPerSpeed);
    sim.timeScale = o.value("timeScale").toDouble(1.0);
    if (!(sim.timeScale > 0))
        sim.timeScale = 1.0;
    const QJsonArray res = o.value("resolution").toArray();
    const QJsonArray pos = o.value("positions").toArray();
    const QJsonArray off = o.value("mposOffset").toArray();
    const QJsonArray speeds = o.value("defaultSpeed").toArray();
    const double defaultSpeeds[3] = {20000, 20000, 1000};
    // Read after timeScale is set, so that the start times lie on the new clock.
    const double t = nowSeconds();
    // Short arrays are allowed: "positions":[500] puts X at 500 and the other two axes at 0, while
    // missing resolutions and offsets keep their defaults.
    for (int i = 0; i < 3; ++i) {
        if (i < res.size())
            sim.resolution[i] = res[i].toDouble();
        if (i < off.size())
            sim.mposOffset[i] = off[i].toDouble();
        Axis &a = sim.axes[i];
        a.start = i < pos.size() ? pos[i].toDouble() : 0.0;
        a.speed = i < speeds.size() ? speeds[i].toDouble() : defaultSpeeds[i];
        a.began = t;
    }
    sim.failResolution = intSet(o.value("failResolution"));
    sim.neverStops = intSet(o.value("neverStops"));
    for (const QJsonValue &v : o.value("refuse").toArray())
        sim.refused.insert(v.toString());
    sim.failSpeedRead = o.value("failSpeedRead").toBool(false);
    return true;
}

QStringList callLog()
{
    std::lock_guard<std::mutex> g(lock);
    return sim.log;
}

QStringList commands()
{
    std::lock_guard<std::mutex> g(lock);
    return sim.commands;
}

void clearLog()
{
    std::lock_guard<std::mutex> g(lock);
    sim.log.clear();
    sim.commands.clear();
}

double demandPosition(int axis)
{
    std::lock_guard<std::mutex> g(lock);
    return axis >= 0 && axis < 3 ? demandAt(sim.axes[axis], nowSeconds()) : 0.0;
}

double measuredPosition(int axis)
{
    std::lock_guard<std::mutex> g(lock);
    return axis >= 0 && axis < 3 ? demandAt(sim.axes[axis], nowSeconds()) + sim.mposOffset[axis] : 0.0;
}

double speed(int axis)
{
    std::lock_guard<std::mutex> g(lock);
    return axis >= 0 && axis < 3 ? speedAt(axis, nowSeconds()) : 0.0;
}

// Demand 10000 with offset 500 and resolution 1000 gives 10.5.
double positionMm(int axis)
{
    std::lock_guard<std::mutex> g(lock);
    if (axis < 0 || axis > 2 || sim.resolution[axis] == 0.0)
        return 0.0;
    return (demandAt(sim.axes[axis], nowSeconds()) + sim.mposOffset[axis]) / sim.resolution[axis];
}

// Jumps without travel. No settle is needed, because the given position replaces whatever the old
// motion had reached.
void placeAxis(int axis, double position)
{
    std::lock_guard<std::mutex> g(lock);
    if (axis < 0 || axis > 2)
        return;
    Axis &a = sim.axes[axis];
    a.start = position;
    a.motion = Motion::Idle;
    a.began = nowSeconds();
}

void setFailSpeedRead(bool fail)
{
    std::lock_guard<std::mutex> g(lock);
    sim.failSpeedRead = fail;
}

// Affects the reported speed only; positions still follow the motion.
void setNeverStops(int axis, bool on)
{
    std::lock_guard<std::mutex> g(lock);
    if (on)
        sim.neverStops.insert(axis);
    else
        sim.neverStops.remove(axis);
}

int openConnections()
{
    std::lock_guard<std::mutex> g(lock);
    return sim.open.size();
}

} // namespace ZMotionSim
