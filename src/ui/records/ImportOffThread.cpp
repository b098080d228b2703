#include "ui/records/ImportOffThread.h"

#include "app/FixedWaits.h"
#include "fileformats/ImportFileRead.h"
#include "ui/fileformats/FileReaderManager.h"
#include "ui/widgets/Prompter.h"

#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <memory>
#include <new>
#include <thread>

QString runImportOffThread(QWidget *parent, const QString &fileName, const ImportWork &work, bool *windowClosing)
{
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::atomic<int> permille{0};
    const std::unique_ptr<ProgressWindow> window =
        Prompter::instance()->progress(parent, FileReaderManager::tr("导入光谱数据"),
                                       FileReaderManager::tr("正在读取 %1 …").arg(fileName));
    window->onCancel([&cancel] { cancel.store(true); });

    // The worker shares only atomics with the window's thread while it runs, and everything it
    // wrote once it is joined: the window's thread looks at them on a short timer, so nothing
    // the worker made is handed across through an event.
    QString cause;
    std::thread worker([&] {
        try {
            cause = work(cancel, [&permille](int value) { permille.store(value, std::memory_order_relaxed); });
        } catch (const std::bad_alloc &) {
            cause = ImportFileRead::noMemoryText();
        } catch (const std::exception &e) {
            cause = FileReaderManager::tr("文件无法读取：%1").arg(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            cause = FileReaderManager::tr("文件无法读取。");
        }
        done.store(true, std::memory_order_release);
    });
    QEventLoop loop;
    QTimer poll;
    int shown = -1;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        const int now = permille.load(std::memory_order_relaxed);
        if (now != shown)
            window->setProgress(shown = now);
        if (done.load(std::memory_order_acquire))
            loop.quit();
    });
    poll.start(FixedWaits::ms(10));
    // A read that ended before the loop starts still ends it on the first look.
    QTimer::singleShot(0, &loop, [&] {
        if (done.load(std::memory_order_acquire))
            loop.quit();
    });
    // The loop also ends when the program quits while it runs (every event loop is told to end):
    // the work is cancelled then, so the quit waits only for the worker's next look at the flag.
    // A loop that does not run at all (-1: the quit came before it) waits for the work as it is.
    const int ran = loop.exec();
    if (ran >= 0 && !done.load(std::memory_order_acquire))
        cancel.store(true);
    worker.join();
    if (windowClosing)
        *windowClosing = window->windowClosing();
    if (cancel.load())
        return ImportFileRead::cancelledText();
    return cause;
}
