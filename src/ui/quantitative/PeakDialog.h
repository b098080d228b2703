#pragma once

#include "ui/quantitative/QuantificationDialog.h"

// Quantification by peak position (see QuantificationDialog); its texts are translated as PeakDialog's.
class PeakDialog : public QuantificationDialog
{
    Q_OBJECT
public:
    // records and reader must outlive the dialog.
    PeakDialog(RecordStoreHost &records, FileReaderManager &reader, QWidget *parent = nullptr);
};
