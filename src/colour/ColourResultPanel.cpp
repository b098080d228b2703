#include "ColourResultPanel.h"

namespace {
ColourResultPanel *boundPanel = nullptr;
}

ColourResultPanel::~ColourResultPanel()
{
    if (boundPanel == this)
        boundPanel = nullptr;
}

void ColourResultPanel::bind(ColourResultPanel *panel)
{
    boundPanel = panel;
}

ColourResultPanel *ColourResultPanel::bound()
{
    return boundPanel;
}
