#include "AnalysisServiceStandIn.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    AnalysisServiceStandIn service;
    int exitCode = 0;
    if (!service.start(&exitCode))
        return exitCode;
    return app.exec();
}
