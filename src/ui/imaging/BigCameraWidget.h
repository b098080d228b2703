#pragma once

#include <QPointer>
#include <QWidget>

class BigWindowCameraDividingRule;
class BigWindowCameraPreview;
class ToupCameraThread;

// The big camera window "显微镜摄像头": the preview with its X and Y rulers. The camera sends it
// frames at the window's size while it is visible. Closing only hides it.
class BigCameraWidget : public QWidget
{
    Q_OBJECT
public:
    // camera: the one whose frames it shows (not owned; null: none).
    explicit BigCameraWidget(ToupCameraThread *camera, QWidget *parent = nullptr);
    ~BigCameraWidget() override;

    BigWindowCameraPreview *preview() const { return cameraPreview; }
    BigWindowCameraDividingRule *xRuler() const { return rulerHorizontal; }
    BigWindowCameraDividingRule *yRuler() const { return rulerVertical; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    BigWindowCameraPreview *cameraPreview = nullptr;
    BigWindowCameraDividingRule *rulerHorizontal = nullptr;
    BigWindowCameraDividingRule *rulerVertical = nullptr;
    const QPointer<ToupCameraThread> camera;
};
