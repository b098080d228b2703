#pragma once

#include <QString>

// The parameters of one slope measurement and their form. The setting "concentrationparam"
// keeps the last confirmed form as "name,wavelength,start,end,points" with the texts as typed.

// The form's texts as the operator typed them.
struct SlopeProjectForm
{
    QString sampleName;
    QString wavelength;
    QString startAbsorbance;
    QString endAbsorbance;
    QString pointCount;
    QString integrationMs;
    QString averageCount;
    QString flashCount;
    bool flashOn = false;
};

// The project values the measurement reads and changes.
struct SlopeProject
{
    QString sampleName;
    double wavelength = 0;
    int pointCount = 0;
    double pathLength = 0;
    double startAbsorbance = 0;
    double endAbsorbance = 0;
};

// Fills the five stored fields of form from the setting; false (form untouched) with fewer
// than five parts, as with the setting's default.
bool slopeFormFromSetting(const QString &setting, SlopeProjectForm *form);

// The setting text of a form: the five texts unchanged, joined by ",".
QString slopeSettingFromForm(const SlopeProjectForm &form);

// The project values of a form; text that is not a number gives 0. pathLength stays as given.
SlopeProject slopeProjectFromForm(const SlopeProjectForm &form, double pathLength = 0);

// An empty text when the form may be confirmed, else the refusal the dialog shows: the point
// count must be 1 .. 1000 (the scan grid's range), integration time and average above 0.
QString slopeFormRefusal(const SlopeProjectForm &form);

// The integration time the device panel gets, µs (the form's field is in ms).
int slopeFormIntegrationUs(const SlopeProjectForm &form);
