#pragma once

#include <QString>
#include <QWidget>


class SessionSpectrometers;
class MultiChannelTECItem;
class WorkbenchState;
class QCloseEvent;
class QComboBox;
class QLabel;
class QSpinBox;
class QTabWidget;

// The window of the external multi-channel TEC modules of a spectrometer: the
// operator picks the spectrometer and the number of its modules, and every
// module gets a page (MultiChannelTECItem) at address 1, 2, ... The page on top
// is refreshed every 3 s, but not while the workbench acquires (its collect
// state not idle).
class MultiChannelTECSettingWidget : public QWidget
{
    Q_OBJECT
public:
    // state may be nullptr (never acquiring); it must outlive the window.
    MultiChannelTECSettingWidget(SessionSpectrometers &spectrometers, const WorkbenchState *state, QWidget *parent = nullptr);
    ~MultiChannelTECSettingWidget() override;

    QComboBox *spectrometerBox() const { return specBox; }
    QSpinBox *moduleCountBox() const { return countBox; }
    QLabel *messageLine() const { return messageLabel; }
    QTabWidget *moduleTabs() const { return tabs; }
    MultiChannelTECItem *page(int index) const;
    bool isRefreshTimerRunning() const { return refreshTimerId != 0; }
    bool isClosePending() const { return closePending; }

public slots:
    void onCurrentSpecIndexChanged(const QString &key);
    void onModulesCountChanged();
    void onTabCurrentChanged(int index);

protected:
    void closeEvent(QCloseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void rebuild(const QString &key, int count);
    // Refreshes the page on top; false when the window was deleted meanwhile
    // (a probe waits in a local event loop).
    bool refreshTopPage();
    void startRefreshTimer();
    void stopRefreshTimer();

    const WorkbenchState *state;
    int refreshTimerId = 0;
    bool closePending = false;
    bool rebuilding = false;
    QString pagesKey;

    QComboBox *specBox = nullptr;
    QSpinBox *countBox = nullptr;
    QLabel *messageLabel = nullptr;
    QTabWidget *tabs = nullptr;

private:
    // The device session's spectrometers, which outlive the widget.
    SessionSpectrometers &spectrometers;
};
