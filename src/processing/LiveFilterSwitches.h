#pragma once

#include <QString>

// What the finished-spectrum path reads of the filter dialog for every frame: its three switches
// and the Dforg parameters as the operator typed them. Taken afresh per frame, so a change
// applies to the next spectrum whether or not the dialog is open.
struct LiveFilterSwitches
{
    bool kalman = false;  // "卡尔曼滤波 ..." checked
    bool dforg = false;   // "Dforg滤波 ..." checked
    bool scatter = false; // "多元散射校正 ..." checked
    QString nText;        // the N field as typed
    QString wgText;       // the Wg field as typed

    // The Dforg parameters: N is the field read as a number and truncated, Wg the field as a
    // number. False (the filter is skipped) when either text is empty or no number, or when
    // N truncates to 0 or Wg is 0.
    bool dforgParameters(int *n, double *wg) const;
};
