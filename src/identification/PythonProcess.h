#pragma once

#include <QString>
#include <QThread>

#include <atomic>

// The supervisor thread of the local analysis service: process-wide, created
// with no parent on first use, started by the main window and stopped at a
// confirmed close. This form keeps the path and the stop request; it starts
// no service yet.
class PythonProcess : public QThread
{
    Q_OBJECT
public:
    static PythonProcess *getInstance();
    // Stops and deletes the instance (tests).
    static void resetInstance();
    ~PythonProcess() override;

    // Stores the service's program path (the service is started by run()).
    void setPyExePath(const QString &path);
    QString pyExePath() const;
    // Marks the service as stopping (no more restarts) and ends it.
    void stopPyExe();
    bool isStopping() const { return stopping.load(); }

protected:
    void run() override;

private:
    PythonProcess();

    QString exePath;
    std::atomic<bool> stopping{false};
};
