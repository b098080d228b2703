/*
 * Sends a firmware file to one spectrometer and shows the progress. The path can be typed, browsed
 * for or dropped; all three ways fill the same edit field, and onUpgradesBtnClicked checks it
 * before use. A worker thread does the transfer while a nested event loop keeps the dialog
 * painting. Disabling the dialog for that time blocks input and also tells closeEvent to refuse
 * closing. The progress bar doubles as the result: 100 at the end means success.
 */
#include "ui/devices/FirmwareUpgradesDialog.h"
#include "app/FileDialogFolders.h"

#include "app/AppPaths.h"
#include "ui/widgets/Prompter.h"
#include "devices/firmware/VtFirmwareUpgradesThread.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The local path a drag carries when it is exactly one local ".bin" file (case as
// written); empty otherwise.
QString droppedPath(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls())
        return QString();
    const QList<QUrl> urls = mime->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return QString();
    const QString path = urls.first().toLocalFile();
    return path.endsWith(".bin", Qt::CaseSensitive) ? path : QString();
}

} // namespace

// The device key is fixed for the life of the dialog, so each upgrade started here goes to the
// same spectrometer.
FirmwareUpgradesDialog::FirmwareUpgradesDialog(const QString &deviceKey, QWidget *parent)
    : QDialog(parent), deviceKey(deviceKey)
{
    setWindowTitle(tr("光谱仪固件升级"));
    setAcceptDrops(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    auto *deviceRow = new QHBoxLayout();
    deviceRow->addWidget(new QLabel(tr("光谱仪:"), this));
    auto *deviceLabel = new QLabel(deviceKey, this);
    deviceLabel->setObjectName("deviceKeyLabel");
    deviceRow->addWidget(deviceLabel);
    deviceRow->addStretch();
    layout->addLayout(deviceRow);

    auto *fileRow = new QHBoxLayout();
    fileRow->addWidget(new QLabel(tr("升级文件:"), this));
    pathEdit = new QLineEdit(this);
    pathEdit->setObjectName("pathEdit");
    fileRow->addWidget(pathEdit);
    chooseButton = new QPushButton(tr("浏览"), this);
    chooseButton->setObjectName("chooseButton");
    fileRow->addWidget(chooseButton);
    upgradeButton = new QPushButton(tr("升级"), this);
    upgradeButton->setObjectName("upgradeButton");
    fileRow->addWidget(upgradeButton);
    layout->addLayout(fileRow);

    auto *progressRow = new QHBoxLayout();
    progressRow->addWidget(new QLabel(tr("升级进度:"), this));
    progressBar = new QProgressBar(this);
    progressBar->setObjectName("progressBar");
    // The upper end must stay 100, since onUpgradesBtnClicked compares the final value with it.
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressRow->addWidget(progressBar);
    layout->addLayout(progressRow);

    statusLabel = new QLabel(this);
    statusLabel->setObjectName("statusLabel");
    statusLabel->setWordWrap(true);
    layout->addWidget(statusLabel);

    auto *closeRow = new QHBoxLayout();
    closeRow->addStretch();
    closeButton = new QPushButton(tr("关闭"), this);
    closeButton->setObjectName("closeButton");
    closeRow->addWidget(closeButton);
    layout->addLayout(closeRow);

    connect(chooseButton, &QPushButton::clicked, this, &FirmwareUpgradesDialog::onChooseFileBtnClicked);
    connect(upgradeButton, &QPushButton::clicked, this, &FirmwareUpgradesDialog::onUpgradesBtnClicked);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

void FirmwareUpgradesDialog::onChooseFileBtnClicked(bool)
{
    const QString typed = pathEdit->text();
    // Browsing starts at the path already entered if it exists, otherwise in the remembered
    // folder.
    const QString start = !typed.isEmpty() && QFileInfo::exists(typed) ? typed : FileDialogFolders::startFolder(FileDialogFolders::Kind::CalibrationFiles);
    const QString chosen =
        Prompter::instance()->getOpenFileName(this, tr("选择升级文件, 文件请小于4MB"), start, "*bin");
    if (chosen.isEmpty())
        return;
    // A file of exactly MaxFileBytes passes. A larger one leaves the path field as it was.
    if (QFileInfo(chosen).size() > MaxFileBytes) {
        Prompter::instance()->warning(this, tr("警告"), tr("文件需要小于4MB"));
        return;
    }
    pathEdit->setText(chosen);
}

// Validates the path, runs the transfer to its end, then reports. It returns only after the worker
// has stopped, although events are processed in between.
void FirmwareUpgradesDialog::onUpgradesBtnClicked(bool)
{
    // Clears the result of an earlier run; a leftover 100 would otherwise pass for success if this
    // transfer reported no progress.
    progressBar->setValue(0);
    statusLabel->clear();
    const QString path = pathEdit->text();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        statusLabel->setText(tr("错误:升级文件不存在，请检查所选路径。"));
        return;
    }
    // Typed and dropped paths get the same limit as browsed ones: the upgrade
    // reads the whole file into memory.
    if (info.size() > MaxFileBytes) {
        Prompter::instance()->warning(this, tr("警告"), tr("文件需要小于4MB"));
        return;
    }

    setEnabled(false);
    {
        // Lives only in this block, so the worker is gone before the dialog is enabled again and
        // the result shown.
        VtFirmwareUpgradesThread thread(deviceKey, path);
        QEventLoop loop;
        const auto statusLink = connect(&thread, &VtFirmwareUpgradesThread::transmitStatus, statusLabel, &QLabel::setText);
        const auto progressLink =
            connect(&thread, &VtFirmwareUpgradesThread::transmitProgress, progressBar, &QProgressBar::setValue);
        // Connected before the start, so that even a thread ending at once quits the loop.
        // Progress emitted by the worker is queued ahead of this signal, so the bar holds the last
        // value when the loop ends.
        connect(&thread, &QThread::finished, &loop, &QEventLoop::quit);
        thread.start();
        loop.exec();
        // finished is sent before the thread has fully stopped; the object must not die before that.
        thread.wait();
        disconnect(statusLink);
        disconnect(progressLink);
    }
    setEnabled(true);

    if (progressBar->value() == 100) {
        const QString done = tr("升级成功, 新固件在设备断电重启后生效。");
        Prompter::instance()->information(this, tr("提示"), done);
        statusLabel->setText(done);
    } else {
        // The bar returns to 0, while the status label keeps the last text the thread sent.
        progressBar->setValue(0);
        Prompter::instance()->warning(this, tr("警告"), tr("升级失败"));
    }
}

// The enabled state serves as the "upgrade running" flag. Closing then would take away the widgets
// that onUpgradesBtnClicked still uses after its loop.
void FirmwareUpgradesDialog::closeEvent(QCloseEvent *event)
{
    if (!isEnabled()) {
        event->ignore();
        Prompter::instance()->warning(this, tr("警告"), tr("升级不可中断!"));
        return;
    }
    QDialog::closeEvent(event);
}

// Leaving the event unaccepted makes the cursor show a refusal, and the drop is then not
// delivered.
void FirmwareUpgradesDialog::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedPath(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

// Only fills in the path, replacing what was there. Size and existence are checked when the
// upgrade is started.
void FirmwareUpgradesDialog::dropEvent(QDropEvent *event)
{
    const QString path = droppedPath(event->mimeData());
    if (path.isEmpty())
        return;
    pathEdit->setText(path);
    event->acceptProposedAction();
}
