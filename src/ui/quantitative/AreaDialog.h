#pragma once

#include "ui/quantitative/QuantificationDialog.h"

// Quantification by peak area (see QuantificationDialog); its texts are translated as AreaDialog's.
class AreaDialog : public QuantificationDialog
{
    Q_OBJECT
public:
    // records and reader must outlive the dialog.
    AreaDialog(RecordStoreHost &records, FileReaderManager &reader, QWidget *parent = nullptr);
};
