#pragma once

#include <gtest/gtest.h>

#include <QObject>
#include <QString>

// A widget below a window or panel by its object name, as an operator's script finds it; a
// missing one fails the test.
template <typename T>
T *childNamed(const QObject &parent, const char *name)
{
    T *child = parent.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << "no child named " << name;
    return child;
}
