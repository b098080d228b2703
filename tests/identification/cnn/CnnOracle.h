#pragma once

// Runs one Python script (NumPy, SciPy, PyTorch) as an independent oracle for a
// whole group of cases: the inputs go to it as float32 files, its results come
// back as float64 files, read by name.

#include <QString>

#include <map>
#include <random>
#include <string>
#include <vector>

class CnnOracle
{
public:
    CnnOracle();
    // Handed to the script as load("name") (a flat float32 array).
    void input(const std::string &name, const std::vector<float> &values);
    // Runs the prelude (numpy as np, load, save) and the script; false when it failed.
    bool run(const std::string &script);
    // What the script stored with save("name", array), flattened; empty when missing.
    std::vector<double> output(const std::string &name) const;

private:
    QString dir;
};

// Deterministic test data.
std::vector<float> randomValues(size_t count, float low, float high, unsigned seed);

// Largest |a - b| / (|b| + floor) over two arrays of equal length; infinity when the lengths differ.
double worstRelative(const std::vector<float> &actual, const std::vector<double> &expected, double floor = 1e-6);

// Largest |a - b| over the largest |b| (the error relative to the array's scale).
double worstScaled(const std::vector<float> &actual, const std::vector<double> &expected);
