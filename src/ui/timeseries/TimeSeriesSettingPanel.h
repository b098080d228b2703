#pragma once

#include "ui/timeseries/SequencePlot.h"
#include "ui/timeseries/TimeSeriesSampler.h"

#include <QPointer>
#include <QUuid>
#include <QVector>
#include <QWidget>

#include <atomic>
#include <functional>

class SessionSpectrometers;
class DataSource;
class QButtonGroup;
class QCheckBox;
class QCPGraph;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class WorkbenchState;

// What the page uses of the window: the record store and the id of its live record (the newest
// acquisition), and the plot page "时序图" shown and selected, or removed. The defaults answer as
// a window without records.
class TimeSeriesWindowHost
{
public:
    virtual ~TimeSeriesWindowHost() = default;
    virtual DataSource *recordStore() { return nullptr; }
    virtual QUuid liveRecordId() const { return QUuid(); }
    virtual void setTimeSeriesTabVisible(bool show) { Q_UNUSED(show); }
    static TimeSeriesWindowHost &none();
};

// What the page works with, each outliving it. Every member may be left empty: what it would
// give is then taken as missing.
struct TimeSeriesPanelHost
{
    // The window (none: its default).
    TimeSeriesWindowHost *window = nullptr;
    // The device the sensor check reads (the workbench's selected spectrometer), the temperature
    // the acquisition thread writes there and the switch it reads there.
    WorkbenchState *state = nullptr;
};

// The arrays of one finished spectrum handed over directly; an empty array is not available.
struct TimeSeriesSpectrum
{
    QVector<double> wavelengths;
    QVector<double> rawSpectrum;
    QVector<double> darkSubtractedSpectrum;
    QVector<double> processedWavelengths;
    QVector<double> processedSpectrum;
};

// The side page "时序": the operator picks wavelengths or wavelength ranges on raw, dark-subtracted
// or processed data; every finished spectrum then gives one sample per channel, drawn on the
// time-series plot with the ambient temperature, and kept for the CSV export.
class TimeSeriesSettingPanel : public QWidget, public TimeExtentSource
{
    Q_OBJECT
public:
    // plot: the plot page the samples are drawn on (none: no sample is taken).
    TimeSeriesSettingPanel(SessionSpectrometers &spectrometers, const TimeSeriesPanelHost &host, SequencePlot *plot,
                           QWidget *parent = nullptr);

    // One sample per channel from the live record of the record store, drawn on plot (the
    // time-series page's plot). The measurement pipeline calls it after storing each finished
    // spectrum; nothing happens unless recording is on and a channel exists.
    void appendSample();
    // The same from arrays handed over directly (a spectrum that has not reached the store).
    void appendSample(const TimeSeriesSpectrum &spectrum);

    void timeExtent(double &minKey, double &maxKey) override;

    // The list's context menu ("删除", "清空"), owned by the caller; the click only executes it.
    QMenu *buildListContextMenu();
    // "删除" on the current row and "清空".
    void removeCurrentChannel();
    void clearChannels();

    // Sample times in ms since the epoch; the clock of the computer unless a test sets another.
    void setClock(std::function<qint64()> clock);

    TimeSeriesSampler sampler;
    // The curve of each channel, same order as sampler.channels; null until its first sample.
    QVector<QPointer<QCPGraph>> channelGraphs;
    QPointer<QCPGraph> temperatureGraph;

    // The switch "开关" is on and there are channels to sample.
    bool isRecording() const;

private:
    // The controls; tests reach them through TimeSeriesSettingPanelProbe.
    friend struct TimeSeriesSettingPanelProbe;
    QCheckBox *recordSwitch = nullptr;
    QButtonGroup *dataTypeGroup = nullptr;
    QRadioButton *rawRadio = nullptr;
    QRadioButton *darkSubtractedRadio = nullptr;
    QRadioButton *processedRadio = nullptr;
    QRadioButton *singleRadio = nullptr;
    QRadioButton *rangeRadio = nullptr;
    QDoubleSpinBox *startSpin = nullptr;
    QDoubleSpinBox *endSpin = nullptr;
    QPushButton *addButton = nullptr;
    QListWidget *wavelengthList = nullptr;
    QCheckBox *temperatureSwitch = nullptr;
    QLabel *temperatureLabel = nullptr;
    QPushButton *checkButton = nullptr;
    QPushButton *clearBufferButton = nullptr;
    QPushButton *exportButton = nullptr;

public slots:
    void onYAxisSwitchClicked(bool on);
    void onYAxisSwitchClicked();
    void onTemperatureSwitchClicked(bool on);
    void onTemperatureSwitchClicked();
    void onYAxistDataTypeChanged(bool checked = false);
    void onYAxisAddClicked(bool checked = false);
    void onYAxisListContextMenuRequested(const QPoint &pos);
    void onCheckTemperatureBtnClicked(bool checked = false);
    void onClearDataBufBtnClicked(bool checked = false);
    void onExportDataBtnClicked(bool checked = false);

private:
    void appendSampleFrom(const TimeSeriesSampler::ArrayFetch &fetch);
    void appendTemperaturePoint(double key, qint64 ms);
    void sensorFailed(const QString &text);
    bool followsNewest() const;

    TimeSeriesPanelHost host;
    TimeSeriesWindowHost &windowHost() const { return host.window ? *host.window : TimeSeriesWindowHost::none(); }
    QPointer<SequencePlot> plotPage;
    std::function<qint64()> clock;

private:
    // The device session's spectrometers, which outlive the widget.
    SessionSpectrometers &spectrometers;
};
