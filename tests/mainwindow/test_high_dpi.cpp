#include "MainWindowFixture.h"

#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

// The main window at a scale of 200 %: every icon is drawn for the screen's pixels, not
// enlarged from a small picture, and the window is painted at twice the resolution.
class TestHighDpi : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TfrmMain> m_form;

    // Each icon the window shows, by the control or menu item that shows it.
    QList<std::pair<QString, QIcon>> Icons() const {
        QList<std::pair<QString, QIcon>> icons;
        for (const QAbstractButton* button : m_form->findChildren<QAbstractButton*>())
            if (!button->icon().isNull())
                icons.append({button->objectName(), button->icon()});
        for (const QAction* item : Find<QMenu>(m_form.get(), "pmHelp")->actions())
            if (!item->isSeparator())
                icons.append({item->objectName(), item->icon()});
        icons.append({QStringLiteral("program"),
                      QIcon(QStringLiteral(ZN_FIXTURES_DIR "/../../resources/icons/zarnovel.svg"))});
        return icons;
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_form = ShowMainWindow(m_dir->filePath(QStringLiteral("Zarnovel.ini")));
    }
    void cleanup() {
        m_form.reset();
        m_dir.reset();
    }

    void scaleIsTwo() { QCOMPARE(m_form->devicePixelRatio(), 2.0); }

    // Drawn for 32 device pixels, an icon shows finer detail than its 16-pixel picture doubled,
    // and the same as the icon drawn at 32 pixels outright.
    void iconsAreDrawnForTheScreen() {
        const QList<std::pair<QString, QIcon>> icons = Icons();
        QCOMPARE(icons.size(), 17 + 6 + 1); // the buttons, the Help menu, the program
        for (const auto& [name, icon] : icons) {
            const QPixmap sharp = icon.pixmap(QSize(16, 16), 2.0);
            QVERIFY2(sharp.size() == QSize(32, 32), qPrintable(name));
            QCOMPARE(sharp.devicePixelRatio(), 2.0);
            const QImage small = icon.pixmap(QSize(16, 16), 1.0).toImage();
            QCOMPARE(small.size(), QSize(16, 16));
            const QImage doubled = small.scaled(32, 32).convertToFormat(QImage::Format_ARGB32);
            QImage drawn = sharp.toImage().convertToFormat(QImage::Format_ARGB32);
            drawn.setDevicePixelRatio(1.0);
            QVERIFY2(drawn != doubled, qPrintable(name));
            QCOMPARE(drawn, icon.pixmap(QSize(32, 32), 1.0).toImage().convertToFormat(QImage::Format_ARGB32));
        }
    }

    void windowIsPaintedAtTwiceTheResolution() {
        const QPixmap shot = m_form->grab();
        QCOMPARE(shot.devicePixelRatio(), 2.0);
        QCOMPARE(shot.size(), QSize(2 * 528, 2 * 545));
        // A button's icon lands in the picture at full resolution.
        auto* open = Find<QToolButton>(m_form.get(), "btnOpen");
        const QImage button = open->grab().toImage();
        QCOMPARE(button.size(), QSize(50, 50));
        const QImage icon = open->icon().pixmap(QSize(16, 16), 2.0).toImage();
        const QPoint corner((button.width() - icon.width()) / 2, (button.height() - icon.height()) / 2);
        int same = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                if (icon.pixelColor(x, y).alpha() == 255 &&
                    button.pixelColor(corner + QPoint(x, y)) == icon.pixelColor(x, y))
                    ++same;
        QVERIFY2(same > 200, qPrintable(QString::number(same)));
    }
};

// The scale is set before the application starts, as the desktop sets it.
int main(int argc, char** argv) {
    qputenv("QT_SCALE_FACTOR", "2");
    UserFolders folders;
    Application app(argc, argv);
    TestHighDpi test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_high_dpi.moc"
