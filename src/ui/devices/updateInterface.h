#pragma once

#include "devices/spectrometer/UspParameterFile.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QComboBox;
class SessionSpectrometers;
class QLabel;
class QPushButton;

// The service dialog behind F1: imports a ".usp" parameter file and writes its
// seven EEPROM pages to the chosen spectrometer. The file itself is only read.
class updateInterface : public QDialog
{
    Q_OBJECT
public:
    // devices: the keys of the device panel's spectrometer list, in its order; the pages go to
    // the device session's spectrometers, which outlive the dialog.
    updateInterface(SessionSpectrometers &spectrometers, const QStringList &devices, QWidget *parent = nullptr);

private:
    friend struct updateInterfaceProbe;
    QComboBox *deviceCombo = nullptr;
    QLabel *pathLabel = nullptr;
    QPushButton *importButton = nullptr;
    QPushButton *writeButton = nullptr;
    QPushButton *cancelButton = nullptr;

public:
    // The values of the last file imported (empty before one is).
    const UspParameterFile &parameters() const { return file; }
    // How the pause after each page is taken (the nominal length in ms); by
    // default the GUI keeps processing events while it waits.
    void setPagePause(std::function<void(int)> pause) { pagePause = std::move(pause); }

public slots:
    // Answers whether a file was chosen.
    bool readUSP();
    void writeDevice();
    void canelFunc();

private:
    QString importError(UspParameterFile::Error error, int line) const;

    SessionSpectrometers &spectrometers;
    UspParameterFile file;
    std::function<void(int)> pagePause;
};
