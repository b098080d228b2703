// A program of its own that starts the analysis service from a program folder as the workbench
// does and asks it on the commands of its standard input, one per line:
//   "wait"   waits until the service listens and prints "listening <port> <service id>"
//   "search" sends a mixture request and prints "answer <name>=<fraction> ..." or "failed <why>"
//   "quit"   (or the input's end) stops the service and ends.
#include "identification/PythonProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

void say(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <service program>\n", argv[0]);
        return 2;
    }
    PythonProcess *service = PythonProcess::getInstance();
    bool listening = false;
    QObject::connect(service, &PythonProcess::serviceListening, [&listening] { listening = true; });
    service->setPyExePath(QString::fromLocal8Bit(argv[1]));
    std::string command;
    while (std::getline(std::cin, command) && command != "quit") {
        if (command == "wait") {
            QDeadlineTimer ceiling(120000);
            while (!listening && !ceiling.hasExpired())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            say(listening ? QString("listening %1 %2").arg(service->servicePort()).arg(service->serviceProcess()->processId())
                          : QString("not listening"));
        } else if (command == "search") {
            const QVector<MixtureMatchEntry> entries = service->mixtureMatch(3, 500, {100, 200}, {1, 2});
            if (!service->lastFailure().isEmpty()) {
                say("failed " + service->lastFailure());
                continue;
            }
            QStringList parts;
            for (const MixtureMatchEntry &e : entries)
                parts << QString("%1=%2").arg(e.first).arg(e.second);
            say("answer " + parts.join(' '));
        }
    }
    PythonProcess::resetInstance();
    return 0;
}
