#pragma once

#include "processing/LiveFilterSwitches.h"

#include <QDialog>


class KarlmanFilter;
class QDialogButtonBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class WorkbenchState;

// The dialog "滤波器设置": switches the live Kalman and Dforg filters and the multi-frame scatter
// correction on and off and edits their parameters, which persist in the settings group
// "algorithms". It is also the live switchboard: every change of its boxes and Dforg fields is
// signalled (liveFilterSwitchesChanged), so it applies to the next spectrum whether or not the
// dialog is shown. One per main window, kept for the window's life; it tunes and clears
// the Kalman filter it is given (the live spectra's).
class FilterDialog : public QDialog
{
    Q_OBJECT
public:
    // The dialog of a window: the filter state is not cleared while the workbench's collect state
    // is not idle. The state and the filter outlive the dialog.
    FilterDialog(const WorkbenchState &state, KarlmanFilter &filter, QWidget *parent = nullptr);
    // A dialog on its own: nothing counts as acquiring. filter must outlive the dialog.
    explicit FilterDialog(KarlmanFilter &filter, QWidget *parent = nullptr);

    // The boxes and the Dforg fields as they stand now.
    LiveFilterSwitches liveFilterSwitches() const;

    // Notes the Q and R, the switches, the Dforg fields and the scatter frames of this moment,
    // shown and stored; Cancel goes back to them. Called before each showing.
    void readKalmanNoise();

    // Shown the first time: the dialog's controls are made then (see ensureControls).
    void setVisible(bool visible) override;

private:
    friend struct FilterDialogProbe;
    QDialogButtonBox *buttonBox = nullptr;
    QGroupBox *kalmanBox = nullptr;  // "卡尔曼滤波 [适合连续采集，不适用拉曼模式]"
    QGroupBox *dforgBox = nullptr;   // "Dforg滤波 [适合拉曼采集]"
    QGroupBox *scatterBox = nullptr; // "多元散射校正 [适合连续采集]"
    QLineEdit *qEdit = nullptr;      // object noise covariance Q
    QLineEdit *rEdit = nullptr;      // spectrometer noise covariance R
    QLineEdit *nEdit = nullptr;      // low-frequency bins kept, N
    QLineEdit *wgEdit = nullptr;     // Gaussian roll-off width, Wg
    QLineEdit *framesEdit = nullptr; // frames of the scatter correction
    QPushButton *resetButton = nullptr; // "重置滤波参数"

public:
    // Q and R (as numbers and as typed) when the dialog was last opened.
    double savedQ = 0.0;
    double savedR = 0.0;
    QString savedQText;
    QString savedRText;

Q_SIGNALS:
    // A box or a Dforg field changed: the switches as they stand now.
    void liveFilterSwitchesChanged(const LiveFilterSwitches &switches);

public Q_SLOTS:
    void QChanged();
    void RChanged();
    void karlmanFilterClicked(bool checked = false);
    void NChanged();
    void WgChanged();
    void multipleScatteringChanged();
    void close();
    void save();
    void cancel();
    void reset();

private:
    // The dialog's controls, made on its first showing or first use (a slot, a look at the Q and R):
    // a dialog the operator has not opened costs the window's start nothing but its frame. Until
    // then the switches and the filter's Q and R are those the controls start with.
    void ensureControls() const;
    void createControls();
    // What the controls start with: the stored values, as the fields show them.
    LiveFilterSwitches startSwitches;
    QString startQText;
    QString startRText;

    // What readKalmanNoise noted besides Q and R: the switches and fields as shown, and the
    // Dforg and scatter settings as stored.
    struct Opened
    {
        LiveFilterSwitches switches;
        QString framesText;
        int dforgState = 0;
        int dforgN = 0;
        double dforgWg = 0.0;
        int scatterFrames = 0;
    };
    Opened opened;
    void noteOpened();

    const WorkbenchState *workbench = nullptr;
    // The Kalman settings with this state, P 0 and the typed Q and R; the filter takes them.
    void applyTypedNoise(int state);

    KarlmanFilter &kalman;
};

// A field's text as a number: 0 when it is none (or not finite).
double filterFieldValue(const QString &text);
// The integer part (toward zero) of a field's number; 0 when it is none or beyond int.
int filterFieldIntegerPart(const QString &text);
