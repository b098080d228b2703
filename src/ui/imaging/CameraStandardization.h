#pragma once

#include "imaging/camera/ObjectiveLensTable.h"

#include <QWidget>

class CameraStandardizationHost;
class QComboBox;
class QLineEdit;
class QPushButton;

// The image-ruler window "显微镜图像标尺": the field of view (length X and width Y in mm) per
// objective, kept in ObjectiveLensTable's file and applied to both camera previews through the host.
class CameraStandardization : public QWidget
{
    Q_OBJECT
public:
    // host must outlive the window; tablePath is the objective file ("ObjectiveLensData.csv" in
    // the application folder), read here once.
    CameraStandardization(CameraStandardizationHost &host, const QString &tablePath, QWidget *parent = nullptr);

    // The field of view was applied and stored at least once (the panorama needs it).
    bool rulerSet = false;
    // Both fields hold numbers greater than 0 (the snapshot then carries rulers).
    bool bothFieldsPositive() const;
    const ObjectiveLensTable &table() const { return lenses; }

private:
    // The controls; tests reach them through CameraStandardizationProbe.
    friend struct CameraStandardizationProbe;
    QComboBox *objectiveBox = nullptr;
    QLineEdit *lengthEdit = nullptr;
    QLineEdit *widthEdit = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;

public Q_SLOTS:
    // Shows the row of that objective in the fields, when there is one.
    void selectObjectiveLens(int index);
    // Applies the fields to both previews and stores them in the objective's row and the file.
    void cameraPictureRuler();

public:
    bool loadObjectiveLensData();
    // Writes the rows and closes the window; an empty field or a failed write is shown and keeps it open.
    bool saveObjectiveLensData();

private:
    CameraStandardizationHost &host;
    ObjectiveLensTable lenses;
};
