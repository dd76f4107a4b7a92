// The baseline for the application's start time and memory.

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv) {
    const QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(375, 667);
    window.show();
    return QApplication::exec();
}
