#pragma once

#include "platform/zelsdk/ZelSimDeviceScript.h"

#include <QByteArray>
#include <QMap>
#include <QString>

// Reads a JSON scenario of simulated spectrometers:
// {"devices":[{"usb":0, "channels":[{"model":"…","serial":"…"}], "pixelCount":2048,
//   "wavelengthPolynomial":[c0,c1,…], "dataType":0, "frameNumbers":false,
//   "darkLevel":1000, "darkSlope":0.5, "noise":3, "seed":1, "temperature":25,
//   "readLatencyFactor":1, "peaks":[{"nm":546.1,"width":1.2,"countsPerMs":40}],
//   "eeprom":{"16":"L:785.0"},
//   "laserNm":785, "ramanPeaks":[{"shift":1001,"width":4,"countsPerMs":40}],
//   "fluorescence":{"shift":1500,"width":1200,"countsPerMs":5}},
//  {"ip":"192.168.1.20","port":8888, …}]}
// A device has either "usb" (0..31) or "ip" and "port".
// "ramanPeaks" and "fluorescence" (one object or an array) are lit only while the
// device's laser is switched on; shifts and widths are in cm⁻¹. Their excitation is
// "laserNm", else the "L:" wavelength of EEPROM slot 16 as the scenario gives it (a
// later EEPROM write does not move the lines); lines without either are an error.
// Named apart from the device entries: "areaSensors":[usb, …] are area sensors (they answer
// the area-readout request), and "flashLamps":[{"usb":0,"peaks":[…]}] are flash lamps in front
// of USB devices, lit in their frames while the device's trigger mode is not free running, and
// "triggerWaits":[usb, …] are devices whose reads in a triggered mode wait for a trigger (one
// fired by ZelSDKWrapper::fireExternalTrigger); without it a simulated device never waits.
class ZelSimScenario
{
public:
    static bool parse(const QByteArray &json, QMap<int, ZelSimDeviceScript> *usb,
                      QMap<QString, ZelSimDeviceScript> *network, QString *error);
};
