/*
 * Converts one slope measurement's parameters between the comma-joined setting text, the form's
 * raw texts and the typed project values. Number parsing is lenient: surrounding spaces are
 * dropped and unreadable text becomes 0. slopeFormRefusal() is what tells a bad count or time from
 * a real 0, so it belongs before the conversions.
 */
#include "imaging/slope/SlopeProject.h"

#include <QCoreApplication>
#include <QStringList>

namespace {
double number(const QString &text)
{
    return text.trimmed().toDouble();
}

int integer(const QString &text)
{
    return text.trimmed().toInt();
}
}

bool slopeFormFromSetting(const QString &setting, SlopeProjectForm *form)
{
    const QStringList parts = setting.split(',');
    // split() keeps empty parts, so ",,,," still fills five empty fields; parts after the fifth
    // are ignored.
    if (parts.size() < 5)
        return false;
    form->sampleName = parts[0];
    form->wavelength = parts[1];
    form->startAbsorbance = parts[2];
    form->endAbsorbance = parts[3];
    form->pointCount = parts[4];
    return true;
}

QString slopeSettingFromForm(const SlopeProjectForm &form)
{
    return QStringList{ form.sampleName, form.wavelength, form.startAbsorbance, form.endAbsorbance,
                        form.pointCount }
        .join(',');
}

SlopeProject slopeProjectFromForm(const SlopeProjectForm &form, double pathLength)
{
    SlopeProject project;
    project.sampleName = form.sampleName;
    project.wavelength = number(form.wavelength);
    project.startAbsorbance = number(form.startAbsorbance);
    project.endAbsorbance = number(form.endAbsorbance);
    project.pointCount = integer(form.pointCount);
    project.pathLength = pathLength;
    return project;
}

QString slopeFormRefusal(const SlopeProjectForm &form)
{
    bool pointsOk = false;
    const int points = form.pointCount.trimmed().toInt(&pointsOk);
    bool timeOk = false;
    const int time = form.integrationMs.trimmed().toInt(&timeOk);
    bool averageOk = false;
    const int average = form.averageCount.trimmed().toInt(&averageOk);
    // toInt() clears its flag on empty, fractional or overflowing text, so "" and "2.5" are
    // refused just as "0" is, while "1000" points pass and "1001" do not.
    if (!pointsOk || points < 1 || points > 1000 || !timeOk || time <= 0 || !averageOk || average <= 0)
        return QCoreApplication::translate("SlopeProject", "输入无效！请检查您的输入。");
    return QString();
}

int slopeFormIntegrationUs(const SlopeProjectForm &form)
{
    // Text "12" gives 12000.
    return integer(form.integrationMs) * 1000;
}
