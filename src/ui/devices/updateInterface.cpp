/*
 * Lets the user pick a parameter file and send its pages to one spectrometer. readUSP parses the
 * file into the file member, and writeDevice passes that member's pages to the spectrometer
 * models, so an import has to come before a write. Both report their outcome through Prompter,
 * with importError turning a parse error into the text shown.
 */
#include "ui/devices/updateInterface.h"
#include "app/FileDialogFolders.h"

#include "app/FixedWaits.h"
#include "ui/widgets/Prompter.h"
#include "measurement/SessionSpectrometers.h"
#include "measurement/SpectrometerModels.h"
#include "app/WaitProcessingEvents.h"

#include <QComboBox>
#include <QDebug>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

updateInterface::updateInterface(SessionSpectrometers &spectrometers, const QStringList &devices, QWidget *parent)
    : QDialog(parent), spectrometers(spectrometers), pagePause([](int ms) { waitProcessingEvents(FixedWaits::ms(ms)); })
{
    auto *layout = new QVBoxLayout(this);

    auto *deviceRow = new QHBoxLayout;
    deviceRow->addWidget(new QLabel(tr("设备："), this));
    deviceCombo = new QComboBox(this);
    // The entries are the device keys themselves, which is why writeDevice can use the current
    // text as the key.
    deviceCombo->addItems(devices);
    deviceRow->addWidget(deviceCombo);
    layout->addLayout(deviceRow);

    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(tr("路径"), this));
    pathLabel = new QLabel(this);
    pathRow->addWidget(pathLabel);
    layout->addLayout(pathRow);

    auto *buttonRow = new QHBoxLayout;
    importButton = new QPushButton(tr("导入文件"), this);
    writeButton = new QPushButton(tr("写入文件"), this);
    cancelButton = new QPushButton(tr("取消"), this);
    buttonRow->addWidget(importButton);
    buttonRow->addWidget(writeButton);
    buttonRow->addWidget(cancelButton);
    layout->addLayout(buttonRow);

    connect(importButton, &QPushButton::clicked, this, &updateInterface::readUSP);
    connect(writeButton, &QPushButton::clicked, this, &updateInterface::writeDevice);
    connect(cancelButton, &QPushButton::clicked, this, &updateInterface::canelFunc);
}

// The result tells only whether the picker returned a file, not whether the import worked: a
// missing file and a parse error also give true.
bool updateInterface::readUSP()
{
    const QStringList chosen = Prompter::instance()->getOpenFileNamesAndFilter(
        this, QString(), FileDialogFolders::startFolder(FileDialogFolders::Kind::CalibrationFiles), "USP File(*.usp)", nullptr);
    if (chosen.isEmpty())
        return false;
    // Remembered before the file is checked, so a failed import also counts for the next start
    // folder. If several files are chosen, only the first is used.
    FileDialogFolders::rememberFile(FileDialogFolders::Kind::CalibrationFiles, chosen.first());
    const QString path = chosen.first();
    if (!QFileInfo::exists(path))
        return true;
    int line = 0;
    // read fills line along with the error. Its meaning depends on the error, and importError
    // interprets it.
    const UspParameterFile::Error error = file.read(path, &line);
    if (error != UspParameterFile::Error::None) {
        if (error == UspParameterFile::Error::CannotOpen)
            qDebug() << "Can't open the file!";
        Prompter::instance()->warning(this, tr("错误"), importError(error, line));
        return true;
    }
    // Reached only after a successful read, so after a failed import the label still names the
    // last file that was read successfully.
    pathLabel->setText(path);
    Prompter::instance()->information(nullptr, tr("完成"), tr("导入完成"));
    return true;
}

// For TooFewLines, line is the number of lines the file has, shown beside the required
// kNumbersLine. The other messages that use it take it as the number of the offending line.
QString updateInterface::importError(UspParameterFile::Error error, int line) const
{
    switch (error) {
    case UspParameterFile::Error::CannotOpen: return tr("无法打开参数文件");
    case UspParameterFile::Error::TooFewLines:
        return tr("参数文件只有%1行，至少需要%2行").arg(line).arg(UspParameterFile::kNumbersLine);
    case UspParameterFile::Error::MissingEquals: return tr("参数文件第%1行缺少“=”").arg(line);
    case UspParameterFile::Error::FlagsLineElements: return tr("参数文件第%1行应有4个以“,”分隔的值").arg(line);
    case UspParameterFile::Error::TextTooLong:
        return tr("参数文件第%1行的文本超过%2字节").arg(line).arg(UspParameterFile::kPageBytes);
    // Listed instead of a default label, so compilers that check switches over enums can point out
    // a new error without a text. None ends in the empty string below.
    case UspParameterFile::Error::None: break;
    }
    return QString();
}

void updateInterface::writeDevice()
{
    if (file.isEmpty()) {
        Prompter::instance()->warning(this, tr("写入文件"), tr("请先导入文件"));
        return;
    }
    const QString key = deviceCombo->currentText();
    // The result is the index of the page that failed, or a negative value on success. Page 0 can
    // fail too, hence the test for >= 0. The pause function is handed down because the waiting
    // between pages happens inside this call.
    const int failedPage = spectrometers.models().writeParameterPages(key, file.pages(), pagePause);
    if (failedPage >= 0) {
        Prompter::instance()->warning(this, tr("警告"), tr("第%1页写入设备失败").arg(failedPage));
        return;
    }
    Prompter::instance()->information(this, tr("完成"), tr("写入设备成功"));
}

void updateInterface::canelFunc()
{
    // The file member is not cleared, so the same dialog object, when shown again, can still write
    // the last import.
    close();
}
