#pragma once

#include "library/DbManager.h"
#include "library/DbSQLiteHelper.h"
#include "LibraryTestSupport.h"
#include "PanelFixture.h"
#include "SearchTestSupport.h"

#include <cmath>
#include <memory>

// A search panel over a real library file (speclib.db in a fresh program folder).
namespace LibraryPanelFixture {
using namespace SearchTestSupport;

// The Raman-shift axis of the synthetic spectra: 200 to 1800 cm-1 in steps of 1.
inline const QVector<double> ramanAxis = axis(200.0, 1.0, 1601);

// The record as the library dialogs store it (arrays in stored order).
inline QVariantMap storedRecord(const QString &name, const QVector<double> &x, const QVector<double> &y,
                         const QVector<qint32> &peaks)
{
    QVariantMap r = LibraryTestSupport::storedSpectrum(name, 1, 4);
    QVector<double> shifts, heights;
    for (qint32 p : peaks) {
        shifts << x[p];
        heights << y[p];
    }
    r["orglength"] = x.size();
    r["prelength"] = x.size();
    r["orgwavelength"] = DbSQLiteHelper::swapDoubleBytes(doubleBytes(x));
    r["orgintensity"] = DbSQLiteHelper::swapDoubleBytes(doubleBytes(y));
    r["prewavelength"] = DbSQLiteHelper::swapDoubleBytes(doubleBytes(x));
    r["preintensity"] = DbSQLiteHelper::swapDoubleBytes(doubleBytes(y));
    r["peakshift"] = DbSQLiteHelper::swapDoubleBytes(doubleBytes(shifts));
    r["peakrshitidx"] = DbSQLiteHelper::swapInt32Bytes(intBytes(peaks));
    r["peakintensity"] = DbSQLiteHelper::swapDoubleBytes(doubleBytes(heights));
    return r;
}

} // namespace LibraryPanelFixture

class LibraryPanelTest : public PanelTest
{
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        manager = std::make_unique<DbManager>("speclib.db");
        manager->open(1);
        ASSERT_TRUE(manager->login(QString(), QString(), QString()));
        library = manager.get();
    }
    void TearDown() override
    {
        library = nullptr;
        manager.reset();
        PanelTest::TearDown();
    }

    // A substance of Lorentzian peaks at the centres (height as given) on the Raman axis, peaks listed.
    void addSubstance(const QString &name, const QVector<double> &centres, double height = 10000.0)
    {
        using namespace LibraryPanelFixture;
        const QVector<double> y = lorentzians(ramanAxis, centres, 6.0, height);
        QVector<qint32> peaks;
        for (double c : centres)
            peaks << qint32(std::lround(c - 200.0));
        ASSERT_TRUE(manager->insertSpectrum(storedRecord(name, ramanAxis, y, peaks)));
    }

    std::unique_ptr<DbManager> manager;
};
