/*
 * Shows the camera settings in a single shared dialog and keeps form, camera and stored text in
 * step. loadSettings() fills the form from the stored text, setShow() sends the form to the open
 * camera, and closeFun() does that and then stores the form. The apply button therefore changes
 * the camera without saving. The camera handle is shared with the camera thread class, and nothing
 * is sent while it is null.
 */
#include "CameraSettingsWidget.h"

#include "ConfigManager.h"
#include "ToupCameraThread.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

CameraSettingsWidget *theDialog = nullptr;

void noTempTint(const int, const int, void *)
{
}

// Makes the edit the validator's parent, because setValidator() does not take ownership; the
// validator is then deleted along with its edit.
QLineEdit *field(QWidget *parent, const QString &text, QValidator *validator)
{
    auto *edit = new QLineEdit(text, parent);
    validator->setParent(edit);
    edit->setValidator(validator);
    return edit;
}

} // namespace

// Builds the dialog on first use, which also loads the stored settings. It is a widget, so the
// call belongs on the GUI thread.
CameraSettingsWidget *CameraSettingsWidget::getInstance()
{
    if (!theDialog)
        theDialog = new CameraSettingsWidget();
    return theDialog;
}

// Null until getInstance() has run; lets a caller look for the dialog without creating it.
CameraSettingsWidget *CameraSettingsWidget::getInstanceIfAny()
{
    return theDialog;
}

// Deletes the dialog, which has no parent to do so. Pointers handed out earlier become invalid,
// and the next getInstance() builds a new one. Without a dialog this does nothing.
void CameraSettingsWidget::resetInstance()
{
    delete theDialog;
    theDialog = nullptr;
}

// Holds the same text as CameraSettings::defaultText(). Both classes repair the same stored value,
// so the two must change together.
QString CameraSettingsWidget::defaultText()
{
    return "0,6,6235,1104,0,0,0,0,1";
}

// Empty fields count, so a blank edit does not shift the ones after it. Any count other than nine
// discards the whole text, not just the faulty part.
QStringList CameraSettingsWidget::fieldsOf(const QString &text, bool *replaced)
{
    QStringList parts = text.split(',', Qt::KeepEmptyParts);
    const bool bad = parts.size() != 9;
    if (replaced)
        *replaced = bad;
    if (bad)
        parts = defaultText().split(',');
    return parts;
}

CameraSettingsWidget::CameraSettingsWidget()
    : QDialog(nullptr)
{
    auto *exposureTime = new QDoubleValidator(0.1, 2000.0, 1);
    exposureTime->setNotation(QDoubleValidator::StandardNotation);
    // The C locale makes the decimal sign a point, as setShow() parses it; a decimal comma would
    // also split the stored text into an extra field.
    exposureTime->setLocale(QLocale::c());
    exposureBox = new QComboBox(this);
    exposureBox->addItems({QStringLiteral("自动曝光"), QStringLiteral("手动曝光")});
    exposureEdit = field(this, "0.1", exposureTime);
    whiteBalanceBox = new QComboBox(this);
    whiteBalanceBox->addItems({QStringLiteral("自动白平衡"), QStringLiteral("手动白平衡")});
    whiteBalanceEdit = field(this, "0", new QIntValidator(-127, 127));
    temperatureEdit = field(this, "6235", new QIntValidator(2000, 15000));
    tintEdit = field(this, "1104", new QIntValidator(200, 2500));
    hueEdit = field(this, "0", new QIntValidator(-180, 180));
    brightnessEdit = field(this, "0", new QIntValidator(-64, 64));
    contrastEdit = field(this, "0", new QIntValidator(-100, 100));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("曝光设置"), exposureBox);
    form->addRow(QStringLiteral("曝光时间(ms)"), exposureEdit);
    form->addRow(QStringLiteral("白平衡设置"), whiteBalanceBox);
    form->addRow(QStringLiteral("白平衡"), whiteBalanceEdit);
    form->addRow(QStringLiteral("色温"), temperatureEdit);
    form->addRow(QStringLiteral("Tint"), tintEdit);
    form->addRow(QStringLiteral("色调"), hueEdit);
    form->addRow(QStringLiteral("亮度"), brightnessEdit);
    form->addRow(QStringLiteral("对比"), contrastEdit);
    auto *apply = new QPushButton(QStringLiteral("应  用"), this);
    auto *close = new QPushButton(QStringLiteral("关  闭"), this);
    apply->setObjectName("applyButton");
    close->setObjectName("closeButton");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(apply);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addStretch();

    connect(apply, &QPushButton::clicked, this, &CameraSettingsWidget::setShow);
    connect(close, &QPushButton::clicked, this, &CameraSettingsWidget::closeFun);
    connect(exposureBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CameraSettingsWidget::autoExposureChange);
    connect(whiteBalanceBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CameraSettingsWidget::autoWhiteBalanceChange);
    // Comes last because it writes into the boxes and edits created above.
    loadSettings();
}

void CameraSettingsWidget::loadSettings()
{
    ConfigManager *config = ConfigManager::getInstance();
    bool replaced = false;
    const QStringList parts = fieldsOf(config->getCameraSettings(), &replaced);
    if (replaced)
        config->setCameraSettings(defaultText());
    // Anything but 1, including text that is no number, selects automatic exposure.
    exposureBox->setCurrentIndex(parts[0].toInt() == 1 ? 1 : 0);
    // The fields go in as text, without conversion, so settingsText() can write them back as they
    // were.
    exposureEdit->setText(parts[1]);
    temperatureEdit->setText(parts[2]);
    tintEdit->setText(parts[3]);
    hueEdit->setText(parts[4]);
    brightnessEdit->setText(parts[5]);
    contrastEdit->setText(parts[6]);
    whiteBalanceEdit->setText(parts[7]);
    const int mode = parts[8].toInt();
    whiteBalanceBox->setCurrentIndex(mode == 1 ? 1 : 0);
    // Called directly because currentIndexChanged is not emitted when the index stays the same,
    // for example when a new form loads mode 0; the edits would then keep their old enabled state.
    autoExposureChange(exposureBox->currentIndex());
    autoWhiteBalanceChange(whiteBalanceBox->currentIndex());
}

// The order must match the positions loadSettings() reads. The default text loaded into the form
// comes back as "0,6,6235,1104,0,0,0,0,1": box index 0 first, 1 last.
QString CameraSettingsWidget::settingsText() const
{
    return QStringList{QString::number(exposureBox->currentIndex()), exposureEdit->text(), temperatureEdit->text(),
                       tintEdit->text(), hueEdit->text(), brightnessEdit->text(), contrastEdit->text(),
                       whiteBalanceEdit->text(), QString::number(whiteBalanceBox->currentIndex())}
        .join(',');
}

// Sends the form to the camera, and with automatic white balance also changes the form. Without an
// open camera both stay as they are.
void CameraSettingsWidget::setShow()
{
    HToupcam handle = ToupCameraThread::cameraHandle.load();
    if (!handle)
        return;
    if (exposureBox->currentIndex() == 0) {
        Toupcam_put_AutoExpoEnable(handle, 1);
    } else {
        Toupcam_put_AutoExpoEnable(handle, 0);
        unsigned min = 0, max = 0, def = 0;
        Toupcam_get_ExpTimeRange(handle, &min, &max, &def);
        bool ok = false;
        // Milliseconds become microseconds: "0.1" gives 100. A time equal to either limit of the
        // range is not sent, and the edit still shows it.
        const double t = QLocale::c().toDouble(exposureEdit->text(), &ok) * 1000.0;
        if (ok && t > double(min) && t < double(max))
            Toupcam_put_ExpoTime(handle, unsigned(t));
    }
    if (whiteBalanceBox->currentIndex() != 0) {
        Toupcam_put_TempTint(handle, temperatureEdit->text().toInt(), tintEdit->text().toInt());
    } else {
        Toupcam_AwbOnce(handle, noTempTint, nullptr);
        int temperature = 0, tint = 0;
        Toupcam_get_TempTint(handle, &temperature, &tint);
        // The camera's own values replace the typed ones, so a later settingsText() stores what
        // the balance gave.
        temperatureEdit->setText(QString::number(temperature));
        tintEdit->setText(QString::number(tint));
    }
    Toupcam_put_Hue(handle, hueEdit->text().toInt());
    Toupcam_put_Brightness(handle, brightnessEdit->text().toInt());
    Toupcam_put_Contrast(handle, contrastEdit->text().toInt());
}

// The order matters: setShow() may rewrite temperature and tint, and the text is taken after that.
// The settings are stored even when no camera is open. close() only hides the dialog, so
// getInstance() keeps returning the same one.
void CameraSettingsWidget::closeFun()
{
    setShow();
    ConfigManager::getInstance()->setCameraSettings(settingsText());
    close();
}

void CameraSettingsWidget::autoExposureChange(int index)
{
    exposureEdit->setEnabled(index != 0);
}

void CameraSettingsWidget::autoWhiteBalanceChange(int index)
{
    whiteBalanceEdit->setEnabled(index != 0);
}
