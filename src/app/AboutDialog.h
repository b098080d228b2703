#pragma once

#include <QDialog>

// The About box, run modally with no parent; it deletes itself on close.
// This form only carries the window; its version text arrives with the box itself.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(QWidget *parent = nullptr);
};
