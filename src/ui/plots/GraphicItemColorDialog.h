#pragma once

#include <QColor>
#include <QDialog>
#include <QList>

class QPushButton;
class QTableWidget;

// "设置图例颜色": the curve palette of every plot, one row per colour. A chosen
// colour only changes the row; "保存" hands the palette to the settings store.
class GraphicItemColorDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int RowCount = 20;

    explicit GraphicItemColorDialog(QWidget *parent = nullptr);

    // The colour shown in a row; invalid for a row the palette left empty.
    QColor rowColor(int row) const;

private:
    friend struct GraphicItemColorDialogProbe;
    QTableWidget *table = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *cancelButton = nullptr;

public Q_SLOTS:
    // The colour chooser for the row of the clicked "选择" button.
    void selecetColorFunc();
    // Stores the palette and accepts.
    void saveColorDataFunc();

private:
    void setRowColor(int row, const QColor &color);

    // Palette entries past the table's rows, written back unchanged so saving never shortens the palette.
    QList<QColor> beyondTable;
};
