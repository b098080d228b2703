#pragma once

#include <QDialog>

// The About box, run modally with no parent; it deletes itself on close.
// This form carries the window only: it shows no version text.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(QWidget *parent = nullptr);
};
