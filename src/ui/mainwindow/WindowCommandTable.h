#pragma once

#include "ui/mainwindow/WindowCommandIds.h"

#include <QSize>
#include <QVector>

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

// The object whose slot an action drives: the window, or one of the groups of its commands.
enum class WindowCommandGroup
{
    Window,
    PlotOptions,        // WindowPlotOptions
    CalibrationFiles,   // WindowCalibrationFiles
    InstrumentCommands, // WindowInstrumentCommands
};

struct WindowActionSpec
{
    const char *name;    // the key the window finds the action by, also its object name
    const char *text;    // source text (Chinese); translated unless `translated` is false
    bool translated;
    const char *icon;    // file under ":/kelvora/image/"; empty: no icon
    bool checkable;
    ActionSignal signal;
    const char *slot;    // normalized signature of the receiver's slot; nullptr with ActionSignal::None
    const char *toolTip; // source text of the tool tip; nullptr: none
    ActionPlace place;
    // Created by the menu that holds it rather than with the others (the test-function switch).
    bool createdByMenu;
    // Whose slot it is.
    WindowCommandGroup receiver;
};

struct WindowMenuSpec
{
    const char *name;  // the key the window finds the menu by, also its object name
    const char *title; // source text
    bool onMenuBar;    // put on the bar at construction (in table order)
    // Action names in order; "-" is a separator.
    QVector<const char *> entries;
};

struct WindowToolBarSpec
{
    const char *title;             // the key the window finds the bar by, also its object name
    QSize iconSize;                // invalid: the style's size
    bool textUnderIcon;
    bool movable;
    QVector<const char *> entries; // action names in order
};

// The file name that marks the quit entry's icon: the style's dock-widget close button.
extern const char *const StyleCloseIcon;
// Where the action images lie.
extern const char *const WindowImageDir;

const QVector<WindowActionSpec> &windowActionTable();
const QVector<WindowMenuSpec> &windowMenuTable();
const QVector<WindowToolBarSpec> &windowToolBarTable();
// The row of an action name; nullptr when there is none.
const WindowActionSpec *findWindowAction(const char *name);
// The index of a row by its name (a tool bar by its title); -1 when there is none (or for nullptr).
int windowActionIndex(const char *name);
int windowMenuIndex(const char *name);
int windowToolBarIndex(const char *title);
