/*
 * Works the main window's dialogs, panels and menu actions through their own controls, then checks
 * both the text that reaches soft.ini or registry.ini and what the controls show afterwards. Two
 * tables drive the tests: a row pairs a lambda that changes something with one that reads it back
 * as text. The fixture supplies what the rows share: the prompter whose hand works modal dialogs,
 * a restart on the same files, and a reader of stored keys. The first test runs its rows on one
 * window and restarts once, so their settings accumulate; the second restarts after each row and
 * must renew its window pointer each time.
 */
#include "CameraSettingsWidgetProbe.h"
#include "FilterDialogProbe.h"
#include "GraphicItemColorDialogProbe.h"
#include "MainWindowFixture.h"
#include "MotorComWidgetProbe.h"
#include "PlotOf.h"
#include "PlotSettingWidgetProbe.h"
#include "ui/filters/FilterDialog.h"
#include "ui/identification/SearchResultWidget.h"
#include "ui/imaging/MotorComWidget.h"
#include "ui/imaging/MotorNewProjectWidget.h"
#include "ui/imaging/SlopeGraphWidget.h"
#include "ui/mainwindow/OperatePanel.h"
#include "ui/plots/GraphicItemColorDialog.h"
#include "ui/plots/PlotSettingWidget.h"
#include "ui/plots/VisualizePanel.h"
#include "ui/processing/CollectSettingWidget.h"
#include "ui/tables/PeakTableWidget.h"

#include "ui/plots/QcpInclude.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>

#include <functional>

namespace {

// The choices the window's dialogs and panels keep in the settings files: each set as the operator
// sets it and confirmed, the program started again on the same files, and read back from the
// controls of the dialog or panel opened anew.
class KeptSettingsWindowTest : public MainWindowTest
{
public:
    void SetUp() override
    {
        // The prompter goes in after the base set-up and before a test opens its window. It is a
        // member of the fixture, so the registered pointer is good only while the fixture lives.
        MainWindowTest::SetUp();
        Prompter::setInstance(&hands);
    }

    // The window started again on the same settings files.
    MainWindow *restart()
    {
        // The order counts: the old window is reset first, then the settings are restarted and
        // store is pointed at the result, and the new window opens last. Pointers to the old
        // window or its panels must not be used after this, which is why the new window is
        // returned.
        MainWindow::resetInstance();
        store = settings->restart();
        return open();
    }

    // Runs a command whose modal dialog the given hand works.
    void withDialog(MainWindow *w, const char *action, const std::function<void(QDialog *)> &hand)
    {
        // The hand is in place before trigger(), because it runs while trigger() is still on the
        // stack; text it fills through a reference capture is therefore complete when this method
        // returns. It is cleared afterwards because such a lambda refers to locals of its caller
        // and must not be run by a later dialog.
        hands.hand = hand;
        w->action(action)->trigger();
        hands.hand = nullptr;
    }

    // Whether the stored text of a key ("group/key") in the file, read beside the store, is the
    // expected one (or, for an expected text ending in "*", starts with the rest).
    ::testing::AssertionResult storedAs(const QString &file, const QString &key, const QString &expected) const
    {
        // With "ff123456,*" the star is chopped off and the text has to start with "ff123456,", so
        // only the first entry of a list is pinned. Without a star the whole text must match. A
        // missing key arrives as "-" and fails like a wrong value.
        const QString text = stored(file, key);
        const bool same = expected.endsWith('*') ? text.startsWith(expected.chopped(1)) : text == expected;
        if (same)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << key.toStdString() << " is \"" << text.toStdString() << "\", not \""
                                             << expected.toStdString() << "\"";
    }

    // The stored text of a key ("group/key") in the file, read beside the store.
    QString stored(const QString &file, const QString &key) const
    {
        // A name other than "registry" means soft.ini, so a misspelt file name in a row is looked
        // up there without complaint.
        const QString path = file == "registry" ? settings->configDir() + "/registry.ini" : settings->dataDir() + "/soft.ini";
        QSettings ini(path, QSettings::IniFormat);
        // QSettings reads an INI value with unquoted commas as a string list, and a list of
        // several entries turns into an empty string. A row such as "B,450,0.1,1,10" thus passes
        // only if the program stored the text as one string.
        const QVariant value = ini.value(key);
        // The dash tells an absent key from one stored with empty text. It also lets a key that
        // was absent before and after a cancelled change compare as equal.
        return value.isValid() ? value.toString() : QString("-");
    }

    // The stage port dialog the window shows without waiting for it.
    static MotorComWidget *shownMotorPorts()
    {
        // This dialog does not go through the prompter's hand, so it is looked for among the
        // application's top-level widgets. The visibility test matters because a closed dialog can
        // still be in that list.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<MotorComWidget *>(top))
                if (dialog->isVisible())
                    return dialog;
        return nullptr;
    }

    // Types key by key, so that validators and textEdited handlers take part, which setText()
    // would bypass. Selecting everything first makes the first key replace the old text. No Enter
    // follows and the focus stays in the field, so typing alone does not emit editingFinished.
    // With an empty text no key is pressed and the old content stays.
    static void typeInto(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // Puts a checkable group box into a given state as a click would. setChecked() emits toggled
    // on a change but never clicked, so that signal is sent by hand for handlers connected to it.
    // If the box already has the wanted state, clicked is still sent, without toggled.
    static void clickBox(QGroupBox *box, bool on)
    {
        box->setChecked(on);
        emit box->clicked(on);
    }

    // Holds the hand for the next modal dialog and, in colorAnswers, the colours to give when the
    // program asks for one. It is public because the lambdas of the tables fill it from outside
    // the class.
    DialogHandPrompter hands;
};

// One choice and the way to set it, show it and find it in a file. Only one key is compared per
// row, while the shown text may cover several controls: the Y range row stores "false" under its
// autorange key, and its limits are checked through "固定 -5.25..1234.5".
struct Kept
{
    // The owner and the control serve only to name the row in a failure's trace.
    const char *owner;
    const char *control;
    const char *shown;  // what the control shows once set, and again after the restart
    const char *file;   // "soft" (soft.ini) or "registry"
    const char *key;
    const char *stored; // the key's text once confirmed; ending in "*": how it starts
    // The window is a parameter, not a capture, because the rows outlive the window they were
    // first run on.
    std::function<void(KeptSettingsWindowTest &, MainWindow *)> set;
    // Called three times for a row: before the change, after it and after the restart. It must
    // therefore leave the setting as it was and close the dialog it opened without confirming
    // anything.
    std::function<QString(KeptSettingsWindowTest &, MainWindow *)> read;
    // A key the store writes with the next flush of its file, not at once.
    bool writtenLater = false;
};

// The radio button of a group by its text.
QRadioButton *radioNamed(const QWidget &parent, const QString &text)
{
    // Searches the descendants at every depth and takes the first button whose text is exactly the
    // given one; null if there is none. Callers use the result directly, so the text has to be the
    // one on the button.
    for (QRadioButton *radio : parent.findChildren<QRadioButton *>())
        if (radio->text() == text)
            return radio;
    return nullptr;
}

} // namespace

// Sets the rows one after the other on a single window, checks each at once, then restarts and
// checks them all again. The second pass also shows that no later row has overwritten an earlier
// one, so a new row must not undo what the rows above it set.
TEST_F(KeptSettingsWindowTest, EveryChoiceKeptInTheSettingsComesBackAsSetAfterARestart)
{
    using T = KeptSettingsWindowTest;
    // Opens the range dialog from its menu action and hands it over with its real type. The hand
    // has to end the dialog itself, by a button or by reject().
    const auto viewRange = [](T &t, MainWindow *w, const std::function<void(PlotSettingWidget &)> &hand) {
        t.withDialog(w, "plotSettingAct", [&](QDialog *d) { hand(*qobject_cast<PlotSettingWidget *>(d)); });
    };
    // Reads one axis as mode and limits, for example "固定 350.5..1050.25". The text is filled
    // inside the hand and returned once the dialog is done; rejecting the dialog keeps the reading
    // from storing anything.
    const auto viewRangeText = [viewRange](T &t, MainWindow *w, bool x) {
        QString text;
        viewRange(t, w, [&](PlotSettingWidget &d) {
            d.show();
            const bool fixed = (x ? PlotSettingWidgetProbe::xFixedButton(d) : PlotSettingWidgetProbe::yFixedButton(d))->isChecked();
            // arg() writes a double with six significant digits. 1050.25 just fits; a limit such
            // as 1050.125 would come out rounded and no longer match its row.
            text = QString("%1 %2..%3")
                       .arg(fixed ? "固定" : "自动缩放")
                       .arg((x ? PlotSettingWidgetProbe::xMinSpin(d) : PlotSettingWidgetProbe::yMinSpin(d))->value())
                       .arg((x ? PlotSettingWidgetProbe::xMaxSpin(d) : PlotSettingWidgetProbe::yMaxSpin(d))->value());
            d.reject();
        });
        return text;
    };
    const auto exportFormat = [](T &t, MainWindow *w, const std::function<void(QDialog &)> &hand) {
        t.withDialog(w, "exportDataFotmatAct", [&](QDialog *d) { hand(*d); });
    };
    // Unlike the dialogs worked by a hand, this one is fetched from the window's panels after
    // trigger() has returned. The caller works it directly and ends it with a button of its own
    // button box.
    const auto filterDialog = [](MainWindow *w) {
        w->action("filterDialogAct")->trigger();
        return panelsOf(w).filterDialog;
    };
    const auto motorPorts = [](T &t, MainWindow *w, const std::function<QString(MotorComWidget &)> &hand) {
        w->action("motorComAct")->trigger();
        MotorComWidget *d = t.shownMotorPorts();
        // A dialog that did not appear becomes a readable mismatch in the comparison instead of a
        // null dereference. When a row sets something the returned text is dropped, so the failure
        // shows up in the reading that follows.
        if (!d)
            return QString("no dialog");
        const QString text = hand(*d);
        d->close();
        return text;
    };
    const auto cameraSettings = [](T &t, MainWindow *w, const std::function<void(CameraSettingsWidget &)> &hand) {
        t.withDialog(w, "cameraSettingsAct", [&](QDialog *d) { hand(*qobject_cast<CameraSettingsWidget *>(d)); });
    };
    // The panel's mAdminFunc() is called directly and runs before projectDialog() is asked for the
    // dialog. Rows that only read it hide it again afterwards.
    const auto slopeProject = [](MainWindow *w) {
        panelsOf(w).slopeGraphWidget->mAdminFunc();
        return panelsOf(w).slopeGraphWidget->projectDialog();
    };
    // Makes a reader for a checkable menu action. The returned lambda keeps just the pointer to
    // the name, which is enough because the rows pass string literals.
    const auto checked = [](const char *action) {
        return [action](T &, MainWindow *w) { return QString(w->action(action)->isChecked() ? "checked" : "unchecked"); };
    };
    // Flips the action instead of setting a state, so the result depends on the state at the
    // start: a row that expects "unchecked" needs an action that is checked by default.
    const auto toggle = [](const char *action) {
        return [action](T &, MainWindow *w) { w->action(action)->trigger(); };
    };

    // The rows run from top to bottom. The small lambdas above are captured by value, so a row
    // carries its own copies of the helpers it calls.
    const Kept kept[] = {
        {"视图范围", "X 轴范围", "固定 350.5..1050.25", "soft", "Plot/xaxis_min", "350.5",
         [viewRange](T &t, MainWindow *w) {
             viewRange(t, w, [](PlotSettingWidget &d) {
                 d.show();
                 PlotSettingWidgetProbe::xFixedButton(d)->click();
                 PlotSettingWidgetProbe::xMinSpin(d)->setValue(350.5);
                 PlotSettingWidgetProbe::xMaxSpin(d)->setValue(1050.25);
                 // Confirmed with the Ok button itself, so the way from the button to the stored
                 // key is covered as well.
                 PlotSettingWidgetProbe::buttonBox(d)->button(QDialogButtonBox::Ok)->click();
             });
         },
         [viewRangeText](T &t, MainWindow *w) { return viewRangeText(t, w, true); }},
        {"视图范围", "Y 轴范围", "固定 -5.25..1234.5", "soft", "Plot/yaxis_autorange", "false",
         [viewRange](T &t, MainWindow *w) {
             viewRange(t, w, [](PlotSettingWidget &d) {
                 d.show();
                 PlotSettingWidgetProbe::yFixedButton(d)->click();
                 // A spin box clamps to its range and rounds to its decimals. A negative and a
                 // fractional limit therefore come back unchanged only if the control admits them:
                 // with one decimal, -5.25 could not be read back.
                 PlotSettingWidgetProbe::yMinSpin(d)->setValue(-5.25);
                 PlotSettingWidgetProbe::yMaxSpin(d)->setValue(1234.5);
                 PlotSettingWidgetProbe::buttonBox(d)->button(QDialogButtonBox::Ok)->click();
             });
         },
         [viewRangeText](T &t, MainWindow *w) { return viewRangeText(t, w, false); }},
        {"设置图例颜色", "row 1", "#123456", "soft", "rainbow", "ff123456,*",
         [](T &t, MainWindow *w) {
             // The answer has to be queued before the dialog opens, because the click on the row's
             // button asks for the colour from within the hand. The three parts give "#123456" as
             // the shown name and "ff123456" in the file, where the opaque alpha comes first.
             t.hands.colorAnswers = {QColor(0x12, 0x34, 0x56)};
             t.withDialog(w, "graphicItemColorAct", [](QDialog *d) {
                 auto &dialog = *qobject_cast<GraphicItemColorDialog *>(d);
                 qobject_cast<QPushButton *>(GraphicItemColorDialogProbe::table(dialog)->cellWidget(0, 1))->click();
                 GraphicItemColorDialogProbe::saveButton(dialog)->click();
             });
         },
         [](T &t, MainWindow *w) {
             QString text;
             t.withDialog(w, "graphicItemColorAct", [&](QDialog *d) {
                 auto &dialog = *qobject_cast<GraphicItemColorDialog *>(d);
                 // Column 0 shows the colour as its background and column 1 holds the button that
                 // changes it. name() leaves the alpha out, hence the shorter form than in the
                 // file.
                 text = GraphicItemColorDialogProbe::table(dialog)->item(0, 0)->background().color().name();
                 GraphicItemColorDialogProbe::cancelButton(dialog)->click();
             });
             return text;
         }},
        {"导出数据格式设置", "X 轴截取", "on 400..900", "soft", "Export_Data_Format/x_axis_clip_end", "900",
         [exportFormat](T &t, MainWindow *w) {
             exportFormat(t, w, [](QDialog &d) {
                 clickBox(childNamed<QGroupBox>(d, "XAxisClip"), true);
                 childNamed<QDoubleSpinBox>(d, "xClipStart")->setValue(400);
                 childNamed<QDoubleSpinBox>(d, "xClipEnd")->setValue(900);
                 // Rejected even though the row means to keep the change: this dialog is expected
                 // to store a choice as its control changes, so leaving it must not take the
                 // choice back.
                 d.reject();
             });
         },
         [exportFormat](T &t, MainWindow *w) {
             QString text;
             exportFormat(t, w, [&](QDialog &d) {
                 text = QString("%1 %2..%3")
                            .arg(childNamed<QGroupBox>(d, "XAxisClip")->isChecked() ? "on" : "off")
                            .arg(childNamed<QDoubleSpinBox>(d, "xClipStart")->value())
                            .arg(childNamed<QDoubleSpinBox>(d, "xClipEnd")->value());
                 d.reject();
             });
             return text;
         }},
        {"导出数据格式设置", "Y 轴取整", "on 四舍五入", "soft", "Export_Data_Format/y_axis_rounding_mode", "2",
         [exportFormat](T &t, MainWindow *w) {
             exportFormat(t, w, [](QDialog &d) {
                 clickBox(childNamed<QGroupBox>(d, "YAxisDataRounding"), true);
                 // The index is what gets stored, as "2", while the reading returns the entry's
                 // text. The order of the entries is thus part of what the settings file means,
                 // and moving one makes this row fail.
                 childNamed<QComboBox>(d, "roundingMode")->setCurrentIndex(2);
                 d.reject();
             });
         },
         [exportFormat](T &t, MainWindow *w) {
             QString text;
             exportFormat(t, w, [&](QDialog &d) {
                 text = QString("%1 %2")
                            .arg(childNamed<QGroupBox>(d, "YAxisDataRounding")->isChecked() ? "on" : "off")
                            .arg(childNamed<QComboBox>(d, "roundingMode")->currentText());
                 d.reject();
             });
             return text;
         }},
        {"滤波器设置", "卡尔曼滤波 Q R", "on 7 3", "soft", "algorithms/kalmanFilter_R", "3",
         [filterDialog](T &, MainWindow *w) {
             FilterDialog *d = filterDialog(w);
             clickBox(FilterDialogProbe::kalmanBox(*d), true);
             typeInto(FilterDialogProbe::qEdit(*d), "7");
             typeInto(FilterDialogProbe::rEdit(*d), "3");
             FilterDialogProbe::buttonBox(*d)->button(QDialogButtonBox::Ok)->click();
         },
         [filterDialog](T &, MainWindow *w) {
             FilterDialog *d = filterDialog(w);
             const QString text = QString("%1 %2 %3")
                                      .arg(FilterDialogProbe::kalmanBox(*d)->isChecked() ? "on" : "off")
                                      .arg(FilterDialogProbe::qEdit(*d)->text())
                                      .arg(FilterDialogProbe::rEdit(*d)->text());
             FilterDialogProbe::buttonBox(*d)->button(QDialogButtonBox::Cancel)->click();
             return text;
         }},
        {"滤波器设置", "Dforg N Wg", "80 12", "soft", "algorithms/dforg_n", "80",
         [filterDialog](T &, MainWindow *w) {
             FilterDialog *d = filterDialog(w);
             // The Kalman box was switched on by the row above and has to be on after the restart
             // too, so switching this one on must not switch that one off.
             clickBox(FilterDialogProbe::dforgBox(*d), true);
             typeInto(FilterDialogProbe::nEdit(*d), "80");
             typeInto(FilterDialogProbe::wgEdit(*d), "12");
             FilterDialogProbe::buttonBox(*d)->button(QDialogButtonBox::Ok)->click();
         },
         [filterDialog](T &, MainWindow *w) {
             FilterDialog *d = filterDialog(w);
             const QString text = FilterDialogProbe::nEdit(*d)->text() + " " + FilterDialogProbe::wgEdit(*d)->text();
             FilterDialogProbe::buttonBox(*d)->button(QDialogButtonBox::Cancel)->click();
             return text;
         }},
        {"自动处理", "平滑算法", "index 1", "soft", "algorithms/smooth_method", "1",
         [](T &, MainWindow *w) { childNamed<QComboBox>(*panelsOf(w).collectSettingWidget, "smoothMethodBox")->setCurrentIndex(1); },
         [](T &, MainWindow *w) {
             return QString("index %1").arg(childNamed<QComboBox>(*panelsOf(w).collectSettingWidget, "smoothMethodBox")->currentIndex());
         }},
        {"自动处理", "插值 起始", "on 300", "soft", "algorithms/interp_start", "300",
         [](T &, MainWindow *w) {
             CollectSettingWidget &p = *panelsOf(w).collectSettingWidget;
             clickBox(childNamed<QGroupBox>(p, "autoProcessBox"), true);
             clickBox(childNamed<QGroupBox>(p, "interpBox"), true);
             // This panel has no button to confirm with. The key is compared right after the
             // typing, with no Enter and no change of focus, so the edit itself has to store the
             // value.
             typeInto(childNamed<QLineEdit>(p, "interpStartEdit"), "300");
         },
         [](T &, MainWindow *w) {
             CollectSettingWidget &p = *panelsOf(w).collectSettingWidget;
             return QString("%1 %2")
                 .arg(childNamed<QGroupBox>(p, "interpBox")->isChecked() ? "on" : "off")
                 .arg(childNamed<QLineEdit>(p, "interpStartEdit")->text());
         }},
        {"峰位", "信噪比", "40", "soft", "snr", "40",
         [](T &, MainWindow *w) {
             PeakTableWidget &p = *panelsOf(w).peakTableWidget;
             clickBox(childNamed<QGroupBox>(p, "findPeakBox"), true);
             typeInto(childNamed<QLineEdit>(p, "snrEdit"), "40");
         },
         [](T &, MainWindow *w) { return childNamed<QLineEdit>(*panelsOf(w).peakTableWidget, "snrEdit")->text(); }},
        {"峰位", "最小峰值", "250", "soft", "minpeak", "250",
         [](T &, MainWindow *w) {
             PeakTableWidget &p = *panelsOf(w).peakTableWidget;
             clickBox(childNamed<QGroupBox>(p, "findPeakBox"), true);
             // The click moves the peak search to the other criterion. The 40 typed into the
             // signal-to-noise field by the row above must outlast this, since it is read again
             // after the restart.
             childNamed<QRadioButton>(p, "minPeakRadio")->click();
             typeInto(childNamed<QLineEdit>(p, "minPeakEdit"), "250");
         },
         [](T &, MainWindow *w) { return childNamed<QLineEdit>(*panelsOf(w).peakTableWidget, "minPeakEdit")->text(); }},
        {"识别", "当前的算法", "逆检索峰位匹配", "soft", "identify_algorithm", "1",
         [](T &, MainWindow *w) { childNamed<QComboBox>(*panelsOf(w).searchResultWidget, "algorithmCombo")->setCurrentIndex(1); },
         [](T &, MainWindow *w) { return childNamed<QComboBox>(*panelsOf(w).searchResultWidget, "algorithmCombo")->currentText(); }},
        {"电机通信端口设置", "电机等级 丝杆长度", "第一代 12.5", "registry", "motor_screwrod_len", "12.5",
         [motorPorts](T &t, MainWindow *w) {
             motorPorts(t, w, [](MotorComWidget &d) {
                 MotorComWidgetProbe::generationBox(d)->setCurrentIndex(0);
                 MotorComWidgetProbe::screwLengthEdit(d)->setText("12.5");
                 // The apply button does the storing; motorPorts closes the dialog afterwards. The
                 // table of the other test has the opposite case, where closing without applying
                 // must store nothing.
                 childNamed<QPushButton>(d, "applyButton")->click();
                 return QString();
             });
         },
         [motorPorts](T &t, MainWindow *w) {
             return motorPorts(t, w, [](MotorComWidget &d) {
                 return MotorComWidgetProbe::generationBox(d)->currentText() + " " + MotorComWidgetProbe::screwLengthEdit(d)->text();
             });
         }},
        {"摄像头设置", "曝光设置 曝光时间 亮度", "1 12 3", "soft", "camerasettings", "1,12,6235,1104,0,3,0,0,1",
         [cameraSettings](T &t, MainWindow *w) {
             cameraSettings(t, w, [](CameraSettingsWidget &d) {
                 CameraSettingsWidgetProbe::exposureBox(d)->setCurrentIndex(1);
                 CameraSettingsWidgetProbe::exposureEdit(d)->setText("12");
                 CameraSettingsWidgetProbe::brightnessEdit(d)->setText("3");
                 // Here the close button confirms, whereas the reading below leaves with reject().
                 // In the stored list the 1, the 12 and the 3 set above are the first, second and
                 // sixth entries; the row does not set the others.
                 childNamed<QPushButton>(d, "closeButton")->click();
             });
         },
         [cameraSettings](T &t, MainWindow *w) {
             QString text;
             cameraSettings(t, w, [&](CameraSettingsWidget &d) {
                 text = QString("%1 %2 %3")
                            .arg(CameraSettingsWidgetProbe::exposureBox(d)->currentIndex())
                            .arg(CameraSettingsWidgetProbe::exposureEdit(d)->text())
                            .arg(CameraSettingsWidgetProbe::brightnessEdit(d)->text());
                 d.reject();
             });
             return text;
         }},
        {"设置测试参数", "样品名称 采集波长", "B 450", "soft", "concentrationparam", "B,450,0.1,1,10",
         [slopeProject](T &, MainWindow *w) {
             MotorNewProjectWidget *d = slopeProject(w);
             // Eight fields are filled, but the stored text has five parts, beginning with the
             // sample name B, the wavelength 450 and the 0.1 of leBeginAbs. The fields are found
             // by object name and used unchecked, so renaming one in the dialog breaks this row.
             const QList<QPair<const char *, QString>> fields = {
                 {"sampleNameEdit", "B"}, {"leSlopeIntTime", "10"}, {"leSlopeAvg", "1"}, {"wavelengthEdit", "450"},
                 {"leBeginAbs", "0.1"},   {"leEndAbs", "1"},        {"lePixelCount", "10"}, {"leSlopeXNeon", "2"},
             };
             for (const auto &f : fields)
                 d->findChild<QLineEdit *>(f.first)->setText(f.second);
             d->findChild<QPushButton *>("okButton")->click();
         },
         [slopeProject](T &, MainWindow *w) {
             MotorNewProjectWidget *d = slopeProject(w);
             const QString text = d->findChild<QLineEdit *>("sampleNameEdit")->text() + " " + d->findChild<QLineEdit *>("wavelengthEdit")->text();
             d->hide();
             return text;
         }},
        {"设置", "积分时间单位自动调节", "unchecked", "soft", "integral_time_unit_self_adaption", "false",
         toggle("integralTimeUnitSelfAdaptionAct"), checked("integralTimeUnitSelfAdaptionAct")},
        {"设置", "532激光器功率调节", "unchecked", "soft", "532_laser_power_adjust", "false",
         toggle("laser532PowerAdjustAct"), checked("laser532PowerAdjustAct")},
        {"设置", "杂散光校正", "unchecked", "soft", "stray_light_correction", "false",
         toggle("strayLightCorrectionAct"), checked("strayLightCorrectionAct")},
        {"显示", "显示图例", "unchecked", "soft", "Plot/show_legend", "false",
         toggle("showGraphicItemAct"), checked("showGraphicItemAct")},
        {"显示", "显示峰位X值", "unchecked", "soft", "Plot/showpeakx", "0",
         toggle("showPeakXAct"), checked("showPeakXAct")},
        {"操作", "显示模式", "吸光度", "soft", "RITMode", "1",
         [](T &, MainWindow *w) { radioNamed(*panelsOf(w).operatePanel, "吸光度")->click(); },
         [](T &, MainWindow *w) {
             // Tells only whether the absorbance button is on; every other state is reported as
             // "透射率". This is the row whose key is written later, so its stored text is first
             // compared after the restart.
             return QString(radioNamed(*panelsOf(w).operatePanel, "吸光度")->isChecked() ? "吸光度" : "透射率");
         },
         true},
        {"原始谱图", "横坐标", "波数(cm-1)", "soft", "Plot/xaxis_type", "3",
         [](T &, MainWindow *w) { childNamed<QRadioButton>(*panelsOf(w).rawPlotPanel, "wavenumberButton")->click(); },
         [](T &, MainWindow *w) {
             for (QRadioButton *radio : panelsOf(w).rawPlotPanel->findChildren<QRadioButton *>())
                 if (radio->isChecked())
                     return radio->text();
             return QString("none");
         }},
        {"显示", "X轴坐标翻转显示", "checked, the raw plot reversed", "soft", "Plot/xAxisReversed", "1",
         toggle("xAxisReversedAct"),
         [checked](T &t, MainWindow *w) {
             // Looks at the plot's axis as well as the menu action. After the restart this shows
             // that the stored setting is applied to the plot and not merely ticked in the menu.
             return checked("xAxisReversedAct")(t, w)
                    + (plotOf(*panelsOf(w).rawPlotPanel)->xAxis->rangeReversed() ? ", the raw plot reversed" : "");
         }},
    };

    MainWindow *w = open();
    for (const Kept &k : kept) {
        SCOPED_TRACE(QString("%1 / %2").arg(k.owner, k.control).toStdString());
        const QString before = k.read(*this, w);
        // Without this check a row whose target equals the default would pass even if setting it
        // did nothing. It is an ASSERT, so such a row ends the whole test.
        ASSERT_NE(before, QString(k.shown)) << "the row sets nothing new";
        k.set(*this, w);
        // Read once before the restart, so that a failure tells a choice that was never taken from
        // one that was not restored.
        EXPECT_EQ(k.read(*this, w), QString(k.shown));
        if (!k.writtenLater)
            EXPECT_TRUE(storedAs(k.file, k.key, k.stored));
    }
    // The assignment is needed: the pointer held so far belongs to the window that restart() has
    // just reset.
    w = restart();
    for (const Kept &k : kept) {
        SCOPED_TRACE(QString("%1 / %2").arg(k.owner, k.control).toStdString());
        EXPECT_EQ(k.read(*this, w), QString(k.shown)) << k.key;
        // Compared for every row this time, the one written later included, because its file must
        // have been flushed by now. It also catches a start that rewrites a key with something
        // else.
        EXPECT_TRUE(storedAs(k.file, k.key, k.stored));
    }
}

namespace {
// One way of leaving a dialog without keeping its changes. There is no expected text, because the
// test compares with what it read and found stored just before the change.
struct GivenUp
{
    const char *owner;
    const char *way;     // how the operator gives the changes up
    const char *file;
    const char *key;     // a key the changes would have stored
    // Has to change something the reader reports and then end the dialog in the way named by the
    // row; otherwise the comparison afterwards proves nothing.
    std::function<void(KeptSettingsWindowTest &, MainWindow *)> changeAndGiveUp;
    std::function<QString(KeptSettingsWindowTest &, MainWindow *)> read;
};
} // namespace

// Each dialog with a way to give its changes up: the changes made while it was open are not
// stored, the dialog opened again shows what it showed before, and so does the next start.
TEST_F(KeptSettingsWindowTest, ADialogGivenUpStoresNothingAndShowsWhatItShowedBefore)
{
    using T = KeptSettingsWindowTest;
    const auto viewRange = [](T &t, MainWindow *w, const std::function<void(PlotSettingWidget &)> &hand) {
        t.withDialog(w, "plotSettingAct", [&](QDialog *d) {
            auto &dialog = *qobject_cast<PlotSettingWidget *>(d);
            dialog.show();
            hand(dialog);
        });
    };
    // Changes both axes, but of the Y axis only the mode. That is why the reader below gives the X
    // limits and, for Y, just fixed or automatic.
    const auto viewRangeChange = [](PlotSettingWidget &d) {
        PlotSettingWidgetProbe::xFixedButton(d)->click();
        PlotSettingWidgetProbe::xMinSpin(d)->setValue(1);
        PlotSettingWidgetProbe::xMaxSpin(d)->setValue(2);
        PlotSettingWidgetProbe::yFixedButton(d)->click();
    };
    const auto viewRangeRead = [viewRange](T &t, MainWindow *w) {
        QString text;
        viewRange(t, w, [&](PlotSettingWidget &d) {
            text = QString("x %1 %2..%3, y %4")
                       .arg(PlotSettingWidgetProbe::xFixedButton(d)->isChecked() ? "固定" : "自动缩放")
                       .arg(PlotSettingWidgetProbe::xMinSpin(d)->value())
                       .arg(PlotSettingWidgetProbe::xMaxSpin(d)->value())
                       .arg(PlotSettingWidgetProbe::yFixedButton(d)->isChecked() ? "固定" : "自动缩放");
            d.reject();
        });
        return text;
    };
    const auto colourRead = [](T &t, MainWindow *w) {
        QString text;
        t.withDialog(w, "graphicItemColorAct", [&](QDialog *d) {
            auto &dialog = *qobject_cast<GraphicItemColorDialog *>(d);
            text = GraphicItemColorDialogProbe::table(dialog)->item(0, 0)->background().color().name();
            GraphicItemColorDialogProbe::cancelButton(dialog)->click();
        });
        return text;
    };
    const auto filterDialog = [](MainWindow *w) {
        w->action("filterDialogAct")->trigger();
        return panelsOf(w).filterDialog;
    };
    const auto slopeProject = [](MainWindow *w) {
        panelsOf(w).slopeGraphWidget->mAdminFunc();
        return panelsOf(w).slopeGraphWidget->projectDialog();
    };
    // Joins the same five fields that the cancelling row fills with "9", so a change left behind
    // in one of them shows up in the text. The dialog is hidden and not confirmed, so that reading
    // stores nothing.
    const auto slopeRead = [slopeProject](T &, MainWindow *w) {
        MotorNewProjectWidget *d = slopeProject(w);
        QStringList text;
        for (const char *name : {"sampleNameEdit", "wavelengthEdit", "leBeginAbs", "lePixelCount", "leSlopeIntTime"})
            text << d->findChild<QLineEdit *>(name)->text();
        d->hide();
        return text.join(' ');
    };
    const auto motorPortsRead = [](T &t, MainWindow *w) {
        w->action("motorComAct")->trigger();
        MotorComWidget *d = t.shownMotorPorts();
        if (!d)
            return QString("no dialog");
        const QString text = MotorComWidgetProbe::generationBox(*d)->currentText() + " "
                             + MotorComWidgetProbe::screwLengthEdit(*d)->text();
        d->close();
        return text;
    };

    const GivenUp givenUp[] = {
        {"视图范围", "Cancel", "soft", "Plot/xaxis_min",
         [viewRange, viewRangeChange](T &t, MainWindow *w) {
             viewRange(t, w, [&](PlotSettingWidget &d) {
                 viewRangeChange(d);
                 PlotSettingWidgetProbe::buttonBox(d)->button(QDialogButtonBox::Cancel)->click();
             });
         },
         viewRangeRead},
        {"视图范围", "Escape", "soft", "Plot/xaxis_autorange",
         [viewRange, viewRangeChange](T &t, MainWindow *w) {
             viewRange(t, w, [&](PlotSettingWidget &d) {
                 viewRangeChange(d);
                 // The key is sent to the dialog itself, where QDialog turns Escape into reject().
                 // This covers leaving without touching the button box.
                 QTest::keyClick(&d, Qt::Key_Escape);
             });
         },
         viewRangeRead},
        {"设置图例颜色", "取消", "soft", "rainbow",
         [](T &t, MainWindow *w) {
             t.hands.colorAnswers = {QColor(0x12, 0x34, 0x56)};
             t.withDialog(w, "graphicItemColorAct", [](QDialog *d) {
                 auto &dialog = *qobject_cast<GraphicItemColorDialog *>(d);
                 // The colour is really picked here, so the dialog holds a changed row when it is
                 // cancelled. The reader then expects the old background in a dialog opened anew.
                 qobject_cast<QPushButton *>(GraphicItemColorDialogProbe::table(dialog)->cellWidget(0, 1))->click();
                 GraphicItemColorDialogProbe::cancelButton(dialog)->click();
             });
         },
         colourRead},
        {"滤波器设置", "Cancel", "soft", "algorithms/kalmanFilter_Q",
         [filterDialog](T &, MainWindow *w) {
             FilterDialog *d = filterDialog(w);
             clickBox(FilterDialogProbe::kalmanBox(*d), true);
             typeInto(FilterDialogProbe::qEdit(*d), "7");
             // Both filters are changed although only the Kalman Q key is compared in the file;
             // the Dforg box and its N are covered by the reader.
             clickBox(FilterDialogProbe::dforgBox(*d), true);
             typeInto(FilterDialogProbe::nEdit(*d), "80");
             FilterDialogProbe::buttonBox(*d)->button(QDialogButtonBox::Cancel)->click();
         },
         [filterDialog](T &, MainWindow *w) {
             FilterDialog *d = filterDialog(w);
             const QString text = QString("%1 %2, %3 %4")
                                      .arg(FilterDialogProbe::kalmanBox(*d)->isChecked() ? "on" : "off")
                                      .arg(FilterDialogProbe::qEdit(*d)->text())
                                      .arg(FilterDialogProbe::dforgBox(*d)->isChecked() ? "on" : "off")
                                      .arg(FilterDialogProbe::nEdit(*d)->text());
             FilterDialogProbe::buttonBox(*d)->button(QDialogButtonBox::Cancel)->click();
             return text;
         }},
        {"设置测试参数", "取消", "soft", "concentrationparam",
         [slopeProject](T &, MainWindow *w) {
             MotorNewProjectWidget *d = slopeProject(w);
             for (const char *name : {"sampleNameEdit", "wavelengthEdit", "leBeginAbs", "lePixelCount", "leSlopeIntTime"})
                 d->findChild<QLineEdit *>(name)->setText("9");
             d->findChild<QPushButton *>("cancelButton")->click();
         },
         slopeRead},
        {"设置测试参数", "the title bar's close", "soft", "concentrationparam",
         [slopeProject](T &, MainWindow *w) {
             MotorNewProjectWidget *d = slopeProject(w);
             d->findChild<QLineEdit *>("sampleNameEdit")->setText("C");
             d->findChild<QLineEdit *>("lePixelCount")->setText("3");
             // close() sends the same close event as the title bar's button, a path that does not
             // go through the cancel button.
             d->close();
         },
         slopeRead},
        {"电机通信端口设置", "关闭 without 应用", "registry", "MotorGeneration",
         [](T &t, MainWindow *w) {
             w->action("motorComAct")->trigger();
             MotorComWidget *d = t.shownMotorPorts();
             // Inside a lambda an ASSERT leaves only the lambda, and it compiles because the
             // lambda returns void. The test then goes on with its comparisons for this row.
             ASSERT_NE(d, nullptr);
             MotorComWidgetProbe::generationBox(*d)->setCurrentIndex(0);
             MotorComWidgetProbe::screwLengthEdit(*d)->setText("77");
             childNamed<QPushButton>(*d, "closeButton")->click();
         },
         motorPortsRead},
    };

    MainWindow *w = open();
    for (const GivenUp &g : givenUp) {
        SCOPED_TRACE(QString("%1 / %2").arg(g.owner, g.way).toStdString());
        // Both the shown and the stored state are taken anew for each row, because the settings
        // files carry over from one row to the next. The stored text may well be "-" when the key
        // has not been written yet.
        const QString before = g.read(*this, w);
        const QString storedBefore = stored(g.file, g.key);
        g.changeAndGiveUp(*this, w);
        // The file is compared before the dialog is opened again, so that the reading cannot
        // influence the result.
        EXPECT_EQ(stored(g.file, g.key), storedBefore) << g.key;
        EXPECT_EQ(g.read(*this, w), before);
        // Restarting within the loop shows for each row on its own that nothing abandoned comes
        // back at the next start. The new pointer also serves the following row.
        w = restart();
        EXPECT_EQ(g.read(*this, w), before) << "after a restart";
    }
}
