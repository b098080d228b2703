#pragma once

#include <QWidget>

// Told when the ruler was applied: this form does nothing else, so a test watches it here.
class CameraStandardizationObserver
{
public:
    virtual ~CameraStandardizationObserver() = default;
    virtual void rulerApplied() {}
};

// The image-ruler window that applies the stored field-of-view size to the
// camera previews. This form only tells its observer that the ruler was applied;
// the ruler arrives with the microscope subsystem.
class CameraStandardization : public QWidget
{
    Q_OBJECT
public:
    explicit CameraStandardization(QWidget *parent = nullptr);
    // nullptr: nobody is told.
    void setObserver(CameraStandardizationObserver *observer);

public Q_SLOTS:
    void cameraPictureRuler();

private:
    CameraStandardizationObserver *observer = nullptr;
};
