// The feature-peak entry of the mixture feature database, reached from the window's "加入数据库"
// with the service mixture search chosen: a Raman acquisition's features stored under a name,
// then stored again, each feature confirmed as the one already stored.
#include "AddToPyMixtureDBDialogProbe.h"
#include "../WalkDriver.h"

#include "ui/identification/AddToPyMixtureDBDialog.h"
#include "app/AppPaths.h"
#include "processing/Baselines.h"
#include "ui/processing/CollectSettingWidget.h"
#include "library/DbManager.h"
#include "../WalkLibrary.h"
#include "identification/service/PyMixtureDBHelper.h"
#include "ui/identification/RepeatFeatureConfirmDialog.h"
#include "ui/identification/SearchResultWidget.h"

#include <QTableWidget>
#include "MainWindowProbe.h"

namespace {

using Walk::Failure;

// Answers as the session's prompter does, except that the entry dialog is handed to the walk to
// drive in place of being run blind.
class EntryDrivingPrompter : public Prompter
{
public:
    // In the initialiser the name in the parentheses is the parameter, which is moved into the
    // member of the same name. The session prompter is held by reference and has to outlive this
    // object.
    EntryDrivingPrompter(Prompter &session, std::function<int(QDialog *)> drive) : to(session), drive(std::move(drive)) {}

    // This and the other plain overrides pass their arguments on unchanged and return the
    // session's answer. That keeps the session's log complete while this prompter is installed,
    // and the store helper below reads its message boxes from that log.
    QMessageBox::StandardButton information(QWidget *p, const QString &t, const QString &x, QMessageBox::StandardButtons b) override
    {
        return to.information(p, t, x, b);
    }
    QMessageBox::StandardButton warning(QWidget *p, const QString &t, const QString &x, QMessageBox::StandardButtons b) override
    {
        return to.warning(p, t, x, b);
    }
    QMessageBox::StandardButton critical(QWidget *p, const QString &t, const QString &x, QMessageBox::StandardButtons b) override
    {
        return to.critical(p, t, x, b);
    }
    QMessageBox::StandardButton question(QWidget *p, const QString &t, const QString &x, QMessageBox::StandardButtons b) override
    {
        return to.question(p, t, x, b);
    }
    QString getOpenFileName(QWidget *p, const QString &c, const QString &d, const QString &f) override
    {
        return to.getOpenFileName(p, c, d, f);
    }
    QStringList getOpenFileNames(QWidget *p, const QString &c, const QString &d, const QString &f) override
    {
        return to.getOpenFileNames(p, c, d, f);
    }
    QStringList getOpenFileNamesAndFilter(QWidget *p, const QString &c, const QString &d, const QString &f,
                                          QString *s) override
    {
        return to.getOpenFileNamesAndFilter(p, c, d, f, s);
    }
    QString getSaveFileName(QWidget *p, const QString &c, const QString &d, const QString &f) override
    {
        return to.getSaveFileName(p, c, d, f);
    }
    QString getExistingDirectory(QWidget *p, const QString &c, const QString &d) override
    {
        return to.getExistingDirectory(p, c, d);
    }
    // The ok pointer goes through untouched here and in the other input methods, so whatever the
    // session reports through it reaches the original caller.
    QString getText(QWidget *p, const QString &t, const QString &l, const QString &x, bool *ok) override
    {
        return to.getText(p, t, l, x, ok);
    }
    QString getItem(QWidget *p, const QString &t, const QString &l, const QStringList &i, int c, bool *ok) override
    {
        return to.getItem(p, t, l, i, c, ok);
    }
    int getInt(QWidget *p, const QString &t, const QString &l, int v, int lo, int hi, bool *ok) override
    {
        return to.getInt(p, t, l, v, lo, hi, ok);
    }
    double getDouble(QWidget *p, const QString &t, const QString &l, double v, double lo, double hi, int d, bool *ok) override
    {
        return to.getDouble(p, t, l, v, lo, hi, d, ok);
    }
    QColor getColor(QWidget *p, const QColor &i, const QString &t) override { return to.getColor(p, i, t); }
    bool openUrl(const QUrl &u) override { return to.openUrl(u); }
    QAction *execMenu(QMenu *m, const QPoint &at) override { return to.execMenu(m, at); }
    // Only the entry dialog goes to the callback, whose return value stands for the dialog's
    // result code. Any other dialog is run by the session's prompter. The callback must not be
    // empty, as calling an empty std::function throws.
    int execDialog(QDialog *d) override
    {
        return qobject_cast<AddToPyMixtureDBDialog *>(d) ? drive(d) : to.execDialog(d);
    }
    int choose(QWidget *p, const QString &t, const QString &x, const QStringList &b, int def, int esc) override
    {
        return to.choose(p, t, x, b, def, esc);
    }

private:
    Prompter &to;
    std::function<int(QDialog *)> drive;
};

// The feature database the analysis service made at its start: its three tables, empty.
const char *const createdDbCheck = R"(
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
tables = sorted(r[0] for r in db.execute("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"))
rows = sum(db.execute('SELECT count(*) FROM ' + t).fetchone()[0] for t in tables)
print(('ok ' if tables == ['feature', 'featureCombination', 'substance'] and rows == 0 else '') + ' '.join(tables) + ', %d rows' % rows)
)";

// The service's answer recomputed: scipy's nnls of the searched spectrum over the stored features.
// Substances stored with the same features cannot be told apart: their shares are compared summed.
const char *const mixtureOracle = R"(
import sys
import numpy as np
from scipy.optimize import nnls
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[1])
from feature_matrix import feature_matrix
names, A = feature_matrix(sys.argv[2], np.loadtxt(sys.argv[3]))
w, _ = nnls(A, np.loadtxt(sys.argv[4]))
cols = list(A.T)
group = {n: min(j for j in range(len(cols)) if np.array_equal(cols[j], cols[i])) for i, n in enumerate(names)}
want, shown = {}, {}
for i, n in enumerate(names):
    want[group[n]] = want.get(group[n], 0.0) + 100 * w[i] / w.sum()
for n, v in zip(sys.argv[5].split('|'), map(float, sys.argv[6].split('|'))):
    shown[group.get(n, -1)] = shown.get(group.get(n, -1), 0.0) + v
want = {g: v for g, v in want.items() if v >= 1e-4}
bad = set(want) != set(shown) or any(abs(want[g] - shown[g]) > 0.06 for g in want)
print(('ok ' if not bad else '') + 'nnls: ' + ', '.join('%s %.2f%%' % ('|'.join(n for n in names if group[n] == g), want[g]) for g in sorted(want)))
)";

// Takes the database, the number of features and the substance names in id order, joined by "|".
// Every substance must be linked to every feature exactly once. With 5 features stored under two
// names, that means 2 substances, still 5 features and 10 links. A feature's data must be a
// non-empty multiple of 8 bytes and its end must lie beyond its start.
const char *const featureDbCheck = R"(
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
subs = db.execute('SELECT id, name FROM substance ORDER BY id').fetchall()
feats = db.execute('SELECT id, length(featureData), featureStart, featureEnd FROM feature ORDER BY id').fetchall()
links = db.execute('SELECT substanceId, featureId FROM featureCombination ORDER BY id').fetchall()
want = int(sys.argv[2])
bad = []
if [s[1] for s in subs] != sys.argv[3].split('|'): bad.append('substances %s' % subs)
if len(feats) != want: bad.append('%d features, %d rows in the table' % (len(feats), want))
for f in feats:
    if not f[1] or f[1] % 8 or f[3] <= f[2]: bad.append('feature %s malformed' % (f,))
ids = set(f[0] for f in feats)
for s in subs:
    mine = sorted(l[1] for l in links if l[0] == s[0])
    if len(mine) != want or set(mine) != ids: bad.append('substance %s linked to %s' % (s, mine))
print(('ok ' if not bad else '') + '%d substances, %d features, %d links' % (len(subs), len(feats), len(links)) + ('; ' + '; '.join(bad) if bad else ''))
)";

// scikit-learn's SVC on the unit-length spectra of the library's length: the class shown.
const char *const svmOracle = R"(
import sqlite3, sys
import numpy as np
from sklearn.svm import SVC
y = np.loadtxt(sys.argv[2])
rows = [(n, np.frombuffer(b, dtype='>f8')) for n, l, b in
        sqlite3.connect(sys.argv[1]).execute('SELECT name, prelength, preintensity FROM spectra ORDER BY id') if l == y.size]
X = np.array([v / np.linalg.norm(v) for _, v in rows])
got = SVC().fit(X, [n for n, _ in rows]).predict((y / np.linalg.norm(y)).reshape(1, -1))[0]
print(('ok ' if got == sys.argv[3] else '') + 'SVC: %s of %d spectra' % (got, len(rows)))
)";

} // namespace

// The steps build on each other. The first selects the service's mixture search and takes the
// spectrum, the next two store its features twice under different names, and the fourth searches
// the database they filled. The last step changes to reflection mode, uses a different library and
// returns to Raman mode.
void walkFeaturePeaks(Walk::Driver &d)
{
    const QString dbFile = QDir(AppPaths::applicationDir()).filePath("PyService/db/speclib-feature-mix.db");

    d.step("特征峰入库: the feature database the analysis service made, the service mixture search chosen in Raman mode", [&](QJsonObject &s) {
        // The service creates the file on its own time, so the step waits for it before Python
        // opens it: sqlite3.connect would otherwise create an empty database in its place.
        Walk::expect("the program's start", "the analysis service's feature database", [&] { return QFileInfo(dbFile).isFile(); },
                     [&] { return dbFile + " absent"; });
        // Has to run before anything is stored, because the script accepts the three tables only
        // with no rows in them. A database left over from an earlier run fails here.
        s["database"] = d.pythonCheck("the analysis service's start", createdDbCheck, {dbFile});
        // The file may appear after the window looked for it: the search panel rereads its list
        // when the mode changes the library it searches, here from the near-infrared one back to Raman.
        PyMixtureDBHelper::resetInstance();
        panelsOf(d.window).searchResultWidget->setSearchType(SearchTypeNir);
        d.press(d.action("ramanRunningModeAct", "拉曼"));
        Walk::expect("拉曼", "running mode 1 and the panel idle",
                     [&] { return MainWindowProbe(d.window).workbenchState().runningMode() == 1 && d.idle(); }, [&] { return d.stateText(); });
        panelsOf(d.window).rightTabWidget->setCurrentWidget(panelsOf(d.window).searchResultWidget);
        // The window's own search panel ("检测"): the library panel holds a result view of its own.
        QComboBox *algorithms = panelsOf(d.window).searchResultWidget->findChild<QComboBox *>("algorithmCombo");
        // findChild gives null when no child has that object name and type, and the list is used
        // right after.
        if (!algorithms)
            throw Failure("the search panel", "its algorithm list", "none");
        d.chooseText(algorithms, "Python", "the search algorithm");
        // The entry takes the x values as Raman shifts: the operator shows them as such.
        d.setChecked(d.widget<QRadioButton>("ramanShiftButton"), true, "拉曼位移(cm-1)");
        // The next two steps store the features of this one spectrum. Taking no other in between
        // is what makes the second store meet the same ranges.
        d.single("a Raman spectrum for the feature entry");
        s["algorithm"] = panelsOf(d.window).searchResultWidget->currentAlgorithmId();
        // Compares the id the panel reports and not the text in the list, so an entry whose label
        // contains "Python" but belongs to another search is noticed.
        if (panelsOf(d.window).searchResultWidget->currentAlgorithmId() != SearchServiceMixture)
            throw Failure("choosing the service mixture search", "algorithm 3", QString::number(s["algorithm"].toInt()));
    });

    // Set by the first store and read by the second, which must find the same number.
    int storedFeatures = 0;
    // Drives one entry dialog: waits for its check, names the substance and stores it, answering
    // "是同一个特征" for a stored feature over the same range and "不是同一个特征" for any other.
    // Failures are kept and thrown after the press.
    auto storeFromWindow = [&](const QString &name, const QString &shot, QJsonObject &s) {
        // These four are filled inside the dialog callback and read after the press. The callback
        // runs beneath Qt's event delivery, through which exceptions must not pass, so problems
        // found there are kept as text.
        QString failure;
        int features = 0;
        QStringList ranges;
        QStringList questions;
        EntryDrivingPrompter driving(*d.prompter, [&](QDialog *dialog) {
            auto *entry = qobject_cast<AddToPyMixtureDBDialog *>(dialog);
            // show() returns at once, unlike exec(), so the callback keeps control and can let
            // events run in waitFor while the dialog's check is going on.
            entry->show();
            // The store button becoming enabled is the sign that the check has ended. Clicking it
            // earlier would do nothing.
            if (!Walk::waitFor([&] { return AddToPyMixtureDBDialogProbe::storeButton(*entry)->isEnabled(); })) {
                failure = "the similar-feature check never ended";
                // The cast is needed because all returns of the lambda must deduce the same type,
                // and result() at its end is an int.
                return int(QDialog::Rejected);
            }
            features = AddToPyMixtureDBDialogProbe::featureTable(*entry)->rowCount();
            // Written as "start..end" with one decimal. The first-store step splits this text
            // again, so the format and the parsing there have to change together.
            for (const FeaturePeak &f : entry->features)
                ranges << QString("%1..%2").arg(f.startShift, 0, 'f', 1).arg(f.endShift, 0, 'f', 1);
            // Besides reporting the empty case, this protects the click below: an empty table has
            // no item (0, 0).
            if (features == 0) {
                failure = "no feature peaks found in the acquisition";
                return int(QDialog::Rejected);
            }
            // An item view takes its mouse events on the viewport, and visualItemRect is in
            // viewport coordinates, so the two belong together.
            QTest::mouseClick(AddToPyMixtureDBDialogProbe::featureTable(*entry)->viewport(), Qt::LeftButton, {},
                              AddToPyMixtureDBDialogProbe::featureTable(*entry)->visualItemRect(AddToPyMixtureDBDialogProbe::featureTable(*entry)->item(0, 0)).center());
            d.screenshot(shot);
            // Typed without Return: in a dialog that would press its default button.
            AddToPyMixtureDBDialogProbe::nameEdit(*entry)->setFocus();
            QTest::keyClicks(AddToPyMixtureDBDialogProbe::nameEdit(*entry), name);
            QTimer answering;
            answering.setInterval(20);
            // The click on the store button does not return while confirmations are open. The
            // timer fires in the event loop they run and answers them from inside, so it has to be
            // started before that click.
            QObject::connect(&answering, &QTimer::timeout, [&] {
                for (QWidget *w : QApplication::topLevelWidgets()) {
                    auto *confirm = qobject_cast<RepeatFeatureConfirmDialog *>(w);
                    // A dialog whose choice is already made may still be visible at the next tick.
                    // Skipping it keeps one question from being answered and counted twice.
                    if (!confirm || !confirm->isVisible() || confirm->choice != RepeatFeatureConfirmDialog::NoChoice)
                        continue;
                    questions << confirm->findChild<QLabel *>("titleLabel")->text();
                    // Only the first confirmation is photographed, since the later ones would use
                    // the same file name.
                    if (questions.size() == 1)
                        d.screenshot(shot + "-confirmation");
                    // The same feature is the one stored over the same range.
                    auto field = [confirm](const char *name) { return confirm->findChild<QLineEdit *>(name)->text(); };
                    // Compares the texts shown, with no tolerance, and needs both ends equal. A
                    // current range of 990.0 to 1012.0 against a stored one of 990.0 to 1012.0 is
                    // the same feature; against 985.0 to 1012.0 it is a different one, although
                    // the two overlap.
                    const bool same = field("currentStartEdit") == field("similarStartEdit") &&
                                      field("currentEndEdit") == field("similarEndEdit");
                    QTest::mouseClick(confirm->findChild<QPushButton *>(same ? "sameButton" : "differentButton"),
                                      Qt::LeftButton);
                }
            });
            answering.start();
            QTest::mouseClick(AddToPyMixtureDBDialogProbe::storeButton(*entry), Qt::LeftButton);
            answering.stop();
            // The dialog's own result code, so the code that asked for the dialog sees what it
            // would have got from running it.
            return entry->result();
        });
        Prompter::setInstance(&driving);
        // Remembers where the session's log stands, so that only the messages of this store are
        // collected below and not those of an earlier one.
        const int before = d.prompter->log.size();
        // The driving prompter is a local object. If an exception left it installed, the global
        // instance would point to a destroyed object, so it is taken out before the exception goes
        // on.
        try {
            d.press(d.action("addToDatabaseAct", "加入数据库"));
        } catch (...) {
            Prompter::setInstance(d.prompter);
            throw;
        }
        Prompter::setInstance(d.prompter);
        // Thrown before the message boxes are examined, because a failed callback also means a
        // missing success message, and the kept text names the real cause.
        if (!failure.isEmpty())
            throw Failure("加入数据库 with the service mixture search", "the feature entry stored", failure);
        QStringList boxes;
        for (int i = before; i < d.prompter->log.size(); ++i)
            boxes << d.prompter->log[i].toObject()["text"].toString();
        s["features"] = features;
        s["ranges"] = ranges.join(" ");
        s["questions"] = questions.size();
        s["boxes"] = boxes.join(" | ");
        // contains compares whole entries, so the message has to name exactly the substance typed,
        // brackets included.
        if (!boxes.contains("[" + name + "]入库成功!"))
            throw Failure("入库", "\"[" + name + "]入库成功!\"", boxes.join(" | "));
        return std::make_pair(features, questions.size());
    };

    d.step("加入数据库: the features of the acquisition stored under a name", [&](QJsonObject &s) {
        const auto [features, questions] = storeFromWindow("walk-substance", "feature-entry", s);
        // The database was checked to be empty, so there is nothing a new feature could resemble
        // and any question is wrong.
        if (questions != 0)
            throw Failure("the first store", "no similar stored feature", QString("%1 questions").arg(questions));
        storedFeatures = features;
        // The polystyrene line the Raman step found strongest lies inside one feature.
        bool ring = false;
        // A single dot is the decimal point and a double one the separator: "990.2..1012.7" gives
        // 990.2 and 1012.7, a range that contains 1001.0. One such range is enough, and both ends
        // count as inside.
        for (const QString &r : s["ranges"].toString().split(' ')) {
            const double from = r.section("..", 0, 0).toDouble(), to = r.section("..", 1, 1).toDouble();
            ring = ring || (from <= 1001.0 && 1001.0 <= to);
        }
        if (!ring)
            throw Failure("the features of the Raman acquisition", "one feature over 1001 cm-1", s["ranges"].toString());
        s["check"] = d.pythonCheck("the first store", featureDbCheck, {dbFile, QString::number(features), "walk-substance"});
    });

    d.step("加入数据库 again: each feature confirmed as the stored one", [&](QJsonObject &s) {
        const auto [features, questions] = storeFromWindow("walk-substance-2", "feature-entry-again", s);
        // The count of questions may exceed that of the features, since a feature can resemble
        // more than one stored one, but it may not be lower. With 5 features, 7 questions pass and
        // 4 fail.
        if (features != storedFeatures || questions < features)
            throw Failure("the second store", QString("%1 features, each asked about").arg(storedFeatures),
                          QString("%1 features, %2 questions").arg(features).arg(questions));
        // The expected number of features is still that of the first store: features confirmed as
        // the same add links for the new substance but no rows of their own.
        s["check"] = d.pythonCheck("the second store", featureDbCheck,
                                   {dbFile, QString::number(storedFeatures), "walk-substance|walk-substance-2"});
    });

    d.step("识别检测 with 混合物定量(Python): the analysis service's shares of the stored substances", [&](QJsonObject &s) {
        SearchResultWidget *page = panelsOf(d.window).searchResultWidget;
        auto *label = page->findChild<QLabel *>(QStringLiteral("resultLabel"));
        QTableWidget *table = page->resultTableWidget();
        d.press(d.action("detectionAct", "识别检测"));
        // The row count is tested along with the line, so the loop below has at least one share to
        // read.
        Walk::expect("识别检测", "the stored substances with their shares, ending in \"混合物\"",
                     [&] { return label->text().endsWith(QString::fromUtf8("混合物")) && table->rowCount() > 0; },
                     [&] { return QString("line \"%1\", %2 rows").arg(label->text()).arg(table->rowCount()); });
        QStringList names, shares;
        for (int r = 0; r < table->rowCount(); ++r) {
            names << table->item(r, 0)->text();
            // Drops the character after the number, because the script turns each share into a
            // float.
            shares << table->item(r, 1)->text().chopped(1);
        }
        s["line"] = label->text();
        s["rows"] = names.join(" ") + " / " + shares.join(" ");
        d.screenshot("service-mixture-search");
        // The same spectrum as the search sent it: the selected record as shown, its airPLS
        // baseline removed unless the automatic processing already did.
        QVector<double> x, y;
        d.displayed(panelsOf(d.window).dataSourcePanel->getCurrentIndex(), &x, &y);
        if (!(panelsOf(d.window).collectSettingWidget->isAutoProcessingChecked() && panelsOf(d.window).collectSettingWidget->isBaselineChecked())) {
            // Eigen::Map looks straight into y's memory without copying it. Holding the result in
            // a VectorXd of its own finishes the calculation before y is replaced on the next
            // line.
            const Eigen::VectorXd corrected =
                computeAirPlsBaseline(Eigen::Map<const Eigen::VectorXd>(y.constData(), y.size()), 100000.0, 2, 0.1, 0.05);
            y = QVector<double>(corrected.data(), corrected.data() + corrected.size());
        }
        // Both substances have the same features, so the solver may divide the weight between them
        // in any way: 60 and 40 is as good as 100 and 0. The script therefore compares the sum per
        // group, 100 in both cases, and allows a difference of 0.06 for rounding. Names and shares
        // are joined in the same order, which pairs them up again.
        s["check"] = d.pythonCheck("识别检测", mixtureOracle,
                                   {Walk::sourceDir() + "/tests/identification", dbFile, Walk::writeNumbers(d.file("mixture-x.txt"), x),
                                    Walk::writeNumbers(d.file("mixture-y.txt"), y), names.join('|'), shares.join('|')});
    });

    d.step("识别检测 with SVM in reflection mode: the class the analysis service's classifier gives", [&](QJsonObject &s) {
        d.press(d.action("reflexRunningModeAct", "反射"));
        Walk::expect("反射", "running mode 21 and the panel idle",
                     [&] { return MainWindowProbe(d.window).workbenchState().runningMode() == 21 && d.idle(); }, [&] { return d.stateText(); });
        // The window's own search panel, not the library panel's result view.
        QComboBox *algorithms = panelsOf(d.window).searchResultWidget->findChild<QComboBox *>("algorithmCombo");
        // The list is filled anew for the mode, so its entries are awaited before one is chosen.
        // The failure text lists what was offered.
        Walk::expect("反射", "the near-infrared searches offered", [&] { return algorithms->findText("SVM") >= 0; },
                     [&] {
                         QStringList items;
                         for (int i = 0; i < algorithms->count(); ++i)
                             items << algorithms->itemText(i);
                         return QString("mode %1, items %2").arg(MainWindowProbe(d.window).workbenchState().runningMode()).arg(items.join(", "));
                     });
        d.single("a reflection spectrum to classify");
        QVector<double> x, y;
        d.displayed(panelsOf(d.window).dataSourcePanel->getCurrentIndex(), &x, &y);
        // Stops before a nearly empty spectrum is stored in the library and used for training.
        if (y.size() < 8)
            throw Failure("反射 single acquisition", "a displayed spectrum", QString("%1 points").arg(y.size()));
        // Two classes in the near-infrared library: the acquisition's shape at three scales, and
        // its mirror image.
        DbManager *library = d.window->dbManager(2);
        // Thrown as Unavailable and not as Failure: with a library that is not a local file there
        // is no path to give the script, which says nothing about whether the search works.
        if (!library || !library->localStore())
            throw Walk::Unavailable("the near-infrared library is not the local file");
        // A reversed copy has the same number of points, which matters because the script trains
        // only on spectra of the searched length.
        QVector<double> mirrored(y.rbegin(), y.rend());
        // The entries point to y and mirrored rather than copying them, so neither may change
        // before the loop below is done.
        const struct
        {
            const char *name;
            const QVector<double> *shape;
            double scale;
        } entries[] = {{"walk-nir-match", &y, 0.8}, {"walk-nir-match", &y, 1.0}, {"walk-nir-match", &y, 1.3},
                       {"walk-nir-other", &mirrored, 0.9}, {"walk-nir-other", &mirrored, 1.1}, {"walk-nir-other", &mirrored, 1.4}};
        for (const auto &e : entries) {
            // A copy, because y itself is needed unchanged as the spectrum that Python classifies.
            QVector<double> scaled = *e.shape;
            // The small ripple, different for each scale, keeps the entries of a class from being
            // exact multiples of each other. The script brings spectra to unit length, after which
            // y * 0.8 and y * 1.3 alone would be the same training point.
            for (int i = 0; i < scaled.size(); ++i)
                scaled[i] = scaled[i] * e.scale + 0.01 * std::sin(i * e.scale);
            // The processed and the original columns get the same data. The script reads name,
            // prelength and preintensity, so the length stored here has to match the number of
            // values.
            const QVariantMap record{{"name", QString::fromLatin1(e.name)},
                                     {"prelength", int(y.size())},
                                     {"prewavelength", Walk::storedDoubles(x)},
                                     {"preintensity", Walk::storedDoubles(scaled)},
                                     {"orglength", int(y.size())},
                                     {"orgwavelength", Walk::storedDoubles(x)},
                                     {"orgintensity", Walk::storedDoubles(scaled)}};
            if (!library->insertSpectrum(record))
                throw Failure("storing the near-infrared library's entries", "the rows stored", e.name);
        }
        // As the operator does it: the tab "检测", its algorithm, then the tool button "识别检测".
        SearchResultWidget *page = panelsOf(d.window).searchResultWidget;
        // The returned page is compared with the expected one, so a tab that has the right title
        // but holds another widget is caught.
        if (d.chooseTab(panelsOf(d.window).rightTabWidget, "检测") != page)
            throw Failure("the tab 检测 in reflection mode", "the search page", "another page");
        d.chooseText(algorithms, "SVM", "the search algorithm");
        auto *label = page->findChild<QLabel *>(QStringLiteral("resultLabel"));
        // Emptied first, so a class name found later was written by this search and is not left
        // over from before.
        label->clear();
        d.pressOnToolBar(d.action("detectionAct", "识别检测"));
        QTableWidget *table = page->resultTableWidget();
        // The row count stands before the access to item (0, 0), and && stops there when the table
        // is empty, so no null item is used. Visibility is part of the condition because a result
        // written into a hidden page would not reach the user.
        Walk::expect("识别检测", "the class \"walk-nir-match\" on the result line and in the table of the page shown",
                     [&] {
                         return page->isVisible() && label->isVisible() && table->isVisible()
                                && panelsOf(d.window).rightTabWidget->currentWidget() == page && label->text() == "walk-nir-match"
                                && table->rowCount() == 1 && table->item(0, 0)->text() == "walk-nir-match";
                     },
                     [&] {
                         return QString("page %1, line \"%2\", %3 rows")
                             .arg(page->isVisible() ? "shown" : "hidden")
                             .arg(label->text())
                             .arg(table->rowCount());
                     });
        s["line"] = label->text();
        s["tab"] = panelsOf(d.window).rightTabWidget->tabText(panelsOf(d.window).rightTabWidget->currentIndex());
        d.screenshot("service-svm-search");
        // The script trains on the library file itself, so it sees the six entries above along
        // with any other spectra of that length, and it must arrive at the class the label shows.
        s["check"] = d.pythonCheck("识别检测", svmOracle,
                                   {library->localStore()->filePath(), Walk::writeNumbers(d.file("nir-y.txt"), y), label->text()});
        // Leaves the window in the mode this walk's first step had set, and waits until the panel
        // is idle before the walk ends.
        d.press(d.action("ramanRunningModeAct", "拉曼"));
        Walk::expect("拉曼", "running mode 1 again", [&] { return MainWindowProbe(d.window).workbenchState().runningMode() == 1 && d.idle(); },
                     [&] { return d.stateText(); });
    });
}

// Registers the walk during static initialisation, before main runs; the object has no other use
// here.
static Walk::WalkSteps registeredFeaturePeaks("41-feature-peaks", &walkFeaturePeaks);
