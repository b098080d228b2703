/*
 * Drives the collect-setting panel through its child widgets and checks three outcomes: what the
 * controls show, what ConfigManager stores and what processingSettings() returns. The fixture
 * gives the panel sandboxed settings and a scripted prompter, so message boxes end up in a list.
 * Several tests change controls, call restart() to rebuild the panel on the same stored settings,
 * and compare again. Controls are found by object name and type, so renaming one in the panel
 * turns the lookup here into a null pointer rather than a failed expectation.
 */
#include "ui/processing/CollectSettingWidget.h"

#include "app/ConfigManager.h"
#include "ScriptedPrompter.h"
#include "SettingsSandbox.h"
#include "TestSupport.h"
#include "app/WorkbenchState.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <memory>

namespace {

// Owns one panel at a time together with what it depends on. The workbench, the prompter and the
// recorded signals belong to the fixture and outlive a restart(); only the panel is replaced and
// the settings restarted.
class CollectSettingPanelTest : public ::testing::Test
{
protected:
    // The order matters: restart() dereferences settings, and the prompter is installed before the
    // first panel exists, so a prompt raised during construction is recorded too.
    void SetUp() override
    {
        settings = std::make_unique<SettingsSandbox>("collectsetting");
        Prompter::setInstance(&prompter);
        restart();
    }
    // Takes things down in reverse: the panel goes while its prompter and settings still exist.
    // The global prompter pointer is then cleared, because it points at a member that dies with
    // the fixture.
    void TearDown() override
    {
        panel.reset();
        Prompter::setInstance(nullptr);
        settings.reset();
    }
    // A new panel on the same soft.ini, as after a restart of the program.
    void restart()
    {
        // The old panel is destroyed before the settings restart, and the new one is built after
        // it, so the new panel can only show what was stored.
        panel.reset();
        settings->restart();
        panel = std::make_unique<CollectSettingWidget>(workbench);
        // Connected after construction, so signals emitted while the panel loads are not recorded.
        // The connections end with the old panel and must be made again for each new one.
        QObject::connect(panel.get(), &CollectSettingWidget::findPeakBoxDisableRequested,
                         [this](bool disabled) { peakBoxDisabled.append(disabled); });
        QObject::connect(panel.get(), &CollectSettingWidget::previewSingleRequested, [this] { ++previews; });
    }
    // Calls the given ConfigManager getter and keeps only its return value, dropping the two
    // doubles. In these tests -1 is seen before anything is stored, 0 for a step switched off and
    // 2 for a step switched on.
    int state(int (ConfigManager::*getter)(double *, double *)) const
    {
        double a = 0, b = 0;
        return (ConfigManager::getInstance()->*getter)(&a, &b);
    }

    std::unique_ptr<SettingsSandbox> settings;
    ScriptedPrompter prompter;
    // Declared before panel, so it is destroyed after it. A running mode chosen in a test still
    // holds for the panel that restart() builds.
    WorkbenchState workbench;
    std::unique_ptr<CollectSettingWidget> panel;
    // Neither this list nor the counter below is cleared by restart(); both collect over the whole
    // test.
    QList<bool> peakBoxDisabled;
    int previews = 0;
};

} // namespace

TEST_F(CollectSettingPanelTest, freshInstallation)
{
    // The second pass runs on a restarted panel. It would fail if merely showing the defaults had
    // stored something that loads differently.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        for (QGroupBox *box : {panel->findChild<QGroupBox *>("autoProcessBox"), panel->findChild<QGroupBox *>("interpBox"), panel->findChild<QGroupBox *>("baselineBox"), panel->findChild<QGroupBox *>("smoothBox"),
                               panel->findChild<QGroupBox *>("derivativeBox"), panel->findChild<QGroupBox *>("normalizationBox")})
            EXPECT_FALSE(box->isChecked()) << box->title().toStdString();
        EXPECT_EQ(panel->findChild<QLineEdit *>("baselineLambdaEdit")->text(), "100000");
        EXPECT_EQ(panel->findChild<QLineEdit *>("smoothLambdaEdit")->text(), "20");
        EXPECT_EQ(panel->findChild<QLineEdit *>("interpStartEdit")->text(), "200");
        EXPECT_EQ(panel->findChild<QLineEdit *>("interpEndEdit")->text(), "3100");
        EXPECT_EQ(panel->findChild<QLabel *>("smoothLambdaLabel")->text(), "lamdba:  ");
        EXPECT_EQ(panel->findChild<QComboBox *>("smoothMethodBox")->itemText(0), "Whatter平滑");
        EXPECT_EQ(panel->findChild<QDoubleSpinBox *>("baselineOrderBox")->value(), 2);
        // Type 5 stands for no normalisation; 0 would not do, since the types follow the index of
        // the method box.
        EXPECT_EQ(panel->processingSettings().normalizationType, 5);
        // Loading wrote nothing.
        EXPECT_EQ(state(&ConfigManager::getInterp), -1);
        restart();
    }
}

TEST_F(CollectSettingPanelTest, baselineOutsideRamanIsRefused)
{
    // The mode is set before the box is checked, because the refusal happens at the moment of
    // checking. Mode 1, used in the next test, lets the same click through.
    workbench.chooseRunningMode(0);
    panel->findChild<QGroupBox *>("autoProcessBox")->setChecked(true);
    panel->findChild<QGroupBox *>("baselineBox")->setChecked(true);
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, "错误");
    EXPECT_EQ(prompter.prompts[0].text, "仅在拉曼模式下支持基线处理功能");
    // The refusal must also undo the click: the box is unchecked again and the stored state is 0,
    // so the restarted panel does not come up with a baseline step.
    EXPECT_FALSE(panel->findChild<QGroupBox *>("baselineBox")->isChecked());
    EXPECT_EQ(state(&ConfigManager::getBaseline), 0);
    restart();
    EXPECT_FALSE(panel->findChild<QGroupBox *>("baselineBox")->isChecked());
}

TEST_F(CollectSettingPanelTest, psalsaKeepsItsMethodAfterARestart)
{
    workbench.chooseRunningMode(1);
    panel->findChild<QGroupBox *>("autoProcessBox")->setChecked(true);
    panel->findChild<QGroupBox *>("baselineBox")->setChecked(true);
    // Switching the method replaces the numbers in the fields as well: lambda goes from 100000 to
    // 600000, and the second parameter from 2 to 0.01.
    panel->findChild<QComboBox *>("baselineMethodBox")->setCurrentIndex(1);
    EXPECT_EQ(panel->findChild<QLineEdit *>("baselineLambdaEdit")->text(), "600000");
    EXPECT_DOUBLE_EQ(panel->findChild<QDoubleSpinBox *>("baselineOrderBox")->value(), 0.01);
    EXPECT_EQ(panel->findChild<QLabel *>("baselineOrderLabel")->text(), "权重:");
    // The method is visible in two stored values: the mode is the box index, 1, while the baseline
    // state is 2, where 0 would mean off.
    EXPECT_EQ(ConfigManager::getInstance()->getBaselineMode(), 1);
    EXPECT_EQ(state(&ConfigManager::getBaseline), 2);
    restart();
    EXPECT_TRUE(panel->findChild<QGroupBox *>("baselineBox")->isChecked());
    EXPECT_EQ(panel->findChild<QComboBox *>("baselineMethodBox")->currentIndex(), 1);
    EXPECT_EQ(panel->findChild<QLabel *>("baselineOrderLabel")->text(), "阶数:");
    EXPECT_EQ(panel->findChild<QLineEdit *>("baselineLambdaEdit")->text(), "600000");
}

TEST_F(CollectSettingPanelTest, normalisationMethodsDriveThePeakSwitchAndFields)
{
    panel->findChild<QGroupBox *>("autoProcessBox")->setChecked(true);
    panel->findChild<QGroupBox *>("normalizationBox")->setChecked(true);
    panel->findChild<QComboBox *>("normalizationMethodBox")->setCurrentIndex(3);
    EXPECT_EQ(panel->processingSettings().normalizationType, 3);
    // Guards the last() calls below, which must not be made on an empty list.
    ASSERT_FALSE(peakBoxDisabled.isEmpty());
    EXPECT_TRUE(peakBoxDisabled.last());
    panel->findChild<QComboBox *>("normalizationMethodBox")->setCurrentIndex(1);
    EXPECT_FALSE(peakBoxDisabled.last());
    // The tests never show the panel, so isVisible() would be false for every field. isHidden()
    // tells an explicitly hidden field from one whose window is just not shown.
    EXPECT_TRUE(panel->findChild<QDoubleSpinBox *>("normalizationPeakBox")->isHidden());
    panel->findChild<QComboBox *>("normalizationMethodBox")->setCurrentIndex(4);
    EXPECT_FALSE(panel->findChild<QDoubleSpinBox *>("normalizationPeakBox")->isHidden());
    EXPECT_FALSE(panel->findChild<QLabel *>("normalizationWidthLabel")->isHidden());
    // The range decides whether the value below survives: a QDoubleSpinBox clamps to its maximum,
    // and with Qt's default of 99.99 the 1001 would become 99.99.
    EXPECT_EQ(panel->findChild<QDoubleSpinBox *>("normalizationPeakBox")->maximum(), 4000);
    EXPECT_EQ(panel->findChild<QDoubleSpinBox *>("normalizationWidthBox")->maximum(), 500);
    panel->findChild<QDoubleSpinBox *>("normalizationPeakBox")->setValue(1001);
    restart();
    // Loading has to bring back the index, the visibility of the fields and the value. Type 4
    // further down also shows that both the master switch and the normalisation box came back
    // checked, as otherwise it would be 5.
    EXPECT_EQ(panel->findChild<QComboBox *>("normalizationMethodBox")->currentIndex(), 4);
    EXPECT_FALSE(panel->findChild<QDoubleSpinBox *>("normalizationPeakBox")->isHidden());
    EXPECT_EQ(panel->findChild<QDoubleSpinBox *>("normalizationPeakBox")->value(), 1001);
    EXPECT_EQ(panel->processingSettings().normalizationType, 4);
    // The master switch off sets no normalisation.
    panel->findChild<QGroupBox *>("autoProcessBox")->setChecked(false);
    EXPECT_EQ(panel->processingSettings().normalizationType, 5);
}

TEST_F(CollectSettingPanelTest, editedInterpolationStartSurvivesARestart)
{
    panel->findChild<QGroupBox *>("autoProcessBox")->setChecked(true);
    panel->findChild<QGroupBox *>("interpBox")->setChecked(true);
    // setText() emits textChanged but not editingFinished, so reading 300 straight afterwards
    // requires the panel to store on each text change.
    panel->findChild<QLineEdit *>("interpStartEdit")->setText("300");
    double start = 0, end = 0;
    EXPECT_EQ(ConfigManager::getInstance()->getInterp(&start, &end), 2);
    EXPECT_EQ(start, 300);
    restart();
    EXPECT_TRUE(panel->findChild<QGroupBox *>("interpBox")->isChecked());
    EXPECT_EQ(panel->findChild<QLineEdit *>("interpStartEdit")->text(), "300");

    // soft.ini as Python's configparser reads it.
    const QString ini = settings->dataDir() + "/soft.ini";
    // Checks the file itself, independently of ConfigManager. float() makes "300" and "300.0"
    // compare alike, whereas the state and the switch are compared as written, so the switch must
    // be lower-case "true". The section name is case-sensitive for configparser; the option names
    // are not.
    const QString out = TestSupport::runPython("import configparser,sys\nc=configparser.ConfigParser()\n"
                                               "c.read(sys.argv[1])\na=c['algorithms']\n"
                                               "print(a['interp'], float(a['interp_start']), a['AutoPress'])",
                                               {ini});
    EXPECT_EQ(out.trimmed(), "2 300.0 true");
}

TEST_F(CollectSettingPanelTest, methodBoxesSurviveARestart)
{
    panel->findChild<QGroupBox *>("autoProcessBox")->setChecked(true);
    panel->findChild<QGroupBox *>("smoothBox")->setChecked(true);
    // The interpolation and derivative boxes stay unchecked here: a method choice is kept even for
    // a step that is off.
    panel->findChild<QComboBox *>("interpMethodBox")->setCurrentIndex(1);
    panel->findChild<QComboBox *>("interpStepBox")->setCurrentIndex(1);
    panel->findChild<QComboBox *>("smoothMethodBox")->setCurrentIndex(1);
    EXPECT_TRUE(panel->findChild<QDoubleSpinBox *>("smoothOrderBox")->isHidden());
    panel->findChild<QComboBox *>("derivativeOrderBox")->setCurrentIndex(1);
    restart();
    EXPECT_EQ(panel->findChild<QComboBox *>("interpMethodBox")->currentIndex(), 1);
    EXPECT_EQ(panel->findChild<QComboBox *>("interpStepBox")->currentText(), "0.5");
    EXPECT_EQ(panel->findChild<QComboBox *>("smoothMethodBox")->currentIndex(), 1);
    EXPECT_TRUE(panel->findChild<QDoubleSpinBox *>("smoothOrderBox")->isHidden());
    EXPECT_EQ(panel->findChild<QComboBox *>("derivativeOrderBox")->currentIndex(), 1);
    // The settings carry the chosen methods whether or not their step is on, so spline and the 0.5
    // step appear with interpolation off. Lambda 20 is the untouched default.
    const ProcessingChainSettings s = panel->processingSettings();
    EXPECT_TRUE(s.splineInterpolation);
    EXPECT_EQ(s.interpStep, 0.5);
    EXPECT_EQ(s.smoothMethod, 1);
    EXPECT_EQ(s.smoothLambda, 20);
}

TEST_F(CollectSettingPanelTest, resetSwitchesEveryStepOffAndReprocesses)
{
    // Without mode 1 the baseline box would refuse the check, and its unchecked state after
    // reset() would prove nothing.
    workbench.chooseRunningMode(1);
    for (QGroupBox *box : {panel->findChild<QGroupBox *>("autoProcessBox"), panel->findChild<QGroupBox *>("interpBox"), panel->findChild<QGroupBox *>("baselineBox"), panel->findChild<QGroupBox *>("smoothBox"),
                           panel->findChild<QGroupBox *>("derivativeBox"), panel->findChild<QGroupBox *>("normalizationBox")})
        box->setChecked(true);
    panel->reset();
    for (QGroupBox *box : {panel->findChild<QGroupBox *>("autoProcessBox"), panel->findChild<QGroupBox *>("interpBox"), panel->findChild<QGroupBox *>("baselineBox"), panel->findChild<QGroupBox *>("smoothBox"),
                           panel->findChild<QGroupBox *>("derivativeBox"), panel->findChild<QGroupBox *>("normalizationBox")})
        EXPECT_FALSE(box->isChecked());
    ConfigManager *s = ConfigManager::getInstance();
    EXPECT_FALSE(s->getAutoPress());
    EXPECT_FALSE(s->getDerivative());
    // Starts as true so that the false expected below must come from the getter.
    bool enable = true;
    int type = 0;
    double peak = 0, width = 0;
    s->getNormalization(&enable, &type, &peak, &width);
    EXPECT_FALSE(enable);
    // Expects 0 rather than -1: the reset stores the steps as off instead of leaving them unset.
    EXPECT_EQ(state(&ConfigManager::getInterp), 0);
    EXPECT_EQ(state(&ConfigManager::getBaseline), 0);
    EXPECT_EQ(state(&ConfigManager::getSmooth), 0);
    EXPECT_EQ(panel->processingSettings().normalizationType, 5);
    // One request in total, although reset() switches off six boxes; the count also covers the
    // checking above, which must not ask for a preview.
    EXPECT_EQ(previews, 1);
    restart();
    EXPECT_FALSE(panel->findChild<QGroupBox *>("autoProcessBox")->isChecked());
    EXPECT_FALSE(panel->findChild<QGroupBox *>("smoothBox")->isChecked());
}

// Every change of a control sends the settings as the controls now show them, the normalisation
// method included, so the acquisition takes what the panel shows for its next frame.
TEST_F(CollectSettingPanelTest, everyControlChangeSendsTheSettingsValue)
{
    // Filled from the present panel only. A restart() in this test would replace the panel and
    // silently end the connection.
    QList<ProcessingChainSettings> sent;
    QObject::connect(panel.get(), &CollectSettingWidget::processingSettingsChanged,
                     [&sent](const ProcessingChainSettings &s) { sent.append(s); });

    panel->findChild<QGroupBox *>("autoProcessBox")->setChecked(true);
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_TRUE(sent.last().autoProcess);
    EXPECT_EQ(sent.last().normalizationType, 5);

    panel->findChild<QGroupBox *>("normalizationBox")->setChecked(true);
    panel->findChild<QComboBox *>("normalizationMethodBox")->setCurrentIndex(2);
    EXPECT_TRUE(sent.last().normalize);
    EXPECT_EQ(sent.last().normalizationType, 2);
    EXPECT_EQ(panel->processingSettings().normalizationType, 2);

    // Method 4 is the one that uses peak and width. Each setValue() sends a complete set, so the
    // last one holds both 1001 and 12.
    panel->findChild<QComboBox *>("normalizationMethodBox")->setCurrentIndex(4);
    panel->findChild<QDoubleSpinBox *>("normalizationPeakBox")->setValue(1001);
    panel->findChild<QDoubleSpinBox *>("normalizationWidthBox")->setValue(12);
    EXPECT_EQ(sent.last().normalizationType, 4);
    EXPECT_DOUBLE_EQ(sent.last().normalizationPeak, 1001.0);
    EXPECT_DOUBLE_EQ(sent.last().normalizationWidth, 12.0);

    panel->findChild<QGroupBox *>("smoothBox")->setChecked(true);
    panel->findChild<QLineEdit *>("smoothLambdaEdit")->setText("31");
    EXPECT_TRUE(sent.last().smooth);
    EXPECT_DOUBLE_EQ(sent.last().smoothLambda, 31.0);

    // The master switch off: no normalisation method.
    panel->findChild<QGroupBox *>("autoProcessBox")->setChecked(false);
    EXPECT_FALSE(sent.last().autoProcess);
    EXPECT_EQ(sent.last().normalizationType, 5);
    // What was sent last is what the panel reads.
    EXPECT_TRUE(sent.last() == panel->processingSettings());
}
