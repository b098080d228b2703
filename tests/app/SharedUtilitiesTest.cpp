/*
 * Checks small helpers for paths, file names, addresses, byte order, checksums and curve cropping,
 * mostly by running a table of inputs against expected results. The tests share no fixture, but
 * the folder tests depend on the process environment: TARVEX_APP_DIR decides where the application
 * folder lies, so the test that changes it puts it back. The byte-order and checksum tests also
 * start Python, to compare with results computed outside this program.
 */
#include "app/AddressCheck.h"
#include "app/AppPaths.h"
#include "app/ByteOrder.h"
#include "app/CalibrationFolders.h"
#include "app/Crc16Modbus.h"
#include "FileSizeLimit.h"
#include "app/FileUtilities.h"
#include "TestSupport.h"
#include "app/XRangeCrop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <limits>

#include <sys/stat.h>

// ---- calibration folders ----------------------------------------------------------------

TEST(CalibrationFolders, LieBesideTheProgramAndAreCreated)
{
    const QString app = AppPaths::applicationDir();
    // An empty name falls back to "default", and a slash becomes "_", so "../escape" turns into
    // the single file name ".._escape.txt" inside the folder.
    const struct { QString name; QString file; } cases[] = {
        {"", "default.txt"},
        {"QE65000-QEP01234", "QE65000-QEP01234.txt"},
        {"../escape", ".._escape.txt"}, // one file name, never a climb out
    };
    for (const auto &c : cases) {
        const QString path = ramanCalibrationFilePath(c.name);
        EXPECT_EQ(path.toStdString(), (app + "/RamanCalibration/" + c.file).toStdString());
        EXPECT_TRUE(QFileInfo(app + "/RamanCalibration").isDir());
    }
    // This path ends in a slash, so a file name can be appended to it as it is.
    EXPECT_EQ(radiometricCalibrationDir(), app + "/RadiometricCalibration/");
    EXPECT_TRUE(QFileInfo(app + "/RadiometricCalibration").isDir());
}

// What the program writes lives in the user's own data folder; only TARVEX_APP_DIR (tests, a
// portable set-up) puts it elsewhere. Files it only reads are taken from there first, then from
// beside the executable.
TEST(AppPaths, TheApplicationFolderIsTheUsersDataFolderUnlessNamed)
{
    // The environment belongs to the whole process, so the old value is kept here and put back on
    // the last line; tests that run later take their application folder from it.
    const QByteArray named = qgetenv("TARVEX_APP_DIR");
    qunsetenv("TARVEX_APP_DIR");
    // The expected path is built from XDG_DATA_HOME, which therefore has to be set when this runs;
    // without it the result would be a relative path.
    const QString data = QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath("TarvexPlus");
    EXPECT_EQ(AppPaths::dataDir(), data);
    EXPECT_EQ(AppPaths::applicationDir(), data);
    EXPECT_TRUE(QFileInfo(data).isDir());
    EXPECT_NE(AppPaths::applicationDir(), AppPaths::executableDir());

    const QString other = TestSupport::makeTempDir("appdir");
    qputenv("TARVEX_APP_DIR", other.toLocal8Bit());
    EXPECT_EQ(AppPaths::applicationDir(), QDir(other).absolutePath());
    qputenv("TARVEX_APP_DIR", named);
}

TEST(AppPaths, AShippedFileIsTheUsersCopyElseTheOneBesideTheExecutable)
{
    const QString name = QStringLiteral("PyService/shipped-probe");
    // No copy exists in the application folder yet, so the answer is the path beside the
    // executable. The probe is not created there: the path is returned by default, not because a
    // file was found.
    EXPECT_EQ(AppPaths::shippedFile(name), QDir(AppPaths::executableDir()).filePath(name));
    const QString own = QDir(AppPaths::applicationDir()).filePath(name);
    QDir().mkpath(QFileInfo(own).absolutePath());
    QFile file(own);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(AppPaths::shippedFile(name), own);
    // A copy left behind would make the first expectation fail on the next run in the same folder.
    QFile::remove(own);
}

// ---- folders and names ------------------------------------------------------------------

TEST(FileUtilities, RemoveDirectoryRecursively)
{
    const QString root = TestSupport::makeTempDir("rm");
    QDir().mkpath(root + "/scan/a/b");
    // The temporary QFile closes at the end of the statement and leaves an empty file, which is
    // all the test needs.
    QFile(root + "/scan/x.txt").open(QIODevice::WriteOnly);
    QFile(root + "/scan/a/b/y.txt").open(QIODevice::WriteOnly);
    // A link to a folder outside must be removed, not followed.
    QDir().mkpath(root + "/outside");
    QFile(root + "/outside/keep.txt").open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(root + "/outside", root + "/scan/link"));

    EXPECT_TRUE(removeDirectoryRecursively(root + "/scan"));
    EXPECT_FALSE(QFileInfo::exists(root + "/scan"));
    EXPECT_TRUE(QFileInfo::exists(root + "/outside/keep.txt"));

    // A folder that is already gone counts as success, while an empty path, the root and the home
    // folder are refused. Root and home are the real ones here, so the refusal has to come before
    // any deletion.
    EXPECT_TRUE(removeDirectoryRecursively(root + "/never-there"));
    EXPECT_FALSE(removeDirectoryRecursively(""));
    EXPECT_FALSE(removeDirectoryRecursively("/"));
    EXPECT_FALSE(removeDirectoryRecursively(QDir::homePath()));

    // A hidden file is not listed, so its folder stays and the call says so.
    QDir().mkpath(root + "/hidden");
    QFile(root + "/hidden/.dot").open(QIODevice::WriteOnly);
    EXPECT_FALSE(removeDirectoryRecursively(root + "/hidden"));
    EXPECT_TRUE(QFileInfo::exists(root + "/hidden/.dot"));
}

TEST(FileUtilities, IsValidFileName)
{
    // Dots, dashes, underscores, spaces and Han characters may stand in a name. Path separators,
    // the other reserved characters of Windows file names and the closing mark 》 may not, and
    // neither may an empty name.
    const struct { QString name; bool valid; } cases[] = {
        {"a.b-c_d", true}, {"", false}, {QString::fromUtf8("拉曼《1》"), false}, {QString::fromUtf8("a》"), false},
        {"a\\b", false}, {"a/b", false}, {"a:b", false}, {"a*b", false}, {"a?b", false}, {"a\"b", false},
        {"a<b", false}, {"a>b", false}, {"a|b", false}, {QString::fromUtf8("光谱 1"), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isValidFileName(c.name), c.valid) << c.name.toStdString();
}

TEST(FileUtilities, ReplaceFileExtension)
{
    // The extension may come with or without its dot and gives the same result. Only the last one
    // is exchanged, so "x.tar.gz" keeps ".tar", and a path without a dot gets the extension
    // appended.
    const struct { QString path, extension, expected; } cases[] = {
        {"d/x.csv", "txt", "d/x.txt"}, {"d/x.csv", ".txt", "d/x.txt"}, {"d/x", "txt", "d/x.txt"},
        {"a.b/x", "txt", "a.txt"},     {"x.tar.gz", "zip", "x.tar.zip"}, {"", "txt", ".txt"},
    };
    for (const auto &c : cases) {
        // The helper edits its argument in place, so each case works on a copy.
        QString path = c.path;
        replaceFileExtension(path, c.extension);
        EXPECT_EQ(path, c.expected) << c.path.toStdString() << " " << c.extension.toStdString();
    }
}

// The stem of the acquisition's file names: every ".csv" of the file name goes, the folders stay.
TEST(FileUtilities, WithoutCsv)
{
    // The match is case-sensitive, so "run.CSV" stays whole, and it is not tied to the end of the
    // name: "a.csvx" becomes "ax".
    const struct { QString path, expected; } cases[] = {
        {"/d/run.csv", "/d/run"},        {"/d/run", "/d/run"},          {"/d.csv/run.csv", "/d.csv/run"},
        {"run.csv", "run"},              {"/d/a.csv.csv", "/d/a"},      {"/d/a.csvx", "/d/ax"},
        {"/d/", "/d/"},                  {"", ""},                      {"/d/run.CSV", "/d/run.CSV"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(withoutCsv(c.path), c.expected) << c.path.toStdString();
}

TEST(AddressCheck, ValidateIpAndPort)
{
    // The result is 0 when both are valid, 1 for a bad address and 2 for a bad port. An address
    // needs four numbers from 0 to 255 with no empty part, so a trailing dot fails too; a port
    // runs from 1 to 65535.
    const struct { const char *address, *port; int expected; } cases[] = {
        {"192.168.1.300", "502", 1}, {"10.0.0", "502", 1},    {"10.0.0.1", "0", 2},
        {"10.0.0.1", "65536", 2},    {"10.0.0.1", "502", 0},  {"10.0.0.1", "65535", 0},
        {"10.0.0.1", "1", 0},        {"10..0.1", "502", 1},   {"10.0.0.1.", "502", 1},
        {"a.b.c.d", "502", 1},       {"10.0.0.1", "x", 2},    {"10.0.0.1", "", 2},
        {"255.255.255.255", "9235", 0}, {"256.0.0.1", "9235", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(validateIpAndPort(c.address, c.port), c.expected) << c.address << " " << c.port;
}

// ---- bytes --------------------------------------------------------------------------------

TEST(ByteOrder, SwapsEveryGroup)
{
    // Each group of eight bytes is reversed on its own and the groups keep their order.
    EXPECT_EQ(swapDoubleByteOrder(QByteArray::fromHex("0102030405060708" "1112131415161718")).toHex(),
              QByteArray("0807060504030201" "1817161514131211"));
    // A length that is no multiple of the group gives an empty result rather than a partly swapped
    // one: 12 bytes are one double and a half, and the 6 bytes below one and a half integers.
    EXPECT_TRUE(swapDoubleByteOrder(QByteArray(12, 'a')).isEmpty());
    EXPECT_TRUE(swapDoubleByteOrder(QByteArray()).isEmpty());
    EXPECT_EQ(swapInt32ByteOrder(QByteArray::fromHex("0102030405060708")).toHex(), QByteArray("0403020108070605"));
    EXPECT_TRUE(swapInt32ByteOrder(QByteArray(6, 'a')).isEmpty());

    // A big-endian double (as struct.pack('>d') writes it) becomes the native value.
    bool ok = false;
    const QString hex = TestSupport::runPython("import struct; print(struct.pack('>dd', 785.5, -1e-3).hex())", {}, &ok).trimmed();
    ASSERT_TRUE(ok);
    const QByteArray native = swapDoubleByteOrder(QByteArray::fromHex(hex.toLatin1()));
    // The copy below reads 16 bytes, so a shorter result must end the test here.
    ASSERT_EQ(native.size(), 16);
    double values[2];
    // Copied rather than cast, because a byte array's data need not be aligned for a double.
    std::memcpy(values, native.constData(), 16);
    EXPECT_EQ(values[0], 785.5);
    EXPECT_EQ(values[1], -1e-3);
}

TEST(Crc16Modbus, AgreesWithTheCheckValueAndCrcmod)
{
    const QByteArray check("123456789");
    EXPECT_EQ(crc16Modbus(reinterpret_cast<const uint8_t *>(check.constData()), std::size_t(check.size())), 0x4B37);
    // With no bytes to process the register keeps its starting value, and the null pointer is not
    // read.
    EXPECT_EQ(crc16Modbus(nullptr, 0), 0xFFFF);

    // Besides two short frames these cover a single zero byte, which must still change the
    // register, and 300 bytes, a length that does not fit in one byte.
    const QList<QByteArray> inputs = {QByteArray::fromHex("01030000000a"), QByteArray(1, '\0'), QByteArray(300, '\xA5'),
                                      QByteArray::fromHex("fefd0102030405060708090a")};
    for (const QByteArray &input : inputs) {
        bool ok = false;
        // The script prints the checksum in decimal, which is what toUInt() reads by default.
        const QString expected = TestSupport::runPython(
            "import sys, crcmod.predefined\n"
            "print(crcmod.predefined.mkCrcFun('modbus')(bytes.fromhex(sys.argv[1])))\n",
            {QString::fromLatin1(input.toHex())}, &ok).trimmed();
        ASSERT_TRUE(ok);
        EXPECT_EQ(crc16Modbus(reinterpret_cast<const uint8_t *>(input.constData()), std::size_t(input.size())),
                  expected.toUInt())
            << input.toHex().constData();
    }
}

// ---- x-range crop ---------------------------------------------------------------------------

TEST(XRangeCrop, KeepsThePointsInside)
{
    const QVector<double> x = {1, 2, 3, 4};
    const QVector<double> y = {10, 20, 30, 40};
    // Both bounds are inclusive: 2 to 3 keeps both points, and 4 to 4 keeps the one at 4. A
    // reversed range such as 3 to 2 keeps nothing.
    const struct { double start, end; QVector<double> xs, ys; } cases[] = {
        {2, 3, {2, 3}, {20, 30}},       {0, 10, {1, 2, 3, 4}, {10, 20, 30, 40}},
        {2.5, 3.5, {3}, {30}},          {3, 2, {}, {}},
        {5, 6, {}, {}},                 {4, 4, {4}, {40}},
        {-5, 0.5, {}, {}},
    };
    for (const auto &c : cases) {
        // The outputs start with a stray 99, so a case passes only if the old content is replaced,
        // also when no point lies inside.
        QVector<double> xs{99}, ys{99};
        cropToXRange(x, y, c.start, c.end, xs, ys);
        EXPECT_EQ(xs, c.xs) << c.start << " " << c.end;
        EXPECT_EQ(ys, c.ys) << c.start << " " << c.end;
    }
    // Lengths that differ or are 0 leave the outputs as they were.
    QVector<double> xs{99}, ys{98};
    cropToXRange(x, {1, 2}, 0, 10, xs, ys);
    EXPECT_EQ(xs, QVector<double>({99}));
    cropToXRange({}, {}, 0, 10, xs, ys);
    EXPECT_EQ(ys, QVector<double>({98}));
}
