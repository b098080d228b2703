/*
 * Builds the import window for spectra of known concentration and serves as the host of its own
 * import. A click on the load button leads from the file choice to fileImport.run, which gets the
 * dialog itself as host, so confirmAxis, clearRecords and importFiles supply the question, the
 * emptying of the records and the reading. The chosen name filter is shared state: selectFunc
 * stores it before the run and importFiles hands it to the reader. Window texts come from the
 * subclass's table through text(), while the notes and messages common to both methods are
 * translated under this class's own name.
 */
#include "ui/quantitative/QuantificationDialog.h"
#include "ui/widgets/DialogCloseButton.h"
#include "ui/widgets/RowSelectionTable.h"
#include "app/FileDialogFolders.h"

#include "app/ConfigManager.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/fileformats/FileReaderManager.h"
#include "ui/widgets/Prompter.h"
#include "ui/records/RecordStoreHost.h"

#include <QCoreApplication>
#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Serves both as the filter offered in the file dialog and as the fallback when that dialog
// reports no chosen filter.
const char *const CsvFilter = "CSV File(*.csv)";
// The texts both methods share, translated under the dialog's own name.
const char *const FormatNoteText = QT_TRANSLATE_NOOP(
    "QuantificationDialog",
    "已知浓度配置文件是CSV文本文件：每行一个光谱文件，先写该光谱文件的路径，逗号后写它的已知浓度。例如：");
// QT_TRANSLATE_NOOP only marks the text for extraction; the lookup happens in nipalsPls, so the
// context given there must match the one here.
const char *const NothingLoadedText =
    QT_TRANSLATE_NOOP("QuantificationDialog", "尚无数据可分析：请先用“加载配置文件”选择已知浓度配置文件。");
const char *const NotAvailableText =
    QT_TRANSLATE_NOOP("QuantificationDialog", "此版本尚不能分析已加载的定量数据。");
// Three sample lines, each a path, a comma and a concentration. It is not marked for translation,
// and being plain ASCII it comes through fromLatin1 unchanged.
const char *const SampleCsv = "D:/spectra/std_0.5.csv,0.5\nD:/spectra/std_1.0.csv,1.0\nD:/spectra/std_2.0.csv,2.0";
constexpr int FormSpacing = 7;
constexpr int NarrowColumnWidth = 70;
} // namespace

// Keeps context, texts, records and reader by pointer or reference without copying, so what they
// refer to must live as long as the dialog. context and texts have to be set before the body runs,
// because text() is called from its second statement on.
QuantificationDialog::QuantificationDialog(const char *context, Texts &texts, Text title, RecordStoreHost &records,
                                           FileReaderManager &reader, QWidget *parent)
    : QDialog(parent)
    , context(context)
    , texts(texts)
    , records(records)
    , reader(reader)
{
    setObjectName(QString::fromLatin1(context));
    setWindowTitle(text(title));
    plsGroup = new QGroupBox(text(PlsGroupText), this);
    plsGroup->setObjectName(QStringLiteral("plsGroup"));
    // The two other methods have no controls yet: their groups exist empty and stay hidden.
    peakGroup = new QGroupBox(text(PeakGroupText), this);
    peakGroup->setObjectName(QStringLiteral("peakGroup"));
    // The group is a child of the dialog but in no layout, so without hide() it would appear
    // unplaced over the other controls once the dialog is shown.
    peakGroup->hide();
    areaGroup = new QGroupBox(text(AreaGroupText), this);
    areaGroup->setObjectName(QStringLiteral("areaGroup"));
    areaGroup->hide();

    loadButton = new QPushButton(text(LoadButtonText), plsGroup);
    loadButton->setObjectName(QStringLiteral("loadButton"));
    auto *form = new QFormLayout;
    form->setVerticalSpacing(FormSpacing);
    form->addRow(new QLabel(text(ListLabelText), plsGroup), loadButton);
    formatLabel = new QLabel(QCoreApplication::translate("QuantificationDialog", FormatNoteText), plsGroup);
    formatLabel->setObjectName(QStringLiteral("formatLabel"));
    formatLabel->setWordWrap(true);
    sampleLabel = new QLabel(QString::fromLatin1(SampleCsv), plsGroup);
    sampleLabel->setObjectName(QStringLiteral("sampleLabel"));
    // A fixed-width face of the dialog's own font (asking the platform theme for its fixed font
    // can start a desktop session service).
    QFont fixed = sampleLabel->font();
    fixed.setFamily(QStringLiteral("monospace"));
    // The style hint steers Qt to a typewriter-like face where no family called "monospace" is
    // installed.
    fixed.setStyleHint(QFont::TypeWriter);
    sampleLabel->setFont(fixed);
    sampleLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(formatLabel);
    form->addRow(sampleLabel);

    analyseButton = new QPushButton(text(AnalyseButtonText), plsGroup);
    analyseButton->setObjectName(QStringLiteral("analyseButton"));
    clearButton = new QPushButton(text(ClearButtonText), plsGroup);
    clearButton->setObjectName(QStringLiteral("clearButton"));
    cancelButton = new QPushButton(text(CancelButtonText), plsGroup);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(analyseButton);
    buttons->addWidget(clearButton);
    buttons->addWidget(cancelButton);

    auto *groupLayout = new QVBoxLayout(plsGroup);
    groupLayout->addLayout(form);
    groupLayout->addLayout(buttons);

    table = new QTableWidget(0, 3, this);
    table->setObjectName(QStringLiteral("fileTable"));
    table->setHorizontalHeaderLabels({text(QuantityHeaderText), text(FileHeaderText), text(StateHeaderText)});
    makeRowSelectionTable(*table);
    // Narrow columns, but never narrower than their titles.
    for (int column : {0, 1})
        table->setColumnWidth(column, std::max(NarrowColumnWidth, table->horizontalHeader()->sectionSizeHint(column)));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(plsGroup);
    layout->addWidget(table);

    connect(loadButton, &QPushButton::clicked, this, &QuantificationDialog::selectFunc);
    connect(clearButton, &QPushButton::clicked, this, &QuantificationDialog::clearFunc);
    connect(cancelButton, &QPushButton::clicked, this, &QuantificationDialog::cancel);
    connect(analyseButton, &QPushButton::clicked, this, &QuantificationDialog::nipalsPls);
    addDialogCloseButton(this);
}

QString QuantificationDialog::text(Text which) const
{
    // The same enum value gives different words in each subclass, since both the source text and
    // the translation context come from the subclass. TextCount is the size of the table and not a
    // valid index.
    return QCoreApplication::translate(context, texts[which]);
}

void QuantificationDialog::selectFunc()
{
    QString filter;
    const QStringList files = Prompter::instance()->getOpenFileNamesAndFilter(
        this, QString(), FileDialogFolders::startFolder(FileDialogFolders::Kind::SpectraImport), QString::fromLatin1(CsvFilter), &filter);
    // An empty list means nothing was chosen: the remembered folder, the filter and the earlier
    // import stay as they were.
    if (files.isEmpty())
        return;
    FileDialogFolders::rememberFile(FileDialogFolders::Kind::SpectraImport, files.first());
    // Must be set before the run, since importFiles reads it when the import calls back.
    chosenFilter = filter.isEmpty() ? QString::fromLatin1(CsvFilter) : filter;
    fileImport.run(ConfigManager::getInstance()->getXAxisType(), files, *this);
}

void QuantificationDialog::clearFunc()
{
    // QTableWidget::clear removes the items and header texts but keeps the row and column counts.
    table->clear();
}

void QuantificationDialog::cancel()
{
    close();
}

void QuantificationDialog::nipalsPls()
{
    // Either sign of data is enough: paths named by the last list file, or rows in the table. The
    // result only picks which message is shown.
    const bool loaded = !fileImport.pathList().isEmpty() || table->rowCount() > 0;
    Prompter::instance()->information(
        this, windowTitle(),
        QCoreApplication::translate("QuantificationDialog", loaded ? NotAvailableText : NothingLoadedText));
}

bool QuantificationDialog::confirmAxis(int xAxisType)
{
    // Type 1 asks the wavelength question; every other value asks the pixel question.
    const QString question = text(xAxisType == 1 ? WavelengthQuestionText : PixelQuestionText);
    // Only an explicit Yes counts as consent; another answer gives false.
    return Prompter::instance()->question(this, text(QuestionTitleText), question,
                                          QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

void QuantificationDialog::clearRecords()
{
    // Through the record page when there is one, so its tree loses the items with the records.
    if (DataSourcePanel *page = records.recordPanel())
        page->deleteAllSpectrum(true, false);
    // Runs with or without a page, so the store is emptied also when no record page exists to do
    // it.
    records.recordStore()->clear();
}

void QuantificationDialog::importFiles(const QStringList &files, int axisKind)
{
    reader.importSpectrumFiles(chosenFilter, files, axisKind);
}
