// The library's ways out, which no button offers (the page's slots are called as the window's
// neighbours would): a library spectrum saved as JCAMP-DX and read back by Python, and the library
// panel's report of a match, a one-page PDF that pdfinfo reads.
#include "WalkDriver.h"
#include "WalkLibrary.h"

#include "ui/library/DatabasePanel.h"
#include "library/DbManager.h"
#include "library/DbSQLiteHelper.h"
#include "ui/identification/SearchResultWidget.h"
#include "ui/library/ViewDatabaseWidget.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>
#include "MainWindowProbe.h"
#include "ViewDatabaseWidgetProbe.h"

namespace Walk {
namespace {

// Lines are split at CRLF and labels at the first "=", so "##TITLE=walk export" gives TITLE and
// "walk export". The count of more than ten CRLFs fails a file written with bare line feeds.
const char *const jcampOracle = R"(
import sys
raw = open(sys.argv[1], 'rb').read()
labels = dict((l[2:].split(b'=', 1)[0].strip().decode(), l.split(b'=', 1)[1].strip().decode())
              for l in raw.split(b'\r\n') if l.startswith(b'##') and b'=' in l)
ok = labels.get('TITLE') == 'walk export' and labels.get('NPOINTS') == '3' and raw.count(b'\r\n') > 10
print(('ok ' if ok else '') + 'TITLE %s, NPOINTS %s' % (labels.get('TITLE'), labels.get('NPOINTS')))
)";

void walkLibraryExport(Driver &d)
{
    d.step("数据库: a library spectrum saved as JCAMP-DX", [&](QJsonObject &s) {
        DbManager *library = d.window->dbManager(2);
        ViewDatabaseWidget *page = panelsOf(d.window).viewDatabaseWidget;
        if (!library || library->mode() != 1 || !page)
            throw Unavailable("the running mode's library is not the local file");
        if (!library->insertSpectrum(threePointSpectrum("walk export", 0)))
            throw Failure("storing a spectrum", "stored", library->lastErrorText());
        browserWidgets(page).searchEdit->setText("walk export");
        // Called directly in place of a click on the query button; the table is read right after
        // it returns.
        page->search();
        if (browserWidgets(page).table->rowCount() != 1)
            throw Failure("查询 walk export", "one row", QString::number(browserWidgets(page).table->rowCount()));
        // The slot saves the current row, and the path must be waiting in the prompter before it
        // is called.
        browserWidgets(page).table->setCurrentCell(0, 0);
        const QString path = d.file("walk-export.jdx");
        d.prompter->pathAnswers = QStringList{path};
        page->saveSpectrum();
        s["check"] = d.pythonCheck("saveSpectrum", jcampOracle, {path});
        // The search left a single row, so record 0 is the exported one. Its id has to be read
        // before the filter is cleared and the records are listed anew.
        const int id = page->model().records.value(0).value("id").toInt();
        library->deleteSpectrum(id);
        browserWidgets(page).searchEdit->clear();
        page->search();
    });

    d.step("匹配结果: the report of a match as a one-page PDF", [&](QJsonObject &s) {
        DatabasePanel *panel = panelsOf(d.window).databasePanel;
        if (!panel)
            throw Failure("the library panel", "made by the window", "none");
        QVariantMap m;
        m["name"] = "walk match";
        m["fcorr"] = 87.654321;
        m["purity"] = 100;
        m["prelength"] = 3;
        const QVector<double> x{100, 200, 300}, y{1, 5, 2};
        // The 24 bytes are three doubles of eight bytes and must change together with prelength.
        // They keep the machine's own byte order, without the swap that library rows go through.
        m["prewavelength"] = QByteArray(reinterpret_cast<const char *>(x.constData()), 24);
        m["preintensity"] = QByteArray(reinterpret_cast<const char *>(y.constData()), 24);
        // The list and the table get the same single match, so that row 0 of the table stands for
        // entry 0 of the results.
        panel->resultsPage()->results = {m};
        panel->resultsPage()->fillResultTable({m});
        panel->resultsPage()->resultTableWidget()->setCurrentCell(0, 0);
        // The match is made current and viewed first, and only then is the report exported.
        panel->viewCurSpectra();
        const QString path = d.file("walk-report.pdf");
        d.prompter->pathAnswers = QStringList{path};
        panel->exportReport();
        QProcess info;
        info.start("pdfinfo", {path});
        // Waits up to a minute. If pdfinfo cannot start or cannot read the file, its standard
        // output stays empty and the check reports "no PDF".
        info.waitForFinished(60000);
        const QString text = QString::fromUtf8(info.readAllStandardOutput());
        // The line end after the 1 is part of the pattern, so a report of 10 or 12 pages does not
        // match.
        expect("导出检索结果", "a PDF of one page", [&] { return text.contains(QRegularExpression("Pages:\\s+1\\n")); },
               [&] { return text.isEmpty() ? QString("no PDF") : text.left(200); });
        s["pdf"] = path;
    });
}

} // namespace

static WalkSteps registeredLibraryExport("49-library-export", &walkLibraryExport);

} // namespace Walk
