/*
 * Gathers rows of a concentration and a spectrum folder and has a worker thread build a PLS model
 * from them. clicked_pushButtonOK drives the whole build: it checks the rows, asks for the model
 * path, starts the thread and waits in a nested event loop, so the window keeps repainting.
 * Because that loop also delivers user input, the busy flag and the disabled buttons guard the
 * dialog until the thread has ended. Meanwhile the thread's messages and a timer both write the
 * status label.
 */
#include "ui/quantitative/PlsLearnDlg.h"
#include "app/FileDialogFolders.h"

#include "ui/quantitative/NumberedRows.h"
#include "quantitative/pls/PlsLearnThread.h"

#include "app/ConfigManager.h"
#include "ui/fileformats/FileReaderManager.h"
#include "ui/widgets/Prompter.h"

#include <algorithm>

#include <QFontMetrics>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDoubleValidator>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimerEvent>
#include <QVBoxLayout>

// Inside the initialiser `files` is the parameter, so the test looks at what the caller passed,
// not at the member.
PlsLearnDlg::PlsLearnDlg(QWidget *parent, FileReaderManager *files)
    : QDialog(parent), files(files ? files : new FileReaderManager(FileReaderManager::noHost(), this))
{
    initUi();
}

void PlsLearnDlg::initUi()
{
    setWindowTitle(tr("PLS建立模型"));
    setMinimumSize(600, 400);

    auto *header = new QHBoxLayout;
    // QT_TR_NOOP only marks the texts for extraction; tr in the loop does the translating.
    const struct { const char *text; int width; } titles[] = {
        {QT_TR_NOOP("序号"), 30}, {QT_TR_NOOP("物质浓度(mg/kg)"), 130}, {QT_TR_NOOP("数据所在文件夹"), 200}};
    for (const auto &title : titles) {
        auto *label = new QLabel(tr(title.text));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The column's width, or the title's own where the language makes it longer.
        label->setFixedWidth(std::max(title.width, label->sizeHint().width()));
        header->addWidget(label);
    }
    header->addStretch();

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget;
    rowsLayout = new QVBoxLayout(inner);
    rowsLayout->addLayout(header);
    // This stretch must stay the last item, because addRow inserts just before it to keep the rows
    // packed at the top.
    rowsLayout->addStretch();
    scroll->setWidget(inner);
    // Added before the width is measured below, since a row's fixed and minimum widths decide how
    // wide the scroll area must be.
    addRow(0, QString(), QString());
    // The rows scroll down, never sideways: the area is as wide as a row with its hints whole.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumWidth(inner->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width()
                            + 2 * scroll->frameWidth());

    insertButton = new QPushButton(tr("新增一行"));
    buildButton = new QPushButton(tr("建立模型"));
    cancelButton = new QPushButton(tr("取消"));
    auto *buttons = new QGridLayout;
    buttons->addWidget(insertButton, 0, 0);
    buttons->addWidget(buildButton, 0, 1);
    buttons->addWidget(cancelButton, 0, 2);
    connect(insertButton, &QPushButton::clicked, this, &PlsLearnDlg::clicked_pushButtonInsert);
    connect(buildButton, &QPushButton::clicked, this, &PlsLearnDlg::clicked_pushButtonOK);
    connect(cancelButton, &QPushButton::clicked, this, &PlsLearnDlg::clicked_pushButtonCancel);

    statusLabel = new QLabel;
    // Installing the layout on the dialog gives it ownership of the widgets that were created
    // without a parent.
    auto *main = new QVBoxLayout(this);
    main->addWidget(scroll);
    main->addWidget(statusLabel);
    main->addLayout(buttons);
}

// `index` is 0-based and sets only the number shown: 2 shows "3". The row goes to the end whatever
// its value, so callers pass the current row count.
void PlsLearnDlg::addRow(int index, const QString &concentration, const QString &folder)
{
    Row row;
    row.widget = new QWidget;
    row.layout = new QHBoxLayout(row.widget);
    row.indexLabel = new QLabel(QString::number(index + 1));
    row.indexLabel->setAlignment(Qt::AlignCenter);
    row.concentrationEdit = new QLineEdit(concentration);
    // Owned by the edit, so it is deleted together with the row.
    auto *validator = new QDoubleValidator(0, 100, 6, row.concentrationEdit);
    row.concentrationEdit->setValidator(validator);
    row.concentrationEdit->setPlaceholderText(tr("物质浓度(mg/kg)"));
    // Under its column title, and wide enough to show its placeholder whole.
    const QFontMetrics metrics(row.concentrationEdit->font());
    row.concentrationEdit->setFixedWidth(
        std::max(100, metrics.horizontalAdvance(row.concentrationEdit->placeholderText()) + 16));
    row.concentrationEdit->setAlignment(Qt::AlignCenter);
    row.folderEdit = new QLineEdit(folder);
    row.folderEdit->setReadOnly(true);
    row.folderEdit->setPlaceholderText(tr("点击'...'选择该浓度的数据所在文件夹"));
    row.folderEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    // Never narrower than its hint: the row widens the dialog (and its scroll area) instead.
    row.folderEdit->setMinimumWidth(metrics.horizontalAdvance(row.folderEdit->placeholderText()) + 16);
    row.folderButton = new QPushButton(QStringLiteral("..."));
    row.folderButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    row.deleteButton = new QPushButton(tr("删除"));
    row.deleteButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    connect(row.folderButton, &QPushButton::clicked, this, &PlsLearnDlg::clicked_pushButtonTestFolderName);
    connect(row.deleteButton, &QPushButton::clicked, this, &PlsLearnDlg::clicked_pushButtonDeletePLSTest);
    row.layout->addWidget(row.indexLabel);
    row.layout->addWidget(row.concentrationEdit);
    row.layout->addWidget(row.folderEdit);
    row.layout->addWidget(row.folderButton);
    row.layout->addWidget(row.deleteButton);
    // Goes in front of the trailing stretch. With only the header and the stretch, count() is 2,
    // so the first row lands at position 1 and the stretch moves to 2.
    rowsLayout->insertWidget(rowsLayout->count() - 1, row.widget);
    rows.append(row);
}

// Works only in a slot that a button's signal is running; called directly, sender() is null, no
// row matches and the result is -1.
int PlsLearnDlg::rowOfSender(QPushButton *Row::*button) const
{
    return rowHoldingButton(rows, button, sender());
}

void PlsLearnDlg::clicked_pushButtonInsert()
{
    addRow(rows.size(), QString(), QString());
}

void PlsLearnDlg::clicked_pushButtonCancel()
{
    // Only hides the dialog, so closeEvent does not run and the rows are still there when it is
    // shown again. The button is disabled during a build.
    hide();
}

void PlsLearnDlg::clicked_pushButtonTestFolderName()
{
    const int i = rowOfSender(&Row::folderButton);
    if (i < 0)
        return;
    const QString folder = files->selectDirectory(this);
    // A cancelled choice leaves the row's earlier folder in place.
    if (folder.isEmpty())
        return;
    rows[i].folderEdit->setText(folder);
    ConfigManager::getInstance()->setLastExportPath(folder);
}

void PlsLearnDlg::clicked_pushButtonDeletePLSTest()
{
    const int i = rowOfSender(&Row::deleteButton);
    if (i < 0)
        return;
    // The clicked button sits inside the widget being removed. The helper uses deleteLater, so the
    // button outlives its own signal; deleting it at once would destroy the sender in mid-call.
    // The last row may go too, and a build then reports that there is no data.
    removeNumberedRow(rows, i, rowsLayout);
}

// Replaces the whole text, including dots the ticker has added, so the ellipsis starts again with
// each message.
void PlsLearnDlg::onLearnThreadStateChange(QString text)
{
    statusLabel->setText(text);
}

void PlsLearnDlg::clicked_pushButtonOK()
{
    PlsTrainingSet set;
    for (const Row &row : qAsConst(rows)) {
        const QString concentration = row.concentrationEdit->text();
        const QString folder = row.folderEdit->text();
        // A wholly empty row is skipped, while a half-filled one stops the build before any file
        // is asked for. Two full rows with an empty one between them give a set of two.
        if (concentration.isEmpty() && folder.isEmpty())
            continue;
        if (concentration.isEmpty() || folder.isEmpty()) {
            Prompter::instance()->warning(this, tr("警告"), tr("信息请输入完整"));
            return;
        }
        set.append(qMakePair(concentration.toDouble(), folder));
    }
    if (set.isEmpty()) {
        Prompter::instance()->warning(this, tr("警告"), tr("没有数据"));
        return;
    }
    const QString path = Prompter::instance()->getSaveFileName(this, tr("保存PLS模型"),
                                                               FileDialogFolders::startFolder(FileDialogFolders::Kind::Models),
                                                               QStringLiteral("pls_dat File(*.dat)"));
    if (path.isEmpty())
        return;
    FileDialogFolders::rememberFile(FileDialogFolders::Kind::Models, path);

    // The thread object lives on this stack frame, so the function must not return before the
    // thread has ended; destroying a running QThread aborts the program.
    PlsLearnThread thread(set, path);
    QEventLoop loop;
    connect(&thread, &QThread::finished, &loop, &QEventLoop::quit);
    connect(&thread, &PlsLearnThread::stateChange, this, &PlsLearnDlg::onLearnThreadStateChange);
    thread.start(QThread::InheritPriority);
    // The nested loop still delivers clicks, and a second one on the build button would start
    // another build inside this one. Rows can still be edited, but the set has already been
    // gathered.
    insertButton->setEnabled(false);
    buildButton->setEnabled(false);
    cancelButton->setEnabled(false);
    busy = true;
    tickerTimerId = startTimer(500, Qt::CoarseTimer);
    emit buildStarted();
    // The loop may have missed a finish that came before it started.
    if (!thread.isFinished())
        loop.exec();
    // finished is emitted shortly before the thread really ends, so this waits for the end before
    // the outcome is read and the object destroyed.
    thread.wait();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall); // the last progress texts
    killTimer(tickerTimerId);
    // Zero means that no ticker is running, which timerEvent checks.
    tickerTimerId = 0;
    insertButton->setEnabled(true);
    buildButton->setEnabled(true);
    cancelButton->setEnabled(true);
    busy = false;

    if (thread.succeeded()) {
        Prompter::instance()->information(this, tr("通知"), tr("操作完成"));
        // The ticker is stopped and the last progress text has been delivered, so the path follows
        // the final message and nothing is appended after it.
        statusLabel->setText(statusLabel->text() + "[" + path + "]");
    } else {
        Prompter::instance()->warning(this, tr("PLS建立模型"),
                                      tr("建模失败:%1").arg(thread.failureSubject()));
    }
}

// Cycles through four states: "Run" has no dot and becomes "Run.", then "Run..", then "Run...".
// There the dot is at 3 and the size is 6, so 6 - 3 is no longer below 3 and the three dots are
// cut, giving "Run" again.
QString PlsLearnDlg::tickText(const QString &text)
{
    const int dot = text.indexOf('.');
    if (dot < 0 || text.size() - dot < 3)
        return text + ".";
    QString shorter = text;
    shorter.remove(dot, 3);
    return shorter;
}

void PlsLearnDlg::timerEvent(QTimerEvent *event)
{
    // Timers other than the ticker belong to the base class.
    if (event->timerId() != tickerTimerId || tickerTimerId == 0) {
        QDialog::timerEvent(event);
        return;
    }
    const QString text = statusLabel->text();
    // Before the first progress message there is nothing to animate, and dots alone would say
    // nothing.
    if (text.isEmpty())
        return;
    statusLabel->setText(tickText(text));
}

void PlsLearnDlg::closeEvent(QCloseEvent *event)
{
    // During a build clicked_pushButtonOK is still waiting further up the stack and uses this
    // dialog's members afterwards, so the window has to stay.
    if (busy) {
        Prompter::instance()->warning(this, tr("警告"), tr("建模不可中断,请耐心等待完成!"));
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
