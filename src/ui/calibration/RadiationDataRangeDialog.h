#pragma once

#include <QDialog>

class QDialogButtonBox;
class QDoubleSpinBox;

// The range of the radiometric data on the spectrum's axis: outside it the irradiance is zero
// (a start of 0 means no lower limit, an end of 0 no upper limit). Opens with the stored range;
// the caller reads the pair with getRange after OK and stores it.
class RadiationDataRangeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit RadiationDataRangeDialog(QWidget *parent = nullptr);

    void getRange(double &start, double &end) const;

private:
    // The controls; tests reach them through RadiationDataRangeDialogProbe.
    friend struct RadiationDataRangeDialogProbe;
    QDoubleSpinBox *xClipStart = nullptr;
    QDoubleSpinBox *xClipEnd = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};
