#pragma once

// What the field-of-view window needs of its neighbours: the field of view it applies to both
// camera previews. Does nothing by default.
class CameraStandardizationHost
{
public:
    virtual ~CameraStandardizationHost() = default;
    virtual void applyFieldOfView(double /*lengthMm*/, double /*widthMm*/) {}
};
