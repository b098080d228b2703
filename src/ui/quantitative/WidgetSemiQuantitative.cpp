/*
 * Collects the inputs of a semi-quantitative model run, starts the run and judges test spectra
 * against marker peaks. The start button checks the inputs, makes a fresh DataSemiQuantitative and
 * launches it by signal; its progress, report request and end come back through slots here. The
 * judging button works directly on the stored markers and test sets and saves a table as CSV,
 * without needing a model. Both actions disable the host's controls and show the spinner first,
 * and must undo both before they show a message or a file dialog.
 */
#include "ui/quantitative/WidgetSemiQuantitative.h"
#include "ui/widgets/DialogCloseButton.h"
#include "app/FileDialogFolders.h"

#include "quantitative/semiquant/DataSemiQuantitative.h"
#include "ui/quantitative/DialogSemiQuantitativeDataTest.h"
#include "ui/quantitative/DialogSemiQuantitativePeak.h"
#include "quantitative/semiquant/ReportScript.h"
#include "quantitative/semiquant/SemiQuantitativeHost.h"
#include "quantitative/semiquant/SemiQuantitativeJudge.h"

#include "app/AppPaths.h"
#include "app/ConfigManager.h"
#include "ui/fileformats/FileReaderManager.h"
#include "app/FixedWaits.h"
#include "ui/widgets/Prompter.h"
#include "app/ReplacementFile.h"
#include "ui/widgets/WaitingSpinner.h"
#include "app/WorkbenchCodes.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDoubleValidator>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Gives false on failure and logs the path with the cause, so a caller that needs to tell the
// operator only has to look at the result.
bool writeText(const QString &path, const QByteArray &bytes)
{
    std::string error;
    if (ReplacementFile::writeWhole(path.toStdString(), bytes.constData(), size_t(bytes.size()), &error))
        return true;
    qWarning() << "not written:" << path << QString::fromStdString(error);
    return false;
}

} // namespace

// Inside the initializer, files in the condition is the parameter, not the member. A reader made
// here has the dialog as parent and is deleted with it; one passed in stays with its owner.
WidgetSemiQuantitative::WidgetSemiQuantitative(SemiQuantitativeHost &host, FileReaderManager *files, QWidget *parent)
    : QDialog(parent), host(host), files(files ? files : new FileReaderManager(FileReaderManager::noHost(), this)),
      reportWaitMs(ReportScript::NominalWaitMs)
{
    initUi();
    // Has no parent widget, so it is a window of its own, owned by the unique_ptr alone. The flags
    // below keep it frameless and on top, and its application modality blocks input to the other
    // windows while it is shown.
    spinner = std::make_unique<WaitingSpinner>(nullptr);
    spinner->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    spinner->setAttribute(Qt::WA_TranslucentBackground);
    spinner->setWindowModality(Qt::ApplicationModal);
    spinner->numberOfLines = 12;
    spinner->lineLength = 10;
    spinner->lineWidth = 5;
    spinner->innerRadius = 10;
    spinner->roundness = 70.0;
    spinner->minimumTrailOpacity = 15.0;
    spinner->trailFadePercentage = 70.0;
    spinner->revolutionsPerSecond = 1.0;
    spinner->color = QColor(81, 4, 71);
    addDialogCloseButton(this);
}

// Defined here because the unique_ptr members need the complete types of DataSemiQuantitative and
// WaitingSpinner to delete them, and the header only declares those classes.
WidgetSemiQuantitative::~WidgetSemiQuantitative() = default;

void WidgetSemiQuantitative::initUi()
{
    setWindowTitle(tr("POD 半定量分析"));
    setMinimumWidth(700);
    auto *group = new QGroupBox(tr("拉曼半定量验证"));
    auto *rows = new QVBoxLayout(group);

    // Adds one row of label, field and optional button; a null button leaves the row with two
    // widgets. The widgets get their parent from the group's layout.
    const auto addRow = [rows](QLabel *label, QLineEdit *edit, QPushButton *button) {
        auto *row = new QHBoxLayout;
        row->addWidget(label);
        row->addWidget(edit);
        if (button)
            row->addWidget(button);
        rows->addLayout(row);
    };
    // Makes a row whose field is disabled, so its text changes only from code, through the button
    // beside it. The edit and button parameters are references to the members, so these calls must
    // come before the object names and connections below use the buttons.
    const auto pickerRow = [&](const QString &text, QLineEdit *&edit, QPushButton *&button) {
        edit = new QLineEdit;
        edit->setEnabled(false);
        button = new QPushButton(QStringLiteral("..."));
        addRow(new QLabel(text), edit, button);
    };

    auto *nameLabel = new QLabel(tr("物质名称:  "));
    // Its column's width, or its own where the language makes it longer.
    nameLabel->setFixedWidth(std::max(80, nameLabel->sizeHint().width()));
    substanceNameEdit = new QLineEdit;
    substanceNameEdit->setObjectName(QStringLiteral("semiQuantSubstanceName"));
    addRow(nameLabel, substanceNameEdit, nullptr);

    modelConcentrationEdit = new QLineEdit;
    // Limits typing to 0 to 100 with at most 6 decimals. A validator does not stop a field from
    // being left empty, which is why validateInputs checks for that.
    modelConcentrationEdit->setValidator(new QDoubleValidator(0, 100, 6, modelConcentrationEdit));
    addRow(new QLabel(tr("学习模型中物质已知的浓度(mg/kg):  ")), modelConcentrationEdit, nullptr);

    pickerRow(tr("物质特征峰位(cm-1):  "), markerEdit, markerButton);
    pickerRow(tr("Model 学习模型文件夹:  "), modelFolderEdit, modelFolderButton);
    pickerRow(tr("Test 验证模型文件夹:  "), testEdit, testButton);
    pickerRow(tr("模型输出保存路径:  "), saveFolderEdit, saveFolderButton);

    toleranceEdit = new QLineEdit(QStringLiteral("5"));
    // Whole wavenumbers from 0 to 20, starting at 5. Only the judging action reads this field.
    toleranceEdit->setValidator(new QIntValidator(0, 20, toleranceEdit));
    addRow(new QLabel(tr("峰位计算时 峰位偏移最大冗余值(波数):  ")), toleranceEdit, nullptr);
    snrEdit = new QLineEdit(QStringLiteral("1000"));
    snrEdit->setValidator(new QIntValidator(0, 10000, snrEdit));
    addRow(new QLabel(tr("峰位计算时 寻峰信噪比:  ")), snrEdit, nullptr);

    startButton = new QPushButton(tr("生成半定量判定模型"));
    judgeButton = new QPushButton(tr("使用半定量模型对 [未知目标样本] 进行判定计算"));
    // One above the other: side by side the long texts are cut in a longer language.
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(startButton);
    buttons->addWidget(judgeButton);
    rows->addLayout(buttons);

    markerButton->setObjectName(QStringLiteral("semiQuantMarkerButton"));
    modelFolderButton->setObjectName(QStringLiteral("semiQuantModelFolderButton"));
    testButton->setObjectName(QStringLiteral("semiQuantTestButton"));
    saveFolderButton->setObjectName(QStringLiteral("semiQuantSaveFolderButton"));
    startButton->setObjectName(QStringLiteral("semiQuantStartButton"));
    judgeButton->setObjectName(QStringLiteral("semiQuantJudgeButton"));

    auto *main = new QVBoxLayout(this);
    main->addWidget(group);

    connect(markerButton, &QPushButton::clicked, this, &WidgetSemiQuantitative::clicked_pushButtonPeaks);
    connect(modelFolderButton, &QPushButton::clicked, this, &WidgetSemiQuantitative::clicked_pushButtonModelFolder);
    connect(testButton, &QPushButton::clicked, this, &WidgetSemiQuantitative::clicked_pushButtonTest);
    connect(saveFolderButton, &QPushButton::clicked, this, &WidgetSemiQuantitative::clicked_pushButtonSavePath);
    connect(startButton, &QPushButton::clicked, this, &WidgetSemiQuantitative::clicked_pushButtonStart);
    connect(judgeButton, &QPushButton::clicked, this, &WidgetSemiQuantitative::clicked_semiQCalc);
}

// Callers disable the host's controls before this, since the pass of events can also deliver
// waiting input.
void WidgetSemiQuantitative::startSpinner()
{
    // Over the middle of the panel; the one pass of events lets it appear before the work blocks.
    if (isVisible())
        spinner->move(mapToGlobal(rect().center()) - QPoint(spinner->width() / 2, spinner->height() / 2));
    spinner->start();
    QCoreApplication::processEvents();
}

// The map feeds the run and the judging, while validateInputs looks only at the field's text, so
// the two have to change together here.
void WidgetSemiQuantitative::setMarkerPeaks(const MarkerPeakMap &map)
{
    markers = map;
    markerEdit->setText(joinSemiQuantitativeValues(markers.keys().toVector()));
}

void WidgetSemiQuantitative::setTestDataSets(const QVector<TestDataSet> &sets)
{
    testSets = sets;
    // Sorted before the field is filled, so sets of 5, 1 and 2 are stored and listed as 1, 2, 5.
    sortTestDataSets(testSets);
    QVector<double> concentrations;
    // qAsConst keeps the loop from detaching the shared vector, which would copy it.
    for (const TestDataSet &set : qAsConst(testSets))
        concentrations.append(set.concentration);
    testEdit->setText(joinSemiQuantitativeValues(concentrations));
}

// value is a step, not a total. Steps of 30 and 80 leave the accumulator at 100, while the host
// receives 30 and then 80 uncapped.
void WidgetSemiQuantitative::updateStatusProgressBar(int value)
{
    accumulator = std::min(100, accumulator + value);
    host.updateProgress(value);
}

void WidgetSemiQuantitative::clicked_pushButtonPeaks()
{
    // show() returns at once, so nothing is read back here; the editor gets the current markers to
    // start from and this panel as its parent.
    auto *dialog = new DialogSemiQuantitativePeak(markers, this);
    dialog->setModal(true);
    dialog->show();
}

void WidgetSemiQuantitative::clicked_pushButtonTest()
{
    // Opened like the marker editor: it starts from the stored sets and this slot ends before the
    // operator has changed anything.
    auto *dialog = new DialogSemiQuantitativeDataTest(testSets, this);
    dialog->setModal(true);
    dialog->show();
}

void WidgetSemiQuantitative::clicked_pushButtonModelFolder()
{
    // The answer replaces the field's text as it is; an empty one makes validateInputs refuse the
    // next start.
    modelFolderEdit->setText(files->selectDirectory(this));
}

void WidgetSemiQuantitative::clicked_pushButtonSavePath()
{
    saveFolderEdit->setText(files->selectDirectory(this));
}

// Goes through the table in order and stops at the first empty field, so the order of the entries
// decides which warning appears. Only emptiness is tested, not the value. The peak tolerance is
// left out because the model run does not use it.
bool WidgetSemiQuantitative::validateInputs()
{
    const struct
    {
        QLineEdit *edit;
        // Holds the source text marked by QT_TR_NOOP; tr() translates it only when the warning is
        // shown.
        const char *text;
    } required[] = {
        {snrEdit, QT_TR_NOOP("请输入信噪比！")},
        {substanceNameEdit, QT_TR_NOOP("请输入物质名称！")},
        {markerEdit, QT_TR_NOOP("请输入标志峰位！")},
        {modelConcentrationEdit, QT_TR_NOOP("请输入物质浓度！")},
        {modelFolderEdit, QT_TR_NOOP("请选择Model文件夹！")},
        {testEdit, QT_TR_NOOP("请选择测试文件！")},
        {saveFolderEdit, QT_TR_NOOP("请选择生成的文件保存路径！")},
    };
    for (const auto &field : required) {
        if (field.edit->text().isEmpty()) {
            Prompter::instance()->warning(this, tr("提示"), tr(field.text));
            return false;
        }
    }
    return true;
}

void WidgetSemiQuantitative::clicked_pushButtonStart()
{
    if (!validateInputs())
        return;
    const double snr = snrEdit->text().toDouble();
    const QString name = substanceNameEdit->text();
    SemiQuantitativeModelFolder modelFolder;
    modelFolder.concentration = modelConcentrationEdit->text().toDouble();
    modelFolder.folder = modelFolderEdit->text();
    // One copy serves both the model and Info.txt, so the two describe the same sets even if
    // testSets changes during the pass of events in startSpinner.
    const QVector<TestDataSet> sets = testSets;

    // Destroys the former model before the new one is built; the assignment alone would have both
    // alive for a moment. Its connections go with it, so the start signal below reaches only the
    // new model.
    model.reset();
    model = std::make_unique<DataSemiQuantitative>(snr, name, markers, modelFolder, sets);
    connect(this, &WidgetSemiQuantitative::handleDataSemiQuantitative, model.get(), &DataSemiQuantitative::handle);
    connect(model.get(), &DataSemiQuantitative::signalHandleFinish, this,
            &WidgetSemiQuantitative::handleFinish_DataSemiQuantitative);
    connect(model.get(), &DataSemiQuantitative::signalProgressBarvalue, this,
            &WidgetSemiQuantitative::updateStatusProgressBar);
    connect(model.get(), &DataSemiQuantitative::signalExportPdf, this, &WidgetSemiQuantitative::exportPeakPdf);

    host.disableCollectControls();
    startSpinner();
    // updateStatusProgressBar only adds, so without this reset a second run would begin at the 100
    // the first one ended with.
    accumulator = 0;
    updateStatusProgressBar(0);

    // Written before the run starts, because the report script that reads it is launched from
    // within the run, by signalExportPdf.
    writeText(QDir(AppPaths::applicationDir()).filePath(QStringLiteral("Info.txt")),
              semiQuantitativeInfoText(name, sets, saveFolderEdit->text()));

    // Starts the run through the connection made above. The controls and spinner are restored in
    // handleFinish_DataSemiQuantitative, not here.
    Q_EMIT handleDataSemiQuantitative(saveFolderEdit->text());
}

void WidgetSemiQuantitative::exportPeakPdf()
{
    // The nominal wait is scaled here, at the time of use, so setReportScriptWaitMs takes the
    // unscaled value.
    ReportScript::run(ReportScript::path(), FixedWaits::ms(reportWaitMs));
}

// Ends a run whether it succeeded or not. The spinner stops before the message box opens, as it
// stays on top and blocks input to other windows.
void WidgetSemiQuantitative::handleFinish_DataSemiQuantitative(bool ok)
{
    host.enableCollectControls();
    spinner->stop();
    // Brings the total to 100 wherever the run stood: 40 + 100 is cut to 100.
    accumulator = std::min(100, accumulator + 100);
    host.updateProgress(100);
    if (ok)
        Prompter::instance()->information(this, tr("提示"), tr("模型计算完成"));
    else
        Prompter::instance()->warning(nullptr, tr("警告"), tr("计算出错"));
}

void WidgetSemiQuantitative::clicked_semiQCalc()
{
    // Looks at the stored data rather than the field texts, as the judging takes its markers and
    // sets from there.
    if (testSets.isEmpty() || markers.isEmpty()) {
        Prompter::instance()->warning(this, tr("错误"), tr("标志峰位为空或Test文件夹为空!"));
        return;
    }
    if (toleranceEdit->text().isEmpty()) {
        Prompter::instance()->warning(this, tr("错误"), tr("半定量计算峰位范围错误!"));
        return;
    }
    const double tolerance = toleranceEdit->text().toDouble();
    ConfigManager *settings = ConfigManager::getInstance();
    // A copy of the host's settings in which the axis type and the width limit are replaced by the
    // configured ones; the other values stay as the host gave them.
    SamplePeakSettings peakSettings = host.peakSettings();
    peakSettings.axisType = settings->getXAxisType();
    // The limit has to be in the unit of the axis: the shift width for a Raman shift axis, the
    // wavelength width for every other axis type.
    peakSettings.widthLimit =
        peakSettings.axisType == XAXIS_RAMAN_SHIFT ? settings->getFwhmShift() : settings->getFwhmWavelength();

    host.disableCollectControls();
    startSpinner();

    QVector<DetectionRow> rows;
    // The lambda lends the file reader's axis conversion to the judging, so judgeTestSets needs no
    // knowledge of the reader.
    const bool judged = judgeTestSets(testSets, markers, tolerance, peakSettings,
                                      [this](const QVector<double> &x, int type) { return files->convertXAxis(x, type); },
                                      rows);
    // Restored before the result is looked at, so the early return below does not leave the
    // controls disabled or the spinner running.
    host.enableCollectControls();
    spinner->stop();
    if (!judged)
        return;

    const QString text = detectionTableText({tr("物质浓度"), tr("检出数量"), tr("样品总数")}, rows);
    const QString path = Prompter::instance()->getSaveFileName(nullptr, QString(), FileDialogFolders::startFolder(FileDialogFolders::Kind::SpectraExport),
                                                               QStringLiteral("CSV File(*.csv)"));
    // An empty path means no file was chosen; the computed rows are dropped and the remembered
    // folder stays.
    if (path.isEmpty())
        return;
    FileDialogFolders::rememberFile(FileDialogFolders::Kind::SpectraExport, path);
    // UTF-8 keeps the translated column titles intact whatever the system's own encoding is.
    if (writeText(path, text.toUtf8()))
        Prompter::instance()->information(this, tr("成功"), tr("半定量计算结果保存成功!"));
    else
        Prompter::instance()->warning(this, tr("失败"), tr("半定量计算结果保存失败!"));
}
