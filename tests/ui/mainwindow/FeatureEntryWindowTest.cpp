// "加入数据库" with the service mixture search chosen: the window hands the selected record and
// the device panel's settings to the feature-peak entry and runs it; with another search, the
// record goes to the library's own add dialog.
#include "AddToPyMixtureDBDialogProbe.h"
#include "MainWindowFixture.h"
#include "AddToBaseDialogProbe.h"

#include "ui/library/AddToBaseDialog.h"
#include "ui/identification/AddToPyMixtureDBDialog.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/DevicePanel.h"
#include "identification/service/PyMixtureDBHelper.h"
#include "ui/identification/SearchResultWidget.h"

#include "ui/plots/QcpInclude.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QTableWidget>
#include <QTreeWidget>
#include "MainWindowProbe.h"

namespace {

// Records what the entry dialog was given when the window ran it.
class EntryCapturingPrompter : public ScriptedPrompter
{
public:
    // Reads the dialog's fields before the base class answers it, so the stored values are those
    // the window handed over and not what an answer might leave behind. A dialog of another type
    // is passed on without being counted.
    int execDialog(QDialog *dialog) override
    {
        if (auto *entry = qobject_cast<AddToPyMixtureDBDialog *>(dialog)) {
            ++entries;
            // Power, wavelength and time go into one string, so a single comparison covers all
            // three and also their order, as in "power|wavelength|1500".
            given = QString("%1|%2|%3").arg(entry->laserLevel).arg(entry->laserWave).arg(entry->intgrTime);
            shifts = entry->shifts;
            intensities = entry->intensities;
            rows = AddToPyMixtureDBDialogProbe::featureTable(*entry)->rowCount();
            modal = entry->isModal();
        }
        return ScriptedPrompter::execDialog(dialog);
    }
    int entries = 0;
    QString given;
    QVector<double> shifts, intensities;
    int rows = 0;
    bool modal = false;
};

// Builds two Lorentzian lines of height 20000 at 700 and 1200 on 1001 points from 500 to 1500.
// Half the height is reached 6 away from a centre: at 706 d is 1, so the value is close to 10000.
// Points are appended to x and y, so the caller must pass empty vectors.
SpectrumArraySet twoLinesRecord(QVector<double> *x, QVector<double> *y)
{
    SpectrumArraySet a;
    for (int i = 0; i < 1001; ++i) {
        const double shift = 500.0 + i;
        double v = 0.0;
        for (double c : {700.0, 1200.0}) {
            const double d = (shift - c) / 6.0;
            v += 20000.0 / (1.0 + d * d);
        }
        *x << shift;
        *y << v;
    }
    // Each x array holds the same numbers, and so does each y array apart from the dark ones, so
    // the peaks lie at 700 and 1200 whichever unit the window takes.
    a.wavelengths = a.processedWavelengths = a.ramanShifts = a.processedRamanShifts = *x;
    a.wavenumbers = a.processedWavenumbers = *x;
    a.rawSpectra = a.darkSubtractedSpectra = a.resampledSpectra = a.processedSpectra = *y;
    a.darkSpectra = a.resampledDarkSpectra = QVector<double>(x->size(), 0.0);
    return a;
}

} // namespace

TEST_F(MainWindowTest, AddToDatabaseOpensTheFeatureEntryForTheServiceMixtureSearch)
{
    // The feature database in the application folder, so the search offers the service mixture.
    const QByteArray previousApp = qgetenv("TARVEX_APP_DIR");
    const QString app = TestSupport::makeTempDir("featureapp");
    // The order counts: the variable points at the new folder, the database is made there, the
    // helper is reset, and only then is the window opened. The search combo offers the service
    // mixture only when the feature database is found.
    qputenv("TARVEX_APP_DIR", app.toLocal8Bit());
    QDir().mkpath(app + "/PyService/db");
    QProcess sqlite;
    sqlite.start("/usr/bin/sqlite3", {app + "/PyService/db/speclib-feature-mix.db",
                                      "CREATE TABLE feature (id INTEGER PRIMARY KEY, featureStart REAL, featureEnd REAL,"
                                      " featureData BLOB, info TEXT);"});
    ASSERT_TRUE(sqlite.waitForFinished(30000));
    PyMixtureDBHelper::resetInstance();

    store->setRunningMode(RUNNING_MODE_RAMAN);
    MainWindow *w = open();
    EntryCapturingPrompter capture;
    Prompter::setInstance(&capture);
    auto *combo = panelsOf(w).searchResultWidget->findChild<QComboBox *>("algorithmCombo");
    ASSERT_GE(combo->findData(int(SearchServiceMixture)), 0);
    // The entry is looked up by its search code and not by its position, since the list depends on
    // what is available.
    combo->setCurrentIndex(combo->findData(int(SearchServiceMixture)));

    // The fresh window's live record holds no acquisition yet.
    w->action("addToDatabaseAct")->setEnabled(true);
    w->action("addToDatabaseAct")->trigger();
    ASSERT_EQ(capture.prompts.size(), 1);
    EXPECT_EQ(capture.prompts[0].title + "/" + capture.prompts[0].text, QString::fromUtf8("警告/请先进行采集。"));
    EXPECT_EQ(capture.entries, 0);

    QVector<double> x, y;
    SpectrumRecord record;
    record[RecordKey::Id] = QUuid::createUuid();
    record[RecordKey::Name] = "two lines";
    record[RecordKey::PlotColor] = QColor(Qt::red);
    panelsOf(w).dataSource->append(twoLinesRecord(&x, &y), record);
    // The command works on the tree's current item, so the record must be in the data source and
    // also be made current in the tree.
    panelsOf(w).dataSourcePanel->findChild<QTreeWidget *>("treeWidget")
        ->setCurrentItem(panelsOf(w).dataSourcePanel->addSpectrumItem(record, true));
    // Set in microseconds, handed on in milliseconds: 1500000 here becomes the 1500 at the end of
    // the expected string.
    panelsOf(w).devicePanel->setIntegrationTimeUS(1500000);
    const int index = panelsOf(w).dataSourcePanel->getCurrentIndex();
    ASSERT_GE(index, 0);
    capture.prompts.clear();
    w->action("addToDatabaseAct")->trigger();
    ASSERT_EQ(capture.entries, 1);
    ASSERT_EQ(panelsOf(w).devicePanel->getIntegrationTimeUs(), 1500000u);
    EXPECT_EQ(capture.given, QString("%1|%2|1500")
                                 .arg(panelsOf(w).devicePanel->getLaserPower())
                                 .arg(int(panelsOf(w).devicePanel->laserWavelengthText().toDouble())));
    EXPECT_TRUE(capture.modal);
    // The dialog must hold exactly what the data source lists at the record's own index, so both
    // arrays are compared whole.
    EXPECT_EQ(capture.shifts, panelsOf(w).dataSource->getXAxisList(-1).value(index));
    EXPECT_EQ(capture.intensities, panelsOf(w).dataSource->getYDataList(-1).value(index));
    // One row for each of the two lines put into the record.
    EXPECT_EQ(capture.rows, 2);
    // The dialog was the one shown, and nothing else was asked.
    ASSERT_EQ(capture.prompts.size(), 1);
    EXPECT_EQ(capture.prompts[0].kind, "dialog");

    // Another search chosen: the library's own dialog, prepared for Raman mode, with the record's
    // ten arrays and name, modal and shown (not run: the command returns at once).
    combo->setCurrentIndex(combo->findData(int(SearchHqi)));
    capture.prompts.clear();
    w->action("addToDatabaseAct")->trigger();
    EXPECT_TRUE(capture.prompts.isEmpty());
    EXPECT_EQ(capture.entries, 1);
    AddToBaseDialog *library = w->addToBaseDialog();
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(library->isVisible());
    EXPECT_TRUE(library->isModal());
    EXPECT_FALSE(library->reflectionMode());
    // A running Qt timer has an id other than 0, so 0 would mean that none was started.
    EXPECT_NE(library->detectionTimerId(), 0);
    EXPECT_EQ(AddToBaseDialogProbe::nameEdit(*library)->text(), "two lines");
    const SpectrumArraySet a = panelsOf(w).dataSource->arraysAt(index);
    EXPECT_EQ(library->spectrum().wavelengths, a.wavelengths);
    EXPECT_EQ(library->spectrum().ramanShifts, a.ramanShifts);
    EXPECT_EQ(library->spectrum().rawSpectrum, a.rawSpectra);
    EXPECT_EQ(library->spectrum().processedWavelengths, a.processedWavelengths);
    EXPECT_EQ(library->spectrum().processedRamanShifts, a.processedRamanShifts);
    EXPECT_EQ(library->spectrum().processedSpectrum, a.processedSpectra);
    ASSERT_EQ(AddToBaseDialogProbe::plot(*library)->graphCount(), 2);
    // The command returned while this dialog was still on the screen, so the test has to hide it
    // before the window is dropped.
    library->hide();

    // The window goes first, then the helper that was made for the temporary folder, and the
    // variable is set back last.
    MainWindow::resetInstance();
    PyMixtureDBHelper::resetInstance();
    qputenv("TARVEX_APP_DIR", previousApp);
}
