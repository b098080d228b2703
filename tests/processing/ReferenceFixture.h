#pragma once

#include <QString>

#include <Eigen/Core>

#include <map>
#include <string>
#include <vector>

// Reference values written by the scripts in tests/processing/reference (numpy/scipy),
// one named entry a line: "name v0 v1 ...", numbers in Python's round-trip repr.
class ReferenceFixture
{
public:
    // Loads tests/processing/reference/<fileName>; ok() tells whether it was read.
    explicit ReferenceFixture(const QString &fileName);

    bool ok() const { return loaded; }
    bool has(const std::string &name) const { return entries.count(name) != 0; }
    // The numbers of an entry (empty when it is missing).
    std::vector<double> values(const std::string &name) const;
    Eigen::VectorXd vector(const std::string &name) const;
    Eigen::VectorXi intVector(const std::string &name) const;
    // An entry written as "rows cols v..." in row-major order.
    Eigen::MatrixXd matrix(const std::string &name) const;

private:
    bool loaded = false;
    std::map<std::string, std::vector<double>> entries;
};
