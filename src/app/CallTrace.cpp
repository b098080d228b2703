/*
 * Appends calls to one list shared by the program; calls() returns a copy.
 */
#include "CallTrace.h"

namespace {
QStringList &trace()
{
    static QStringList list;
    return list;
}
}

namespace CallTrace {

void record(const QString &call)
{
    trace().append(call);
}

QStringList calls()
{
    return trace();
}

void clear()
{
    trace().clear();
}

}
