#pragma once

// The three senders of the command set differ in a few request forms.
enum class LaserRequestForm {
    Current,      // libusb-1.0 lasers: trailing zero behind A4, A6, A8, AA and AF
    OlderUsb,     // libusb-0.1 lasers: no trailing zero; B6 00 and C4 00
    OlderLibrary, // the older library: split A8/AA/AF requests, no trailing zero
};
