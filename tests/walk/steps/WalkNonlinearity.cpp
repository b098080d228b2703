// The intensity non-linearity calibration walked as an operator does it: the page from the
// calibration command as a plot tab, a refused sweep, the deuterium sweep on the scenario's lamp,
// the tungsten sweep on a broad lamp put in front of the device, the fit, the verification, the
// file read back by an independent reader, one row written into the spectrometer's memory.
#include "WalkDriver.h"
#include "NonlinearCalibrationDataManagerProbe.h"

#include "app/ConfigManager.h"
#include "ui/calibration/NonlinearCalibrationDataManager.h"
#include "platform/zelsdk/ZelSDKWrapper.h"
#include "platform/zelsdk/ZelSimDeviceScript.h"

#include "ui/plots/QcpInclude.h"

#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>
#include "MainWindowProbe.h"

namespace Walk {

namespace {

// Waits for a notice raised after the caller counted the prompts. The count must be taken before
// the click: the same text may already be in the list from an earlier action, and the size
// comparison keeps that one from passing. Only the last prompt is compared, so the expected notice
// has to be the latest one.
void expectNotice(Driver &d, const QString &after, int before, const QString &text)
{
    expect(after, "the notice " + text, [&] {
        return d.prompter->prompts.size() > before && d.prompter->prompts.last().text == text;
    }, [&] { return d.prompter->prompts.size() > before ? d.prompter->prompts.last().text : QString("no notice"); });
}

} // namespace

// Walks the page in the order the calibration needs: both sweeps, the fit, the verification, the
// saved file and the write to the device. The locals below are captured by reference and carry
// state between the steps, so a step cannot be moved or run alone: the first one sets the page
// that all later ones use, and the fit works on the data the sweeps left in it.
void walkNonlinearity(Driver &d)
{
    NonlinearCalibrationDataManager *page = nullptr;
    ZelSDKWrapper *sdk = ZelSDKWrapper::getInstance();
    // Read before any step changes the lamp, so that the tungsten step can put the same peaks
    // back.
    const QVector<ZelSimDeviceScript::Peak> scenarioLamp = sdk->peaks(0);
    QList<QByteArray> slotsBefore;

    d.step("非线性校正: the page as the plot tab 非线性校准", [&](QJsonObject &s) {
        // The scenario's lamp read below is the first spectrometer's.
        d.selectFirstSpectrometer("the non-linearity lamps");
        d.press(d.action("intensityCalibrationAct", "非线性校正"));
        // The page pointer is assigned inside the condition, so each evaluation looks it up afresh
        // and the later steps keep the one that passed. The null test comes first and protects the
        // calls after it.
        expect("非线性校正", "the page shown as the current plot tab 非线性校准", [&] {
            page = MainWindowProbe(d.window).nonlinearCalibrationDataManager();
            QTabWidget *tabs = panelsOf(d.window).plotTabWidget;
            return page && page->isVisible() && tabs->currentWidget() == page
                   && tabs->tabText(tabs->currentIndex()) == QString("非线性校准");
        }, [&] { return QString(page ? "the page is not the visible current tab" : "no page"); });
        s["columns"] = NonlinearCalibrationDataManagerProbe::coefficientTable(*page)->columnCount();
    });

    d.step("采集氘灯光谱数据 with the end before the start: refused", [&](QJsonObject &s) {
        d.typeInto(NonlinearCalibrationDataManagerProbe::startSpin(*page), "40");
        d.typeInto(NonlinearCalibrationDataManagerProbe::endSpin(*page), "20");
        // This step of 2 stays in the field and is used by the accepted sweep below, which types
        // only new start and end values.
        d.typeInto(NonlinearCalibrationDataManagerProbe::stepSpin(*page), "2");
        const int before = d.prompter->prompts.size();
        QTest::mouseClick(NonlinearCalibrationDataManagerProbe::deuteriumButton(*page), Qt::LeftButton);
        expectNotice(d, "采集氘灯光谱数据", before, "未输入数据或 数据输入错误");
        s["notice"] = d.prompter->prompts.last().text;
    });

    d.step("采集氘灯光谱数据: 2 … 40 ms on the scenario's lamp, split at 500 nm", [&](QJsonObject &s) {
        d.typeInto(NonlinearCalibrationDataManagerProbe::splitSpin(*page), "500");
        d.typeInto(NonlinearCalibrationDataManagerProbe::startSpin(*page), "2");
        d.typeInto(NonlinearCalibrationDataManagerProbe::endSpin(*page), "40");
        d.typeInto(NonlinearCalibrationDataManagerProbe::averageSpin(*page), "1");
        const int before = d.prompter->prompts.size();
        QTest::mouseClick(NonlinearCalibrationDataManagerProbe::deuteriumButton(*page), Qt::LeftButton);
        // The success notice marks the end of the sweep, so the page's data is read only after it.
        // From 2 to 40 ms in steps of 2 there are 20 integration times with both ends counted; the
        // number is recorded, not checked.
        expectNotice(d, "采集氘灯光谱数据", before, "氘灯数据采集成功");
        s["steps"] = page->data.integrationTimes.size();
        s["pixels"] = page->data.pixelCount;
    });

    d.step("采集钨灯灯光谱数据: a broad lamp in front of the device", [&](QJsonObject &s) {
        // The broad lamp is in place only for the click, which relies on the sweep running to its
        // end before the click returns. The scenario's lamp is put back before the notice is
        // checked, so that a failed check does not leave the broad one for later steps.
        sdk->setPeaks(0, {ZelSimDeviceScript::Peak{700.0, 250.0, 150.0}});
        const int before = d.prompter->prompts.size();
        QTest::mouseClick(NonlinearCalibrationDataManagerProbe::tungstenButton(*page), Qt::LeftButton);
        sdk->setPeaks(0, scenarioLamp);
        expectNotice(d, "采集钨灯灯光谱数据", before, "钨灯数据采集成功");
        const NonlinearCalibration &data = page->data;
        // A single row that is shorter or longer than the pixel count fails this.
        expect("采集钨灯灯光谱数据", "one value per pixel in every step row", [&] {
            return std::all_of(data.stepIntensities.begin(), data.stepIntensities.end(),
                               [&](const QVector<double> &row) { return row.size() == data.pixelCount; });
        }, [&] { return QString("%1 rows").arg(data.stepIntensities.size()); });
        s["rows"] = data.stepIntensities.size();
    });

    d.step("生成校准数据 and 验证: one row per pixel, the linearity better after correction", [&](QJsonObject &s) {
        QTest::mouseClick(NonlinearCalibrationDataManagerProbe::calibrateButton(*page), Qt::LeftButton);
        const NonlinearCalibration &data = page->data;
        // The verify button must be enabled before it is clicked below, since a click on a
        // disabled button does nothing.
        expect("生成校准数据", "one table row per pixel and 验证 enabled", [&] {
            return NonlinearCalibrationDataManagerProbe::coefficientTable(*page)->rowCount() == data.pixelCount && NonlinearCalibrationDataManagerProbe::verifyButton(*page)->isEnabled();
        }, [&] { return QString("%1 rows").arg(NonlinearCalibrationDataManagerProbe::coefficientTable(*page)->rowCount()); });
        QTest::mouseClick(NonlinearCalibrationDataManagerProbe::verifyButton(*page), Qt::LeftButton);
        double before = 0.0, after = 0.0;
        int fitted = 0;
        for (int p = 0; p < data.pixelCount; ++p) {
            // Pixels with fewer than 8 points do not count as fitted and stay out of both means.
            // An index beyond the list yields an empty vector here, so such a pixel is skipped
            // too.
            if (data.pointIntensities.value(p).size() < 8)
                continue;
            ++fitted;
            before += data.uncorrectedLinearities.value(p);
            after += data.correctedLinearities.value(p);
        }
        const QString seen = QString("%1 fitted pixels, mean linearity %2 % before and %3 % after")
                                 .arg(fitted).arg(fitted ? before / fitted : 0).arg(fitted ? after / fitted : 0);
        s["linearity"] = seen;
        // The count is tested first, which also keeps the division away from zero fitted pixels.
        // With 2048 pixels at least 1025 must be fitted. Both sums run over the same pixels, so
        // comparing them directly is the same as comparing the means.
        expect("验证", "most pixels fitted and their mean linearity at least 99 %, above the uncorrected one", [&] {
            return fitted > data.pixelCount / 2 && after / fitted >= 99.0 && after > before;
        }, [&] { return seen; });
        // The verification plot holds two graphs per merged step, so 20 merged steps give 40; the
        // linearity plot holds two in total.
        expect("验证", "the verification and linearity plots drawn", [&] {
            return NonlinearCalibrationDataManagerProbe::verificationPlot(*page)->graphCount() == 2 * data.mergedStepCount && NonlinearCalibrationDataManagerProbe::linearityPlot(*page)->graphCount() == 2;
        }, [&] { return QString("%1 and %2 graphs").arg(NonlinearCalibrationDataManagerProbe::verificationPlot(*page)->graphCount()).arg(NonlinearCalibrationDataManagerProbe::linearityPlot(*page)->graphCount()); });
        // The query has no check of its own; the screenshot keeps what the page shows after it.
        d.typeInto(NonlinearCalibrationDataManagerProbe::querySpin(*page), "600");
        QTest::mouseClick(NonlinearCalibrationDataManagerProbe::queryButton(*page), Qt::LeftButton);
        d.screenshot("nonlinearity-verified");
    });

    d.step("保存数据: IntensityCalibration.txt read back by an independent reader", [&](QJsonObject &s) {
        const int before = d.prompter->prompts.size();
        QTest::mouseClick(NonlinearCalibrationDataManagerProbe::saveButton(*page), Qt::LeftButton);
        expectNotice(d, "保存数据", before, "校准文件已生成！");
        const QString path = ConfigManager::getInstance()->getDeviceDir(QString()) + "/IntensityCalibration.txt";
        s["file"] = path;
        // The file is opened without newline translation so that the real line ends are seen. A
        // file ending in CR LF leaves an empty last piece after the split, which is why the rows
        // stop before it, and any line feed left once the CR LF pairs are removed is a wrong end.
        // One upper count above 1000 is enough to show that the file is not made of unfitted
        // pixels only.
        s["check"] = d.pythonCheck("保存数据", R"(
import sys
text = open(sys.argv[1], newline='').read()
lines = text.split('\r\n')
rows = [[float(v) for v in l.split(',')] for l in lines[:-1]]
# eight coefficients, then the lowest and highest count the pixel was fitted on (0, 0 for none)
ok = lines[-1] == '' and len(rows) == int(sys.argv[2]) and all(len(r) == 10 and r[8] <= r[9] for r in rows) \
    and any(r[9] > 1000 for r in rows) and '\n' not in text.replace('\r\n', '')
print(('ok ' if ok else '') + '%d lines of %s numbers, CR LF ends' % (len(rows), sorted(set(len(r) for r in rows))))
)", {path, QString::number(page->data.pixelCount)});
    });

    d.step("写入设备: the row of 560 nm in memory slots 13 … 6", [&](QJsonObject &s) {
        // The old contents are kept in ascending order, so slot n lies at index n - 6: slot 6 at 0
        // and slot 13 at 7. The restore at the end of the step uses the same rule.
        for (int slot = 6; slot <= 13; ++slot)
            slotsBefore << sdk->eepromSlot(0, slot);
        // A pixel on the lamp's broad band, fitted from many steps.
        const int row = page->data.nearestPixel(560.0);
        // A negative row means that no pixel was found. The limit of 8 points is the one used for
        // the means above, so the written row holds a real fit. The pixel index serves as the
        // table row as well, which the one-row-per-pixel check allows.
        if (row < 0 || page->data.pointIntensities.value(row).size() < 8)
            throw Failure("写入设备", "a fitted pixel at 560 nm", QString("pixel %1").arg(row));
        s["row"] = row;
        QTableWidget *table = NonlinearCalibrationDataManagerProbe::coefficientTable(*page);
        QTableWidgetItem *item = table->item(row, 1);
        // The row is scrolled into view first, so that the position computed from its rectangle
        // lies in the visible part of the table.
        table->scrollToItem(item);
        // The menu choice is queued before the signal is emitted, because the menu is asked for
        // while the signal is being handled.
        d.prompter->menuAnswers = QStringList{"写入设备"};
        const int before = d.prompter->prompts.size();
        // The context menu of the row, as a right-click over it asks for it.
        Q_EMIT table->customContextMenuRequested(table->visualItemRect(item).center());
        expectNotice(d, "写入设备", before, "写入成功！");
        QStringList held;
        // The slots run downwards while the columns run upwards: column 1 belongs to slot 13 and
        // column 8 to slot 6. Converting from constData() stops at the first zero byte, so padding
        // behind the text does not disturb the comparison.
        for (int slot = 13; slot >= 6; --slot)
            held << QString::fromLatin1(sdk->eepromSlot(0, slot).constData());
        QStringList shown;
        for (int column = 1; column <= 8; ++column)
            shown << table->item(row, column)->text();
        s["slots"] = held.join(' ');
        if (held != shown)
            throw Failure("写入设备", "slots 13 … 6 holding " + shown.join(' '), held.join(' '));
        // The scenario's device goes on without a coefficient block for the later steps.
        for (int slot = 6; slot <= 13; ++slot)
            sdk->setEEPROMSlot(0, slot, slotsBefore.value(slot - 6));
    });

    d.step("非线性校正 off: the tab gone", [&](QJsonObject &) {
        // The same command that opened the page closes it. The page pointer is only compared with
        // the tabs here and not dereferenced, so the check does not depend on the page still
        // existing.
        d.press(d.action("intensityCalibrationAct", "非线性校正"));
        expect("非线性校正", "the tab 非线性校准 removed", [&] { return panelsOf(d.window).plotTabWidget->indexOf(page) < 0; },
               [] { return QString("still shown"); });
    });
}

static WalkSteps registeredNonlinearity("51-nonlinearity", &walkNonlinearity);

} // namespace Walk
