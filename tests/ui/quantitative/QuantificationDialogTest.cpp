// The peak-position and area quantification dialogs: their controls, the import confirmed against
// the plot's x-axis unit with a real list file and CSV spectra, and the table's clearing.
#include "ui/quantitative/AreaDialog.h"
#include "ui/quantitative/PeakDialog.h"

#include "../records/RecordTestHost.h"
#include "ChildWidget.h"
#include "ui/records/FileReaderImport.h"
#include "ui/records/RecordImportHosts.h"
#include "ui/fileformats/FileReaderManager.h"

#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

// Questions take the scripted answers; the import's own notices are answered without using them.
class QuestionPrompter : public ScriptedPrompter
{
public:
    // Returning Ok here leaves buttonAnswers alone. With the answers Yes and No, a warning about
    // the list file between the two questions must not use up the No.
    QMessageBox::StandardButton warning(QWidget *, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons) override
    {
        prompts.append({"warning", title, text});
        return QMessageBox::Ok;
    }
};

// The window's import into the test host, with each call written down.
class RecordingImport : public SpectrumImportTarget
{
public:
    // The pointers are borrowed from the fixture, which must keep host, log and filters alive as
    // long as the reader may import.
    RecordingImport(RecordPageHost *host, QStringList *log, QStringList *filters)
        : host(host), log(log), filters(filters)
    {
    }
    // The call is logged before the import runs, so its place relative to "clear" shows whether
    // the store was emptied before or after. Axis kind 1 puts the x values into the wavelengths,
    // kind 2 into the Raman shifts.
    SpectrumImportResult importSpectrumFiles(FileReaderManager &reader, const QString &typeText, const QStringList &paths,
                                             int axisKind, const std::function<bool()> &confirmAxis) override
    {
        *log << QString("import %1").arg(axisKind);
        *filters << typeText;
        // The real import does the work, so records, warnings and page items come about as in the
        // program.
        return FileReaderImport::importSpectrumFiles(reader, typeText, paths, axisKind, RecordImportHosts::of(*host),
                                              confirmAxis);
    }

private:
    RecordPageHost *host;
    QStringList *log;
    QStringList *filters;
};

// One entry per dialog class, so that each test can run the same steps on both.
struct DialogKind
{
    const char *className;
    const char *title; // the method's name tells the two dialogs apart
    // Returns a new dialog without a parent; the caller owns it. The tests keep it in the
    // fixture's dialog pointer and delete the previous one first.
    std::function<QuantificationDialog *(RecordPageHost &, FileReaderManager &)> make;
};

const DialogKind Kinds[] = {
    {"AreaDialog", "面积定量分析", [](RecordPageHost &h, FileReaderManager &r) { return new AreaDialog(h, r); }},
    {"PeakDialog", "峰位定量分析", [](RecordPageHost &h, FileReaderManager &r) { return new PeakDialog(h, r); }},
};

// Compared whole with the recorded question, so any change of wording in the dialogs has to be
// made here too.
const char *const WavelengthQuestion = "当前X轴处于波长模式，请确认导入文件中包含【波长】信息，确认继续导入吗？";
const char *const PixelQuestion = "当前X轴处于像素模式，请确认导入文件中包含【拉曼位移】信息，确认继续导入吗？";

class QuantificationDialogTest : public RecordPageFixture
{
protected:
    void SetUp() override
    {
        // Has to come first: host is used below, and the prompter set on the next line must be the
        // last one set.
        RecordPageFixture::SetUp();
        Prompter::setInstance(&questions);
        reader.setSpectrumImport(std::make_unique<RecordingImport>(host.get(), &log, &filters));
        // Clearing goes into the same log as the imports, which gives one sequence such as
        // "clear", "import 2".
        QObject::connect(&host->store, &DataSource::cleared, [this] { log << "clear"; });
        dir = TestSupport::makeTempDir("quantdialog");
        // The two spectra differ in length, x range and line ends, so neither can pass for the
        // other: three points from 500 with LF, four points from 600 with CRLF.
        spectrumA = write("a.csv", "500,10\n501,20\n502,30\n");
        // Four lines: a file that exists, one that does not, an empty path, and a second existing
        // file without a line end. Two paths should remain of them.
        spectrumB = write("b.csv", "600,1\r\n601,2\r\n602,3\r\n603,4\r\n");
        // The list of known concentrations: the spectrum file first on each line.
        list = write("list.csv", (spectrumA + ",10\r\n" + dir + "/missing.csv,20\r\n,30\r\n" + spectrumB + ",40")
                                     .toUtf8());
    }
    void TearDown() override
    {
        // The dialog was made with references to host and reader, so it goes before the base
        // fixture takes its part down.
        delete dialog;
        Prompter::setInstance(&prompter);
        RecordPageFixture::TearDown();
    }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir + "/" + name;
        QFile f(path);
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Picks the yes/no questions out of all prompts, leaving out file choosers and warnings, and
    // checks the title of each on the way.
    QStringList questionTexts() const
    {
        QStringList texts;
        for (const ScriptedPrompter::Prompt &p : questions.prompts)
            if (p.kind == "question") {
                EXPECT_EQ(p.title, QString("信息"));
                texts << p.text;
            }
        return texts;
    }
    QStringList recordNames() const
    {
        QStringList names;
        for (int i = 0; i < host->store.count(); ++i)
            names << host->store.recordAt(i).value(RecordKey::Name).toString();
        return names;
    }

    QuestionPrompter questions;
    FileReaderManager reader;
    QStringList log;
    QStringList filters;
    QString dir, spectrumA, spectrumB, list;
    QuantificationDialog *dialog = nullptr;
};

} // namespace

TEST_F(QuantificationDialogTest, ControlsOfBothDialogs)
{
    for (const DialogKind &kind : Kinds) {
        // On the first pass the pointer is null, which delete accepts; later it frees the dialog
        // of the pass before.
        delete dialog;
        dialog = kind.make(*host, reader);
        SCOPED_TRACE(kind.className);
        // The class name comes from the meta object, so this fails if a dialog class lacks its own
        // Q_OBJECT and reports its base's name.
        EXPECT_STREQ(dialog->metaObject()->className(), kind.className);
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(kind.title));
        EXPECT_EQ(childNamed<QGroupBox>(*dialog, "plsGroup")->title(), QString("PLS定量分析"));
        EXPECT_EQ(childNamed<QGroupBox>(*dialog, "peakGroup")->title(), QString("峰位定量分析"));
        EXPECT_EQ(childNamed<QGroupBox>(*dialog, "areaGroup")->title(), QString("面积定量分析"));
        // findChildren lists the labels in child order, so the indexes below depend on the order
        // in which the dialog creates them.
        QStringList labels;
        for (QLabel *l : dialog->findChildren<QLabel *>())
            labels << l->text();
        // The list label, then what the file holds and a sample of it: a path, a comma, the
        // concentration, per line.
        ASSERT_EQ(labels.size(), 3);
        EXPECT_EQ(labels[0], QString("加载已知浓度配置文件"));
        EXPECT_TRUE(labels[1].contains("CSV"));
        const QStringList sample = labels[2].split('\n');
        EXPECT_GE(sample.size(), 2);
        for (const QString &line : sample) {
            EXPECT_TRUE(line.section(',', 0, 0).endsWith(".csv")) << line.toStdString();
            bool number = false;
            // Takes all that follows the first comma, so a third column would fail as well:
            // "a.csv,10,5" leaves "10,5", which is no number.
            line.section(',', 1).toDouble(&number);
            EXPECT_TRUE(number) << line.toStdString();
        }
        EXPECT_EQ(childNamed<QPushButton>(*dialog, "loadButton")->text(), QString("加载配置文件"));
        EXPECT_EQ(childNamed<QPushButton>(*dialog, "analyseButton")->text(), QString("分析定量数据"));
        EXPECT_EQ(childNamed<QPushButton>(*dialog, "clearButton")->text(), QString("清空数据"));
        EXPECT_EQ(childNamed<QPushButton>(*dialog, "cancelButton")->text(), QString("取 消"));
        QTableWidget *table = dialog->fileTable();
        ASSERT_EQ(table->columnCount(), 3);
        EXPECT_EQ(table->horizontalHeaderItem(0)->text(), QString("定量"));
        EXPECT_EQ(table->horizontalHeaderItem(1)->text(), QString("文件"));
        EXPECT_EQ(table->horizontalHeaderItem(2)->text(), QString("状态"));
        EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_EQ(table->selectionBehavior(), QAbstractItemView::SelectRows);
        EXPECT_EQ(table->selectionMode(), QAbstractItemView::SingleSelection);
        EXPECT_TRUE(table->horizontalHeader()->cascadingSectionResizes());
        // The last column takes the width that is left, so only columns 0 and 1 have a width of
        // their own to check below.
        EXPECT_TRUE(table->horizontalHeader()->stretchLastSection());
        EXPECT_EQ(table->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
        // At least 70, and the titles whole.
        for (int column : {0, 1}) {
            EXPECT_GE(table->columnWidth(column), 70);
            EXPECT_GE(table->columnWidth(column), table->horizontalHeader()->sectionSizeHint(column));
        }
    }
}

TEST_F(QuantificationDialogTest, ImportByXAxisUnitAndAnswers)
{
    using B = QMessageBox::StandardButton;
    struct Case
    {
        // With 1 the wavelength question is asked and the files are read as axis kind 1; with 0
        // the pixel question is asked and they are read as kind 2. With 2 and 3 the click asks
        // nothing and imports nothing.
        int unit;
        QList<QMessageBox::StandardButton> answers;
        QStringList questions; // W: the wavelength question, P: the pixel one
        QStringList calls;
        // Whether the list of concentrations ended up in pathList. This takes unit 1 and a Yes to
        // the first question; the second answer does not matter.
        bool listRead;
        int records; // after the import, beside the one there before it ("before")
        bool beforeKept;
    };
    // First row: Yes imports a and b beside "before", the second Yes clears the store and imports
    // them again, so two records remain and "before" is gone. In the second row No stops after the
    // first import and all three stay. With unit 0 the order is turned round: a Yes clears first
    // and then imports, so "before" is lost with the first Yes already.
    const Case cases[] = {
        {1, {B::Yes, B::Yes}, {"W", "W"}, {"import 1", "clear", "import 1"}, true, 2, false},
        {1, {B::Yes, B::No}, {"W", "W"}, {"import 1"}, true, 2, true},
        {1, {B::No}, {"W"}, {}, false, 0, true},
        {0, {B::Yes, B::No}, {"P", "P"}, {"clear", "import 2"}, false, 2, false},
        {0, {B::Yes, B::Yes}, {"P", "P"}, {"clear", "import 2", "clear", "import 2"}, false, 2, false},
        {0, {B::No}, {"P"}, {}, false, 0, true},
        {2, {B::Yes, B::Yes}, {}, {}, false, 0, true},
        {3, {B::Yes, B::Yes}, {}, {}, false, 0, true},
    };
    for (const DialogKind &kind : Kinds) {
        for (const Case &c : cases) {
            SCOPED_TRACE(QString("%1, unit %2, %3 answers").arg(kind.className).arg(c.unit).arg(c.answers.size()).toStdString());
            panel->deleteAllSpectrum(true, false);
            addRecord(makeArrays(3, 500, 1, [](int i) { return i; }), makeRecord("before"));
            questions.prompts.clear();
            questions.buttonAnswers = c.answers;
            // One answer for one chooser: a choice of several files is a single string with the
            // paths joined by line ends.
            questions.pathAnswers = QStringList{QStringList{list, spectrumA, spectrumB}.join('\n')};
            // Comes after the store was prepared, so a "clear" logged by deleteAllSpectrum does
            // not count as the dialog's.
            log.clear();
            filters.clear();
            ConfigManager::getInstance()->setXAxisType(c.unit);
            delete dialog;
            dialog = kind.make(*host, reader);

            QTest::mouseClick(childNamed<QPushButton>(*dialog, "loadButton"), Qt::LeftButton);

            QStringList expectedQuestions;
            for (const QString &q : c.questions)
                expectedQuestions << QString(q == "W" ? WavelengthQuestion : PixelQuestion);
            EXPECT_EQ(questionTexts(), expectedQuestions);
            EXPECT_EQ(log, c.calls);
            for (const QString &f : filters)
                EXPECT_EQ(f, QString("CSV File(*.csv)"));
            // The missing file and the empty path of the list are dropped, and the order of the
            // list is kept.
            EXPECT_EQ(dialog->pathList(), c.listRead ? QStringList({spectrumA, spectrumB}) : QStringList());
            // The chosen spectrum files become records; the list file holds no point, so it adds
            // none and is named in the import's warning.
            QStringList names = recordNames();
            EXPECT_EQ(names.contains("before"), c.beforeKept);
            names.removeAll("before");
            EXPECT_EQ(names.size(), c.records);
            if (c.records == 2) {
                EXPECT_EQ(names, (QStringList{"a", "b"}));
                // The warning has the list's full path followed by a full-width colon; the path
                // alone in some other text would not count.
                bool named = false;
                for (const ScriptedPrompter::Prompt &p : questions.prompts)
                    named = named || (p.kind == "warning" && p.text.contains(list + QString::fromUtf8("：")));
                EXPECT_TRUE(named);
                // Spectrum b was chosen last and so is the store's last record, whether or not
                // "before" is still in front.
                const SpectrumArraySet b = host->store.arraysAt(host->store.count() - 1);
                const QVector<double> x{600, 601, 602, 603};
                // The same x column lands in a different array depending on the unit, and the
                // values themselves are not converted.
                EXPECT_EQ(c.unit == 1 ? b.wavelengths : b.ramanShifts, x);
                EXPECT_EQ(b.processedSpectra, (QVector<double>{1, 2, 3, 4}));
            }
            // The record page lost the items of the records that went.
            EXPECT_EQ(panel->findChild<QTreeWidget *>()->topLevelItemCount(), host->store.count());
        }
    }
}

TEST_F(QuantificationDialogTest, ACancelledFileChoiceAsksNothing)
{
    dialog = new AreaDialog(*host, reader);
    ConfigManager::getInstance()->setXAxisType(1);
    // Two Yes answers are ready, so a question asked in spite of the cancelled choice would be
    // answered and the import would go on; the empty log rules that out.
    questions.buttonAnswers = {QMessageBox::Yes, QMessageBox::Yes};
    QTest::mouseClick(childNamed<QPushButton>(*dialog, "loadButton"), Qt::LeftButton);
    EXPECT_TRUE(questionTexts().isEmpty());
    EXPECT_TRUE(log.isEmpty());
    // The file chooser is the only prompt; its text is the file filter.
    ASSERT_EQ(questions.prompts.size(), 1);
    EXPECT_EQ(questions.prompts[0].kind, QString("open"));
    EXPECT_EQ(questions.prompts[0].text, QString("CSV File(*.csv)"));
}

TEST_F(QuantificationDialogTest, ClearEmptiesTheTableAndItsHeaders)
{
    for (const DialogKind &kind : Kinds) {
        delete dialog;
        dialog = kind.make(*host, reader);
        QTableWidget *table = dialog->fileTable();
        // The cells are filled by hand, so clearing is tested without an import.
        table->setRowCount(2);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                table->setItem(r, c, new QTableWidgetItem(QString("%1,%2").arg(r).arg(c)));
        QTest::mouseClick(childNamed<QPushButton>(*dialog, "clearButton"), Qt::LeftButton);
        for (int c = 0; c < 3; ++c) {
            // As with QTableWidget::clear(), the header items go along with the cells. Rows may
            // remain, so the cells are checked up to the current row count.
            EXPECT_EQ(table->horizontalHeaderItem(c), nullptr) << kind.className;
            for (int r = 0; r < table->rowCount(); ++r)
                EXPECT_EQ(table->item(r, c), nullptr) << kind.className;
        }
    }
}

TEST_F(QuantificationDialogTest, AnalysisSaysWhyItDoesNotRunAndCancelCloses)
{
    for (const DialogKind &kind : Kinds) {
        delete dialog;
        dialog = kind.make(*host, reader);
        addRecord(makeArrays(3, 500, 1, [](int i) { return i; }), makeRecord("kept"));
        // Counted anew for each dialog, because the "kept" record of the first pass is still in
        // the store in the second.
        const int records = host->store.count();
        // Must be shown: a dialog that was never visible would pass the check after the cancel
        // button without having closed.
        dialog->show();
        questions.prompts.clear();
        QTest::mouseClick(childNamed<QPushButton>(*dialog, "analyseButton"), Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible()) << kind.className;
        // Nothing loaded: the notice names the file to load first.
        ASSERT_EQ(questions.prompts.size(), 1) << kind.className;
        EXPECT_EQ(questions.prompts[0].kind, QString("information"));
        // Titled by the dialog it belongs to.
        EXPECT_EQ(questions.prompts[0].title, dialog->windowTitle());
        // The notice has to contain the text of the load button, so that the user can find it.
        EXPECT_TRUE(questions.prompts[0].text.contains("加载配置文件")) << questions.prompts[0].text.toStdString();
        EXPECT_EQ(host->store.count(), records) << kind.className;
        QTest::mouseClick(childNamed<QPushButton>(*dialog, "cancelButton"), Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible()) << kind.className;
    }
}
