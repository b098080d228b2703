#pragma once

#include <QWidget>

// The large camera window, created by the main window's start-up timer. This
// form is the empty window; the camera preview arrives with the microscope subsystem.
class BigCameraWidget : public QWidget
{
    Q_OBJECT
public:
    explicit BigCameraWidget(QWidget *parent = nullptr);
};
