#include "ConfigManager.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    // The store (and its data folder) exists before the application object.
    ConfigManager::getInstance();
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("TarvexPlus");
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
