// The semi-quantitative panel walked: its editors, a model run and a judge over real CSV folders.
#include "DialogSemiQuantitativeDataTestProbe.h"
#include "DialogSemiQuantitativePeakProbe.h"
#include "WidgetSemiQuantitativeProbe.h"
#include "../WalkDriver.h"

#include "ui/quantitative/DialogSemiQuantitativeDataTest.h"
#include "ui/quantitative/DialogSemiQuantitativePeak.h"
#include "ui/quantitative/WidgetSemiQuantitative.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>

#include <cmath>

namespace {

// Lorentz peaks of the given heights (half width 4 cm-1) over a base of 100, 200 … 3000 cm-1.
bool writePeaks(const QString &path, const QVector<QPair<double, double>> &peaks)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray text;
    // One row for each whole wavenumber, 2801 in total. At its centre a peak adds its full height,
    // and 4 cm-1 away it adds half. With both heights at 5000, x = 620 gives 100 + 5000 + 5000 /
    // (1 + 95.25²), about 5100.55; the fraction is the tail of the peak at 1001.
    for (int x = 200; x <= 3000; ++x) {
        double y = 100.0;
        for (const auto &p : peaks)
            y += p.second / (1.0 + std::pow((x - p.first) / 4.0, 2));
        text += QByteArray::number(x) + "," + QByteArray::number(y, 'g', 10) + "\n";
    }
    // QFile::write returns the number of bytes taken, or -1 on an error, so the comparison turns
    // both a short and a failed write into false.
    return f.write(text) == text.size();
}

QString spectraFolder(const QString &root, const QString &name, const QVector<double> &heights)
{
    const QString folder = root + "/" + name;
    QDir().mkpath(folder);
    // Each height becomes one file, s0.csv upwards, with that height at both 620 and 1001. Three
    // heights therefore make three spectra, which is the count the judge's table is checked for in
    // the last but one step.
    for (int i = 0; i < heights.size(); ++i)
        writePeaks(folder + QString("/s%1.csv").arg(i), {{620, heights.at(i)}, {1001, heights.at(i)}});
    return folder;
}

// Typed as an operator would, without the Return that presses a dialog's default button.
void typeText(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Gives the newest prompt as "kind: title / text". The text stands last so that a notice can be
// recognised with endsWith; the empty string for an empty log matches no notice.
QString lastPrompt(Walk::Driver &d)
{
    if (d.prompter->log.isEmpty())
        return QString();
    const QJsonObject o = d.prompter->log.last().toObject();
    return o["kind"].toString() + ": " + o["title"].toString() + " / " + o["text"].toString();
}

} // namespace

// The steps build on each other and keep this order: the first one sets panel, which the others
// use, and the judge works on the markers, test sets and model entered before it. The lambdas hold
// these locals by reference, so they must run before this function returns.
void walkSemiQuant(Walk::Driver &d)
{
    using Walk::expect;
    const QString root = d.file("semiquant");
    QDir().mkpath(root);
    // The heights place the lots on either side of the model's threshold: lot1 stays near 3000,
    // below the model's 5000, and lot5 lies near 6000, above it. The POD table's 0 and 1 rest on
    // this.
    const QString model = spectraFolder(root, "model", {5000, 5100, 4900});
    const QString low = spectraFolder(root, "lot1", {3000, 3100, 2900});
    const QString high = spectraFolder(root, "lot5", {6000, 6100, 5900});
    const QString saveFolder = root + "/out";
    QDir().mkpath(saveFolder);
    WidgetSemiQuantitative *panel = nullptr;

    d.step("POD 半定量分析: the semi-quantitative panel from the window", [&](QJsonObject &s) {
        const int before = d.prompter->prompts.size();
        d.pressInMenu(d.action("podPredAct", "POD 半定量分析"));
        // The count is compared first, so that a dialog left in the list by an earlier step is not
        // taken for the answer to this command.
        const bool ran = d.prompter->prompts.size() > before && d.prompter->prompts.last().kind == "dialog";
        if (!ran)
            throw Walk::Failure("running the semi-quantitative command", "the panel run as a modal dialog",
                                "no dialog run");
        panel = d.widget<WidgetSemiQuantitative>("widgetSemiQuantitative");
        // The walk's prompter answers the modal run at once: the panel is shown to be operated.
        panel->setModal(false);
        // Qt applies a changed modality only when the window is next shown, so show has to follow
        // setModal.
        panel->show();
        panel->raise();
        s["title"] = panel->windowTitle();
    });

    d.step("semi-quantitative marker peaks entered", [&](QJsonObject &) {
        QTest::mouseClick(WidgetSemiQuantitativeProbe::markerButton(*panel), Qt::LeftButton);
        auto *dialog = panel->findChild<DialogSemiQuantitativePeak *>();
        if (!dialog)
            throw Walk::Failure("pressing the marker button", "the marker editor", "none");
        // A single click on insert has to leave at least two rows, because rows 0 and 1 are both
        // filled next.
        DialogSemiQuantitativePeakProbe::insertButton(*dialog)->click();
        typeText(DialogSemiQuantitativePeakProbe::peakRows(*dialog).at(0).positionEdit, "620");
        typeText(DialogSemiQuantitativePeakProbe::peakRows(*dialog).at(1).positionEdit, "1001");
        d.setChecked(DialogSemiQuantitativePeakProbe::peakRows(*dialog).at(1).mustBox, true, "必需检出");
        QApplication::processEvents();
        d.screenshot("semiquant-marker-editor");
        QTest::mouseClick(DialogSemiQuantitativePeakProbe::okButton(*dialog), Qt::LeftButton);
        expect("confirming the markers", "\"620,1001\" on the panel",
               [&] { return WidgetSemiQuantitativeProbe::markerEdit(*panel)->text() == "620,1001"; }, [&] { return WidgetSemiQuantitativeProbe::markerEdit(*panel)->text(); });
    });

    d.step("semi-quantitative test sets entered", [&](QJsonObject &) {
        QTest::mouseClick(WidgetSemiQuantitativeProbe::testButton(*panel), Qt::LeftButton);
        auto *dialog = panel->findChild<DialogSemiQuantitativeDataTest *>();
        if (!dialog)
            throw Walk::Failure("pressing the test button", "the test data editor", "none");
        DialogSemiQuantitativeDataTestProbe::insertButton(*dialog)->click();
        typeText(DialogSemiQuantitativeDataTestProbe::testRows(*dialog).at(0).concentrationEdit, "5");
        // The folder is queued before the click, as the button's handler asks for a path while the
        // click is still being processed.
        d.prompter->pathAnswers << high;
        QTest::mouseClick(DialogSemiQuantitativeDataTestProbe::testRows(*dialog).at(0).folderButton, Qt::LeftButton);
        typeText(DialogSemiQuantitativeDataTestProbe::testRows(*dialog).at(1).concentrationEdit, "1");
        d.prompter->pathAnswers << low;
        QTest::mouseClick(DialogSemiQuantitativeDataTestProbe::testRows(*dialog).at(1).folderButton, Qt::LeftButton);
        QTest::mouseClick(DialogSemiQuantitativeDataTestProbe::okButton(*dialog), Qt::LeftButton);
        // The sets were entered as 5 and then 1, so "1,5" appears only if the concentrations are
        // put in ascending order on the way to the panel.
        expect("confirming the test sets", "\"1,5\" on the panel", [&] { return WidgetSemiQuantitativeProbe::testEdit(*panel)->text() == "1,5"; },
               [&] { return WidgetSemiQuantitativeProbe::testEdit(*panel)->text(); });
    });

    d.step("semi-quantitative model built", [&](QJsonObject &s) {
        typeText(WidgetSemiQuantitativeProbe::substanceNameEdit(*panel), "walk");
        typeText(WidgetSemiQuantitativeProbe::modelConcentrationEdit(*panel), "10");
        d.prompter->pathAnswers << model;
        QTest::mouseClick(WidgetSemiQuantitativeProbe::modelFolderButton(*panel), Qt::LeftButton);
        d.prompter->pathAnswers << saveFolder;
        QTest::mouseClick(WidgetSemiQuantitativeProbe::saveFolderButton(*panel), Qt::LeftButton);
        QTest::mouseClick(WidgetSemiQuantitativeProbe::startButton(*panel), Qt::LeftButton);
        expect("building the model", "the notice \"模型计算完成\"",
               [&] { return lastPrompt(d).endsWith("模型计算完成"); }, [&] { return lastPrompt(d); });
        // The file name carries the substance name typed at the start of this step.
        const QString pod = saveFolder + "/pod_walk.csv";
        // Worked through for 620: the three maxima are 5100, 5200 and 5000, with mean 5100 and
        // population deviation 81.65, so the threshold is 5100 - 2.33 × 81.65, about 4909.8. The
        // lot1 maxima, at most 3200, give 0 and the lot5 maxima, at least 6000, give 1. A sample
        // deviation of 100 would give 4867 and miss the tolerance.
        s["pod"] = d.pythonCheck(
            "the POD table", R"(
import csv, sys
import numpy as np
rows = list(csv.reader(open(sys.argv[1], encoding='utf-8')))
assert rows[0] == [' ', 'X1ppm', 'X5ppm', 'score', 'standard peak'], rows[0]
heights = np.array([5000.0, 5100.0, 4900.0])
# the window maximum is the whole part of base + peak + the other peak's tail
for row, (m, other) in zip(rows[1:], [(620, 1001), (1001, 620)]):
    maxima = np.trunc(100 + heights + heights / (1 + ((m - other) / 4.0) ** 2))
    threshold = maxima.mean() - 2.33 * maxima.std()
    assert row[0] == str(m) and row[1] == '0' and row[2] == '1' and row[3] == '100', row
    assert abs(float(row[4]) - threshold) <= 1e-5 * threshold, (row, threshold)
assert len(rows) == 3, rows
print('ok', rows)
)",
            {pod});
    });

    d.step("semi-quantitative judge saved", [&](QJsonObject &s) {
        const QString table = root + "/judged.csv";
        d.prompter->pathAnswers << table;
        QTest::mouseClick(WidgetSemiQuantitativeProbe::judgeButton(*panel), Qt::LeftButton);
        expect("judging the test sets", "the notice \"半定量计算结果保存成功!\"",
               [&] { return lastPrompt(d).endsWith("半定量计算结果保存成功!"); }, [&] { return lastPrompt(d); });
        // Expects a header and one row for each test set, in ascending concentration, with 3 for
        // the three spectra of each lot. Of the POD column only the percent sign is checked, not
        // the value.
        s["table"] = d.pythonCheck("the detection table", R"(
import csv, sys
rows = list(csv.reader(open(sys.argv[1], encoding='utf-8')))
assert rows[0][3] == 'POD' and len(rows) == 3, rows
assert [r[0] for r in rows[1:]] == ['1', '5'] and [r[2] for r in rows[1:]] == ['3', '3'], rows
assert all(r[3].endswith('%') for r in rows[1:]), rows
print('ok', rows)
)",
                                   {table});
    });

    d.step("semi-quantitative panel closed", [&](QJsonObject &) {
        panel->hide();
    });
}

// Constructing this static object registers the walk during static initialisation; nothing else in
// the file refers to walkSemiQuant.
static Walk::WalkSteps registeredSemiQuant("42-semiquant", &walkSemiQuant);
