#pragma once

// Whether the last acquisition may be kept as the dark spectrum every later start loads: a
// spectrum taken with a light on holds the light, and a light on now lights the next one.
enum class DarkSaveLight {
    None,     // no light known: saved as asked
    LightOn,  // a laser or LED is held on now
    LitFrame, // the last acquisition was taken with a light on (a Raman frame with its laser)
};

// The frame's light counts first: it is what would be saved.
inline DarkSaveLight darkSaveLight(bool lightOnNow, bool frameLit)
{
    if (frameLit)
        return DarkSaveLight::LitFrame;
    return lightOnNow ? DarkSaveLight::LightOn : DarkSaveLight::None;
}
