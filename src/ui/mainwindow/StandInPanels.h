#pragma once

// Pages and dialogs of the window whose own subsystems have not delivered them yet. Each holds
// the members the window reaches and tells the stand-in observer of the calls it receives; a page
// shows that it is not available rather than pretending to work. Each class is replaced whole by
// its subsystem's real one.

#include <QCoreApplication>
#include <QDialog>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class RunningModeLibrary;
class QTableWidget;

// What the stand-ins below were asked. They reach no peer and build nothing, so being asked is
// all they do; a test that must see it installs an observer before the window builds them (some
// are asked while the window is being built). Does nothing by default.
class StandInObserver
{
public:
    virtual ~StandInObserver() = default;
    virtual void slopeShown(double /*wavelength*/) {}
    virtual void librarySearched() {}
};

// nullptr puts the do-nothing observer back.
void setStandInObserver(StandInObserver *observer);

// A page that tells the operator it is not available in this build.
class UnavailablePage : public QWidget
{
public:
    explicit UnavailablePage(const QString &title, QWidget *parent = nullptr);
};

class UnavailableDialog : public QDialog
{
public:
    explicit UnavailableDialog(const QString &title, QWidget *parent = nullptr);
};

class AddToBaseDialog : public UnavailableDialog
{
    Q_DECLARE_TR_FUNCTIONS(AddToBaseDialog)

public:
    explicit AddToBaseDialog(QWidget *parent = nullptr);
};

class SlopeGraphWidget : public UnavailablePage
{
    Q_DECLARE_TR_FUNCTIONS(SlopeGraphWidget)

public:
    explicit SlopeGraphWidget(QWidget *parent = nullptr);
    void showSlopeAtWavelength(double wavelength);
};

class DatabasePanel : public UnavailablePage
{
    Q_DECLARE_TR_FUNCTIONS(DatabasePanel)

public:
    explicit DatabasePanel(QWidget *parent = nullptr);
};

// The library browser "数据库". Its table and search are not built here; its category filter is,
// so that it follows the library of the running mode.
class ViewDatabaseWidget : public UnavailablePage
{
    Q_DECLARE_TR_FUNCTIONS(ViewDatabaseWidget)

public:
    // libraries must outlive the page; without them it knows no library.
    explicit ViewDatabaseWidget(const RunningModeLibrary &libraries, QWidget *parent = nullptr);
    explicit ViewDatabaseWidget(QWidget *parent = nullptr);
    // "所有类别", then the categories of the running mode's library, in the library's order.
    QComboBox *categoryBox = nullptr;
    // Refills categoryBox from the library of the running mode (none: "所有类别" alone).
    void loadCategories();
    // The table the search would refresh is not built here; the observer is only told.
    void search();

private:
    const RunningModeLibrary &libraries;
};

