#pragma once

#include "measurement/DarkSaveCheck.h"

class QString;
class QWidget;

// Whether a spectrum about to become the dark (kept on disk or taken off later frames) may be
// kept with the light it may hold: a spectrum with no light known is kept as asked; otherwise the
// operator is asked, under the title of the command that keeps it, and only "Yes" keeps it.
bool darkSaveConfirmed(QWidget *parent, DarkSaveLight light, const QString &command);
