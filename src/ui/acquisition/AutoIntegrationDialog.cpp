/*
 * Runs one automatic exposure search at a time from a single button. A click hands the target to
 * the thread and starts it, its spectra come back through onSpectrmData, and onThreadFinished
 * resets the button. Stopping is only a request, so the button stays disabled until the thread has
 * really ended. For that while searching is already false although the thread still runs.
 */
#include "ui/acquisition/AutoIntegrationDialog.h"

#include "acquisition/AutoIntegrationHost.h"

#include "ui/plots/PlotStyle.h"
#include "ui/widgets/Prompter.h"

#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/plots/QcpInclude.h"

AutoIntegrationDialog::AutoIntegrationDialog(AutoIntegrationHost &host, QWidget *parent)
    : QDialog(parent), host(host)
{
    setWindowTitle(tr("自动曝光"));
    setMinimumSize(800, 600);

    targetSpin = new QDoubleSpinBox(this);
    targetSpin->setRange(10000, 60000);
    targetSpin->setValue(30000);
    switchBtn = new QPushButton(startText(), this);
    status = new QLabel(this);
    plot = new QCustomPlot(this);
    PlotStyle::apply(plot, {0, false, {"Wavelength", 0, 2048}, {"Intensity", -10000, 70000}});
    plot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("期望光强"), this));
    row->addWidget(targetSpin);
    row->addSpacing(20);
    row->addWidget(switchBtn);
    row->addStretch();
    auto *column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addWidget(status);
    column->addWidget(plot);

    // One thread object serves all searches; start() runs it again after it has finished.
    thread = new AutoIntegrationThread(host, this);
    connect(thread, &QThread::finished, this, &AutoIntegrationDialog::onThreadFinished);
    connect(thread, &AutoIntegrationThread::spectrmData, this, &AutoIntegrationDialog::onSpectrmData);
    connect(switchBtn, &QPushButton::clicked, this, qOverload<bool>(&AutoIntegrationDialog::onSwitchBtnClicked));
}

AutoIntegrationDialog::~AutoIntegrationDialog()
{
    // The thread's destructor stops and waits with events running; the finish
    // handler must not reach this half-destroyed dialog meanwhile.
    disconnect(thread, nullptr, this, nullptr);
    // Deleted by hand although the dialog is its parent: child objects are otherwise destroyed
    // only after the QDialog part is gone.
    delete thread;
    thread = nullptr;
}

QString AutoIntegrationDialog::startText()
{
    return tr("开始自动曝光");
}

QString AutoIntegrationDialog::stopText()
{
    return tr("停止自动曝光");
}

QString AutoIntegrationDialog::stoppingText()
{
    return tr("正在停止");
}

void AutoIntegrationDialog::onSwitchBtnClicked(bool)
{
    onSwitchBtnClicked();
}

void AutoIntegrationDialog::onSwitchBtnClicked()
{
    if (searching) {
        searching = false;
        switchBtn->setText(stoppingText());
        switchBtn->setEnabled(false);
        thread->stopRequested.store(true);
        return;
    }
    if (thread->isRunning())
        return;  // the last search has not ended yet
    // Set before start(), so the search begins with this target. Later edits of the box reach only
    // the next search.
    thread->targetIntensity.store(targetSpin->value());
    thread->start();
    searching = true;
    switchBtn->setText(stopText());
}

// Reached both after a stop request and after a search that ended by itself, so the button and the
// device settings are restored in either case.
void AutoIntegrationDialog::onThreadFinished()
{
    searching = false;
    switchBtn->setText(startText());
    switchBtn->setEnabled(true);
    host.reloadDeviceSettings();
    status->clear();
}

void AutoIntegrationDialog::onSpectrmData(QString key, uint us, QVector<double> x, QVector<double> y)
{
    status->setText(key + ":" + QString::number(us) + "us");
    // Without this the curves of earlier trials would pile up, since addCurve adds a new graph
    // each time.
    plot->clearGraphs();
    PlotStyle::addCurve(plot, {QColor(Qt::blue), {}})->setData(x, y);
    plot->rescaleAxes();
    plot->replot();
}

// Refuses to close only until a stop is requested; after that the dialog may close while the
// thread is still ending.
void AutoIntegrationDialog::closeEvent(QCloseEvent *event)
{
    if (searching) {
        Prompter::instance()->warning(this, tr("警告"), tr("请先停止自动曝光"));
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
