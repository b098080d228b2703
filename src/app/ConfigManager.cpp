/*
 * Keeps the program's settings in ini files and a registry store and serves them through typed
 * getters and setters. A typical getter goes through read(), which puts the default in place of an
 * unusable value; a typical setter goes through write(), which stores its values and then flushes
 * the file or holds it. Files for single devices and boards are opened on first use and cached,
 * with a general file as the fallback. Troubles with a file end in noteTrouble(), which signals
 * them or keeps the text for the first listener. One recursive mutex guards this state, because
 * the methods call each other while holding it.
 */
#include "app/ConfigManager.h"

#include "app/AppPaths.h"
#include "app/ReplacementFile.h"
#include "app/FileDialogFolders.h"
#include "platform/registry/RegistryStore.h"
#include "app/SafeNames.h"
#include "app/SpectrumAdvancedSetting.h"
#include "app/WorkbenchState.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMetaMethod>
#include <QSettings>
#include <QStringList>
#include <QTemporaryFile>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The one store of the program, made by getInstance() and deleted by resetInstance(). Both hold
// instanceLock, so two threads cannot build two stores over the same files.
ConfigManager *theStore = nullptr;
std::mutex instanceLock;

// A settings file that does not read as ini text (a torn or hand-damaged file)
// leaves QSettings in FormatError for good, which hides every later write error.
// So the keys it could read are written to a new file beside it, which replaces
// it; the file then opens clean. False when the folder or file cannot take that.
bool rewriteDamagedIni(const QString &path, const QSettings &damaged)
{
    // The work file lies in the folder of the damaged one, because rename() can only replace a
    // file within one file system.
    QTemporaryFile work(path + ".XXXXXX");
    // With automatic removal off, this function alone settles what becomes of the work file:
    // renamed over the damaged file on success, removed below on failure.
    work.setAutoRemove(false);
    if (!work.open())
        return false;
    // The name exists only after open() has filled in the template. The handle is then closed, as
    // the settings object opens the file by its name.
    const QString workPath = work.fileName();
    work.close();
    bool ok = true;
    {
        // This object lives in a block of its own so that it is gone before the rename; otherwise
        // its destructor could still write to the old work path.
        QSettings clean(workPath, QSettings::IniFormat);
        clean.setIniCodec("UTF-8");
        // allKeys() lists the keys of all groups with the group in front, such as
        // "Plot/xaxis_min", so the groups are carried over without being opened one by one.
        for (const QString &key : damaged.allKeys())
            clean.setValue(key, damaged.value(key));
        // Write errors show in status() only once the values have really gone to disk, so the sync
        // has to come before the test.
        clean.sync();
        ok = clean.status() == QSettings::NoError;
    }
    if (ok) {
        // A temporary file is readable by its owner only. Taking over the permissions of the old
        // file keeps the settings open to whoever could read them before.
        QFile::setPermissions(workPath, QFile::permissions(path));
        // The system's rename() replaces an existing target in one step, so a crash leaves either
        // the old or the new file. QFile::rename() would refuse because the target exists.
        ok = ::rename(QFile::encodeName(workPath).constData(), QFile::encodeName(path).constData()) == 0;
    }
    if (!ok)
        QFile::remove(workPath);
    return ok;
}

// Why a settings file did not open as it lay.
enum class IniTrouble {
    // Also the answer when damaged text was rewritten successfully; that case leaves a warning in
    // the log but no message for the operator.
    None,
    // Not text this program or an editor writes (NUL or other control bytes): moved aside, the
    // defaults hold.
    Unreadable,
    // The same, but lines of it read as settings (a file torn after its good lines): moved aside,
    // and those lines kept.
    Salvaged,
    // A FIFO, device or socket: never opened (a read would wait for ever); the settings of this
    // run are kept in memory only.
    NotRegular,
    // Damaged and it cannot be replaced: it cannot take the settings either.
    NotRewritable
};

// The ini files the store writes are UTF-8 text with every control character escaped; the
// largest of them holds some kilobytes.
constexpr qint64 LargestIniBytes = 16 << 20;

// Judges a file by its bytes before QSettings sees it. Tab, line feed and carriage return are the
// only control bytes let through, so one NUL is enough to fail. An empty file passes, and so do
// bytes from 0x80 up, which UTF-8 needs.
bool looksLikeIniText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true; // not readable at all: the settings object reports it
    // Tested before readAll(), so that a huge file is never loaded into memory. The limit itself,
    // 16 << 20 = 16777216 bytes, is still accepted.
    if (file.size() > LargestIniBytes)
        return false;
    const QByteArray bytes = file.readAll();
    for (const char c : bytes) {
        // Plain char may be signed: the UTF-8 byte 0xC3 would then compare as -61, fall below 0x20
        // and condemn a good file. As unsigned it is 195.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r')
            return false;
    }
    return true;
}

// The lines of damaged ini bytes that read as settings text: UTF-8 without control bytes, each a
// section, a key and its value, a comment or blank. A file torn in a crash (NUL bytes after its
// good lines) keeps the lines it held before the damage; countsKept is how many hold something.
QByteArray readableIniLines(const QByteArray &bytes, int *countsKept)
{
    QByteArray kept;
    *countsKept = 0;
    // Only the line feed is taken off; a carriage return stays in the line and goes back out with
    // it. A text ending in a line feed gives one more empty piece, so "a=1\n" comes out with a
    // blank line after it.
    for (const QByteArray &line : bytes.split('\n')) {
        bool clean = true;
        for (const char c : line) {
            const auto b = static_cast<unsigned char>(c);
            if (b < 0x20 && b != '\t' && b != '\r') {
                clean = false;
                break;
            }
        }
        if (!clean)
            continue;
        // fromUtf8() does not fail on broken bytes but puts the replacement character in their
        // place, so finding that character means that the line was damaged.
        const QString text = QString::fromUtf8(line);
        if (text.contains(QChar::ReplacementCharacter))
            continue;
        const QString plain = text.trimmed();
        const bool section = plain.startsWith('[') && plain.endsWith(']');
        // An equals sign at position 0 has no key before it, so a line such as "=5" is not a
        // setting and is dropped. "a=" counts as a key with an empty value.
        const bool key = plain.indexOf('=') > 0;
        if (!plain.isEmpty() && !section && !key && !plain.startsWith(';') && !plain.startsWith('#'))
            continue;
        // The bytes are kept as they were, not the trimmed text. Comments and blank lines are kept
        // too but not counted, so a file with nothing else gives a count of 0 and its caller turns
        // to the defaults.
        kept += line + '\n';
        if (section || key)
            ++*countsKept;
    }
    return kept;
}

// Opens an ini file after up to three checks: the kind of the file, its bytes, then whether
// QSettings could parse it. The result is never null, even when trouble is reported, so callers
// can always read defaults from it and set values. The caller owns the object, and trouble must
// point to a variable.
QSettings *openIni(const QString &path, IniTrouble *trouble)
{
    *trouble = IniTrouble::None;
    const QFileInfo info(path);
    // A missing file is no trouble: QSettings creates it on the first write. Only something that
    // exists and is neither a file nor a directory is turned away here, judged without opening it.
    if (info.exists() && !info.isFile() && !info.isDir()) {
        qWarning().noquote() << "settings file is not a regular file, not opened:" << path;
        *trouble = IniTrouble::NotRegular;
        // No file name: values live for the run, and nothing touches the special file.
        auto *memoryOnly = new QSettings(QString(), QSettings::IniFormat);
        memoryOnly->setIniCodec("UTF-8");
        return memoryOnly;
    }
    if (info.isFile() && !looksLikeIniText(path)) {
        // Kept beside for whoever wants to look at it; what of it still reads as settings holds
        // from here on, the defaults for the rest.
        const QString aside = path + ".unreadable";
        // QFile::rename() does not overwrite, so an older copy under this name has to go first.
        // Only the latest damaged file is therefore kept.
        QFile::remove(aside);
        if (QFile::rename(path, aside)) {
            QFile damaged(aside);
            int keys = 0;
            // A file above the limit is moved aside but not searched for readable lines: the count
            // stays 0 and the branch for the defaults follows.
            const QByteArray readable = damaged.open(QIODevice::ReadOnly) && damaged.size() <= LargestIniBytes
                                            ? readableIniLines(damaged.readAll(), &keys)
                                            : QByteArray();
            damaged.close();
            std::string error;
            // The readable lines are written back only if at least one section or key was among
            // them. When they are not written, nothing lies at the path any more, and the settings
            // object opened below starts out empty.
            if (keys > 0
                && ReplacementFile::writeWhole(QFile::encodeName(path).toStdString(), readable.constData(),
                                               std::size_t(readable.size()), &error)) {
                qWarning().noquote() << "settings file damaged, moved to" << aside << "and its" << keys
                                     << "readable lines kept";
                *trouble = IniTrouble::Salvaged;
            } else {
                qWarning().noquote() << "settings file unreadable, moved to" << aside << "and the defaults used";
                *trouble = IniTrouble::Unreadable;
            }
        } else {
            *trouble = IniTrouble::NotRewritable;
        }
    }
    auto *settings = new QSettings(path, QSettings::IniFormat);
    // The codec is set before any value is read or written. Without one, Qt takes ini bytes as
    // Latin-1, and Chinese text stored as UTF-8 would come out garbled.
    settings->setIniCodec("UTF-8");
    // Only a format error is dealt with here. A file that may not be read passes with its access
    // error, which flushOrHold() reports at the first write.
    if (settings->status() != QSettings::FormatError)
        return settings;
    qWarning().noquote() << "settings file damaged, rewriting the keys it holds:" << path;
    if (!rewriteDamagedIni(path, *settings)) {
        *trouble = IniTrouble::NotRewritable;
        return settings;
    }
    // The format error stays with the old object even though the file is now clean, so a fresh
    // object takes its place.
    delete settings;
    settings = new QSettings(path, QSettings::IniFormat);
    settings->setIniCodec("UTF-8");
    return settings;
}

// A text that holds commas is written quoted, but a hand-edited file may hold it
// unquoted, which the ini reader splits into a list: join it back as it was written.
QString variantText(const QVariant &v)
{
    // A hand-written line such as concentrationparam=sample,263,10,10 arrives as a list of four
    // texts and leaves here as "sample,263,10,10". Without this, toString() on the list would give
    // an empty text.
    if (v.type() == QVariant::StringList)
        return v.toStringList().join(',');
    return v.toString();
}

// A stored value that does not convert to the type of its key's default (a hand
// edit such as "specparallelmode=1e99" or "normal_exit=-") counts as absent, so
// the key reads as its default instead of as 0.
QVariant usableOr(const QVariant &stored, const QVariant &def)
{
    if (!def.isValid() || !stored.isValid())
        return stored.isValid() ? stored : def;
    bool ok = true;
    switch (int(def.type())) {
    case QMetaType::Bool:
        // QVariant takes nearly any non-empty text for true, so a stray "-" would switch an option
        // on. Only the four spellings below are accepted, in any letter case; "yes" falls back to
        // the default.
        if (stored.type() == QVariant::String) {
            const QString text = stored.toString().trimmed().toLower();
            ok = text == "true" || text == "false" || text == "1" || text == "0";
        } else {
            ok = stored.canConvert<bool>();
        }
        break;
    case QMetaType::Int:
        // Only ok matters here; the number is dropped and converted again by the caller. A text
        // such as "12x" clears ok, and so does one too large for the type.
        stored.toInt(&ok);
        break;
    case QMetaType::UInt:
        stored.toUInt(&ok);
        break;
    case QMetaType::LongLong:
        stored.toLongLong(&ok);
        break;
    case QMetaType::ULongLong:
        stored.toULongLong(&ok);
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        // The left side runs first and sets ok, which is then read on the right. Qt also converts
        // "inf" and "nan" to doubles, so the test for a finite number is what keeps them out of
        // ranges and times.
        ok = std::isfinite(stored.toDouble(&ok)) && ok;
        break;
    // Defaults of other types, texts above all, have no form to check, so whatever is stored is
    // taken.
    default:
        break;
    }
    // The stored value keeps its own type, for a value read from an ini file mostly a text; the
    // caller still has to convert it.
    return ok ? stored : def;
}

// The twenty plot colours used while no list of the user's own is stored. nextPlotColor() relies
// on this list not being empty when it falls back to the first colour.
const QList<QColor> &builtInPalette()
{
    static const QList<QColor> palette = {
        {128, 255, 0}, {0, 0, 0}, {0, 247, 62}, {0, 232, 232}, {0, 128, 192},
        {128, 128, 192}, {255, 0, 255}, {128, 64, 64}, {255, 128, 64}, {0, 191, 0},
        {0, 128, 128}, {0, 64, 128}, {128, 128, 255}, {255, 0, 128}, {0, 0, 128},
        {128, 0, 128}, {128, 0, 255}, {0, 64, 0}, {64, 128, 128}, {128, 128, 64}};
    return palette;
}

} // namespace

// Creates the store on the first call. Its constructor runs with instanceLock held, and that mutex
// is not recursive, so nothing called from the constructor may call getInstance() again.
ConfigManager *ConfigManager::getInstance()
{
    std::lock_guard<std::mutex> guard(instanceLock);
    if (!theStore)
        theStore = new ConfigManager();
    return theStore;
}

// Deleting the store writes its files, and the next getInstance() reads them afresh. Pointers to
// the store or to its settings objects that callers still hold are invalid afterwards.
void ConfigManager::resetInstance()
{
    std::lock_guard<std::mutex> guard(instanceLock);
    delete theStore;
    theStore = nullptr;
}

// Opens the three general files at once, while device and board files wait until they are asked
// for. Nobody can be connected yet, so any trouble met here is kept for connectNotify() to pass
// on.
ConfigManager::ConfigManager()
    : QObject(nullptr)
{
    registry = new RegistryStore();
    dataDir = AppPaths::dataDir();
    QDir().mkpath(dataDir);
    const QString names[3] = {"/soft.ini", "/pulseBoard.ini", "/general_device.ini"};
    // Runs parallel to names: entry i receives the file named by entry i, so both arrays must be
    // changed together.
    QSettings **files[3] = {&softIni, &pulseBoardIni, &generalDeviceIni};
    for (int i = 0; i < 3; ++i)
        *files[i] = openIniTold(dataDir + names[i]);
}

ConfigManager::~ConfigManager()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    // Every file is written below, a held one too.
    heldFiles.clear();
    // A cache may hold the general file itself, put there when a folder could not be created, and
    // possibly under several names. Those entries are skipped, because the general files are
    // deleted once in the loop further down.
    auto dropCache = [](QMap<QString, QSettings *> &cache, QSettings *fallback) {
        for (QSettings *s : cache) {
            if (s != fallback) {
                s->sync();
                delete s;
            }
        }
        cache.clear();
    };
    dropCache(deviceSettingsCache, generalDeviceIni);
    dropCache(boardSettingsCache, pulseBoardIni);
    // The general files go last: the caches above may still point to them, and dropCache compares
    // against those pointers.
    for (QSettings *s : {softIni, pulseBoardIni, generalDeviceIni}) {
        s->sync();
        delete s;
    }
    delete registry;
}

// ---- file choice ----------------------------------------------------------------

QSettings *ConfigManager::openDeviceFile(const QString &folderBase, QMap<QString, QSettings *> &cache,
                                         const QString &name, QSettings *fallback)
{
    // The cache uses the name as given; the sanitised form serves only for the folder. Asking
    // again for the same name returns the same object, so values not yet written are seen by every
    // caller.
    auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return it.value();
    // An empty name belongs to no folder. The null result reaches the callers of deviceSettings(),
    // setCurrentDevice() and pulseBoardSettings(), which must be ready for it.
    if (name.isEmpty())
        return nullptr;
    const QString folder = folderBase + "/" + sanitizeFileName(name);
    QSettings *settings = fallback;
    if (QDir(folder).exists() || QDir().mkpath(folder)) {
        settings = openIniTold(QDir(folder).absolutePath() + "/device.ini");
    } else {
        qWarning() << "settings folder cannot be created, using the fallback for" << name;
    }
    // The fallback is cached as well, so a folder that could not be made is not tried again for
    // this name as long as the store lives.
    cache.insert(name, settings);
    return settings;
}

QSettings *ConfigManager::deviceSettings(const QString &name)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return openDeviceFile(dataDir, deviceSettingsCache, name, generalDeviceIni);
}

// Picks the file for calls that may leave the device out. A given name opens that device's own
// file; an empty one means the current device if its file is open, else general_device.ini. Unlike
// deviceSettings(), it never returns null.
QSettings *ConfigManager::settingsForDevice(const QString &name)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!name.isEmpty())
        return deviceSettings(name);
    return deviceSettingsCache.value(currentDevice, generalDeviceIni);
}

// Makes a device the one meant by an empty name and opens its file, so that settingsForDevice()
// finds it in the cache. An empty name unselects the device: later calls without a name use the
// general file, and the result here is null.
QSettings *ConfigManager::setCurrentDevice(const QString &name)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    currentDevice = name;
    return deviceSettings(name);
}

QString ConfigManager::getCurrentDevice() const
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return currentDevice;
}

// Board folders lie in the same data folder as device folders, so a board and a device of the same
// name share one device.ini, through two settings objects.
QSettings *ConfigManager::pulseBoardSettings(const QString &board)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return openDeviceFile(dataDir, boardSettingsCache, board, pulseBoardIni);
}

// Without a board name, the current device's name is looked up among the open boards. This finds
// something only if a board was opened under that same name; otherwise pulseBoard.ini serves.
QSettings *ConfigManager::settingsForPulseBoard(const QString &board)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!board.isEmpty())
        return pulseBoardSettings(board);
    return boardSettingsCache.value(currentDevice, pulseBoardIni);
}

// Takes the folder from the chosen file, so while no device is current an empty name gives the
// data folder itself.
QString ConfigManager::getDeviceDir(const QString &name)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return QFileInfo(settingsForDevice(name)->fileName()).absolutePath();
}

QString ConfigManager::getAdjustFilesDir()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    const QString dir = getDeviceDir(QString()) + "/adjustfiles";
    QDir().mkpath(dir);
    return dir;
}

// Gives the raw value without a default or a type check; a missing key comes back as an invalid
// QVariant, which callers can tell from a stored one.
QVariant ConfigManager::getDeviceValue(const QString &key, const QString &group, const QString &name)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    QSettings *s = settingsForDevice(name);
    s->beginGroup(group);
    const QVariant v = s->value(key);
    s->endGroup();
    return v;
}

void ConfigManager::setDeviceValue(const QString &key, const QVariant &value, const QString &group, const QString &name)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    QSettings *s = settingsForDevice(name);
    s->beginGroup(group);
    s->setValue(key, value);
    s->endGroup();
    // From here this write behaves like one from write(): it is flushed now, or noted for
    // writeHeld() while writes are held.
    flushOrHold(s);
}

// ---- accessor pattern -----------------------------------------------------------

QVariant ConfigManager::read(QSettings *file, const char *group, const QString &key, const QVariant &def)
{
    // The open group is part of the shared settings object. The lock must last from beginGroup()
    // to endGroup(), or another thread would read or write its keys inside this group.
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (group)
        file->beginGroup(group);
    // The default goes in twice: value() returns it for a missing key, and usableOr() returns it
    // for a key whose text does not convert.
    const QVariant v = usableOr(file->value(key, def), def);
    if (group)
        file->endGroup();
    return v;
}

// Opens a file and turns what went wrong into a message for the operator. The path serves as the
// key in failedFiles, so a later successful write to the same file clears the entry.
QSettings *ConfigManager::openIniTold(const QString &path)
{
    IniTrouble trouble = IniTrouble::None;
    QSettings *settings = openIni(path, &trouble);
    const QString shown = QDir::toNativeSeparators(path);
    switch (trouble) {
    case IniTrouble::None:
        break;
    case IniTrouble::Unreadable:
        noteTrouble(tr("设置文件无法读取，已恢复默认设置 %1").arg(shown), path);
        break;
    case IniTrouble::Salvaged:
        noteTrouble(tr("设置文件部分损坏，已保留可读的设置，其余恢复默认 %1").arg(shown), path);
        break;
    case IniTrouble::NotRegular:
        noteTrouble(tr("设置文件不是普通文件，设置不会保存 %1").arg(shown), path);
        break;
    // A file that cannot be replaced is reported as a failed write, with the same text a later
    // failed flush would give, so the operator is not told twice.
    case IniTrouble::NotRewritable:
        noteWriteResult(false, path);
        break;
    }
    return settings;
}

// Keeps the record of files that cannot be written. A success takes only its own file off, and the
// text of lastError() is cleared when no failing file is left: if A and B failed and A recovers,
// the error still stands.
void ConfigManager::noteWriteResult(bool written, const QString &fileName)
{
    // A settings object without a file stands for a special file refused when it was opened,
    // which was told then.
    if (fileName.isEmpty())
        return;
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (written) {
        failedFiles.remove(fileName);
        if (failedFiles.isEmpty())
            failure.clear();
        return;
    }
    qWarning().noquote() << "settings not saved:" << fileName;
    noteTrouble(tr("设置无法写入文件 %1").arg(QDir::toNativeSeparators(fileName)), fileName);
}

// Takes over every new text for lastError() but announces a file only when it is not yet in
// failedFiles. Without that rule, each setter call on a full disk would raise another message.
void ConfigManager::noteTrouble(const QString &text, const QString &fileName)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    failure = text;
    // The operator hears of a file once, until it can be written again.
    if (failedFiles.contains(fileName))
        return;
    failedFiles.insert(fileName);
    // If nobody is connected the signal would be lost, so the text is kept until connectNotify()
    // runs. Only the latest such text is kept. The signal goes out with the lock held, which a
    // slot in the same thread can take again because the mutex is recursive.
    if (isSignalConnected(QMetaMethod::fromSignal(&ConfigManager::settingsNotSaved)))
        Q_EMIT settingsNotSaved(failure);
    else
        unheardFailure = failure;
}

QString ConfigManager::lastError() const
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return failure;
}

void ConfigManager::connectNotify(const QMetaMethod &signal)
{
    // A failure met before anyone listened (at start-up, before the window) is told to the first listener.
    if (signal != QMetaMethod::fromSignal(&ConfigManager::settingsNotSaved))
        return;
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (unheardFailure.isEmpty())
        return;
    const QString text = unheardFailure;
    unheardFailure.clear();
    // Qt calls this function from inside connect(), so the signal is queued and sent from the
    // event loop, after connect() has returned. The text was cleared above, so only the first
    // listener triggers it, and the call is dropped if the store is deleted before it runs.
    QMetaObject::invokeMethod(this, [this, text] { Q_EMIT settingsNotSaved(text); }, Qt::QueuedConnection);
}

// Registry values go straight to their store: holdWrites() does not delay them. The result of
// setValue() is recorded in the same way as that of an ini file.
void ConfigManager::writeRegistry(const QString &name, const QVariant &value)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    noteWriteResult(registry->setValue(name, value), registry->fileName());
}

// Stores several values of one group under one lock and with one flush, so a reader in another
// thread never sees half of a set. With flush false, the values stay in the settings object until
// something syncs it.
void ConfigManager::write(QSettings *file, const char *group, KeyValues values, bool flush)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (group)
        file->beginGroup(group);
    for (const auto &kv : values)
        file->setValue(kv.first, kv.second);
    if (group)
        file->endGroup();
    if (flush)
        flushOrHold(file);
}

void ConfigManager::flushOrHold(QSettings *file)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (writesHeld) {
        // A file is noted once however many values are set in it, so many setter calls during a
        // hold cost one write per file at the end.
        if (!heldFiles.contains(file))
            heldFiles.append(file);
        return;
    }
    // sync() returns nothing, so the status afterwards is the only sign of whether the file took
    // the values.
    file->sync();
    noteWriteResult(file->status() == QSettings::NoError, file->fileName());
}

// Starts collecting writes, for instance around many setters in a row. New values can be read at
// once, since they are already in the settings objects. Holds are not counted: one writeHeld()
// ends them, however often this was called.
void ConfigManager::holdWrites()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    writesHeld = true;
}

void ConfigManager::writeHeld()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    // The flag has to fall first, because flushOrHold() would otherwise put each file back on the
    // list instead of writing it.
    writesHeld = false;
    const QList<QSettings *> files = heldFiles;
    heldFiles.clear();
    for (QSettings *file : files)
        flushOrHold(file);
}

QVariant ConfigManager::readSoft(const char *group, const char *key, const QVariant &def)
{
    return read(softIni, group, key, def);
}

void ConfigManager::writeSoft(const char *group, KeyValues values)
{
    write(softIni, group, values);
}

QVariant ConfigManager::readDevice(const QString &name, const char *group, const char *key, const QVariant &def)
{
    // Taken before the file is chosen, so the current device cannot change between the choice and
    // the read. read() takes the same lock again, which a recursive mutex allows.
    std::lock_guard<std::recursive_mutex> guard(lock);
    return read(settingsForDevice(name), group, key, def);
}

void ConfigManager::writeDevice(const QString &name, const char *group, KeyValues values)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    write(settingsForDevice(name), group, values);
}

// One getter/setter pair per key. A stored text that does not convert reads as the default.
#define SOFT_PAIR(Type, conv, Name, group, key, def)                                   \
    Type ConfigManager::get##Name() { return readSoft(group, key, def).conv(); }      \
    void ConfigManager::set##Name(Type value) { writeSoft(group, {{key, value}}); }

// Texts pass through variantText(), so a comma list typed without quotes still reads as one text.
// No stored text is rejected, as usableOr() checks only numbers and switches.
#define SOFT_TEXT(Name, group, key, def)                                                  \
    QString ConfigManager::get##Name() { return variantText(readSoft(group, key, def)); } \
    void ConfigManager::set##Name(const QString &value) { writeSoft(group, {{key, value}}); }

// An empty name stands for the current device, or for general_device.ini when there is none, as
// settingsForDevice() decides at each call.
#define DEVICE_PAIR(Type, conv, Name, group, key, def)                                           \
    Type ConfigManager::get##Name(const QString &name) { return readDevice(name, group, key, def).conv(); } \
    void ConfigManager::set##Name(Type value, const QString &name) { writeDevice(name, group, {{key, value}}); }

// The registry store is not handed to read(), so the getter takes the lock and applies usableOr()
// itself. Writes go through writeRegistry() and are therefore never held.
#define REGISTRY_PAIR(Type, conv, Name, key, def)                                       \
    Type ConfigManager::get##Name() { std::lock_guard<std::recursive_mutex> g(lock); return usableOr(registry->value(key, def), def).conv(); } \
    void ConfigManager::set##Name(Type value) { writeRegistry(key, value); }

// A null group makes read() and write() skip beginGroup(), which puts the key at the top level of
// the file.
static constexpr const char *NoGroup = nullptr;

// ---- soft.ini, no group -----------------------------------------------------------

SOFT_PAIR(bool, toBool, 532LaserPowerAdjust, NoGroup, "532_laser_power_adjust", true)
SOFT_PAIR(int, toInt, BaselineMode, NoGroup, "BaselineMode", 0)
SOFT_PAIR(bool, toBool, BatchCollect, NoGroup, "batchcollect", false)
SOFT_TEXT(CameraSettings, NoGroup, "camerasettings", "0,6,6235,1104,0,0,0,0,1")
SOFT_PAIR(int, toInt, Collect, NoGroup, "collect", 0)
SOFT_TEXT(ConcentrationParam, NoGroup, "concentrationparam", "sample,263,10,10")
SOFT_PAIR(double, toDouble, FwhmShift, NoGroup, "FWHM_shift", 0.0)
SOFT_PAIR(double, toDouble, FwhmWavelength, NoGroup, "FWHM_wavelength", 0.0)
SOFT_TEXT(FastSavePath, NoGroup, "fastsavepath", QString())
SOFT_PAIR(int, toInt, IdentifyAlgorithm, NoGroup, "identify_algorithm", 0)
SOFT_PAIR(bool, toBool, IntegralTimeUnitSelfAdaption, NoGroup, "integral_time_unit_self_adaption", true)
SOFT_PAIR(int, toInt, Laser, NoGroup, "laser", 0)
SOFT_PAIR(int, toInt, MinPeak, NoGroup, "minpeak", 0)
SOFT_PAIR(int, toInt, MotorAxisType, NoGroup, "motoraxistype", 0)
SOFT_PAIR(int, toInt, MultiSpectrum, NoGroup, "multispectrum", 0)
SOFT_PAIR(int, toInt, NormalExit, NoGroup, "normal_exit", 1)
int ConfigManager::getRunningMode()
{
    return readSoft(NoGroup, "running_mode", 1).toInt();
}

void ConfigManager::setRunningMode(int mode)
{
    writeSoft(NoGroup, {{"running_mode", mode}});
}

// Loads the stored mode into the state and from then on stores each mode the state reports. The
// connection comes second, so a signal raised by the first line does not write the value just read
// back to the file.
void ConfigManager::keepRunningMode(WorkbenchState &state)
{
    state.chooseRunningMode(getRunningMode());
    connect(&state, &WorkbenchState::runningModeChosen, this, &ConfigManager::setRunningMode);
}
SOFT_PAIR(int, toInt, Snr, NoGroup, "snr", 100)
SOFT_PAIR(int, toInt, SpecParallelMode, NoGroup, "specparallelmode", 3)
SOFT_PAIR(int, toInt, SqliteEndPoint, NoGroup, "sqliteEndPoint", 0)
SOFT_PAIR(bool, toBool, StrayLightCorrection, NoGroup, "stray_light_correction", true)
SOFT_PAIR(int, toInt, UsingYAxisNonlinear, NoGroup, "using_y_axis_nonlinear", 0)
SOFT_PAIR(bool, toBool, WhiteboardSaveLocal, NoGroup, "WhiteboardSaveLocal", false)
SOFT_PAIR(int, toInt, XOffsetEnable, NoGroup, "XOffsetEnable", 0)

bool ConfigManager::getAutoIntegralTime(unsigned int *maxIntensity)
{
    // One lock covers both reads, so the switch and its limit come from the same
    // setAutoIntegralTime() call. The limit's default is unsigned, which makes usableOr() reject a
    // hand-written "-5" and return 30000.
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (maxIntensity)
        *maxIntensity = readSoft(NoGroup, "auto_integral_time_max_intensity", 30000u).toUInt();
    return readSoft(NoGroup, "auto_integral_time", false).toBool();
}

void ConfigManager::setAutoIntegralTime(bool on, unsigned int maxIntensity)
{
    writeSoft(NoGroup, {{"auto_integral_time", on}, {"auto_integral_time_max_intensity", maxIntensity}});
}

bool ConfigManager::getBaudrateEditable()
{
    return readSoft(NoGroup, "baudrate_editable", false).toBool();
}

int ConfigManager::getRITMode()
{
    return readSoft(NoGroup, "RITMode", 0).toInt();
}

void ConfigManager::setRITMode(int mode)
{
    // Not flushed and not put on the held list: the value can be read at once but reaches the disk
    // with the next sync of soft.ini, such as that of any other setter of this file or of the
    // destructor.
    write(softIni, NoGroup, {{"RITMode", mode}}, false);
}

// Reduces a chosen file to its folder with forward slashes: "C:\data\run.txt" becomes "C:/data". A
// path without a dot is taken for a folder and keeps its last part, and a bare "run.txt" stays as
// it is because it has no slash.
QString ConfigManager::cleanDialogPath(const QString &path) const
{
    QString p = path;
    p.replace('\\', '/');
    if (p.contains('.')) {
        const int slash = p.lastIndexOf('/');
        if (slash >= 0)
            p = p.left(slash);
    }
    return p;
}

QString ConfigManager::getLastExportPath()
{
    return variantText(readSoft(NoGroup, "last_export_path", FileDialogFolders::documentsFolder()));
}

void ConfigManager::setLastExportPath(const QString &path)
{
    // Qt's file dialogs return an empty path when cancelled; leaving here keeps the folder used
    // last.
    if (path.isEmpty())
        return;
    writeSoft(NoGroup, {{"last_export_path", cleanDialogPath(path)}});
}

QString ConfigManager::getLastImportPath()
{
    return variantText(readSoft(NoGroup, "last_import_path", FileDialogFolders::documentsFolder()));
}

void ConfigManager::setLastImportPath(const QString &path)
{
    if (path.isEmpty())
        return;
    writeSoft(NoGroup, {{"last_import_path", cleanDialogPath(path)}});
}

// Parses the stored list once and then answers from the rainbow member, so an edit of the file
// while the program runs is not seen. The result always holds at least one colour.
QList<QColor> ConfigManager::getRainbowColors()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!rainbow.isEmpty())
        return rainbow;
    const QStringList parts = variantText(readSoft(NoGroup, "rainbow", "0")).split(',', Qt::KeepEmptyParts);
    // The default "0" and an empty text both give a single piece, which means that no list of the
    // user's own is stored.
    if (parts.size() <= 1) {
        rainbow = builtInPalette();
        return rainbow;
    }
    // The writer ends each colour with a comma, so the piece after the last comma is empty and
    // left out: "ff80ff00,ff000000," gives three pieces and two colours.
    for (int i = 0; i < parts.size() - 1; ++i) {
        bool ok = false;
        const quint64 value = parts.at(i).trimmed().toULongLong(&ok, 16);
        // The mask drops the alpha byte: ff80ff00 becomes 80ff00, that is 128, 255, 0. A piece
        // that is not hexadecimal turns black instead of being skipped, so the colours after it
        // keep their positions.
        const quint32 rgb = ok ? quint32(value & 0xffffffu) : 0u;
        rainbow.append(QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff));
    }
    return rainbow;
}

void ConfigManager::setRainbowColors(const QList<QColor> &colors)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    rainbow = colors;
    QString text;
    for (const QColor &c : colors) {
        // The alpha is written as ff whatever the colour had, which gives eight digits per colour:
        // 0, 128, 192 is stored as "ff0080c0".
        const quint32 argb = 0xff000000u | (quint32(c.red()) << 16) | (quint32(c.green()) << 8) | quint32(c.blue());
        text += QString::number(argb, 16) + ",";
    }
    writeSoft(NoGroup, {{"rainbow", text}});
    // An empty list is stored as "" and the built-in palette serves again.
    if (rainbow.isEmpty())
        rainbow = builtInPalette();
}

// Index -1 hands out the colours in turn, and any other index picks one without moving the turn.
// An index outside the palette gives the first colour.
QColor ConfigManager::nextPlotColor(int index)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    const QList<QColor> palette = getRainbowColors();
    if (index == -1) {
        int used = plotColorTurn;
        // The turn is checked when it is used, not when it is stored. After the last of twenty
        // colours it stands at 20 and wraps here, and a palette that has become shorter meanwhile
        // is covered by the same test.
        if (used >= palette.size())
            used = 0;
        plotColorTurn = used + 1;
        return palette.at(used);
    }
    if (index < 0 || index >= palette.size())
        return palette.at(0);
    return palette.at(index);
}

void ConfigManager::getXRadiationDataRange(double *start, double *end)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    // Either pointer may be null when the caller wants only the other bound; the same holds for
    // the other getters that return through pointers.
    if (start)
        *start = readSoft(NoGroup, "x_radiation_data_range_start", 0.0).toDouble();
    if (end)
        *end = readSoft(NoGroup, "x_radiation_data_range_end", 0.0).toDouble();
}

void ConfigManager::setXRadiationDataRange(double start, double end)
{
    writeSoft(NoGroup, {{"x_radiation_data_range_start", start}, {"x_radiation_data_range_end", end}});
}

// ---- soft.ini, "Plot" -------------------------------------------------------------

SOFT_PAIR(bool, toBool, XAxisAutoRange, "Plot", "xaxis_autorange", true)
SOFT_PAIR(double, toDouble, XAxisMin, "Plot", "xaxis_min", 0.0)
SOFT_PAIR(double, toDouble, XAxisMax, "Plot", "xaxis_max", 3200.0)
SOFT_PAIR(bool, toBool, YAxisAutoRange, "Plot", "yaxis_autorange", true)
SOFT_PAIR(double, toDouble, YAxisMin, "Plot", "yaxis_min", -10000.0)
SOFT_PAIR(double, toDouble, YAxisMax, "Plot", "yaxis_max", 70000.0)
int ConfigManager::getXAxisType()
{
    return readSoft("Plot", "xaxis_type", 0).toInt();
}

// Emits the signal after the value is stored, so a slot that asks the store gets the new type. It
// is sent even when the type is the same as before.
void ConfigManager::setXAxisType(int type)
{
    writeSoft("Plot", {{"xaxis_type", type}});
    Q_EMIT xAxisTypeChanged(type);
}

// Tells a stored 0 from the 0 that getXAxisType() gives when nothing is stored.
bool ConfigManager::hasXAxisType()
{
    // An unset key or one that does not read as a number is no unit.
    bool ok = false;
    readSoft("Plot", "xaxis_type", QVariant()).toString().toInt(&ok);
    return ok;
}

// Works in the opposite direction to keepRunningMode(): here the store leads and the state
// follows. The first line is needed because the signal reports only later calls of setXAxisType().
void ConfigManager::keepXAxisType(WorkbenchState &state)
{
    state.setXAxisType(getXAxisType());
    connect(this, &ConfigManager::xAxisTypeChanged, &state, &WorkbenchState::setXAxisType);
}
SOFT_PAIR(int, toInt, XAxisReversed, "Plot", "xAxisReversed", 0)
SOFT_PAIR(int, toInt, ShowFillPeak, "Plot", "showfillpeak", 0)
SOFT_PAIR(int, toInt, ShowPeakLine, "Plot", "showpeakline", 1)
SOFT_PAIR(int, toInt, ShowPeakX, "Plot", "showpeakx", 1)
SOFT_PAIR(int, toInt, ShowPeakY, "Plot", "showpeaky", 1)

int ConfigManager::getShowLegend()
{
    return readSoft("Plot", "show_legend", true).toBool() ? 1 : 0;
}

void ConfigManager::setShowLegend(bool on)
{
    writeSoft("Plot", {{"show_legend", on}});
}

// ---- soft.ini, "algorithms" -------------------------------------------------------

SOFT_PAIR(bool, toBool, AutoPress, "algorithms", "AutoPress", false)
SOFT_PAIR(bool, toBool, Derivative, "algorithms", "Derivative", false)
SOFT_PAIR(bool, toBool, DisplayNormalization, "algorithms", "DisplayNormalization", false)
int ConfigManager::getMultipleScattering()
{
    return readSoft("algorithms", "MultipleScattering", 2).toInt();
}

void ConfigManager::setMultipleScattering(int frames)
{
    writeSoft("algorithms", {{"MultipleScattering", frames}});
    Q_EMIT multipleScatteringChanged(frames);
}
// The chosen items of the processing panel's method boxes, so a restart runs the same chain.
SOFT_PAIR(int, toInt, InterpMethod, "algorithms", "interp_method", 0)
SOFT_PAIR(int, toInt, InterpStep, "algorithms", "interp_step", 0)
SOFT_PAIR(int, toInt, SmoothMethod, "algorithms", "smooth_method", 0)
SOFT_PAIR(int, toInt, DerivativeOrder, "algorithms", "derivative_order", 0)

// Step families read their parameters first and the state key last.
int ConfigManager::getBaseline(double *lambda, double *order)
{
    // The lock spans the reads so that state and parameters belong to the same setBaseline() call.
    // The state is -1 until one has been stored, which tells a fresh file from a stored 0.
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (lambda)
        *lambda = readSoft("algorithms", "baseline_lambda", QVariant()).toDouble();
    if (order)
        *order = readSoft("algorithms", "baseline_order", 2.0).toDouble();
    return readSoft("algorithms", "baseline", -1).toInt();
}

void ConfigManager::setBaseline(int state, double lambda, double order)
{
    writeSoft("algorithms", {{"baseline", state}, {"baseline_lambda", lambda}, {"baseline_order", order}});
}

int ConfigManager::getDforg(int *n, double *wg)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    // With no typed default there is nothing for usableOr() to check, so a missing or unreadable
    // parameter comes out as 0. The parameters of interp, kalmanFilter and smooth and the lambda
    // of baseline behave the same way.
    if (n)
        *n = readSoft("algorithms", "dforg_n", QVariant()).toInt();
    if (wg)
        *wg = readSoft("algorithms", "dforg_wg", QVariant()).toDouble();
    return readSoft("algorithms", "dforg", -1).toInt();
}

void ConfigManager::setDforg(int state, int n, double wg)
{
    writeSoft("algorithms", {{"dforg", state}, {"dforg_n", n}, {"dforg_wg", wg}});
}

int ConfigManager::getInterp(double *start, double *end)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (start)
        *start = readSoft("algorithms", "interp_start", QVariant()).toDouble();
    if (end)
        *end = readSoft("algorithms", "interp_end", QVariant()).toDouble();
    return readSoft("algorithms", "interp", -1).toInt();
}

void ConfigManager::setInterp(int state, double start, double end)
{
    // The three keys go out in one write, so a held or failed flush concerns them together.
    writeSoft("algorithms", {{"interp", state}, {"interp_start", start}, {"interp_end", end}});
}

int ConfigManager::getKalmanFilter(double *p, double *q, double *r)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (p)
        *p = readSoft("algorithms", "kalmanFilter_P", QVariant()).toDouble();
    if (q)
        *q = readSoft("algorithms", "kalmanFilter_Q", QVariant()).toDouble();
    if (r)
        *r = readSoft("algorithms", "kalmanFilter_R", QVariant()).toDouble();
    return readSoft("algorithms", "kalmanFilter", -1).toInt();
}

void ConfigManager::setKalmanFilter(int state, double p, double q, double r)
{
    writeSoft("algorithms", {{"kalmanFilter", state}, {"kalmanFilter_P", p}, {"kalmanFilter_Q", q}, {"kalmanFilter_R", r}});
}

void ConfigManager::getNormalization(bool *enable, int *type, double *peak, double *width)
{
    // Unlike the step families, this one has no -1 state: the switch is its own key, and peak and
    // width have working defaults of 500 and 20 before anything is stored.
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (enable)
        *enable = readSoft("algorithms", "Normalization_enable", false).toBool();
    if (type)
        *type = readSoft("algorithms", "Normalization_type", 0).toInt();
    if (peak)
        *peak = readSoft("algorithms", "Normalization_peak", 500.0).toDouble();
    if (width)
        *width = readSoft("algorithms", "Normalization_width", 20.0).toDouble();
}

void ConfigManager::setNormalization(bool enable, int type, double peak, double width)
{
    writeSoft("algorithms", {{"Normalization_enable", enable}, {"Normalization_type", type},
                             {"Normalization_peak", peak}, {"Normalization_width", width}});
}

int ConfigManager::getSmooth(double *lambda, double *order)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (lambda)
        *lambda = readSoft("algorithms", "smooth_lambda", QVariant()).toDouble();
    if (order)
        *order = readSoft("algorithms", "smooth_order", QVariant()).toDouble();
    return readSoft("algorithms", "smooth", -1).toInt();
}

void ConfigManager::setSmooth(int state, double lambda, double order)
{
    writeSoft("algorithms", {{"smooth", state}, {"smooth_lambda", lambda}, {"smooth_order", order}});
}

// ---- soft.ini, "OFS" --------------------------------------------------------------

SOFT_PAIR(bool, toBool, BaseLineAlignment, "OFS", "base_line_alignment", true)

double ConfigManager::getSplicePoint(int n)
{
    // The number becomes part of the key, so 1 reads "SplicePoints_1". The temporary byte array
    // lives to the end of the statement, which covers the whole read.
    return readSoft("OFS", QString::asprintf("SplicePoints_%d", n).toLatin1().constData(), 0.0).toDouble();
}

void ConfigManager::setSplicePoint(int n, double wavelength)
{
    const QByteArray key = QString::asprintf("SplicePoints_%d", n).toLatin1();
    writeSoft("OFS", {{key.constData(), wavelength}});
}

// Points are numbered from 1: a count of 3 reads SplicePoints_1 to SplicePoints_3. A point never
// stored is 0, so the result has exactly count entries, and none when count is 0 or less.
QVector<double> ConfigManager::getSplicePoints(int count)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    QVector<double> points;
    for (int n = 1; n <= count; ++n)
        points.append(getSplicePoint(n));
    return points;
}

// ---- soft.ini, "Export_Data_Format" -----------------------------------------------

bool ConfigManager::getXAxisClip(double *start, double *end)
{
    // Both bounds are handed out even when the answer is false, so a caller can show them while
    // clipping is off.
    std::lock_guard<std::recursive_mutex> guard(lock);
    const double s = readSoft("Export_Data_Format", "x_axis_clip_start", 0.0).toDouble();
    const double e = readSoft("Export_Data_Format", "x_axis_clip_end", 4096.0).toDouble();
    if (start)
        *start = s;
    if (end)
        *end = e;
    // A range from 4096 to 100, or one of zero width, switches clipping off whatever the stored
    // switch says, so a true answer promises start < end.
    if (!(s < e))
        return false;
    return readSoft("Export_Data_Format", "x_axis_clip_enable", false).toBool();
}

void ConfigManager::setXAxisClip(bool enable, double start, double end)
{
    writeSoft("Export_Data_Format", {{"x_axis_clip_enable", enable}, {"x_axis_clip_start", start}, {"x_axis_clip_end", end}});
}

bool ConfigManager::getYAxisRounding(int *mode)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (mode)
        *mode = readSoft("Export_Data_Format", "y_axis_rounding_mode", 0).toInt();
    return readSoft("Export_Data_Format", "y_axis_rounding_enable", false).toBool();
}

void ConfigManager::setYAxisRounding(bool enable, int mode)
{
    writeSoft("Export_Data_Format", {{"y_axis_rounding_enable", enable}, {"y_axis_rounding_mode", mode}});
}

// ---- soft.ini, "Radio" ------------------------------------------------------------

SOFT_TEXT(DeuteriumPath, "Radio", "deuterium_path", QString())
SOFT_TEXT(TungstenPath, "Radio", "tungsten_path", QString())
SOFT_TEXT(RadiaUnit, "Radio", "radia_unit", "W/cm2/nm")

void ConfigManager::getDeuteriumTungstenEnable(bool *deuterium, bool *tungsten)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (deuterium)
        *deuterium = readSoft("Radio", "deuterium_enable", false).toBool();
    if (tungsten)
        *tungsten = readSoft("Radio", "tungsten_enable", false).toBool();
}

void ConfigManager::setDeuteriumTungstenEnable(bool deuterium, bool tungsten)
{
    writeSoft("Radio", {{"deuterium_enable", deuterium}, {"tungsten_enable", tungsten}});
}

// ---- soft.ini, "Library" ----------------------------------------------------------

SOFT_TEXT(OrganisationName, "Library", "organisation_name", "TarvexPlus")
SOFT_TEXT(HandheldUrl, "Library", "handheld_url", "")
// Far above the largest real reply (a batch of full spectra is a few MB).
SOFT_PAIR(int, toInt, NetworkReplyMaxBytes, "Library", "network_reply_max_bytes", 64 * 1024 * 1024)
SOFT_TEXT(DefaultServer, "Library", "default_server", "")

// ---- soft.ini, "Motor" ------------------------------------------------------------

SOFT_PAIR(int, toInt, MotorBaudrate, "Motor", "motor_baudrate", 9600)
SOFT_PAIR(double, toDouble, MotorXPos, "Motor", "motorxpos", 0.0)
SOFT_PAIR(double, toDouble, MotorYPos, "Motor", "motorypos", 0.0)
SOFT_PAIR(double, toDouble, MotorZPos, "Motor", "motorzpos", 8000.0)
SOFT_PAIR(double, toDouble, MaxZPosition, "Motor", "maxzposition", 0.0)
SOFT_TEXT(ControllerAddress, "Motor", "controller_address", "192.168.0.11")

// ---- soft.ini, "Dialogs" ----------------------------------------------------------

SOFT_TEXT(CalibrationFilesFolder, "Dialogs", "calibration_files_folder", FileDialogFolders::documentsFolder())
SOFT_TEXT(ReportsFolder, "Dialogs", "reports_folder", FileDialogFolders::documentsFolder())
SOFT_TEXT(ImagesFolder, "Dialogs", "images_folder", FileDialogFolders::documentsFolder())
SOFT_TEXT(ModelsFolder, "Dialogs", "models_folder", FileDialogFolders::documentsFolder())

// ---- soft.ini, "Lims" -------------------------------------------------------------

SOFT_TEXT(LimsHost, "Lims", "host", "127.0.0.1")

// ---- soft.ini, "Remote" -----------------------------------------------------------

SOFT_TEXT(RemoteListenAddress, "Remote", "listen_address", "127.0.0.1")
SOFT_TEXT(RemoteAllowedPeers, "Remote", "allowed_peers", QString())
// A controller sends a whole request in one write; tens of seconds is far above
// any real frame and still frees the single client slot from a stalled peer.
SOFT_PAIR(int, toInt, RemoteFrameTimeoutMs, "Remote", "frame_timeout_ms", 30000)
// Controllers poll status every few seconds; ten silent minutes means the peer is gone.
SOFT_PAIR(int, toInt, RemoteIdleTimeoutMs, "Remote", "idle_timeout_ms", 600000)

// ---- soft.ini, no group: directly wired network spectrometers --------------------

SOFT_TEXT(DirectLinkSubnet, NoGroup, "direct_link_subnet", QString())

// ---- soft.ini, "Ports" ------------------------------------------------------------

SOFT_TEXT(PowerSupplyPort, "Ports", "power_supply_port", QString())
SOFT_TEXT(TemperatureStagePort, "Ports", "temperature_stage_port", QString())
SOFT_TEXT(SerialSpectrometerPort, "Ports", "serial_spectrometer_port", QString())

// ---- device.ini -------------------------------------------------------------------

DEVICE_PAIR(quint64, toULongLong, UsIntegration, NoGroup, "us_integration", 50000ull)
DEVICE_PAIR(int, toInt, AvgCount, NoGroup, "avgcount", 1)
DEVICE_PAIR(int, toInt, AvgCountHard, NoGroup, "avgcount_hard", 1)
DEVICE_PAIR(int, toInt, Boxcar, NoGroup, "boxcar", 0)
DEVICE_PAIR(int, toInt, CcdIntegration, NoGroup, "ccdintegration", 0)
DEVICE_PAIR(int, toInt, ContinueCollectDistanceMS, NoGroup, "ContinueCollectDistanceMS", 0)
DEVICE_PAIR(int, toInt, ShutterInterface, NoGroup, "shutter_interface", 0)
DEVICE_PAIR(bool, toBool, IntensityCalibration, NoGroup, "intensitycalibration", false)
DEVICE_PAIR(double, toDouble, LaserWavelength, NoGroup, "laser_wavelength", 785.0)
DEVICE_PAIR(int, toInt, LaserPower, NoGroup, "laser_power", 50)
DEVICE_PAIR(int, toInt, LaserPowerGear, NoGroup, "laser_power_gear", 0)
DEVICE_PAIR(int, toInt, LaserDelayOpen, NoGroup, "laserdelayopen", 50)
DEVICE_PAIR(quint64, toULongLong, LaserTime, NoGroup, "lasertime", 1ull)
DEVICE_PAIR(unsigned int, toUInt, MaximumTimeSlice, NoGroup, "maximum_time_slice", 1000u)
DEVICE_PAIR(int, toInt, SubsectionIntegralState, NoGroup, "SubsectionIntegral_state", 0)
DEVICE_PAIR(int, toInt, SpectrumBaudrate, NoGroup, "spectrum_baudrate", 9600)
DEVICE_PAIR(int, toInt, XNeonCount, NoGroup, "xneoncount", 1)
DEVICE_PAIR(int, toInt, OpAutobasing, "advanced", "op_autobasing", 2)
DEVICE_PAIR(bool, toBool, SwitchAutobasing, "advanced", "switch_autobasing", false)
DEVICE_PAIR(bool, toBool, FloatData, "advanced", "float_data", false)

QString ConfigManager::getXNeonParam(const QString &name)
{
    return variantText(readDevice(name, NoGroup, "xneonparam", "0,0"));
}

void ConfigManager::setXNeonParam(const QString &text, const QString &name)
{
    writeDevice(name, NoGroup, {{"xneonparam", text}});
}

QVector<int> ConfigManager::getLaserPowerGearSetting(const QString &name)
{
    const QString text = variantText(readDevice(name, NoGroup, "LaserPowerGearSetting", QString()));
    QVector<int> steps;
    if (text.isEmpty()) {
        // With nothing stored, the steps are 50, 100 and so on up to 500, ten in all.
        for (int p = 50; p <= 500; p += 50)
            steps.append(p);
        return steps;
    }
    QStringList parts = text.split(',', Qt::KeepEmptyParts);
    // The writer ends the list with a comma; that empty tail is no step.
    if (parts.size() > 1 && parts.last().isEmpty())
        parts.removeLast();
    // A piece that is not a number becomes 0 instead of being left out, so the later steps keep
    // their place in the list.
    for (const QString &part : parts)
        steps.append(part.trimmed().toInt());
    return steps;
}

// Writes 50 and 100 as "50,100,". An empty list is stored as an empty text, which the getter
// answers with its ten default steps.
void ConfigManager::setLaserPowerGearSetting(const QVector<int> &steps, const QString &name)
{
    QString text;
    for (int step : steps)
        text += QString::number(step) + ",";
    writeDevice(name, NoGroup, {{"LaserPowerGearSetting", text}});
}

bool ConfigManager::getMultiChannelCobTecEnabledChannel(int channel, const QString &name)
{
    // The channel number is the end of the key, so each channel has its own switch, and a channel
    // never stored reads as enabled.
    const QByteArray key = QString("multi_channel_COB_TEC_enabled_channel%1").arg(channel).toLatin1();
    return readDevice(name, NoGroup, key.constData(), true).toBool();
}

void ConfigManager::setMultiChannelCobTecEnabledChannel(int channel, bool on, const QString &name)
{
    const QByteArray key = QString("multi_channel_COB_TEC_enabled_channel%1").arg(channel).toLatin1();
    writeDevice(name, NoGroup, {{key.constData(), on}});
}

unsigned int ConfigManager::getMultiChannelTecModuleCount(const QString &name)
{
    return readDevice(name, NoGroup, "multi_channel_tec_module_count", 1u).toUInt();
}

void ConfigManager::setMultiChannelTecModuleCount(quint8 count, const QString &name)
{
    writeDevice(name, NoGroup, {{"multi_channel_tec_module_count", unsigned(count)}});
}

// The lower and upper limit are separate keys with the defaults -50 and 60; keeping the lower one
// below the upper one is left to the caller.
double ConfigManager::getTecTargetMin(const QString &name)
{
    return readDevice(name, NoGroup, "tec_target_min", -50.0).toDouble();
}

void ConfigManager::setTecTargetMin(double celsius, const QString &name)
{
    writeDevice(name, NoGroup, {{"tec_target_min", celsius}});
}

double ConfigManager::getTecTargetMax(const QString &name)
{
    return readDevice(name, NoGroup, "tec_target_max", 60.0).toDouble();
}

void ConfigManager::setTecTargetMax(double celsius, const QString &name)
{
    writeDevice(name, NoGroup, {{"tec_target_max", celsius}});
}

// Fills the record from the "advanced" group in one pass under one lock. It reads the same keys
// that setOpAutobasing() and setFloatData() write, so a change made through those shows up here.
void ConfigManager::getAdvancedSetting(SPECTRUM_ADVANCED_SETTING &record, const QString &name)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    QSettings *s = settingsForDevice(name);
    s->beginGroup("advanced");
    record.op_autobasing = int32_t(usableOr(s->value("op_autobasing", 2), 2).toUInt());
    record.op_stretch = int32_t(usableOr(s->value("op_stretch", 1), 1).toUInt());
    record.op_boxcar = int32_t(usableOr(s->value("op_boxcar", 1), 1).toUInt());
    record.float_data = usableOr(s->value("float_data", false), false).toBool();
    record.grace_laser_clock_Hz = uint16_t(usableOr(s->value("grace_laser_clock_Hz", 0), 0).toUInt());
    // The default is what the record already holds, so the caller must set this field before the
    // call; it stays unchanged when nothing usable is stored.
    record.grace_laser_enable = usableOr(s->value("grace_laser_enable", record.grace_laser_enable), record.grace_laser_enable).toBool();
    record.left_occlusion = uint16_t(usableOr(s->value("left_occlusion", 10), 10).toUInt());
    record.right_occlusion = uint16_t(usableOr(s->value("right_occlusion", 10), 10).toUInt());
    s->endGroup();
}

void ConfigManager::setAdvancedSetting(const SPECTRUM_ADVANCED_SETTING &record, const QString &name)
{
    // All eight fields share one write and one flush. The keys must match those in
    // getAdvancedSetting(), where a key spelled differently would silently read as its default.
    writeDevice(name, "advanced",
                {{"op_autobasing", record.op_autobasing},
                 {"op_stretch", record.op_stretch},
                 {"op_boxcar", record.op_boxcar},
                 {"float_data", record.float_data},
                 {"grace_laser_enable", record.grace_laser_enable},
                 {"grace_laser_clock_Hz", unsigned(record.grace_laser_clock_Hz)},
                 {"left_occlusion", unsigned(record.left_occlusion)},
                 {"right_occlusion", unsigned(record.right_occlusion)}});
}

// ---- trigger boards -----------------------------------------------------------------

void ConfigManager::getTriggerTiming(quint16 *part10ns, quint16 *partUs, quint16 *partMs, quint16 *partS,
                                     QString *inherit, const QString &timingName, const QString &board)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    QSettings *s = settingsForPulseBoard(board);
    // The timing name is the front of each key: for a timing named "A" these are "A_s", "A_ms",
    // "A_us" and "A_10ns". The parts are 16 bits wide, so they can carry 0 to 65535.
    const quint16 sec = quint16(usableOr(s->value(timingName + "_s", 0), 0).toInt());
    const quint16 ms = quint16(usableOr(s->value(timingName + "_ms", 0), 0).toInt());
    const quint16 us = quint16(usableOr(s->value(timingName + "_us", 0), 0).toInt());
    const quint16 ns10 = quint16(usableOr(s->value(timingName + "_10ns", 0), 0).toInt());
    // This key has no underscore before "inherit", unlike the four above. setTriggerTiming()
    // spells it the same way, and both must stay alike for stored values to be found.
    const QString inh = variantText(s->value(timingName + "inherit", QString()));
    if (partS)
        *partS = sec;
    if (partMs)
        *partMs = ms;
    if (partUs)
        *partUs = us;
    if (part10ns)
        *part10ns = ns10;
    if (inherit)
        *inherit = inh;
}

int ConfigManager::setTriggerTiming(int part10ns, int partUs, int partMs, int partS, const QString &inherit,
                                    const QString &timingName, const QString &board)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    qDebug() << "trigger timing of board" << board;
    QSettings *s = settingsForPulseBoard(board);
    s->setValue(timingName + "_s", partS);
    s->setValue(timingName + "_ms", partMs);
    s->setValue(timingName + "_us", partUs);
    s->setValue(timingName + "_10ns", part10ns);
    s->setValue(timingName + "inherit", inherit);
    // The file is synced directly rather than through flushOrHold(), so the timing is written at
    // once even while holdWrites() is in force.
    s->sync();
    return 0;
}

// ---- registry -------------------------------------------------------------------------

REGISTRY_PAIR(int, toInt, Language, "language", 0)

bool ConfigManager::isLanguageChosen()
{
    // getLanguage() gives 0 both for a stored 0 and for no entry; looking for the key itself tells
    // the two apart.
    std::lock_guard<std::recursive_mutex> guard(lock);
    return registry->contains("language");
}
REGISTRY_PAIR(int, toInt, ShowNotice, "show_notice", 1)
REGISTRY_PAIR(bool, toBool, OpenSpectrometerOneByOne, "open_spectrometer_one_by_one", false)
REGISTRY_PAIR(unsigned int, toUInt, MotorMaxStepNumber, "motor_max_step_number", 160000u)

QString ConfigManager::getMotorCom()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    // "COM3" stands in when no port was ever stored; hasMotorCom() tells whether the answer is a
    // stored port.
    return variantText(registry->value("MotorCom", "COM3"));
}

bool ConfigManager::hasMotorCom()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return registry->contains("MotorCom");
}

void ConfigManager::setMotorCom(const QString &port)
{
    writeRegistry("MotorCom", port);
}

unsigned int ConfigManager::getMotorGeneration()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return usableOr(registry->value("MotorGeneration", 1u), 1u).toUInt();
}

void ConfigManager::setMotorGeneration(quint16 generation)
{
    writeRegistry("MotorGeneration", unsigned(generation));
}

float ConfigManager::getMotorScrewRodLen()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    // The default is a double, so the stored text is checked as a finite double before it is
    // narrowed to float; a damaged entry reads as 50.
    return usableOr(registry->value("motor_screwrod_len", 50.0), 50.0).toFloat();
}

void ConfigManager::setMotorScrewRodLen(float length)
{
    // Kept as a decimal text, so the file stays readable and exact for a float.
    writeRegistry("motor_screwrod_len", double(length));
}

QString ConfigManager::getFirmwarePassphrase()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return variantText(registry->value("firmware_passphrase", QString()));
}

void ConfigManager::setFirmwarePassphrase(const QString &passphrase)
{
    writeRegistry("firmware_passphrase", passphrase);
}

int ConfigManager::getNetSpectrumDataReverse()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    // Gives 1 both when the key is absent and when its value does not convert to a whole number;
    // only a stored number changes it.
    return usableOr(registry->value("net_spectrum_data_reverse", 1), 1).toInt();
}
