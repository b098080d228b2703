#include "ui/records/ImportOffThread.h"

#include "fileformats/ImportFileRead.h"
#include "ui/fileformats/FileReaderManager.h"
#include "ui/widgets/Prompter.h"

#include <QEventLoop>
#include <QThread>

#include <exception>
#include <memory>
#include <new>

QString runImportOffThread(QWidget *parent, const QString &fileName, const ImportWork &work)
{
    std::atomic<bool> cancel{false};
    const std::unique_ptr<ProgressWindow> window =
        Prompter::instance()->progress(parent, FileReaderManager::tr("导入光谱数据"),
                                       FileReaderManager::tr("正在读取 %1 …").arg(fileName));
    window->onCancel([&cancel] { cancel.store(true); });

    QEventLoop loop;
    ProgressWindow *shown = window.get();
    std::atomic<int> lastShown{-1};
    // Progress reaches the window through its own thread's queue, only when it moved.
    auto progress = [&loop, shown, &lastShown](int permille) {
        if (lastShown.exchange(permille) == permille)
            return;
        QMetaObject::invokeMethod(&loop, [shown, permille] { shown->setProgress(permille); }, Qt::QueuedConnection);
    };
    QString cause;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            cause = work(cancel, progress);
        } catch (const std::bad_alloc &) {
            cause = ImportFileRead::noMemoryText();
        } catch (const std::exception &e) {
            cause = FileReaderManager::tr("文件无法读取：%1").arg(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            cause = FileReaderManager::tr("文件无法读取。");
        }
    }));
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    loop.exec();
    thread->wait();
    return cause;
}
