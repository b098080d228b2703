// The yardstick of the start-up benchmark: the least a Qt Widgets program does to
// show a main window (the application object, one empty main window shown), ending
// itself as soon as the window is shown, as the program does under TARVEX_QUIT_AFTER_SHOW.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("minimal");
    window.resize(1024, 768);
    window.show();
    QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
