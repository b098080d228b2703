/*
 * Simulates the camera behind the Toupcam_ calls, drawing frames in software and letting callers
 * script sizes, failures and the scene position. Settings live in one process-wide Camera guarded
 * by one mutex, while an open handle carries its own stream thread and frame buffer. The stream
 * thread draws nothing: it marks a frame as due and calls the program back, and the pull then
 * renders and copies the picture. The program must ask for the size first, since a pull is refused
 * unless the frame has the size last reported. Settings outlast a handle and go back to their
 * defaults through reset.
 */
#include "platform/toupcam/ToupcamSim.h"
#include "platform/toupcam/toupcam.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <set>
#include <thread>
#include <vector>

// State of one opening of the camera. streamLock guards streaming; frameLock guards the frame, its
// size, seq and due. A pull holds frameLock while render takes the global lock, so code that holds
// the global lock must not ask for frameLock, or the two could deadlock.
struct ToupcamT
{
    std::thread stream;
    std::mutex streamLock;
    std::condition_variable wake;
    bool streaming = false;
    std::thread::id streamId;
    // Set before the stream thread is created, so the thread reads both without a lock.
    PTOUPCAM_EVENT_CALLBACK callback = nullptr;
    void *context = nullptr;
    std::mutex frameLock;
    std::vector<uint8_t> frame; // the latest frame, 24-bit rows padded to 4 bytes
    int frameWidth = 0;
    int frameHeight = 0;
    // Counts frame periods, not pulls: a program that pulls every third frame sees it rise by 3,
    // and two pulls within one period give the same number.
    unsigned seq = 0;
    // A frame period passed since the held frame was drawn: the next pull draws the scene anew.
    // Drawing on the pull, not on the period, keeps a camera that nobody looks at from costing
    // the program a core's worth of rendering.
    bool due = false;
    int reportedWidth = 0; // the size get_Size told the program: its buffers fit this
    int reportedHeight = 0;
};

namespace {

// The camera's settings and counters, shared by successive handles: closing and opening again
// keeps them. Exposure, colour and contrast values are only held for reading back; render does not
// use them.
struct Camera
{
    bool scenarioLoaded = false;
    bool present = true;
    int width = 1280;
    int height = 960;
    double fps = 30.0;
    bool pattern = false;
    double pixelsPerMm = 1000.0;
    double focusZ = 0.0;
    double blurPerMm = 20.0;
    unsigned expMin = 100, expMax = 2000000, expDef = 6000;
    // What the next Toupcam_AwbOnce will put into temp and tint.
    int awbTemp = 5800, awbTint = 1000;
    bool failGetSize = false;
    bool failStartPull = false;
    // Counts down by one with each pull it makes fail; 0 lets pulls through.
    int failPulls = 0;
    int autoExposure = 1;
    unsigned exposure = 6000;
    int temp = 6503, tint = 1000, hue = 0, brightness = 0, contrast = 0;
    QStringList log;
    int frames = 0;
    std::set<HToupcam> open;
    std::function<bool(double mm[3])> provider;
};

// Guards cam. It is not recursive, so code holding it must not call record, known or another
// function that locks it.
std::mutex lock;
Camera cam;

// The log keeps the latest calls only: a camera streaming for days (a pull per frame while a
// preview shows) must not grow the program without end.
constexpr int LogKept = 50000;

// Callers log before they check the handle or arguments, so refused calls appear in the log too.
void record(const QString &entry)
{
    std::lock_guard<std::mutex> g(lock);
    if (cam.log.size() >= LogKept)
        cam.log.removeFirst();
    cam.log << entry;
}

// The pointer is looked up, not dereferenced, so null and closed handles are turned away without
// touching their memory. The lock is free again on return, and callers take it anew for their own
// work.
bool known(HToupcam h)
{
    std::lock_guard<std::mutex> g(lock);
    return h && cam.open.count(h) != 0;
}

// Built once, at the first frame that needs it. The fixed seed gives the same picture in every
// run, so frames can be compared between runs.
const cv::Mat &texture()
{
    static const cv::Mat tex = [] {
        cv::Mat t(1024, 1024, CV_8UC3);
        cv::RNG rng(20240607);
        for (int y = 0; y < t.rows; ++y) {
            for (int x = 0; x < t.cols; ++x) {
                // Stays within 67.5 to 187.5, so v and 255 - v both fit a byte.
                const double v = 127.5 + 60.0 * std::sin(x * 0.05) * std::cos(y * 0.07);
                t.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(v), uchar((x * 7 + y * 3) & 0xFF), uchar(255 - v));
            }
        }
        for (int i = 0; i < 120; ++i) {
            const cv::Point c(rng.uniform(0, 1024), rng.uniform(0, 1024));
            const cv::Scalar colour(rng.uniform(0, 256), rng.uniform(0, 256), rng.uniform(0, 256));
            if (i % 2)
                cv::circle(t, c, rng.uniform(4, 40), colour, cv::FILLED);
            else
                cv::rectangle(t, c, c + cv::Point(rng.uniform(4, 60), rng.uniform(4, 60)), colour, cv::FILLED);
        }
        return t;
    }();
    return tex;
}

// The % operator keeps the sign of v, so -1 % 1024 is -1; adding m gives 1023, a valid texture
// index for views left of or above the origin.
int positiveModulo(long long v, int m)
{
    const long long r = v % m;
    return int(r < 0 ? r + m : r);
}

// Renders one frame of the scene into out (stride24 rows).
void render(std::vector<uint8_t> &out, int width, int height)
{
    Camera c;
    {
        // Only what drawing needs is copied, and the lock is dropped before the provider runs, so
        // the provider may itself call functions that take this lock.
        std::lock_guard<std::mutex> g(lock);
        c.pattern = cam.pattern;
        c.pixelsPerMm = cam.pixelsPerMm;
        c.focusZ = cam.focusZ;
        c.blurPerMm = cam.blurPerMm;
        c.provider = cam.provider;
    }
    const int stride = ToupcamSim::stride24(width);
    out.assign(std::size_t(stride) * std::size_t(height), 0);
    if (c.pattern) {
        for (int y = 0; y < height; ++y) {
            uint8_t *row = out.data() + std::size_t(y) * std::size_t(stride);
            for (int x = 0; x < width; ++x) {
                // Twelve bits of each coordinate are kept, so positions repeat after 4096 pixels.
                // Pixel (300, 600) gives blue 44, green 88 and red 0x21: 1 from 300 >> 8 in the
                // low half, 2 from 600 >> 8 in the high half.
                row[3 * x] = uint8_t(x & 0xFF);
                row[3 * x + 1] = uint8_t(y & 0xFF);
                row[3 * x + 2] = uint8_t(((x >> 8) & 0x0F) | (((y >> 8) & 0x0F) << 4));
            }
        }
        return;
    }
    double mm[3] = {0.0, 0.0, c.focusZ};
    if (c.provider && !c.provider(mm)) {
        // A provider that returns false may already have written part of the position, so all
        // three values are put back.
        mm[0] = mm[1] = 0.0;
        mm[2] = c.focusZ;
    }
    const long long ox = std::llround(mm[0] * c.pixelsPerMm);
    const long long oy = std::llround(mm[1] * c.pixelsPerMm);
    const cv::Mat &tex = texture();
    // The matrix uses the memory of out, row padding included, so copying and blurring through it
    // fill the caller's buffer directly.
    cv::Mat view(height, width, CV_8UC3, out.data(), std::size_t(stride));
    for (int y = 0; y < height; ++y) {
        const uchar *src = tex.ptr<uchar>(positiveModulo(oy + y, tex.rows));
        uchar *dst = view.ptr<uchar>(y);
        int x = 0;
        while (x < width) {
            // Copies the longest stretch up to the texture's right edge, then wraps to column 0.
            // With ox = 1000 and a width of 1280 the runs are 24, 1024 and 232 pixels.
            const int sx = positiveModulo(ox + x, tex.cols);
            const int run = std::min(width - x, tex.cols - sx);
            std::memcpy(dst + 3 * x, src + 3 * sx, std::size_t(run) * 3);
            x += run;
        }
    }
    // With 20 per mm, 0.1 mm out of focus gives a sigma of 2. Below about 0.015 mm the picture
    // stays sharp, and from 2.5 mm on the cap of 50 holds, which bounds the kernel size and the
    // time a pull takes.
    const double sigma = c.blurPerMm * std::fabs(mm[2] - c.focusZ);
    if (sigma > 0.3)
        cv::GaussianBlur(view, view, cv::Size(0, 0), std::min(sigma, 50.0));
}

void streamLoop(HToupcam h)
{
    // The first frame comes at once, then one per frame period.
    for (;;) {
        double fps;
        int width, height;
        {
            // Read anew on each turn, so a changed size or rate reaches a running stream. A rate
            // of zero or less would break the division below and counts as 30.
            std::lock_guard<std::mutex> g(lock);
            fps = cam.fps > 0.0 ? cam.fps : 30.0;
            width = cam.width;
            height = cam.height;
        }
        {
            // Size and due change together, so the next pull redraws the buffer before it relies
            // on the new size.
            std::lock_guard<std::mutex> f(h->frameLock);
            h->due = true;
            h->frameWidth = width;
            h->frameHeight = height;
            ++h->seq;
        }
        {
            std::lock_guard<std::mutex> s(h->streamLock);
            if (!h->streaming)
                return;
        }
        {
            // Counted, not logged: the stream runs as long as the camera is open, idle or not.
            std::lock_guard<std::mutex> g(lock);
            ++cam.frames;
        }
        // No lock is held here, so the callback may pull the image or call other functions that
        // lock.
        h->callback(TOUPCAM_EVENT_IMAGE, h->context);
        std::unique_lock<std::mutex> s(h->streamLock);
        // At 30 frames per second this waits 33333 microseconds, counted from the callback's
        // return, so a slow callback lengthens the period. A stop ends the wait early.
        h->wake.wait_for(s, std::chrono::microseconds(long(1e6 / fps)), [h] { return !h->streaming; });
        if (!h->streaming)
            return;
    }
}

// Does nothing harmful when no stream runs. The flag changes under streamLock so that the loop
// cannot miss the wake-up between its test and its wait, and the lock is released before the join
// because the loop needs it to leave.
void stopStream(HToupcam h)
{
    {
        std::lock_guard<std::mutex> s(h->streamLock);
        h->streaming = false;
    }
    h->wake.notify_all();
    // A callback that stops its own stream cannot join itself; the loop then ends after the
    // callback returns, and a later stop from another thread joins it.
    if (h->stream.joinable() && h->stream.get_id() != std::this_thread::get_id())
        h->stream.join();
}

// The lock is released before loadScenario, which takes it itself. A file that cannot be opened or
// holds no JSON object leaves scenarioLoaded false, so the next enumeration tries again.
void loadEnvironmentScenario()
{
    bool loaded;
    {
        std::lock_guard<std::mutex> g(lock);
        loaded = cam.scenarioLoaded;
    }
    const QString path = qEnvironmentVariable("TARVEX_SIM_CAMERA");
    if (loaded || path.isEmpty())
        return;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        ToupcamSim::loadScenario(file.readAll());
}

} // namespace

extern "C" {

unsigned Toupcam_EnumV2(ToupcamDeviceV2 arr[TOUPCAM_MAX])
{
    loadEnvironmentScenario();
    // Static because the record handed out keeps a pointer to it after the call.
    static const ToupcamModelV2 model = {"Simulated camera", 0, 0, 1, 0};
    std::lock_guard<std::mutex> g(lock);
    // Appended directly, since record would lock the mutex already held here.
    cam.log << "Toupcam_EnumV2";
    if (!cam.present || !arr)
        return 0;
    std::memset(&arr[0], 0, sizeof arr[0]);
    std::strncpy(arr[0].displayname, "Simulated camera", sizeof arr[0].displayname - 1);
    std::strncpy(arr[0].id, "sim-camera-0", sizeof arr[0].id - 1);
    arr[0].model = &model;
    return 1;
}

HToupcam Toupcam_Open(const char *id)
{
    std::lock_guard<std::mutex> g(lock);
    cam.log << QString("Toupcam_Open|%1").arg(QString::fromLatin1(id ? id : ""));
    if (!cam.present || !id || std::strcmp(id, "sim-camera-0") != 0)
        return nullptr;
    // One process may hold the camera once.
    if (!cam.open.empty())
        return nullptr;
    HToupcam h = new ToupcamT;
    cam.open.insert(h);
    return h;
}

void Toupcam_Close(HToupcam h)
{
    record("Toupcam_Close");
    if (!known(h))
        return;
    // The stream must end before the handle is erased and freed, as its thread uses both the
    // handle and the callback. Until the erase, another open is refused.
    stopStream(h);
    {
        std::lock_guard<std::mutex> g(lock);
        cam.open.erase(h);
    }
    delete h;
}

HRESULT_TOUPCAM Toupcam_get_Size(HToupcam h, int *pWidth, int *pHeight)
{
    record("Toupcam_get_Size");
    if (!known(h) || !pWidth || !pHeight)
        return -1;
    std::lock_guard<std::mutex> g(lock);
    if (cam.failGetSize)
        return -2;
    *pWidth = cam.width;
    *pHeight = cam.height;
    // Remembered for Toupcam_PullImageV2. If the frame size changes from 1280 x 960 to 640 x 480
    // during a stream, pulls of the new frames return -7 until the program asks for the size
    // again.
    h->reportedWidth = cam.width;
    h->reportedHeight = cam.height;
    return 0;
}

HRESULT_TOUPCAM Toupcam_put_AutoExpoEnable(HToupcam h, int bAutoExposure)
{
    record(QString("Toupcam_put_AutoExpoEnable|%1").arg(bAutoExposure));
    if (!known(h))
        return -1;
    std::lock_guard<std::mutex> g(lock);
    cam.autoExposure = bAutoExposure;
    return 0;
}

HRESULT_TOUPCAM Toupcam_StartPullModeWithCallback(HToupcam h, PTOUPCAM_EVENT_CALLBACK pEventCallback,
                                                  void *pCallbackContext)
{
    record("Toupcam_StartPullModeWithCallback");
    if (!known(h) || !pEventCallback)
        return -1;
    {
        // Tested before the old stream is stopped, so a scripted failure leaves a running stream
        // as it was.
        std::lock_guard<std::mutex> g(lock);
        if (cam.failStartPull)
            return -3;
    }
    // An earlier thread has to be joined first: assigning to a std::thread that is still joinable
    // ends the program.
    stopStream(h);
    h->callback = pEventCallback;
    h->context = pCallbackContext;
    {
        // Set before the thread exists, or the loop could find it false and leave without
        // announcing a frame.
        std::lock_guard<std::mutex> s(h->streamLock);
        h->streaming = true;
    }
    h->stream = std::thread(streamLoop, h);
    // Named, so its cost is told apart from the program's (it would inherit its starter's name).
    pthread_setname_np(h->stream.native_handle(), "sim camera");
    return 0;
}

HRESULT_TOUPCAM Toupcam_PullImageV2(HToupcam h, void *pImageData, int bits, ToupcamFrameInfoV2 *pInfo)
{
    record(QString("Toupcam_PullImageV2|%1").arg(bits));
    if (!known(h) || !pImageData || bits != 24)
        return -1;
    {
        std::lock_guard<std::mutex> g(lock);
        // Calls refused above for their arguments do not use up a scripted failure.
        if (cam.failPulls > 0) {
            --cam.failPulls;
            return -4;
        }
    }
    // Held through drawing and copying, so the pixels, size and seq returned belong to the same
    // frame; the stream thread waits meanwhile.
    std::lock_guard<std::mutex> f(h->frameLock);
    if (h->due) {
        render(h->frame, h->frameWidth, h->frameHeight);
        h->due = false;
    }
    // Nothing has been announced yet on this handle. After a stop the last frame can still be
    // pulled.
    if (h->frame.empty())
        return -5;
    // A frame of another size than announced would not fit the caller's buffer.
    if (h->frameWidth != h->reportedWidth || h->frameHeight != h->reportedHeight)
        return -7;
    std::memcpy(pImageData, h->frame.data(), h->frame.size());
    if (pInfo) {
        pInfo->width = unsigned(h->frameWidth);
        pInfo->height = unsigned(h->frameHeight);
        pInfo->flag = 0;
        pInfo->seq = h->seq;
        pInfo->timestamp = 0;
    }
    return 0;
}

HRESULT_TOUPCAM Toupcam_Stop(HToupcam h)
{
    record("Toupcam_Stop");
    if (!known(h))
        return -1;
    stopStream(h);
    return 0;
}

// Reports success for an open handle but neither keeps nor calls the callback.
HRESULT_TOUPCAM Toupcam_AwbInit(HToupcam h, PITOUPCAM_WHITEBALANCE_CALLBACK, void *)
{
    record("Toupcam_AwbInit");
    return known(h) ? 0 : -1;
}

HRESULT_TOUPCAM Toupcam_AwbOnce(HToupcam h, PITOUPCAM_TEMPTINT_CALLBACK fnTTProc, void *ctxTT)
{
    record("Toupcam_AwbOnce");
    if (!known(h))
        return -1;
    int t, n;
    {
        std::lock_guard<std::mutex> g(lock);
        cam.temp = cam.awbTemp;
        cam.tint = cam.awbTint;
        t = cam.temp;
        n = cam.tint;
    }
    // Called in the caller's thread before this function returns, with the lock released so that
    // it may read or set camera values.
    if (fnTTProc)
        fnTTProc(t, n, ctxTT);
    return 0;
}

HRESULT_TOUPCAM Toupcam_get_ExpTimeRange(HToupcam h, unsigned *nMin, unsigned *nMax, unsigned *nDef)
{
    record("Toupcam_get_ExpTimeRange");
    if (!known(h))
        return -1;
    std::lock_guard<std::mutex> g(lock);
    if (nMin)
        *nMin = cam.expMin;
    if (nMax)
        *nMax = cam.expMax;
    if (nDef)
        *nDef = cam.expDef;
    return 0;
}

HRESULT_TOUPCAM Toupcam_get_RealExpoTime(HToupcam h, unsigned *Time)
{
    record("Toupcam_get_RealExpoTime");
    if (!known(h) || !Time)
        return -1;
    std::lock_guard<std::mutex> g(lock);
    *Time = cam.exposure;
    return 0;
}

HRESULT_TOUPCAM Toupcam_put_ExpoTime(HToupcam h, unsigned Time)
{
    record(QString("Toupcam_put_ExpoTime|%1").arg(Time));
    if (!known(h))
        return -1;
    std::lock_guard<std::mutex> g(lock);
    // Both limits are allowed. A value outside is refused, not clamped: with a minimum of 100,
    // asking for 50 returns -6 and the old exposure stays.
    if (Time < cam.expMin || Time > cam.expMax)
        return -6;
    cam.exposure = Time;
    return 0;
}

HRESULT_TOUPCAM Toupcam_put_TempTint(HToupcam h, int nTemp, int nTint)
{
    record(QString("Toupcam_put_TempTint|%1|%2").arg(nTemp).arg(nTint));
    if (!known(h))
        return -1;
    std::lock_guard<std::mutex> g(lock);
    cam.temp = nTemp;
    cam.tint = nTint;
    return 0;
}

HRESULT_TOUPCAM Toupcam_get_TempTint(HToupcam h, int *nTemp, int *nTint)
{
    record("Toupcam_get_TempTint");
    if (!known(h))
        return -1;
    std::lock_guard<std::mutex> g(lock);
    if (nTemp)
        *nTemp = cam.temp;
    if (nTint)
        *nTint = cam.tint;
    return 0;
}

HRESULT_TOUPCAM Toupcam_put_Hue(HToupcam h, int Hue)
{
    record(QString("Toupcam_put_Hue|%1").arg(Hue));
    if (!known(h))
        return -1;
    std::lock_guard<std::mutex> g(lock);
    cam.hue = Hue;
    return 0;
}

HRESULT_TOUPCAM Toupcam_put_Brightness(HToupcam h, int Brightness)
{
    record(QString("Toupcam_put_Brightness|%1").arg(Brightness));
    if (!known(h))
        return -1;
    std::lock_guard<std::mutex> g(lock);
    cam.brightness = Brightness;
    return 0;
}

HRESULT_TOUPCAM Toupcam_put_Contrast(HToupcam h, int Contrast)
{
    record(QString("Toupcam_put_Contrast|%1").arg(Contrast));
    if (!known(h))
        return -1;
    std::lock_guard<std::mutex> g(lock);
    cam.contrast = Contrast;
    return 0;
}

} // extern "C"

namespace ToupcamSim {

void reset()
{
    std::set<HToupcam> handles;
    {
        std::lock_guard<std::mutex> g(lock);
        // A copy, because Toupcam_Close takes the lock and erases from cam.open while the loop
        // runs.
        handles = cam.open;
    }
    for (HToupcam h : handles)
        Toupcam_Close(h);
    std::lock_guard<std::mutex> g(lock);
    cam = Camera();
}

// Merges into the current settings: a missing key, or one of the wrong type, keeps the present
// value rather than the default. Without a JSON object nothing changes.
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
    cam.scenarioLoaded = true;
    cam.present = o.value("camera").toBool(cam.present);
    cam.width = o.value("width").toInt(cam.width);
    cam.height = o.value("height").toInt(cam.height);
    cam.fps = o.value("fps").toDouble(cam.fps);
    cam.pattern = o.value("pattern").toBool(cam.pattern);
    cam.pixelsPerMm = o.value("pixelsPerMm").toDouble(cam.pixelsPerMm);
    cam.focusZ = o.value("focusZ").toDouble(cam.focusZ);
    cam.blurPerMm = o.value("blurPerMm").toDouble(cam.blurPerMm);
    const QJsonObject e = o.value("exposure").toObject();
    cam.expMin = unsigned(e.value("min").toDouble(cam.expMin));
    cam.expMax = unsigned(e.value("max").toDouble(cam.expMax));
    cam.expDef = unsigned(e.value("default").toDouble(cam.expDef));
    cam.awbTemp = o.value("awbTemp").toInt(cam.awbTemp);
    cam.awbTint = o.value("awbTint").toInt(cam.awbTint);
    cam.failGetSize = o.value("failGetSize").toBool(cam.failGetSize);
    cam.failStartPull = o.value("failStartPull").toBool(cam.failStartPull);
    cam.failPulls = o.value("failPulls").toInt(cam.failPulls);
    // Only the size falls back to its default; the other keys stay applied although the result is
    // false.
    if (cam.width < 1 || cam.height < 1 || cam.width > 16384 || cam.height > 16384) {
        if (error)
            *error = "frame size out of range";
        cam.width = 1280;
        cam.height = 960;
        return false;
    }
    return true;
}

// Expands to a whole function body run under the lock. Statements are parted by semicolons, as a
// comma outside parentheses would start another macro argument.
#define SIM_SET(body)                        \
    {                                        \
        std::lock_guard<std::mutex> g(lock); \
        body;                                \
    }

// Looked at by enumeration and opening only; a handle already open goes on streaming.
void setCamera(bool present) SIM_SET(cam.present = present)
void setFrameSize(int width, int height) SIM_SET(cam.width = width; cam.height = height)
void setFrameRate(double fps) SIM_SET(cam.fps = fps)
void setPattern(bool on) SIM_SET(cam.pattern = on)
void setFailGetSize(bool fail) SIM_SET(cam.failGetSize = fail)
void setFailStartPull(bool fail) SIM_SET(cam.failStartPull = fail)
void failNextPulls(int n) SIM_SET(cam.failPulls = n)
void setExposureRange(unsigned min, unsigned max, unsigned def) SIM_SET(cam.expMin = min; cam.expMax = max; cam.expDef = def)
void setAwbResult(int temp, int tint) SIM_SET(cam.awbTemp = temp; cam.awbTint = tint)
void setScenePositionProvider(std::function<bool(double mm[3])> provider) SIM_SET(cam.provider = std::move(provider))
void setFocus(double focusZMm, double blurPerMm, double pixelsPerMm)
    SIM_SET(cam.focusZ = focusZMm; cam.blurPerMm = blurPerMm; cam.pixelsPerMm = pixelsPerMm)

QStringList callLog() { std::lock_guard<std::mutex> g(lock); return cam.log; }
void clearLog() SIM_SET(cam.log.clear())
int openHandles() { std::lock_guard<std::mutex> g(lock); return int(cam.open.size()); }
// Raised just before each callback, so the first callback already reads 1. clearLog leaves it
// alone; reset sets it to 0.
int framesAnnounced() { std::lock_guard<std::mutex> g(lock); return cam.frames; }
int autoExposure() { std::lock_guard<std::mutex> g(lock); return cam.autoExposure; }
unsigned exposureTime() { std::lock_guard<std::mutex> g(lock); return cam.exposure; }
int temperature() { std::lock_guard<std::mutex> g(lock); return cam.temp; }
int tint() { std::lock_guard<std::mutex> g(lock); return cam.tint; }
int hue() { std::lock_guard<std::mutex> g(lock); return cam.hue; }
int brightness() { std::lock_guard<std::mutex> g(lock); return cam.brightness; }
int contrast() { std::lock_guard<std::mutex> g(lock); return cam.contrast; }

int stride24(int width)
{
    // Rounds the row's bits up to whole 32-bit words: a width of 5 has 120 bits, (120 + 31) / 32
    // is 4 words, so 16 bytes for 15 of pixels.
    return ((width * 24 + 31) / 32) * 4;
}

} // namespace ToupcamSim
