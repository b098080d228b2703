#pragma once

#include <QSize>
#include <QVector>

class MainWindow;
class QAction;
class QMenu;
class QToolBar;

// The command vocabulary of the main window as data: every action with its words, image, check
// mark and slot, the menus and the tool bars that hold them. The window builds itself from these
// tables, and tests read them to check the built window entry by entry.

// The signal of an action that drives its slot.
enum class ActionSignal
{
    None,          // connected to nothing: the action only keeps its own mark
    Triggered,     // triggered()
    TriggeredBool, // triggered(bool)
    Toggled,       // toggled(bool)
};

// Where an action stands: a menu or tool bar, or nowhere (it offers the operator nothing: an empty
// slot or no connection).
enum class ActionPlace
{
    MenuOrToolBar,
    Unplaced,
};

struct WindowActionSpec
{
    QAction *MainWindow::*member;
    const char *name;    // the member's name, also the action's object name
    const char *text;    // source text (Chinese); translated unless `translated` is false
    bool translated;
    const char *icon;    // file under ":/kelvora/image/"; empty: no icon
    bool checkable;
    ActionSignal signal;
    const char *slot;    // normalized signature of the MainWindow slot; nullptr with ActionSignal::None
    const char *toolTip; // source text of the tool tip; nullptr: none
    ActionPlace place;
    // Created by the menu that holds it rather than with the others (the test-function switch).
    bool createdByMenu;
};

struct WindowMenuSpec
{
    QMenu *MainWindow::*member;
    const char *name;  // the member's name, also the menu's object name
    const char *title; // source text
    bool onMenuBar;    // put on the bar at construction (in table order)
    // Action member names in order; "-" is a separator.
    QVector<const char *> entries;
};

struct WindowToolBarSpec
{
    QToolBar *MainWindow::*member; // nullptr: the window keeps no member for the bar
    const char *title;             // also the bar's object name
    QSize iconSize;                // invalid: the style's size
    bool textUnderIcon;
    bool movable;
    QVector<const char *> entries; // action member names in order
};

// The file name that marks the quit entry's icon: the style's dock-widget close button.
extern const char *const StyleCloseIcon;
// Where the action images lie.
extern const char *const WindowImageDir;

const QVector<WindowActionSpec> &windowActionTable();
const QVector<WindowMenuSpec> &windowMenuTable();
const QVector<WindowToolBarSpec> &windowToolBarTable();
// The row of an action member name; nullptr when there is none.
const WindowActionSpec *findWindowAction(const char *name);
