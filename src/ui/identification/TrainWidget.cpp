/*
 * Builds the training form and drives one training thread object that lasts as long as the panel.
 * A click on the start button reaches startTraining, which checks the whole-number settings,
 * copies the fields into the thread and hands it the library's records. Text travels back through
 * signals: report lines go to the display and passing messages to the tip sink. stopTraining asks
 * a run to end and waits a limited time for it.
 */
#include "ui/identification/TrainWidget.h"

#include "identification/search/LibraryRecordSource.h"
#include "ui/widgets/Prompter.h"
#include "app/TipSink.h"
#include "identification/train/TrainTestThread.h"
#include "ui/widgets/WrappingComboBox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

QLineEdit *fixedEdit(const QString &text, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setFixedSize(70, 20);
    return edit;
}

} // namespace

TrainWidget::TrainWidget(const LibraryRecordSource &library, TipSink *tips, QWidget *parent)
    : QWidget(parent), m_library(library)
{
    m_thread = new TrainTestThread(nullptr);
    // Without a sink the messages are not connected at all. The lambda keeps the bare pointer, so
    // the sink must stay alive as long as the thread can still signal; naming this as context runs
    // it on the panel's thread.
    if (tips)
        connect(m_thread, &TrainTestThread::tipRequested, this,
                [tips](const QString &text, int ms) { tips->showTip(text, ms); });

    auto *layout = new QVBoxLayout(this);
    auto *trainGroup = new QGroupBox(tr("模型训练（trian）"), this);
    auto *trainLayout = new QVBoxLayout(trainGroup);
    startButton = new QPushButton(tr("开始训练"), trainGroup);
    trainLayout->addWidget(startButton);

    auto *rowLayout = new QHBoxLayout;
    auto *leftBox = new QGroupBox(trainGroup);
    auto *leftForm = new QFormLayout(leftBox);
    learningRateEdit = fixedEdit(QStringLiteral("0.1"), leftBox);
    minLearningRateEdit = fixedEdit(QStringLiteral("0.1"), leftBox);
    reportIntervalEdit = fixedEdit(QStringLiteral("2"), leftBox);
    materialTypeBox = new WrappingComboBox(leftBox);
    materialTypeBox->addItem(tr("纯净物"));
    materialTypeBox->addItem(tr("混合物"));
    materialTypeBox->setCurrentIndex(0);
    // As wide as its shown choice: a fixed 70 px cut "Pure substances" and even "纯净物".
    materialTypeBox->setMinimumWidth(70);
    leftForm->addRow(tr("学习率: "), learningRateEdit);
    leftForm->addRow(tr("最小学习率: "), minLearningRateEdit);
    leftForm->addRow(tr("效果展示: "), reportIntervalEdit);
    leftForm->addRow(tr("物质类型: "), materialTypeBox);
    auto *rightBox = new QGroupBox(trainGroup);
    auto *rightForm = new QFormLayout(rightBox);
    decayEdit = fixedEdit(QStringLiteral("0.8"), rightBox);
    batchSizeEdit = fixedEdit(QStringLiteral("2"), rightBox);
    epochsEdit = fixedEdit(QStringLiteral("20"), rightBox);
    rightForm->addRow(tr("学习率衰减: "), decayEdit);
    rightForm->addRow(tr("训练批次: "), batchSizeEdit);
    rightForm->addRow(tr("训练轮数: "), epochsEdit);
    // A label too long for its half of the page stands above its field.
    for (QFormLayout *form : {leftForm, rightForm})
        form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    rowLayout->addWidget(leftBox);
    rowLayout->addWidget(rightBox);
    trainLayout->addLayout(rowLayout);
    layout->addWidget(trainGroup);

    layout->addWidget(new QLabel(tr("训练显示"), this));
    display = new QTextEdit(this);
    display->moveCursor(QTextCursor::End);
    layout->addWidget(display);
    layout->addStretch();

    connect(m_thread, &TrainTestThread::lineReady, display, &QTextEdit::append);
    connect(startButton, &QPushButton::clicked, this, [this] { startTraining(); });
}

TrainWidget::~TrainWidget()
{
    // The run reports into this panel's display: it must be over before the display goes.
    delete m_thread;
}

void TrainWidget::startTraining()
{
    if (m_thread->isRunning())
        return;
    // toInt gives 0 for blank or unreadable text, so "2.5" in the batch field becomes 0 and is
    // refused below. Zero passes for the epoch count, which is refused only when negative.
    const int interval = reportIntervalEdit->text().toInt(nullptr, 10);
    const int batch = batchSizeEdit->text().toInt(nullptr, 10);
    const int epochs = epochsEdit->text().toInt(nullptr, 10);
    if (batch < 1 || interval < 1 || epochs < 0) {
        Prompter::instance()->warning(this, tr("开始训练"), tr("训练参数无效"), QMessageBox::Ok);
        return;
    }
    // The check at the top means no run is going on while these fields are written.
    m_thread->materialType = materialTypeBox->currentText();
    m_thread->learningRate = learningRateEdit->text().toFloat();
    m_thread->minLearningRate = minLearningRateEdit->text().toFloat();
    m_thread->testAfterBatches = interval;
    m_thread->decayRate = decayEdit->text().toFloat();
    m_thread->batchSize = batch;
    m_thread->max_epoch = epochs;
    m_thread->startRun(m_library.libraryRecords());
}

// requestInterruption only raises a flag, so the run ends when it next looks at that flag. wait
// blocks the calling thread; with a waitMs of 0 it returns at once, and false means the run is
// still going.
bool TrainWidget::stopTraining(unsigned long waitMs)
{
    if (!m_thread->isRunning())
        return true;
    m_thread->requestInterruption();
    return m_thread->wait(waitMs);
}
