#pragma once

#include <QString>

// What a command of the workbench did when a controller asked for it: started (the answer comes
// when the work is done), or refused with the text the workbench gives (may be empty).
struct RemoteStart
{
    bool started = false;
    QString refusal;
};
