#include "support/ModalAnswer.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>

namespace {
// Generous, so that a box that comes late on a loaded machine or under the sanitizers is still
// answered instead of waiting forever for a click.
constexpr int PatienceMs = 60000;

// The test function and row that asked; a wait ends with them, so that it never acts on a box of a
// later test or on the asking test's variables once they are gone.
QString CurrentTest() {
    return QString::fromUtf8(QTest::currentTestFunction()) + QLatin1Char('/') +
           QString::fromUtf8(QTest::currentDataTag());
}

void TryOnNextModal(std::function<bool(QWidget*)> action, QDeadlineTimer deadline, QString test,
                    int delayMs) {
    QTimer::singleShot(delayMs, qApp, [action, deadline, test] {
        if (test != CurrentTest())
            return;
        if (!action(QApplication::activeModalWidget()) && !deadline.hasExpired())
            TryOnNextModal(action, deadline, test, 10);
    });
}
} // namespace

void OnNextModalWidget(std::function<bool(QWidget*)> action) {
    TryOnNextModal(std::move(action), QDeadlineTimer(PatienceMs), CurrentTest(), 0);
}

void AnswerNextBox(QStringList* record) {
    OnNextModal<QMessageBox>([record](QMessageBox* box) {
        record->append(box->windowTitle());
        record->append(box->text());
        box->accept();
    });
}
