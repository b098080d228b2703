#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

// The motor port dialog: motor generation, the serial port of the motor
// controllers and the lead-screw length, stored at once by "应  用", which then
// tells (applied) that the stage is to connect on them.
class MotorComWidget : public QDialog
{
    Q_OBJECT
public:
    explicit MotorComWidget(QWidget *parent = nullptr);

private:
    // The controls; tests reach them through MotorComWidgetProbe.
    friend struct MotorComWidgetProbe;
    QComboBox *generationBox = nullptr;
    QComboBox *portBox = nullptr;
    QLineEdit *screwLengthEdit = nullptr;
    QLabel *screwLengthLabel = nullptr;

Q_SIGNALS:
    void applied();

public Q_SLOTS:
    void onApply();

private:
    void showScrewLengthRow(int generationIndex);
};
