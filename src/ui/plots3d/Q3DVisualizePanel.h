#pragma once

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QPushButton;
class VisualizePanel;
class Visualize3DHost;
class WaterfallFeed;
class WT3DPlotBase;
struct WaterfallBatch;

// The window "三维谱图": the 64 newest acquisitions as a rotatable waterfall, the newest in front
// and blue. Each new live record is queued; a 300 ms tick hands the queues to the worker when
// something came, and the lines it builds are adopted and drawn in the GUI thread. The image
// save writes the plot's frame to the fast-save folder (or a folder chosen for that save).
class Q3DVisualizePanel : public QWidget
{
    Q_OBJECT
public:
    // plotPage announces its axis unit changes (may be null); each new live record reaches
    // onLastDataChange from whoever owns the record page.
    Q3DVisualizePanel(Visualize3DHost &host, VisualizePanel *plotPage, QWidget *parent = nullptr);
    ~Q3DVisualizePanel() override;

    WT3DPlotBase *plot() const { return plotWidget; }
    WaterfallFeed *feed() const { return queues; }
    // The 300 ms tick, as the timer runs it.
    void tick();

public Q_SLOTS:
    // Queues the live record with the time "hh:mm:ss".
    void onLastDataChange();
    // Titles the spectral axes for the plot page's unit and replots.
    void onViewModeChange(int mode);
    // Saves the plot's image as PNG; the path written, empty when nothing was written.
    QString onSaveImageBtnClicked(bool checked = false);

protected:
    void closeEvent(QCloseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void adoptBuiltLines(const WaterfallBatch &batch);
    void stopFeeding();

    Visualize3DHost &host;
    // Cleared once the window closes: a record announced after that is not queued.
    bool feeding = true;
    QPointer<VisualizePanel> plotPage;
    WT3DPlotBase *plotWidget = nullptr;
    WaterfallFeed *queues = nullptr;
    QCheckBox *orthoBox = nullptr;
    QPushButton *resetButton = nullptr;
    QPushButton *saveButton = nullptr;
    int updateTimerId = 0;
};
