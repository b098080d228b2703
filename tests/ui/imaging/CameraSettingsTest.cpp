/*
 * Checks the path of the camera settings between the stored text, the dialog's form and the calls
 * the camera receives. The text has nine parts separated by commas: exposure mode, exposure time
 * in milliseconds, temperature, tint, hue, brightness, contrast, white balance value and white
 * balance mode. Opening the camera applies the stored text, with or without a dialog as its host,
 * while setShow() and the buttons send what the form holds. The simulated camera logs its calls,
 * so tests clear that log after opening when they want to see just what the dialog does.
 */
#include "CameraSettingsWidgetProbe.h"
#include "CameraFixture.h"
#include "ui/imaging/CameraSettingsWidget.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <memory>

class CameraSettingsTest : public CameraFixture
{
protected:
    void TearDown() override
    {
        // The dialog works on the fixture's camera and withdraws as its host when destroyed, so it
        // has to go first.
        owned.reset();
        CameraFixture::TearDown();
    }
    // The dialog under test, made on first use as the window makes its own.
    CameraSettingsWidget *settingsDialog()
    {
        // Later calls return the same dialog, so a test that changes the stored text afterwards
        // must load it again to see it in the form.
        if (!owned)
            owned = std::make_unique<CameraSettingsWidget>(ownCamera.get());
        return owned.get();
    }
    // The camera opened on the simulated camera, its setting calls then cleared.
    CameraSettingsWidget *openWithCamera()
    {
        ToupcamSim::setFrameSize(64, 48);
        camera()->openCamera(0);
        // Opening applies settings by itself. Without this, those calls would mix with the ones a
        // test provokes through the dialog.
        ToupcamSim::clearLog();
        return settingsDialog();
    }
    // Reads the key with a QSettings of its own, not through the dialog or the store. An absent
    // key gives an empty string.
    QString storedInFile()
    {
        QSettings soft(sandbox->dataDir() + "/soft.ini", QSettings::IniFormat);
        return soft.value("camerasettings").toString();
    }

    std::unique_ptr<CameraSettingsWidget> owned;
};

TEST_F(CameraSettingsTest, AbsentKeyShowsTheDefaultsAndOpeningAppliesThem)
{
    CameraSettingsWidget *dialog = settingsDialog();
    // Index 0 is automatic exposure: opening turns it into AutoExpoEnable with 1, and the time
    // field is disabled because it has no effect in that mode.
    EXPECT_EQ(CameraSettingsWidgetProbe::exposureBox(*dialog)->currentIndex(), 0);
    EXPECT_EQ(CameraSettingsWidgetProbe::exposureEdit(*dialog)->text(), "6");
    EXPECT_FALSE(CameraSettingsWidgetProbe::exposureEdit(*dialog)->isEnabled());
    EXPECT_EQ(CameraSettingsWidgetProbe::temperatureEdit(*dialog)->text(), "6235");
    EXPECT_EQ(CameraSettingsWidgetProbe::tintEdit(*dialog)->text(), "1104");
    for (QLineEdit *zero : {CameraSettingsWidgetProbe::hueEdit(*dialog), CameraSettingsWidgetProbe::brightnessEdit(*dialog), CameraSettingsWidgetProbe::contrastEdit(*dialog), CameraSettingsWidgetProbe::whiteBalanceEdit(*dialog)})
        EXPECT_EQ(zero->text(), "0");
    // Index 1 is the manual mode, in which the temperature and tint fields are sent with
    // put_TempTint.
    EXPECT_EQ(CameraSettingsWidgetProbe::whiteBalanceBox(*dialog)->currentIndex(), 1);
    EXPECT_TRUE(CameraSettingsWidgetProbe::whiteBalanceEdit(*dialog)->isEnabled());
    ToupcamSim::setFrameSize(64, 48);
    camera()->openCamera(0);
    const QStringList calls = settingCalls();
    EXPECT_TRUE(calls.contains("Toupcam_put_AutoExpoEnable|1"));
    EXPECT_TRUE(calls.contains("Toupcam_put_TempTint|6235|1104"));
    EXPECT_EQ(ToupcamSim::autoExposure(), 1);
}

TEST_F(CameraSettingsTest, OpeningOnTheCameraThreadAppliesOnTheGuiThread)
{
    // No dialog exists in this test, so the calls can come from the stored text alone. The leading
    // 1 selects manual exposure, and 500 ms is sent as 500000 microseconds.
    sandbox->store()->setCameraSettings("1,500,7000,900,10,20,30,0,1");
    ToupcamSim::setFrameSize(64, 48);
    ToupCameraThread *c = camera();
    c->start();
    // No further wait follows, so by the time the thread has finished the setting calls must
    // already be in the log.
    ASSERT_TRUE(TestSupport::waitFor([c] { return c->isFinished(); }));
    EXPECT_TRUE(c->isCameraOpen());
    const QStringList calls = settingCalls();
    const QStringList expected = {"Toupcam_put_AutoExpoEnable|0", "Toupcam_get_ExpTimeRange", "Toupcam_put_ExpoTime|500000",
                                  "Toupcam_put_TempTint|7000|900", "Toupcam_put_Hue|10", "Toupcam_put_Brightness|20",
                                  "Toupcam_put_Contrast|30", "Toupcam_AwbInit"};
    // The search begins at the start of the stream, so an earlier call of the same name is passed
    // over. A missing call gives -1, which the assertion stops before mid() uses it.
    const int from = calls.indexOf("Toupcam_put_AutoExpoEnable|0", calls.indexOf("Toupcam_StartPullModeWithCallback"));
    ASSERT_GE(from, 0);
    // mid() runs to the end of the log, so an extra call after the expected eight fails the test
    // as well.
    EXPECT_EQ(calls.mid(from), expected);
}

TEST_F(CameraSettingsTest, AsTheCameraHostTheDialogShowsWhatOpeningApplied)
{
    // Set before the camera opens, because the balance runs during opening and its result is what
    // the form must show afterwards.
    ToupcamSim::setAwbResult(5412, 987);
    CameraSettingsWidget *dialog = settingsDialog();
    ownCamera->setSettingsHost(dialog);
    // Stored after the dialog was built: opening loads it into the form.
    sandbox->store()->setCameraSettings("1,500,7000,900,10,20,30,4,0");
    ToupcamSim::setFrameSize(64, 48);
    ToupCameraThread *c = camera();
    c->start();
    ASSERT_TRUE(TestSupport::waitFor([c] { return c->isFinished(); }));
    EXPECT_EQ(CameraSettingsWidgetProbe::exposureBox(*dialog)->currentIndex(), 1);
    EXPECT_EQ(CameraSettingsWidgetProbe::exposureEdit(*dialog)->text(), "500");
    EXPECT_EQ(CameraSettingsWidgetProbe::hueEdit(*dialog)->text(), "10");
    // The white balance value is still shown in automatic mode, although its field does not decide
    // the result there.
    EXPECT_EQ(CameraSettingsWidgetProbe::whiteBalanceEdit(*dialog)->text(), "4");
    EXPECT_EQ(CameraSettingsWidgetProbe::whiteBalanceBox(*dialog)->currentIndex(), 0);
    // Automatic white balance: the camera's values replace the stored ones in the form.
    EXPECT_EQ(CameraSettingsWidgetProbe::temperatureEdit(*dialog)->text(), "5412");
    EXPECT_EQ(CameraSettingsWidgetProbe::tintEdit(*dialog)->text(), "987");
    const QStringList calls = settingCalls();
    EXPECT_TRUE(calls.contains("Toupcam_put_ExpoTime|500000"));
    EXPECT_TRUE(calls.contains("Toupcam_AwbOnce"));
    EXPECT_EQ(calls.last(), "Toupcam_AwbInit");

    // A dialog that goes away stops being the host; opening again applies the stored text alone.
    owned.reset();
    EXPECT_EQ(ownCamera->settingsHost(), nullptr);
    ownCamera->stopCamera();
    // Cleared so that the contrast call found below must come from the second opening.
    ToupcamSim::clearLog();
    camera()->openCamera(0);
    EXPECT_TRUE(settingCalls().contains("Toupcam_put_Contrast|30"));
}

TEST_F(CameraSettingsTest, StoredTextsTable)
{
    struct Case
    {
        const char *stored;
        unsigned rangeMin, rangeMax;
        QString expectedExposureCall; // empty: none
        int whiteBalanceIndex;
        // True when the text cannot be used and loading replaces it in the file with the defaults.
        bool rewritten;
    };
    // The first text has three parts instead of nine and is replaced. 0.1 ms is 100 microseconds
    // and 2000 ms is 2000000, exactly the limits of the range, and neither is sent: a time must
    // lie strictly between them. In the last row the white balance mode 5 is no entry of the box,
    // which then shows index 0, yet the stored text stays as it is.
    const Case cases[] = {
        {"0,6,6235", 100, 2000000, "", 1, true},
        {"1,0.1,6235,1104,0,0,0,0,1", 100, 2000000, "", 1, false},
        {"1,2000,6235,1104,0,0,0,0,1", 100, 2000000, "", 1, false},
        {"1,500,6235,1104,0,0,0,0,1", 100, 2000000, "Toupcam_put_ExpoTime|500000", 1, false},
        {"1,500,6235,1104,0,0,0,0,5", 100, 2000000, "Toupcam_put_ExpoTime|500000", 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        sandbox->store()->setCameraSettings(c.stored);
        ToupcamSim::setExposureRange(c.rangeMin, c.rangeMax, 6000);
        CameraSettingsWidget *dialog = openWithCamera();
        // The dialog is built once and reused for the later rows, so each new text has to be
        // loaded explicitly.
        dialog->loadSettings();
        EXPECT_EQ(storedInFile(), c.rewritten ? CameraSettingsWidget::defaultText() : QString(c.stored));
        EXPECT_EQ(CameraSettingsWidgetProbe::whiteBalanceBox(*dialog)->currentIndex(), c.whiteBalanceIndex);
        dialog->setShow();
        const QStringList calls = settingCalls().filter("Toupcam_put_ExpoTime");
        if (c.expectedExposureCall.isEmpty())
            EXPECT_TRUE(calls.isEmpty()) << calls.join(';').toStdString();
        else
            EXPECT_EQ(calls, QStringList{c.expectedExposureCall});
        // Closes the camera so that the next row opens it afresh with its own exposure range.
        ownCamera->stopCamera();
    }
}

TEST_F(CameraSettingsTest, FieldsRefuseWhatTheirRangeForbids)
{
    CameraSettingsWidget *dialog = settingsDialog();
    CameraSettingsWidgetProbe::brightnessEdit(*dialog)->clear();
    // Typed key by key, since setText() is not held back by a validator. The third key would make
    // 100, which is beyond the brightness range, so 10 remains; contrast accepts the same keys.
    QTest::keyClicks(CameraSettingsWidgetProbe::brightnessEdit(*dialog), "100");
    EXPECT_EQ(CameraSettingsWidgetProbe::brightnessEdit(*dialog)->text(), "10");
    CameraSettingsWidgetProbe::contrastEdit(*dialog)->clear();
    QTest::keyClicks(CameraSettingsWidgetProbe::contrastEdit(*dialog), "100");
    EXPECT_EQ(CameraSettingsWidgetProbe::contrastEdit(*dialog)->text(), "100");
    CameraSettingsWidgetProbe::exposureBox(*dialog)->setCurrentIndex(1);
    EXPECT_TRUE(CameraSettingsWidgetProbe::exposureEdit(*dialog)->isEnabled());
    // The two boxes work in the same sense: index 0 is automatic and locks the value field, index
    // 1 is manual and frees it.
    CameraSettingsWidgetProbe::whiteBalanceBox(*dialog)->setCurrentIndex(0);
    EXPECT_FALSE(CameraSettingsWidgetProbe::whiteBalanceEdit(*dialog)->isEnabled());
}

TEST_F(CameraSettingsTest, AutomaticWhiteBalanceWritesTheCameraValuesBack)
{
    ToupcamSim::setAwbResult(5412, 987);
    CameraSettingsWidget *dialog = openWithCamera();
    CameraSettingsWidgetProbe::whiteBalanceBox(*dialog)->setCurrentIndex(0);
    dialog->findChild<QPushButton *>("applyButton")->click();
    EXPECT_EQ(CameraSettingsWidgetProbe::temperatureEdit(*dialog)->text(), "5412");
    EXPECT_EQ(CameraSettingsWidgetProbe::tintEdit(*dialog)->text(), "987");
    const QStringList calls = settingCalls();
    // Temperature and tint are read after the balance has run, or the form would get the values
    // from before it.
    EXPECT_LT(calls.indexOf("Toupcam_AwbOnce"), calls.indexOf("Toupcam_get_TempTint"));
    // Sending the old field values in automatic mode would overwrite what the camera has just
    // found.
    EXPECT_TRUE(calls.filter("Toupcam_put_TempTint").isEmpty());
}

TEST_F(CameraSettingsTest, CloseStoresTheNineTextsAsTyped)
{
    CameraSettingsWidget *dialog = openWithCamera();
    // Shown first, so that the later check for a hidden dialog depends on the close button.
    dialog->show();
    CameraSettingsWidgetProbe::exposureBox(*dialog)->setCurrentIndex(1);
    CameraSettingsWidgetProbe::exposureEdit(*dialog)->setText("12.5");
    CameraSettingsWidgetProbe::whiteBalanceBox(*dialog)->setCurrentIndex(1);
    CameraSettingsWidgetProbe::temperatureEdit(*dialog)->setText("7000");
    CameraSettingsWidgetProbe::tintEdit(*dialog)->setText("900");
    CameraSettingsWidgetProbe::hueEdit(*dialog)->setText("-5");
    CameraSettingsWidgetProbe::brightnessEdit(*dialog)->setText("3");
    // The leading zero tells text from number: the file keeps 010 while the camera receives 10.
    CameraSettingsWidgetProbe::contrastEdit(*dialog)->setText("010");
    CameraSettingsWidgetProbe::whiteBalanceEdit(*dialog)->setText("4");
    dialog->findChild<QPushButton *>("closeButton")->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(storedInFile(), "1,12.5,7000,900,-5,3,010,4,1");
    EXPECT_EQ(ToupcamSim::contrast(), 10);
    // 12.5 ms times 1000 gives 12500 microseconds, so the decimal part is not lost on the way.
    EXPECT_EQ(ToupcamSim::exposureTime(), 12500u);
}

TEST_F(CameraSettingsTest, WithoutACameraNothingIsSentButTheTextIsStored)
{
    CameraSettingsWidget *dialog = settingsDialog();
    CameraSettingsWidgetProbe::hueEdit(*dialog)->setText("17");
    dialog->setShow();
    dialog->closeFun();
    // Looks at the complete log and not just the setting calls, so any call to the camera library
    // would fail here.
    EXPECT_TRUE(ToupcamSim::callLog().isEmpty());
    // The typed hue is the fifth part; the other eight are the defaults.
    EXPECT_EQ(storedInFile(), "0,6,6235,1104,17,0,0,0,1");
}
