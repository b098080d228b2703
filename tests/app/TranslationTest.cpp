/*
 * Checks that a language number leads to the right translation table and that the tables hold the
 * expected texts. Most tests register the compiled-in resources, load a table into a QTranslator
 * and look texts up by context and source, without touching the application's language. Where a
 * text is produced by other code or by Qt's widgets, the translator is installed in the
 * application first and removed before the next language. The last test reads the English source
 * table itself and searches it for counts that cannot agree with their noun.
 */
#include "app/CommandReport.h"
#include "app/Translation.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>

// Outside any namespace, as the resource initialiser requires.
static void initTranslations()
{
    // Resources linked in from a static library may stay unregistered without this call, so the
    // tests that load the program's own tables make it first. Each makes it for itself and so also
    // works when run alone through a filter.
    Q_INIT_RESOURCE(translations);
}

TEST(Translation, TheLanguageValueChoosesTheTable)
{
    // 1, 2 and 3 are Simplified Chinese, Traditional Chinese and English. 0 and numbers outside
    // that range, here 4 and -1, fall back to the Simplified table, so a bad stored value still
    // gives a usable interface.
    const struct { int language; const char *resource; } cases[] = {
        {0, ":/kelvora/i18n/zh_CN.qm"}, {1, ":/kelvora/i18n/zh_CN.qm"}, {2, ":/kelvora/i18n/zh_TW.qm"},
        {3, ":/kelvora/i18n/en_US.qm"}, {4, ":/kelvora/i18n/zh_CN.qm"}, {-1, ":/kelvora/i18n/zh_CN.qm"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Translation::resourceForLanguage(c.language), c.resource) << c.language;
}

TEST(Translation, EveryTableIsCompiledIntoTheResources)
{
    initTranslations();
    const struct { int language; const char *closeTitle; } cases[] = {
        {1, "关闭?"}, {2, "關閉?"}, {3, "Close?"},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(QFile::exists(Translation::resourceForLanguage(c.language))) << c.language;
        // A new translator for each row keeps an earlier table from answering for a later one.
        QTranslator translator;
        ASSERT_TRUE(Translation::load(translator, c.language)) << c.language;
        // QTranslator gives a null string for a missing entry, not the source text. The Simplified
        // row therefore passes only if its table really holds "关闭?", although the translation
        // equals the source.
        EXPECT_EQ(translator.translate("MainWindow", "关闭?"), QString::fromUtf8(c.closeTitle)) << c.language;
    }
}

TEST(Translation, TheDialogsOfTheMeasurementsAndTheDeviceRefusalsAreTranslated)
{
    initTranslations();
    // A lookup needs both the context and the source to match, so moving a text to another class
    // or changing one punctuation mark in it loses the translation. The %1 markers are compared
    // unfilled: a translation that drops or renumbers one fails here.
    const struct { const char *context; const char *source; const char *english; const char *traditional; } cases[] = {
        {"MainWindow", "修改光谱拼接点", "Change splice points", "修改光譜拼接點"},
        {"MainWindow", "请先停止采集。", "Stop the acquisition first.", "請先停止採集。"},
        {"SplicePointsSettingDlg", "光谱拼接点设置", "Splice point settings", "光譜拼接點設定"},
        {"SplicePointsSettingDlg", "应用", "Apply", "套用"},
        {"TimeSequenceDialog", "开始时序采集", "Start time series", "開始時序採集"},
        {"SequenceIntensityDialog", "添加范围", "Add range", "新增範圍"},
        {"TimeSeriesSettingPanel", "环境温度监测", "Ambient temperature", "環境溫度監測"},
        {"WelcomeDialog", "下次不再显示", "Do not show again", "下次不再顯示"},
        {"CalibrateDialog", "硅片", "Silicon", "矽片"},
        {"DarkCalibrateDialog", "暗光谱校准完成。", "Dark spectrum calibration finished.", "暗光譜校準完成。"},
        {"PeriodCollectWidget", "开始周期采集", "Start periodic acquisition", "開始週期採集"},
        {"PeriodCollectWidget", "保存最多需要3分钟时间，请耐心等待\n\n点击确认开始保存",
         "Saving can take up to 3 minutes, please wait\n\nClick OK to start saving",
         "儲存最多需要3分鐘時間，請耐心等待\n\n點選確認開始儲存"},
        {"DeviceSession", "光谱仪未接受积分时间%1us(错误码%2)。",
         "The spectrometer did not accept the integration time %1 us (error code %2).", "光譜儀未接受積分時間%1us(錯誤碼%2)。"},
        {"DeviceSession", "光谱仪未接受累计积分模式%1、检测器曝光时间%2us(错误码%3)。",
         "The spectrometer did not accept segmented integration mode %1 with slice time %2 us (error code %3).",
         "光譜儀未接受累計積分模式%1、檢測器曝光時間%2us(錯誤碼%3)。"},
        {"DeviceSession", "激光器未接受打开命令(错误码%1)。", "The laser did not accept the switch-on command (error code %1).",
         "雷射器未接受開啟命令(錯誤碼%1)。"},
        {"DeviceSession", "激光器未接受关闭命令(错误码%1)。", "The laser did not accept the switch-off command (error code %1).",
         "雷射器未接受關閉命令(錯誤碼%1)。"},
        // The progress window's Cancel and the notice of points left out of an exported file.
        {"Prompter", "取消", "Cancel", "取消"},
        {"DataSourcePanel", "%1 个点的值不是有限数（NaN 或无穷大），未写入文件：%2",
         "%1 point(s) whose value is not a finite number (NaN or infinity) were left out of the file: %2",
         "%1 個點的值不是有限數（NaN 或無窮大），未寫入檔案：%2"},
        {"DataSourcePanel", "第 %1 点（x = %2，y = %3）", "point %1 (x = %2, y = %3)", "第 %1 點（x = %2，y = %3）"},
        {"DataSourcePanel", "没有一个点的值是有限数。", "No point has a finite value.", "沒有一個點的值是有限數。"},
    };
    // The three tables are asked directly and never installed, so they can be loaded side by side
    // and the other tests' language stays as it was.
    QTranslator english, traditional, simplified;
    ASSERT_TRUE(Translation::load(english, 3));
    ASSERT_TRUE(Translation::load(traditional, 2));
    ASSERT_TRUE(Translation::load(simplified, 1));
    // Expectations report the source and let the loop go on, so one run lists every text that is
    // wrong.
    for (const auto &c : cases) {
        EXPECT_EQ(english.translate(c.context, c.source), QString::fromUtf8(c.english)) << c.source;
        EXPECT_EQ(traditional.translate(c.context, c.source), QString::fromUtf8(c.traditional)) << c.source;
        // These sources are written in Simplified Chinese, so the source itself is the expected
        // text and the rows need no fourth column.
        EXPECT_EQ(simplified.translate(c.context, c.source), QString::fromUtf8(c.source)) << c.source;
    }
}

// The stage's causes of a failed move, the slope measurement's ends and the panorama's failure,
// in the three languages.
TEST(Translation, TheStagesCausesAndTheMeasurementsEndsAreTranslated)
{
    initTranslations();
    // The messages put %5 directly after a number, as in "%2%5", so the English unit brings its
    // own leading space: 120 followed by " steps" reads "120 steps", while the Chinese "步" joins
    // on without one. Trimming that entry in the table would run number and unit together.
    const struct { const char *context; const char *source; const char *english; const char *traditional; } cases[] = {
        {"StageFailure", "目标位置超出移动平台行程：%1轴目标%2%5，行程%3–%4%5",
         "Target beyond the stage's travel: %1 axis target %2%5, travel %3–%4%5", "目標位置超出移動平台行程：%1軸目標%2%5，行程%3–%4%5"},
        {"StageFailure", "%1轴尚未回零，请先复位移动平台", "The %1 axis has not been homed: reset the stage first",
         "%1軸尚未回零，請先復位移動平台"},
        {"StageFailure", "电机无应答(电机通信端口：%1)，请检查电机电源、连线和端口设置",
         "The motor does not answer (motor port: %1): check the motor's power, its cable and the port setting",
         "電機無應答(電機通信端口：%1)，請檢查電機電源、連線和端口設置"},
        {"StageFailure", "未选择移动平台类型", "No stage kind is chosen", "未選擇移動平台類型"},
        {"StageFailure", "步", " steps", "步"},
        {"SlopeSequence", "未选择扫描文件夹，测量已取消", "No folder was chosen for the scan; the measurement was cancelled",
         "未選擇掃描資料夾，測量已取消"},
        {"SlopeGraphWidget", "扫描未完成，测量已停止", "The scan did not finish; the measurement was stopped",
         "掃描未完成，測量已停止"},
        {"PanoramaCamera", "平台移动失败，全景图未保存：%1", "The stage did not move; the panorama was not saved: %1",
         "平台移動失敗，全景圖未保存：%1"},
    };
    QTranslator english, traditional, simplified;
    // An unloaded translator would answer every lookup with a null string, so a failed load ends
    // the test here instead of failing row after row.
    ASSERT_TRUE(Translation::load(english, 3));
    ASSERT_TRUE(Translation::load(traditional, 2));
    ASSERT_TRUE(Translation::load(simplified, 1));
    for (const auto &c : cases) {
        EXPECT_EQ(english.translate(c.context, c.source), QString::fromUtf8(c.english)) << c.source;
        EXPECT_EQ(traditional.translate(c.context, c.source), QString::fromUtf8(c.traditional)) << c.source;
        EXPECT_EQ(simplified.translate(c.context, c.source), QString::fromUtf8(c.source)) << c.source;
    }
}

// The scan's report counts what it found in the language's own way: English says "1 device" and
// "2 devices"; the Chinese texts have one form for every count.
TEST(Translation, TheScanReportCountsTheDevicesInTheLanguagesPluralForm)
{
    initTranslations();
    // The count 11 shows that English takes the singular for exactly 1, not for numbers ending in
    // 1: 1 gives "1 device", 11 gives "11 devices". The Chinese rows pair 1 with a larger count to
    // show the same form for both.
    const struct { int language; int found; const char *text; } cases[] = {
        {3, 1, "USB: done, 1 device found"},      {3, 2, "USB: done, 2 devices found"},
        {3, 11, "USB: done, 11 devices found"},   {2, 1, "USB：完成，找到1台設備"},
        {2, 3, "USB：完成，找到3台設備"},          {1, 1, "USB：完成，找到1台设备"},
        {1, 2, "USB：完成，找到2台设备"},
    };
    for (const auto &c : cases) {
        QTranslator translator;
        ASSERT_TRUE(Translation::load(translator, c.language)) << c.language;
        // The report is given no translator, so the table has to be installed in the application
        // before the text is asked for.
        QCoreApplication::installTranslator(&translator);
        CommandReport report;
        EXPECT_EQ(report.scanEnded("USB", c.found), QString::fromUtf8(c.text)) << c.language << " " << c.found;
        // Taken out before the next row installs its own, so that each row is answered by its own
        // table alone.
        QCoreApplication::removeTranslator(&translator);
    }
}

TEST(Translation, AFirstStartSpeaksTheSystemsLanguage)
{
    // The script outweighs the territory: zh_Hant_CN gives Traditional although zh_CN gives
    // Simplified. A language without a table of its own, such as de_DE, gets English. The "C"
    // locale names no language and gives 0, which the table choice above turns into Simplified.
    const struct { const char *locale; int language; } cases[] = {
        {"C", 0},          {"en_US", 3}, {"en_GB", 3}, {"zh_CN", 1}, {"zh_SG", 1},
        {"zh_TW", 2},      {"zh_HK", 2}, {"zh_MO", 2}, {"zh_Hant_CN", 2}, {"de_DE", 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Translation::languageForLocale(QLocale(QString::fromLatin1(c.locale))), c.language) << c.locale;
}

TEST(Translation, ALanguageChangeIsToldInTheLanguageChosen)
{
    initTranslations();
    const struct { int language; const char *notice; } cases[] = {
        {1, "界面语言将在软件重启后生效"},
        {2, "介面語言將在軟體重啟後生效"},
        {3, "The interface language takes effect after the software restarts"},
    };
    // The language is passed with each call and no translator is installed, so the notice can
    // appear in the new language while the running interface still shows the old one.
    for (const auto &c : cases)
        EXPECT_EQ(Translation::translated(c.language, "MainWindow", "界面语言将在软件重启后生效"),
                  QString::fromUtf8(c.notice)) << c.language;
    // A text no table holds shows as it is written.
    EXPECT_EQ(Translation::translated(3, "MainWindow", "no such text"), QStringLiteral("no such text"));
}

// The toolkit's own texts follow the interface: standard buttons and the file dialog's fields in
// the catalogue the system's toolkit translations ship for each language (the texts below are
// those of Debian's qtbase_zh_CN and qtbase_zh_TW).
TEST(Translation, TheToolkitsButtonsAndFileDialogsSpeakTheInterfacesLanguage)
{
    const struct { int language; const char *ok; const char *cancel; const char *close; const char *lookIn; } cases[] = {
        {1, "确定", "取消", "关闭", "查找范围："},
        {2, "確定", "取消", "關閉", "尋找於："},
        {3, "OK", "Cancel", "Close", "Look in:"},
    };
    for (const auto &c : cases) {
        QTranslator translator;
        // This loads Qt's own catalogue, not the program's tables, so the resources are not
        // registered here. The load must succeed for English too, although its texts are the ones
        // Qt is written in.
        ASSERT_TRUE(Translation::loadToolkit(translator, c.language)) << c.language;
        // Installed before any widget is built, because the standard buttons and labels take their
        // texts during construction.
        QCoreApplication::installTranslator(&translator);
        QMessageBox box(QMessageBox::Question, "t", "q", QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Close);
        // The texts are compared whole, so a mnemonic ampersand left in a button's text would
        // fail.
        EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QString::fromUtf8(c.ok)) << c.language;
        EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QString::fromUtf8(c.cancel)) << c.language;
        EXPECT_EQ(box.button(QMessageBox::Close)->text(), QString::fromUtf8(c.close)) << c.language;
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), QString::fromUtf8(c.ok)) << c.language;
        QFileDialog dialog(nullptr, "t");
        // A native dialog belongs to the platform and has no Qt label to look at; this option
        // makes Qt build its own widgets.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // "lookInLabel" is the object name Qt gives the label inside its own dialog. It is found
        // by that name alone, so the pointer is checked before it is used.
        auto *lookIn = dialog.findChild<QLabel *>("lookInLabel");
        ASSERT_NE(lookIn, nullptr);
        EXPECT_EQ(lookIn->text(), QString::fromUtf8(c.lookIn)) << c.language;
        QCoreApplication::removeTranslator(&translator);
    }
}

// The texts the program wrote in Chinese only, now through the tables: the semi-quantitative
// page's checks, the calibration's errors and restart notes, the TEC input error, the time
// series' file filter, and the plots' intensity and axis titles.
TEST(Translation, TheMessagesOnceWrittenInChineseOnlySpeakEveryLanguage)
{
    initTranslations();
    // Lookups are case-sensitive and separate for each context: "Intensity" and "intensity" are
    // two entries, and "Raman Shift(cm-1)" needs one under Waterfall and another under
    // VisualizePanel. Some sources here are English, and their English translation simply repeats
    // them.
    const struct { const char *context; const char *source; const char *english; const char *traditional; } cases[] = {
        {"WidgetSemiQuantitative", "请输入信噪比！", "Enter the signal-to-noise ratio.", "請輸入信噪比！"},
        {"WidgetSemiQuantitative", "半定量计算结果保存失败!", "The semi-quantitative results could not be saved.", "半定量計算結果儲存失敗!"},
        {"MainWindow", "没有发现校准数据", "No calibration data found", "沒有發現校準資料"},
        {"MainWindow", "未知的校准物质", "Unknown calibration substance", "未知的校準物質"},
        {"IntensityCalibrateDialog", "重启软件后，校准才生效。", "The calibration takes effect after the software restarts.",
         "重新啟動軟體後，校準才生效。"},
        {"MultiChannelTECItem", "输入无效！请检查您的输入。", "Invalid input. Please check what you entered.", "輸入無效！請檢查您的輸入。"},
        {"TimeSeriesSettingPanel", "CSV文件 (*.csv)", "CSV files (*.csv)", "CSV檔案 (*.csv)"},
        {"DataSourcePanel", "导出完成,共%1个文件", "Export finished, files written: %1", "匯出完成,共%1個檔案"},
        {"VisualizePanel", "Intensity", "Intensity", "強度"},
        {"WT3DPlotBase", "intensity", "intensity", "強度"},
        {"WT3DPlotBase", "time", "time", "時間"},
        {"Waterfall", "Raman Shift(cm-1)", "Raman Shift(cm-1)", "拉曼位移(cm-1)"},
        {"VisualizePanel", "Raman Shift(cm-1)", "Raman Shift(cm-1)", "拉曼位移(cm-1)"},
        {"VisualizePanel", "Wavelength(nm)", "Wavelength(nm)", "波長(nm)"},
        {"VisualizePanel", "Pixel", "Pixel", "像素"},
        {"VisualizePanel", "Wave Number(cm-1)", "Wave Number(cm-1)", "波數(cm-1)"},
        {"NonlinearCalibrationDataManager", "波长(nm)", "Wavelength (nm)", "波長(nm)"},
        {"CameraSettingsWidget", "色偏", "Tint", "色偏"},
        {"MainWindow", "面阵光谱", "Area sensor spectra", "面陣光譜"},
        {"AddToBaseDialog", "加入数据库", "Add to library", "加入資料庫"},
    };
    QTranslator english, traditional, simplified;
    ASSERT_TRUE(Translation::load(english, 3));
    ASSERT_TRUE(Translation::load(traditional, 2));
    ASSERT_TRUE(Translation::load(simplified, 1));
    // The Simplified table is left out of this loop because the source is not always the
    // Simplified text: "Intensity" has to become "强度". Two such entries are checked after the
    // loop.
    for (const auto &c : cases) {
        EXPECT_EQ(english.translate(c.context, c.source), QString::fromUtf8(c.english)) << c.source;
        EXPECT_EQ(traditional.translate(c.context, c.source), QString::fromUtf8(c.traditional)) << c.source;
    }
    EXPECT_EQ(simplified.translate("VisualizePanel", "Intensity"), QString::fromUtf8("强度"));
    EXPECT_EQ(simplified.translate("WT3DPlotBase", "intensity"), QString::fromUtf8("强度"));
}

// A count in the English table agrees with its noun: a number written before a plural ("%1
// averages", "1 averages") is only in a plural message, whose forms say "1 average" too; other
// messages name the noun before the count ("averages 1"). A part of a whole ("2 of 32 spectra")
// counts the whole, which is more than one where it is said.
TEST(Translation, NoEnglishCountStandsBeforeAPluralItCannotAgreeWith)
{
    // The .ts source is read instead of the compiled table because it marks plural messages with
    // numerus="yes", which the search depends on.
    QFile file(TestSupport::sourceDir() + QStringLiteral("/resources/translations/en_US.ts"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString ts = QString::fromUtf8(file.readAll());
    // The first group is filled only for a plural message. The lazy match stops at the first
    // closing tag, so neighbouring messages are not swallowed as one, and the dot has to match
    // line breaks because a message spans several lines.
    static const QRegularExpression message(QStringLiteral("<message( numerus=\"yes\")?>(.*?)</message>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression translation(QStringLiteral("<translation[^>]*>(.*?)</translation>"),
                                                QRegularExpression::DotMatchesEverythingOption);
    // "%1 averages" matches, while "averages %1" does not. In "%1 of %2 spectra" the lookbehind
    // excuses %2, and %1 is not followed by a listed noun. "%1 point(s)" passes as well, since
    // "points" never appears in it. A new counted noun has to be added to this list to be covered.
    static const QRegularExpression countedPlural(
        QStringLiteral("(?<!of )(?<!of the )%\\d+ (averages|files|frames|records|spectra|peaks|points|devices|times)\\b"));
    // Offending texts are collected rather than failing at the first, so the message shows them
    // all.
    QStringList disagreeing;
    for (auto it = message.globalMatch(ts); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty())
            continue; // a plural message: its forms agree with the count
        // A message without a translation element gives an empty string here, which cannot match
        // the pattern.
        const QString text = translation.match(m.captured(2)).captured(1);
        if (countedPlural.match(text).hasMatch())
            disagreeing << text;
    }
    EXPECT_EQ(disagreeing, QStringList()) << disagreeing.join("\n").toStdString();
}
