/*
 * Predicts a concentration for each CSV spectrum in a folder from a saved PLS model. The model and
 * the folder are loaded by separate buttons in either order, and calcPLSPred then combines them
 * into the table. File names and spectra are matched by index, so a file that cannot be read keeps
 * its place with an empty spectrum and is also noted by name in unreadFiles.
 */
#include "ui/quantitative/PlsPred.h"
#include "ui/widgets/DialogCloseButton.h"
#include "ui/widgets/RowSelectionTable.h"
#include "app/FileDialogFolders.h"

#include "quantitative/SpectrumFolderReading.h"
#include "quantitative/pls/PlsModelFile.h"

#include "app/ConfigManager.h"
#include "ui/fileformats/FileReaderManager.h"
#include "ui/widgets/Prompter.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {
// The panel always predicts with this many latent variables (fewer when the model holds fewer).
constexpr int predictionComponents = 20;
}

// Appends to both lists or to neither, so they stay equally long; a line that is not a data point
// is skipped silently.
void parsePlsSpectrumLine(const QString &line, QVector<double> &xs, QVector<double> &ys)
{
    double x = 0, y = 0;
    if (SpectrumFolderReading::readLine(line, &x, &y) != SpectrumFolderReading::LineKind::Point)
        return;
    xs.append(x);
    ys.append(y);
}

PlsPred::PlsPred(QWidget *parent, FileReaderManager *files)
    : QDialog(parent), files(files ? files : new FileReaderManager(FileReaderManager::noHost(), this))
{
    initUi();
    addDialogCloseButton(this);
}

void PlsPred::initUi()
{
    setWindowTitle(tr("PLS定量分析"));
    setFixedWidth(500);

    auto *modelRow = new QHBoxLayout;
    modelRow->addWidget(new QLabel(tr("加载PLS模型:")));
    modelEdit = new QLineEdit;
    // Display only: the path is set through the button beside it, which also loads the file.
    modelEdit->setEnabled(false);
    modelRow->addWidget(modelEdit);
    modelButton = new QPushButton(QStringLiteral("..."));
    modelRow->addWidget(modelButton);

    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(tr("需预测的光谱数据文件夹: ")));
    folderEdit = new QLineEdit;
    folderEdit->setEnabled(false);
    folderRow->addWidget(folderEdit);
    folderButton = new QPushButton(QStringLiteral("..."));
    folderRow->addWidget(folderButton);

    table = new QTableWidget;
    makeRowSelectionTable(*table);
    table->setColumnCount(2);
    table->setColumnWidth(0, 200);
    table->setHorizontalHeaderLabels({tr("文件名"), tr("分析结果(含量)")});

    startButton = new QPushButton(tr("启动定量分析"));

    auto *main = new QVBoxLayout(this);
    main->addLayout(modelRow);
    main->addLayout(folderRow);
    main->addWidget(table);
    main->addWidget(startButton);

    connect(modelButton, &QPushButton::clicked, this, &PlsPred::importLearnFile);
    connect(folderButton, &QPushButton::clicked, this, &PlsPred::importPredFile);
    connect(startButton, &QPushButton::clicked, this, &PlsPred::calcPLSPred);
}

// Six significant digits, with an exponent for very small or large values: 12.3456789 gives
// "12.3457" and 0.00001234 gives "1.234e-05".
QString PlsPred::formatResult(double value)
{
    return QString::number(value, 'g', 6);
}

bool PlsPred::loadModelFile(const QString &path)
{
    // Read into a local first, so a failed read leaves the model loaded earlier untouched and
    // usable.
    PlsModel read;
    const PlsModelFile::ReadError error = PlsModelFile::read(path, &read);
    if (error != PlsModelFile::ReadError::None) {
        Prompter::instance()->warning(this, tr("错误"), PlsModelFile::readErrorText(error));
        return false;
    }
    model = read;
    modelLoaded = true;
    return true;
}

void PlsPred::importLearnFile()
{
    const QString path = Prompter::instance()->getOpenFileName(this, tr("加载PLS模型"),
                                                               FileDialogFolders::startFolder(FileDialogFolders::Kind::Models),
                                                               QStringLiteral("dat File(*.dat)"));
    // Cancelling keeps the current model and its path.
    if (path.isEmpty())
        return;
    FileDialogFolders::rememberFile(FileDialogFolders::Kind::Models, path);
    modelEdit->setText(path);
    loadModelFile(path);
}

void PlsPred::loadSpectraFolder(const QString &folder)
{
    // The names are replaced before the empty check, so after an empty folder the next analysis
    // lists no rows, whatever spectra were read before.
    fileNames = files->listDirectoryFiles(folder, QStringList() << "*.csv");
    if (fileNames.isEmpty()) {
        Prompter::instance()->warning(this, tr("错误"), tr("文件夹为空！"));
        return;
    }
    spectra.clear();
    // Sized up front so that spectrum i belongs to name i. Appending only the files that were read
    // would shift every result after a failed one onto the wrong name.
    spectra.resize(fileNames.size());
    unreadFiles.clear();
    // The rule the model's training read its files with.
    for (int i = 0; i < fileNames.size(); ++i) {
        QVector<double> xs, ys;
        if (!SpectrumFolderReading::readSpectrumFile(SpectrumFolderReading::joinPath(folder, fileNames.at(i)), xs, ys)) {
            unreadFiles.append(fileNames.at(i));
            continue;
        }
        // Only the y values are kept: the prediction takes points by their position in the file
        // and is given no x values.
        spectra[i] = ys;
    }
}

void PlsPred::importPredFile()
{
    ConfigManager *config = ConfigManager::getInstance();
    const QString folder =
        Prompter::instance()->getExistingDirectory(this, tr("选择文件夹"), FileDialogFolders::startFolder(FileDialogFolders::Kind::SpectraImport));
    if (folder.isEmpty())
        return;
    config->setLastImportPath(folder);
    folderEdit->setText(folder);
    loadSpectraFolder(folder);
}

void PlsPred::calcPLSPred()
{
    // Only the model is required here; with no folder chosen there are no names and the table just
    // ends up empty.
    if (!modelLoaded) {
        Prompter::instance()->warning(this, tr("PLS定量分析"), tr("请先加载PLS模型"));
        return;
    }
    // clear() removes the header texts along with the cells, so the headers have to be set again.
    table->clear();
    table->setHorizontalHeaderLabels({tr("文件名"), tr("分析结果(含量)")});
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->setRowCount(fileNames.size());
    table->setColumnWidth(0, 200);
    // One set of coefficients serves every file of the analysis.
    const Eigen::VectorXd coefficients = plsRegressionCoefficients(model, predictionComponents);
    for (int i = 0; i < fileNames.size(); ++i) {
        const QVector<double> spectrum = i < spectra.size() ? spectra.at(i) : QVector<double>();
        const double c = predictPlsConcentration(coefficients, spectrum);
        table->setItem(i, 0, new QTableWidgetItem(fileNames.at(i)));
        // The order of the tests matters: an unreadable file has an empty spectrum and could
        // otherwise be reported as having too few points. That second message needs both a NaN and
        // a spectrum shorter than the coefficients, for example 800 points against 1000. Any other
        // NaN goes through formatResult and shows as "nan".
        const QString result = unreadFiles.contains(fileNames.at(i)) ? tr("文件无法读取")
                               : std::isnan(c) && spectrum.size() < coefficients.size() ? tr("数据点数不足")
                                                                                       : formatResult(c);
        // The table takes ownership of the items and deletes them when it is next cleared or
        // destroyed.
        table->setItem(i, 1, new QTableWidgetItem(result));
    }
}
