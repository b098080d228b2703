// The line-lamp wavelength calibration walked as an operator does it: the page from the
// calibration menu, a refused measurement on a wavelength axis, the mercury-argon lines of the
// scenario's lamp paired on the pixel axis, the fit, the write into the spectrometer and the
// read-back.
#include "WavelengthCalibrationProbe.h"
#include "WalkDriver.h"

#include "ui/calibration/WavelengthCalibration.h"

#include <QTableWidget>
#include "MainWindowProbe.h"

namespace Walk {

namespace {

// Rows of the table whose pixel is not "0": "pixel standard predicted" one a line.
QString lineLampPairedRows(QTableWidget *table)
{
    QStringList rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        const QTableWidgetItem *pixel = table->item(r, 3);
        if (pixel && pixel->text() != "0")
            rows << pixel->text() + " " + table->item(r, 1)->text() + " " + table->item(r, 2)->text();
    }
    return rows.join('\n');
}

} // namespace

void walkLineLamp(Driver &d)
{
    WavelengthCalibration *page = nullptr;
    QRadioButton *unitBefore = nullptr;
    const QString scenario = qEnvironmentVariable("TARVEX_SIM_DEVICES");

    d.step("波长校准: the line-lamp page as the right tab 校准", [&](QJsonObject &s) {
        QAction *command = d.action("wavelengthCalibrationAct", "波长校准");
        d.press(command);
        expect("波长校准", "the page shown as the current right tab 校准", [&] {
            page = MainWindowProbe(d.window).wavelengthCalibrationTool();
            QTabWidget *right = panelsOf(d.window).rightTabWidget;
            return page && page->isVisible() && right->currentWidget() == page
                   && right->tabText(right->currentIndex()) == QString("校准");
        }, [&] { return QString(page ? "the page is not the visible current tab" : "no page"); });
        s["lamps"] = WavelengthCalibrationProbe::lampCombo(*page)->count();
    });

    d.step("点击测量 on a wavelength axis: refused", [&](QJsonObject &s) {
        VisualizePanel *plot = d.window->visualizePanel();
        for (const char *name : {"pixelButton", "wavelengthButton", "wavenumberButton", "ramanShiftButton"}) {
            auto *button = plot->findChild<QRadioButton *>(name);
            if (button && button->isChecked())
                unitBefore = button;
        }
        d.setChecked(plot->findChild<QRadioButton *>("wavelengthButton"), true, "波长(nm)");
        const int before = d.prompter->prompts.size();
        QTest::mouseClick(WavelengthCalibrationProbe::measureButton(*page), Qt::LeftButton);
        expect("点击测量", "the warning 请设置图谱X轴为像素", [&] {
            return d.prompter->prompts.size() > before && d.prompter->prompts.last().text == QString("请设置图谱X轴为像素");
        }, [&] { return d.prompter->prompts.size() > before ? d.prompter->prompts.last().text : QString("no notice"); });
        s["notice"] = d.prompter->prompts.last().text;
    });

    d.step("点击测量 on the pixel axis: the mercury-argon lines paired and marked", [&](QJsonObject &s) {
        VisualizePanel *plot = d.window->visualizePanel();
        d.setChecked(plot->findChild<QRadioButton *>("pixelButton"), true, "像素(Pixel)");
        // The lamp's lines fall on the scene's broad spectrometer (the first).
        d.selectFirstSpectrometer("the line lamp");
        WavelengthCalibrationProbe::lampCombo(*page)->setCurrentIndex(0);
        QTest::mouseClick(WavelengthCalibrationProbe::measureButton(*page), Qt::LeftButton);
        expect("点击测量", "29 lines listed and at least five paired", [&] {
            return WavelengthCalibrationProbe::calibrationTable(*page)->rowCount() == 29 && lineLampPairedRows(WavelengthCalibrationProbe::calibrationTable(*page)).count('\n') >= 4;
        }, [&] { return QString("%1 rows, %2 peaks").arg(WavelengthCalibrationProbe::calibrationTable(*page)->rowCount()).arg(page->peaks.size()); });
        const QString rows = lineLampPairedRows(WavelengthCalibrationProbe::calibrationTable(*page));
        s["paired"] = rows;
        // Each paired line: the predicted wavelength is the scenario's axis at the pixel, within
        // 5 nm of the standard, and the scenario's lamp has a line there.
        const QString path = d.file("line-lamp-pairs.txt");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(rows.toUtf8());
        f.close();
        s["check"] = d.pythonCheck("点击测量", R"(
import json, sys, numpy as np
sc = json.load(open(sys.argv[1]))['devices'][0]
rows = np.atleast_2d(np.loadtxt(sys.argv[2]))
c = sc['wavelengthPolynomial']
lines = [p['nm'] for p in sc['peaks'] if p['width'] < 5]
bad = []
for pixel, standard, predicted in rows:
    axis = sum(k * pixel**i for i, k in enumerate(c))
    if abs(axis - predicted) > 6e-5 or abs(predicted - standard) > 5 or min(abs(np.array(lines) - standard)) > 1:
        bad.append('%g %g %g (axis %g)' % (pixel, standard, predicted, axis))
print(('ok ' if not bad else '') + '%d pairs; %s' % (len(rows), '; '.join(bad) if bad else 'each on the axis and on a lamp line'))
)", {scenario, path});
        d.screenshot("line-lamp-measured");
    });

    d.step("生成校准参数: the cubic through the paired pixels", [&](QJsonObject &s) {
        // The scenario's 577.0/579.1 nm doublet blends into one peak, whose pair is marked red:
        // the page asks before the fit, and the operator leaves it out.
        d.prompter->answer("偏差超过0.8 nm", QMessageBox::Yes);
        const int before = d.prompter->prompts.size();
        QTest::mouseClick(WavelengthCalibrationProbe::generateButton(*page), Qt::LeftButton);
        expect("生成校准参数", "the notice 计算完成", [&] {
            return d.prompter->prompts.size() > before && d.prompter->prompts.last().text == QString("计算完成");
        }, [&] { return d.prompter->prompts.size() > before ? d.prompter->prompts.last().text : QString("no notice"); });
        QStringList fields;
        for (int k = 0; k < 4; ++k)
            fields << WavelengthCalibrationProbe::coefficientEdits(*page)[k]->text();
        s["coefficients"] = fields.join(' ');
        const QString path = d.file("line-lamp-pairs.txt");
        s["check"] = d.pythonCheck("生成校准参数", R"(
import sys, numpy as np
rows = np.atleast_2d(np.loadtxt(sys.argv[1]))
kept = rows[np.abs(rows[:, 2] - rows[:, 1]) <= 0.8]
c = np.polyfit(kept[:, 0], kept[:, 1], 3)[::-1]
got = [float(v) for v in sys.argv[2:6]]
worst = max(abs(g - e) / max(abs(e), 1e-300) for g, e in zip(got, c))
print(('ok ' if worst < 1e-5 and len(kept) < len(rows) else '') + '%d of %d pairs (the red ones left out): numpy %s, fields %s, largest relative difference %.2g' % (len(kept), len(rows), ' '.join('%.6g' % v for v in c), ' '.join(sys.argv[2:6]), worst))
)", QStringList{path} + fields);
    });

    d.step("将参数写入设备 and 读取当前光谱仪系数: the device holds the four coefficients", [&](QJsonObject &s) {
        d.prompter->answer("确定将新的校准参数写入光谱仪中", QMessageBox::Yes);
        const int before = d.prompter->prompts.size();
        QTest::mouseClick(WavelengthCalibrationProbe::writeButton(*page), Qt::LeftButton);
        expect("将参数写入设备", "the notice 参数写入成功 请重启设备", [&] {
            return d.prompter->prompts.size() > before && d.prompter->prompts.last().text == QString("参数写入成功 请重启设备");
        }, [&] { return d.prompter->prompts.size() > before ? d.prompter->prompts.last().text : QString("no notice"); });
        QTest::mouseClick(WavelengthCalibrationProbe::readButton(*page), Qt::LeftButton);
        QStringList shown;
        for (int k = 0; k < 6; ++k)
            shown << WavelengthCalibrationProbe::deviceValueLabels(*page)[k]->text();
        s["read"] = shown.join(" | ");
        for (int k = 0; k < 4; ++k)
            if (shown[k] != WavelengthCalibrationProbe::coefficientEdits(*page)[k]->text())
                throw Failure("读取当前光谱仪系数", "the written coefficients in rows BASE to X^3", shown.join(" | "));
        d.screenshot("line-lamp-written");
    });

    d.step("波长校准 off: the tab gone, the axis and the device as before", [&](QJsonObject &) {
        // The scenario's axis stays for the steps after these: the slots are emptied again before
        // any later scan could reopen the device, and the plot goes back to its unit.
        for (int slot = 1; slot <= 4; ++slot)
            ZelSDKWrapper::getInstance()->setEEPROMSlot(0, slot, QByteArray());
        if (unitBefore)
            d.setChecked(unitBefore, true, unitBefore->text());
        d.press(d.action("wavelengthCalibrationAct", "波长校准"));
        expect("波长校准", "the tab 校准 removed", [&] { return panelsOf(d.window).rightTabWidget->indexOf(page) < 0; },
               [] { return QString("still shown"); });
    });
}

static WalkSteps registeredLineLamp("44-line-lamp", &walkLineLamp);

} // namespace Walk
