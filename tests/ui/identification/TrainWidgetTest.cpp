/*
 * Drives the training panel with real training runs on small libraries and checks the settings
 * handed to the thread, the lines on the display, the prompts and the model file. A click on start
 * validates the fields, copies them into the thread's members and starts it; its lines and tips
 * come back through the GUI event loop. They can arrive after the thread has ended, so the tests
 * wait for the end of the thread and for the text separately. The thread's members are read once
 * the run is over or was refused.
 */
#include "TrainWidgetProbe.h"
#include "LibraryPanelFixture.h"
#include "TestSupport.h"
#include "app/TipSink.h"
#include "identification/train/TrainTestThread.h"
#include "ui/identification/TrainWidget.h"

#include "identification/cnn/RandomFill.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPixmap>
#include <QTextEdit>
#include <QThread>

#include <iostream>

// Stands for the window: records each tip and the thread it was shown on.
class TipRecorder : public TipSink
{
public:
    void showTip(const QString &text, int ms) override
    {
        texts << text;
        holds << ms;
        // This is the caller's thread, which lets the first test tell a tip handed over to the GUI
        // thread from one shown directly by the training thread.
        threads << QThread::currentThread();
    }
    QStringList texts;
    QList<int> holds;
    QList<QThread *> threads;
};

class TrainWidgetTest : public LibraryPanelTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, because the widget is built on the host it provides.
        LibraryPanelTest::SetUp();
        EasyCNN::setRandomEngineSeed(99u);
        widget = std::make_unique<TrainWidget>(libraryHost, &tips);
        // Points the model at a temporary directory, so a run does not write to the thread's usual
        // path and the stop test can check for the file.
        widget->thread()->modelPath = TestSupport::makeTempDir("panel") + "/Raman.modelx";
    }
    void TearDown() override
    {
        // The widget goes before the base class takes down what it was built on. The seed is then
        // taken back so that later tests do not inherit it.
        widget.reset();
        EasyCNN::setRandomEngineSeed(std::nullopt);
        LibraryPanelTest::TearDown();
    }

    // Record i has its peak at 400 + 500 * i, so r0 and r1 differ (400 and 900). A failed ASSERT
    // leaves this helper only; the calling test carries on.
    void addRecords(int count)
    {
        const QVector<double> x = SearchTestSupport::axis(200.0, 1.0, 1801);
        for (int i = 0; i < count; ++i) {
            const QVector<double> y = SearchTestSupport::lorentzians(x, {400.0 + 500.0 * i}, 10.0, 5000.0);
            ASSERT_TRUE(manager->insertSpectrum(LibraryPanelFixture::storedRecord(QString("r%1").arg(i), x, y, {})));
        }
    }
    // Suited to the first run of a widget. The display keeps earlier lines, so on a second run the
    // "finished test." of the first would satisfy the wait at once; the test with two runs counts
    // the lines instead.
    void clickAndWait()
    {
        TrainWidgetProbe::startButton(*widget)->click();
        ASSERT_TRUE(TestSupport::waitFor([this] { return widget->thread()->isFinished(); }));
        ASSERT_TRUE(TestSupport::waitFor([this] { return TrainWidgetProbe::display(*widget)->toPlainText().contains("finished test."); }));
    }

    // Declared before the widget, which holds its address, so it is also destroyed after it.
    TipRecorder tips;
    std::unique_ptr<TrainWidget> widget;
};

TEST_F(TrainWidgetTest, TheThreadsTipReachesTheSinkOnTheGuiThread)
{
    // An empty library: the training thread refuses with a tip from its own thread.
    TrainWidgetProbe::startButton(*widget)->click();
    ASSERT_TRUE(TestSupport::waitFor([this] { return widget->thread()->isFinished(); }));
    // A wait of its own, since the tip is delivered by the event loop and may still be pending
    // when the thread has finished.
    ASSERT_TRUE(TestSupport::waitFor([this] { return !tips.texts.isEmpty(); }));
    EXPECT_EQ(tips.texts, QStringList{QString("数据库为空")});
    EXPECT_EQ(tips.holds, QList<int>{500});
    EXPECT_EQ(tips.threads, QList<QThread *>{QCoreApplication::instance()->thread()});
}

TEST_F(TrainWidgetTest, LayoutTextsAndSizes)
{
    EXPECT_EQ(TrainWidgetProbe::startButton(*widget)->text(), QString("开始训练"));
    const QList<QGroupBox *> boxes = widget->findChildren<QGroupBox *>();
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_EQ(boxes.first()->title(), QString("模型训练（trian）"));
    QStringList labels;
    for (QLabel *label : widget->findChildren<QLabel *>())
        labels << label->text();
    for (const char *text : {"学习率: ", "最小学习率: ", "效果展示: ", "物质类型: ", "学习率衰减: ", "训练批次: ",
                             "训练轮数: ", "训练显示"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    const QList<QPair<QLineEdit *, QString>> edits = {
        {TrainWidgetProbe::learningRateEdit(*widget), "0.1"}, {TrainWidgetProbe::minLearningRateEdit(*widget), "0.1"}, {TrainWidgetProbe::reportIntervalEdit(*widget), "2"},
        {TrainWidgetProbe::decayEdit(*widget), "0.8"},        {TrainWidgetProbe::batchSizeEdit(*widget), "2"},         {TrainWidgetProbe::epochsEdit(*widget), "20"}};
    for (const auto &[edit, text] : edits) {
        EXPECT_EQ(edit->text(), text);
        // Equal minimum and maximum sizes fix the field, so a layout cannot stretch it.
        EXPECT_EQ(edit->minimumSize(), QSize(70, 20));
        EXPECT_EQ(edit->maximumSize(), QSize(70, 20));
    }
    EXPECT_EQ(TrainWidgetProbe::materialTypeBox(*widget)->count(), 2);
    EXPECT_EQ(TrainWidgetProbe::materialTypeBox(*widget)->itemText(0), QString("纯净物"));
    EXPECT_EQ(TrainWidgetProbe::materialTypeBox(*widget)->itemText(1), QString("混合物"));
    EXPECT_EQ(TrainWidgetProbe::materialTypeBox(*widget)->currentIndex(), 0);
    // At least its 70 px, and wider where its choice needs it ("Pure substances").
    EXPECT_GE(TrainWidgetProbe::materialTypeBox(*widget)->minimumWidth(), 70);
    EXPECT_TRUE(TrainWidgetProbe::display(*widget)->toPlainText().isEmpty());
}

TEST_F(TrainWidgetTest, InitialTextsTrainThePureModelAndRunsAppend)
{
    addRecords(2);
    clickAndWait();
    TrainTestThread *thread = widget->thread();
    EXPECT_EQ(thread->materialType, QString("纯净物"));
    EXPECT_FLOAT_EQ(thread->learningRate, 0.1f);
    EXPECT_FLOAT_EQ(thread->minLearningRate, 0.1f);
    EXPECT_FLOAT_EQ(thread->decayRate, 0.8f);
    EXPECT_EQ(thread->batchSize, 2);
    EXPECT_EQ(thread->max_epoch, 20);
    EXPECT_EQ(thread->testAfterBatches, 2);
    EXPECT_EQ(thread->classCount, 2);
    const QString first = TrainWidgetProbe::display(*widget)->toPlainText();
    // With 20 epochs the last line is numbered 20, so the run stops neither early nor one epoch
    // late.
    EXPECT_TRUE(first.contains("epoch[20]: val_loss:"));
    EXPECT_FALSE(first.contains("epoch[21]"));

    // A second run with the mixture model appends below the first.
    TrainWidgetProbe::materialTypeBox(*widget)->setCurrentIndex(1);
    TrainWidgetProbe::epochsEdit(*widget)->setText("1");
    TrainWidgetProbe::startButton(*widget)->click();
    ASSERT_TRUE(TestSupport::waitFor([thread] { return thread->isFinished(); }));
    ASSERT_TRUE(TestSupport::waitFor(
        [this] { return TrainWidgetProbe::display(*widget)->toPlainText().count("finished test.") == 2; }));
    EXPECT_TRUE(TrainWidgetProbe::display(*widget)->toPlainText().startsWith(first));
    EXPECT_EQ(thread->materialType, QString("混合物"));
    // The same two records give three classes for the mixture model, against two for the pure one.
    EXPECT_EQ(thread->classCount, 3);
}

TEST_F(TrainWidgetTest, ALetterAsRateGivesZero)
{
    addRecords(1);
    // A text that is no number becomes 0 and the run still goes ahead, unlike the settings refused
    // in the next test. The epoch count 0 is accepted as well and ends with the usual closing
    // line.
    TrainWidgetProbe::learningRateEdit(*widget)->setText("x");
    TrainWidgetProbe::epochsEdit(*widget)->setText("0");
    clickAndWait();
    EXPECT_FLOAT_EQ(widget->thread()->learningRate, 0.0f);
}

TEST_F(TrainWidgetTest, SettingsTheTrainerCannotUseAreRefused)
{
    addRecords(1);
    const QList<QPair<QLineEdit *, QString>> cases = {
        {TrainWidgetProbe::batchSizeEdit(*widget), "0"}, {TrainWidgetProbe::reportIntervalEdit(*widget), "0"}, {TrainWidgetProbe::epochsEdit(*widget), "-1"}};
    for (const auto &[edit, text] : cases) {
        // Put back at the end of the pass, so each case has exactly one bad field and its single
        // prompt can be traced to it.
        const QString before = edit->text();
        edit->setText(text);
        prompter.prompts.clear();
        TrainWidgetProbe::startButton(*widget)->click();
        EXPECT_FALSE(widget->thread()->isRunning());
        ASSERT_EQ(prompter.prompts.size(), 1) << text.toStdString();
        EXPECT_EQ(prompter.prompts[0].title, QString("开始训练"));
        EXPECT_EQ(prompter.prompts[0].text, QString("训练参数无效"));
        edit->setText(before);
    }
    // The batch field reads 2 again, and in the last case it was valid all along. The thread still
    // holding 5 shows that a refused start copies none of the settings.
    EXPECT_EQ(widget->thread()->batchSize, 5);
    EXPECT_TRUE(TrainWidgetProbe::display(*widget)->toPlainText().isEmpty());
}

TEST_F(TrainWidgetTest, StopEndsARunWithoutAModel)
{
    addRecords(2);
    // Far more epochs than can finish before the stop, so the run is still going when it is
    // cancelled.
    TrainWidgetProbe::epochsEdit(*widget)->setText("100000");
    TrainWidgetProbe::startButton(*widget)->click();
    ASSERT_TRUE(TestSupport::waitFor([this] { return TrainWidgetProbe::display(*widget)->toPlainText().contains("begin training"); }));
    // A click during the run changes nothing.
    TrainWidgetProbe::startButton(*widget)->click();
    // Up to 60 seconds for the thread to end; true means that it did. The display is waited for
    // afterwards, as the closing line arrives through the event loop.
    ASSERT_TRUE(widget->stopTraining(60000));
    ASSERT_TRUE(TestSupport::waitFor([this] { return TrainWidgetProbe::display(*widget)->toPlainText().contains("training cancelled."); }));
    EXPECT_FALSE(QFileInfo::exists(widget->thread()->modelPath));
}

TEST_F(TrainWidgetTest, PanelRendersWithARunsLines)
{
    addRecords(2);
    TrainWidgetProbe::epochsEdit(*widget)->setText("2");
    clickAndWait();
    widget->resize(320, 520);
    widget->show();
    // Draws the widget into a picture without a screenshot of the desktop. The checks cover just
    // that it can be drawn and saved; the printed path lets a person look at the layout.
    const QPixmap picture = widget->grab();
    ASSERT_FALSE(picture.isNull());
    const QString path = TestSupport::makeTempDir("shot") + "/train-panel.png";
    ASSERT_TRUE(picture.save(path));
    std::cout << "panel picture: " << path.toStdString() << std::endl;
}
