#pragma once

#include "identification/service/FeaturePeak.h"

#include <QDialog>

class QCustomPlot;
class QLabel;
class QLineEdit;
class QPushButton;

// Shows a new feature peak beside a similar stored one and records whether the operator takes
// them for the same feature. The caller feeds one pair at a time and reads choice after each
// confirm; the dialog is reused for all pairs of one questioning.
class RepeatFeatureConfirmDialog : public QDialog
{
    Q_OBJECT
public:
    enum Choice { NoChoice = 0, SameFeature = 1, DifferentFeature = 2, Closed = 3 };

    explicit RepeatFeatureConfirmDialog(QWidget *parent = nullptr);

    // Shows one pair under the title; choice goes back to 0.
    void setFeatures(const QString &title, const FeaturePeak &current, const FeaturePeak &similar);

    // 0 none yet, 1 same feature, 2 different feature, 3 window closed.
    int choice = NoChoice;

signals:
    // Every answer and the closing of the window.
    void confirm();

public slots:
    void onConfirmBtnClicked(bool checked);
    void onConfirmBtnClicked();
    void onPloFitBtnClicked(bool checked);
    void onPloFitBtnClicked();

    // Escape closes the window as its title-bar button does (choice 3 and confirm), so a caller
    // waiting for confirm is never left waiting.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct Side
    {
        QCustomPlot *plot = nullptr;
        QPushButton *fitButton = nullptr;
        QLineEdit *startEdit = nullptr;
        QLineEdit *endEdit = nullptr;
        QLineEdit *infoEdit = nullptr;
    };
    void buildSide(Side &side, const QString &objectPrefix);
    void showFeature(Side &side, const FeaturePeak &feature, const QString &graphName);

    QLabel *titleLabel = nullptr;
    Side current;
    Side similar;
    QPushButton *sameButton = nullptr;
    QPushButton *differentButton = nullptr;
    bool closing = false;
};
