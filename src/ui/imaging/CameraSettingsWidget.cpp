/*
 * Edits the camera settings in a form and moves them between three places: the stored text, the
 * controls and the camera. loadSettings fills the controls from the store, fields reads them back
 * in the same order, and applyForm sends them to a camera. When the camera opens,
 * applyStoredSettings runs load and apply in turn; the apply button only sends, while the close
 * button sends, stores and closes. The order of the nine fields is fixed by position, so
 * loadSettings and fields must change together.
 */
#include "ui/imaging/CameraSettingsWidget.h"

#include "imaging/camera/CameraSettings.h"
#include "app/ConfigManager.h"
#include "imaging/camera/ToupCameraThread.h"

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

QLineEdit *field(QWidget *parent, const QString &text, QValidator *validator)
{
    auto *edit = new QLineEdit(text, parent);
    // The validators are created without a parent; this hands each one to its edit, which then
    // deletes it.
    validator->setParent(edit);
    edit->setValidator(validator);
    return edit;
}

} // namespace

QString CameraSettingsWidget::defaultText()
{
    return CameraSettings::defaultText();
}

QStringList CameraSettingsWidget::fieldsOf(const QString &text, bool *replaced)
{
    return CameraSettings::fieldsOf(text, replaced);
}

CameraSettingsWidget::CameraSettingsWidget(ToupCameraThread *camera, QWidget *parent)
    : QDialog(parent), camera(camera)
{
    setWindowTitle(tr("摄像头设置"));
    auto *exposureTime = new QDoubleValidator(0.1, 2000.0, 1);
    exposureTime->setNotation(QDoubleValidator::StandardNotation);
    // The C locale makes the dot the decimal point on every system. The settings are joined with
    // commas, so a decimal comma as in "0,5" would split one value into two fields.
    exposureTime->setLocale(QLocale::c());
    exposureBox = new QComboBox(this);
    exposureBox->addItems({tr("自动曝光"), tr("手动曝光")});
    exposureEdit = field(this, "0.1", exposureTime);
    whiteBalanceBox = new QComboBox(this);
    whiteBalanceBox->addItems({tr("自动白平衡"), tr("手动白平衡")});
    whiteBalanceEdit = field(this, "0", new QIntValidator(-127, 127));
    temperatureEdit = field(this, "6235", new QIntValidator(2000, 15000));
    tintEdit = field(this, "1104", new QIntValidator(200, 2500));
    hueEdit = field(this, "0", new QIntValidator(-180, 180));
    brightnessEdit = field(this, "0", new QIntValidator(-64, 64));
    contrastEdit = field(this, "0", new QIntValidator(-100, 100));

    auto *form = new QFormLayout;
    form->addRow(tr("曝光设置"), exposureBox);
    form->addRow(tr("曝光时间(ms)"), exposureEdit);
    form->addRow(tr("白平衡设置"), whiteBalanceBox);
    form->addRow(tr("白平衡"), whiteBalanceEdit);
    form->addRow(tr("色温"), temperatureEdit);
    // The white balance's green-magenta shift beside its colour temperature.
    form->addRow(tr("色偏"), tintEdit);
    form->addRow(tr("色调"), hueEdit);
    form->addRow(tr("亮度"), brightnessEdit);
    form->addRow(tr("对比"), contrastEdit);
    auto *apply = new QPushButton(tr("应  用"), this);
    auto *close = new QPushButton(tr("关  闭"), this);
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
    // Runs last, because it needs all the controls to exist.
    loadSettings();
}

CameraSettingsWidget::~CameraSettingsWidget()
{
    // Another host may have taken over since; only this dialog's own registration is withdrawn.
    // The pointer is null once the camera is gone.
    if (camera && camera->settingsHost() == this)
        camera->setSettingsHost(nullptr);
}

void CameraSettingsWidget::applyStoredSettings(ToupCameraThread &opened)
{
    loadSettings();
    applyForm(opened);
}

void CameraSettingsWidget::loadSettings()
{
    const QStringList parts = CameraSettings::loadStored();
    // Any value other than 1, unreadable text included, selects automatic exposure.
    exposureBox->setCurrentIndex(parts[0].toInt() == 1 ? 1 : 0);
    // setText bypasses the validators, which restrict typing only, so a stored value outside a
    // range is shown as it is.
    exposureEdit->setText(parts[1]);
    temperatureEdit->setText(parts[2]);
    tintEdit->setText(parts[3]);
    hueEdit->setText(parts[4]);
    brightnessEdit->setText(parts[5]);
    contrastEdit->setText(parts[6]);
    whiteBalanceEdit->setText(parts[7]);
    const int mode = parts[8].toInt();
    whiteBalanceBox->setCurrentIndex(mode == 1 ? 1 : 0);
    // Called directly because setCurrentIndex emits no signal when the index stays the same: with
    // 0 stored and 0 selected, the exposure field would otherwise remain enabled.
    autoExposureChange(exposureBox->currentIndex());
    autoWhiteBalanceChange(whiteBalanceBox->currentIndex());
}

QStringList CameraSettingsWidget::fields() const
{
    // The white balance value and its mode come last, away from temperature and tint. The texts
    // the constructor first puts in the controls would give 0,0.1,6235,1104,0,0,0,0,0.
    return {QString::number(exposureBox->currentIndex()), exposureEdit->text(), temperatureEdit->text(),
            tintEdit->text(), hueEdit->text(), brightnessEdit->text(), contrastEdit->text(),
            whiteBalanceEdit->text(), QString::number(whiteBalanceBox->currentIndex())};
}

QString CameraSettingsWidget::settingsText() const
{
    return fields().join(',');
}

void CameraSettingsWidget::setShow()
{
    if (camera)
        applyForm(*camera);
}

void CameraSettingsWidget::applyForm(ToupCameraThread &target)
{
    int temperature = 0, tint = 0;
    // When the settings are not applied, the form keeps its text, since the two zeros above are no
    // readings.
    if (!CameraSettings::apply(target, fields(), &temperature, &tint))
        return;
    // Automatic white balance: the form shows what the camera settled on.
    if (whiteBalanceBox->currentIndex() == 0) {
        temperatureEdit->setText(QString::number(temperature));
        tintEdit->setText(QString::number(tint));
    }
}

void CameraSettingsWidget::closeFun()
{
    // Applying comes before storing, so that under automatic white balance the temperature and
    // tint read back from the camera are the ones stored. Closing the dialog by its title bar or
    // Escape does not pass through here and neither applies nor stores.
    setShow();
    ConfigManager::getInstance()->setCameraSettings(settingsText());
    close();
}

void CameraSettingsWidget::autoExposureChange(int index)
{
    // A disabled field keeps its text, and fields still includes it.
    exposureEdit->setEnabled(index != 0);
}

void CameraSettingsWidget::autoWhiteBalanceChange(int index)
{
    whiteBalanceEdit->setEnabled(index != 0);
}
