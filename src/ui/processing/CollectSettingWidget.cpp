/*
 * Holds the form for the five processing steps run on acquired spectra and keeps it in step with
 * the stored settings. The constructor builds the controls, fills them from ConfigManager and only
 * then connects the slots. From then on a change made by the user or by code takes the same path:
 * a slot writes the setting, then announceSettings() emits a full ProcessingChainSettings
 * snapshot. The effective normalization type lives in its own field, apart from the combo box,
 * because it also depends on whether automatic processing is on. The previews are only requested
 * by signal; no spectrum is computed here.
 */
#include "ui/processing/CollectSettingWidget.h"

#include "app/ConfigManager.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/WrappingGroupBox.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"
#include "ui/widgets/WrappingComboBox.h"

#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// One past the last item of normalizationMethodBox, whose indices run from 0 to 4, so it can never
// collide with a real choice.
constexpr int NoNormalization = 5;
// This and the next constant are item positions in normalizationMethodBox: inserting or reordering
// items in buildUi() means changing them too.
constexpr int Log10Normalization = 3;
constexpr int PeakNormalization = 4;

// A stored step state of 1 (switched on) or 2 (a parameter edited) means on.
bool stepIsOn(int state)
{
    // The toggle slots store 0 for off and 1 for on; textChanged() and valueChanged() store 2.
    return state == 1 || state == 2;
}

QString numberText(double value)
{
    return QString::number(value, 'g', 6);
}
} // namespace

// The order matters: load() needs the controls from buildUi(), and the slots are connected after
// load() so that filling the form neither writes settings back nor raises the baseline prompt.
CollectSettingWidget::CollectSettingWidget(const WorkbenchState &state, QMainWindow *parent)
    : QWidget(parent), workbench(state)
{
    buildUi();
    load();

    connect(autoProcessBox, &QGroupBox::toggled, this, &CollectSettingWidget::modeChanged);
    connect(smoothBox, &QGroupBox::toggled, this, &CollectSettingWidget::smoothChanged);
    connect(baselineBox, &QGroupBox::toggled, this, &CollectSettingWidget::baselineChanged);
    connect(interpBox, &QGroupBox::toggled, this, &CollectSettingWidget::interpChanged);
    connect(derivativeBox, &QGroupBox::toggled, this, [](bool on) { ConfigManager::getInstance()->setDerivative(on); });
    connect(derivativeBox, &QGroupBox::toggled, this, &CollectSettingWidget::SpectrumProcessingGroupBoxSlot);
    // textChanged fires on every keystroke and also on setText(), so values set by code are stored
    // just like typed ones.
    for (QLineEdit *edit : {baselineLambdaEdit, smoothLambdaEdit, interpStartEdit, interpEndEdit})
        connect(edit, &QLineEdit::textChanged, this, &CollectSettingWidget::textChanged);
    // These spin boxes share one slot, which tells them apart by sender().
    for (QDoubleSpinBox *box : {baselineOrderBox, smoothOrderBox, normalizationPeakBox, normalizationWidthBox})
        connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &CollectSettingWidget::valueChanged);
    connect(previewSingleButton, &QPushButton::clicked, this, &CollectSettingWidget::previewSingle);
    connect(previewAllButton, &QPushButton::clicked, this, &CollectSettingWidget::previewAll);
    connect(resetButton, &QPushButton::clicked, this, &CollectSettingWidget::reset);
    connect(baselineMethodBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CollectSettingWidget::airplsComboxChange);
    connect(smoothMethodBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CollectSettingWidget::smoothComboChange);
    connect(normalizationMethodBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CollectSettingWidget::normalizationComboSlot);
    connect(normalizationBox, &QGroupBox::toggled, this, &CollectSettingWidget::normalizationComboSlotChange);
    // The method boxes are kept too, so a restart runs the same chain.
    ConfigManager *settings = ConfigManager::getInstance();
    // The combo boxes store the item's index, not its text or value, so the order of the items is
    // part of the stored format. With this as context object, the connection ends with the widget.
    connect(interpMethodBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [settings](int index) { settings->setInterpMethod(index); });
    // The index is what is stored here: 2 for the step "0.2". The number itself is read from the
    // item's text in processingSettings().
    connect(interpStepBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [settings](int index) { settings->setInterpStep(index); });
    connect(smoothMethodBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [settings](int index) { settings->setSmoothMethod(index); });
    connect(derivativeOrderBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [settings](int index) { settings->setDerivativeOrder(index); });

    // Last, so the value is sent after the slots above have done their part.
    for (QGroupBox *box : {autoProcessBox, smoothBox, baselineBox, interpBox, derivativeBox, normalizationBox})
        connect(box, &QGroupBox::toggled, this, &CollectSettingWidget::announceSettings);
    // A second connection on the same signals: Qt calls slots in the order they were connected, so
    // textChanged() has stored the value before the snapshot goes out.
    for (QLineEdit *edit : {baselineLambdaEdit, smoothLambdaEdit, interpStartEdit, interpEndEdit})
        connect(edit, &QLineEdit::textChanged, this, &CollectSettingWidget::announceSettings);
    for (QDoubleSpinBox *box : {baselineOrderBox, smoothOrderBox, normalizationPeakBox, normalizationWidthBox})
        connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &CollectSettingWidget::announceSettings);
    for (QComboBox *box : {interpMethodBox, interpStepBox, smoothMethodBox, baselineMethodBox, normalizationMethodBox,
                           derivativeOrderBox})
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &CollectSettingWidget::announceSettings);
}

// Takes no argument, so signals carrying a bool, text, int or double can all be connected to it.
// Listeners get the whole state each time and need not know which control changed; one user action
// may announce more than once.
void CollectSettingWidget::announceSettings()
{
    Q_EMIT processingSettingsChanged(processingSettings());
}

void CollectSettingWidget::buildUi()
{
    autoProcessBox = new WrappingGroupBox(tr("数据处理[采集数据后自动数据处理]"), this);
    autoProcessBox->setObjectName(QStringLiteral("autoProcessBox"));
    smoothBox = new QGroupBox(tr("3 - 平滑滤波"), autoProcessBox);
    smoothBox->setObjectName(QStringLiteral("smoothBox"));
    baselineBox = new QGroupBox(tr("2 - 基线处理(去包络)"), autoProcessBox);
    baselineBox->setObjectName(QStringLiteral("baselineBox"));
    normalizationBox = new QGroupBox(tr("5 - 光谱归一化"), autoProcessBox);
    derivativeBox = new QGroupBox(tr("4 - 光谱导数"), autoProcessBox);
    interpBox = new QGroupBox(tr("1 - 插值和剪切"), autoProcessBox);
    // A group box made checkable starts out checked, hence the explicit off. An unchecked one
    // disables its children, so with autoProcessBox off all five steps are greyed out while
    // keeping their own check marks.
    for (QGroupBox *box : {autoProcessBox, smoothBox, baselineBox, normalizationBox, derivativeBox, interpBox}) {
        box->setCheckable(true);
        box->setChecked(false);
    }

    // The numbers given here are what the form shows when load() finds the step switched off,
    // since it then leaves the fields alone.
    baselineLambdaEdit = new QLineEdit("100000", baselineBox);
    // Left at the QDoubleSpinBox defaults, 0 to 99.99 with two decimals. The 0.01 that
    // airplsComboxChange() sets is the smallest nonzero value such a box can hold.
    baselineOrderBox = new QDoubleSpinBox(baselineBox);
    baselineOrderBox->setValue(2);
    smoothLambdaEdit = new QLineEdit("20", smoothBox);
    smoothLambdaEdit->setObjectName(QStringLiteral("smoothLambdaEdit"));
    smoothOrderBox = new QDoubleSpinBox(smoothBox);
    smoothOrderBox->setValue(2);
    interpStartEdit = new QLineEdit("200", interpBox);
    interpEndEdit = new QLineEdit("3100", interpBox);
    baselineOrderLabel = new QLabel(tr("阶数:"), baselineBox);
    // The buttons are children of the widget, not of autoProcessBox, so they stay usable while
    // automatic processing is off.
    previewSingleButton = new QPushButton(tr("预览选中光谱"), this);
    previewSingleButton->setObjectName(QStringLiteral("previewSingleButton"));
    previewAllButton = new QPushButton(tr("预览所有光谱"), this);
    resetButton = new QPushButton(tr("重置数据处理"), this);
    interpMethodBox = new WrappingComboBox(interpBox);
    // Index 1 is what processingSettings() takes as spline interpolation.
    interpMethodBox->addItems({tr("线性插值"), tr("样条插值")});
    smoothMethodBox = new WrappingComboBox(smoothBox);
    smoothMethodBox->setObjectName(QStringLiteral("smoothMethodBox"));
    // Index 0 is the one method that shows the order field; load() and smoothComboChange() both
    // test for it.
    smoothMethodBox->addItems({tr("Whatter平滑"), tr("SG平滑"), tr("多光谱平滑"), tr("Convolve平滑")});
    baselineMethodBox = new WrappingComboBox(baselineBox);
    baselineMethodBox->setObjectName(QStringLiteral("baselineMethodBox"));
    baselineMethodBox->addItems({"airpls", "psalsaPLS"});
    interpStepBox = new WrappingComboBox(interpBox);
    // Parsed as numbers by processingSettings(), so the items must stay plain, untranslated and
    // written with a decimal point.
    interpStepBox->addItems({"1", "0.5", "0.2"});
    normalizationMethodBox = new WrappingComboBox(normalizationBox);
    // The positions are used as the normalization type itself: index 3 must stay LOG10 and index 4
    // the peak method, to match the constants at the top.
    normalizationMethodBox->addItems(
        {tr("最大值归一化"), tr("单位向量归一化"), tr("标准正态变量变换"), tr("LOG10"), tr("指定峰位归一化")});
    derivativeOrderBox = new WrappingComboBox(derivativeBox);
    derivativeOrderBox->addItems({tr("一阶导数"), tr("二阶导数")});
    smoothLambdaLabel = new QLabel(tr("lamdba:  "), smoothBox);
    smoothOrderLabel = new QLabel(tr("阶数:"), smoothBox);
    normalizationPeakBox = new QDoubleSpinBox(normalizationBox);
    normalizationWidthBox = new QDoubleSpinBox(normalizationBox);
    normalizationPeakLabel = new QLabel(tr("拉曼峰位:"), normalizationBox);
    normalizationWidthLabel = new QLabel(tr("左右冗余:"), normalizationBox);

    auto *interpLayout = new QVBoxLayout(interpBox);
    auto *interpForm = new QFormLayout;
    interpForm->addRow(tr("插值算法:"), interpMethodBox);
    interpForm->addRow(tr("插值间隔:"), interpStepBox);
    auto *interpRange = new QHBoxLayout;
    interpRange->addWidget(new QLabel(tr("插值起始:"), interpBox));
    interpRange->addWidget(interpStartEdit);
    interpRange->addWidget(new QLabel(tr("插值终点:"), interpBox));
    interpRange->addWidget(interpEndEdit);
    interpLayout->addLayout(interpForm);
    interpLayout->addLayout(interpRange);

    auto *baselineLayout = new QVBoxLayout(baselineBox);
    auto *baselineForm = new QFormLayout;
    baselineForm->addRow(tr("处理算法:"), baselineMethodBox);
    auto *baselineRow = new QHBoxLayout;
    baselineRow->addWidget(new QLabel(tr("lamdba:  "), baselineBox));
    baselineRow->addWidget(baselineLambdaEdit);
    baselineRow->addWidget(baselineOrderLabel);
    baselineRow->addWidget(baselineOrderBox);
    baselineLayout->addLayout(baselineForm);
    baselineLayout->addLayout(baselineRow);

    auto *smoothLayout = new QVBoxLayout(smoothBox);
    auto *smoothForm = new QFormLayout;
    smoothForm->addRow(tr("平滑算法:"), smoothMethodBox);
    auto *smoothRow = new QHBoxLayout;
    smoothRow->addWidget(smoothLambdaLabel);
    smoothRow->addWidget(smoothLambdaEdit);
    smoothRow->addWidget(smoothOrderLabel);
    smoothRow->addWidget(smoothOrderBox);
    smoothLayout->addLayout(smoothForm);
    smoothLayout->addLayout(smoothRow);

    auto *derivativeForm = new QFormLayout(derivativeBox);
    derivativeForm->addRow(tr("处理方法:"), derivativeOrderBox);

    auto *normalizationLayout = new QVBoxLayout(normalizationBox);
    auto *normalizationForm = new QFormLayout;
    normalizationForm->addRow(tr("处理方法:"), normalizationMethodBox);
    auto *normalizationRow = new QHBoxLayout;
    normalizationRow->addWidget(normalizationPeakLabel);
    normalizationRow->addWidget(normalizationPeakBox);
    normalizationRow->addWidget(normalizationWidthLabel);
    normalizationRow->addWidget(normalizationWidthBox);
    normalizationLayout->addLayout(normalizationForm);
    normalizationLayout->addLayout(normalizationRow);

    // The steps are stacked in the order of the numbers in their titles, which differs from the
    // order they were created in.
    auto *steps = new QVBoxLayout(autoProcessBox);
    steps->addWidget(interpBox);
    steps->addWidget(baselineBox);
    steps->addWidget(smoothBox);
    steps->addWidget(derivativeBox);
    steps->addWidget(normalizationBox);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(previewSingleButton);
    buttons->addWidget(previewAllButton);
    buttons->addWidget(resetButton);

    normalizationBox->setObjectName(QStringLiteral("normalizationBox"));
    derivativeBox->setObjectName(QStringLiteral("derivativeBox"));
    interpBox->setObjectName(QStringLiteral("interpBox"));
    baselineLambdaEdit->setObjectName(QStringLiteral("baselineLambdaEdit"));
    baselineOrderBox->setObjectName(QStringLiteral("baselineOrderBox"));
    smoothOrderBox->setObjectName(QStringLiteral("smoothOrderBox"));
    interpStartEdit->setObjectName(QStringLiteral("interpStartEdit"));
    interpEndEdit->setObjectName(QStringLiteral("interpEndEdit"));
    baselineOrderLabel->setObjectName(QStringLiteral("baselineOrderLabel"));
    previewAllButton->setObjectName(QStringLiteral("previewAllButton"));
    resetButton->setObjectName(QStringLiteral("resetButton"));
    interpMethodBox->setObjectName(QStringLiteral("interpMethodBox"));
    interpStepBox->setObjectName(QStringLiteral("interpStepBox"));
    normalizationMethodBox->setObjectName(QStringLiteral("normalizationMethodBox"));
    derivativeOrderBox->setObjectName(QStringLiteral("derivativeOrderBox"));
    smoothLambdaLabel->setObjectName(QStringLiteral("smoothLambdaLabel"));
    smoothOrderLabel->setObjectName(QStringLiteral("smoothOrderLabel"));
    normalizationPeakBox->setObjectName(QStringLiteral("normalizationPeakBox"));
    normalizationWidthBox->setObjectName(QStringLiteral("normalizationWidthBox"));
    normalizationPeakLabel->setObjectName(QStringLiteral("normalizationPeakLabel"));
    normalizationWidthLabel->setObjectName(QStringLiteral("normalizationWidthLabel"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(autoProcessBox);
    layout->addLayout(buttons);
    layout->addStretch();
}

// Runs before any slot is connected, so whatever a slot would do on a change, such as showing or
// hiding fields, has to be done here by hand.
void CollectSettingWidget::load()
{
    ConfigManager *settings = ConfigManager::getInstance();
    autoProcessBox->setChecked(settings->getAutoPress());
    derivativeBox->setChecked(settings->getDerivative());

    bool normalizationOn = false;
    int type = 0;
    double peak = 0.0;
    double width = 0.0;
    settings->getNormalization(&normalizationOn, &type, &peak, &width);
    normalizationBox->setChecked(normalizationOn);
    normalizationMethodBox->setCurrentIndex(type);
    // The ranges come before the values: with the default maximum of 99.99, a stored peak of 520
    // would be cut down to 99.99.
    normalizationPeakBox->setRange(0, 4000);
    normalizationWidthBox->setRange(0, 500);
    normalizationPeakBox->setValue(peak);
    normalizationWidthBox->setValue(width);
    const bool peakFields = type == PeakNormalization;
    for (QWidget *w : std::initializer_list<QWidget *>{normalizationPeakBox, normalizationWidthBox,
                                                        normalizationPeakLabel, normalizationWidthLabel})
        w->setVisible(peakFields);

    // The method boxes first: their items decide how the stored parameters are read.
    interpMethodBox->setCurrentIndex(settings->getInterpMethod());
    interpStepBox->setCurrentIndex(settings->getInterpStep());
    smoothMethodBox->setCurrentIndex(settings->getSmoothMethod());
    derivativeOrderBox->setCurrentIndex(settings->getDerivativeOrder());
    // Read back from the box rather than from the setting, so the visibility follows the item
    // actually selected.
    const bool whittaker = smoothMethodBox->currentIndex() == 0;
    smoothOrderBox->setVisible(whittaker);
    smoothOrderLabel->setVisible(whittaker);

    double lambda = 0.0;
    double order = 0.0;
    // The stored numbers reach the fields only when the step is on; otherwise the fields keep the
    // defaults from buildUi(), here 20 and 2.
    if (stepIsOn(settings->getSmooth(&lambda, &order))) {
        smoothBox->setChecked(true);
        smoothLambdaEdit->setText(numberText(lambda));
        smoothOrderBox->setValue(order);
    }
    if (stepIsOn(settings->getBaseline(&lambda, &order))) {
        // The method goes in before its parameters. With the slots connected, airplsComboxChange()
        // would answer a change of method by putting that method's default numbers into the
        // fields, so the stored ones have to come last.
        baselineMethodBox->setCurrentIndex(settings->getBaselineMode());
        baselineBox->setChecked(true);
        baselineLambdaEdit->setText(numberText(lambda));
        baselineOrderBox->setValue(order);
    }
    double start = 0.0;
    double end = 0.0;
    if (stepIsOn(settings->getInterp(&start, &end))) {
        interpBox->setChecked(true);
        interpStartEdit->setText(numberText(start));
        interpEndEdit->setText(numberText(end));
    }

    if (normalizationOn && autoProcessBox->isChecked())
        setNormalizationType(type);
    else
        setNormalizationType(NoNormalization);
}

// Sets the type that takes effect, which may differ from the item shown in the combo box, and
// announces at once. When a toggle leads here, the connection to announceSettings() sends a
// further snapshot afterwards.
void CollectSettingWidget::setNormalizationType(int type)
{
    normalizationMethod = type;
    qDebug() << "NormalizationType:" << type;
    announceSettings();
}

// ---- what the processing reads -------------------------------------------------------------------

bool CollectSettingWidget::isAutoProcessingChecked() const
{
    return autoProcessBox->isChecked();
}

bool CollectSettingWidget::isNormalizationChecked() const
{
    return normalizationBox->isChecked();
}

double CollectSettingWidget::normalizationPeak() const
{
    return normalizationPeakBox->value();
}

double CollectSettingWidget::normalizationWidth() const
{
    return normalizationWidthBox->value();
}

// Reads the controls, not ConfigManager, so the snapshot is right even while a slot is still
// storing its value. The exception is the normalization type, which comes from the field.
ProcessingChainSettings CollectSettingWidget::processingSettings() const
{
    // Texts that are no number count as 0; spin boxes by value, whatever the locale shows.
    ProcessingChainSettings s;
    s.autoProcess = autoProcessBox->isChecked();
    s.interpolate = interpBox->isChecked();
    s.splineInterpolation = interpMethodBox->currentIndex() == 1;
    s.interpStart = interpStartEdit->text().toDouble();
    s.interpEnd = interpEndEdit->text().toDouble();
    // The item's text is the step itself: index 1 reads "0.5" and gives 0.5.
    s.interpStep = interpStepBox->currentText().toDouble();
    s.baseline = baselineBox->isChecked();
    s.baselineMethod = baselineMethodBox->currentIndex();
    s.baselineLambda = baselineLambdaEdit->text().toDouble();
    s.baselineOrder = baselineOrderBox->value();
    s.smooth = smoothBox->isChecked();
    s.smoothMethod = smoothMethodBox->currentIndex();
    s.smoothLambda = smoothLambdaEdit->text().toDouble();
    s.smoothOrder = smoothOrderBox->value();
    s.derivative = derivativeBox->isChecked();
    s.derivativeOrder = derivativeOrderBox->currentIndex();
    s.normalize = normalizationBox->isChecked();
    // Not the combo box's index: after automatic processing is switched off this is 5, although
    // the box may still show, say, item 2.
    s.normalizationType = normalizationMethod;
    s.normalizationPeak = normalizationPeakBox->value();
    s.normalizationWidth = normalizationWidthBox->value();
    return s;
}

// Has the effect of typing the text: if it differs from the current one, textChanged() stores it
// and a snapshot goes out.
void CollectSettingWidget::setSmoothLambdaText(const QString &text)
{
    smoothLambdaEdit->setText(text);
}

// ---- slots ------------------------------------------------------------------------------------------

void CollectSettingWidget::modeChanged(bool on)
{
    // With normalization checked and item 4 selected, switching on gives type 4 and switching off
    // gives 5. The combo box is untouched, so switching on again brings the choice back.
    if (on && normalizationBox->isChecked() && autoProcessBox->isChecked())
        setNormalizationType(normalizationMethodBox->currentIndex());
    else
        setNormalizationType(NoNormalization);
    // The call above has already announced once, before this is stored. Listeners should therefore
    // take the flag from the snapshot, not from ConfigManager.
    ConfigManager::getInstance()->setAutoPress(on);
}

void CollectSettingWidget::interpChanged(bool on)
{
    // The limits are passed along with the state, so switching the step off does not blank them in
    // the settings.
    ConfigManager::getInstance()->setInterp(on ? 1 : 0, interpStartEdit->text().toDouble(),
                                            interpEndEdit->text().toDouble());
}

void CollectSettingWidget::baselineChanged(bool on)
{
    ConfigManager *settings = ConfigManager::getInstance();
    settings->setBaseline(on ? 1 : 0, baselineLambdaEdit->text().toDouble(), baselineOrderBox->value());
    if (!on)
        return;
    // Baseline removal runs only in the Raman running mode.
    if (workbench.chosenRunningMode() != RUNNING_MODE_RAMAN) {
        Prompter::instance()->information(this, tr("错误"), tr("仅在拉曼模式下支持基线处理功能"));
        // Unchecking emits toggled again, so this slot runs a nested time with false and
        // overwrites the 1 stored above with 0. The announcement of the outer toggle comes after
        // this slot and already finds the box off.
        baselineBox->setChecked(false);
        return;
    }
    settings->setBaseline(1, baselineLambdaEdit->text().toDouble(), baselineOrderBox->value());
}

void CollectSettingWidget::smoothChanged(bool on)
{
    ConfigManager::getInstance()->setSmooth(on ? 1 : 0, smoothLambdaEdit->text().toDouble(), smoothOrderBox->value());
}

void CollectSettingWidget::SpectrumProcessingGroupBoxSlot(bool on)
{
    ConfigManager::getInstance()->setDerivative(on);
}

// Works only as a slot: sender() names the edit that changed, and a direct call would match none
// of them. The setters take a step's values together, so the partner value is read from its own
// control. Text that is no number, an empty one included, is stored as 0.
void CollectSettingWidget::textChanged(QString text)
{
    ConfigManager *settings = ConfigManager::getInstance();
    const double value = text.toDouble();
    QObject *from = sender();
    if (from == baselineLambdaEdit)
        settings->setBaseline(2, value, baselineOrderBox->value());
    else if (from == smoothLambdaEdit)
        settings->setSmooth(2, value, smoothOrderBox->value());
    else if (from == interpStartEdit)
        settings->setInterp(2, value, interpEndEdit->text().toDouble());
    else if (from == interpEndEdit)
        settings->setInterp(2, interpStartEdit->text().toDouble(), value);
}

// The counterpart of textChanged() for the spin boxes, with the same dependence on sender(). The
// normalization boxes have no state of 2: their values are stored with the check mark as it
// stands.
void CollectSettingWidget::valueChanged(double value)
{
    ConfigManager *settings = ConfigManager::getInstance();
    QObject *from = sender();
    if (from == baselineOrderBox)
        settings->setBaseline(2, baselineLambdaEdit->text().toDouble(), value);
    else if (from == smoothOrderBox)
        settings->setSmooth(2, smoothLambdaEdit->text().toDouble(), value);
    else if (from == normalizationPeakBox || from == normalizationWidthBox)
        storeNormalization();
}

void CollectSettingWidget::setAutoProcessingChecked(bool on)
{
    autoProcessBox->setChecked(on);
}

// Only these two boxes are unchecked; the other steps keep their check marks and are merely
// disabled along with autoProcessBox. The change goes through the normal slots, so it is stored as
// well and outlasts the measurement.
void CollectSettingWidget::switchOffForRawMeasurement()
{
    autoProcessBox->setChecked(false);
    interpBox->setChecked(false);
}

void CollectSettingWidget::previewAll()
{
    Q_EMIT previewAllRequested();
}

void CollectSettingWidget::previewSingle()
{
    Q_EMIT previewSingleRequested();
}

// Clears the check marks but leaves the parameters and methods as they are. Boxes that were
// already off emit nothing. The preview is requested last, when the whole chain is off, so a
// listener that reads the settings finds no step active.
void CollectSettingWidget::reset()
{
    for (QGroupBox *box : {autoProcessBox, smoothBox, baselineBox, interpBox, derivativeBox, normalizationBox})
        box->setChecked(false);
    previewSingle();
}

// Each method reads the two numbers differently, so a switch replaces both with that method's
// defaults. Going from 100000 and 2 to index 1, textChanged() first stores 600000 with the old 2,
// then valueChanged() stores 600000 with 0.01. Listeners see that mixed state in between; the last
// announcement carries the final one.
void CollectSettingWidget::airplsComboxChange(int index)
{
    if (index == 0) {
        baselineLambdaEdit->setText("100000");
        baselineOrderBox->setValue(2);
        baselineOrderLabel->setText(tr("阶数order:"));
    } else if (index == 1) {
        baselineLambdaEdit->setText("600000");
        baselineOrderBox->setValue(0.01);
        baselineOrderLabel->setText(tr("权重:"));
    }
    ConfigManager::getInstance()->setBaselineMode(index);
}

void CollectSettingWidget::smoothComboChange(int index)
{
    // This only hides the field: processingSettings() still passes the order on for the other
    // methods.
    smoothOrderBox->setVisible(index == 0);
    smoothOrderLabel->setVisible(index == 0);
}

// Stores all four values together because setNormalization() takes them as one set. The two
// normalization slots make the same call themselves, with the value their signal brought.
void CollectSettingWidget::storeNormalization()
{
    ConfigManager::getInstance()->setNormalization(normalizationBox->isChecked(), normalizationMethodBox->currentIndex(),
                                                   normalizationPeakBox->value(), normalizationWidthBox->value());
}

void CollectSettingWidget::applyNormalizationMethod(int index)
{
    // Lifted first for every method, then requested again for LOG10 alone. Going from item 3 to
    // item 0 thus sends just false, while choosing item 3 sends false and then true; the other
    // order would leave it lifted.
    Q_EMIT findPeakBoxDisableRequested(false);
    setNormalizationType(index);
    if (index == Log10Normalization)
        Q_EMIT findPeakBoxDisableRequested(true);
    const bool peakFields = index == PeakNormalization;
    for (QWidget *w : std::initializer_list<QWidget *>{normalizationPeakBox, normalizationWidthBox,
                                                        normalizationPeakLabel, normalizationWidthLabel})
        w->setVisible(peakFields);
}

// Switching off stores the flag together with the current choice and numbers, then stops: the type
// field keeps its value, and the snapshot shows the change through its normalize flag.
void CollectSettingWidget::normalizationComboSlotChange(bool on)
{
    ConfigManager::getInstance()->setNormalization(on, normalizationMethodBox->currentIndex(),
                                                   normalizationPeakBox->value(), normalizationWidthBox->value());
    if (!on)
        return;
    applyNormalizationMethod(normalizationMethodBox->currentIndex());
}

// Changing the item stores and applies it at once; the stored flag still comes from the check
// mark, so choosing a method does not switch normalization on.
void CollectSettingWidget::normalizationComboSlot(int index)
{
    ConfigManager::getInstance()->setNormalization(normalizationBox->isChecked(), index, normalizationPeakBox->value(),
                                                   normalizationWidthBox->value());
    applyNormalizationMethod(index);
}

bool CollectSettingWidget::isBaselineChecked() const
{
    return baselineBox && baselineBox->isChecked();
}

// The text as typed, which need not be a number; processingSettings() gives the parsed limits.
QString CollectSettingWidget::interpStartText() const
{
    return interpStartEdit ? interpStartEdit->text() : QString();
}

QString CollectSettingWidget::interpEndText() const
{
    return interpEndEdit ? interpEndEdit->text() : QString();
}

QString CollectSettingWidget::baselineLambdaText() const
{
    return baselineLambdaEdit ? baselineLambdaEdit->text() : QString();
}

QString CollectSettingWidget::smoothLambdaText() const
{
    return smoothLambdaEdit ? smoothLambdaEdit->text() : QString();
}

// Comes from a spin box, so it is the displayed form, with two decimals and the locale's decimal
// mark: 2 reads "2.00" or "2,00". For calculations take smoothOrder from processingSettings().
QString CollectSettingWidget::smoothOrderText() const
{
    return smoothOrderBox ? smoothOrderBox->text() : QString();
}

// Sets the first three steps from outside; derivative, normalization and the automatic switch are
// not touched. Every setter that changes something fires the same slots as a user's edit, so
// listeners get several partial snapshots before the last, complete one. The orders are rounded to
// two decimals and held within 0 to 99.99 by their spin boxes.
void CollectSettingWidget::setChainControls(bool interpOn, int interpBegin, int interpEnd, bool baselineOn,
                                            int baselineLambda, double baselineOrder, bool smoothOn,
                                            int smoothLambda, double smoothOrder)
{
    interpBox->setChecked(interpOn);
    interpStartEdit->setText(QString::number(interpBegin));
    interpEndEdit->setText(QString::number(interpEnd));
    // Asking for baseline removal outside the Raman mode brings up the prompt from
    // baselineChanged() and leaves the box unchecked, so callers cannot assume it is on
    // afterwards.
    baselineBox->setChecked(baselineOn);
    baselineLambdaEdit->setText(QString::number(baselineLambda));
    baselineOrderBox->setValue(baselineOrder);
    smoothBox->setChecked(smoothOn);
    smoothLambdaEdit->setText(QString::number(smoothLambda));
    smoothOrderBox->setValue(smoothOrder);
}
