/*
 * Lets a test take hold of a records panel's actions and menus without going through its user
 * interface. Each static template takes the panel by reference and returns a reference to the
 * panel's own member, so nothing is copied and no state is kept here. Where those members are not
 * public, the panel has to name this struct as a friend.
 */
#pragma once

#include "ui/records/DataSourcePanel.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct DataSourcePanelProbe
{
    // The body is compiled only for a panel type that a test really passes, so renaming the member
    // breaks the build at the first test that uses it, not at this header. A const panel is
    // accepted too and gives a reference to const.
    template <typename Panel>
    static auto &renameAct(Panel &p) { return p.renameAct; }
    template <typename Panel>
    static auto &modifyColorAct(Panel &p) { return p.modifyColorAct; }
    template <typename Panel>
    static auto &viewAllAct(Panel &p) { return p.viewAllAct; }
    template <typename Panel>
    static auto &viewNoneAct(Panel &p) { return p.viewNoneAct; }
    template <typename Panel>
    static auto &saveAmbientBackgroundAct(Panel &p) { return p.saveAmbientBackgroundAct; }
    template <typename Panel>
    static auto &clearAmbientBackgroundAct(Panel &p) { return p.clearAmbientBackgroundAct; }
    template <typename Panel>
    static auto &addToDatabaseAct(Panel &p) { return p.addToDatabaseAct; }
    template <typename Panel>
    static auto &librarySearchAct(Panel &p) { return p.librarySearchAct; }
    template <typename Panel>
    static auto &deleteCurAct(Panel &p) { return p.deleteCurAct; }
    template <typename Panel>
    static auto &exportOrgAct(Panel &p) { return p.exportOrgAct; }
    template <typename Panel>
    static auto &exportOrgReduceAct(Panel &p) { return p.exportOrgReduceAct; }
    template <typename Panel>
    static auto &exportCurAct(Panel &p) { return p.exportCurAct; }
    template <typename Panel>
    static auto &export1nmAction(Panel &p) { return p.export1nmAction; }
    template <typename Panel>
    static auto &preHandlingAllAct(Panel &p) { return p.preHandlingAllAct; }
    template <typename Panel>
    static auto &preHandlingSingleAct(Panel &p) { return p.preHandlingSingleAct; }
    template <typename Panel>
    static auto &deleteAllAct(Panel &p) { return p.deleteAllAct; }
    template <typename Panel>
    static auto &batchOriginalMenu(Panel &p) { return p.batchOriginalMenu; }
    template <typename Panel>
    static auto &batchOffDarkMenu(Panel &p) { return p.batchOffDarkMenu; }
    template <typename Panel>
    static auto &batchProcessedMenu(Panel &p) { return p.batchProcessedMenu; }
    template <typename Panel>
    static auto &contextMenu(Panel &p) { return p.contextMenu; }
};
