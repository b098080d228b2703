#pragma once

#include <QWidget>

// The panorama window: created by the main window without a parent and kept
// until the process ends. This form is the empty window; the panorama capture
// arrives with the microscope subsystem.
class PanoramaCamera : public QWidget
{
    Q_OBJECT
public:
    explicit PanoramaCamera(QWidget *parent = nullptr);
};
