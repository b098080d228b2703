/*
 * Puts names of several kinds on the disk (file, links, pipe, socket) and runs one table of
 * expectations over them, a folder, two devices and a missing name. For a path the table fixes its
 * kind, the English cause, the operator's text and whether openRegularFile() opens it. The pipe
 * and the socket have to exist before the loop starts, since the kind is read from the disk. A Qt
 * resource is checked apart from the table.
 */
#include "app/RegularFile.h"
#include "app/RegularFileReading.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Every reader of outside files opens only a regular file: what each kind of name
// reads as, and that a pipe is turned down without being opened (opening it for
// reading would wait for a writer that never comes, and this test would hang).
TEST(RegularFile, OnlyARegularFileOrAMissingOneIsOpened)
{
    const QString dir = TestSupport::makeTempDir("regular-file");
    const QString plain = dir + "/plain.csv";
    {
        // The inner scope closes the file, so its bytes are on the disk before the loop reads them
        // back.
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1,2\n");
    }
    const QString fifo = dir + "/x.csv";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = dir + "/link.csv";
    ASSERT_TRUE(QFile::link(fifo, link));
    const QString plainLink = dir + "/plain-link.csv";
    ASSERT_TRUE(QFile::link(plain, plainLink));
    const QString socketPath = dir + "/socket";
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(socketPath);
    // Strictly less, so at least one zero byte of the cleared address is left to end the name.
    ASSERT_LT(size_t(socketName.size()), sizeof address.sun_path);
    std::copy(socketName.begin(), socketName.end(), address.sun_path);
    // Binding is what creates the socket's name on the disk; nothing has to listen on it.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);

    struct Case
    {
        QString path;
        FileKind kind;
        const char *english;
        const char *text;
        bool opens;
    };
    // Links are judged by their target: link.csv counts as the pipe it leads to, while
    // plain-link.csv opens like the file.
    const Case cases[] = {
        {plain, FileKind::Regular, "", "", true},
        {plainLink, FileKind::Regular, "", "", true},
        {dir + "/missing.csv", FileKind::Missing, "", "", false},
        {dir, FileKind::Folder, "is a folder", "是文件夹，不是文件", false},
        {fifo, FileKind::Pipe, "is a pipe", "是管道，不是普通文件", false},
        {link, FileKind::Pipe, "is a pipe", "是管道，不是普通文件", false},
        {"/dev/null", FileKind::Device, "is a device", "是设备，不是普通文件", false},
        {"/dev/zero", FileKind::Device, "is a device", "是设备，不是普通文件", false},
        {socketPath, FileKind::Socket, "is a socket", "是套接字，不是普通文件", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(fileKindOf(QFile::encodeName(c.path).constData()), c.kind);
        EXPECT_STREQ(notRegularFileCause(c.kind), c.english);
        EXPECT_EQ(notRegularFileText(c.path), QString::fromUtf8(c.text));
        QFile file(c.path);
        QString cause;
        EXPECT_EQ(openRegularFile(file, QIODevice::ReadOnly, &cause), c.opens);
        EXPECT_EQ(file.isOpen(), c.opens);
        // A refusal must give a cause even for the missing file, whose two texts above are empty.
        // Both names that open lead to plain.csv, so one content serves them.
        if (!c.opens)
            EXPECT_FALSE(cause.isEmpty());
        else
            EXPECT_EQ(file.readAll(), QByteArray("1,2\n"));
    }
    ::close(sock);
    EXPECT_EQ(fileKindOf(""), FileKind::Missing);
    // A resource is no name on the disk and still opens.
    QFile resource(":/kelvora/i18n/zh_CN.qm");
    ASSERT_TRUE(resource.exists());
    EXPECT_TRUE(openRegularFile(resource, QIODevice::ReadOnly));
}
