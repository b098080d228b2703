#pragma once

// Pages and dialogs of the window whose own subsystems have not delivered them yet. Each holds
// the members the window reaches and tells the stand-in observer of the calls it receives; a page
// shows that it is not available rather than pretending to work. Each class is replaced whole by
// its subsystem's real one.

#include <QCoreApplication>
#include <QStringList>
#include <QVariantMap>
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
};

// nullptr puts the do-nothing observer back.
void setStandInObserver(StandInObserver *observer);

// A page that tells the operator it is not available in this build.
class UnavailablePage : public QWidget
{
public:
    explicit UnavailablePage(const QString &title, QWidget *parent = nullptr);
};

