#include "Application.h"

#include <QWidget>

int main(int argc, char** argv) {
    Application app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Zarnovel"));
    window.resize(528, 545);
    window.show();
    return app.exec();
}
