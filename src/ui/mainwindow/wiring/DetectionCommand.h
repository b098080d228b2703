#pragma once

// The window's detection command ("识别检测"): brings the search panel up, clears its results and
// searches the library of the running mode. The window implements it; the search panel's host
// hands it on.
class DetectionCommand
{
public:
    virtual ~DetectionCommand() = default;
    virtual void detection() = 0;
};
