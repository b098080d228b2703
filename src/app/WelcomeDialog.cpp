#include "WelcomeDialog.h"

namespace {
WelcomeDialog *theWelcomeDialog = nullptr;
}

WelcomeDialog::WelcomeDialog()
    : QDialog(nullptr)
{
}

WelcomeDialog *WelcomeDialog::getInstance()
{
    if (!theWelcomeDialog)
        theWelcomeDialog = new WelcomeDialog();
    return theWelcomeDialog;
}

void WelcomeDialog::resetInstance()
{
    delete theWelcomeDialog;
    theWelcomeDialog = nullptr;
}
