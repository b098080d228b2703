#pragma once

#include "ui/library/ViewDatabaseWidget.h"

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class SynNetworkDbThread;

// What a test reaches inside the library page to drive it as an operator does: its controls,
// its context menu's entries and its synchronisation thread (the page keeps them to itself).
struct ViewDatabaseWidgetProbe
{
    struct Widgets
    {
        SynNetworkDbThread *syncThread;
        QTableWidget *table;
        QPushButton *queryButton;
        QPushButton *syncButton;
        QComboBox *typeBox;
        QComboBox *fieldBox;
        QComboBox *categoryBox;
        QComboBox *viewBox;
        QLineEdit *searchEdit;
        QMenu *menu;
        QAction *viewAction;
        QAction *addAction;
        QAction *deleteAction;
        QAction *editAction;
        QAction *saveAction;
        QAction *uploadAction;
    };
    static Widgets widgets(const ViewDatabaseWidget &p)
    {
        return {p.syncThread, p.table, p.queryButton, p.syncButton, p.typeBox, p.fieldBox,
                p.categoryBox, p.viewBox, p.searchEdit, p.menu, p.viewAction, p.addAction,
                p.deleteAction, p.editAction, p.saveAction, p.uploadAction};
    }
    static Widgets widgets(const ViewDatabaseWidget *p) { return widgets(*p); }
};

// The library page's widgets for a test: browserWidgets(page).table.
template <typename Page>
ViewDatabaseWidgetProbe::Widgets browserWidgets(const Page &page) { return ViewDatabaseWidgetProbe::widgets(&*page); }
inline ViewDatabaseWidgetProbe::Widgets browserWidgets(const ViewDatabaseWidget *page) { return ViewDatabaseWidgetProbe::widgets(page); }
