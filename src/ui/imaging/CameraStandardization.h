#pragma once

#include <QWidget>

// The image-ruler window that applies the stored field-of-view size to the
// camera previews. This form only records that the ruler was applied; the
// ruler arrives with the microscope subsystem.
class CameraStandardization : public QWidget
{
    Q_OBJECT
public:
    explicit CameraStandardization(QWidget *parent = nullptr);

public Q_SLOTS:
    void cameraPictureRuler();
};
