/*
 * Lets the operator switch and tune three filters for live spectra, with edits taking effect while
 * the dialog is still open. Usable noise values go straight to the shared Kalman filter and the
 * settings, and changes of the switches or the Dforg texts are announced by
 * liveFilterSwitchesChanged. Ok applies the noise fields once more in full, while Cancel writes
 * back a snapshot taken by createControls or readKalmanNoise. The widgets are made only when first
 * needed; until then the start values read by the constructor answer for them.
 */
#include "ui/filters/FilterDialog.h"

#include "app/ConfigManager.h"
#include "processing/KarlmanFilter.h"
#include "ui/widgets/Prompter.h"
#include "app/WorkbenchState.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

// Text that is no number counts as 0. The conversion uses the C locale, so "2.5" gives 2.5 but
// "2,5" gives 0.
double filterFieldValue(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // "inf" and "nan" read as numbers, but either would poison every pixel of the filter state.
    return ok && std::isfinite(value) ? value : 0.0;
}

// Cuts towards zero: "3.9" gives 3 and "-0.5" gives 0. A value at or beyond the int limits, such
// as "3e9", gives 0 because casting it could be undefined; the change slots ignore results that
// are not positive.
int filterFieldIntegerPart(const QString &text)
{
    const double value = std::trunc(filterFieldValue(text));
    if (value >= static_cast<double>(std::numeric_limits<int>::max())
        || value <= static_cast<double>(std::numeric_limits<int>::min()))
        return 0;
    return static_cast<int>(value);
}

namespace {

// Compares the two Dforg fields as text, so "200" and "200.0" count as a change although the
// numbers are equal.
bool sameFilterSwitches(const LiveFilterSwitches &a, const LiveFilterSwitches &b)
{
    return a.kalman == b.kalman && a.dforg == b.dforg && a.scatter == b.scatter && a.nText == b.nText
           && a.wgText == b.wgText;
}

// Stored modes under which the Kalman box starts checked and the Dforg fields are taken.
bool storedModeOn(int mode)
{
    return mode == 1 || mode == 2;
}

} // namespace

// The delegated constructor does the whole setup; the workbench is kept only so that reset can ask
// whether it is idle.
FilterDialog::FilterDialog(const WorkbenchState &state, KarlmanFilter &filter, QWidget *parent)
    : FilterDialog(filter, parent)
{
    workbench = &state;
}

FilterDialog::FilterDialog(KarlmanFilter &filter, QWidget *parent)
    : QDialog(parent), kalman(filter)
{
    setWindowTitle(tr("滤波器设置"));

    // The stored values, as the fields show them when they are made.
    ConfigManager *settings = ConfigManager::getInstance();
    double p = 0.0;
    double q = 0.0;
    double r = 0.0;
    const int kalmanMode = settings->getKalmanFilter(&p, &q, &r);
    // Six significant digits are shown, and the filter is later set from this text rather than
    // from the stored number: a stored 1234567 appears as 1.23457e+06 and is used as 1234570.
    startQText = QString::number(q, 'g', 6);
    startRText = QString::number(r, 'g', 6);
    startSwitches.kalman = storedModeOn(kalmanMode);
    startSwitches.dforg = false;
    startSwitches.scatter = false;
    startSwitches.nText = QStringLiteral("250");
    startSwitches.wgText = QStringLiteral("200");
    int n = 0;
    double wg = 0.0;
    // With any other stored mode the fields keep 250 and 200, whatever numbers are stored.
    if (storedModeOn(settings->getDforg(&n, &wg))) {
        startSwitches.nText = QString::number(n);
        startSwitches.wgText = QString::number(wg, 'g', 6);
    }
    // The filter in use is the one shown, also when the Kalman box starts checked.
    kalman.Q = filterFieldValue(startQText);
    kalman.R = filterFieldValue(startRText);
    savedQText = startQText;
    savedRText = startRText;
    savedQ = filterFieldValue(savedQText);
    savedR = filterFieldValue(savedRText);
}

// Both show() and exec() pass through here, so the widgets exist before the dialog first appears.
void FilterDialog::setVisible(bool visible)
{
    if (visible)
        ensureControls();
    QDialog::setVisible(visible);
}

// Const so that const callers can use it too. buttonBox marks whether the widgets exist, and the
// slots call this first because they may run before the dialog was ever shown.
void FilterDialog::ensureControls() const
{
    if (!buttonBox)
        const_cast<FilterDialog *>(this)->createControls();
}

void FilterDialog::createControls()
{
    // Made first, since a set buttonBox is what tells ensureControls and liveFilterSwitches that
    // the fields can be read; noteOpened at the end relies on that.
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    kalmanBox = new QGroupBox(tr("卡尔曼滤波 [适合连续采集，不适用拉曼模式]"), this);
    kalmanBox->setCheckable(true);
    kalmanBox->setChecked(false);
    dforgBox = new QGroupBox(tr("Dforg滤波 [适合拉曼采集]"), this);
    dforgBox->setCheckable(true);
    dforgBox->setChecked(false);
    scatterBox = new QGroupBox(tr("多元散射校正 [适合连续采集]"), this);
    scatterBox->setCheckable(true);
    scatterBox->setChecked(false);

    qEdit = new QLineEdit("10", kalmanBox);
    rEdit = new QLineEdit("400", kalmanBox);
    nEdit = new QLineEdit("250", dforgBox);
    wgEdit = new QLineEdit("200", dforgBox);
    framesEdit = new QLineEdit("10", scatterBox);
    resetButton = new QPushButton(tr("重置滤波参数"), kalmanBox);

    auto *kalmanForm = new QFormLayout(kalmanBox);
    kalmanForm->addRow(new QLabel(tr("被测物噪声 协方差(Counts)  "), kalmanBox), qEdit);
    kalmanForm->addRow(new QLabel(tr("光谱仪噪声 协方差(Counts)  "), kalmanBox), rEdit);
    kalmanForm->addRow(new QLabel(tr("协方差(Counts) = 光谱仪扣暗后, ((Y最大 - Y最小) / 2 ) 的平方  "), kalmanBox));
    kalmanForm->addRow(resetButton);

    auto *dforgForm = new QFormLayout(dforgBox);
    dforgForm->addRow(new QLabel(tr("低频保留度 [ N ]     "), dforgBox), nEdit);
    dforgForm->addRow(new QLabel(tr("高斯峰宽（低频容忍度）[ Wg ] "), dforgBox), wgEdit);

    auto *scatterForm = new QFormLayout(scatterBox);
    scatterForm->addRow(new QLabel(tr("多元散射校正最大光谱帧数"), scatterBox), framesEdit);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(kalmanBox);
    layout->addWidget(dforgBox);
    layout->addWidget(scatterBox);
    layout->addWidget(buttonBox);

    // The start values; the fields' own change slots are not connected yet.
    qEdit->setText(startQText);
    rEdit->setText(startRText);
    kalmanBox->setChecked(startSwitches.kalman);
    nEdit->setText(startSwitches.nText);
    wgEdit->setText(startSwitches.wgText);

    connect(buttonBox->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, &FilterDialog::save);
    connect(buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this, &FilterDialog::cancel);
    connect(qEdit, &QLineEdit::textChanged, this, &FilterDialog::QChanged);
    connect(rEdit, &QLineEdit::textChanged, this, &FilterDialog::RChanged);
    // Uses clicked, which only the operator's action sends; a setChecked from code therefore does
    // not write the settings.
    connect(kalmanBox, &QGroupBox::clicked, this, &FilterDialog::karlmanFilterClicked);
    connect(nEdit, &QLineEdit::textChanged, this, &FilterDialog::NChanged);
    connect(wgEdit, &QLineEdit::textChanged, this, &FilterDialog::WgChanged);
    connect(framesEdit, &QLineEdit::textChanged, this, &FilterDialog::multipleScatteringChanged);
    connect(resetButton, &QPushButton::clicked, this, &FilterDialog::reset);
    // Uses toggled below, so a change made by code is announced as well. The frame count is not
    // among the switches and announces nothing.
    const auto switched = [this] { emit liveFilterSwitchesChanged(liveFilterSwitches()); };
    for (QGroupBox *box : {kalmanBox, dforgBox, scatterBox})
        connect(box, &QGroupBox::toggled, this, switched);
    // Connected after NChanged and therefore run after it: a listener hears of the new text once
    // the settings have been handled.
    connect(nEdit, &QLineEdit::textChanged, this, switched);
    connect(wgEdit, &QLineEdit::textChanged, this, switched);
    // Until readKalmanNoise notes another moment, Cancel goes back to the start.
    noteOpened();
}

LiveFilterSwitches FilterDialog::liveFilterSwitches() const
{
    // Answers from the start values without building the widgets, so asking is cheap before the
    // dialog is first opened.
    if (!buttonBox)
        return startSwitches;
    LiveFilterSwitches switches;
    switches.kalman = kalmanBox->isChecked();
    switches.dforg = dforgBox->isChecked();
    switches.scatter = scatterBox->isChecked();
    switches.nText = nEdit->text();
    switches.wgText = wgEdit->text();
    return switches;
}

// Moves the point Cancel returns to: whatever the fields hold now becomes the state to restore.
void FilterDialog::readKalmanNoise()
{
    ensureControls();
    savedQText = qEdit->text();
    savedRText = rEdit->text();
    savedQ = filterFieldValue(savedQText);
    savedR = filterFieldValue(savedRText);
    noteOpened();
}

void FilterDialog::noteOpened()
{
    opened.switches = liveFilterSwitches();
    opened.framesText = framesEdit->text();
    ConfigManager *settings = ConfigManager::getInstance();
    // Taken from the settings and not from the fields, since the two can differ: with Dforg stored
    // as off the fields show 250 and 200, and Cancel must put back the stored numbers.
    opened.dforgState = settings->getDforg(&opened.dforgN, &opened.dforgWg);
    opened.scatterFrames = settings->getMultipleScattering();
}

// Text without a positive integer part, such as an emptied field or "0.5", changes neither filter
// nor settings, so a half-typed number does no harm. "10.7" gives the filter 10 and the settings
// 10.7.
void FilterDialog::QChanged()
{
    ensureControls();
    const int whole = filterFieldIntegerPart(qEdit->text());
    if (whole <= 0)
        return;
    // While typing only the integer part reaches the filter; Ok gives it the whole number.
    kalman.Q = whole;
    const double q = filterFieldValue(qEdit->text());
    ConfigManager::getInstance()->setKalmanFilter(1, q, q, filterFieldValue(rEdit->text()));
}

void FilterDialog::RChanged()
{
    ensureControls();
    const int whole = filterFieldIntegerPart(rEdit->text());
    if (whole <= 0)
        return;
    kalman.R = whole;
    const double q = filterFieldValue(qEdit->text());
    ConfigManager::getInstance()->setKalmanFilter(1, q, q, filterFieldValue(rEdit->text()));
}

void FilterDialog::karlmanFilterClicked(bool checked)
{
    ensureControls();
    applyTypedNoise(checked ? 1 : 0);
}

// N is stored as an integer, "12.9" as 12. State 2 is one of the modes under which the constructor
// takes the stored numbers into the fields.
void FilterDialog::NChanged()
{
    ensureControls();
    const int n = filterFieldIntegerPart(nEdit->text());
    if (n <= 0)
        return;
    ConfigManager::getInstance()->setDforg(2, n, filterFieldValue(wgEdit->text()));
}

void FilterDialog::WgChanged()
{
    ensureControls();
    // The integer part only decides whether the text is accepted; the stored width keeps its
    // fraction. "200.5" is stored as 200.5, while "0.5" is ignored.
    if (filterFieldIntegerPart(wgEdit->text()) <= 0)
        return;
    ConfigManager::getInstance()->setDforg(2, filterFieldIntegerPart(nEdit->text()),
                                           filterFieldValue(wgEdit->text()));
}

void FilterDialog::multipleScatteringChanged()
{
    ensureControls();
    // Unlike the other fields this one must be a plain integer: "12.5" does not convert, gives 0
    // and is not stored.
    const int frames = framesEdit->text().toInt(nullptr, 10);
    if (frames > 0)
        ConfigManager::getInstance()->setMultipleScattering(frames);
}

// Hides QWidget's close, so calling it on a FilterDialog applies the noise fields just as Ok does.
void FilterDialog::close()
{
    save();
}

void FilterDialog::save()
{
    ensureControls();
    applyTypedNoise(kalmanBox->isChecked() ? 1 : 0);
    // Qualified, because a plain close() would call save again without end.
    QDialog::close();
}

void FilterDialog::cancel()
{
    ensureControls();
    // The opening values come back everywhere: in the filter, in the switches and fields and in
    // the settings, so neither the next spectrum nor the next start has what the operator
    // cancelled.
    const bool switchesChanged = !sameFilterSwitches(liveFilterSwitches(), opened.switches);
    {
        // The change slots stay silent during the restoring. Otherwise each setText would write a
        // mix of old and new fields to the settings and announce a half-restored state.
        const QSignalBlocker qBlocker(qEdit);
        const QSignalBlocker rBlocker(rEdit);
        const QSignalBlocker kalmanBlocker(kalmanBox);
        const QSignalBlocker dforgBlocker(dforgBox);
        const QSignalBlocker scatterBlocker(scatterBox);
        const QSignalBlocker nBlocker(nEdit);
        const QSignalBlocker wgBlocker(wgEdit);
        const QSignalBlocker framesBlocker(framesEdit);
        qEdit->setText(savedQText);
        rEdit->setText(savedRText);
        kalmanBox->setChecked(opened.switches.kalman);
        dforgBox->setChecked(opened.switches.dforg);
        scatterBox->setChecked(opened.switches.scatter);
        nEdit->setText(opened.switches.nText);
        wgEdit->setText(opened.switches.wgText);
        framesEdit->setText(opened.framesText);
    }
    // Set directly from the numbers noted with the texts, since the blocked slots do not pass them
    // on.
    kalman.Q = savedQ;
    kalman.R = savedR;
    ConfigManager *settings = ConfigManager::getInstance();
    settings->setKalmanFilter(kalmanBox->isChecked() ? 1 : 0, 0.0, savedQ, savedR);
    settings->setDforg(opened.dforgState, opened.dforgN, opened.dforgWg);
    settings->setMultipleScattering(opened.scatterFrames);
    // Sent once, after fields, filter and settings are all back, and only when the switches
    // differed before the restoring.
    if (switchesChanged)
        emit liveFilterSwitchesChanged(liveFilterSwitches());
    QDialog::close();
}

void FilterDialog::reset()
{
    // The filter's state must not be cleared in the middle of an acquisition. A dialog made
    // without a workbench cannot ask and resets at once.
    if (workbench && !workbench->isIdle()) {
        Prompter::instance()->information(this, tr("问题"), tr("正在采集光谱，请先停止采集后再进行操作"),
                                          QMessageBox::Ok);
        return;
    }
    kalman.reset();
}

// Shared by Ok and a click on the Kalman box. It hands over the whole numbers, so a Q of "10.7"
// that counted as 10 while typing becomes 10.7 here. The filter receives them even for state 0;
// only the stored state tells on from off.
void FilterDialog::applyTypedNoise(int state)
{
    const double q = filterFieldValue(qEdit->text());
    const double r = filterFieldValue(rEdit->text());
    kalman.Q = q;
    kalman.R = r;
    ConfigManager::getInstance()->setKalmanFilter(state, 0.0, q, r);
}
