#pragma once

#include "ui/library/DatabasePanel.h"

class QAction;
class QMenu;

// What a test reaches inside the library panel: the result view's context menu and its entries.
struct DatabasePanelProbe
{
    struct Widgets
    {
        QMenu *menu;
        QAction *viewCurrentAction;
        QAction *viewAllAction;
        QAction *compareAction;
        QAction *exportAction;
    };
    static Widgets widgets(const DatabasePanel &p)
    {
        return {p.menu, p.viewCurrentAction, p.viewAllAction, p.compareAction, p.exportAction};
    }
    static Widgets widgets(const DatabasePanel *p) { return widgets(*p); }
};
