#pragma once

#include "library/LibraryCategoryEdit.h"

#include <QDialog>

class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTextEdit;
class RunningModeLibrary;

// Lists the categories of the running mode's library with their numbers of spectra, and adds and
// deletes categories. A network library shows the server's categories and refuses both changes.
// Deletes itself when closed.
class AddCategoryDialog : public QDialog
{
    Q_OBJECT
public:
    // libraries must outlive the dialog; the library is the running mode's at construction.
    explicit AddCategoryDialog(const RunningModeLibrary &libraries, QWidget *parent = nullptr);

private:
    friend struct AddCategoryDialogProbe;
    QLineEdit *nameEdit = nullptr;
    QTextEdit *descriptionEdit = nullptr;
    QTableWidget *table = nullptr;
    QPushButton *addButton = nullptr;
    QPushButton *deleteButton = nullptr;
    QPushButton *closeButton = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public:
    const LibraryCategoryEdit &categories() const { return m_categories; }

public Q_SLOTS:
    void addItem();
    void delItem();

private:
    void setupUi();
    void fillTable();

    LibraryCategoryEdit m_categories;
};
