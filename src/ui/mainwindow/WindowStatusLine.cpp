/*
 * Makes the progress bars and labels of the tool bar and status bar and writes to them. The build
 * functions set the pointers that the show functions test, so an update that comes too early is
 * dropped. The temperature label is shared: temperature, countdown and stopped text replace one
 * another, and the last call wins.
 */
#include "ui/mainwindow/WindowStatusLine.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>

namespace {
// The texts keep the window's translations.
QString windowText(const char *text)
{
    // The context has to stay "MainWindow": a text not found under the given context comes back
    // untranslated.
    return QCoreApplication::translate("MainWindow", text);
}
} // namespace

void WindowStatusLine::buildProgress(QToolBar &bar)
{
    progressText = new QLabel(windowText("进度："), &bar);
    bar.addWidget(progressText);
    progress = new QProgressBar(&bar);
    progress->setRange(0, 100);
    progress->setValue(0);
    progress->setMaximumWidth(260);
    bar.addWidget(progress);
}

void WindowStatusLine::buildPermanentWidgets(QStatusBar &bar)
{
    statusBar = &bar;
    remoteText = new QLabel(&bar);
    bar.addPermanentWidget(remoteText);
    bar.show();
    bar.setSizeGripEnabled(true);
    syncText = new QLabel(windowText("同步进度："), &bar);
    syncProgress = new QProgressBar(&bar);
    syncProgress->setRange(0, 100);
    syncProgress->setValue(0);
    syncProgress->resize(10, 10);
    syncProgress->setMaximumSize(200, 10);
    bar.addPermanentWidget(syncText);
    bar.addPermanentWidget(syncProgress);
    bar.setMaximumHeight(25);
    syncText->hide();
    syncProgress->hide();
}

void WindowStatusLine::buildTexts(QWidget &window, QStatusBar &bar)
{
    statusText = new QLabel(&window);
    statusText->setObjectName(QStringLiteral("statusTextLabel"));
    statusText->setMinimumWidth(250);
    temperatureText = new QLabel(&window);
    temperatureText->setMinimumWidth(250);
    bar.addWidget(statusText);
    bar.addWidget(temperatureText);
}

void WindowStatusLine::showProgress(int value)
{
    if (!progress)
        return;
    progress->setValue(value);
    // Compared with the bar's own maximum: at the initial range 99 leaves the operation text alone
    // and 100 replaces it.
    if (value >= progress->maximum() && statusText)
        statusText->setText(windowText("操作完成"));
}

bool WindowStatusLine::completeProgress()
{
    if (!progress)
        return true;
    progress->setValue(100);
    // progressBar() hands the bar out, so its range may have changed: a maximum of 100 gives true,
    // one of 250 gives false because 100 is not its end.
    return progress->maximum() <= 100;
}

void WindowStatusLine::showStatus(const QString &text)
{
    if (!text.isEmpty() && statusText)
        statusText->setText(text);
}

void WindowStatusLine::showTemperature(const QString &text)
{
    if (temperatureText)
        temperatureText->setText(text);
}

void WindowStatusLine::showSecondsLeft(int seconds)
{
    // Built from the operation text, which is only read, so repeated ticks don't pile up. The
    // inner arg() fills the seconds first: 5 gives "剩余5s" untranslated, which then goes into the
    // brackets.
    if (statusText && temperatureText)
        temperatureText->setText(statusText->text() + "... " + QString(" (%1)").arg(windowText(QT_TRANSLATE_NOOP("MainWindow", "剩余%1s")).arg(seconds)));
}

void WindowStatusLine::showStopped()
{
    if (temperatureText)
        temperatureText->setText(windowText(QT_TRANSLATE_NOOP("MainWindow", "采集已停止")));
}

void WindowStatusLine::showRemoteState(const QString &text)
{
    if (remoteText)
        remoteText->setText(text);
}

void WindowStatusLine::showSync(bool shown)
{
    if (!syncProgress || !syncText)
        return;
    if (shown) {
        // A second synchronisation starts the bar again from 0.
        syncProgress->setValue(0);
        syncText->show();
        syncProgress->show();
    } else {
        syncText->hide();
        syncProgress->hide();
    }
}

void WindowStatusLine::advanceSync(int value)
{
    // A late, smaller value is ignored: at 40, a 30 changes nothing. Going back to 0 takes
    // showSync(true).
    if (syncProgress && syncProgress->value() < value)
        syncProgress->setValue(value);
}

void WindowStatusLine::showStatusMessage(const QString &text, int ms)
{
    if (statusBar)
        statusBar->showMessage(text, ms);
}
