#pragma once

#include <QWidget>

class LibraryRecordSource;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTextEdit;
class TipSink;
class TrainTestThread;

// The training tab: the settings with their defaults, the start of one run of
// its own training thread, and the display the run reports into.
class TrainWidget : public QWidget
{
    Q_OBJECT
public:
    // library: where a run reads its records from; it outlives the panel.
    // tips shows the thread's messages (the main window), on this widget's thread.
    explicit TrainWidget(const LibraryRecordSource &library, TipSink *tips, QWidget *parent = nullptr);
    ~TrainWidget() override;

    // Copies the fields into the thread and starts it; settings the trainer
    // cannot use are refused with a warning. A run going on is left alone.
    void startTraining();
    // Asks a running training to stop and waits at most waitMs for it; true when no run is left.
    bool stopTraining(unsigned long waitMs);

    TrainTestThread *thread() const { return m_thread; }

private:
    // The controls; tests reach them through TrainWidgetProbe.
    friend struct TrainWidgetProbe;
    QPushButton *startButton = nullptr;
    QLineEdit *learningRateEdit = nullptr;
    QLineEdit *minLearningRateEdit = nullptr;
    QLineEdit *reportIntervalEdit = nullptr;
    QComboBox *materialTypeBox = nullptr;
    QLineEdit *decayEdit = nullptr;
    QLineEdit *batchSizeEdit = nullptr;
    QLineEdit *epochsEdit = nullptr;
    QTextEdit *display = nullptr;

private:
    const LibraryRecordSource &m_library;
    TrainTestThread *m_thread = nullptr;
};
