#pragma once

#include <QString>
#include <QStringList>

// What the quantification import needs of the dialog around it: the operator's confirmation and
// the workbench's records. The dialogs implement it over the prompter, the record page and the
// file readers; tests implement it with scripted answers.
class QuantificationImportHost
{
public:
    virtual ~QuantificationImportHost() = default;

    // Asks whether the chosen files hold the x axis the plot shows in this unit (1 wavelength;
    // 0 pixel, whose files are to hold Raman shifts); true when the operator answered Yes.
    virtual bool confirmAxis(int xAxisType) = 0;
    // Takes every spectrum record out of the workbench.
    virtual void clearRecords() = 0;
    // Imports the files as spectrum records whose x values are of this kind (ImportAxisKind).
    virtual void importFiles(const QStringList &files, int axisKind) = 0;
};
