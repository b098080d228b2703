/*
 * Keeps one file-local, non-owning pointer to the panel registered last.
 */
#include "NormalizationPanel.h"

namespace {
NormalizationPanel *currentPanel = nullptr;
}

NormalizationPanel::~NormalizationPanel()
{
    // Only the registered panel clears the pointer, so destroying a replaced one leaves its
    // successor in place.
    if (currentPanel == this)
        currentPanel = nullptr;
}

void NormalizationPanel::registerPanel(NormalizationPanel *panel)
{
    currentPanel = panel;
}

NormalizationPanel *NormalizationPanel::registeredPanel()
{
    return currentPanel;
}

#include "ProcessingChainPanel.h"

ProcessingChainPanel::~ProcessingChainPanel() = default;
