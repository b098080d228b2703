#pragma once

#include "ui/widgets/Toast.h"
#include "TestSupport.h"
#include "plots3d/Visualize3DHost.h"

#include <QLabel>

// A host with a scripted live spectrum and folders.
class ScriptedVisualize3DHost : public Visualize3DHost
{
public:
    bool latestSpectrum(QVector<double> &x, QVector<double> &y) const override
    {
        if (liveX.isEmpty())
            return false;
        x = liveX;
        y = liveY;
        return true;
    }
    QString fastSavePath() const override { return fastFolder; }
    QString lastExportPath() const override { return exportFolder; }
    int shownXUnit() const override { return xUnit; }

    QVector<double> liveX;
    QVector<double> liveY;
    QString fastFolder;
    QString exportFolder;
    int xUnit = 1;
};

// The texts of the toasts on the screen now.
inline QStringList toastTexts()
{
    QStringList texts;
    for (Toast *t : TestSupport::liveWidgets<Toast>())
        texts << t->label()->text();
    return texts;
}

// Spectrum k of a scripted run: n points from 400 nm, 1 nm apart, a hump whose height grows with k.
inline void scriptedSpectrum(int k, int n, QVector<double> *x, QVector<double> *y)
{
    x->clear();
    y->clear();
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / (n - 1);
        *x << 400.0 + i;
        *y << 200.0 + 20.0 * k + 1500.0 * t * (1.0 - t);
    }
}
