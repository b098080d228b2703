#pragma once

#include "identification/service/FeaturePeak.h"

#include <QDialog>
#include <QList>
#include <QVector>

class FeaturePeaksCheckThread;
class QAction;
class QCPGraph;
class QCustomPlot;
class QLineEdit;
class QMenu;
class QPoint;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// Adds one pure substance to the mixture feature database: finds the feature peaks of its Raman
// spectrum, lets the operator move their bounds, annotate and delete them in a plot and a table,
// and stores them under a name. Stored features of similar shape are looked for on a thread while
// the operator works; before storing, each is shown beside the new one for a decision.
class AddToPyMixtureDBDialog : public QDialog
{
    Q_OBJECT
public:
    // Item data role of the table cells: the feature index of the row.
    static constexpr int featureIndexRole = Qt::UserRole + 1;

    explicit AddToPyMixtureDBDialog(QWidget *parent = nullptr);
    // Stops a running check and waits for it: a check never outlives its dialog.
    ~AddToPyMixtureDBDialog() override;

    // Once, before exec(): finds the features, fills plot and table and starts the check. The x
    // values are taken as Raman shifts; only the common leading part of both lists is used.
    void setSpectrumData(int laserLevel, int laserWave, int intgrTime, QVector<double> shifts,
                         QVector<double> intensities);

    // Parallel lists: table rows whose feature the operator declared to be a stored one, and that
    // stored feature's id. False when the operator closed the questioning.
    bool confirmSimilarFeatures(QList<int> &rows, QList<int> &storedIds);
    void highlightFeature(int featureIndex);

    int laserLevel = 0;
    int laserWave = 0;
    int intgrTime = 0;
    QVector<double> shifts;
    QVector<double> intensities;
    // A feature's position here is its feature index.
    QVector<FeaturePeak> features;

private:
    // The controls; tests reach them through AddToPyMixtureDBDialogProbe.
    friend struct AddToPyMixtureDBDialogProbe;
    QCustomPlot *plot = nullptr;
    QTableWidget *featureTable = nullptr;
    QPushButton *fitButton = nullptr;
    QPushButton *storeButton = nullptr;
    QLineEdit *nameEdit = nullptr;
    QCPGraph *spectrumGraph = nullptr;
    QCPGraph *featureGraph = nullptr;
    QMenu *contextMenu = nullptr;
    QAction *deleteAction = nullptr;

public:
    FeaturePeaksCheckThread *checkThread = nullptr;

public slots:
    void onSpectrumFitClicked(bool checked);
    void onSpectrumFitClicked();
    void onAddDBClicked(bool checked);
    void onAddDBClicked();
    void onTableItemClicked(QTableWidgetItem *item);
    void onTableItemChanged(QTableWidgetItem *item);
    void onDeleteFeatureTriggered(bool checked);
    void onDeleteFeatureTriggered();
    void onTableCustomContextMenuRequested(const QPoint &pos);
    void onFeaturePeaksCheckFinished();

private:
    void setupUi();
    void findFeaturePeaks();
    void fillFeatureTable();
    int featureIndexOf(const QTableWidgetItem *item) const;
};
