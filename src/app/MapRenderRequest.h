#pragma once

#include <QtGlobal>

// How the hyperspectral map is to be drawn, with the codes a remote controller sends: calcMode 1
// peak area, else peak intensity; display 0 "自适应", 1 "最大化", 2 "自定义", others unchanged;
// colorRange the colour map 0 … 4. The remote link receives it and the map page draws it, so it
// lives below both.
struct MapRenderRequest
{
    int calcMode = 0;
    int startPos = 0;
    int endPos = 0;
    int colorRange = 0;
    int display = 0;
    uint customMinColorValue = 0;
    uint customMaxColorValue = 0;
    uint smoothRange = 0;
    uint smoothLevel = 0;
};
