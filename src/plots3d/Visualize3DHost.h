#pragma once

#include <QString>
#include <QVector>

// What a 3-D waterfall window needs of the workbench around it: the live acquisition as the
// plot pages show it, and the folders its image save starts from. The window implements it;
// tests give their own.
class Visualize3DHost
{
public:
    virtual ~Visualize3DHost() = default;
    // The live record's x values on the shown axis and its intensities of the shown display
    // kind; false (outputs untouched) when there is no record yet.
    virtual bool latestSpectrum(QVector<double> &x, QVector<double> &y) const = 0;
    // The fast-save folder setting (may name a folder that does not exist).
    virtual QString fastSavePath() const = 0;
    // Where the folder chooser opens.
    virtual QString lastExportPath() const = 0;
    // The x unit the plot pages show (0 pixel, 1 wavelength, 2 Raman shift, 3 wave number): the
    // window's x-axis title follows it from its opening on.
    virtual int shownXUnit() const { return 1; }
};
