#pragma once

#include <QImage>
#include <QString>

// What the snapshot needs of the window: the small preview's last painted frame and the scale of
// its rulers, whether the standardisation fields ask for rulers, and the file name (through the
// window's prompter). The default has no frame, so a snapshot without a window saves nothing.
class CameraSnapshotHost
{
public:
    virtual ~CameraSnapshotHost() = default;
    // The last frame with its overlays; null: none yet.
    virtual QImage savedImage() { return QImage(); }
    // The small rulers' field of view (mm) and tick.
    virtual double fieldOfViewX() { return 0; }
    virtual double fieldOfViewY() { return 0; }
    virtual double tickMm() { return 0.02; }
    // Both sides typed in the standardisation window are numbers greater than 0.
    virtual bool rulersWanted() { return false; }
    // The file to write; empty: cancelled.
    virtual QString askFileName() { return QString(); }
};
