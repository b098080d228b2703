#pragma once

#include "accessories/tec/MultiChannelTecModule.h"

#include <QString>
#include <QVariant>
#include <QWidget>

#include <cstdint>

class SessionSpectrometers;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTableWidgetItem;
class SwitchButton;

// The page of one external multi-channel TEC module (five channels with target,
// measurement and switch, plus its fans) at an address of one spectrometer.
// The window refreshes the page while it is on top: until the module answers
// the probe every refresh probes it again; once found, every refresh reads the
// five measurements in the background.
class MultiChannelTECItem : public QWidget
{
    Q_OBJECT
public:
    // The role in which every channel cell keeps its last accepted text.
    static constexpr int LastValidTargetRole = Qt::UserRole;

    MultiChannelTECItem(SessionSpectrometers &spectrometers, const QString &spectrometerKey, uint8_t moduleAddress, QWidget *parent = nullptr);
    ~MultiChannelTECItem() override;

    // One refresh tick of the window: probe, or read the measurements.
    void refresh();
    // Called queued by the background fan read; the variants hold QVector<uint8_t>.
    Q_INVOKABLE void checkFanConfigFinish(int count, QVariant work, QVariant clean);

    QString key() const { return spectrometerKey; }
    uint8_t address() const { return moduleAddress; }
    bool isModuleFound() const { return moduleFound; }
    bool isProbing() const { return probing; }
    bool isSaving() const { return saving; }
    int fans() const { return fanCount; }
    qint64 temperatureErrors() const { return temperatureErrorCount; }
    bool isFanTimerRunning() const { return fanTimerId != 0; }
    QTableWidget *table() const { return channelTable; }
    SwitchButton *channelSwitch(int row) const;
    QLabel *versionLine() const { return versionLabel; }
    QLabel *messageLine() const { return messageLabel; }
    QLabel *fanStatusLine() const { return fanStatusLabel; }
    QSpinBox *workBox() const { return workSpinBox; }
    QSpinBox *cleanBox() const { return cleanSpinBox; }
    QPushButton *saveTecButton() const { return saveTecBtn; }
    QPushButton *readFanButton() const { return readFanBtn; }
    QPushButton *saveFanButton() const { return saveFanBtn; }

public slots:
    void onMultiChannelItemChanged(QTableWidgetItem *item);
    void onSaveTECConfigButtonClicked();
    void onReadFanConfigButtonClicked();
    void onSaveFanConfigButtonClicked();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void buildWidgets();
    void probeModule();
    void buildChannelTable();
    void showState(const MultiChannelTecState &state);
    void readTemperatures();
    void applyTemperatures(const MultiChannelTecTemperatures &reading);
    void readFanConfig();
    // Sets the message line; it shows only while it holds a text.
    void setMessage(const QString &text);
    void stopFanTimer();

    QString spectrometerKey;
    uint8_t moduleAddress;
    bool moduleFound = false;
    bool probing = false;
    bool saving = false;
    int fanCount = 0;
    int fanTimerId = 0;
    qint64 temperatureErrorCount = 0;

    QLabel *versionLabel = nullptr;
    QLabel *messageLabel = nullptr;
    QTableWidget *channelTable = nullptr;
    QPushButton *saveTecBtn = nullptr;
    QLabel *fanStatusLabel = nullptr;
    QSpinBox *workSpinBox = nullptr;
    QSpinBox *cleanSpinBox = nullptr;
    QPushButton *readFanBtn = nullptr;
    QPushButton *saveFanBtn = nullptr;

private:
    // The device session's spectrometers, which outlive the widget.
    SessionSpectrometers &spectrometers;
    // The module this page drives, as the session's spectrometers hand it out.
    MultiChannelTecModule tecModule() const;
};
