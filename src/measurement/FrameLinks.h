#pragma once

#include <functional>

class DataSource;
class DeviceCorrections;
class DeviceSession;
class FollowUpHost;
class FrameViewHost;
class ReferenceSlots;
struct FrameFollowUps;

// What the frame conductor is attached to, handed over whole. None of it is owned; a null one is
// absent and its part of the frame is left out.
struct FrameLinks
{
    // What is shown of every frame (null: nothing).
    FrameViewHost *view = nullptr;
    // The record store the frames go to (null: nothing stored, nothing followed up from it).
    DataSource *store = nullptr;
    // The device session whose frames these are: the integration time in force, the full scale
    // and the segmented mode of every frame, and the flag that drops frames while one is
    // processed.
    DeviceSession *session = nullptr;
    // The reference slots the radiometric calibration of Raman frames comes from.
    const ReferenceSlots *references = nullptr;
    // The scan point a Raman frame belongs to.
    const FollowUpHost *scanPoints = nullptr;
    // The spectrometers' own corrections a frame is measured with, read only.
    const DeviceCorrections *corrections = nullptr;
    // What the acquisition starts after a stored frame (empty: nothing).
    std::function<void(const FrameFollowUps &)> followUpSink;
};
