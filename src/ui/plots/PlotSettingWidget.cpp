/*
 * Lets the operator fix the plot axes' ranges or leave them automatic. Construction only reads the
 * stored values; the first showing builds the controls from them, and later showings reload the
 * store. Each showing also records what the controls display, and done() puts that back unless the
 * dialog was accepted. okFunc is the only writer to the settings. The control pointers are null
 * until createControls has run, and buttonBox serves as the mark that it has.
 */
#include "ui/plots/PlotSettingWidget.h"

#include "app/ConfigManager.h"
#include "ui/widgets/Prompter.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <limits>

namespace {
QDoubleSpinBox *rangeSpin(QWidget *parent)
{
    auto *spin = new QDoubleSpinBox(parent);
    // A QDoubleSpinBox is limited to 0 to 99.99 by default and would clamp a limit such as 4096.
    spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    return spin;
}

// One axis group: "固定" / "自动缩放" and the minimum "-" maximum pair.
QGroupBox *axisGroup(const QString &title, QRadioButton **fixed, QRadioButton **automatic, QDoubleSpinBox **min,
                     QDoubleSpinBox **max, QWidget *parent)
{
    // Radio buttons exclude each other within one parent, so giving each axis its own group box
    // keeps the x choice independent of the y choice.
    auto *group = new QGroupBox(title, parent);
    *fixed = new QRadioButton(PlotSettingWidget::tr("固定"), group);
    *automatic = new QRadioButton(PlotSettingWidget::tr("自动缩放"), group);
    *min = rangeSpin(group);
    *max = rangeSpin(group);
    auto *dash = new QLabel("-", group);
    dash->setAlignment(Qt::AlignCenter);
    auto *modes = new QHBoxLayout;
    modes->addWidget(*fixed);
    modes->addWidget(*automatic);
    auto *range = new QHBoxLayout;
    range->addWidget(*min);
    range->addWidget(dash);
    range->addWidget(*max);
    auto *layout = new QVBoxLayout(group);
    layout->addLayout(modes);
    layout->addLayout(range);
    return group;
}

void loadAxis(bool autoRange, QRadioButton *fixed, QRadioButton *automatic, QDoubleSpinBox *min, QDoubleSpinBox *max)
{
    // Qt does not let the checked button of an exclusive pair be unchecked directly. When going
    // from fixed to automatic, it is the second call that switches the pair.
    fixed->setChecked(!autoRange);
    automatic->setChecked(autoRange);
    // Set here as well as in the toggled slots: a fixed button that was already unchecked emits no
    // signal, and the fields would stay enabled under automatic scaling.
    min->setEnabled(!autoRange);
    max->setEnabled(!autoRange);
}
} // namespace

PlotSettingWidget::PlotSettingWidget(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("视图范围"));
    start = storedValues();
}

PlotSettingWidget::StartValues PlotSettingWidget::storedValues()
{
    ConfigManager *config = ConfigManager::getInstance();
    StartValues values;
    values.yAuto = config->getYAxisAutoRange();
    values.xAuto = config->getXAxisAutoRange();
    values.xMin = config->getXAxisMin();
    values.xMax = config->getXAxisMax();
    values.yMin = config->getYAxisMin();
    values.yMax = config->getYAxisMax();
    return values;
}

void PlotSettingWidget::setVisible(bool visible)
{
    // Only a change from hidden to shown loads values, so showing an already open dialog again
    // keeps the operator's edits.
    if (visible && !isVisible()) {
        // A later showing offers what is stored now: the fixed-range display mode stores ranges
        // through a dialog of its own meanwhile.
        if (buttonBox)
            showValues(storedValues());
        // On the first showing this fills the controls from the values read at construction. The
        // snapshot must come afterwards, since it is read from the controls themselves.
        ensureControls();
        opened = shownValues();
    }
    QDialog::setVisible(visible);
}

void PlotSettingWidget::done(int result)
{
    // Cancel, Escape and the title bar all arrive here through QDialog's reject(), so one place
    // undoes the edits. Without controls there is nothing to put back.
    if (result != QDialog::Accepted && buttonBox)
        showValues(opened);
    QDialog::done(result);
}

void PlotSettingWidget::showValues(const StartValues &values)
{
    loadAxis(values.yAuto, yFixedButton, yAutoButton, yMinSpin, yMaxSpin);
    loadAxis(values.xAuto, xFixedButton, xAutoButton, xMinSpin, xMaxSpin);
    xMinSpin->setValue(values.xMin);
    xMaxSpin->setValue(values.xMax);
    yMinSpin->setValue(values.yMin);
    yMaxSpin->setValue(values.yMax);
}

PlotSettingWidget::StartValues PlotSettingWidget::shownValues() const
{
    StartValues values;
    values.xAuto = xAutoButton->isChecked();
    values.yAuto = yAutoButton->isChecked();
    values.xMin = xMinSpin->value();
    values.xMax = xMaxSpin->value();
    values.yMin = yMinSpin->value();
    values.yMax = yMaxSpin->value();
    return values;
}

void PlotSettingWidget::ensureControls() const
{
    // buttonBox is created after both axis groups, so once it is set the range controls exist as
    // well.
    if (!buttonBox)
        const_cast<PlotSettingWidget *>(this)->createControls();
}

void PlotSettingWidget::createControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(axisGroup(tr("X 轴范围"), &xFixedButton, &xAutoButton, &xMinSpin, &xMaxSpin, this));
    layout->addWidget(axisGroup(tr("Y 轴范围"), &yFixedButton, &yAutoButton, &yMinSpin, &yMaxSpin, this));
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttonBox);

    // Watching the fixed button alone is enough: choosing the automatic one unchecks it and so
    // emits toggled(false).
    connect(xFixedButton, &QRadioButton::toggled, this, &PlotSettingWidget::onXAxisFixedToggled);
    connect(yFixedButton, &QRadioButton::toggled, this, &PlotSettingWidget::onYAxisFixedToggled);
    connect(buttonBox->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, &PlotSettingWidget::okFunc);
    connect(buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this, &QDialog::close);

    showValues(start);

    adjustSize();
    // Taken last, as the size hint depends on the finished layout.
    setFixedSize(sizeHint());
}

void PlotSettingWidget::onXAxisFixedToggled(bool fixed)
{
    ensureControls();
    xMinSpin->setEnabled(fixed);
    xMaxSpin->setEnabled(fixed);
}

void PlotSettingWidget::onYAxisFixedToggled(bool fixed)
{
    ensureControls();
    yMinSpin->setEnabled(fixed);
    yMaxSpin->setEnabled(fixed);
}

void PlotSettingWidget::okFunc()
{
    ensureControls();
    const bool xFixed = xFixedButton->isChecked();
    const bool yFixed = yFixedButton->isChecked();
    // Equal limits are refused too, such as 100 to 100. An automatic axis is not checked, since
    // its limits are not in force.
    if (xFixed && !(xMinSpin->value() < xMaxSpin->value())) {
        Prompter::instance()->warning(this, tr("警告"), tr("X轴数值异常!"));
        return;
    }
    if (yFixed && !(yMinSpin->value() < yMaxSpin->value())) {
        Prompter::instance()->warning(this, tr("警告"), tr("Y轴数值异常!"));
        return;
    }
    // Each setter writes through to soft.ini at once.
    ConfigManager *config = ConfigManager::getInstance();
    // Both axes have passed by now, so a refused range never leaves one axis stored without the
    // other. The limits are stored for automatic axes as well, which keeps them on offer for a
    // later switch to fixed.
    config->setXAxisAutoRange(!xFixed);
    config->setYAxisAutoRange(!yFixed);
    config->setXAxisMin(xMinSpin->value());
    config->setXAxisMax(xMaxSpin->value());
    config->setYAxisMin(yMinSpin->value());
    config->setYAxisMax(yMaxSpin->value());
    // Ends in done() with Accepted, which leaves the controls as they are.
    accept();
}
