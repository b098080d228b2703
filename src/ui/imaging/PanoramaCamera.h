#pragma once

#include <QWidget>

#include <memory>

class MovingPlatform;
class PanoramaCameraThread;
class PanoramaHost;
class QLineEdit;
class QPushButton;
class ToupCameraThread;

// The panorama window "全景图保存": the size of the area in mm, checked against the field of view
// and the camera, a file name, then the capture on its own PanoramaCameraThread. Made by the main
// window without a parent and deleted before the stage and the camera; progress goes to the stage
// panel through the host.
class PanoramaCamera : public QWidget
{
    Q_OBJECT
public:
    // host is not owned; null (or setHost(nullptr) when the window goes) refuses every capture.
    // The camera gives the frames; it and the stage outlive the window.
    PanoramaCamera(PanoramaHost *host, MovingPlatform &stage, ToupCameraThread &camera, QWidget *parent = nullptr);
    // A capture still running ends first: its thread walks the stage with the camera.
    ~PanoramaCamera() override;

    void setHost(PanoramaHost *host);
    // The capture's thread (tests and the walk wait on it).
    PanoramaCameraThread &captureThread() const { return *capture; }

    // Tiles per row and rows of the last capture prepared; 0 before.
    int tilesX = 0;
    int tilesY = 0;
    QString panoramaPath;

private:
    // The controls; tests reach them through PanoramaCameraProbe.
    friend struct PanoramaCameraProbe;
    QLineEdit *xSizeEdit = nullptr;
    QLineEdit *ySizeEdit = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;

public Q_SLOTS:
    // Checks the field of view, a capture running, the camera and the size, asks for the file and
    // starts the capture.
    void cameraSave();
    void cameraSaveDone();
    void updataCollectProgressBar(double percent);
    void cameraSaveStageFailed(const QString &why);

private:
    PanoramaHost &currentHost() const;

    PanoramaHost *host = nullptr;
    MovingPlatform &stage;
    ToupCameraThread &camera;
    const std::unique_ptr<PanoramaCameraThread> capture;
};
